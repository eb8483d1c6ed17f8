#include "assessment/U_ApuracaoICMSCadHistorico.h"

#include "assessment/U_ApuracaoICMSInserirCadHistorico.h"
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "frame/U_RotinasBanco.h"
#include "platform/text/Strings.h"
#include "platform/ui/Dialogs.h"

#include <memory>
#include <stdexcept>

TF_ApuracaoICMSCadHistorico* F_ApuracaoICMSCadHistorico = nullptr;

void MostraLancamentos(const std::string& Tipo, const std::string& Detalhe, int CodigoEmpresa, int IdApuracao,
                       int Parcial) {
    std::unique_ptr<TF_ApuracaoICMSCadHistorico, void (*)(TF_ApuracaoICMSCadHistorico*)> lista(
        ui::application().CreateForm<TF_ApuracaoICMSCadHistorico>(Tipo, Detalhe, CodigoEmpresa, IdApuracao, Parcial),
        [](TF_ApuracaoICMSCadHistorico* f) {
            if (F_ApuracaoICMSCadHistorico == f) F_ApuracaoICMSCadHistorico = nullptr;
            f->Free();
        });
    F_ApuracaoICMSCadHistorico = lista.get();
    lista->ShowModal();
}

namespace {

// The select of each kind: the entry's code, the code's legal basis, observation and value, then
// the kind's own columns. The own ICMS's figures also count the document adjustments (C197, D197)
// of the month's documents, by the figure their code names: they follow the entries as rows of
// their own (AJUSTE_DOCUMENTO 1, the document named, its adjustment code where an entry's
// observation stands), so that the list adds up to the figure.
constexpr const char* kSqlIcms = R"(SELECT * FROM (
SELECT A.ID_HISTORICO_ICMS "Código", B.DESCRICAO_FUNDAMENTACAO_LEGAL "Fundamentação Legal",
       A.OBSERVACAO "Observação", A.VALOR "Valor", A.ID_APURACAO_ICMS_ITEM, A.ID_APURACAO_ICMS, A.CODIGO_AJUSTE,
       A.ORIGEM, A.ID_APURACAO_ICMS_ITEM_PARCIAL, B.EFD_GIA, B.DIEF, NVL(A.AUTOMATICO, 0) AUTOMATICO,
       CAST(NULL AS varchar) "Documento", 0 AJUSTE_DOCUMENTO
  FROM NORDA_FIS.APURACAO_ICMS_ITEM A
  JOIN NORDA_FIS.HISTORICO_ICMS B ON B.ID_HISTORICO_ICMS = A.ID_HISTORICO_ICMS
  JOIN NORDA_FIS.APURACAO_ICMS AI ON AI.ID_APURACAO_ICMS = A.ID_APURACAO_ICMS
 WHERE A.ID_APURACAO_ICMS = :ID_APURACAO
   AND AI.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND B.TIPO = :TIPO
   AND B.ESTORNO = :ESTORNO
   AND NVL(B.EXTRA_APURACAO,0) = :EXTRA_APURACAO
   AND NVL(A.ORIGEM, 'M') NOT IN ('F', 'U')
UNION ALL
SELECT CAST(NULL AS numeric), 'Ajuste de documento fiscal (' || D.TIPO || ')', D.COD_AJ, D.VL_ICMS,
       CAST(NULL AS numeric), AI.ID_APURACAO_ICMS, D.COD_AJ, CAST(NULL AS varchar), CAST(NULL AS numeric),
       CAST(NULL AS numeric), CAST(NULL AS numeric), 0,
       D.REGISTRO || ' - Mod. ' || N.MODELO || ' Nº ' || N.DOCUMENTO
           || COALESCE(' Série ' || NULLIF(TRIM(N.SERIE), ''), ''), 1
  FROM NORDA_FIS.APURACAO_ICMS AI
 CROSS JOIN LATERAL PKG_APURACAO_ICMS.LINHAS_AJUSTE_DOCUMENTOS(AI.CODIGO_EMPRESA, AI.DATA_INICIAL, AI.DATA_FINAL) D
 CROSS JOIN LATERAL PKG_APURACAO_ICMS.FIGURA_AJUSTE_DOCUMENTO(D.COD_AJ) F
  JOIN NORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL
 WHERE AI.ID_APURACAO_ICMS = :ID_APURACAO
   AND AI.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND F.TIPO = :TIPO
   AND F.ESTORNO = :ESTORNO
   AND F.EXTRA_APURACAO = :EXTRA_APURACAO) X
 ORDER BY X.AJUSTE_DOCUMENTO, X.ID_APURACAO_ICMS_ITEM, X."Documento", X.CODIGO_AJUSTE)";

