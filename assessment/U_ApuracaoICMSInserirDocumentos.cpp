#include "assessment/U_ApuracaoICMSInserirDocumentos.h"

#include "assessment/U_ApuracaoICMSInserirCadHistorico.h"
#include "frame/C_PesquisaGlobal5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/text/DecimalMath.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <stdexcept>

namespace {

bool editando(const db::Query& q) {
    return q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert;
}

// Writes the row being edited at once and goes on editing it.
void escreve(db::Query& q, bool continua) {
    if (editando(q)) q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    if (continua) q.Edit();
}

frame::TF_PesquisaGlobal5& pesquisa() {
    using frame::F_PesquisaGlobal5;
    if (!F_PesquisaGlobal5) F_PesquisaGlobal5 = ui::application().CreateForm<frame::TF_PesquisaGlobal5>();
    return *F_PesquisaGlobal5;
}

} // namespace

TF_ApuracaoICMSInserirDocumentos::TF_ApuracaoICMSInserirDocumentos(ui::Component* owner)
    : TF_DetailGrid5(owner, "F_ApuracaoICMSInserirDocumentos"),
      editor_(dynamic_cast<TF_ApuracaoICMSInserirCadHistorico*>(owner)) {
    if (!editor_) throw std::logic_error("the documents are edited from their entry's editor");
    SetCaption("Detalhes Documentos");
    SetBounds(0, 0, 640, 470);
    db::DataSource* ds = &editor_->DS_Documentos;

    ui::NewLabel(this, "lblDocumento", "Documento", 8, 44);
    DBEDocumento = new ui::DBEdit(this, "DBEDocumento", ds, "NUMERO_DOCUMENTO");
    DBEDocumento->SetBounds(8, 60, 100, 21);
    DBRDG_Tipo = new ui::DBRadioGroup(this, "DBRDG_Tipo", "Tipo", ds, "TIPO");
    DBRDG_Tipo->SetBounds(120, 44, 180, 40);
    DBRDG_Tipo->SetColumns(2);
    DBRDG_Tipo->SetItems({"Entrada", "Saída"});
    DBRDG_Tipo->SetValues({"E", "S"});
    lblEmitente = ui::NewLabel(this, "lblEmitente", "Emitente", 54, 96);
    DBEEmitente = new ui::DBEdit(this, "DBEEmitente", ds, "ID_ENTIDADE_EMITENTE");
    DBEEmitente->SetBounds(110, 92, 80, 21);
    B_Emitente = new ui::SpeedButton(this, "B_Emitente", "...");
    B_Emitente->SetBounds(192, 92, 23, 21);
    DBTEmitente = new ui::DBText(this, "DBTEmitente", ds, "RAZAO_SOCIAL");
    DBTEmitente->SetAutoSize(false);
    DBTEmitente->SetBounds(222, 95, 400, 16);
    ui::NewLabel(this, "lblSerie", "Série", 8, 124);
    DBESerie = new ui::DBEdit(this, "DBESerie", ds, "SERIE");
    DBESerie->SetBounds(8, 140, 60, 21);
    DBESerie->SetMaxLength(4);
    ui::NewLabel(this, "lblSubSerie", "Subsérie", 76, 124);
    DBESubSerie = new ui::DBEdit(this, "DBESubSerie", ds, "SUBSERIE");
    DBESubSerie->SetBounds(76, 140, 60, 21);
    DBESubSerie->SetMaxLength(3);
    ui::NewLabel(this, "lblModelo", "Modelo", 144, 124);
    DBEModelo = new ui::DBEdit(this, "DBEModelo", ds, "MODELO");
    DBEModelo->SetBounds(144, 140, 50, 21);
    B_Modelo = new ui::SpeedButton(this, "B_Modelo", "...");
    B_Modelo->SetBounds(196, 140, 23, 21);
    DBTModelo = new ui::DBText(this, "DBTModelo", ds, "MODELO_DESCRICAO");
    DBTModelo->SetAutoSize(false);
    DBTModelo->SetBounds(226, 143, 300, 16);
    ui::NewLabel(this, "lblEmissao", "Emissão", 8, 168);
    CXD_Emissao = new ui::DBDateEdit(this, "CXD_Emissao", ds, "EMISSAO");
    CXD_Emissao->SetBounds(8, 184, 100, 21);
    ui::NewLabel(this, "lblChaveAcesso", "Chave Acesso", 116, 168);
    DBEChaveAcesso = new ui::DBEdit(this, "DBEChaveAcesso", ds, "CHAVE_ACESSO");
    DBEChaveAcesso->SetBounds(116, 184, 360, 21);
    DBEChaveAcesso->SetMaxLength(44);

    ui::NewLabel(this, "lblItens", "Itens", 8, 214);
    B_Add = new ui::SpeedButton(this, "B_Add", "+");
    B_Add->SetBounds(8, 230, 25, 25);
    B_Remove = new ui::SpeedButton(this, "B_Remove", "-");
    B_Remove->SetBounds(36, 230, 25, 25);
    CXG_Itens = new ui::Grid(this, "CXG_Itens");
    CXG_Itens->SetBounds(8, 258, 616, 170);
    CXG_ItensDBTableView1 = CXG_Itens->AddTableView("CXG_ItensDBTableView1");
    CXG_ItensDBTableView1->SetDataSource(&DS_Itens);
    CXG_ItensDBTableView1->SetFooterVisible(true);
    CXG_ItensDBTableView1Column1 =
        CXG_ItensDBTableView1->CreateColumn("CXG_ItensDBTableView1Column1", "CODIGO_MATERIAL", "Código Material", 110);
    CXG_ItensDBTableView1Column2 =
        CXG_ItensDBTableView1->CreateColumn("CXG_ItensDBTableView1Column2", "NOME_MATERIAL", "Descrição", 360);
    CXG_ItensDBTableView1Column2->SetReadOnly(true);
    CXG_ItensDBTableView1Column3 =
        CXG_ItensDBTableView1->CreateColumn("CXG_ItensDBTableView1Column3", "VALOR_AJUSTE", "Valor Ajuste", 110);
    CXG_ItensDBTableView1Column3->SetFooter(ui::SummaryKind::Sum, "##0.00");
    CXG_ItensDBTableView1Column1->OnValidate = [this](ui::Column& c, db::Variant& v, std::string& t, bool& e) {
        CXG_ItensDBTableView1Column1PropertiesValidate(c, v, t, e);
    };
    CXG_ItensDBTableView1Column3->OnValidate = [this](ui::Column& c, db::Variant& v, std::string& t, bool& e) {
        CXG_ItensDBTableView1Column3PropertiesValidate(c, v, t, e);
    };

    Q_Itens.Name = "Q_Itens";
    Q_Itens.SQL = R"(SELECT I.ID_DOC_ITEM, I.ID_HISTORICO_ICMS_DOC, I.CODIGO_MATERIAL, I.VALOR_AJUSTE,
       M.NOME AS NOME_MATERIAL
  FROM NORDA_FIS.HISTORICO_ICMS_DOC_ITENS I
  LEFT JOIN NORDA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
 WHERE I.ID_HISTORICO_ICMS_DOC = :ID_HISTORICO_ICMS_DOC
 ORDER BY I.ID_DOC_ITEM)";
    Q_Itens.CachedUpdates = true;
    Q_Itens.UpdateObject = &UPD_Itens;
    UPD_Itens.InsertSQL = "INSERT INTO NORDA_FIS.HISTORICO_ICMS_DOC_ITENS (ID_DOC_ITEM, ID_HISTORICO_ICMS_DOC, "
                          "CODIGO_MATERIAL) VALUES (:ID_DOC_ITEM, :ID_HISTORICO_ICMS_DOC, :CODIGO_MATERIAL)";
    UPD_Itens.ModifySQL = "UPDATE NORDA_FIS.HISTORICO_ICMS_DOC_ITENS SET CODIGO_MATERIAL = :CODIGO_MATERIAL, "
                          "VALOR_AJUSTE = :VALOR_AJUSTE WHERE ID_DOC_ITEM = :OLD_ID_DOC_ITEM";
    UPD_Itens.DeleteSQL = "DELETE FROM NORDA_FIS.HISTORICO_ICMS_DOC_ITENS WHERE ID_DOC_ITEM = :OLD_ID_DOC_ITEM";
    ui::on(Q_Itens.BeforeOpen, this, &TF_ApuracaoICMSInserirDocumentos::Q_ItensBeforeOpen);
    ui::on(Q_Itens.AfterOpen, this, &TF_ApuracaoICMSInserirDocumentos::Q_ItensAfterOpen);

    ui::on(DBRDG_Tipo->OnClick, this, &TF_ApuracaoICMSInserirDocumentos::DBRDG_TipoClick);
    ui::on(B_Emitente->OnClick, this, &TF_ApuracaoICMSInserirDocumentos::B_EmitenteClick);
    ui::on(DBEEmitente->OnExit, this, &TF_ApuracaoICMSInserirDocumentos::DBEEmitenteExit);
    ui::on(B_Modelo->OnClick, this, &TF_ApuracaoICMSInserirDocumentos::B_ModeloClick);
    ui::on(DBEModelo->OnExit, this, &TF_ApuracaoICMSInserirDocumentos::DBEModeloExit);
    ui::on(B_Add->OnClick, this, &TF_ApuracaoICMSInserirDocumentos::B_AddClick);
    ui::on(B_Remove->OnClick, this, &TF_ApuracaoICMSInserirDocumentos::B_RemoveClick);
}

