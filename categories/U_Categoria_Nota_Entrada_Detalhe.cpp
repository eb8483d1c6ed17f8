#include "categories/U_Categoria_Nota_Entrada_Detalhe.h"

#include "categories/U_Categoria_Nota_Entrada.h"
#include "categories/U_HabilitaCampo.h"
#include "frame/C_PesquisaGlobal.h"
#include "frame/C_PesquisaGlobal2.h"
#include "frame/U_RotinasBanco.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <stdexcept>

namespace {

constexpr const char* kAdvertencia = ".:: Advertência ::.";
constexpr const char* kAtencao = "Atenção";
constexpr int kAlturaComportamento = 435;
constexpr int kAlturaComportamentoFaturamento = 473;

// The behaviour flags an existing category keeps: invoices were entered under them.
constexpr std::string_view kTravadosNaAlteracao[] = {"BENEFICIAMENTO_EXTERNO",
                                                     "REALIZAR_APONTAMENTO_RET_REM",
                                                     "SERVICOS",
                                                     "LIVRO_FISCAL",
                                                     "CONTA_DEBITO",
                                                     "FRETE",
                                                     "ESTOQUE",
                                                     "ISENTA_VALOR_CONTABIL",
                                                     "OBJETO_CUSTO_ITEM_NOTA_ENTRADA",
                                                     "DEVOLUCAO",
                                                     "NOTA_COMPLEMENTO",
                                                     "VALIDAR_EMISSAO_ORDEM_COMPRA",
                                                     "IMPRIME_NOTA_DEVOLUCAO",
                                                     "INFORMAR_EQUIPAMENTO_ITEM",
                                                     "EMPRESTIMO",
                                                     "ATUALIZA_ESTOQUE_ENTRADA",
                                                     "OBRIGATORIO_ORDEM_COMPRA",
                                                     "UTILIZA_QUANTIDADE_CAIXA",
                                                     "CALCULA_IRRF",
                                                     "CALCULA_CSLL",
                                                     "CONTROLE_PATRIMONIAL",
                                                     "OPERACAO_CONTROLE_PATRIMONIAL",
                                                     "TIPO_OS_APLICACAO_DIRETA",
                                                     "UTILIZA_INVOICE",
                                                     "UTILIZA_DESPESA_VIAGEM",
                                                     "ENTREGA_FUTURA",
                                                     "SOLICITAR_BOLETIM_OCORRENCIA",
                                                     "CONTRATO_DESPESA",
                                                     "OBRIGATORIO_TITULO_PAGAR",
                                                     "CREDITA_IPI",
                                                     "CREDITA_ICMS",
                                                     "VALIDA_COMISSAO",
                                                     "VALIDA_COMISSAO_COMPRA",
                                                     "VALIDA_FECHAMENTO_FRETE_COMPRA",
                                                     "IMPORTACAO",
                                                     "PORTARIA_CAT108_2013",
                                                     "INCLUIR_ESC_PIS_COFINS",
                                                     "EXIGE_ORDEM_COMPRA_ANIMAIS",
                                                     "RELACIONAR_DOCUMENTOS",
                                                     "POSSUI_RECEPCAO_FISICA",
                                                     "INFORMAR_QTDE_AUX_MOV_ESTOQUE",
                                                     "NOTA_TRANSFERENCIA_ICMS",
                                                     "NFE_ESTORNO",
                                                     "POSSUI_RECEPCAO_MATERIAL",
                                                     "PERMITE_RELACIONAR_ROMANEIO",
                                                     "VALIDA_CANHOTO_APROVACAO_PAGAR",
                                                     "PERMITIR_DIGITACAO_MANUAL",
                                                     "CREDITO_CIAP",
                                                     "EXIGE_ORDEM_ABASTECIMENTO",
                                                     "EXIGE_OS_MNT_APLICACAO_DIRETA",
                                                     "CREDITA_DIFERENCIAL_ALIQUOTA",
                                                     "NOTA_COMPRA_GADO",
                                                     "NFE_PRODUTOR_RURAL",
                                                     "NOTA_ENERGIA_ELETRICA"};

constexpr const char* kFechamentos[] = {"VALIDA_COMISSAO", "VALIDA_COMISSAO_COMPRA", "VALIDA_FECHAMENTO_FRETE_COMPRA"};
// The freight commitment and cost object, locked together.
constexpr const char* kFrete[] = {"EMPENHO_FRETE", "OBJETO_CUSTO_FRETE"};
constexpr const char* kRegistrosComTipo[] = {"54", "75", "76", "77", "88"};

constexpr const char* kSqlEmpenhos = R"(SELECT DISTINCT e.codigo_empenho "Código", e.descricao "Descrição"
  FROM norda_ger.empenho e
  JOIN norda_ger.grupo_empenho g ON g.codigo_grupo_empenho = e.codigo_grupo_empenho
 WHERE e.ativo = 1
   AND e.tipo_empenho_financeiro = 1
   AND g.tipo IN ('D', 'I'))";
constexpr const char* kSqlEmpenhosUnificado = R"(
   AND EXISTS (SELECT 1 FROM norda_fis.conta_contabil c
                WHERE c.conta = e.codigo_empenho::text
                  AND norda_fis.pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) = 0))";

std::string nomeDe(std::string_view prefixo, std::string_view coluna) {
    return std::string(prefixo) + std::string(coluna);
}

template <class M> auto procura(const M& mapa, std::string_view coluna, const char* tipo) {
    const auto it = mapa.find(coluna);
    if (it == mapa.end())
        throw std::logic_error(std::string("the category editor has no ") + tipo + " for " + std::string(coluna));
    return it->second;
}

frame::TF_PesquisaGlobal& pesquisaA() {
    if (!frame::F_PesquisaGlobal) frame::F_PesquisaGlobal = ui::application().CreateForm<frame::TF_PesquisaGlobal>();
    return *frame::F_PesquisaGlobal;
}

frame::TF_PesquisaGlobal2& pesquisaB() {
    if (!frame::F_PesquisaGlobal2) frame::F_PesquisaGlobal2 = ui::application().CreateForm<frame::TF_PesquisaGlobal2>();
    return *frame::F_PesquisaGlobal2;
}

// Lookup A: the caller's SELECT with the description searched by word; the first column chosen.
db::Variant abrePesquisaA(const std::string& sql) {
    auto& p = pesquisaA();
    p.Query.Close();
    p.Query.SQL = sql;
    p.ResultField = 1;
    p.WordSearch = true;
    return p.Open();
}

db::Variant abrePesquisaB(const std::string& sql, int operador = 1) {
    return pesquisaB().Open(sql, 1, 2, operador, frame::pgWordSearch);
}

void avisa(const std::string& texto) {
    ui::dialogs().MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
}

void caixa(const std::string& texto, const char* titulo) {
    ui::dialogs().MessageBox(texto, titulo, ui::MB_OK | ui::MB_ICONWARNING);
}

void foca(ui::Control* c) {
    if (c && c->CanFocus()) c->SetFocus();
}

} // namespace

TF_Categoria_Nota_Entrada_Detalhe::TF_Categoria_Nota_Entrada_Detalhe(ui::Component* owner)
    : TF_DetailGrid2(owner, "F_Categoria_Nota_Entrada_Detalhe"),
      lista_(dynamic_cast<TF_Categoria_Nota_Entrada*>(owner)) {
    if (!lista_) throw std::logic_error("the category editor is created by its list");
    SetCaption("Detalhes Categoria Nota Entrada");
    SetClientWidth(860);
    SetClientHeight(690);
    db::DataSource* ds = &lista().DSQ_Categoria;
    montaCabecalho(ds);

    PageControl1 = new ui::PageControl(this, "PageControl1");
    PageControl1->SetAlign(ui::Align::Client);
    TabGeral = new ui::TabSheet(PageControl1, "TabGeral", "Geral");
    TabOpcoes = new ui::TabSheet(PageControl1, "TabOpcoes", "Opções");
    TabSintegra = new ui::TabSheet(PageControl1, "TabSintegra", "Sintegra");
    TabImportacaoXML = new ui::TabSheet(PageControl1, "TabImportacaoXML", "Importação XML");
    TabUsuarios = new ui::TabSheet(PageControl1, "TabUsuarios", "Usuários");
    montaGeral(ds);
    montaOpcoes(ds);
    montaSintegra(ds);

    // The code conversions and the allowed users are lists of their own under the category.
    PageControlImportacaoXML = new ui::PageControl(TabImportacaoXML, "PageControlImportacaoXML");
    PageControlImportacaoXML->SetAlign(ui::Align::Client);
    TabCFOP = new ui::TabSheet(PageControlImportacaoXML, "TabCFOP", "CFOP");
    TabCSTICMS = new ui::TabSheet(PageControlImportacaoXML, "TabCSTICMS", "CST ICMS");
    TabCSTIPI = new ui::TabSheet(PageControlImportacaoXML, "TabCSTIPI", "CST IPI");
    TabCSTPisCofins = new ui::TabSheet(PageControlImportacaoXML, "TabCSTPisCofins", "CST PIS/COFINS");
    marca(TabUsuarios, "UTILIZA_PERMISSAO_USUARIO", "Utiliza Permissão Usuário", 8, 8, 300);

    montaLookups();
    montaDEPARA();
    montaAjustes();
    montaExcecoes();
    montaNaturezasFrete();
    montaUsuarios();
    ligaDependencias();
    FirstTabField = edt_DESCRICAO;
}

// ---------------------------------------------------------------------------------------------
// Layout.

ui::DBCheckBox* TF_Categoria_Nota_Entrada_Detalhe::marca(QWidget* pai, std::string_view coluna, std::string_view texto,
                                                         int x, int y, int largura) {
    auto* c = new ui::DBCheckBox(pai, nomeDe("chk_", coluna), texto, &lista().DSQ_Categoria, coluna);
    if (coluna == "ATUALIZA_ESTOQUE_ENTRADA")
        c->SetValues("S", "N");
    else
        c->SetValues("1", "0");
    c->SetBounds(x, y, largura, 17);
    marcas_.emplace(std::string(coluna), c);
    return c;
}

