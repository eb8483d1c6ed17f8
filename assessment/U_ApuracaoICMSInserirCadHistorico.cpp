#include "assessment/U_ApuracaoICMSInserirCadHistorico.h"

#include "assessment/U_ApuracaoICMSCadHistorico.h"
#include "assessment/U_ApuracaoICMSInserirDocumentos.h"
#include "assessment/U_ApuracaoICMSInserirInfoAdicional.h"
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "frame/C_PesquisaGlobal5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <tuple>
#include <utility>
#include <initializer_list>
#include <stdexcept>

TF_ApuracaoICMSInserirCadHistorico* F_ApuracaoICMSInserirCadHistorico = nullptr;

namespace {

bool contem(const std::string& texto, const char* parte) {
    return texto.find(parte) != std::string::npos;
}

constexpr const char* kExtraApuracao = "Valores recolhidos ou a recolher extra-apuração";

// The sub-item groups of the reimbursement lines (sub-item x 100).
std::string tabelaSubItem(int subItem) {
    auto em = [subItem](std::initializer_list<int> l) { return std::find(l.begin(), l.end(), subItem) != l.end(); };
    if (em({218, 219, 704, 705, 706, 707, 729, 730})) return "Q25";
    if (em({210, 211})) return "Q26";
    if (em({701, 702})) return "Q27";
    if (em({220, 221, 223, 740, 741, 744, 745})) return "Q28";
    return {};
}

} // namespace