constexpr const char* kSqlIpi = R"(SELECT * FROM (
SELECT A.ID_HISTORICO_IPI "Código", B.DESCRICAO_FUNDAMENTACAO_LEGAL "Fundamentação Legal",
       A.OBSERVACAO "Observação", A.VALOR "Valor", A.ID_APURACAO_IPI_ITEM, A.ID_APURACAO_IPI, A.CODIGO_AJUSTE,
       0 AUTOMATICO
  FROM NORDA_FIS.APURACAO_IPI_ITEM A
  JOIN NORDA_FIS.HISTORICO_IPI B ON B.ID_HISTORICO_IPI = A.ID_HISTORICO_IPI
  JOIN NORDA_FIS.APURACAO_IPI AI ON AI.ID_APURACAO_IPI = A.ID_APURACAO_IPI
 WHERE A.ID_APURACAO_IPI = :ID_APURACAO
   AND AI.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND B.TIPO = :TIPO
   AND B.ESTORNO = :ESTORNO
   AND :EXTRA_APURACAO = :EXTRA_APURACAO) X
 ORDER BY X.ID_APURACAO_IPI_ITEM)";

constexpr const char* kSqlSt = R"(SELECT * FROM (
SELECT A.ID_HISTORICO_ICMS "Código", B.DESCRICAO_FUNDAMENTACAO_LEGAL "Fundamentação Legal",
       A.OBSERVACAO "Observação", A.VALOR "Valor", A.ID_APURACAO_ICMS_ST_ITEM, A.ID_APURACAO_ICMS_ST,
       A.CODIGO_AJUSTE, A.ID_APURACAO_ICMS, NVL(A.AUTOMATICO, 0) AUTOMATICO
  FROM NORDA_FIS.APURACAO_ICMS_ST_ITEM A
  JOIN NORDA_FIS.APURACAO_ICMS_ST AI ON AI.ID_APURACAO_ICMS_ST = A.ID_APURACAO_ICMS_ST
  JOIN NORDA_FIS.APURACAO_ICMS C ON C.ID_APURACAO_ICMS = A.ID_APURACAO_ICMS
  JOIN NORDA_FIS.HISTORICO_ICMS B ON B.ID_HISTORICO_ICMS = A.ID_HISTORICO_ICMS
 WHERE AI.ID_APURACAO_ICMS_ST = :ID_APURACAO
   AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND B.TIPO = :TIPO
   AND B.ESTORNO = :ESTORNO
   AND :EXTRA_APURACAO = :EXTRA_APURACAO) X
 ORDER BY X.ID_APURACAO_ICMS_ST_ITEM)";

constexpr const char* kSqlDifal = R"(SELECT * FROM (
SELECT A.ID_HISTORICO_ICMS "Código", B.DESCRICAO_FUNDAMENTACAO_LEGAL "Fundamentação Legal",
       A.OBSERVACAO "Observação", A.VALOR "Valor", A.ID_APURACAO_DIFAL_ITEM, A.ID_APURACAO_DIFAL,
       A.CODIGO_AJUSTE, NVL(A.AUTOMATICO, 0) AUTOMATICO
  FROM NORDA_FIS.APURACAO_DIFAL_ITEM A
  JOIN NORDA_FIS.APURACAO_DIFAL AI ON AI.ID_APURACAO_DIFAL = A.ID_APURACAO_DIFAL
  JOIN NORDA_FIS.APURACAO_ICMS C ON C.ID_APURACAO_ICMS = AI.ID_APURACAO_ICMS
  JOIN NORDA_FIS.HISTORICO_ICMS B ON B.ID_HISTORICO_ICMS = A.ID_HISTORICO_ICMS
 WHERE A.ID_APURACAO_DIFAL = :ID_APURACAO
   AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND B.TIPO = :TIPO
   AND B.ESTORNO = :ESTORNO
   AND :EXTRA_APURACAO = :EXTRA_APURACAO) X
 ORDER BY X.ID_APURACAO_DIFAL_ITEM)";

struct Textos {
    const char* select;
    const char* insert;
    const char* update;
    const char* del;
};