ui::DBEdit* TF_Categoria_Nota_Entrada_Detalhe::codigo(QWidget* pai, std::string_view coluna, std::string_view texto,
                                                      std::string_view descricao, int x, int y, int largura,
                                                      int larguraDescricao) {
    db::DataSource* ds = &lista().DSQ_Categoria;
    auto* l = ui::NewLabel(pai, nomeDe("lbl_", coluna), texto, x, y);
    const std::string nome = coluna == "CODIGO_ESPECIE" ? "edtEspecieTitulo" : nomeDe("edt_", coluna);
    auto* e = new ui::DBEdit(pai, nome, ds, coluna);
    e->SetBounds(x, y + 16, largura, 21);
    auto* b = new ui::SpeedButton(pai, nomeDe("btn_", coluna), "...", "Pesquisa (F3)");
    b->SetBounds(x + largura + 2, y + 16, 23, 21);
    auto* d = new ui::DBEdit(pai, nomeDe("txt_", descricao), ds, descricao);
    d->SetBounds(x + largura + 28, y + 16, larguraDescricao, 21);
    d->SetReadOnly(true);
    d->SetTabStop(false);
    d->SetColor(ui::clBtnFace);
    rotulos_.emplace(std::string(coluna), l);
    codigos_.emplace(std::string(coluna), e);
    botoes_.emplace(std::string(coluna), b);
    descricoes_.emplace(std::string(coluna), d);
    const std::string c(coluna);
    b->OnClick = [this, c](ui::Object*) { pesquisa(c); };
    e->OnExit = [this, c](ui::Object*) { sai(c); };
    // F3 looks the code up; four of the fields only while their button may be used.
    const bool soHabilitado = c == "CODIGO_TIPO_MOVIMENTACAO" || c == "NUMERO_CONTA_CONTABIL" ||
                              c == "OBJETO_CUSTO_FRETE" || c == "TIPO_MOVIMENTACAO_CANCELAMENTO";
    e->OnKeyDown = [b, soHabilitado](ui::Object*, int& key, ui::ShiftState) {
        if (key == ui::vk::F3 && (!soHabilitado || b->Enabled())) b->Click();
    };
    return e;
}

void TF_Categoria_Nota_Entrada_Detalhe::montaCabecalho(db::DataSource* ds) {
    pnlCabecalho = new ui::Panel(this, "pnlCabecalho");
    pnlCabecalho->SetAlign(ui::Align::Top);
    pnlCabecalho->SetHeight(136);
    ui::NewLabel(pnlCabecalho, "lbl_SEQUENCIAL_CATEGORIA_ENTRADA", "Código", 8, 6);
    edt_SEQUENCIAL_CATEGORIA_ENTRADA =
        new ui::DBEdit(pnlCabecalho, "edt_SEQUENCIAL_CATEGORIA_ENTRADA", ds, "SEQUENCIAL_CATEGORIA_ENTRADA");
    edt_SEQUENCIAL_CATEGORIA_ENTRADA->SetBounds(8, 22, 70, 21);
    edt_SEQUENCIAL_CATEGORIA_ENTRADA->SetEnabled(false);
    edt_SEQUENCIAL_CATEGORIA_ENTRADA->SetReadOnly(true);
    ui::NewLabel(pnlCabecalho, "lbl_DESCRICAO", "Descrição", 86, 6);
    edt_DESCRICAO = new ui::DBEdit(pnlCabecalho, "edt_DESCRICAO", ds, "DESCRICAO");
    edt_DESCRICAO->SetBounds(86, 22, 560, 21);
    edt_DESCRICAO->SetCharCase(ui::CharCase::Upper);
    marca(pnlCabecalho, "ATIVA", "Ativa", 660, 24, 80);

    edt_CODIGO_TIPO_MOVIMENTACAO =
        codigo(pnlCabecalho, "CODIGO_TIPO_MOVIMENTACAO", "Tipo Movimentação", "DESCRICAO_MOVIMENTACAO", 8, 46, 70, 310);
    edt_NUMERO_CONTA_CONTABIL =
        codigo(pnlCabecalho, "NUMERO_CONTA_CONTABIL", "Conta Contábil", "DESCRICAO_CONTA_CONTABIL", 430, 46, 90, 300);
    lbl_NUMERO_CONTA_CONTABIL = Rotulo("NUMERO_CONTA_CONTABIL");
    edt_CODIGO_OBJETO_CUSTO =
        codigo(pnlCabecalho, "CODIGO_OBJETO_CUSTO", "Objeto de Custo", "DESCRICAO_OBJETO_CUSTO", 8, 88, 70, 310);
    edtEspecieTitulo =
        codigo(pnlCabecalho, "CODIGO_ESPECIE", "Espécie Título", "DESCRICAO_ESPECIE_TITULO", 430, 88, 90, 300);
    edtEspecieTitulo->SetCharCase(ui::CharCase::Upper);
}

void TF_Categoria_Nota_Entrada_Detalhe::montaGeral(db::DataSource* ds) {
    gbComportamento = new ui::GroupBox(TabGeral, "gbComportamento", "Comportamento");
    gbComportamento->SetBounds(4, 4, 640, kAlturaComportamento);
    edt_TIPO_MOVIMENTACAO_CANCELAMENTO =
        codigo(gbComportamento, "TIPO_MOVIMENTACAO_CANCELAMENTO", "Tipo de Movimentação  Estorno (Saída)",
               "DESCRICAO_TP_MOV_CANCELAMENTO", 8, 22, 70, 330);
    lbl_TIPO_MOVIMENTACAO_CANCELAMENTO = Rotulo("TIPO_MOVIMENTACAO_CANCELAMENTO");
    edt_EMPENHO_FRETE = codigo(gbComportamento, "EMPENHO_FRETE", "Empenho", "DESCRICAO_EMPENHO_FRETE", 8, 62, 70, 200);
    lbl_EMPENHO_FRETE = Rotulo("EMPENHO_FRETE");
    edt_OBJETO_CUSTO_FRETE =
        codigo(gbComportamento, "OBJETO_CUSTO_FRETE", "Objeto Custo", "DESCRICAO_OBJ_CUSTO_FRETE", 320, 62, 60, 200);
    lbl_OBJETO_CUSTO_FRETE = Rotulo("OBJETO_CUSTO_FRETE");

    // Two columns of check boxes.
    const std::pair<const char*, const char*> esquerda[] = {
        {"SERVICOS", "Notas de Serviços"},
        {"FRETE", "Conhecimento de Transporte"},
        {"ESTOQUE", "Notas de Estoque e Aplicação Direta"},
        {"DEVOLUCAO", "Notas de Devolução"},
        {"EMPRESTIMO", "Empréstimo"},
        {"CONTROLE_PATRIMONIAL", "Controle Patrimonial"},
        {"NOTA_COMPLEMENTO", "Notas de Complemento"},
        {"CREDITO_CIAP", "Nota de Crédito de CIAP"},
        {"NOTA_COMPRA_GADO", "Nota Compra de Gado"},
        {"OBRIGATORIO_ORDEM_COMPRA", "Obrigatório informar Ordem de Compra"},
        {"CONTRATO_DESPESA", "Obrigatório infromar Contrato de Despesas"},
    };
    int y = 106;
    for (const auto& [coluna, texto] : esquerda) {
        marca(gbComportamento, coluna, texto, 10, y, 320);
        y += 22;
    }
    const std::pair<const char*, const char*> direita[] = {
        {"IMPRIME_NOTA_DEVOLUCAO", "Imprime Notas"},
        {"NFE_PRODUTOR_RURAL", "NF-e de Produtor Rural"},
        {"NOTA_TRANSFERENCIA_ICMS", "Nota de Transferência de ICMS"},
        {"NFE_ESTORNO", "NF-e de Estorno"},
        {"OBTER_CONTA_DOC_REFERENCIADO", "Obter Contas no Documento Referenciado"},
        {"NOTA_ENERGIA_ELETRICA", "Nota de Energia Elétrica"},
    };
    y = 106;
    for (const auto& [coluna, texto] : direita) {
        marca(gbComportamento, coluna, texto, 340, y, 290);
        y += 22;
    }
    marca(gbComportamento, "BENEFICIAMENTO_EXTERNO",
          "Retorno Industrialização(Beneficiamento Externo) / Retorno de Armazenagem", 10, 350, 600);
    marca(gbComportamento, "REALIZAR_APONTAMENTO_RET_REM", "Realizar apontamento de Retorno por Nota de Remessa", 10,
          372, 600);

    rdg_OPERACAO_CONTROLE_PATRIMONIAL = new ui::DBRadioGroup(gbComportamento, "rdg_OPERACAO_CONTROLE_PATRIMONIAL", {},
                                                             ds, "OPERACAO_CONTROLE_PATRIMONIAL");
    rdg_OPERACAO_CONTROLE_PATRIMONIAL->SetBounds(340, 240, 290, 34);
    rdg_OPERACAO_CONTROLE_PATRIMONIAL->SetColumns(3);
    rdg_OPERACAO_CONTROLE_PATRIMONIAL->SetItems({"Aquisição", "Transferência", "Retorno Conserto"});
    rdg_OPERACAO_CONTROLE_PATRIMONIAL->SetValues({"A", "T", "R"});
    lbl_FINALIDADE_EMISSAO = ui::NewLabel(gbComportamento, "lbl_FINALIDADE_EMISSAO", "Finalidade Emissão", 340, 284);
    rdg_FINALIDADE_EMISSAO =
        new ui::DBRadioGroup(gbComportamento, "rdg_FINALIDADE_EMISSAO", {}, ds, "FINALIDADE_EMISSAO");
    rdg_FINALIDADE_EMISSAO->SetBounds(450, 276, 180, 30);
    rdg_FINALIDADE_EMISSAO->SetColumns(2);
    rdg_FINALIDADE_EMISSAO->SetItems({"Complemento", "Ajuste"});
    rdg_FINALIDADE_EMISSAO->SetValues({"2", "3"});
    lbl_FINALIDADE_EMISSAO->Hide();
    rdg_FINALIDADE_EMISSAO->Hide();
    rdg_OBRIGATORIO_TITULO_PAGAR = new ui::DBRadioGroup(gbComportamento, "rdg_OBRIGATORIO_TITULO_PAGAR", "Título Pagar",
                                                        ds, "OBRIGATORIO_TITULO_PAGAR");
    rdg_OBRIGATORIO_TITULO_PAGAR->SetBounds(8, 392, 400, 38);
    rdg_OBRIGATORIO_TITULO_PAGAR->SetColumns(3);
    rdg_OBRIGATORIO_TITULO_PAGAR->SetItems({"Obrigatório", "Não permitido lançamento", "Indiferente"});
    rdg_OBRIGATORIO_TITULO_PAGAR->SetValues({"1", "2", "0"});
    lbl_TIPO_DEVOLUCAO = ui::NewLabel(gbComportamento, "lbl_TIPO_DEVOLUCAO", "Tipo Devolução", 420, 392);
    rdg_TIPO_DEVOLUCAO = new ui::DBRadioGroup(gbComportamento, "rdg_TIPO_DEVOLUCAO", {}, ds, "TIPO_DEVOLUCAO");
    rdg_TIPO_DEVOLUCAO->SetBounds(420, 406, 210, 24);
    rdg_TIPO_DEVOLUCAO->SetColumns(2);
    rdg_TIPO_DEVOLUCAO->SetItems({"Venda", "Transferência"});
    rdg_TIPO_DEVOLUCAO->SetValues({"V", "T"});

    gbFaturamento = new ui::GroupBox(gbComportamento, "gbFaturamento", "Faturamento");
    gbFaturamento->SetBounds(8, 432, 624, 38);
    edt_ID_LAYOUT_NOTA_FISCAL =
        codigo(gbFaturamento, "ID_LAYOUT_NOTA_FISCAL", "Layout Impressão", "DESC_LAYOUT_NOTA_FISCAL", 8, 0, 60, 300);
    Rotulo("ID_LAYOUT_NOTA_FISCAL")->SetTop(18);
    Rotulo("ID_LAYOUT_NOTA_FISCAL")->SetLeft(8);
    for (ui::Control* c :
         {static_cast<ui::Control*>(edt_ID_LAYOUT_NOTA_FISCAL),
          static_cast<ui::Control*>(Botao("ID_LAYOUT_NOTA_FISCAL")), Descricao("ID_LAYOUT_NOTA_FISCAL")})
        c->SetTop(14);
    edt_ID_LAYOUT_NOTA_FISCAL->SetLeft(110);
    Botao("ID_LAYOUT_NOTA_FISCAL")->SetLeft(172);
    Descricao("ID_LAYOUT_NOTA_FISCAL")->SetLeft(198);
    gbFaturamento->Hide();

    gbRecuperacaoImpostos = new ui::GroupBox(TabGeral, "gbRecuperacaoImpostos", "Recuperação de Impostos");
    gbRecuperacaoImpostos->SetBounds(652, 4, 190, 90);
    marca(gbRecuperacaoImpostos, "CREDITA_IPI", "IPI", 10, 20, 160);
    marca(gbRecuperacaoImpostos, "CREDITA_ICMS", "ICMS", 10, 42, 160);
    marca(gbRecuperacaoImpostos, "CREDITA_DIFERENCIAL_ALIQUOTA", "Diferencial de Alíquota", 10, 64, 170);
}