db::Query& TF_ApuracaoICMSInserirDocumentos::documento() {
    return editor_->Q_Documentos;
}

void TF_ApuracaoICMSInserirDocumentos::FormShow(ui::Object* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    Q_Itens.Close();
    Q_Itens.Open();
    AtualizaChaveAcesso(documento().FieldByName("MODELO").AsVariant());
    DBRDG_TipoClick(DBRDG_Tipo);
}

void TF_ApuracaoICMSInserirDocumentos::Q_ItensBeforeOpen(db::Query& DataSet) {
    DataSet.ParamByName("ID_HISTORICO_ICMS_DOC").AsFloat(documento().FieldByName("ID_HISTORICO_ICMS_DOC").AsFloat());
}

void TF_ApuracaoICMSInserirDocumentos::Q_ItensAfterOpen(db::Query& DataSet) {
    DataSet.FieldByName("VALOR_AJUSTE").SetDisplayFormat("##0.00");
}

void TF_ApuracaoICMSInserirDocumentos::DBRDG_TipoClick(ui::Object*) {
    const bool saida = documento().FieldByName("TIPO").AsString() == "S";
    lblEmitente->SetCaption(saida ? "Destinatário" : "Emitente");
    lblEmitente->SetLeft(saida ? 39 : 54);
}