TF_ApuracaoICMSInserirCadHistorico::TF_ApuracaoICMSInserirCadHistorico(ui::Component* owner, std::string Tipo,
                                                                       std::string Detalhe, int CodigoEmpresa,
                                                                       int IdApuracao)
    : TF_DetailGrid5(owner, "F_ApuracaoICMSInserirCadHistorico") {
    SetCaption("Detalhes " + Detalhe);
    vDetalhe = Detalhe;
    vTipoApuracao = Tipo;
    vCodigoEmpresa = CodigoEmpresa;
    vIdApuracao = IdApuracao;
    auto* lista = dynamic_cast<TF_ApuracaoICMSCadHistorico*>(owner);
    if (!lista) throw std::logic_error("the entry editor is created by its entries list");
    db::DataSource* ds = &lista->DS_MainTable;

    lblCodigo = ui::NewLabel(this, "lblCodigo", "Código", 8, 44);
    edt_Codigo = new ui::DBEdit(this, "edt_Codigo", ds, "Código");
    edt_Codigo->SetBounds(8, 60, 80, 21);
    b_Historico = new ui::SpeedButton(this, "b_Historico", "...", "Pesquisa o histórico (F3)");
    b_Historico->SetBounds(90, 60, 23, 21);
    txt_DescricaoHistorico = new ui::DBText(this, "txt_DescricaoHistorico", &DS_Historico, "Descrição Fundamentação Legal");
    txt_DescricaoHistorico->SetAutoSize(false);
    txt_DescricaoHistorico->SetBounds(120, 63, 560, 16);
    lblCodAjuste = ui::NewLabel(this, "lblCodAjuste", "Código Ajuste", 8, 88);
    edtCodAjuste = new ui::DBEdit(this, "edtCodAjuste", ds, "CODIGO_AJUSTE");
    edtCodAjuste->SetHint("Código do ajuste da apuração e dedução, conforme a tabela 5.1.1 de Códigos de Ajustes da "
                          "Apuração do ICMS");
    edtCodAjuste->SetBounds(8, 104, 120, 21);
    lblSubItem = ui::NewLabel(this, "lblSubItem", "SubItem", 140, 88);
    txtSubItem = new ui::DBText(this, "txtSubItem", &DS_Historico, "Código SubItem");
    txtSubItem->SetBounds(140, 107, 80, 16);
    lblObservacao = ui::NewLabel(this, "lblObservacao", "Observação", 8, 132);
    memo_Observacao = new ui::DBMemo(this, "memo_Observacao", ds, "Observação");
    memo_Observacao->SetBounds(8, 148, 672, 56);
    lblValor = ui::NewLabel(this, "lblValor", "Valor", 8, 210);
    edt_Valor = new ui::DBEdit(this, "edt_Valor", ds, "Valor");
    edt_Valor->SetBounds(8, 226, 120, 21);
    edt_Valor->SetAlignment(ui::Alignment::Right);

    PageControl1 = new ui::PageControl(this, "PageControl1");
    PageControl1->SetBounds(8, 256, 676, 312);
    TabRessarcimento = new ui::TabSheet(PageControl1, "TabRessarcimento", "Ressarcimento");
    TabInfoAdicional = new ui::TabSheet(PageControl1, "TabInfoAdicional", "Informações Adicionais");
    TabDocumentos = new ui::TabSheet(PageControl1, "TabDocumentos", "Documentos");

    GroupBox1 = new ui::GroupBox(TabRessarcimento, "GroupBox1");
    GroupBox1->SetBounds(4, 2, 664, 278);
    auto campo = [&](const char* nome, const char* texto, const char* coluna, int x, int y, int largura) {
        ui::NewLabel(GroupBox1, std::string("lbl_") + nome, texto, x, y);
        auto* e = new ui::DBEdit(GroupBox1, nome, &DS_Ressarcimento, coluna);
        e->SetBounds(x, y + 16, largura, 21);
        return e;
    };
    edt_IE = campo("edt_IE", "I.E.", "IE", 8, 14, 120);
    edt_NF = campo("edt_NF", "NF", "NOTA_FISCAL", 136, 14, 70);
    edt_NF->SetMaxLength(6);
    ui::NewLabel(GroupBox1, "lbl_dte_Inicial", "Inicial", 214, 14);
    dte_Inicial = new ui::DBDateEdit(GroupBox1, "dte_Inicial", &DS_Ressarcimento, "DATA_INICIAL");
    dte_Inicial->SetBounds(214, 30, 96, 21);
    ui::NewLabel(GroupBox1, "lbl_dte_Final", "Final", 318, 14);
    dte_Final = new ui::DBDateEdit(GroupBox1, "dte_Final", &DS_Ressarcimento, "DATA_FINAL");
    dte_Final->SetBounds(318, 30, 96, 21);
    edt_ValorRessarcimento = campo("edt_ValorRessarcimento", "Valor", "VALOR", 422, 14, 100);
    edt_ValorRessarcimento->SetAlignment(ui::Alignment::Right);
    edt_CodAutorizacao = campo("edt_CodAutorizacao", "Código de Autorização", "CODIGO_AUTORIZACAO", 8, 56, 200);
    B_Adiciona = new ui::SpeedButton(GroupBox1, "B_Adiciona", "Inclui Ressarcimento");
    B_Adiciona->SetBounds(216, 70, 140, 25);
    B_Exclui = new ui::SpeedButton(GroupBox1, "B_Exclui", "Exclui Ressarcimento");
    B_Exclui->SetBounds(360, 70, 140, 25);
    B_GravaRessarcimento = new ui::SpeedButton(GroupBox1, "B_GravaRessarcimento", "Gravar Ressarcimento");
    B_GravaRessarcimento->SetBounds(504, 70, 150, 25);
    DBGrid1 = new ui::DBGrid(GroupBox1, "DBGrid1");
    DBGrid1->SetBounds(8, 102, 330, 168);
    DBGrid1->SetDataSource(&DS_Ressarcimento);
    DBGrid1->SetReadOnly(true);
    DBGrid1->CreateColumn("DBGrid1IE", "IE", "I.E.", 110);
    DBGrid1->CreateColumn("DBGrid1NOTA_FISCAL", "NOTA_FISCAL", "Nota Fiscal", 70);
    DBGrid1->CreateColumn("DBGrid1DATA_INICIAL", "DATA_INICIAL", "Data", 76);
    DBGrid1->CreateColumn("DBGrid1CODIGO_AUTORIZACAO", "CODIGO_AUTORIZACAO", "Código Autorização", 110);
    DBGrid1->CreateColumn("DBGrid1VALOR", "VALOR", "Valor", 80)->SetAlignment(ui::Alignment::Right);
    Label8 = new ui::Label(GroupBox1, "Label8");
    Label8->SetBounds(346, 102, 314, 168);
    Label8->SetAutoSize(false);
    // The sub-item lists padded with blanks to one length, then their table.
    std::string nota = "Obs:\nO valor do ressarcimento deve  ser adicionado \nsomente para os Códigos Subitens "
                       "abaixo.\n";
    for (const auto& [itens, tabela] : std::initializer_list<std::pair<std::string, const char*>>{
             {"2.18, 2.19, 7.04, 7.05, 7.06, 7.07, 7.29 e 7.30", "CR25"},
             {"2.10 e 2.11", "CR26"},
             {"7.01 e 7.02", "CR27"},
             {"2.20, 2.21.2.23, 7.40, 7.41, 7.44 e 7.45", "CR28"}})
        nota += "\n" + itens + std::string(52 - itens.size(), ' ') + tabela;
    Label8->SetCaption(nota);

    auto botoes = [](QWidget* aba, ui::SpeedButton*& novo, const char* nNovo, ui::SpeedButton*& altera,
                     const char* nAltera, ui::SpeedButton*& exclui, const char* nExclui) {
        novo = new ui::SpeedButton(aba, nNovo, "&Adiciona");
        novo->SetBounds(4, 4, 90, 25);
        altera = new ui::SpeedButton(aba, nAltera, "&Altera");
        altera->SetBounds(98, 4, 90, 25);
        exclui = new ui::SpeedButton(aba, nExclui, "&Exclui");
        exclui->SetBounds(192, 4, 90, 25);
    };
    botoes(TabInfoAdicional, B_AddInfo, "B_AddInfo", B_AlteraInfo, "B_AlteraInfo", B_ExcluiInfo, "B_ExcluiInfo");
    CXG_InfoAdicional = new ui::Grid(TabInfoAdicional, "CXG_InfoAdicional");
    CXG_InfoAdicional->SetBounds(4, 34, 660, 246);
    CXG_InfoAdicionalDBTableView1 = CXG_InfoAdicional->AddTableView("CXG_InfoAdicionalDBTableView1");
    CXG_InfoAdicionalDBTableView1->SetDataSource(&DS_Adicional);
    CXG_InfoAdicionalDBTableView1->SetEditing(false);
    CXG_InfoAdicionalDBTableView1->SetRowSelect(true);
    for (const auto& [campoInfo, titulo, largura] :
         std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"DOCUMENTO_ARRECADACAO", "Documento Arrecadação", 150},
             {"NUMERO_PROCESSO", "Número Processo", 130},
             {"ORIGEM_PROCESSO", "Origem Processo", 100},
             {"DESCRICAO", "Descrição", 270}})
        CXG_InfoAdicionalDBTableView1->CreateColumn(std::string("CXG_InfoAdicional") + campoInfo, campoInfo, titulo,
                                                    largura);
    botoes(TabDocumentos, B_AddDoc, "B_AddDoc", B_AlteraDoc, "B_AlteraDoc", B_RemoveDoc, "B_RemoveDoc");
    cxGridDocumentos = new ui::Grid(TabDocumentos, "cxGridDocumentos");
    cxGridDocumentos->SetBounds(4, 34, 660, 246);
    cxGridDocumentosDBTableView1 = cxGridDocumentos->AddTableView("cxGridDocumentosDBTableView1");
    cxGridDocumentosDBTableView1->SetDataSource(&DS_Documentos);
    cxGridDocumentosDBTableView1->SetEditing(false);
    cxGridDocumentosDBTableView1->SetRowSelect(true);
    for (const auto& [campoDoc, titulo, largura] :
         std::initializer_list<std::tuple<const char*, const char*, int>>{{"NUMERO_DOCUMENTO", "Documento", 80},
                                                                          {"DESC_TIPO", "Tipo", 60},
                                                                          {"COD_MODELO", "Modelo", 50},
                                                                          {"SERIE", "Série", 50},
                                                                          {"EMISSAO", "Emissão", 80},
                                                                          {"ID_ENTIDADE_EMITENTE", "Emitente", 70},
                                                                          {"RAZAO_SOCIAL", "Razão Social", 240}})
        cxGridDocumentosDBTableView1->CreateColumn(std::string("cxGridDocumentos") + campoDoc, campoDoc, titulo,
                                                   largura);

    // The reimbursement lines, written as they are added or removed.
    Q_Ressarcimento.Name = "Q_Ressarcimento";
    Q_Ressarcimento.SQL = "SELECT * FROM NORDA_FIS.RESSARCIMENTO WHERE ID_APURACAO_ICMS_ITEM = :ID_APURACAO_ICMS_ITEM "
                          "ORDER BY ID_RESSARCIMENTO";
    Q_Ressarcimento.CachedUpdates = true;
    Q_Ressarcimento.UpdateObject = &UPD_Ressarcimento;
    UPD_Ressarcimento.InsertSQL =
        "INSERT INTO NORDA_FIS.RESSARCIMENTO (ID_RESSARCIMENTO, ID_APURACAO_ICMS_ITEM, TIPO_TABELA, IE, NOTA_FISCAL, "
        "DATA_INICIAL, DATA_FINAL, VALOR, CODIGO_AUTORIZACAO) VALUES (:ID_RESSARCIMENTO, :ID_APURACAO_ICMS_ITEM, "
        ":TIPO_TABELA, :IE, :NOTA_FISCAL, :DATA_INICIAL, :DATA_FINAL, :VALOR, :CODIGO_AUTORIZACAO)";
    UPD_Ressarcimento.ModifySQL =
        "UPDATE NORDA_FIS.RESSARCIMENTO SET ID_APURACAO_ICMS_ITEM = :ID_APURACAO_ICMS_ITEM, TIPO_TABELA = "
        ":TIPO_TABELA, IE = :IE, NOTA_FISCAL = :NOTA_FISCAL, DATA_INICIAL = :DATA_INICIAL, DATA_FINAL = :DATA_FINAL, "
        "VALOR = :VALOR, CODIGO_AUTORIZACAO = :CODIGO_AUTORIZACAO WHERE ID_RESSARCIMENTO = :OLD_ID_RESSARCIMENTO";
    UPD_Ressarcimento.DeleteSQL = "DELETE FROM NORDA_FIS.RESSARCIMENTO WHERE ID_RESSARCIMENTO = :OLD_ID_RESSARCIMENTO";
    ui::on(Q_Ressarcimento.AfterOpen, this, &TF_ApuracaoICMSInserirCadHistorico::Q_RessarcimentoAfterOpen);
    ui::on(Q_Ressarcimento.AfterInsert, this, &TF_ApuracaoICMSInserirCadHistorico::Q_RessarcimentoAfterInsert);
    ui::on(Q_Ressarcimento.BeforePost, this, &TF_ApuracaoICMSInserirCadHistorico::Q_RessarcimentoBeforePost);

    Q_Adicional.Name = "Q_Adicional";
    Q_Adicional.SQL = "SELECT * FROM NORDA_FIS.HISTORICO_ICMS_INF_ADICIONAIS WHERE ID_APURACAO_ICMS_ITEM = "
                      ":ID_APURACAO_ICMS_ITEM ORDER BY ID_HIST_ICMS_ADICIONAIS";
    Q_Adicional.CachedUpdates = true;
    Q_Adicional.UpdateObject = &UPD_Adicional;
    Q_Documentos.Name = "Q_Documentos";
    Q_Documentos.SQL = R"(SELECT H.*, ENT.NOME AS RAZAO_SOCIAL, MD.DESCRICAO AS MODELO_DESCRICAO,
       DECODE(H.TIPO, 'E', 'Entrada', 'S', 'Saída') AS DESC_TIPO, MD.CODIGO AS COD_MODELO
  FROM NORDA_FIS.HISTORICO_ICMS_DOC H
  LEFT JOIN NORDA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = H.ID_ENTIDADE_EMITENTE
  LEFT JOIN NORDA_FIS.MODELO_DOCUMENTO_EFD MD ON MD.ID_MODELO_DOCUMENTO_EFD = H.MODELO
 WHERE H.ID_APURACAO_ICMS_ITEM = :ID_APURACAO_ICMS_ITEM
 ORDER BY H.ID_HISTORICO_ICMS_DOC)";
    Q_Documentos.CachedUpdates = true;
    Q_Documentos.UpdateObject = &UPD_Documentos;
    UPD_Adicional.InsertSQL =
        "INSERT INTO NORDA_FIS.HISTORICO_ICMS_INF_ADICIONAIS (ID_HIST_ICMS_ADICIONAIS, ID_APURACAO_ICMS_ITEM, "
        "DOCUMENTO_ARRECADACAO, NUMERO_PROCESSO, ORIGEM_PROCESSO, DESCRICAO, DESCRICAO_COMPLEMENTAR) VALUES "
        "(:ID_HIST_ICMS_ADICIONAIS, :ID_APURACAO_ICMS_ITEM, :DOCUMENTO_ARRECADACAO, :NUMERO_PROCESSO, "
        ":ORIGEM_PROCESSO, :DESCRICAO, :DESCRICAO_COMPLEMENTAR)";
    UPD_Adicional.ModifySQL =
        "UPDATE NORDA_FIS.HISTORICO_ICMS_INF_ADICIONAIS SET DOCUMENTO_ARRECADACAO = :DOCUMENTO_ARRECADACAO, "
        "NUMERO_PROCESSO = :NUMERO_PROCESSO, ORIGEM_PROCESSO = :ORIGEM_PROCESSO, DESCRICAO = :DESCRICAO, "
        "DESCRICAO_COMPLEMENTAR = :DESCRICAO_COMPLEMENTAR WHERE ID_HIST_ICMS_ADICIONAIS = :OLD_ID_HIST_ICMS_ADICIONAIS";
    UPD_Adicional.DeleteSQL =
        "DELETE FROM NORDA_FIS.HISTORICO_ICMS_INF_ADICIONAIS WHERE ID_HIST_ICMS_ADICIONAIS = :OLD_ID_HIST_ICMS_ADICIONAIS";
    UPD_Documentos.InsertSQL =
        "INSERT INTO NORDA_FIS.HISTORICO_ICMS_DOC (ID_HISTORICO_ICMS_DOC, ID_APURACAO_ICMS_ITEM, ID_ENTIDADE_EMITENTE, "
        "NUMERO_DOCUMENTO, TIPO, SERIE, SUBSERIE, EMISSAO, CHAVE_ACESSO, MODELO) VALUES (:ID_HISTORICO_ICMS_DOC, "
        ":ID_APURACAO_ICMS_ITEM, :ID_ENTIDADE_EMITENTE, :NUMERO_DOCUMENTO, :TIPO, :SERIE, :SUBSERIE, :EMISSAO, "
        ":CHAVE_ACESSO, :MODELO)";
    UPD_Documentos.ModifySQL =
        "UPDATE NORDA_FIS.HISTORICO_ICMS_DOC SET ID_ENTIDADE_EMITENTE = :ID_ENTIDADE_EMITENTE, NUMERO_DOCUMENTO = "
        ":NUMERO_DOCUMENTO, TIPO = :TIPO, SERIE = :SERIE, SUBSERIE = :SUBSERIE, EMISSAO = :EMISSAO, CHAVE_ACESSO = "
        ":CHAVE_ACESSO, MODELO = :MODELO WHERE ID_HISTORICO_ICMS_DOC = :OLD_ID_HISTORICO_ICMS_DOC";
    UPD_Documentos.DeleteSQL =
        "DELETE FROM NORDA_FIS.HISTORICO_ICMS_DOC WHERE ID_HISTORICO_ICMS_DOC = :OLD_ID_HISTORICO_ICMS_DOC";
    ui::on(Q_Adicional.AfterInsert, this, &TF_ApuracaoICMSInserirCadHistorico::Q_AdicionalAfterInsert);
    ui::on(Q_Documentos.BeforeOpen, this, &TF_ApuracaoICMSInserirCadHistorico::Q_DocumentosBeforeOpen);
    ui::on(Q_Documentos.AfterInsert, this, &TF_ApuracaoICMSInserirCadHistorico::Q_DocumentosAfterInsert);
    ui::on(Q_Documentos.BeforePost, this, &TF_ApuracaoICMSInserirCadHistorico::Q_DocumentosBeforePost);
    // A document's items go with it, in the transaction of its delete.
    Q_Documentos.BeforeDelete = [](db::Query& q) {
        db::Query itens("Data_Base");
        itens.SQL = "DELETE FROM NORDA_FIS.HISTORICO_ICMS_DOC_ITENS WHERE ID_HISTORICO_ICMS_DOC = :ID";
        itens.ParamByName("ID").AsFloat(q.FieldByName("ID_HISTORICO_ICMS_DOC").AsFloat());
        itens.ExecSQL();
    };
    ui::on(B_AddInfo->OnClick, this, &TF_ApuracaoICMSInserirCadHistorico::B_AddInfoClick);
    ui::on(B_AlteraInfo->OnClick, this, &TF_ApuracaoICMSInserirCadHistorico::B_AlteraInfoClick);
    ui::on(B_ExcluiInfo->OnClick, this, &TF_ApuracaoICMSInserirCadHistorico::B_ExcluiInfoClick);
    ui::on(CXG_InfoAdicionalDBTableView1->OnDblClick, this,
           &TF_ApuracaoICMSInserirCadHistorico::CXG_InfoAdicionalDBTableView1CellDblClick);
    ui::on(B_AddDoc->OnClick, this, &TF_ApuracaoICMSInserirCadHistorico::B_AddDocClick);
    ui::on(B_AlteraDoc->OnClick, this, &TF_ApuracaoICMSInserirCadHistorico::B_AlteraDocClick);
    ui::on(B_RemoveDoc->OnClick, this, &TF_ApuracaoICMSInserirCadHistorico::B_RemoveDocClick);
    ui::on(cxGridDocumentosDBTableView1->OnDblClick, this,
           &TF_ApuracaoICMSInserirCadHistorico::cxGridDocumentosDBTableView1CellDblClick);

    // Construction: the code check and lookup of the figure; the adjustment code and sub-item only
    // for the ICMS family.
    Q_Historico.Name = "Q_Historico";
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblCodAjuste, edtCodAjuste, lblSubItem, txtSubItem})
        c->Hide();
    const std::string tipo = text::UpperCase(Tipo);
    const bool extra = contem(Detalhe, kExtraApuracao);
    const FiguraAjuste figura = ClassificaFigura(Detalhe);
    vTipo = figura.tipo;
    vEstorno = figura.estorno;
    if (contem(tipo, "IPI") && !contem(tipo, "ICMS")) {
        SQLHistorico = "SELECT H.ID_HISTORICO_IPI ID_HISTORICO, H.DESCRICAO \"Descrição\", NULL \"Código SubItem\", "
                       "H.DESCRICAO_FUNDAMENTACAO_LEGAL \"Descrição Fundamentação Legal\" FROM NORDA_FIS.HISTORICO_IPI "
                       "H WHERE H.TIPO = :TIPO AND H.ESTORNO = :ESTORNO AND H.ID_HISTORICO_IPI = :ID_HISTORICO";
        SQLConsulta = "SELECT H.ID_HISTORICO_IPI \"Código\", H.DESCRICAO \"Descrição\", H.DESCRICAO_FUNDAMENTACAO_LEGAL "
                      "\"Descrição Fundamentação Legal\", NULL \"Código SubItem\" FROM NORDA_FIS.HISTORICO_IPI H WHERE "
                      "H.TIPO = '" +
                      vTipo + "' AND H.ESTORNO = " + std::to_string(vEstorno);
    } else {
        // Each figure offers exactly the codes its total counts: ICMS's figures by their
        // extra-assessment flag too (outside the assessment, debits only), ICMS-ST's other debits and
        // outside-the-assessment amounts alike.
        std::string condicao = "H.TIPO = :TIPO AND H.ESTORNO = :ESTORNO AND H.EFD_GIA = 1";
        std::string consulta = "H.TIPO = '" + vTipo + "' AND H.ESTORNO = " + std::to_string(vEstorno) +
                               " AND H.EFD_GIA = 1";
        const bool contaExtra = contem(tipo, "ICMS") || (contem(tipo, "ST") && vTipo == "D" && vEstorno == 0);
        if (contaExtra) {
            const std::string e = std::string(" AND NVL(H.EXTRA_APURACAO,0) = ") + (extra ? "1" : "0");
            condicao += e;
            consulta += e;
        }
        const char* colunas = contem(tipo, "ICMS") ? ", H.EFD_GIA, H.DIEF" : "";
        SQLHistorico = std::string("SELECT H.ID_HISTORICO_ICMS ID_HISTORICO, H.DESCRICAO \"Descrição\", "
                                   "H.CODIGO_SUBITEM \"Código SubItem\", H.DESCRICAO_FUNDAMENTACAO_LEGAL \"Descrição "
                                   "Fundamentação Legal\"") +
                       colunas + " FROM NORDA_FIS.HISTORICO_ICMS H WHERE " + condicao +
                       " AND H.ID_HISTORICO_ICMS = :ID_HISTORICO";
        SQLConsulta = "SELECT H.ID_HISTORICO_ICMS \"Código\", H.DESCRICAO \"Descrição\", H.DESCRICAO_FUNDAMENTACAO_LEGAL "
                      "\"Descrição Fundamentação Legal\", H.CODIGO_SUBITEM \"Código SubItem\" FROM "
                      "NORDA_FIS.HISTORICO_ICMS H WHERE " +
                      consulta;
        for (ui::Control* c : std::initializer_list<ui::Control*>{lblCodAjuste, edtCodAjuste, lblSubItem, txtSubItem})
            c->Show();
    }
    Q_Historico.SQL = SQLHistorico;

    ui::on(edt_Codigo->OnExit, this, &TF_ApuracaoICMSInserirCadHistorico::edt_CodigoExit);
    ui::on(edt_Codigo->OnKeyDown, this, &TF_ApuracaoICMSInserirCadHistorico::edt_CodigoKeyDown);
    ui::on(b_Historico->OnClick, this, &TF_ApuracaoICMSInserirCadHistorico::b_HistoricoClick);
    ui::on(edt_Valor->OnEnter, this, &TF_ApuracaoICMSInserirCadHistorico::edt_ValorEnter);
    ui::on(edtCodAjuste->OnEnter, this, &TF_ApuracaoICMSInserirCadHistorico::edt_ValorEnter);
    ui::on(B_Adiciona->OnClick, this, &TF_ApuracaoICMSInserirCadHistorico::B_AdicionaClick);
    ui::on(B_GravaRessarcimento->OnClick, this, &TF_ApuracaoICMSInserirCadHistorico::B_GravaRessarcimentoClick);
    ui::on(B_Exclui->OnClick, this, &TF_ApuracaoICMSInserirCadHistorico::B_ExcluiClick);
}