void TF_Categoria_Nota_Entrada_Detalhe::montaOpcoes(db::DataSource* ds) {
    PageControlOpcoes = new ui::PageControl(TabOpcoes, "PageControlOpcoes");
    PageControlOpcoes->SetAlign(ui::Align::Client);
    TabParametrosFiscais = new ui::TabSheet(PageControlOpcoes, "TabParametrosFiscais", "Parâmetros Fiscais");
    TabFrete = new ui::TabSheet(PageControlOpcoes, "TabFrete", "Frete");
    TabOutras = new ui::TabSheet(PageControlOpcoes, "TabOutras", "Outras");
    PageControlFiscal = new ui::PageControl(TabParametrosFiscais, "PageControlFiscal");
    PageControlFiscal->SetAlign(ui::Align::Client);
    TabFiscal = new ui::TabSheet(PageControlFiscal, "TabFiscal", "Fiscal");
    TabEFD = new ui::TabSheet(PageControlFiscal, "TabEFD", "EFD");
    TabComplementoTransporte = new ui::TabSheet(PageControlFiscal, "TabComplementoTransporte",
                                                "Complemento do Documento de Transporte PIS / COFINS");

    // "Fiscal".
    marca(TabFiscal, "PERMITIR_TRANSP_INTERESTADUAL",
          "Permitir aquisição de Serviço de Transporte Interestadual (CT-e)", 8, 8, 460);
    gbReinf = new ui::GroupBox(TabFiscal, "gbReinf", " REINF ");
    gbReinf->SetBounds(8, 32, 480, 50);
    ui::NewLabel(gbReinf, "lbl_PREVIDENCIA_CONTRIBUICAO", "Previdência", 8, 22);
    cmb_PREVIDENCIA_CONTRIBUICAO =
        new ui::DBLookupCombo(gbReinf, "cmb_PREVIDENCIA_CONTRIBUICAO", ds, "PREVIDENCIA_CONTRIBUICAO");
    cmb_PREVIDENCIA_CONTRIBUICAO->SetBounds(80, 18, 390, 21);
    cmb_PREVIDENCIA_CONTRIBUICAO->SetFields("CODIGO", "DESCRICAO");
    cmb_PREVIDENCIA_CONTRIBUICAO->SetListSource(&DSQ_Previdencia);
    const std::pair<const char*, const char*> fiscais[] = {
        {"LIVRO_FISCAL", "Incluir Escrituração ICMS e IPI"},
        {"ISENTA_VALOR_CONTABIL", "Isenção Valor Contábil"},
        {"INCLUIR_ESC_PIS_COFINS", "Incluir Escrituração PIS/COFINS"},
        {"CONTA_DEBITO", "Exibir \"Outras Tributações\""},
        {"CALCULA_IRRF", "Calcula IRRF"},
        {"CALCULA_CSLL", "Calcula CSLL"},
        {"RESSARCIMENTO_ST", "Ressarcimento ICMS-ST"},
    };
    int y = 92;
    for (const auto& [coluna, texto] : fiscais) {
        marca(TabFiscal, coluna, texto, 12, y, 300);
        y += 22;
    }
    Marca("ISENTA_VALOR_CONTABIL")->SetLeft(320);
    Marca("ISENTA_VALOR_CONTABIL")->SetTop(92);
    Marca("ISENTA_VALOR_CONTABIL")->Hide();
    ui::NewLabel(TabFiscal, "lbl_FORMA_PGTO_SEFAZ", "Meio Pagamento SEFAZ", 12, 258);
    cmb_FORMA_PGTO_SEFAZ = new ui::DBLookupCombo(TabFiscal, "cmb_FORMA_PGTO_SEFAZ", ds, "FORMA_PGTO_SEFAZ");
    cmb_FORMA_PGTO_SEFAZ->SetBounds(12, 274, 300, 21);
    cmb_FORMA_PGTO_SEFAZ->SetFields("CODIGO", "PGTO_SEFAZ");
    cmb_FORMA_PGTO_SEFAZ->SetListSource(&DSQ_PgtoSEFAZ);
    ui::NewLabel(TabFiscal, "lbl_DESC_MEIO_PAGAMENTO_SEFAZ", "Descrição Meio Pagamento", 320, 258);
    edt_DESC_MEIO_PAGAMENTO_SEFAZ =
        new ui::DBEdit(TabFiscal, "edt_DESC_MEIO_PAGAMENTO_SEFAZ", ds, "DESC_MEIO_PAGAMENTO_SEFAZ");
    edt_DESC_MEIO_PAGAMENTO_SEFAZ->SetBounds(320, 274, 300, 21);
    edt_DESC_MEIO_PAGAMENTO_SEFAZ->SetCharCase(ui::CharCase::Upper);

    // "EFD".
    edt_CODIGO_MODELO_DOCUMENTO =
        codigo(TabEFD, "CODIGO_MODELO_DOCUMENTO", "Modelo Documento", "DESCRICAO_MODELO_DOCUMENTO", 8, 8, 50, 400);
    ui::NewLabel(TabEFD, "lbl_CODIGO_AJUSTE_DIF_ALIQUOTA", "Código Ajuste DIFAL", 8, 50);
    edt_CODIGO_AJUSTE_DIF_ALIQUOTA =
        new ui::DBEdit(TabEFD, "edt_CODIGO_AJUSTE_DIF_ALIQUOTA", ds, "CODIGO_AJUSTE_DIF_ALIQUOTA");
    edt_CODIGO_AJUSTE_DIF_ALIQUOTA->SetBounds(8, 66, 120, 21);
    edt_CODIGO_AJUSTE_DIF_ALIQUOTA->SetCharCase(ui::CharCase::Upper);
    ui::NewLabel(TabEFD, "lbl_OBSERVACAO_LIVRO_FISCAL", "Observação Livro Fiscal", 8, 92);
    edt_OBSERVACAO_LIVRO_FISCAL = new ui::DBMemo(TabEFD, "edt_OBSERVACAO_LIVRO_FISCAL", ds, "OBSERVACAO_LIVRO_FISCAL");
    edt_OBSERVACAO_LIVRO_FISCAL->SetBounds(8, 108, 600, 60);
    gbAjustesUF = new ui::GroupBox(TabEFD, "gbAjustesUF", "Tabela de Ajustes por UF");
    gbAjustesUF->SetBounds(8, 176, 800, 238);

    // "Frete".
    edt_CODIGO_MODALIDADE_TRANSPORTE = codigo(TabFrete, "CODIGO_MODALIDADE_TRANSPORTE", "Modalidade Transporte Padrão",
                                              "DESCRICAO_MODALIDADE_TRANSP", 8, 8, 60, 360);
    ui::NewLabel(TabFrete, "lbl_TIPO_FRETE", "Modalidade Frete Padrão", 8, 50);
    cmb_TIPO_FRETE = new ui::DBLookupCombo(TabFrete, "cmb_TIPO_FRETE", ds, "TIPO_FRETE");
    cmb_TIPO_FRETE->SetBounds(8, 66, 450, 21);
    cmb_TIPO_FRETE->SetFields("CODIGO", "DESCRICAO");
    cmb_TIPO_FRETE->SetListSource(&DSQ_ModalidadeFrete);

    // "Outras": three columns.
    const std::pair<const char*, const char*> outras[] = {
        {"ATUALIZA_ESTOQUE_ENTRADA", "Não Atualiza Estoque"},
        {"UTILIZA_QUANTIDADE_CAIXA", "Utiliza quantidade de caixas / peças"},
        {"OBJETO_CUSTO_ITEM_NOTA_ENTRADA", "Exibir Objeto de Custo/Empenho no Item da Nota"},
        {"INFORMAR_EQUIPAMENTO_ITEM", "Informar Equipamento"},
        {"VALIDAR_EMISSAO_ORDEM_COMPRA", "Validar Emissão Ordem Compra"},
        {"UTILIZA_INVOICE", "Lança Invoice"},
        {"UTILIZA_DESPESA_VIAGEM", "Utiliza Despesa Viagem"},
        {"ENTREGA_FUTURA", "Entrega Futura"},
        {"SOLICITAR_BOLETIM_OCORRENCIA", "Solicitar Número de Boletim de Ocorrência"},
        {"INFORMAR_QTDE_AUX_MOV_ESTOQUE", "Informar Quantidade Auxiliar Movimentação do Estoque"},
        {"IMPORTACAO", "Importação"},
        {"EXIGE_ORDEM_COMPRA_ANIMAIS", "Exige Ordem Compra Animais"},
        {"RELACIONAR_DOCUMENTOS", "Exige Documentos Referenciados"},
        {"PERMITE_RELACIONAR_ROMANEIO", "Permitir Relacionar Romaneio em mais que uma Nota"},
        {"VALIDA_CANHOTO_APROVACAO_PAGAR", "Validar Lançamento Canhotos para Vistar/Aprovar Títulos"},
        {"PERMITIR_DIGITACAO_MANUAL", "Alterar Documentos Referenciados"},
        {"POSSUI_RECEPCAO_FISICA", "Possui Recepção Física de Produtos"},
        {"POSSUI_RECEPCAO_MATERIAL", "Possui Recepção Física de Materiais "},
        {"EXIGE_ORDEM_ABASTECIMENTO", "Exige Ordem Abastecimento"},
        {"EXIGE_OS_MNT_APLICACAO_DIRETA", "Exige Ordem Serviço"},
        {"VALIDA_COMISSAO", "Validar com Fechamento de Comissão de Vendas"},
        {"VALIDA_COMISSAO_COMPRA", "Validar com Fechamento de Comissão de Compra"},
        {"VALIDA_FECHAMENTO_FRETE_COMPRA", "Validar com Fechamento de Frete de Compra"},
        {"PORTARIA_CAT108_2013", "Utiliza Potaria CAT Nº 108/2013"},
        {"POSSUI_REGIME_ESPECIAL", "Regime Especial Portaria CAT 108/2013"},
    };
    int i = 0;
    for (const auto& [coluna, texto] : outras) {
        marca(TabOutras, coluna, texto, 8 + (i / 13) * 420, 8 + (i % 13) * 22, 410);
        ++i;
    }
    for (const char* c : {"INFORMAR_EQUIPAMENTO_ITEM", "VALIDA_COMISSAO", "VALIDA_COMISSAO_COMPRA",
                          "VALIDA_FECHAMENTO_FRETE_COMPRA", "INFORMAR_QTDE_AUX_MOV_ESTOQUE"})
        Marca(c)->Hide();
    rdg_TIPO_OS_APLICACAO_DIRETA =
        new ui::DBRadioGroup(TabOutras, "rdg_TIPO_OS_APLICACAO_DIRETA", {}, ds, "TIPO_OS_APLICACAO_DIRETA");
    rdg_TIPO_OS_APLICACAO_DIRETA->SetBounds(440, 298, 380, 30);
    rdg_TIPO_OS_APLICACAO_DIRETA->SetColumns(2);
    rdg_TIPO_OS_APLICACAO_DIRETA->SetItems({"Manutenção Industrial", "Frotas"});
    rdg_TIPO_OS_APLICACAO_DIRETA->SetValues({"M", "F"});
    rdg_TIPO_OS_APLICACAO_DIRETA->Hide();
    lbl_REGIME_ESPECIAL = ui::NewLabel(TabOutras, "lbl_REGIME_ESPECIAL", "Regime Especial", 8, 340);
    edt_REGIME_ESPECIAL = new ui::DBEdit(TabOutras, "edt_REGIME_ESPECIAL", ds, "REGIME_ESPECIAL");
    edt_REGIME_ESPECIAL->SetBounds(8, 356, 300, 21);
    edt_REGIME_ESPECIAL->SetCharCase(ui::CharCase::Upper);
    lbl_CODIGO_MOTIVO_DESONERACAO_ICMS =
        ui::NewLabel(TabOutras, "lbl_CODIGO_MOTIVO_DESONERACAO_ICMS", "Motivo", 320, 340);
    cmb_CODIGO_MOTIVO_DESONERACAO_ICMS =
        new ui::DBLookupCombo(TabOutras, "cmb_CODIGO_MOTIVO_DESONERACAO_ICMS", ds, "CODIGO_MOTIVO_DESONERACAO_ICMS");
    cmb_CODIGO_MOTIVO_DESONERACAO_ICMS->SetBounds(320, 356, 400, 21);
    cmb_CODIGO_MOTIVO_DESONERACAO_ICMS->SetFields("CODIGO_DESONERACAO", "DESCRICAO_DESONERACAO");
    cmb_CODIGO_MOTIVO_DESONERACAO_ICMS->SetListSource(&DSQr_MotivoDesoneracaoICMS);
}

