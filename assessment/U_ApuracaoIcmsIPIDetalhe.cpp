#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"

#include "assessment/PainelResultado.h"
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheBlocoK.h"
#include "frame/C_PesquisaGlobal5.h"
#include "frame/U_RotinasBanco.h"
#include "frame/U_RotinasTexto.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <cctype>
#include <initializer_list>
#include <memory>
#include <stdexcept>

TF_ApuracaoIcmsIPIDetalhe* F_ApuracaoIcmsIPIDetalhe = nullptr;

namespace {

constexpr const char* kSqlEscritorios = R"(SELECT id_entidade "ID Entidade",
       codigo_entidade "Código Entidade",
       nome "Razão Social",
       nome_fantasia "Nome Fantasia"
  FROM norda_ven.entidade)";

// The payment fields of the result panels, unlocked for a tax with an amount to pay.
constexpr const char* kCamposPagamento[] = {"rcbCodigoObrigacaoIcms",
                                            "dbeCodigoReceita",
                                            "ddeDataVencimentoIcms",
                                            "rcbCodigoObrigacaoSt",
                                            "dbeCodigoReceitaSt",
                                            "ddeDataVencimentoST",
                                            "cmbCodigoObrigadoDIFAL",
                                            "edtCodigoReceitaDIFAL",
                                            "edtDataVencimentoDIFAL",
                                            "cmbCodigoObrigadoFCP",
                                            "edtCodigoReceitaFCP",
                                            "edtDataVencimentoFCP",
                                            "RxDBComboBox1",
                                            "DBEdit1",
                                            "DBDateEdit1"};

ui::DBCheckBox* marca(QWidget* pai, std::string_view nome, std::string_view texto, db::DataSource* ds,
                      std::string_view campo, int x, int y, int largura) {
    auto* c = new ui::DBCheckBox(pai, nome, texto, ds, campo);
    c->SetValues("1", "0");
    c->SetBounds(x, y, largura, 17);
    return c;
}

} // namespace