TF_ApuracaoICMSInserirCadHistorico::~TF_ApuracaoICMSInserirCadHistorico() {
    if (F_ApuracaoICMSInserirCadHistorico == this) F_ApuracaoICMSInserirCadHistorico = nullptr;
}

db::Query& TF_ApuracaoICMSInserirCadHistorico::Entrada() const {
    if (!F_ApuracaoICMSCadHistorico) throw std::logic_error("the entry editor needs its entries list");
    return *F_ApuracaoICMSCadHistorico->MainTable;
}

double TF_ApuracaoICMSInserirCadHistorico::idEntrada() const {
    db::Field* f = Entrada().FindField("ID_APURACAO_ICMS_ITEM");
    return f ? f->AsFloat() : 0;
}

bool TF_ApuracaoICMSInserirCadHistorico::HistoricoValido(double codigo) {
    Q_Historico.Close();
    Q_Historico.ParamByName("TIPO").AsString(vTipo);
    Q_Historico.ParamByName("ESTORNO").AsInteger(vEstorno);
    Q_Historico.ParamByName("ID_HISTORICO").AsFloat(codigo);
    Q_Historico.Open();
    return !Q_Historico.IsEmpty();
}

void TF_ApuracaoICMSInserirCadHistorico::FormCreate(ui::Object* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    PageControl1->SetActivePage(TabRessarcimento);
}