Textos textos(const std::string& tabela) {
    if (tabela == "ICMS")
        return {kSqlIcms,
                "INSERT INTO NORDA_FIS.APURACAO_ICMS_ITEM (ID_HISTORICO_ICMS, OBSERVACAO, VALOR, ID_APURACAO_ICMS_ITEM, "
                "ORIGEM, ID_APURACAO_ICMS, CODIGO_AJUSTE) VALUES (:Código, :Observação, :VALOR, :ID_APURACAO_ICMS_ITEM, "
                "'M', :ID_APURACAO_ICMS, :CODIGO_AJUSTE)",
                "UPDATE NORDA_FIS.APURACAO_ICMS_ITEM SET ID_APURACAO_ICMS_ITEM = :ID_APURACAO_ICMS_ITEM, "
                "ID_HISTORICO_ICMS = :Código, OBSERVACAO = :Observação, VALOR = :VALOR, CODIGO_AJUSTE = "
                ":CODIGO_AJUSTE WHERE ID_APURACAO_ICMS_ITEM = :OLD_ID_APURACAO_ICMS_ITEM",
                "DELETE FROM NORDA_FIS.APURACAO_ICMS_ITEM WHERE ID_APURACAO_ICMS_ITEM = :OLD_ID_APURACAO_ICMS_ITEM"};
    if (tabela == "IPI")
        return {kSqlIpi,
                "INSERT INTO NORDA_FIS.APURACAO_IPI_ITEM (ID_HISTORICO_IPI, OBSERVACAO, VALOR, ID_APURACAO_IPI_ITEM, "
                "ID_APURACAO_IPI) VALUES (:Código, :Observação, :VALOR, :ID_APURACAO_IPI_ITEM, :ID_APURACAO_IPI)",
                "UPDATE NORDA_FIS.APURACAO_IPI_ITEM SET ID_HISTORICO_IPI = :Código, OBSERVACAO = :Observação, "
                "VALOR = :VALOR WHERE ID_APURACAO_IPI_ITEM = :OLD_ID_APURACAO_IPI_ITEM",
                "DELETE FROM NORDA_FIS.APURACAO_IPI_ITEM WHERE ID_APURACAO_IPI_ITEM = :OLD_ID_APURACAO_IPI_ITEM"};
    if (tabela == "ST")
        return {kSqlSt,
                "INSERT INTO NORDA_FIS.APURACAO_ICMS_ST_ITEM (ID_HISTORICO_ICMS, OBSERVACAO, VALOR, "
                "ID_APURACAO_ICMS_ST_ITEM, ID_APURACAO_ICMS_ST, ID_APURACAO_ICMS, CODIGO_AJUSTE) VALUES (:Código, "
                ":Observação, :VALOR, :ID_APURACAO_ICMS_ST_ITEM, :ID_APURACAO_ICMS_ST, :ID_APURACAO_ICMS, "
                ":CODIGO_AJUSTE)",
                "UPDATE NORDA_FIS.APURACAO_ICMS_ST_ITEM SET ID_HISTORICO_ICMS = :Código, OBSERVACAO = :Observação, "
                "VALOR = :VALOR, CODIGO_AJUSTE = :CODIGO_AJUSTE, ID_APURACAO_ICMS = :ID_APURACAO_ICMS, "
                "ID_APURACAO_ICMS_ST = :ID_APURACAO_ICMS_ST WHERE ID_APURACAO_ICMS_ST_ITEM = "
                ":OLD_ID_APURACAO_ICMS_ST_ITEM",
                "DELETE FROM NORDA_FIS.APURACAO_ICMS_ST_ITEM WHERE ID_APURACAO_ICMS_ST_ITEM = "
                ":OLD_ID_APURACAO_ICMS_ST_ITEM"};
    return {kSqlDifal,
            "INSERT INTO NORDA_FIS.APURACAO_DIFAL_ITEM (ID_HISTORICO_ICMS, OBSERVACAO, VALOR, ID_APURACAO_DIFAL_ITEM, "
            "ID_APURACAO_DIFAL, CODIGO_AJUSTE) VALUES (:Código, :Observação, :VALOR, :ID_APURACAO_DIFAL_ITEM, "
            ":ID_APURACAO_DIFAL, :CODIGO_AJUSTE)",
            "UPDATE NORDA_FIS.APURACAO_DIFAL_ITEM SET ID_APURACAO_DIFAL_ITEM = :ID_APURACAO_DIFAL_ITEM, "
            "ID_HISTORICO_ICMS = :Código, OBSERVACAO = :Observação, VALOR = :VALOR, CODIGO_AJUSTE = :CODIGO_AJUSTE "
            "WHERE ID_APURACAO_DIFAL_ITEM = :OLD_ID_APURACAO_DIFAL_ITEM",
            "DELETE FROM NORDA_FIS.APURACAO_DIFAL_ITEM WHERE ID_APURACAO_DIFAL_ITEM = :OLD_ID_APURACAO_DIFAL_ITEM"};
}