void TF_ApuracaoICMSInserirDocumentos::B_EmitenteClick(ui::Object*) {
    const bool saida = documento().FieldByName("TIPO").AsString() == "S";
    const char* sql = saida ? "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Razão Social\", UF \"UF\", ID_ENTIDADE "
                              "\"Cód. Entidade\" FROM NORDA_FIN.CLIENTE WHERE SITUACAO = 'A'"
                            : "SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", UF \"UF\", "
                              "ID_ENTIDADE \"Cód. Entidade\" FROM NORDA_MAT.FORNECEDOR WHERE SITUACAO = 'A'";
    const db::Variant escolhido = pesquisa().Open(sql, 4, 2, 1, frame::pgWordSearch, "");
    if (escolhido.isNull()) return;
    if (!editando(documento())) documento().Edit();
    documento().FieldByName("ID_ENTIDADE_EMITENTE").AsVariant(escolhido);
    DBEEmitenteExit(DBEEmitente);
}

void TF_ApuracaoICMSInserirDocumentos::DBEEmitenteExit(ui::Object*) {
    db::Query& d = documento();
    if (d.FieldByName("ID_ENTIDADE_EMITENTE").IsNull()) {
        if (editando(d)) d.FieldByName("RAZAO_SOCIAL").Clear();
        return;
    }
    const db::Variant nome = BuscaValorTabela("NORDA_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", "",
                                              d.FieldByName("ID_ENTIDADE_EMITENTE").AsVariant());
    if (!editando(d)) d.Edit();
    if (nome.isNull()) {
        ui::dialogs().MessageDlg("Emitente/Destinatário não encontrado, Por Favor, Verifique!",
                                 ui::MsgDlgType::Warning, ui::mbOK);
        if (DBEEmitente->CanFocus()) DBEEmitente->SetFocus();
        d.FieldByName("ID_ENTIDADE_EMITENTE").Clear();
        d.FieldByName("RAZAO_SOCIAL").Clear();
        ui::Abort();
    }
    d.FieldByName("RAZAO_SOCIAL").AsString(nome.toString());
}