bool TF_ApuracaoICMSInserirCadHistorico::OrigemPermiteDetalhes(double idItem) {
    db::Query q("Data_Base");
    q.SQL = "SELECT ORIGEM FROM NORDA_FIS.APURACAO_ICMS_ITEM WHERE ID_APURACAO_ICMS_ITEM = :ID_APURACAO_ICMS_ITEM";
    q.ParamByName("ID_APURACAO_ICMS_ITEM").AsFloat(idItem);
    q.Open();
    return q.IsEmpty() || q.FieldByName("ORIGEM").AsString() != "U";
}

void TF_ApuracaoICMSInserirCadHistorico::abreDetalhes() {
    for (db::Query* q : {&Q_Ressarcimento, &Q_Adicional, &Q_Documentos}) {
        q->Close();
        q->ParamByName("ID_APURACAO_ICMS_ITEM").AsFloat(idEntrada());
        q->Open();
    }
}

void TF_ApuracaoICMSInserirCadHistorico::FormShow(ui::Object* Sender) {
    // 1.
    memo_Observacao->SetReadOnly(false);
    for (ui::Object* o : std::initializer_list<ui::Object*>{edt_Codigo, edt_Valor, edtCodAjuste, Grava1})
        Habilita(o, true);
    // 2.
    TF_DetailGrid5::FormShow(Sender);
    edt_CodigoExit(edt_Codigo);
    if (edt_Codigo->CanFocus()) edt_Codigo->SetFocus();
    db::Query& e = Entrada();
    if (!contem(F_ApuracaoICMSCadHistorico->vTipo, "ICMS")) {
        // 3.
        SetBounds(Left(), Top(), 642, 245);
        memo_Observacao->SetTop(90);
        lblObservacao->SetTop(74);
        edt_Valor->SetTop(183);
        lblValor->SetTop(167);
        GroupBox1->Hide();
        PageControl1->Hide();
        return;
    }
    // 4.
    SetBounds(Left(), Top(), 699, 606);
    GroupBox1->Show();
    PageControl1->Show();
    const bool detalhes = OrigemPermiteDetalhes(idEntrada());
    TabInfoAdicional->SetTabVisible(detalhes);
    TabDocumentos->SetTabVisible(detalhes);
    abreDetalhes();
    const bool copia = F_ApuracaoICMSCadHistorico->vParcial == 0 && !e.FieldByName("ID_APURACAO_ICMS_ITEM_PARCIAL").IsNull();
    if (!copia) {
        HabilitaComponentes(this, true);
        Habilita(Grava1, true);
        campoRessarcimento(dte_Inicial, false);
        campoRessarcimento(dte_Final, false);
    } else {
        HabilitaComponentes(this, false);
        Habilita(B_Sair, true);
        Habilita(Sair1, true);
        Habilita(Grava1, false);
    }
    travaRessarcimento();
    // 5.
    if (e.FieldByName("AUTOMATICO").AsInteger() == 1) {
        HabilitaComponentes(this, false);
        Habilita(B_Sair, true);
        Habilita(Sair1, true);
        for (ui::Object* o : std::initializer_list<ui::Object*>{edt_Codigo, edt_Valor, edtCodAjuste, Grava1})
            Habilita(o, false);
        memo_Observacao->SetEnabled(true);
        memo_Observacao->SetReadOnly(true);
    }
}