// What hangs on an ICMS entry and on the principal's copies of it goes with it, in the delete's
// transaction: the documents' items, the documents, the additional information, the reimbursement
// lines, then the copies themselves.
constexpr const char* kSqlExcluiDependentes = R"(BEGIN
  DELETE FROM NORDA_FIS.HISTORICO_ICMS_DOC_ITENS
   WHERE ID_HISTORICO_ICMS_DOC IN (SELECT D.ID_HISTORICO_ICMS_DOC FROM NORDA_FIS.HISTORICO_ICMS_DOC D
                                    WHERE D.ID_APURACAO_ICMS_ITEM IN (SELECT I.ID_APURACAO_ICMS_ITEM
                                      FROM NORDA_FIS.APURACAO_ICMS_ITEM I
                                     WHERE I.ID_APURACAO_ICMS_ITEM = :ID_APURACAO_ICMS_ITEM
                                        OR I.ID_APURACAO_ICMS_ITEM_PARCIAL = :ID_APURACAO_ICMS_ITEM));
  DELETE FROM NORDA_FIS.HISTORICO_ICMS_DOC
   WHERE ID_APURACAO_ICMS_ITEM IN (SELECT I.ID_APURACAO_ICMS_ITEM FROM NORDA_FIS.APURACAO_ICMS_ITEM I
                                    WHERE I.ID_APURACAO_ICMS_ITEM = :ID_APURACAO_ICMS_ITEM
                                       OR I.ID_APURACAO_ICMS_ITEM_PARCIAL = :ID_APURACAO_ICMS_ITEM);
  DELETE FROM NORDA_FIS.HISTORICO_ICMS_INF_ADICIONAIS
   WHERE ID_APURACAO_ICMS_ITEM IN (SELECT I.ID_APURACAO_ICMS_ITEM FROM NORDA_FIS.APURACAO_ICMS_ITEM I
                                    WHERE I.ID_APURACAO_ICMS_ITEM = :ID_APURACAO_ICMS_ITEM
                                       OR I.ID_APURACAO_ICMS_ITEM_PARCIAL = :ID_APURACAO_ICMS_ITEM);
  DELETE FROM NORDA_FIS.RESSARCIMENTO
   WHERE ID_APURACAO_ICMS_ITEM IN (SELECT I.ID_APURACAO_ICMS_ITEM FROM NORDA_FIS.APURACAO_ICMS_ITEM I
                                    WHERE I.ID_APURACAO_ICMS_ITEM = :ID_APURACAO_ICMS_ITEM
                                       OR I.ID_APURACAO_ICMS_ITEM_PARCIAL = :ID_APURACAO_ICMS_ITEM);
  DELETE FROM NORDA_FIS.APURACAO_ICMS_ITEM WHERE ID_APURACAO_ICMS_ITEM_PARCIAL = :ID_APURACAO_ICMS_ITEM;
END;)";

bool contem(const std::string& texto, const char* parte) {
    return texto.find(parte) != std::string::npos;
}

} // namespace

FiguraAjuste ClassificaFigura(const std::string& detalhe) {
    if (contem(detalhe, "Outros Débitos")) return {"D", 0, 0};
    if (contem(detalhe, "Estorno de Créditos")) return {"C", 1, 0};
    if (contem(detalhe, "Outros Créditos")) return {"C", 0, 0};
    if (contem(detalhe, "Estorno de Débitos")) return {"D", 1, 0};
    if (contem(detalhe, "Valores recolhidos ou a recolher extra-apuração")) return {"D", 0, 1};
    return {"E", 0, 0};
}