void TF_Categoria_Nota_Entrada_Detalhe::montaSintegra(db::DataSource* ds) {
    const std::pair<const char*, const char*> registros[] = {
        {"REGISTRO_50", "Registro 50 - Nota Fiscal Entrada"},
        {"REGISTRO_51", "Registro 51 - Contribuinte IPI"},
        {"REGISTRO_53", "Registro 53 - Subistituição Tributária"},
        {"REGISTRO_54", "Registro 54 - Produtos"},
        {"REGISTRO_55", "Registro 55 - GNRE"},
        {"REGISTRO_60M", "Registro 60M - Cupom Fiscal (Mestre)"},
        {"REGISTRO_60A", "Registro 60A - Cupom Fiscal (Analítico)"},
        {"REGISTRO_60I", "Registro 60I - Cupom Fiscal (Item)"},
        {"REGISTRO_61", "Registro 61 - Documentos não emitidos por ECF"},
        {"REGISTRO_70", "Registro 70 - Conhecimento de Transporte"},
        {"REGISTRO_71", "Registro 71 - Carga Transportada"},
        {"REGISTRO_74", "Registro 74 - Inventário"},
        {"REGISTRO_75", "Registro 75 - Código de Produto"},
        {"REGISTRO_76", "Registro 76 - Serviços de Comunicação"},
        {"REGISTRO_77", "Registro 77 - Serviços de Comunicação (Item)"},
        {"REGISTRO_88", "Registro 88"},
        {"REGISTRO_88ST", "Registro 88 ST"},
        {"REGISTRO_88_GRF", "Registro 88 GRF"},
    };
    int y = 8;
    for (const auto& [coluna, texto] : registros) {
        marca(TabSintegra, coluna, texto, 8, y, 340);
        y += 22;
    }
    y = 8;
    for (const char* r : kRegistrosComTipo) {
        const std::string coluna = std::string("TIPO_REGISTRO_") + r;
        auto* g = new ui::DBRadioGroup(TabSintegra, "rdg_" + coluna, std::string("Tipo Registro ") + r, ds, coluna);
        const bool comunicacao = std::string_view(r) == "76" || std::string_view(r) == "77";
        g->SetBounds(360, y, 470, comunicacao ? 40 : 60);
        g->SetColumns(comunicacao ? 2 : 2);
        if (comunicacao) {
            g->SetItems({"Comunicação", "Telecomunicação"});
            g->SetValues({"0", "1"});
        } else {
            g->SetItems({"Item", "Ativo Permanente", "Lenha / Serviços", "Energia / Telecomunicação"});
            g->SetValues({"I", "A", "L", "E"});
        }
        TiposSintegra.emplace(r, g);
        y += comunicacao ? 46 : 66;
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::montaLookups() {
    Q_Parametros.Name = "Q_Parametros";
    Q_Parametros.SQL = "SELECT versao_xml_nfe FROM norda_ven.parametros WHERE codigo_empresa = :codigo_empresa";
    Q_PgtoSEFAZ.Name = "Q_PgtoSEFAZ";
    Q_PgtoSEFAZ.SQL = R"(SELECT codigo AS CODIGO, descricao AS DESCRICAO, codigo || ' - ' || descricao AS PGTO_SEFAZ
  FROM norda_fin.v_meio_pagamento_nfe
 ORDER BY codigo)";
    Q_Previdencia.Name = "Q_Previdencia";
    Q_Previdencia.SQL = R"(SELECT CODIGO, DESCRICAO
  FROM (SELECT NULL::numeric AS codigo, '' AS descricao
        UNION ALL
        SELECT codigo, descricao FROM norda_pec.v_indicador_aquisicao_pec) p
 ORDER BY codigo NULLS FIRST)";
    Q_ModalidadeFrete.Name = "Q_ModalidadeFrete";
    Q_ModalidadeFrete.SQL = R"(SELECT substr(m.modalidade || ' - ' || m.descricao, 1, 120) AS DESCRICAO,
       CASE m.modalidade WHEN 0 THEN 'C' WHEN 1 THEN 'F' ELSE m.modalidade::text END AS CODIGO
  FROM norda_fis.modalidade_frete_nfe m
 WHERE m.modalidade IN (0, 1, 2, 3, 4, 9)
    OR substr(:versao_xml_nfe, 1, 1) IN ('4', '5', '6', '7', '8', '9')
 ORDER BY m.modalidade)";
    Qr_MotivoDesoneracaoICMS.Name = "Qr_MotivoDesoneracaoICMS";
    Qr_MotivoDesoneracaoICMS.SQL = R"(SELECT codigo_desoneracao AS CODIGO_DESONERACAO,
       descricao_desoneracao AS DESCRICAO_DESONERACAO
  FROM norda_mat.v_motivo_desoneracao_icms
 ORDER BY codigo_desoneracao)";
    // The accounts whose number is the commitment's code, with the cost object of an account that
    // has exactly one, and over all of them the cost-centre flags and the cost-object counts.
    Q_ContaContabil.Name = "Q_ContaContabil";
    Q_ContaContabil.SQL = R"(SELECT cc.codigo_conta_contabil AS CODIGO_CONTA_CONTABIL,
       cc.conta AS CONTA,
       CASE WHEN o.qtde = 1 THEN o.objeto END AS CODIGO_OBJETO_CUSTO,
       CASE WHEN o.qtde = 1 THEN (SELECT oc.descricao FROM norda_ger.objeto_custo oc
                                   WHERE oc.codigo_objeto_custo = o.objeto) END AS DESCRICAO,
       sum(coalesce(cc.possui_centro_custo, 0)) OVER () AS POSSUI_CENTRO_CUSTO,
       sum(o.qtde) OVER () AS POSSUI_OBJETO_CUSTO
  FROM norda_ger.empenho e
  JOIN norda_fis.conta_contabil cc ON cc.conta = e.codigo_empenho::text
  CROSS JOIN LATERAL (SELECT count(*) AS qtde, min(x.codigo_objeto_custo) AS objeto
                        FROM norda_fis.conta_contabil_objeto_custo x
                       WHERE x.codigo_conta_contabil = cc.codigo_conta_contabil) o
 WHERE e.codigo_empenho = :codigo_empenho
 ORDER BY cc.codigo_conta_contabil)";
}