void TF_ApuracaoICMSInserirCadHistorico::FormClose(ui::Object* Sender, ui::CloseAction& Action) {
    TF_DetailGrid5::FormClose(Sender, Action);
    if (Action == ui::CloseAction::None) return;
    db::Query& e = Entrada();
    e.Close();
    e.Open();
}

void TF_ApuracaoICMSInserirCadHistorico::edt_CodigoExit(ui::Object*) {
    const db::Field& codigo = Entrada().FieldByName("Código");
    if (text::Trim(edt_Codigo->Text()).empty()) {
        Q_Historico.Close();
        txt_DescricaoHistorico->SetCaption("");
        txtSubItem->SetCaption("");
        return;
    }
    if (codigo.IsNull()) return;
    if (!HistoricoValido(codigo.AsFloat())) {
        ui::dialogs().MessageBox("Histórico não cadastrado.", "Advertência", ui::MB_OK | ui::MB_ICONINFORMATION);
        if (edt_Codigo->CanFocus()) edt_Codigo->SetFocus();
    }
}

void TF_ApuracaoICMSInserirCadHistorico::edt_CodigoKeyDown(ui::Object*, int& Key, ui::ShiftState) {
    if (Key == ui::vk::F3 && b_Historico->Enabled()) b_Historico->Click();
}