void TF_ApuracaoICMSInserirDocumentos::B_ModeloClick(ui::Object*) {
    const db::Variant escolhido =
        pesquisa().Open("SELECT ID_MODELO_DOCUMENTO_EFD \"Id.\", CODIGO \"Código\", DESCRICAO \"Descrição\" FROM "
                        "NORDA_FIS.MODELO_DOCUMENTO_EFD",
                        1, 3, 1, frame::pgWordSearch, "");
    if (escolhido.isNull()) return;
    if (!editando(documento())) documento().Edit();
    documento().FieldByName("MODELO").AsVariant(escolhido);
    DBEModeloExit(DBEModelo);
}

void TF_ApuracaoICMSInserirDocumentos::DBEModeloExit(ui::Object*) {
    db::Query& d = documento();
    if (d.FieldByName("MODELO").IsNull()) {
        if (editando(d)) d.FieldByName("MODELO_DESCRICAO").Clear();
        AtualizaChaveAcesso(db::Variant());
        return;
    }
    const db::Variant descricao = BuscaValorTabela("NORDA_FIS.MODELO_DOCUMENTO_EFD", "DESCRICAO",
                                                   "ID_MODELO_DOCUMENTO_EFD", "", d.FieldByName("MODELO").AsVariant());
    if (!editando(d)) d.Edit();
    if (descricao.isNull()) {
        ui::dialogs().MessageDlg("Modelo de Documento não encontrado. Por Favor, Verifique!", ui::MsgDlgType::Warning,
                                 ui::mbOK);
        if (DBEModelo->CanFocus()) DBEModelo->SetFocus();
        d.FieldByName("MODELO").Clear();
        d.FieldByName("MODELO_DESCRICAO").Clear();
        AtualizaChaveAcesso(db::Variant());
        return;
    }
    d.FieldByName("MODELO_DESCRICAO").AsString(descricao.toString());
    AtualizaChaveAcesso(d.FieldByName("MODELO").AsVariant());
}

void TF_ApuracaoICMSInserirDocumentos::AtualizaChaveAcesso(const db::Variant& idModelo) {
    bool eletronico = false;
    if (!idModelo.isNull()) {
        db::Query q("Data_Base");
        q.SQL = "SELECT ELETRONICO FROM NORDA_FIS.MODELO_DOCUMENTO_EFD WHERE ID_MODELO_DOCUMENTO_EFD = :ID";
        q.ParamByName("ID").AsVariant(idModelo);
        q.Open();
        eletronico = !q.IsEmpty() && q.FieldByName("ELETRONICO").AsInteger() == 1;
    }
    Habilita(DBEChaveAcesso, eletronico);
    DBEChaveAcesso->SetColor(eletronico ? ui::clWindow : ui::clScrollBar);
}