TF_ApuracaoIcmsIPIDetalhe::TF_ApuracaoIcmsIPIDetalhe(ui::Component* owner)
    : TF_DetailGrid5(owner, "F_ApuracaoIcmsIPIDetalhe"), lista_(dynamic_cast<TF_ApuracaoIcmsIPI*>(owner)) {
    if (!lista_) throw std::logic_error("the workbench is created by its assessment list");
    SetCaption("Apuração ICMS e IPI - Detalhe");
    SetBounds(0, 0, 1000, 660);
    db::DataSource* ds = &lista().DS_MainTable;
    db::DataSource* dsEmpresa = &lista().DsEmpresa;

    pnlCabecalho = new ui::Panel(this, "pnlCabecalho");
    pnlCabecalho->SetAlign(ui::Align::Top);
    pnlCabecalho->SetHeight(62);
    lblApuracao = ui::NewLabel(pnlCabecalho, "lblApuracao", "Apuração", 8, 8);
    DBTextIdApuracao = new ui::DBText(pnlCabecalho, "DBTextIdApuracao", ds, "ID_APURACAO_ICMS");
    DBTextIdApuracao->SetBounds(8, 28, 64, 16);
    lblDataInicial = ui::NewLabel(pnlCabecalho, "lblDataInicial", "Data Inicial", 84, 8);
    dtpDataInicial = new ui::DBDateEdit(pnlCabecalho, "dtpDataInicial", ds, "DATA_INICIAL");
    dtpDataInicial->SetBounds(84, 26, 104, 21);
    lblDataFinal = ui::NewLabel(pnlCabecalho, "lblDataFinal", "Data Final", 200, 8);
    dtpDataFinal = new ui::DBDateEdit(pnlCabecalho, "dtpDataFinal", ds, "DATA_FINAL");
    dtpDataFinal->SetBounds(200, 26, 104, 21);
    dtpDataFinal->SetReadOnly(true);
    dtpDataFinal->SetColor(ui::clScrollBar);
    GpB_ApuracaoConsolidada = new ui::GroupBox(pnlCabecalho, "GpB_ApuracaoConsolidada",
                                               "  Apuração Consolidada por CNPJ e Inscrição Estadual");
    GpB_ApuracaoConsolidada->SetBounds(320, 2, 600, 56);
    GpB_ApuracaoConsolidada->Hide();
    lblCgcIe = ui::NewLabel(GpB_ApuracaoConsolidada, "lblCgcIe", "CNPJ / IE:", 8, 18);
    DBTextCgcIe = new ui::DBText(GpB_ApuracaoConsolidada, "DBTextCgcIe", dsEmpresa, "CGC_IE");
    DBTextCgcIe->SetBounds(76, 18, 500, 16);
    lblEmpresas = ui::NewLabel(GpB_ApuracaoConsolidada, "lblEmpresas", "Empresas:", 8, 36);
    DBTextListaEmpresa = new ui::DBText(GpB_ApuracaoConsolidada, "DBTextListaEmpresa", dsEmpresa, "LISTA_EMPRESA");
    DBTextListaEmpresa->SetBounds(76, 36, 500, 16);

    PageControl1 = new ui::PageControl(this, "PageControl1");
    PageControl1->SetAlign(ui::Align::Client);
    TbsParametros = new ui::TabSheet(PageControl1, "TbsParametros", "Parâmetros");
    TabSheet2 = new ui::TabSheet(PageControl1, "TabSheet2", "Débitos");
    PageControlSaidas = new ui::PageControl(TabSheet2, "PageControlSaidas");
    PageControlSaidas->SetAlign(ui::Align::Client);
    TbsNotasSaidas = new ui::TabSheet(PageControlSaidas, "TbsNotasSaidas", "Notas Saídas");
    TbsResumoSaidas = new ui::TabSheet(PageControlSaidas, "TbsResumoSaidas", "Resumo");
    TbsPortariaCat66Saidas = new ui::TabSheet(PageControlSaidas, "TbsPortariaCat66Saidas", "Portaria CAT 66/2018");
    TabSheet3 = new ui::TabSheet(PageControl1, "TabSheet3", "Créditos");
    PageControlEntradas = new ui::PageControl(TabSheet3, "PageControlEntradas");
    PageControlEntradas->SetAlign(ui::Align::Client);
    TbsNotasEntradas = new ui::TabSheet(PageControlEntradas, "TbsNotasEntradas", "Notas Entradas");
    TbsResumoEntradas = new ui::TabSheet(PageControlEntradas, "TbsResumoEntradas", "Resumo");
    TbsPortariaCat66Entradas =
        new ui::TabSheet(PageControlEntradas, "TbsPortariaCat66Entradas", "Portaria CAT 66/2018");
    TabApuracaoParcial = new ui::TabSheet(PageControl1, "TabApuracaoParcial", "Apuração Parcial");
    B_IncluiApuracaoParcial = new ui::SpeedButton(TabApuracaoParcial, "B_IncluiApuracaoParcial", "&Inclui");
    B_IncluiApuracaoParcial->SetBounds(8, 8, 80, 25);
    B_ModificaApuracaoParcial = new ui::SpeedButton(TabApuracaoParcial, "B_ModificaApuracaoParcial", "&Modifica");
    B_ModificaApuracaoParcial->SetBounds(92, 8, 80, 25);
    B_ExcluiApuracaoParcial = new ui::SpeedButton(TabApuracaoParcial, "B_ExcluiApuracaoParcial", "&Exclui");
    B_ExcluiApuracaoParcial->SetBounds(176, 8, 80, 25);
    TabSheet4 = new ui::TabSheet(PageControl1, "TabSheet4", "Fechamento");
    btnApurar = new ui::Button(TabSheet4, "btnApurar", "&Apurar");
    btnApurar->SetBounds(8, 8, 96, 27);
    btnImprimirApuracao = new ui::Button(TabSheet4, "btnImprimirApuracao", "&Imprimir");
    btnImprimirApuracao->SetBounds(412, 8, 96, 27);
    ui::on(btnImprimirApuracao->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::btnImprimirApuracaoClick);
    pnlPeriodoInconsistencia = new ui::Panel(TabSheet4, "pnlPeriodoInconsistencia");
    pnlPeriodoInconsistencia->SetBounds(112, 8, 260, 27);
    lblPeriodoInconsistencia =
        ui::NewLabel(pnlPeriodoInconsistencia, "lblPeriodoInconsistencia", "Periodo com Inconsistências", 8, 6);
    btnVisualizarDocInconsistencias = new ui::SpeedButton(TabSheet4, "btnVisualizarDocInconsistencias", "...",
                                                          "Clique para Visualizar os Documentos Inconsistentes");
    btnVisualizarDocInconsistencias->SetBounds(376, 8, 27, 27);
    GrpFechamento = new ui::GroupBox(TabSheet4, "GrpFechamento", "Fechamento");
    GrpFechamento->SetBounds(8, 44, 300, 60);
    btnReabrir = new ui::Button(GrpFechamento, "btnReabrir", "Fechar");
    btnReabrir->SetBounds(8, 20, 96, 27);
    ui::on(btnReabrir->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::btnReabrirClick);
    montaArquivos();
    montaResultado();
    montaRevisaoNotas();
    montaPaginaCat66(true);
    montaPaginaCat66(false);
    ui::on(PageControlSaidas->OnChange, this, &TF_ApuracaoIcmsIPIDetalhe::pgDebitosChange);
    ui::on(PageControlEntradas->OnChange, this, &TF_ApuracaoIcmsIPIDetalhe::PageControlEntradasChange);
    montaParciais();

    // "Parâmetros": the accountant and the EFD options on the left, the activity and the credit
    // options on the right.
    gbResponsavel = new ui::GroupBox(TbsParametros, "gbResponsavel", "Responsável");
    gbResponsavel->SetBounds(8, 8, 470, 128);
    ui::NewLabel(gbResponsavel, "lblContador", "Contador", 8, 22);
    DBEdit2 = new ui::DBEdit(gbResponsavel, "DBEdit2", ds, "NOME_CONTADOR");
    DBEdit2->SetBounds(80, 18, 380, 21);
    ui::NewLabel(gbResponsavel, "lblCpf", "CPF", 8, 48);
    DBEdit3 = new ui::DBEdit(gbResponsavel, "DBEdit3", ds, "CPF_CONTADOR");
    DBEdit3->SetBounds(80, 44, 150, 21);
    ui::NewLabel(gbResponsavel, "lblCrc", "CRC", 244, 48);
    DBEdit4 = new ui::DBEdit(gbResponsavel, "DBEdit4", ds, "CRC_CONTADOR");
    DBEdit4->SetBounds(280, 44, 180, 21);
    ui::NewLabel(gbResponsavel, "lblEscritorioContabilidade", "Escritório Contabilidade", 8, 74);
    edtEscritorioContabilidade =
        new ui::DBEdit(gbResponsavel, "edtEscritorioContabilidade", ds, "ID_ENTIDADE_ESCRITORIO");
    edtEscritorioContabilidade->SetBounds(8, 92, 80, 21);
    b_entidade = new ui::SpeedButton(gbResponsavel, "b_entidade", "...", "Pesquisa o escritório de contabilidade");
    b_entidade->SetBounds(90, 92, 23, 21);
    DBTextNomeEscritorio = new ui::DBText(gbResponsavel, "DBTextNomeEscritorio", ds, "NOME");
    DBTextNomeEscritorio->SetBounds(120, 95, 340, 16);

    gbEFD = new ui::GroupBox(TbsParametros, "gbEFD", " EFD ");
    gbEFD->SetBounds(8, 142, 470, 46);
    ui::NewLabel(gbEFD, "lblPerfil", "Perfil", 8, 20);
    DBTextPerfilEfd = new ui::DBText(gbEFD, "DBTextPerfilEfd", ds, "PERFIL_EFD");
    DBTextPerfilEfd->SetBounds(44, 20, 40, 16);
    ui::NewLabel(gbEFD, "lblVersao", "Versão", 110, 20);
    DBTextVersaoEfd = new ui::DBText(gbEFD, "DBTextVersaoEfd", ds, "VERSAO_EFD");
    DBTextVersaoEfd->SetBounds(156, 20, 40, 16);
    ui::NewLabel(gbEFD, "lblGeraBloco1010", "Gera Bloco 1010", 240, 20);
    DBTextGeraBloco1010 = new ui::DBText(gbEFD, "DBTextGeraBloco1010", ds, "GERA_BLOCO_1010");
    DBTextGeraBloco1010->SetBounds(340, 20, 40, 16);

    chkRegistro1400 =
        marca(TbsParametros, "chkRegistro1400", "Gera Registro 1400", ds, "GERA_BLOCO_1400", 12, 196, 220);
    chkGeraBlocoK = marca(TbsParametros, "chkGeraBlocoK", "Gerar Bloco K", ds, "GERA_BLOCO_K", 12, 220, 220);
    gbBlocoK = new ui::GroupBox(TbsParametros, "gbBlocoK");
    gbBlocoK->SetBounds(8, 240, 470, 138);
    rdgBlocoKCompleto = new ui::DBRadioGroup(gbBlocoK, "rdgBlocoKCompleto", {}, ds, "BLOCO_K_COMPLETO");
    rdgBlocoKCompleto->SetBounds(8, 12, 410, 44);
    rdgBlocoKCompleto->SetColumns(3);
    rdgBlocoKCompleto->SetItems({"Completo", "Simplificado", "Apenas registro de Saldos"});
    rdgBlocoKCompleto->SetValues({"0", "2", "1"});
    BTN_Informacao = new ui::Button(gbBlocoK, "BTN_Informacao", "?");
    BTN_Informacao->SetHint(
        "Visualizar Registros previstos nas opções: Completo, Simplificado e Apenas registros de Saldos");
    BTN_Informacao->SetBounds(426, 22, 32, 27);
    lblTipoDocBlocoK = ui::NewLabel(gbBlocoK, "lblTipoDocBlocoK", "   Gerar registros de Produção por", 8, 64);
    rdgTipoDocBlocoK = new ui::DBRadioGroup(gbBlocoK, "rdgTipoDocBlocoK", {}, ds, "TIPO_DOC_BLOCO_K");
    rdgTipoDocBlocoK->SetBounds(8, 82, 410, 44);
    rdgTipoDocBlocoK->SetColumns(3);
    rdgTipoDocBlocoK->SetItems({"Período", "Dia", "Ordem de Produção"});
    rdgTipoDocBlocoK->SetValues({"0", "1", "2"});

    rgpAtividade = new ui::DBRadioGroup(TbsParametros, "rgpAtividade", "  Atividade Predominante  ", ds,
                                        "ATIVIDADE_PREPONDERANTE");
    rgpAtividade->SetBounds(490, 8, 480, 96);
    rgpAtividade->SetColumns(2);
    rgpAtividade->SetItems({"Industrial ou Equiparado Industrial", "Prestador de Serviços", "Atividade de Comércio",
                            "Atividade Financeira", "Atividade Imobiliária"});
    rgpAtividade->SetValues({"0", "1", "2", "3", "4"});
    pnlClassificacaoEstabelecimento = new ui::Panel(TbsParametros, "pnlClassificacaoEstabelecimento");
    pnlClassificacaoEstabelecimento->SetBounds(490, 106, 480, 30);
    pnlClassificacaoEstabelecimento->SetBevelOuter(ui::BevelCut::None);
    lblClassificacaoEstabelecimento = ui::NewLabel(pnlClassificacaoEstabelecimento, "lblClassificacaoEstabelecimento",
                                             "Classificação Estabelecimento", 8, 8);
    cmbClassificacaoEstabelecimento = new ui::DBLookupCombo(
        pnlClassificacaoEstabelecimento, "cmbClassificacaoEstabelecimento", ds, "EFD_CLAS_ESTAB_IND");
    cmbClassificacaoEstabelecimento->SetBounds(170, 4, 300, 21);
    cmbClassificacaoEstabelecimento->SetFields("EFD_CLAS_ESTAB_IND", "DESCRICAO_CLASSIFICACAO");
    cmbClassificacaoEstabelecimento->SetListSource(&DS_EFDClassificacaoEstabelecimento);

    gbRegistro1100 = new ui::GroupBox(TbsParametros, "gbRegistro1100", " Registro 1100 ");
    gbRegistro1100->SetBounds(490, 140, 480, 76);
    rdgRegistro1100 = new ui::DBRadioGroup(gbRegistro1100, "rdgRegistro1100", {}, ds, "UTILIZA_DATA_AVERBACAO_1100");
    rdgRegistro1100->SetBounds(8, 14, 400, 34);
    rdgRegistro1100->SetColumns(2);
    rdgRegistro1100->SetItems({"Utilizar Data BL", "Utilizar Data Averbação"});
    rdgRegistro1100->SetValues({"0", "1"});
    chkConsideracao1105_1110 =
        marca(gbRegistro1100, "chkConsideracao1105_1110", "Considerar notas Canceladas e Denegadas no 1105 e 1110", ds,
              "CONSIDERA_NOTA_CANCELADA_1100", 12, 52, 460);

    gbCreditoPresumido = new ui::GroupBox(TbsParametros, "gbCreditoPresumido", "Crédito Presumido / Crédito Outorgado");
    gbCreditoPresumido->SetBounds(490, 222, 480, 236);
    CK_GeraRegistro_c197 =
        marca(gbCreditoPresumido, "CK_GeraRegistro_c197", "Gera Registro C197", ds, "GERA_REGISTRO_C197", 12, 18, 300);
    gbSaidas = new ui::GroupBox(gbCreditoPresumido, "gbSaidas", "Saídas");
    gbSaidas->SetBounds(8, 40, 464, 62);
    CK_SaidaCreditoRegistro_e110 =
        marca(gbSaidas, "CK_SaidaCreditoRegistro_e110", "Gera ajuste automático em Outros Créditos - Registro E110", ds,
              "SAIDA_CREDITO_REGISTRO_E110", 12, 18, 440);
    CK_SaidaRegistro_e111 =
        marca(gbSaidas, "CK_SaidaRegistro_e111", "Gera Registro E111", ds, "SAIDA_REGISTRO_E111", 12, 38, 440);
    gbDevolucoesSaida = new ui::GroupBox(gbCreditoPresumido, "gbDevolucoesSaida", "Devoluções de Saída");
    gbDevolucoesSaida->SetBounds(8, 106, 464, 122);
    CK_DevolucaoSaidaDebito_e110 = marca(gbDevolucoesSaida, "CK_DevolucaoSaidaDebito_e110",
                                         "Gera ajuste automático em Estorno de Créditos - Registro E110", ds,
                                         "DEVOLUCAO_SAIDA_CREDITO_E110", 12, 18, 440);
    CK_DevolucaoSaidaCredito_e110 = marca(gbDevolucoesSaida, "CK_DevolucaoSaidaCredito_e110",
                                          "Gera ajuste automático em Outros Débitos - Registro E110", ds,
                                          "DEVOLUCAO_SAIDA_DEBITO_E110", 12, 38, 440);
    lblHistoricoDevolucaoSaida = ui::NewLabel(gbDevolucoesSaida, "lblHistoricoDevolucaoSaida", "Histórico", 12, 66);
    DBEdt_HistoricoDevolucaoSaida =
        new ui::DBEdit(gbDevolucoesSaida, "DBEdt_HistoricoDevolucaoSaida", ds, "ID_HISTORICO_ICMS");
    DBEdt_HistoricoDevolucaoSaida->SetBounds(64, 62, 64, 21);
    SpB_HistoricoDevolucaoSaida = new ui::SpeedButton(gbDevolucoesSaida, "SpB_HistoricoDevolucaoSaida", "...");
    SpB_HistoricoDevolucaoSaida->SetBounds(130, 62, 23, 21);
    DBTextDescricaoHistorico =
        new ui::DBText(gbDevolucoesSaida, "DBTextDescricaoHistorico", ds, "DESCRICAO_HISTORICO_ICMS");
    DBTextDescricaoHistorico->SetBounds(160, 65, 300, 16);
    CK_DevolucaoSaida_e111 = marca(gbDevolucoesSaida, "CK_DevolucaoSaida_e111", "Gera Registro E111", ds,
                                   "DEVOLUCAO_SAIDA_E111", 12, 94, 440);

    Q_EFDClassificacaoEstabelecimento.Name = "Q_EFDClassificacaoEstabelecimento";
    Q_EFDClassificacaoEstabelecimento.SQL = R"(SELECT v.efd_clas_estab_ind AS "Código Classificação",
       v.descricao AS "Descrição Classificação",
       '(' || v.efd_clas_estab_ind || ') - ' || v.descricao AS DESCRICAO_CLASSIFICACAO,
       v.efd_clas_estab_ind AS EFD_CLAS_ESTAB_IND
  FROM norda_fis.v_efd_clas_estabelecimento v
 ORDER BY v.efd_clas_estab_ind, v.descricao)";

    ui::on(PageControl1->OnChange, this, &TF_ApuracaoIcmsIPIDetalhe::PageControl1Change);
    ui::on(dtpDataInicial->OnEnter, this, &TF_ApuracaoIcmsIPIDetalhe::dtpDataInicialEnter);
    ui::on(dtpDataInicial->OnExit, this, &TF_ApuracaoIcmsIPIDetalhe::dtpDataInicialExit);
    ui::on(b_entidade->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_entidadeClick);
    ui::on(edtEscritorioContabilidade->OnKeyDown, this, &TF_ApuracaoIcmsIPIDetalhe::edtEscritorioContabilidadeKeyDown);
    ui::on(edtEscritorioContabilidade->OnExit, this, &TF_ApuracaoIcmsIPIDetalhe::edtEscritorioContabilidadeExit);
    ui::on(rgpAtividade->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::rgpAtividadeClick);
    ui::on(chkGeraBlocoK->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::chkGeraBlocoKClick);
    ui::on(rdgBlocoKCompleto->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::rdgBlocoKCompletoClick);
    ui::on(BTN_Informacao->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::BTN_InformacaoClick);
    ui::on(CK_DevolucaoSaidaCredito_e110->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::CK_DevolucaoSaidaCredito_e110Click);
    ui::on(CK_DevolucaoSaidaDebito_e110->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::CK_DevolucaoSaidaDebito_e110Click);
    ui::on(SpB_HistoricoDevolucaoSaida->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::SpB_HistoricoDevolucaoSaidaClick);
    ui::on(DBEdt_HistoricoDevolucaoSaida->OnExit, this, &TF_ApuracaoIcmsIPIDetalhe::DBEdt_HistoricoDevolucaoSaidaExit);
    ui::on(DBEdt_HistoricoDevolucaoSaida->OnKeyDown, this,
           &TF_ApuracaoIcmsIPIDetalhe::DBEdt_HistoricoDevolucaoSaidaKeyDown);
}