void TF_ApuracaoICMSInserirCadHistorico::b_HistoricoClick(ui::Object*) {
    if (edt_Codigo->CanFocus()) edt_Codigo->SetFocus();
    using frame::F_PesquisaGlobal5;
    if (!F_PesquisaGlobal5) F_PesquisaGlobal5 = ui::application().CreateForm<frame::TF_PesquisaGlobal5>();
    const db::Variant escolhido = F_PesquisaGlobal5->Open(SQLConsulta, 1, 3, 2, frame::pgWordSearch, "");
    if (escolhido.isNull()) return;
    db::Query& e = Entrada();
    if (e.State() == db::DataSetState::Browse) e.Edit();
    e.FieldByName("Código").AsVariant(escolhido);
    edt_CodigoExit(edt_Codigo);
}

void TF_ApuracaoICMSInserirCadHistorico::edt_ValorEnter(ui::Object*) {
    Entrada().FieldByName("Valor").SetDisplayFormat("0.00;-0.00");
}

// ---- reimbursement lines ----

void TF_ApuracaoICMSInserirCadHistorico::campoRessarcimento(ui::Edit* campo, bool editavel, bool limpa) {
    Habilita(campo, editavel);
    campo->SetColor(editavel ? ui::clWindow : ui::clScrollBar);
    if (limpa) {
        const char* coluna = campo == edt_IE                   ? "IE"
                             : campo == edt_NF                 ? "NOTA_FISCAL"
                             : campo == dte_Inicial            ? "DATA_INICIAL"
                             : campo == dte_Final              ? "DATA_FINAL"
                             : campo == edt_ValorRessarcimento ? "VALOR"
                                                               : "CODIGO_AUTORIZACAO";
        if (Q_Ressarcimento.Active() && Q_Ressarcimento.State() != db::DataSetState::Browse)
            Q_Ressarcimento.FieldByName(coluna).Clear();
    }
}

void TF_ApuracaoICMSInserirCadHistorico::travaRessarcimento() {
    Habilita(edt_IE, false);
    for (ui::Edit* c : std::initializer_list<ui::Edit*>{edt_NF, dte_Inicial, dte_Final, edt_CodAutorizacao,
                                                        edt_ValorRessarcimento})
        campoRessarcimento(c, false);
}