void TF_Categoria_Nota_Entrada_Detalhe::ligaDependencias() {
    auto clique = [this](const char* coluna, void (TF_Categoria_Nota_Entrada_Detalhe::*h)()) {
        Marca(coluna)->OnClick = [this, h](ui::Object*) { (this->*h)(); };
    };
    clique("FRETE", &TF_Categoria_Nota_Entrada_Detalhe::freteClick);
    clique("OBTER_CONTA_DOC_REFERENCIADO", &TF_Categoria_Nota_Entrada_Detalhe::obterContasClick);
    Marca("LIVRO_FISCAL")->OnClick = [this](ui::Object*) {
        Marca("ISENTA_VALOR_CONTABIL")->SetVisible(marcado("LIVRO_FISCAL"));
    };
    Marca("INCLUIR_ESC_PIS_COFINS")->OnClick = Marca("LIVRO_FISCAL")->OnClick;
    Marca("OBJETO_CUSTO_ITEM_NOTA_ENTRADA")->OnClick = [this](ui::Object*) {
        if (!marcado("OBJETO_CUSTO_ITEM_NOTA_ENTRADA")) ajustaMarca("INFORMAR_EQUIPAMENTO_ITEM", false);
        Marca("INFORMAR_EQUIPAMENTO_ITEM")->SetVisible(marcado("OBJETO_CUSTO_ITEM_NOTA_ENTRADA"));
    };
    Marca("DEVOLUCAO")->OnClick = [this](ui::Object*) {
        Habilita(rdg_TIPO_DEVOLUCAO, marcado("DEVOLUCAO"));
        Habilita(lbl_TIPO_DEVOLUCAO, marcado("DEVOLUCAO"));
    };
    Marca("CONTROLE_PATRIMONIAL")->OnClick = [this](ui::Object*) {
        rdg_OPERACAO_CONTROLE_PATRIMONIAL->SetVisible(marcado("CONTROLE_PATRIMONIAL"));
    };
    for (const char* r : kRegistrosComTipo) {
        const std::string coluna = std::string("REGISTRO_") + r;
        ui::DBRadioGroup* tipo = TiposSintegra.at(r);
        Marca(coluna)->OnClick = [this, coluna, tipo](ui::Object*) { Habilita(tipo, marcado(coluna)); };
    }
    clique("ATUALIZA_ESTOQUE_ENTRADA", &TF_Categoria_Nota_Entrada_Detalhe::naoAtualizaEstoqueClick);
    Marca("POSSUI_RECEPCAO_FISICA")->OnClick = [this](ui::Object*) {
        recepcaoClick("POSSUI_RECEPCAO_FISICA", "POSSUI_RECEPCAO_MATERIAL");
    };
    Marca("POSSUI_RECEPCAO_MATERIAL")->OnClick = [this](ui::Object*) {
        recepcaoClick("POSSUI_RECEPCAO_MATERIAL", "POSSUI_RECEPCAO_FISICA");
    };
    clique("SERVICOS", &TF_Categoria_Nota_Entrada_Detalhe::servicosClick);
    for (const char* c : kFechamentos)
        Marca(c)->OnClick = [this, c](ui::Object*) { fechamentoClick(c); };
    clique("IMPRIME_NOTA_DEVOLUCAO", &TF_Categoria_Nota_Entrada_Detalhe::imprimeNotasClick);
    Marca("OBRIGATORIO_ORDEM_COMPRA")->OnClick = [this](ui::Object*) {
        if (marcado("OBRIGATORIO_ORDEM_COMPRA")) ajustaMarca("CONTRATO_DESPESA", false);
    };
    clique("CONTRATO_DESPESA", &TF_Categoria_Nota_Entrada_Detalhe::contratoDespesaClick);
    clique("RELACIONAR_DOCUMENTOS", &TF_Categoria_Nota_Entrada_Detalhe::relacionarDocumentosClick);
    clique("PERMITE_RELACIONAR_ROMANEIO", &TF_Categoria_Nota_Entrada_Detalhe::permiteRomaneioClick);
    clique("EXIGE_OS_MNT_APLICACAO_DIRETA", &TF_Categoria_Nota_Entrada_Detalhe::habilitaTipoOrdemServico);
    clique("BENEFICIAMENTO_EXTERNO", &TF_Categoria_Nota_Entrada_Detalhe::habilitaApontamentoRetorno);
    Marca("SOLICITAR_BOLETIM_OCORRENCIA")->OnClick = [this](ui::Object*) {
        const bool mostra = marcado("SOLICITAR_BOLETIM_OCORRENCIA") &&
                            BuscaConfiguracao("CALCULO_FATURAMENTO").toString() == "METODO_M";
        Marca("INFORMAR_QTDE_AUX_MOV_ESTOQUE")->SetVisible(mostra);
    };
    clique("NFE_ESTORNO", &TF_Categoria_Nota_Entrada_Detalhe::nfeEstornoClick);
    clique("NOTA_COMPLEMENTO", &TF_Categoria_Nota_Entrada_Detalhe::notaComplementoClick);
    clique("IMPORTACAO", &TF_Categoria_Nota_Entrada_Detalhe::importacaoClick);
    clique("POSSUI_REGIME_ESPECIAL", &TF_Categoria_Nota_Entrada_Detalhe::regimeEspecialClick);
    clique("NOTA_ENERGIA_ELETRICA", &TF_Categoria_Nota_Entrada_Detalhe::notaEnergiaClick);

    auto meio = [this](ui::Object*) { meioPagamentoClick(); };
    cmb_FORMA_PGTO_SEFAZ->OnClick = meio;
    cmb_FORMA_PGTO_SEFAZ->OnChange = meio;
    cmb_FORMA_PGTO_SEFAZ->OnSelect = meio;
    cmb_FORMA_PGTO_SEFAZ->OnEnter = meio;
    cmb_FORMA_PGTO_SEFAZ->OnExit = meio;
}

// ---------------------------------------------------------------------------------------------
// Lookups of the controls by column.

ui::DBCheckBox* TF_Categoria_Nota_Entrada_Detalhe::Marca(std::string_view coluna) const {
    return procura(marcas_, coluna, "check box");
}
ui::SpeedButton* TF_Categoria_Nota_Entrada_Detalhe::Botao(std::string_view coluna) const {
    return procura(botoes_, coluna, "lookup button");
}
ui::Label* TF_Categoria_Nota_Entrada_Detalhe::Rotulo(std::string_view coluna) const {
    return procura(rotulos_, coluna, "label");
}
ui::Control* TF_Categoria_Nota_Entrada_Detalhe::Descricao(std::string_view coluna) const {
    return procura(descricoes_, coluna, "description");
}

db::Query& TF_Categoria_Nota_Entrada_Detalhe::linha() const {
    return lista().Q_Categoria;
}
bool TF_Categoria_Nota_Entrada_Detalhe::inserindo() const {
    return linha().State() == db::DataSetState::Insert;
}
bool TF_Categoria_Nota_Entrada_Detalhe::editandoOuInserindo() const {
    return linha().State() == db::DataSetState::Insert || linha().State() == db::DataSetState::Edit;
}
bool TF_Categoria_Nota_Entrada_Detalhe::marcado(std::string_view coluna) const {
    return Marca(coluna)->Checked();
}
long long TF_Categoria_Nota_Entrada_Detalhe::flag(std::string_view coluna) const {
    const db::Field& f = linha().FieldByName(std::string(coluna));
    return f.IsNull() ? 0 : static_cast<long long>(f.AsFloat());
}
void TF_Categoria_Nota_Entrada_Detalhe::ajustaMarca(std::string_view coluna, bool valor) {
    Marca(coluna)->SetChecked(valor);
}

// ---------------------------------------------------------------------------------------------
// Show.

void TF_Categoria_Nota_Entrada_Detalhe::FormShow(ui::Object* Sender) {
    // 1.
    plano_contas_unificado = static_cast<int>(BuscaConfiguracao("plano_contas_unificado").toInt());
    Q_Parametros.Close();
    Q_Parametros.ParamByName("codigo_empresa").AsVariant(RetornaEmpresa());
    Q_Parametros.Open();
    // 2.
    rdg_OPERACAO_CONTROLE_PATRIMONIAL->SetVisible(marcado("CONTROLE_PATRIMONIAL"));
    PageControl1->SetActivePageIndex(0);
    FirstTabField = edt_DESCRICAO;
    TF_DetailGrid2::FormShow(Sender);
    // 3.
    aplicaFaturamento();
    // 4.
    Marca("INFORMAR_EQUIPAMENTO_ITEM")->SetVisible(flag("OBJETO_CUSTO_ITEM_NOTA_ENTRADA") == 1);
    // 5.
    abreNaturezasFrete();
    TabComplementoTransporte->SetTabVisible(flag("FRETE") == 1);
    // 6.
    travaPorEstado();
    // 7.
    freteClick();
    permissaoUsuarioClick();
    for (const auto& [registro, tipo] : TiposSintegra)
        Habilita(tipo, marcado("REGISTRO_" + registro));
    // 8.
    if (!inserindo() && plano_contas_unificado == 1) {
        const db::Field& empenho = linha().FieldByName("EMPENHO_FRETE");
        verifica_conta_contabil(empenho.IsNull() ? 0 : empenho.AsFloat());
    }
    lbl_EMPENHO_FRETE->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
    // 9.
    Habilita(Marca("IMPRIME_NOTA_DEVOLUCAO"), false);
    const bool novo = inserindo();
    for (ui::Control* c :
         {static_cast<ui::Control*>(gbRecuperacaoImpostos), static_cast<ui::Control*>(Marca("CREDITA_IPI")),
          static_cast<ui::Control*>(Marca("CREDITA_ICMS")), static_cast<ui::Control*>(Marca("IMPRIME_NOTA_DEVOLUCAO")),
          static_cast<ui::Control*>(Marca("CREDITA_DIFERENCIAL_ALIQUOTA"))})
        Habilita(c, novo);
    if (!novo) Marca("RESSARCIMENTO_ST")->SetVisible(flag("NOTA_COMPLEMENTO") == 1);
    // 10.
    if (marcado("SERVICOS"))
        for (const char* c : kFechamentos)
            Marca(c)->Show();
    // 11.
    abreDEPARA();
    abreUsuarios();
    // 12.
    habilitaTipoOrdemServico();
    habilitaApontamentoRetorno();
    Habilita(Marca("RESSARCIMENTO_ST"), novo);
    // 13.
    Q_ModalidadeFrete.Close();
    const db::Variant versao =
        Q_Parametros.IsEmpty() ? db::Variant() : Q_Parametros.FieldByName("VERSAO_XML_NFE").AsVariant();
    Q_ModalidadeFrete.ParamByName("versao_xml_nfe").AsString(versao.isNull() ? "3.10" : versao.toString());
    Q_ModalidadeFrete.Open();
    for (db::Query* q : {&Q_PgtoSEFAZ, &Q_Previdencia}) {
        q->Close();
        q->Open();
    }
    abreAjustes();
    Qr_MotivoDesoneracaoICMS.Close();
    Qr_MotivoDesoneracaoICMS.Open();
    // 14.
    Habilita(rdg_TIPO_DEVOLUCAO, marcado("DEVOLUCAO"));
    Habilita(lbl_TIPO_DEVOLUCAO, marcado("DEVOLUCAO"));
    // 15.
    abreExcecoes();
    transporteInterestadualClick();
    // 16.
    Habilita(Marca("OBTER_CONTA_DOC_REFERENCIADO"), marcado("FRETE"));
    obterContasClick();
    // 17.
    notaEnergiaClick();
    PageControlFiscal->SetActivePage(TabFiscal);
}