TF_ApuracaoIcmsIPIDetalhe::~TF_ApuracaoIcmsIPIDetalhe() {
    if (F_ApuracaoIcmsIPIDetalhe == this) F_ApuracaoIcmsIPIDetalhe = nullptr;
}

double TF_ApuracaoIcmsIPIDetalhe::idApuracao() {
    if (!MainTable || !MainTable->Active()) return 0;
    return MainTable->FieldByName("ID_APURACAO_ICMS").AsFloat();
}

void TF_ApuracaoIcmsIPIDetalhe::campoEditavel(ui::Control* campo, bool editavel) {
    if (auto* e = dynamic_cast<ui::Edit*>(campo)) {
        PermiteEdicao(e, editavel);
        editavel = !e->ReadOnly();
    } else if (auto* c = dynamic_cast<ui::ComboBox*>(campo)) {
        c->SetReadOnly(!editavel);
    } else {
        Habilita(campo, editavel);
        editavel = campo->Enabled();
    }
    campo->SetColor(editavel ? ui::clWindow : ui::clScrollBar);
}

void TF_ApuracaoIcmsIPIDetalhe::FormCreate(ui::Object* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    vAtualizaCreditoPresumidoManual = false;
}

void TF_ApuracaoIcmsIPIDetalhe::FormShow(ui::Object* Sender) {
    // 1.
    TF_DetailGrid5::FormShow(Sender);
    SetWindowState(ui::WindowState::Maximized);
    // 2.
    PageControl1->SetActivePage(TbsParametros);
    PgcArquivos->SetActivePage(TbsEFD);
    PageControlSaidas->SetActivePageIndex(0);
    PageControlEntradas->SetActivePageIndex(0);
    for (ui::Edit* caminho : {EdtSalvarEmEFD, EdtSalvarEmGIA, EdtSalvarEmSintegra, EdtSalvarEmDIME, EdtSalvarEmDma})
        caminho->Clear();
    // 3.
    NewDataInicial = MainTable->FieldByName("DATA_INICIAL").AsString();
    OldDataInicial = NewDataInicial;
    // 4.
    {
        db::Query q("Data_Base");
        q.SQL = "SELECT norda_fis.pkg_fechamento.consulta_fechamento(:p_codigo_empresa, :p_data, :p_tabela, "
                ":p_chave, :p_tipo) fechado FROM dual";
        q.ParamByName("p_codigo_empresa").AsInteger(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
        q.ParamByName("p_data").AsDateTime(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
        q.ParamByName("p_tabela").AsString("NORDA_FIS.APURACAO_ICMS");
        q.ParamByName("p_chave").AsFloat(idApuracao());
        q.ParamByName("p_tipo").AsString("C");
        q.Open();
        vFechado = q.FieldByName("FECHADO").AsString();
    }
    // 5. A month with partial assessments keeps its period: moving it would leave them outside.
    const bool parciais = possuiApuracoesParciais();
    campoEditavel(dtpDataInicial, ReabrirOuFechar(idApuracao()) != "Reabrir" && !parciais);
    // 6.
    CarregaTela();
    // 7.
    Habilita(rgpAtividade, MainTable->FieldByName("DATA_FECHAMENTO").IsNull());
    if (dtpDataInicial->CanFocus()) dtpDataInicial->SetFocus();
    // 8.
    const std::string uf = lista().QryEmpresa.FieldByName("UF").AsString();
    tbsDIME->SetTabVisible(uf == "SC");
    tbsDMA->SetTabVisible(uf == "BA");
    // 9.
    const bool aberta = ApuracaoFechada(idApuracao());
    for (ui::Object* o :
         std::initializer_list<ui::Object*>{B_IncluiApuracaoParcial, B_ExcluiApuracaoParcial, Adiciona1, Exclui1,
                                            chkRegistro1400, rdgRegistro1100, chkConsideracao1105_1110})
        Habilita(o, aberta);
    Habilita(CK_GeraRegistro_c197, chkConsideracao1105_1110->Enabled());
    for (ui::Control* c : std::initializer_list<ui::Control*>{CK_SaidaCreditoRegistro_e110, CK_SaidaRegistro_e111,
                                                              CK_DevolucaoSaidaDebito_e110,
                                                              CK_DevolucaoSaidaCredito_e110, CK_DevolucaoSaida_e111})
        Habilita(c, CK_GeraRegistro_c197->Enabled());
    // 10.
    habilitaDevolucoes();
    // 11.
    campoEditavel(dtpDataFinal, BuscaConfiguracao("PERMITE_ALT_PERIODO_APURACAO").toString() == "1" && !parciais);
    // 12.
    chkGeraBlocoKClick(chkGeraBlocoK);
    if (chkGeraBlocoK->Checked()) rdgBlocoKCompletoClick(rdgBlocoKCompleto);
    rgpAtividadeClick(rgpAtividade);
    // 13. The run shows them when the period has inconsistent documents.
    pnlPeriodoInconsistencia->Hide();
    btnVisualizarDocInconsistencias->Hide();
    // 14.
    GpB_ApuracaoConsolidada->SetVisible(lista().QryEmpresa.FieldByName("QTDE_CGC").AsInteger() > 1);
    // 15.
    const bool cat66 = GeraRegistroPortariaCAT66(MainTable->FieldByName("CODIGO_EMPRESA").AsFloat());
    TbsPortariaCat66Saidas->SetTabVisible(cat66);
    TbsPortariaCat66Entradas->SetTabVisible(TbsPortariaCat66Saidas->TabVisible());
}

void TF_ApuracaoIcmsIPIDetalhe::habilitaDevolucoes() {
    const bool ativo = CK_GeraRegistro_c197->Enabled() && CK_DevolucaoSaidaCredito_e110->Checked() &&
                       CK_DevolucaoSaidaDebito_e110->Checked();
    Habilita(DBEdt_HistoricoDevolucaoSaida, ativo);
    Habilita(lblHistoricoDevolucaoSaida, ativo);
    Habilita(SpB_HistoricoDevolucaoSaida, ativo);
    DBEdt_HistoricoDevolucaoSaida->SetColor(DBEdt_HistoricoDevolucaoSaida->Enabled() ? ui::clWindow : ui::clScrollBar);
}

void TF_ApuracaoIcmsIPIDetalhe::CarregaTela() {
    // 1.
    if (const auto inicio = dtpDataInicial->Date()) {
        const text::DateTime primeiro = PrimeiroDiaMes(*inicio);
        if (MainTable->FieldByName("DATA_INICIAL").AsDateTime() != primeiro)
            MainTable->FieldByName("DATA_INICIAL").AsDateTime(primeiro);
    }
    // 2.
    Q_EFDClassificacaoEstabelecimento.Close();
    Q_EFDClassificacaoEstabelecimento.Open();
    // 3.
    const db::Field& vigencia = lista().QryEmpresa.FieldByName("DATA_VIGENCIA_BLOCO_K");
    const auto inicio = dtpDataInicial->Date();
    if (!vigencia.IsNull() && inicio && vigencia.AsDateTime() <= *inicio) {
        chkGeraBlocoK->SetChecked(true);
        Habilita(chkGeraBlocoK, false);
    } else {
        Habilita(chkGeraBlocoK, true);
        if (MainTable->State() == db::DataSetState::Insert) chkGeraBlocoK->SetChecked(false);
    }
    // 4.
    update();
    // 5.
    reabreRevisaoNotas();
    // 6.
    for (db::Query* q : {&Q_ResumoIcmsST, &Q_ResumoDIFAL, &Q_ResumoFCP, &Q_ResumoFundersul})
        reabreResultado(*q);
    reabreFundeinfra();
    Q_TabelaObrigacaoIcms.Close();
    Q_TabelaObrigacaoIcms.Open();
    mostraAbasImpostos();
    // 7.
    if (idApuracao() != 0) {
        const bool aberta = ApuracaoFechada(idApuracao());
        Habilita(btnApurar, aberta);
        btnReabrir->SetCaption(ReabrirOuFechar(idApuracao()));
        for (ui::Object* o : std::initializer_list<ui::Object*>{B_IncluiApuracaoParcial, B_ModificaApuracaoParcial,
                                                                B_ExcluiApuracaoParcial, Adiciona1, Modifica1, Exclui1})
            Habilita(o, aberta);
        reabreResumo();
        reabreParciais();
        const bool semFechamento = MainTable->FieldByName("DATA_FECHAMENTO").IsNull();
        auto aPagar = [&](db::Query& q, const char* campo) {
            const text::Decimal v = q.FieldByName(campo).AsDecimal();
            return semFechamento && !v.isZero() && !v.isNegative();
        };
        const std::tuple<ui::Control*, db::Query*, const char*, const char*> paineis[] = {
            {Panel12, &QryResumo, "ICMS", "IMPOSTO_RECOLHER_ICMS"},
            {dcgICMSST, &Q_ResumoIcmsST, "ST", "IMPOSTO_RECOLHER_ICMS"},
            {DBCtrlGrid1, &Q_ResumoDIFAL, "DIFAL", "IMPOSTO_RECOLHER_DIFAL"},
            {grdFCP, &Q_ResumoFCP, "FCP", "IMPOSTO_RECOLHER_DIFAL"}};
        for (const auto& [painel, q, tipo, campo] : paineis) {
            Habilita(painel, !q->IsEmpty());
            if (!q->IsEmpty()) AtivaDesativaCampos(tipo, aPagar(*q, campo));
        }
        AtivaDesativaCampos("PARAMETROS", btnReabrir->Caption() == "Fechar");
        update();
    }
}

void TF_ApuracaoIcmsIPIDetalhe::AtivaDesativaCampos(std::string Tipo, bool ativa) {
    Tipo = text::UpperCase(Tipo);
    // 1.
    if (ativa) {
        const bool aberta = MainTable->FieldByName("DATA_FECHAMENTO").IsNull();
        const bool imposto = Tipo == "ST" || Tipo == "ICMS" || Tipo == "DIFAL" || Tipo == "FCP" || Tipo == "FUNDERSUL";
        painel::liberaCamposPagamento(*this, kCamposPagamento, aberta || imposto);
    }
    // 2.
    if (Tipo == "PARAMETROS") {
        for (ui::Control* campo : std::initializer_list<ui::Control*>{
                 DBEdit2, DBEdit3, DBEdit4, edtEscritorioContabilidade, cmbClassificacaoEstabelecimento})
            campoEditavel(campo, ativa);
        Habilita(b_entidade, ativa);
        Habilita(rgpAtividade, ativa);
    }
    // 3. An open month may change every panel; a closed one only its FUNDERSUL due date.
    const bool aberta = ApuracaoFechada(idApuracao());
    for (ui::Control* painel : std::initializer_list<ui::Control*>{Panel12, dcgICMSST, DBCtrlGrid1, grdFCP})
        Habilita(painel, aberta);
    Habilita(DBCtrlGrid2, true);
}

void TF_ApuracaoIcmsIPIDetalhe::PageControl1Change(ui::Object*) {
    postaPagamentosEstados();
    PageControlSaidas->SetActivePageIndex(0);
    PageControlEntradas->SetActivePageIndex(0);
    if (PageControl1->ActivePage() == TabSheet4) {
        if (btnReabrir->CanFocus()) btnReabrir->SetFocus();
        if (!MainTable->FieldByName("DATA_APURACAO").IsNull()) VerificaInconsistencias();
        // The tab's own show step: the result panels read again.
        TabSheet4Show(TabSheet4);
    }
    if (PageControl1->ActivePage() == TabSheet2 || PageControl1->ActivePage() == TabSheet3) ajustaEdicaoNotas();
    if (PageControl1->ActivePage() == TabSheet4) postaNotas();
    if (PageControl1->ActivePage() == TabApuracaoParcial) reabreParciais();
}

void TF_ApuracaoIcmsIPIDetalhe::dtpDataInicialEnter(ui::Object*) {
    OldDataInicial = MainTable->FieldByName("DATA_INICIAL").AsString();
}

void TF_ApuracaoIcmsIPIDetalhe::dtpDataInicialExit(ui::Object*) {
    OldDataInicial = MainTable->FieldByName("DATA_INICIAL").AsString();
    const auto inicio = dtpDataInicial->Date();
    if (!inicio) return;
    // The outgoing-invoice review is not open yet, so the end date is always set again.
    if (BuscaConfiguracao("PERMITE_ALT_PERIODO_APURACAO").toString() == "0")
        MainTable->FieldByName("DATA_FINAL").AsDateTime(UltimoDiaMes(*inicio));
    if (OldDataInicial != NewDataInicial || MainTable->State() == db::DataSetState::Insert) CarregaTela();
}

void TF_ApuracaoIcmsIPIDetalhe::b_entidadeClick(ui::Object*) {
    // F3 reaches here also while the button is locked (closed month, read-only user).
    if (!b_entidade->Enabled()) return;
    if (edtEscritorioContabilidade->CanFocus()) edtEscritorioContabilidade->SetFocus();
    using frame::F_PesquisaGlobal5;
    if (!F_PesquisaGlobal5) F_PesquisaGlobal5 = ui::application().CreateForm<frame::TF_PesquisaGlobal5>();
    const db::Variant escolhido = F_PesquisaGlobal5->Open(kSqlEscritorios, 1, 3, 3, frame::pgWordSearch, "");
    if (escolhido.isNull()) return;
    MainTable->FieldByName("ID_ENTIDADE_ESCRITORIO").AsVariant(escolhido);
    MainTable->FieldByName("NOME").AsString(ObterNomeEntidade(static_cast<int>(escolhido.toInt())));
}

void TF_ApuracaoIcmsIPIDetalhe::edtEscritorioContabilidadeKeyDown(ui::Object*, int& Key, ui::ShiftState) {
    if (Key == ui::vk::F3) b_entidade->Click();
}

void TF_ApuracaoIcmsIPIDetalhe::edtEscritorioContabilidadeExit(ui::Object*) {
    std::string texto = edtEscritorioContabilidade->Text();
    texto.erase(0, texto.find_first_not_of(' '));
    texto.erase(texto.find_last_not_of(' ') + 1);
    if (texto.empty()) return;
    size_t fim = 0;
    const int id = std::stoi(texto, &fim);
    if (fim != texto.size()) throw std::invalid_argument("'" + texto + "' is not a valid integer value");
    const std::string nome = ObterNomeEntidade(id);
    if (MainTable->FieldByName("NOME").AsString() != nome) MainTable->FieldByName("NOME").AsString(nome);
}

std::string TF_ApuracaoIcmsIPIDetalhe::ObterNomeEntidade(int idEntidade) {
    db::Query q("Data_Base");
    q.SQL = "SELECT nome FROM norda_ven.entidade WHERE id_entidade = :ID_ENTIDADE";
    q.ParamByName("ID_ENTIDADE").AsInteger(idEntidade);
    q.Open();
    return q.IsEmpty() ? std::string() : q.Fields(0).AsString();
}

void TF_ApuracaoIcmsIPIDetalhe::rgpAtividadeClick(ui::Object*) {
    const bool visivel =
        rgpAtividade->ItemIndex() == 0 && MainTable && MainTable->FieldByName("VERSAO_EFD").AsString() == "014";
    Habilita(pnlClassificacaoEstabelecimento, visivel);
    pnlClassificacaoEstabelecimento->SetVisible(visivel);
}

bool TF_ApuracaoIcmsIPIDetalhe::blocoKFechado() {
    // A row that cannot be read counts as closed: block K stays locked rather than open to change.
    try {
        if (!MainTable || !MainTable->Active()) return false;
        return !MainTable->FieldByName("USUARIO_FECHAMENTO").IsNull() ||
               !MainTable->FieldByName("DATA_FECHAMENTO").IsNull();
    } catch (const std::exception&) {
        return true;
    }
}

void TF_ApuracaoIcmsIPIDetalhe::chkGeraBlocoKClick(ui::Object*) {
    Habilita(BTN_Informacao, true);
    const bool ativo = chkGeraBlocoK->Checked() && !blocoKFechado();
    for (ui::Control* c : std::initializer_list<ui::Control*>{gbBlocoK, rdgBlocoKCompleto, rdgTipoDocBlocoK})
        Habilita(c, ativo);
}

void TF_ApuracaoIcmsIPIDetalhe::rdgBlocoKCompletoClick(ui::Object*) {
    Habilita(BTN_Informacao, true);
    Habilita(rdgTipoDocBlocoK, !(rdgBlocoKCompleto->ItemIndex() > 1 || blocoKFechado()));
}

void TF_ApuracaoIcmsIPIDetalhe::BTN_InformacaoClick(ui::Object*) {
    std::unique_ptr<TF_ApuracaoIcmsIPIDetalheBlocoK, void (*)(TF_ApuracaoIcmsIPIDetalheBlocoK*)> dialogo(
        ui::CreateForm<TF_ApuracaoIcmsIPIDetalheBlocoK>(this), [](TF_ApuracaoIcmsIPIDetalheBlocoK* f) {
            if (F_ApuracaoIcmsIPIDetalheBlocoK == f) F_ApuracaoIcmsIPIDetalheBlocoK = nullptr;
            f->Free();
        });
    F_ApuracaoIcmsIPIDetalheBlocoK = dialogo.get();
    dialogo->ShowModal();
}

std::string TF_ApuracaoIcmsIPIDetalhe::ReabrirOuFechar(double id) {
    db::Query q("Data_Base");
    q.SQL = "SELECT usuario_fechamento, data_fechamento FROM norda_fis.apuracao_icms "
            "WHERE id_apuracao_icms = :ID_APURACAO_ICMS AND data_fechamento IS NOT NULL";
    q.ParamByName("ID_APURACAO_ICMS").AsFloat(id);
    q.Open();
    return q.IsEmpty() ? "Fechar" : "Reabrir";
}

bool TF_ApuracaoIcmsIPIDetalhe::ApuracaoFechada(double id) {
    db::Query q("Data_Base");
    q.SQL = "SELECT 1 FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = :ID_APURACAO_ICMS "
            "AND (usuario_fechamento IS NOT NULL OR data_fechamento IS NOT NULL)";
    q.ParamByName("ID_APURACAO_ICMS").AsFloat(id);
    q.Open();
    return q.IsEmpty();
}

std::optional<std::string> TF_ApuracaoIcmsIPIDetalhe::travaFechamento(double id) {
    db::Query trava("Data_Base");
    trava.SQL = "SELECT usuario_fechamento, data_fechamento FROM norda_fis.apuracao_icms "
                "WHERE id_apuracao_icms = :id_apuracao_icms FOR UPDATE";
    trava.ParamByName("id_apuracao_icms").AsFloat(id);
    trava.Open();
    if (trava.IsEmpty() ||
        (trava.FieldByName("USUARIO_FECHAMENTO").IsNull() && trava.FieldByName("DATA_FECHAMENTO").IsNull()))
        return std::nullopt;
    return trava.FieldByName("USUARIO_FECHAMENTO").AsString();
}

bool TF_ApuracaoIcmsIPIDetalhe::possuiApuracoesParciais() {
    db::Query q("Data_Base");
    q.SQL = "SELECT count(*) QTDE FROM norda_fis.relacionamento_apuracao_icms "
            "WHERE id_apuracao_icms_principal = :id";
    q.ParamByName("id").AsFloat(idApuracao());
    q.Open();
    return q.FieldByName("QTDE").AsInteger() > 0;
}

void TF_ApuracaoIcmsIPIDetalhe::FormClose(ui::Object* Sender, ui::CloseAction& Action) {
    // The payment data typed into the state panels is written on its own, saved or not the month.
    postaPagamentosEstados();
    TF_DetailGrid5::FormClose(Sender, Action);
    fechaRevisaoNotas();
    fechaCat66();
}

void TF_ApuracaoIcmsIPIDetalhe::B_NovoClick(ui::Object* Sender) {
    TF_DetailGrid5::B_NovoClick(Sender);
    edtEscritorioContabilidade->Clear();
    rgpAtividade->SetItemIndex(-1);
    const text::DateTime hoje = RetornaDataServidor();
    MainTable->FieldByName("DATA_INICIAL").AsDateTime(PrimeiroDiaMes(hoje));
    MainTable->FieldByName("DATA_FINAL").AsDateTime(UltimoDiaMes(hoje));
}

void TF_ApuracaoIcmsIPIDetalhe::B_GravaClick(ui::Object* Sender) {
    postaNotas();
    TF_DetailGrid5::B_GravaClick(Sender);
}

void TF_ApuracaoIcmsIPIDetalhe::ExcluiRegistro(db::Query& MTable) {
    LePermissoes();
    if (NO_Delete) {
        ui::dialogs().MessageDlg(MsgSemPermissaoExcluir, ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    }
    if (ui::dialogs().MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    MainTable = &MTable;
    try {
        db::Transaction transacao(MTable.database());
        // Also closed by another clerk after the list read it.
        if ((MTable.State() == db::DataSetState::Browse && !MTable.FieldByName("DATA_FECHAMENTO").IsNull()) ||
            travaFechamento(MTable.FieldByName("ID_APURACAO_ICMS").AsFloat()))
            throw std::runtime_error("Operação não permitida! \r O Regsitro de Apuração está fechado.");
        MTable.Delete();
        MTable.ApplyUpdates();
        if (OnCommit) OnCommit(true);
        transacao.commit();
    } catch (...) {
        Cancela();
        throw;
    }
    MTable.CommitUpdates();
}