void TF_ApuracaoICMSInserirCadHistorico::colunasRessarcimento(const std::string& tabela) {
    const bool q25 = tabela == "Q25", q26 = tabela == "Q26", q27 = tabela == "Q27", q28 = tabela == "Q28";
    DBGrid1->Columns(0)->SetVisible(q25 || q26 || q27);
    DBGrid1->Columns(1)->SetVisible(q26 || q27);
    DBGrid1->Columns(2)->SetVisible(q26);
    DBGrid1->Columns(3)->SetVisible(q28);
    DBGrid1->Columns(4)->SetVisible(q25 || q26 || q27 || q28);
    if (q25) DBGrid1->Columns(0)->SetCaption("I.E.");
    if (q26 || q27) DBGrid1->Columns(0)->SetCaption("I.E.Substituído");
}

void TF_ApuracaoICMSInserirCadHistorico::B_AdicionaClick(ui::Object*) {
    // 1.
    const std::string subItem = Q_Historico.Active() && !Q_Historico.IsEmpty()
                                    ? text::Trim(Q_Historico.FieldByName("Código SubItem").AsString())
                                    : std::string();
    CodSubItem = text::Decimal::parse(subItem) ? static_cast<int>(std::lround(std::stod(subItem) * 100)) : 0;
    if (CodSubItem == 0) {
        ui::dialogs().MessageDlg("Não existe SubItem para ressarcimento!", ui::MsgDlgType::Error, ui::mbOK);
        ui::Abort();
    }
    // 2.
    campoRessarcimento(edt_IE, true);
    campoRessarcimento(edt_ValorRessarcimento, true);
    Q_Ressarcimento.Insert();
    // 3.
    Tipo_Tabela = tabelaSubItem(CodSubItem);
    if (!Tipo_Tabela.empty()) colunasRessarcimento(Tipo_Tabela);
    if (Tipo_Tabela == "Q25") {
        for (ui::Edit* c : std::initializer_list<ui::Edit*>{edt_NF, dte_Inicial, dte_Final, edt_CodAutorizacao})
            campoRessarcimento(c, false, true);
    } else if (Tipo_Tabela == "Q26") {
        for (ui::Edit* c : std::initializer_list<ui::Edit*>{edt_NF, dte_Inicial, dte_Final})
            campoRessarcimento(c, true);
        campoRessarcimento(edt_CodAutorizacao, false, true);
    } else if (Tipo_Tabela == "Q27") {
        campoRessarcimento(edt_NF, true);
        for (ui::Edit* c : std::initializer_list<ui::Edit*>{dte_Inicial, dte_Final, edt_CodAutorizacao})
            campoRessarcimento(c, false, true);
    } else if (Tipo_Tabela == "Q28") {
        campoRessarcimento(edt_IE, false);
        campoRessarcimento(edt_CodAutorizacao, true);
        for (ui::Edit* c : std::initializer_list<ui::Edit*>{edt_NF, dte_Inicial, dte_Final})
            campoRessarcimento(c, false, true);
    } else {
        // A sub-item of no group takes no line: nothing is added and nothing is said.
        for (int i = 0; i < 4; ++i)
            DBGrid1->Columns(i)->SetVisible(false);
        for (ui::Edit* c : std::initializer_list<ui::Edit*>{edt_NF, dte_Inicial, dte_Final, edt_CodAutorizacao,
                                                            edt_ValorRessarcimento})
            campoRessarcimento(c, false, true);
        campoRessarcimento(edt_IE, false);
        Q_Ressarcimento.Cancel();
        return;
    }
    ui::Edit* foco = edt_IE->Enabled() ? static_cast<ui::Edit*>(edt_IE) : edt_CodAutorizacao;
    if (foco->CanFocus()) foco->SetFocus();
}

void TF_ApuracaoICMSInserirCadHistorico::Q_RessarcimentoAfterInsert(db::Query& DataSet) {
    // The line refers to the saved entry.
    db::Query& e = Entrada();
    if (e.State() == db::DataSetState::Edit || e.State() == db::DataSetState::Insert) {
        Grava();
        e.Edit();
    }
    DataSet.FieldByName("ID_RESSARCIMENTO").AsFloat(ProximoSequencial("NORDA_FIS.SQ_RESSARCIMENTO"));
    DataSet.FieldByName("ID_APURACAO_ICMS_ITEM").AsFloat(idEntrada());
    if (F_ApuracaoIcmsIPI && F_ApuracaoIcmsIPI->MainTable->Active()) {
        DataSet.FieldByName("DATA_INICIAL").AsVariant(F_ApuracaoIcmsIPI->MainTable->FieldByName("DATA_INICIAL").AsVariant());
        DataSet.FieldByName("DATA_FINAL").AsVariant(F_ApuracaoIcmsIPI->MainTable->FieldByName("DATA_FINAL").AsVariant());
    }
}

void TF_ApuracaoICMSInserirCadHistorico::Q_RessarcimentoBeforePost(db::Query& DataSet) {
    DataSet.FieldByName("TIPO_TABELA").AsString(Tipo_Tabela);
}

void TF_ApuracaoICMSInserirCadHistorico::Q_RessarcimentoAfterOpen(db::Query& DataSet) {
    DataSet.FieldByName("IE").SetEditMask("999.999.999.999");
    DataSet.FieldByName("VALOR").SetDisplayFormat(",0.00");
    colunasRessarcimento(DataSet.IsEmpty() ? std::string() : DataSet.FieldByName("TIPO_TABELA").AsString());
    Habilita(B_Adiciona, true);
    Habilita(B_Exclui, true);
}

void TF_ApuracaoICMSInserirCadHistorico::B_GravaRessarcimentoClick(ui::Object*) {
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
    if (Q_Ressarcimento.State() == db::DataSetState::Edit || Q_Ressarcimento.State() == db::DataSetState::Insert) {
        Q_Ressarcimento.Post();
        Q_Ressarcimento.ApplyUpdates();
        Q_Ressarcimento.CommitUpdates();
    }
    travaRessarcimento();
}