void TF_Categoria_Nota_Entrada_Detalhe::aplicaFaturamento() {
    const db::Variant pais = BuscaConfiguracao("codigo_pais_empresa");
    const bool faturamento = !pais.isNull() && pais.toDouble() == 5860;
    gbFaturamento->SetVisible(faturamento);
    gbComportamento->SetHeight(faturamento ? kAlturaComportamentoFaturamento : kAlturaComportamento);
    if (!faturamento) return;
    const bool novo = inserindo();
    Habilita(gbFaturamento, novo);
    Habilita(Botao("ID_LAYOUT_NOTA_FISCAL"), novo);
    edt_ID_LAYOUT_NOTA_FISCAL->SetColor(novo ? ui::clWindow : ui::clMenu);
}

void TF_Categoria_Nota_Entrada_Detalhe::travaPorEstado() {
    const bool novo = inserindo();
    for (auto coluna : kTravadosNaAlteracao) {
        if (coluna == "PORTARIA_CAT108_2013") {
            Habilita(Marca(coluna), false);
            continue;
        }
        if (novo && coluna == "REALIZAR_APONTAMENTO_RET_REM") continue;
        ui::Control* c = nullptr;
        if (coluna == "OPERACAO_CONTROLE_PATRIMONIAL")
            c = rdg_OPERACAO_CONTROLE_PATRIMONIAL;
        else if (coluna == "TIPO_OS_APLICACAO_DIRETA")
            c = rdg_TIPO_OS_APLICACAO_DIRETA;
        else if (coluna == "OBRIGATORIO_TITULO_PAGAR")
            c = rdg_OBRIGATORIO_TITULO_PAGAR;
        else
            c = Marca(coluna);
        Habilita(c, novo);
        if (coluna == "NOTA_COMPLEMENTO" && marcado("NOTA_COMPLEMENTO")) {
            Habilita(rdg_FINALIDADE_EMISSAO, novo);
            Habilita(lbl_FINALIDADE_EMISSAO, novo);
        }
    }
    // The reversal movement type: on a new category once "Imprime Notas" is checked; on an existing
    // one only to be set once, for a category printing its returns.
    const bool estorno =
        !novo && linha().FieldByName("TIPO_MOVIMENTACAO_CANCELAMENTO").IsNull() && flag("IMPRIME_NOTA_DEVOLUCAO") == 1;
    for (ui::Control* c : {static_cast<ui::Control*>(edt_TIPO_MOVIMENTACAO_CANCELAMENTO),
                           static_cast<ui::Control*>(Botao("TIPO_MOVIMENTACAO_CANCELAMENTO")),
                           static_cast<ui::Control*>(lbl_TIPO_MOVIMENTACAO_CANCELAMENTO)})
        Habilita(c, estorno);
    Habilita(Marca("POSSUI_REGIME_ESPECIAL"), marcado("IMPORTACAO"));
    const bool regime = marcado("POSSUI_REGIME_ESPECIAL");
    for (ui::Control* c :
         {static_cast<ui::Control*>(edt_REGIME_ESPECIAL), static_cast<ui::Control*>(lbl_REGIME_ESPECIAL),
          static_cast<ui::Control*>(cmb_CODIGO_MOTIVO_DESONERACAO_ICMS),
          static_cast<ui::Control*>(lbl_CODIGO_MOTIVO_DESONERACAO_ICMS)})
        Habilita(c, regime);
}

void TF_Categoria_Nota_Entrada_Detalhe::FormActivate(ui::Object* Sender) {
    TF_DetailGrid2::FormActivate(Sender);
    meioPagamentoClick();
}

void TF_Categoria_Nota_Entrada_Detalhe::B_NovoClick(ui::Object* Sender) {
    TF_DetailGrid2::B_NovoClick(Sender);
    imprimeNotasClick();
}

// ---------------------------------------------------------------------------------------------
// Option dependencies.

void TF_Categoria_Nota_Entrada_Detalhe::freteClick() {
    const bool frete = marcado("FRETE");
    for (const char* c : kFrete) {
        Habilita(Rotulo(c), frete);
        Habilita(procura(codigos_, c, "edit"), frete);
        Habilita(Botao(c), frete);
        procura(codigos_, c, "edit")->SetColor(frete ? ui::clWhite : ui::clInactiveBorder);
    }
    TabComplementoTransporte->SetTabVisible(frete);
    Habilita(Marca("OBTER_CONTA_DOC_REFERENCIADO"), frete);
    if (!frete && editandoOuInserindo()) ajustaMarca("OBTER_CONTA_DOC_REFERENCIADO", false);
}