TF_ApuracaoICMSCadHistorico::TF_ApuracaoICMSCadHistorico(ui::Component* owner, std::string Tipo, std::string Detalhe,
                                                         int CodigoEmpresa, int IdApuracao, int Parcial)
    : TF_EntryGrid5(owner, "F_ApuracaoICMSCadHistorico") {
    // 1.
    if (Tipo.empty()) throw std::runtime_error("Campos não foram preenchidos.(Tipo)");
    if (Detalhe.empty()) throw std::runtime_error("Campos não foram preenchidos.(Detalhe)");
    if (CodigoEmpresa <= 0) throw std::runtime_error("Código da empresa é obrigatório");
    if (IdApuracao <= 0) throw std::runtime_error("Id da Apuração é obrigatório");
    // 2.
    vTipo = text::UpperCase(Tipo);
    vDetalhe = Detalhe;
    vCodigoEmpresa = CodigoEmpresa;
    vIdApuracao = IdApuracao;
    vParcial = Parcial;
    SetCaption("Detalhes " + vDetalhe);
    SetBounds(0, 0, 720, 420);
    // 3.
    if (contem(vTipo, "ICMS"))
        vTabela = "ICMS";
    else if (contem(vTipo, "IPI"))
        vTabela = "IPI";
    else if (contem(vTipo, "ST"))
        vTabela = "ST";
    else if (contem(vTipo, "DIFAL") || contem(vTipo, "FCP"))
        vTabela = "DIFAL";
    else
        throw std::runtime_error("Os Tipos de Apuração só podem ser :\"ICMS,ST,IPI,DIFAL\". Por favor verifique!");

    for (auto* b : {B_Localiza, B_Pesquisa_Principal, B_Filtro, B_Print})
        b->Hide();
    Template_Separator2->Hide();
    Imprime1->SetVisible(false);
    dbgrid_Pricipal = new ui::DBGrid(this, "dbgrid_Pricipal");
    dbgrid_Pricipal->SetAlign(ui::Align::Client);
    dbgrid_Pricipal->SetDataSource(&DS_MainTable);
    dbgrid_Pricipal->SetReadOnly(true);
    dbgrid_Pricipal->SetRowSelect(true);
    // A figure of the own ICMS that counts document adjustments names each one's document.
    if (vTabela == "ICMS" && ClassificaFigura(vDetalhe).estorno == 0) {
        dbgrid_Pricipal->CreateColumn("dbgrid_PricipalDocumento", "Documento", "Documento", 240);
        SetBounds(0, 0, 960, 420);
    }
    dbgrid_Pricipal->CreateColumn("dbgrid_PricipalFundamentacao", "Fundamentação Legal", "Fundamentação Legal", 330);
    dbgrid_Pricipal->CreateColumn("dbgrid_PricipalObservacao", "Observação", "Observação", 230);
    dbgrid_Pricipal->CreateColumn("dbgrid_PricipalValor", "Valor", "Valor", 100)->SetAlignment(ui::Alignment::Right);
    Grid = dbgrid_Pricipal;

    // 4.
    const Textos t = textos(vTabela);
    MainTable->SQL = t.select;
    MainTable->ParamByName("CODIGO_EMPRESA").AsInteger(vCodigoEmpresa);
    MainTable->ParamByName("ID_APURACAO").AsInteger(vIdApuracao);
    const FiguraAjuste figura = ClassificaFigura(vDetalhe);
    MainTable->ParamByName("TIPO").AsString(figura.tipo);
    MainTable->ParamByName("ESTORNO").AsInteger(figura.estorno);
    MainTable->ParamByName("EXTRA_APURACAO").AsInteger(figura.extraApuracao);
    UPD_MainTable.InsertSQL = t.insert;
    UPD_MainTable.ModifySQL = t.update;
    UPD_MainTable.DeleteSQL = t.del;

    ui::on(MainTable->OnNewRecord, this, &TF_ApuracaoICMSCadHistorico::MainTableNewRecord);
    ui::on(MainTable->BeforePost, this, &TF_ApuracaoICMSCadHistorico::MainTableBeforePost);
    ui::on(MainTable->BeforeDelete, this, &TF_ApuracaoICMSCadHistorico::MainTableBeforeDelete);
    ui::on(B_Novo->OnClick, this, &TF_ApuracaoICMSCadHistorico::B_NovoClick);
    ui::on(dbgrid_Pricipal->OnClick, this, &TF_ApuracaoICMSCadHistorico::dbgrid_PricipalCellClick);
    ui::on(dbgrid_Pricipal->OnKeyUp, this, &TF_ApuracaoICMSCadHistorico::dbgrid_PricipalKeyUp);
    ui::on(dbgrid_Pricipal->OnDblClick, this, &TF_ApuracaoICMSCadHistorico::dbgrid_PricipalDblClick);
    MainTable->Open();

    // 5.
    Editor = ui::CreateForm<TF_ApuracaoICMSInserirCadHistorico>(this, vTipo, vDetalhe, vCodigoEmpresa, vIdApuracao);
    F_ApuracaoICMSInserirCadHistorico = Editor;
}

TF_ApuracaoICMSCadHistorico::~TF_ApuracaoICMSCadHistorico() {
    if (F_ApuracaoICMSInserirCadHistorico == Editor) F_ApuracaoICMSInserirCadHistorico = nullptr;
    if (F_ApuracaoICMSCadHistorico == this) F_ApuracaoICMSCadHistorico = nullptr;
}