void TF_ApuracaoICMSInserirCadHistorico::B_ExcluiClick(ui::Object*) {
    if (!Q_Ressarcimento.Active() || Q_Ressarcimento.IsEmpty()) return;
    Q_Ressarcimento.Delete();
    Q_Ressarcimento.ApplyUpdates();
    Q_Ressarcimento.CommitUpdates();
    travaRessarcimento();
    Q_Ressarcimento.Close();
    Q_Ressarcimento.ParamByName("ID_APURACAO_ICMS_ITEM").AsFloat(idEntrada());
    Q_Ressarcimento.Open();
}

void TF_ApuracaoICMSInserirCadHistorico::GravaEntrada() {
    db::Query& e = Entrada();
    if (e.State() != db::DataSetState::Edit && e.State() != db::DataSetState::Insert) return;
    e.Post();
    e.ApplyUpdates();
    e.CommitUpdates();
    e.Edit();
}

// ---- additional information and documents ----

namespace {

// The form of one button press, owned by the editor and freed when the press ends.
template <class F> struct FormDoBotao {
    F* form;
    explicit FormDoBotao(ui::Component* dono) : form(ui::CreateForm<F>(dono)) {}
    ~FormDoBotao() { form->Free(); }
    F* operator->() const { return form; }
};

} // namespace

void TF_ApuracaoICMSInserirCadHistorico::Q_AdicionalAfterInsert(db::Query& DataSet) {
    DataSet.FieldByName("ID_HIST_ICMS_ADICIONAIS").AsFloat(ProximoSequencial("NORDA_FIS.SQ_HIST_ICMS_INF_ADICIONAL"));
    DataSet.FieldByName("ID_APURACAO_ICMS_ITEM").AsFloat(idEntrada());
    DataSet.FieldByName("ORIGEM_PROCESSO").AsString("0");
}

void TF_ApuracaoICMSInserirCadHistorico::B_AddInfoClick(ui::Object*) {
    FormDoBotao<TF_ApuracaoICMSInserirInfoAdicional> f(this);
    f->NovoRegistro(Q_Adicional);
}

void TF_ApuracaoICMSInserirCadHistorico::B_AlteraInfoClick(ui::Object*) {
    if (!Q_Adicional.Active() || Q_Adicional.IsEmpty()) return;
    FormDoBotao<TF_ApuracaoICMSInserirInfoAdicional> f(this);
    f->AlteraRegistro(Q_Adicional);
}

void TF_ApuracaoICMSInserirCadHistorico::B_ExcluiInfoClick(ui::Object*) {
    if (!Q_Adicional.Active() || Q_Adicional.IsEmpty()) return;
    FormDoBotao<TF_ApuracaoICMSInserirInfoAdicional> f(this);
    f->ExcluiRegistro(Q_Adicional, true, 0);
}

void TF_ApuracaoICMSInserirCadHistorico::CXG_InfoAdicionalDBTableView1CellDblClick(ui::Object* Sender) {
    B_AlteraInfoClick(Sender);
}

void TF_ApuracaoICMSInserirCadHistorico::Q_DocumentosBeforeOpen(db::Query& DataSet) {
    DataSet.ParamByName("ID_APURACAO_ICMS_ITEM").AsFloat(idEntrada());
}

void TF_ApuracaoICMSInserirCadHistorico::Q_DocumentosAfterInsert(db::Query& DataSet) {
    DataSet.FieldByName("ID_HISTORICO_ICMS_DOC").AsFloat(ProximoSequencial("NORDA_FIS.SQ_HIST_ICMS_DOCS"));
    DataSet.FieldByName("ID_APURACAO_ICMS_ITEM").AsFloat(idEntrada());
    DataSet.FieldByName("TIPO").AsString("E");
    // The workstation's day.
    DataSet.FieldByName("EMISSAO").AsDateTime(
        text::DateTime(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())));
}

void TF_ApuracaoICMSInserirCadHistorico::Q_DocumentosBeforePost(db::Query& DataSet) {
    auto recusa = [](const char* texto) {
        ui::dialogs().MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    };
    const db::Field& numero = DataSet.FieldByName("NUMERO_DOCUMENTO");
    if (numero.IsNull() || numero.AsDecimal().isZero() || numero.AsDecimal().isNegative())
        recusa("O Número do Documento é obrigatório e/ou não pode ser zero.");
    if (DataSet.FieldByName("MODELO").IsNull())
        recusa("Atenção. É obrigatório informar o Modelo do documento. Por Favor, Verifique!");
    if (DataSet.FieldByName("ID_ENTIDADE_EMITENTE").IsNull())
        recusa("É obrigatorio informar o Emitente/Destinatário. Por Favor, Verifique!");
    if (DataSet.FieldByName("EMISSAO").IsNull()) recusa("É obrigatório informar a Data de Emissão. Por Favor, Verifique!");
}

void TF_ApuracaoICMSInserirCadHistorico::B_AddDocClick(ui::Object*) {
    {
        FormDoBotao<TF_ApuracaoICMSInserirDocumentos> f(this);
        f->NovoRegistro(Q_Documentos);
    }
    Q_Documentos.Close();
    Q_Documentos.Open();
}

void TF_ApuracaoICMSInserirCadHistorico::B_AlteraDocClick(ui::Object*) {
    if (!Q_Documentos.Active() || Q_Documentos.IsEmpty()) return;
    {
        FormDoBotao<TF_ApuracaoICMSInserirDocumentos> f(this);
        f->AlteraRegistro(Q_Documentos);
    }
    Q_Documentos.Close();
    Q_Documentos.Open();
}

void TF_ApuracaoICMSInserirCadHistorico::B_RemoveDocClick(ui::Object*) {
    if (!Q_Documentos.Active() || Q_Documentos.IsEmpty()) return;
    {
        FormDoBotao<TF_ApuracaoICMSInserirDocumentos> f(this);
        f->ExcluiRegistro(Q_Documentos, true, 0);
    }
    Q_Documentos.Close();
    Q_Documentos.Open();
}

void TF_ApuracaoICMSInserirCadHistorico::cxGridDocumentosDBTableView1CellDblClick(ui::Object* Sender) {
    B_AlteraDocClick(Sender);
}