void TF_ApuracaoICMSInserirDocumentos::gravaDocumento() {
    editor_->GravaEntrada();
    db::Query& d = documento();
    const bool continua = editando(d);
    escreve(d, continua);
}

void TF_ApuracaoICMSInserirDocumentos::gravaItem(bool reabre) {
    escreve(Q_Itens, false);
    if (!reabre) return;
    Q_Itens.Close();
    Q_Itens.Open();
}

bool TF_ApuracaoICMSInserirDocumentos::materialLivre(const std::string& codigo) {
    db::Query q("Data_Base");
    q.SQL = "SELECT 1 FROM NORDA_MAT.MATERIAL M WHERE M.SITUACAO <> 'B' AND M.CODIGO_MATERIAL = :CODIGO AND NOT EXISTS "
            "(SELECT 1 FROM NORDA_FIS.HISTORICO_ICMS_DOC_ITENS I WHERE I.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND "
            "I.ID_HISTORICO_ICMS_DOC = :ID_HISTORICO_ICMS_DOC)";
    const auto valor = text::Decimal::parse(text::Trim(codigo));
    if (!valor) return false;
    q.ParamByName("CODIGO").AsDecimal(*valor);
    q.ParamByName("ID_HISTORICO_ICMS_DOC").AsFloat(documento().FieldByName("ID_HISTORICO_ICMS_DOC").AsFloat());
    q.Open();
    return !q.IsEmpty();
}

void TF_ApuracaoICMSInserirDocumentos::B_AddClick(ui::Object*) {
    // The document's key goes into the text: a number of our own, never typed.
    const db::Variant escolhido = pesquisa().Open(
        "SELECT M.CODIGO_MATERIAL,  M.NOME  FROM NORDA_MAT.MATERIAL M  WHERE M.SITUACAO <> 'B' AND NOT EXISTS (SELECT 1 "
        "FROM NORDA_FIS.HISTORICO_ICMS_DOC_ITENS I WHERE I.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND "
        "I.ID_HISTORICO_ICMS_DOC = " +
            std::to_string(static_cast<long long>(documento().FieldByName("ID_HISTORICO_ICMS_DOC").AsFloat())) + ")",
        1, 2, 1, frame::pgWordSearch, "");
    if (escolhido.isNull()) return;
    gravaDocumento();
    if (!Q_Itens.Active()) Q_Itens.Open();
    Q_Itens.Insert();
    Q_Itens.FieldByName("ID_DOC_ITEM").AsFloat(ProximoSequencial("NORDA_FIS.SQ_HIST_ICMS_DOC_ITENS"));
    Q_Itens.FieldByName("ID_HISTORICO_ICMS_DOC").AsFloat(documento().FieldByName("ID_HISTORICO_ICMS_DOC").AsFloat());
    Q_Itens.FieldByName("CODIGO_MATERIAL").AsVariant(escolhido);
    gravaItem(true);
    if (!Q_Itens.IsEmpty()) Q_Itens.Edit();
}

void TF_ApuracaoICMSInserirDocumentos::CXG_ItensDBTableView1Column1PropertiesValidate(ui::Column&,
                                                                                        db::Variant& DisplayValue,
                                                                                        std::string&, bool& Error) {
    const std::string codigo = text::Trim(DisplayValue.toString());
    if (codigo.empty()) return;
    if (!materialLivre(codigo)) {
        ui::dialogs().MessageDlg("Material não cadastrado ou já existe no Documento Histórico de ICMS",
                                 ui::MsgDlgType::Warning, ui::mbOK);
        Error = true;
        return;
    }
    // Written at once; the grid then puts the same value into the row.
    if (!editando(Q_Itens)) Q_Itens.Edit();
    Q_Itens.FieldByName("CODIGO_MATERIAL").AsString(codigo);
    gravaItem(false);
}