void TF_ApuracaoICMSCadHistorico::FormShow(ui::Object* Sender) {
    TF_EntryGrid5::FormShow(Sender);
    AtualizaBotoesEdicao();
}

void TF_ApuracaoICMSCadHistorico::FormDestroy(ui::Object* Sender) {
    TF_EntryGrid5::FormDestroy(Sender);
}

void TF_ApuracaoICMSCadHistorico::MainTableAfterOpen(db::Query& DataSet) {
    TF_EntryGrid5::MainTableAfterOpen(DataSet);
    if (db::Field* valor = DataSet.FindField("Valor")) valor->SetDisplayFormat(",0.00;-,0.00");
}

int TF_ApuracaoICMSCadHistorico::IdApuracaoIcms() {
    if (vTabela == "ICMS" || vTabela == "IPI") return vIdApuracao;
    db::Query q("Data_Base");
    q.SQL = vTabela == "ST" ? "SELECT ID_APURACAO_ICMS FROM NORDA_FIS.APURACAO_ICMS_ST WHERE ID_APURACAO_ICMS_ST = :ID"
                            : "SELECT ID_APURACAO_ICMS FROM NORDA_FIS.APURACAO_DIFAL WHERE ID_APURACAO_DIFAL = :ID";
    q.ParamByName("ID").AsInteger(vIdApuracao);
    q.Open();
    return q.IsEmpty() ? 0 : static_cast<int>(q.Fields(0).AsInteger());
}

bool TF_ApuracaoICMSCadHistorico::ApuracaoAberta(int IdApuracao, int CodigoEmpresa) {
    // A state row's list asks about the month the row belongs to; a month is open while both of its
    // stamps are empty.
    db::Query q("Data_Base");
    q.SQL = "SELECT COUNT(1) NumReg FROM NORDA_FIS.APURACAO_ICMS A WHERE A.ID_APURACAO_ICMS = :ID_APURACAO_ICMS "
            "AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA AND (A.USUARIO_FECHAMENTO IS NOT NULL OR A.DATA_FECHAMENTO IS "
            "NOT NULL)";
    q.ParamByName("ID_APURACAO_ICMS").AsInteger(IdApuracao == vIdApuracao ? IdApuracaoIcms() : IdApuracao);
    q.ParamByName("CODIGO_EMPRESA").AsInteger(CodigoEmpresa);
    q.Open();
    return q.FieldByName("NUMREG").AsInteger() == 0;
}

void TF_ApuracaoICMSCadHistorico::fechada() {
    ui::dialogs().MessageBox("Apuração já está fechada.", "Informação", ui::MB_OK | ui::MB_ICONINFORMATION);
    ui::Abort();
}

void TF_ApuracaoICMSCadHistorico::B_NovoClick(ui::Object*) {
    if (!ApuracaoAberta(vIdApuracao, vCodigoEmpresa)) fechada();
    Editor->NovoRegistro(*MainTable);
    AtualizaBotoesEdicao();
}

bool TF_ApuracaoICMSCadHistorico::AjusteDeDocumento() {
    if (!MainTable->Active() || MainTable->IsEmpty()) return false;
    const db::Field* f = MainTable->FindField("AJUSTE_DOCUMENTO");
    return f && f->AsInteger() == 1;
}

void TF_ApuracaoICMSCadHistorico::B_AlteraClick(ui::Object* Sender) {
    TF_EntryGrid5::B_AlteraClick(Sender);
    // A document's adjustment is the document's: it is changed on the document, not here.
    if (!MainTable->Active() || MainTable->IsEmpty() || AjusteDeDocumento()) return;
    if (!ApuracaoAberta(vIdApuracao, vCodigoEmpresa)) fechada();
    Editor->AlteraRegistro(*MainTable);
    AtualizaBotoesEdicao();
}