void TF_Categoria_Nota_Entrada_Detalhe::obterContasClick() {
    const bool livre = !marcado("OBTER_CONTA_DOC_REFERENCIADO");
    for (const char* c : kFrete) {
        Habilita(Rotulo(c), livre);
        Habilita(procura(codigos_, c, "edit"), livre);
        Habilita(Botao(c), livre);
        Habilita(Descricao(c), livre);
        procura(codigos_, c, "edit")->SetColor(livre ? ui::clWindow : ui::clMenu);
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::meioPagamentoClick() {
    const db::Variant chave = cmb_FORMA_PGTO_SEFAZ->KeyValue();
    const std::string texto = text::Trim(chave.toString());
    const bool outros =
        !texto.empty() && texto.find_first_not_of("0123456789") == std::string::npos && std::stoll(texto) == 99;
    // The viewer mode locked the field: the rule may lock it, never free it.
    HabilitaCampo(edt_DESC_MEIO_PAGAMENTO_SEFAZ,
                  outros && !(SomenteLeitura() && TravadoNoVisualizador(edt_DESC_MEIO_PAGAMENTO_SEFAZ)));
}

void TF_Categoria_Nota_Entrada_Detalhe::contratoDespesaClick() {
    if (!Visible() || !editandoOuInserindo()) return;
    if (marcado("CONTRATO_DESPESA")) {
        linha().FieldByName("CONTRATO_DESPESA").AsInteger(1);
        linha().FieldByName("OBRIGATORIO_ORDEM_COMPRA").AsInteger(0);
        ajustaMarca("OBRIGATORIO_ORDEM_COMPRA", false);
    } else {
        linha().FieldByName("CONTRATO_DESPESA").AsInteger(0);
        linha().FieldByName("OBRIGATORIO_ORDEM_COMPRA").AsInteger(1);
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::relacionarDocumentosClick() {
    const bool exige = marcado("RELACIONAR_DOCUMENTOS");
    const std::pair<const char*, bool> filhos[] = {{"PERMITE_RELACIONAR_ROMANEIO", true},
                                                   {"VALIDA_CANHOTO_APROVACAO_PAGAR", false},
                                                   {"PERMITIR_DIGITACAO_MANUAL", true}};
    for (const auto& [coluna, valor] : filhos) {
        Marca(coluna)->SetVisible(exige);
        ajustaMarca(coluna, exige && valor);
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::permiteRomaneioClick() {
    if (!Visible() || !editandoOuInserindo()) return;
    linha().FieldByName("PERMITE_RELACIONAR_ROMANEIO").AsInteger(marcado("PERMITE_RELACIONAR_ROMANEIO") ? 1 : 0);
}

void TF_Categoria_Nota_Entrada_Detalhe::servicosClick() {
    if (!editandoOuInserindo()) return;
    const bool servicos = marcado("SERVICOS");
    for (const char* c : kFechamentos) {
        Marca(c)->SetVisible(servicos);
        if (servicos) continue;
        linha().FieldByName(c).AsInteger(0);
        ajustaMarca(c, false);
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::fechamentoClick(std::string_view coluna) {
    if (!marcado(coluna)) return;
    for (const char* c : kFechamentos)
        if (c != coluna) ajustaMarca(c, false);
}

void TF_Categoria_Nota_Entrada_Detalhe::naoAtualizaEstoqueClick() {
    const bool naoAtualiza = marcado("ATUALIZA_ESTOQUE_ENTRADA");
    for (const char* c : {"POSSUI_RECEPCAO_FISICA", "POSSUI_RECEPCAO_MATERIAL"}) {
        Marca(c)->Show();
        Habilita(Marca(c), !naoAtualiza);
        if (naoAtualiza) ajustaMarca(c, false);
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::recepcaoClick(std::string_view coluna, std::string_view outra) {
    if (marcado(coluna)) ajustaMarca(outra, false);
}

void TF_Categoria_Nota_Entrada_Detalhe::imprimeNotasClick() {
    const bool imprime = marcado("IMPRIME_NOTA_DEVOLUCAO");
    for (ui::Control* c : {static_cast<ui::Control*>(edt_TIPO_MOVIMENTACAO_CANCELAMENTO),
                           static_cast<ui::Control*>(Botao("TIPO_MOVIMENTACAO_CANCELAMENTO")),
                           static_cast<ui::Control*>(lbl_TIPO_MOVIMENTACAO_CANCELAMENTO)})
        Habilita(c, imprime);
}

void TF_Categoria_Nota_Entrada_Detalhe::nfeEstornoClick() {
    if (!editandoOuInserindo()) return;
    const int valor = marcado("NFE_ESTORNO") ? 1 : 0;
    // Through the boxes, so that their own dependencies follow.
    for (const char* c : {"DEVOLUCAO", "SOLICITAR_BOLETIM_OCORRENCIA"}) {
        Marca(c)->SetChecked(valor == 1);
        linha().FieldByName(c).AsInteger(valor);
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::notaComplementoClick() {
    const bool complemento = marcado("NOTA_COMPLEMENTO");
    lbl_FINALIDADE_EMISSAO->SetVisible(complemento);
    rdg_FINALIDADE_EMISSAO->SetVisible(complemento);
    if (complemento) {
        Habilita(lbl_FINALIDADE_EMISSAO, true);
        Habilita(rdg_FINALIDADE_EMISSAO, true);
    }
    Marca("RESSARCIMENTO_ST")->SetVisible(complemento);
}

void TF_Categoria_Nota_Entrada_Detalhe::importacaoClick() {
    const bool importacao = marcado("IMPORTACAO");
    Habilita(Marca("PORTARIA_CAT108_2013"), importacao);
    Habilita(Marca("POSSUI_REGIME_ESPECIAL"), importacao);
}

void TF_Categoria_Nota_Entrada_Detalhe::regimeEspecialClick() {
    const bool regime = marcado("POSSUI_REGIME_ESPECIAL");
    for (ui::Control* c : {static_cast<ui::Control*>(lbl_REGIME_ESPECIAL),
                           static_cast<ui::Control*>(lbl_CODIGO_MOTIVO_DESONERACAO_ICMS)})
        Habilita(c, regime);
    for (ui::Control* c : {static_cast<ui::Control*>(edt_REGIME_ESPECIAL),
                           static_cast<ui::Control*>(cmb_CODIGO_MOTIVO_DESONERACAO_ICMS)}) {
        Habilita(c, regime);
        c->SetColor(regime ? ui::clWhite : ui::clMenu);
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::notaEnergiaClick() {
    const bool energia = marcado("NOTA_ENERGIA_ELETRICA");
    if (editandoOuInserindo()) linha().FieldByName("NOTA_ENERGIA_ELETRICA").AsInteger(energia ? 1 : 0);
    Habilita(edt_OBSERVACAO_LIVRO_FISCAL, energia);
    edt_OBSERVACAO_LIVRO_FISCAL->SetColor(energia ? ui::clWhite : ui::clMenu);
    db::Field& observacao = linha().FieldByName("OBSERVACAO_LIVRO_FISCAL");
    if (inserindo() && energia && text::Trim(observacao.AsString()).empty())
        observacao.AsString("ENCARGOS E DISTRIBUICAO ENERGIA MERCADO LIVRE");
}

void TF_Categoria_Nota_Entrada_Detalhe::habilitaTipoOrdemServico() {
    if (!inserindo()) return;
    if (marcado("EXIGE_OS_MNT_APLICACAO_DIRETA")) {
        Habilita(rdg_TIPO_OS_APLICACAO_DIRETA, true);
        rdg_TIPO_OS_APLICACAO_DIRETA->Show();
        if (linha().FieldByName("TIPO_OS_APLICACAO_DIRETA").IsNull() && editandoOuInserindo())
            rdg_TIPO_OS_APLICACAO_DIRETA->SetItemIndex(0);
    } else {
        if (editandoOuInserindo()) linha().FieldByName("TIPO_OS_APLICACAO_DIRETA").Clear();
        Habilita(rdg_TIPO_OS_APLICACAO_DIRETA, false);
        rdg_TIPO_OS_APLICACAO_DIRETA->Hide();
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::habilitaApontamentoRetorno() {
    if (!inserindo()) return;
    const bool retorno = marcado("BENEFICIAMENTO_EXTERNO");
    Habilita(Marca("REALIZAR_APONTAMENTO_RET_REM"), retorno);
    if (!retorno) ajustaMarca("REALIZAR_APONTAMENTO_RET_REM", false);
}

void TF_Categoria_Nota_Entrada_Detalhe::verifica_conta_contabil(double codigo_empenho) {
    // 1.
    Q_ContaContabil.Close();
    Q_ContaContabil.ParamByName("codigo_empenho").AsFloat(codigo_empenho);
    Q_ContaContabil.Open();
    // 2.
    ExcluiClausulaIN(0);
    for (Q_ContaContabil.First(); !Q_ContaContabil.Eof(); Q_ContaContabil.Next())
        InsereClausulaIN(0, Q_ContaContabil.FieldByName("CODIGO_CONTA_CONTABIL").AsVariant());
    Q_ContaContabil.First();
    // 3.
    if (!editandoOuInserindo()) linha().Edit();
    // 4.
    if (TotalContaContabil("POSSUI_CENTRO_CUSTO") != 0) {
        Habilita(Botao("OBJETO_CUSTO_FRETE"), true);
        PermiteEdicao(edt_OBJETO_CUSTO_FRETE, true);
    } else {
        linha().FieldByName("OBJETO_CUSTO_FRETE").Clear();
        linha().FieldByName("DESCRICAO_OBJ_CUSTO_FRETE").Clear();
        Habilita(Botao("OBJETO_CUSTO_FRETE"), false);
        PermiteEdicao(edt_OBJETO_CUSTO_FRETE, false);
    }
}

double TF_Categoria_Nota_Entrada_Detalhe::TotalContaContabil(std::string_view coluna) {
    if (!Q_ContaContabil.Active() || Q_ContaContabil.IsEmpty()) return 0;
    const db::Field& f = Q_ContaContabil.FieldByName(std::string(coluna));
    return f.IsNull() ? 0 : f.AsFloat();
}

// ---------------------------------------------------------------------------------------------
// Code lookups and exit checks.

void TF_Categoria_Nota_Entrada_Detalhe::pesquisa(std::string_view coluna) {
    ui::DBEdit* campo = procura(codigos_, coluna, "edit");
    foca(campo);
    db::Query& q = linha();
    auto escolhe = [&](const db::Variant& valor, bool verifica = true) {
        if (valor.isNull()) return;
        q.FieldByName(std::string(coluna)).AsVariant(valor);
        if (verifica) sai(coluna);
    };
    if (coluna == "CODIGO_TIPO_MOVIMENTACAO") {
        escolhe(abrePesquisaA(R"(SELECT codigo_tipo_movimentacao "Código", descricao "Descrição"
  FROM norda_mat.tipo_movimentacao
 WHERE operacao = 'E'
   AND upper(descricao) LIKE :WordSearch
 ORDER BY descricao)"));
    } else if (coluna == "NUMERO_CONTA_CONTABIL") {
        escolhe(abrePesquisaB(R"(SELECT conta "Conta", descricao "Descrição", classificacao "Classificação"
  FROM norda_fis.conta_contabil)"));
    } else if (coluna == "CODIGO_OBJETO_CUSTO") {
        escolhe(abrePesquisaB(R"(SELECT codigo_objeto_custo "Código", descricao "Descrição"
  FROM norda_ger.objeto_custo
 WHERE ativo = 1)"));
    } else if (coluna == "CODIGO_ESPECIE") {
        escolhe(abrePesquisaB(R"(SELECT codigo_especie "Código", descricao "Descrição"
  FROM norda_fin.especie_titulo)",
                              2));
    } else if (coluna == "EMPENHO_FRETE") {
        std::string sql = kSqlEmpenhos;
        if (plano_contas_unificado == 1) sql += kSqlEmpenhosUnificado;
        const db::Variant v = abrePesquisaB(sql);
        if (v.isNull()) return;
        q.FieldByName("EMPENHO_FRETE").AsVariant(v);
        q.FieldByName("DESCRICAO_EMPENHO_FRETE")
            .AsVariant(BuscaValorTabela("Norda_Ger.Empenho", "Descricao", "Codigo_Empenho",
                                        "codigo_grupo_empenho IN (SELECT codigo_grupo_empenho FROM "
                                        "norda_ger.grupo_empenho WHERE tipo IN ('D', 'I'))",
                                        v));
        sai(coluna);
    } else if (coluna == "OBJETO_CUSTO_FRETE") {
        std::string sql = R"(SELECT o.codigo_objeto_custo "Código", o.descricao "Descrição"
  FROM norda_ger.objeto_custo o
 WHERE o.ativo = 1)";
        if (plano_contas_unificado == 1) {
            const db::Field& empenho = q.FieldByName("EMPENHO_FRETE");
            verifica_conta_contabil(empenho.IsNull() ? 0 : empenho.AsFloat());
            if (TotalContaContabil("POSSUI_OBJETO_CUSTO") >= 1)
                sql += R"(
   AND o.codigo_objeto_custo IN (SELECT x.codigo_objeto_custo
                                   FROM norda_fis.conta_contabil_objeto_custo x
                                  WHERE x.codigo_conta_contabil IN (SELECT numero FROM norda.clausula_in WHERE chave = 0)))";
        }
        const db::Variant v = abrePesquisaB(sql);
        if (v.isNull()) return;
        q.FieldByName("OBJETO_CUSTO_FRETE").AsVariant(v);
        q.FieldByName("DESCRICAO_OBJ_CUSTO_FRETE")
            .AsVariant(BuscaValorTabela("Norda_Ger.Objeto_Custo", "Descricao", "Codigo_Objeto_Custo", "ativo = 1", v));
    } else if (coluna == "TIPO_MOVIMENTACAO_CANCELAMENTO") {
        escolhe(abrePesquisaB(R"(SELECT codigo_tipo_movimentacao "Código", descricao "Descrição"
  FROM norda_mat.tipo_movimentacao
 WHERE operacao = 'S')"));
    } else if (coluna == "CODIGO_MODELO_DOCUMENTO") {
        const db::Variant v = abrePesquisaA(R"(SELECT codigo "Codigo", descricao "Descricao"
  FROM norda_fis.modelo_documento_efd
 WHERE upper(descricao) LIKE :WordSearch
 ORDER BY codigo)");
        escolhe(v.isNull() ? v : db::Variant(v.toString()));
    } else if (coluna == "ID_LAYOUT_NOTA_FISCAL") {
        escolhe(abrePesquisaA(R"(SELECT id_layout_nota_fiscal "Código", descricao "Nome"
  FROM norda_fis.layout_nota_fiscal
 WHERE upper(descricao) LIKE :WordSearch
 ORDER BY descricao)"));
    } else if (coluna == "CODIGO_MODALIDADE_TRANSPORTE") {
        const db::Variant v = abrePesquisaA(R"(SELECT codigo_modalidade_transporte "Código", descricao "Descrição"
  FROM norda_mat.modalidade_transporte
 WHERE upper(descricao) LIKE :WordSearch
 ORDER BY descricao)");
        escolhe(v.isNull() ? v : db::Variant(v.toString()));
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::sai(std::string_view coluna) {
    if (coluna == "CODIGO_TIPO_MOVIMENTACAO") saiTipoMovimentacao();
    if (coluna == "NUMERO_CONTA_CONTABIL") saiContaContabil();
    if (coluna == "CODIGO_OBJETO_CUSTO") saiObjetoCusto();
    if (coluna == "CODIGO_ESPECIE") saiEspecieTitulo();
    if (coluna == "EMPENHO_FRETE") saiEmpenhoFrete();
    if (coluna == "OBJETO_CUSTO_FRETE") saiObjetoCustoFrete();
    if (coluna == "TIPO_MOVIMENTACAO_CANCELAMENTO") saiTipoMovimentacaoCancelamento();
    if (coluna == "CODIGO_MODELO_DOCUMENTO") saiModeloDocumento();
    if (coluna == "ID_LAYOUT_NOTA_FISCAL") saiLayoutNotaFiscal();
    if (coluna == "CODIGO_MODALIDADE_TRANSPORTE") saiModalidadeTransporte();
}

void TF_Categoria_Nota_Entrada_Detalhe::saiTipoMovimentacao() {
    const db::Field& codigo = linha().FieldByName("CODIGO_TIPO_MOVIMENTACAO");
    if (codigo.IsNull()) return;
    const db::Variant d = BuscaValorTabela("Norda_Mat.Tipo_Movimentacao", "Descricao", "codigo_tipo_movimentacao",
                                           "operacao = 'E'", codigo.AsVariant());
    linha().FieldByName("DESCRICAO_MOVIMENTACAO").AsVariant(d);
    if (!d.isNull()) return;
    avisa("Tipo de Movimentação não cadastrada ou não é do tipo Entrada!");
    foca(edt_CODIGO_TIPO_MOVIMENTACAO);
}

void TF_Categoria_Nota_Entrada_Detalhe::saiContaContabil() {
    const db::Field& conta = linha().FieldByName("NUMERO_CONTA_CONTABIL");
    linha()
        .FieldByName("DESCRICAO_CONTA_CONTABIL")
        .AsVariant(conta.IsNull()
                       ? db::Variant()
                       : BuscaValorTabela("Norda_Fis.Conta_Contabil", "Descricao", "Conta", "", conta.AsVariant()));
}

void TF_Categoria_Nota_Entrada_Detalhe::saiObjetoCusto() {
    const db::Field& codigo = linha().FieldByName("CODIGO_OBJETO_CUSTO");
    linha()
        .FieldByName("DESCRICAO_OBJETO_CUSTO")
        .AsVariant(codigo.IsNull() ? db::Variant()
                                   : BuscaValorTabela("Norda_Ger.objeto_custo", "Descricao", "codigo_objeto_custo", "",
                                                      codigo.AsVariant()));
}

void TF_Categoria_Nota_Entrada_Detalhe::saiEspecieTitulo() {
    db::Query& q = linha();
    const std::string codigo = q.FieldByName("CODIGO_ESPECIE").AsString();
    if (codigo.empty()) {
        q.FieldByName("DESCRICAO_ESPECIE_TITULO").Clear();
        q.FieldByName("SEQUENCIAL_ESPECIE_TITULO").Clear();
        return;
    }
    const db::Variant d =
        BuscaValorTabela("Norda_Fin.Especie_Titulo", "Descricao", "codigo_especie", "", db::Variant(codigo));
    if (d.isNull()) {
        avisa("Espécie Título Inválida ou não Cadastrada no Sistema!");
        foca(edtEspecieTitulo);
        q.FieldByName("DESCRICAO_ESPECIE_TITULO").Clear();
        q.FieldByName("SEQUENCIAL_ESPECIE_TITULO").Clear();
        return;
    }
    q.FieldByName("DESCRICAO_ESPECIE_TITULO").AsVariant(d);
    q.FieldByName("SEQUENCIAL_ESPECIE_TITULO")
        .AsVariant(BuscaValorTabela("Norda_Fin.Especie_Titulo", "Sequencial_Especie_Titulo", "codigo_especie", "",
                                    db::Variant(codigo)));
}

void TF_Categoria_Nota_Entrada_Detalhe::saiEmpenhoFrete() {
    db::Query& q = linha();
    const db::Field& empenho = q.FieldByName("EMPENHO_FRETE");
    if (empenho.IsNull() || text::Trim(empenho.AsString()).empty()) {
        q.FieldByName("DESCRICAO_EMPENHO_FRETE").Clear();
        return;
    }
    if (plano_contas_unificado == 1) verifica_conta_contabil(empenho.AsFloat());
    db::Query e("Data_Base");
    e.SQL = R"(SELECT e.descricao AS DESCRICAO, e.ativo AS ATIVO, e.tipo_empenho_financeiro AS TIPO_EMPENHO_FINANCEIRO,
       g.tipo AS TIPO
  FROM norda_ger.empenho e
  LEFT JOIN norda_ger.grupo_empenho g ON g.codigo_grupo_empenho = e.codigo_grupo_empenho
 WHERE e.codigo_empenho = :codigo_empenho)";
    e.ParamByName("codigo_empenho").AsVariant(empenho.AsVariant());
    e.Open();
    const char* erro = nullptr;
    if (e.IsEmpty())
        erro = "Empenho não encontrado!";
    else if (e.FieldByName("ATIVO").AsFloat() == 0)
        erro = "Empenho não ativado!";
    else if (e.FieldByName("TIPO_EMPENHO_FINANCEIRO").AsFloat() == 0)
        erro = "Empenho deve ser do tipo Financeiro!";
    else if (e.FieldByName("TIPO").AsString() != "D" && e.FieldByName("TIPO").AsString() != "I")
        erro = "Empenho deve pertencer a um grupo \"Despesas\" ou \"Não Operacionais\"!";
    if (erro) {
        caixa(erro, kAdvertencia);
        foca(edt_EMPENHO_FRETE);
        return;
    }
    q.FieldByName("DESCRICAO_EMPENHO_FRETE").AsVariant(e.FieldByName("DESCRICAO").AsVariant());
}

void TF_Categoria_Nota_Entrada_Detalhe::saiObjetoCustoFrete() {
    db::Query& q = linha();
    const db::Field& objeto = q.FieldByName("OBJETO_CUSTO_FRETE");
    if (objeto.IsNull() || text::Trim(objeto.AsString()).empty()) {
        q.FieldByName("DESCRICAO_OBJ_CUSTO_FRETE").Clear();
        return;
    }
    db::Query o("Data_Base");
    o.SQL =
        "SELECT descricao AS DESCRICAO, ativo AS ATIVO FROM norda_ger.objeto_custo WHERE codigo_objeto_custo = :codigo";
    o.ParamByName("codigo").AsVariant(objeto.AsVariant());
    o.Open();
    if (o.IsEmpty() || o.FieldByName("ATIVO").AsFloat() != 1) {
        caixa(o.IsEmpty() ? "\"Objeto de Custo\" não encontrado!" : "\"Objeto de Custo\" não ativado!", kAdvertencia);
        foca(edt_OBJETO_CUSTO_FRETE);
        return;
    }
    q.FieldByName("DESCRICAO_OBJ_CUSTO_FRETE").AsVariant(o.FieldByName("DESCRICAO").AsVariant());
}

void TF_Categoria_Nota_Entrada_Detalhe::saiTipoMovimentacaoCancelamento() {
    db::Query& q = linha();
    const db::Field& codigo = q.FieldByName("TIPO_MOVIMENTACAO_CANCELAMENTO");
    if (text::Trim(codigo.AsString()).empty()) {
        q.FieldByName("DESCRICAO_TP_MOV_CANCELAMENTO").Clear();
        return;
    }
    const db::Variant d = BuscaValorTabela("Norda_Mat.Tipo_Movimentacao", "Descricao", "codigo_tipo_movimentacao",
                                           "operacao = 'S'", codigo.AsVariant());
    q.FieldByName("DESCRICAO_TP_MOV_CANCELAMENTO").AsVariant(d);
    if (!d.isNull()) return;
    caixa("Tipo de Movimentação não cadastrado ou a operação não está configurada como Saída", kAtencao);
    foca(edt_TIPO_MOVIMENTACAO_CANCELAMENTO);
}

void TF_Categoria_Nota_Entrada_Detalhe::saiModeloDocumento() {
    db::Query& q = linha();
    const db::Field& codigo = q.FieldByName("CODIGO_MODELO_DOCUMENTO");
    if (codigo.IsNull()) return;
    q.FieldByName("DESCRICAO_MODELO_DOCUMENTO")
        .AsVariant(BuscaValorTabela("norda_fis.modelo_documento_efd", "Descricao", "Codigo", "", codigo.AsVariant()));
    q.FieldByName("ID_MODELO_DOCUMENTO_EFD")
        .AsVariant(BuscaValorTabela("norda_fis.modelo_documento_efd", "id_modelo_documento_efd", "Codigo", "",
                                    codigo.AsVariant()));
}

void TF_Categoria_Nota_Entrada_Detalhe::saiLayoutNotaFiscal() {
    db::Query& q = linha();
    const db::Field& codigo = q.FieldByName("ID_LAYOUT_NOTA_FISCAL");
    if (codigo.IsNull()) return;
    const db::Variant d =
        BuscaValorTabela("norda_fis.layout_nota_fiscal", "descricao", "id_layout_nota_fiscal", "", codigo.AsVariant());
    q.FieldByName("DESC_LAYOUT_NOTA_FISCAL").AsVariant(d);
    if (!d.isNull()) return;
    caixa("Layout não Encontrado!", kAtencao);
    foca(edt_ID_LAYOUT_NOTA_FISCAL);
}

void TF_Categoria_Nota_Entrada_Detalhe::saiModalidadeTransporte() {
    db::Query& q = linha();
    const std::string codigo = text::Trim(q.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").AsString());
    if (codigo.empty()) {
        q.FieldByName("ID_MODALIDADE_TRANSPORTE").Clear();
        q.FieldByName("DESCRICAO_MODALIDADE_TRANSP").Clear();
        return;
    }
    db::Query m("Data_Base");
    // Compared as text: a typed code that is no number is simply not found.
    m.SQL = R"(SELECT id_modalidade_transporte AS ID_MODALIDADE_TRANSPORTE, descricao AS DESCRICAO_MODALIDADE_TRANSP
  FROM norda_mat.modalidade_transporte
 WHERE codigo_modalidade_transporte::text = :codigo)";
    m.ParamByName("codigo").AsString(q.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").AsString());
    m.Open();
    if (m.IsEmpty()) {
        avisa("Modalidade de Transporte não encontrada!");
        foca(edt_CODIGO_MODALIDADE_TRANSPORTE);
        ui::Abort();
    }
    q.FieldByName("ID_MODALIDADE_TRANSPORTE").AsVariant(m.FieldByName("ID_MODALIDADE_TRANSPORTE").AsVariant());
    q.FieldByName("DESCRICAO_MODALIDADE_TRANSP").AsVariant(m.FieldByName("DESCRICAO_MODALIDADE_TRANSP").AsVariant());
}