void TF_ApuracaoICMSInserirDocumentos::CXG_ItensDBTableView1Column3PropertiesValidate(ui::Column&,
                                                                                        db::Variant& DisplayValue,
                                                                                        std::string&, bool& Error) {
    const auto valor = DisplayValue.isNull() ? std::nullopt : text::Decimal::parse(text::Trim(DisplayValue.toString()));
    if (!valor || valor->isZero() || valor->isNegative()) {
        ui::dialogs().MessageDlg("O Valor não pode ser zero ou negativo, Por favor, Verifique!",
                                 ui::MsgDlgType::Warning, ui::mbOK);
        Error = true;
        return;
    }
    // The items' sum with this value, against the entry's value.
    text::Decimal soma = *valor;
    const int atual = Q_Itens.RecNo();
    if (editando(Q_Itens)) Q_Itens.Post();
    for (Q_Itens.First(); !Q_Itens.Eof(); Q_Itens.Next())
        if (Q_Itens.RecNo() != atual) soma = soma + Q_Itens.FieldByName("VALOR_AJUSTE").AsDecimal();
    Q_Itens.SetRecNo(atual);
    const db::Field& valorAjuste = editor_->Entrada().FieldByName("Valor");
    const text::Decimal limite = valorAjuste.IsNull() ? text::Decimal("0") : valorAjuste.AsDecimal();
    Q_Itens.Edit();
    if (limite < soma) {
        ui::dialogs().MessageDlg("A Soma dos Itens (R$" + text::decimalToStr(soma) +
                                     ") Não pode ser maior do que o Valor do Ajuste (R$" +
                                     (valorAjuste.IsNull() ? std::string("0") : text::decimalToStr(limite)) + ")",
                                 ui::MsgDlgType::Error, ui::mbOK);
        Q_Itens.FieldByName("VALOR_AJUSTE").Clear();
        Q_Itens.Post();
        CXG_ItensDBTableView1->SetFocusedColumn(CXG_ItensDBTableView1Column1);
        Error = true;
        return;
    }
    Q_Itens.FieldByName("VALOR_AJUSTE").AsDecimal(*valor);
    gravaItem(false);
}

void TF_ApuracaoICMSInserirDocumentos::B_RemoveClick(ui::Object*) {
    if (ui::dialogs().MessageDlg("Tem Certeza que deseja excluir esse Material?", ui::MsgDlgType::Confirmation,
                                 ui::mbYesNo) != ui::mrYes)
        ui::Abort();
    if (!Q_Itens.Active()) Q_Itens.Open();
    if (Q_Itens.IsEmpty()) return;
    if (editando(Q_Itens)) Q_Itens.Cancel();
    Q_Itens.Delete();
    Q_Itens.ApplyUpdates();
    Q_Itens.CommitUpdates();
}

void TF_ApuracaoICMSInserirDocumentos::VerificaValoresItens() {
    if (!Q_Itens.Active()) return;
    if (editando(Q_Itens)) Q_Itens.Cancel();
    for (Q_Itens.First(); !Q_Itens.Eof(); Q_Itens.Next())
        if (Q_Itens.FieldByName("VALOR_AJUSTE").IsNull()) {
            ui::dialogs().MessageDlg("Existem itens sem Valor de Ajuste. Por Favor, Verifique!", ui::MsgDlgType::Error,
                                     ui::mbOK);
            ui::Abort();
        }
}

void TF_ApuracaoICMSInserirDocumentos::B_GravaClick(ui::Object* Sender) {
    VerificaValoresItens();
    editor_->GravaEntrada();
    TF_DetailGrid5::B_GravaClick(Sender);
}

void TF_ApuracaoICMSInserirDocumentos::B_SairClick(ui::Object* Sender) {
    VerificaValoresItens();
    TF_DetailGrid5::B_SairClick(Sender);
}