void TF_ApuracaoICMSCadHistorico::B_ExcluiClick(ui::Object* Sender) {
    TF_EntryGrid5::B_ExcluiClick(Sender);
    if (!MainTable->Active() || MainTable->IsEmpty() || AjusteDeDocumento()) return;
    if (!ApuracaoAberta(vIdApuracao, vCodigoEmpresa)) fechada();
    // A copy of a partial's entry goes with the partial's entry, never from the principal's list.
    if (vTabela == "ICMS" && vParcial == 0 && !MainTable->FieldByName("ID_APURACAO_ICMS_ITEM_PARCIAL").IsNull())
        return;
    if (MainTable->FieldByName("AUTOMATICO").AsInteger() == 1 &&
        ui::dialogs().MessageDlg("Este registro foi gerado automaticamente pelo processo de apuração. Confirma a "
                                 "exclusão?",
                                 ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    Editor->ExcluiRegistro(*MainTable, true, 0);
    AtualizaBotoesEdicao();
}

void TF_ApuracaoICMSCadHistorico::MainTableNewRecord(db::Query& DataSet) {
    // The workbench edits the assessment list's current row.
    auto apuracaoBancada = [&]() -> double {
        db::Query* q = F_ApuracaoIcmsIPIDetalhe && F_ApuracaoIcmsIPIDetalhe->MainTable
                           ? F_ApuracaoIcmsIPIDetalhe->MainTable
                           : F_ApuracaoIcmsIPI ? F_ApuracaoIcmsIPI->MainTable : nullptr;
        if (!q || !q->Active()) throw std::logic_error("the adjustment list needs the workbench's month");
        return q->FieldByName("ID_APURACAO_ICMS").AsFloat();
    };
    if (vTabela == "ICMS") {
        DataSet.FieldByName("ID_APURACAO_ICMS_ITEM").AsFloat(ProximoSequencial("NORDA_FIS.SQ_APURACAO_ICMS_ITEM"));
        DataSet.FieldByName("ID_APURACAO_ICMS").AsFloat(vParcial ? vIdApuracao : apuracaoBancada());
    } else if (vTabela == "IPI") {
        DataSet.FieldByName("ID_APURACAO_IPI_ITEM").AsFloat(ProximoSequencial("NORDA_FIS.SQ_APURACAO_IPI_ITEM"));
        DataSet.FieldByName("ID_APURACAO_IPI").AsFloat(vParcial ? vIdApuracao : apuracaoBancada());
    } else if (vTabela == "ST") {
        DataSet.FieldByName("ID_APURACAO_ICMS_ST_ITEM")
            .AsFloat(ProximoSequencial("NORDA_FIS.SQ_APURACAO_ICMS_ST_ITEM"));
        DataSet.FieldByName("ID_APURACAO_ICMS_ST").AsInteger(vIdApuracao);
        // From a partial assessment the entry belongs to the partial the form has open.
        DataSet.FieldByName("ID_APURACAO_ICMS").AsFloat(vParcial ? IdApuracaoIcms() : apuracaoBancada());
    } else {
        DataSet.FieldByName("ID_APURACAO_DIFAL_ITEM").AsFloat(ProximoSequencial("NORDA_FIS.SQ_APURACAO_DIFAL_ITEM"));
        DataSet.FieldByName("ID_APURACAO_DIFAL").AsInteger(vIdApuracao);
    }
    DataSet.FieldByName("AUTOMATICO").AsInteger(0);
}

void TF_ApuracaoICMSCadHistorico::MainTableBeforePost(db::Query& DataSet) {
    // 1.
    if (DataSet.FieldByName("Código").IsNull()) {
        ui::dialogs().MessageBox("Código é obrigatório.", "Advertência", ui::MB_OK | ui::MB_ICONINFORMATION);
        if (Editor->edt_Codigo->CanFocus()) Editor->edt_Codigo->SetFocus();
        ui::Abort();
    }
    // A code the figure does not count would land the entry in another figure or in none.
    if (!Editor->HistoricoValido(DataSet.FieldByName("Código").AsFloat())) {
        ui::dialogs().MessageBox("Histórico não cadastrado.", "Advertência", ui::MB_OK | ui::MB_ICONINFORMATION);
        if (Editor->edt_Codigo->CanFocus()) Editor->edt_Codigo->SetFocus();
        ui::Abort();
    }
    // 2.
    if (Editor->edtCodAjuste->Visible() && text::Trim(DataSet.FieldByName("CODIGO_AJUSTE").AsString()).empty()) {
        ui::dialogs().MessageDlg("O campo Código Ajuste deve ser preenchido!", ui::MsgDlgType::Warning, ui::mbOK);
        if (Editor->edtCodAjuste->CanFocus()) Editor->edtCodAjuste->SetFocus();
        ui::Abort();
    }
    // 3.
    if (Editor->GroupBox1->Visible() && contem(vTipo, "ICMS")) {
        db::Query q("Data_Base");
        q.SQL = "SELECT 1 FROM norda_fis.apuracao_icms_item i, norda_fis.apuracao_icms a, "
                "norda_fis.relacionamento_apuracao_icms r WHERE r.id_apuracao_icms_parcial = a.id_apuracao_icms "
                "AND a.id_apuracao_icms = i.id_apuracao_icms AND i.id_apuracao_icms = :id_apuracao_icms "
                "AND i.id_historico_icms = :id_historico_icms AND i.id_apuracao_icms_item <> :id_apuracao_icms_item";
        q.ParamByName("id_apuracao_icms").AsInteger(vIdApuracao);
        q.ParamByName("id_historico_icms").AsFloat(DataSet.FieldByName("Código").AsFloat());
        q.ParamByName("id_apuracao_icms_item").AsFloat(DataSet.FieldByName("ID_APURACAO_ICMS_ITEM").AsFloat());
        q.Open();
        if (!q.IsEmpty()) {
            ui::dialogs().MessageDlg("Já existe uma apuração parcial com esse Código do Histórico!, Código:" +
                                         DataSet.FieldByName("Código").AsString() + ", Histórico: " +
                                         Editor->Q_Historico.FieldByName("Descrição Fundamentação Legal").AsString(),
                                     ui::MsgDlgType::Warning, ui::mbOK);
            if (Editor->edt_Codigo->CanFocus()) Editor->edt_Codigo->SetFocus();
            ui::Abort();
        }
    }
    // The month's IPI row is written by its first run; an entry typed before it needs the row to
    // hang on, with the month's company and period, which the run then fills in.
    if (vTabela == "IPI" && DataSet.State() == db::DataSetState::Insert) {
        db::Query q("Data_Base");
        q.SQL = "INSERT INTO NORDA_FIS.APURACAO_IPI (ID_APURACAO_IPI, CODIGO_EMPRESA, ANO, MES, DATA_INICIAL, "
                "DATA_FINAL) SELECT A.ID_APURACAO_ICMS, A.CODIGO_EMPRESA, A.ANO, A.MES, A.DATA_INICIAL, A.DATA_FINAL "
                "FROM NORDA_FIS.APURACAO_ICMS A WHERE A.ID_APURACAO_ICMS = :ID_APURACAO_IPI AND NOT EXISTS (SELECT 1 "
                "FROM NORDA_FIS.APURACAO_IPI P WHERE P.ID_APURACAO_IPI = A.ID_APURACAO_ICMS)";
        q.ParamByName("ID_APURACAO_IPI").AsFloat(DataSet.FieldByName("ID_APURACAO_IPI").AsFloat());
        q.ExecSQL();
    }
}

void TF_ApuracaoICMSCadHistorico::MainTableBeforeDelete(db::Query& DataSet) {
    if (vTabela != "ICMS") return;
    db::Query q("Data_Base");
    q.SQL = kSqlExcluiDependentes;
    q.ParamByName("ID_APURACAO_ICMS_ITEM").AsFloat(DataSet.FieldByName("ID_APURACAO_ICMS_ITEM").AsFloat());
    q.ExecSQL();
}

void TF_ApuracaoICMSCadHistorico::AtualizaBotoesEdicao() {
    if (vTabela != "ICMS") return;
    // The base's states follow the user's permissions; the entry's state only takes away from them.
    Ativa_Desativa_Botoes();
    const bool copia = vParcial == 0 && MainTable->Active() && !MainTable->IsEmpty() &&
                       !MainTable->FieldByName("ID_APURACAO_ICMS_ITEM_PARCIAL").IsNull();
    if (AjusteDeDocumento()) {
        // Neither changed nor deleted from the list.
        for (ui::Control* b : {static_cast<ui::Control*>(B_Altera), static_cast<ui::Control*>(B_Exclui)})
            b->SetEnabled(false);
        Altera1->SetEnabled(false);
        Exclui1->SetEnabled(false);
    } else if (copia) {
        B_Exclui->SetEnabled(false);
        Exclui1->SetEnabled(false);
        Imprime1->SetEnabled(false);
        Filtro1->SetEnabled(false);
    } else {
        Filtro1->SetEnabled(true);
    }
}

void TF_ApuracaoICMSCadHistorico::dbgrid_PricipalCellClick(ui::Object*) {
    AtualizaBotoesEdicao();
}

void TF_ApuracaoICMSCadHistorico::dbgrid_PricipalKeyUp(ui::Object*, int&, ui::ShiftState) {
    AtualizaBotoesEdicao();
}

void TF_ApuracaoICMSCadHistorico::dbgrid_PricipalDblClick(ui::Object*) {
    B_Altera->Click();
}
