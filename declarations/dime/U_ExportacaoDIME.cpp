#include "declarations/dime/U_ExportacaoDIME.h"

#include "declarations/dime/FontesDIME.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/text/Format.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <stdexcept>
#include <utility>

TF_ExportacaoDIME* F_ExportacaoDIME = nullptr;

namespace {

using declaracoes::Campo;
using declaracoes::Registro;
using text::Decimal;
using text::FixedFormat;

const FixedFormat kA17 = FixedFormat::cents(17, 15);
const FixedFormat kValorLista = FixedFormat::pattern("0################");

Campo valor(const char* nome) {
    return {nome, kA17};
}
Campo digito(const char* nome) {
    return {nome, FixedFormat::number(1)};
}

const Registro R20{"20",
                   {{"CPF_CONTADOR", FixedFormat::zeroLeft(11)},
                    {"NOME_CONTADOR", FixedFormat::text(50)},
                    {"DATA_HORA_GERACAO", FixedFormat::zeroLeft(14)}}};

const Registro R21{"21",
                   {{"INSCRICAO_ESTADUAL", FixedFormat::zeroLeft(9)},
                    {"RAZAO_SOCIAL", FixedFormat::text(50)},
                    {"PERIODO_REFERENCIA", FixedFormat::text(6)},
                    digito("TIPO_DECLARACAO"),
                    digito("REGIME_APURACAO"),
                    digito("PORTE_EMPRESA"),
                    digito("APURACAO_CONSOLIDADA"),
                    digito("APURACAO_CENTRALIZADA"),
                    digito("TRANSFERENCIA_CREDITO"),
                    digito("CREDITOS_PRESUMIDOS"),
                    digito("CREDITOS_INCENTIVOS_FISCAIS"),
                    digito("MOVIMENTO"),
                    digito("SUBSTITUTO_TRIBUTARIO"),
                    digito("ESCRITA_CONTABIL"),
                    {"QUANTIDADE_TRABALHADORES", FixedFormat::number(5)}},
                   81};

const Registro R22{"22",
                   {{"CODIGO_NATUREZA_OPERACAO", FixedFormat::number(5)}, valor("VALOR_CONTABIL"),
                    valor("BASE_CALCULO"), valor("IMPOSTO_CREDITADO"), valor("ISENTAS"), valor("OUTRAS"),
                    valor("BASE_CALCULO_IMPOSTO_RETIDO"), valor("IMPOSTO_RETIDO"), valor("DIFERENCA_ALIQUOTA")},
                   141};
const Registro R23{"23",
                   {{"CFOP", FixedFormat::number(5)}, valor("VALOR_CONTABIL"), valor("BASE_CALCULO"),
                    valor("IMPOSTO_DEBITADO"), valor("ISENTAS"), valor("OUTRAS"),
                    valor("BASE_CALCULO_IMPOSTO_RETIDO"), valor("IMPOSTO_RETIDO"), valor("RESERVADO")},
                   141};

const Registro R49{"49",
                   {{"SIGLA_ESTADO", FixedFormat::text(2)}, valor("VALOR_CONTABIL"), valor("VALOR_BASE_CALCULO"),
                    valor("VALOR_OUTRAS"), valor("VALOR_SUBST_TRIB_PETR_ENERGIA"), valor("VALOR_SUBST_OUTROS_PROD")}};
const Registro R49Total{"49",
                        {valor("TOTAL_VALOR_CONTABIL"), valor("TOTAL_VALOR_BASE_CALCULO"), valor("TOTAL_VALOR_OUTRAS"),
                         valor("TOTAL_VALOR_ST_PETR_ENERGIA"), valor("TOTAL_VALOR_SUBST_OUTROS_PROD")}};
const Registro R50{"50",
                   {{"SIGLA_ESTADO", FixedFormat::text(2)}, valor("VALOR_CONTABIL_NAO_CONTR"),
                    valor("VALOR_CONTABIL_CONTR"), valor("BASE_CALCULO_NAO_CONTR"), valor("BASE_CALCULO_CONTR"),
                    valor("OUTRAS"), valor("ICMSST")}};
const Registro R50Total{"50",
                        {valor("TOTAL_VALOR_CONT_NAO_CONTR"), valor("TOTAL_VALOR_CONTABIL_CONTR"),
                         valor("TOTAL_BASE_CALCULO_NAO_CONTR"), valor("TOTAL_BASE_CALCULO_CONTR"),
                         valor("TOTAL_OUTRAS"), valor("TOTAL_ICMSST")}};

// The clerk's lists, with the patterns of their numbers.
const Registro R33{"33",
                   {{"ORIGEM", FixedFormat::pattern("#")},
                    {"CODIGO_RECEITA", FixedFormat::pattern("0###")},
                    {"DATA", FixedFormat::variable()},
                    {"VALOR", kValorLista},
                    {"CLASSE", FixedFormat::pattern("0####")},
                    {"ACORDO", FixedFormat::pattern("0##############")}}};
const Registro R46{"46",
                   {{"SEQUENCIA", FixedFormat::pattern("0##")},
                    {"IDENT_COD_REG", FixedFormat::pattern("0##############")},
                    {"VALOR", kValorLista},
                    {"ORIGEM", FixedFormat::pattern("0#")}}};
const Registro R47{"47", {{"COD_MUNICIPIO", FixedFormat::pattern("0####")}, {"VALOR_COMPRA", kValorLista}}};
const Registro R80{"80", {{"ITEM", FixedFormat::pattern("0##")}, {"CONTEUDO", kValorLista}}};
const Registro R98{"98", {{"LINHAS", FixedFormat::pattern("0####")}}};

const Decimal kCem("100");

// A number of a list's cell; an empty cell counts as 0.
Decimal numero(db::Query& q, const char* campo) {
    const db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? Decimal() : f.AsDecimal();
}

// Adds an amount rounded to a ten-thousandth, as the lists' totals are kept.
void acumula(Decimal& total, const Decimal& valor) {
    total = total + text::round(valor, 4);
}

// Moving to the first row posts a row still being edited, or drops a new row left untouched.
void assenta(db::Query& q) {
    if (!q.Active()) return;
    if (q.State() == db::DataSetState::Insert && !ExisteAlteracao(&q))
        q.Cancel();
    else if (q.State() != db::DataSetState::Browse)
        q.Post();
    q.First();
}

bool temLinhas(db::Query& q) {
    return q.Active() && q.RecordCount() > 0;
}

struct ItemCatalogo {
    int id;
    const char* ds;
};

const std::vector<ItemCatalogo>& catalogo(int quadro) {
    static const std::vector<ItemCatalogo> q80{{10, "Resumo no inicio de exercicio"},
                                               {20, "Estoque no fim do exercicio "},
                                               {30, "Receita de vendas o serviços "}};
    static const std::vector<ItemCatalogo> q81{{110, "(=) Circulante"},
                                               {111, "(+) Disponibilidades"},
                                               {113, "(+) Contas a Receber do Circulante"},
                                               {121, "(+) Estoque de Mercadorias e Matéria-Prima"},
                                               {123, "(+) Outros Estoques"},
                                               {128, "(+) Outras Contas do Ativo Circulante"},
                                               {130, "(=) Realizável a longo prazo"},
                                               {131, "(+) Contas a Receber do Realizável"},
                                               {148, "(+) Outras Contas do Realizável"},
                                               {150, "(=) Permanente"},
                                               {151, "(+) Investimentos"},
                                               {155, "(+) Imobilizado (Líquido)"},
                                               {157, "(+) Diferido"},
                                               {199, "(=) Total Geral do Ativo"}};
    static const std::vector<ItemCatalogo> q82{{210, "(=) Circulante"},
                                               {211, "(+) Fornecedores"},
                                               {213, "(+) Empréstimos e Financiamentos"},
                                               {215, "(+) Outras Contas do Passivo Circulante"},
                                               {230, "(=) Exigível a Longo Prazo"},
                                               {240, "(=) Resultados de Exercícios Futuros"},
                                               {269, "(=) Passivo a Descoberto"},
                                               {270, "(=) Patrimônio Líquido"},
                                               {271, "(+) Capital Social"},
                                               {278, "(+) Outras Contas do Patrimônio Líquido"},
                                               {279, "(-) Outras Contas do Patrimônio Líquido (de valor negativo)"},
                                               {299, "(=) Total Geral do Passivo"}};
    static const std::vector<ItemCatalogo> q83{
        {310, "(+) Receita Bruta Vendas/Serviços"},
        {311, "(-) Deduções da Receita Bruta"},
        {320, "(=) Receita Líquida Vendas/Serviços"},
        {323, "(-) Custo da Mercadoria ou Produtos Vendida(os) ou dos Serviços Prestados"},
        {330, "(=) Lucro Bruto"},
        {331, "(=) Prejuízo Bruto"},
        {333, "(+) Outras Receitas Operacionais"},
        {335, "(-) Despesas Operacionais"},
        {340, "(=) Lucro Operacional"},
        {341, "(=) Prejuízo Operacional"},
        {343, "(+) Receitas não Operacionais"},
        {345, "(-) Despesas não Operacionais"},
        {350, "(=) Resultado antes do I.R. e da Contribuição Social"},
        {351, "(=) Resultado Negativo antes do I.R. e da Contribuição Social"},
        {353, "(-) Provisão para o I.R. e para a Contribuição Social"},
        {360, "(=) Resultado após o I.R. e a Contribuição Social"},
        {361, "(=) Resultado Negativo após o I.R. e a Contribuição Social"},
        {363, "(-) Participações e Contribuições"},
        {398, "(=) Prejuízo do Exercício"},
        {399, "(=) Lucro do Exercício"}};
    static const std::vector<ItemCatalogo> q84{{411, "(+) Pró-Labore"},
                                               {412, "(+) Comissões, Salários, Ordenados"},
                                               {431, "(+) Combustíveis e Lubrificantes"},
                                               {421, "(+) Encargos Sociais"},
                                               {422, "(+) Tributos Federais"},
                                               {423, "(+) Tributos Estaduais"},
                                               {424, "(+) Tributos Municipais"},
                                               {432, "(+) Água e Telefone"},
                                               {433, "(+) Energia Elétrica"},
                                               {441, "(+) Aluguéis"},
                                               {451, "(+) Serviços Profissionais"},
                                               {442, "(+) Seguros"},
                                               {443, "(+) Fretes e Carretos"},
                                               {461, "(+) Despesas Financeiras"},
                                               {498, "(+) Outras Despesas"},
                                               {499, "(=) Total"}};
    switch (quadro) {
    case 80:
        return q80;
    case 81:
        return q81;
    case 82:
        return q82;
    case 83:
        return q83;
    default:
        return q84;
    }
}

// The rows of a list exist only in memory: its writing statements are comments.
const char* kSomenteMemoria = "/* the rows of the clerk's lists stay in memory */";

} // namespace

TF_ExportacaoDIME::TF_ExportacaoDIME(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao,
                                     text::DateTime dataInicial, text::DateTime /*dataFinal*/,
                                     const std::string& caminhoArquivo)
    : TF_Print_Form5(AOwner, "F_ExportacaoDIME") {
    // The declared month is always the calendar month of the first day.
    const text::DateParts inicio = text::splitDateTime(dataInicial);
    v_CodigoEmpresa = CodigoEmpresa;
    v_idApuracaoIcms = IdApuracao;
    v_Ano = inicio.year;
    v_Mes = inicio.month;
    v_caminhoArquivo = text::Trim(caminhoArquivo);
    monta();
}

TF_ExportacaoDIME::Lista TF_ExportacaoDIME::montaLista(ui::PageControl* paginas, const char* nome, const char* titulo,
                                                       db::Query& query, db::DataSource& fonte) {
    Lista l;
    l.query = &query;
    l.aba = new ui::TabSheet(paginas, std::string("TabSheet_") + nome, titulo);
    query.CachedUpdates = true;
    query.UpdateObject = &Upd_Listas;
    fonte.SetDataSet(&query);
    l.grade = new ui::DBGrid(l.aba, std::string("DBGrid_") + nome);
    l.grade->SetDataSource(&fonte);
    l.grade->SetEditing(true);
    l.grade->SetBounds(4, 4, 740, 156);
    auto botao = [&](const char* sufixo, const char* legenda, const char* dica, int top) {
        auto* b = new ui::SpeedButton(l.aba, std::string("B_") + sufixo + nome, legenda, dica);
        b->SetBounds(756, top, 100, 24);
        return b;
    };
    l.insere = botao("Insere", "Inserir", "Inserir um registro", 4);
    l.grava = botao("Grava", "Gravar", "Gravar o registro", 32);
    l.exclui = botao("Exclui", "Excluir", "Excluir o registro", 60);
    db::Query* q = &query;
    ui::on(l.insere->OnClick, this, [q](ui::Object*) {
        if (q->Active()) q->Append();
    });
    ui::on(l.grava->OnClick, this, [q](ui::Object*) {
        if (q->Active() && q->State() != db::DataSetState::Browse) q->Post();
    });
    ui::on(l.exclui->OnClick, this, [q](ui::Object*) {
        if (!q->Active()) return;
        if (q->State() == db::DataSetState::Insert)
            q->Cancel();
        else if (!q->IsEmpty())
            q->Delete();
    });
    return l;
}

void TF_ExportacaoDIME::monta() {
    SetCaption("Declaração de Informações do ICMS e Movimento Econômico");
    SetWidth(920);
    SetHeight(700);
    B_Visualiza->SetCaption("&Gerar Arquivo");
    B_Visualiza->SetHint("Gerar o arquivo DIME");
    B_Imprime->Hide();
    ToolBar1->SetButtonWidth(96);

    auto grupo = [](QWidget* pai, const char* nome, const char* titulo, std::vector<std::string> itens, int indice,
                    int left, int top, int width, int height) {
        auto* g = new ui::RadioGroup(pai, nome, titulo);
        g->SetItems(itens);
        g->SetItemIndex(indice);
        g->SetBounds(left, top, width, height);
        return g;
    };
    // A choice the clerk cannot make stays in the group, greyed.
    auto travaItens = [](ui::RadioGroup* g, std::initializer_list<int> itens) {
        for (int i : itens)
            g->Button(i)->setEnabled(false);
    };

    Panel1 = new ui::Panel(this, "Panel1");
    Panel1->SetBounds(0, 40, 920, 112);
    Panel1->SetAlign(ui::Align::Top);
    Label1 = new ui::Label(Panel1, "Label1", "Tipo");
    Label1->SetLeft(8);
    Label1->SetTop(10);
    CheckBox1 = new ui::CheckBox(Panel1, "CheckBox1", "Declaração ICMS");
    CheckBox1->SetBounds(24, 8, 200, 17);
    CheckBox1->SetChecked(true);
    CheckBox1->SetEnabled(false);
    CheckBox1->Hide();
    CheckBox2 = new ui::CheckBox(Panel1, "CheckBox2", "Declaração Complementar Anual");
    CheckBox2->SetBounds(24, 30, 202, 17);
    RG_TipoDeclaracao = grupo(Panel1, "RG_TipoDeclaracao", "Tipo de Declaração",
                              {"1 - Normal", "2 - Encerramento de Atividades", "3 - Saída do Regime de Estimativa Fiscal"},
                              0, 230, 4, 284, 104);
    travaItens(RG_TipoDeclaracao, {1, 2});
    RG_TipoDeclaracao->SetEnabled(false);
    RG_RegimeApuracao = grupo(Panel1, "RG_RegimeApuracao", "Regime de Apuração",
                              {"2 - Normal", "3 - Estimativa Fiscal", "7 - Bares, Restaurantes e Similares",
                               "9 - Produtor Primário (Se o Declarante tiver inscrição no CPP)"},
                              0, 518, 4, 396, 104);
    travaItens(RG_RegimeApuracao, {1, 2, 3});
    RG_RegimeApuracao->SetEnabled(false);

    ProgressBar1 = new ui::ProgressBar(this, "ProgressBar1");
    ProgressBar1->SetBounds(0, 680, 920, 18);
    ProgressBar1->SetAlign(ui::Align::Bottom);
    ProgressBar1->SetPosition(0);

    PageControl1 = new ui::PageControl(this, "PageControl1");
    PageControl1->SetAlign(ui::Align::Client);
    TabSheet1 = new ui::TabSheet(PageControl1, "TabSheet1", "Declaração de ICMS");
    TabSheet2 = new ui::TabSheet(PageControl1, "TabSheet2", "Declaração Complementar Anual");

    RG_PorteEmpresa = grupo(TabSheet1, "RG_PorteEmpresa", "Porte Empresa",
                            {"1 - MicroEmpresa", "2 - Empresa de Pequeno Porte", "3 - Normal", "9 - Produtor Primário"},
                            2, 8, 4, 290, 96);
    RG_ApuracaoConsolidada = grupo(TabSheet1, "RG_ApuracaoConsolidada", "Apuração Consolidada",
                                   {"1 - Não é Apuração Consolidada", "2- É Estabelecimento Consolidador",
                                    "3 - Estabelecimento Consolidado"},
                                   0, 304, 4, 290, 96);
    RG_TransferenciaCredito =
        grupo(TabSheet1, "RG_TransferenciaCredito", "Transferência Créditos no Período",
              {"1 - Não Transferiu nem Recebeu Créditos", "2- Transferiu Créditos", "3 -Recebeu Créditos",
               "4 -Transferiu e Recebeu Créditos"},
              0, 600, 4, 290, 96);
    RG_CreditosIncentivosFiscais = grupo(TabSheet1, "RG_CreditosIncentivosFiscais",
                                         "Tem Créditos por Incentivos Fiscais",
                                         {"1 - Sim", "2- Não", "3 -Informação Desnecessária"}, 2, 8, 104, 290, 78);
    RG_Movimento = grupo(TabSheet1, "RG_Movimento", "Movimento",
                         {"1- Sem Movimento e Sem Saldos", "2- Sem Movimento e Com Saldos", "3- Com Movimento"}, 2,
                         304, 104, 290, 78);
    RG_SubstitutoTributario = grupo(TabSheet1, "RG_SubstitutoTributario", "Substituto Tributário",
                                    {"1 - Sim", "2- Não", "3 -Substituto Solidário"}, 0, 600, 104, 290, 78);
    RG_EscritaContabil = grupo(TabSheet1, "RG_EscritaContabil", "Escrita Contábil",
                               {"1 - Sim é Estabelecimento Principal", "2- Não",
                                "3 -Sim, dados informados no Estabelecimento Principal"},
                               0, 8, 186, 386, 78);
    RG_CreditosPresumidos =
        grupo(TabSheet1, "RG_CreditosPresumidos", "Tem Créditos Presumidos", {"Sim", "Não"}, 1, 400, 186, 194, 78);
    Label2 = new ui::Label(TabSheet1, "Label2", "Quantidade de Trabalhadores");
    Label2->SetLeft(600);
    Label2->SetTop(196);
    SE_QuantidadeTrabalhadores = new ui::SpinEdit(TabSheet1, "SE_QuantidadeTrabalhadores");
    SE_QuantidadeTrabalhadores->SetMinValue(1);
    SE_QuantidadeTrabalhadores->SetMaxValue(99999);
    SE_QuantidadeTrabalhadores->SetValue(1);
    SE_QuantidadeTrabalhadores->SetBounds(600, 214, 90, 22);

    PageControl2 = new ui::PageControl(TabSheet1, "PageControl2");
    PageControl2->SetBounds(8, 270, 882, 196);
    Quadro12 = montaLista(PageControl2, "Quadro12", "Quadro 12", Q_Tipo33, DS_Tipo33);
    Quadro46 = montaLista(PageControl2, "Quadro46", "Quadro 46", Q_Tipo46, DS_Tipo46);
    Quadro47 = montaLista(PageControl2, "Quadro47", "Quadro 47", Q_Tipo47, DS_Tipo47);

    PageControl3 = new ui::PageControl(TabSheet2, "PageControl3");
    PageControl3->SetBounds(8, 8, 882, 300);
    db::DataSource* fontes[] = {&DS_Tipo80, &DS_Tipo81, &DS_Tipo82, &DS_Tipo83, &DS_Tipo84};
    for (int i = 0; i < 5; ++i) {
        const std::string quadro = std::to_string(80 + i);
        Quadros80a84[static_cast<std::size_t>(i)] = montaLista(PageControl3, ("Quadro" + quadro).c_str(),
                                                               ("Quadro " + quadro).c_str(), listaComplemento(80 + i),
                                                               *fontes[i]);
        Quadros80a84[static_cast<std::size_t>(i)].grade->SetBounds(4, 4, 740, 256);
    }

    Upd_Listas.ModifySQL.SetText(kSomenteMemoria);
    Upd_Listas.InsertSQL.SetText(kSomenteMemoria);
    Upd_Listas.DeleteSQL.SetText(kSomenteMemoria);

    Q_Tipo33.Name = "Q_Tipo33";
    Q_Tipo33.SQL.SetText("SELECT CAST(NULL AS numeric) AS origem, CAST(NULL AS numeric) AS codigo_receita,"
                         " CAST(NULL AS varchar(10)) AS data, CAST(NULL AS numeric) AS valor,"
                         " CAST(NULL AS numeric) AS classe, CAST(NULL AS numeric) AS acordo WHERE 1 = 0");
    Q_Tipo33.AfterOpen = [this](db::Query& q) { Q_Tipo33AfterOpen(q); };
    Q_Tipo46.Name = "Q_Tipo46";
    Q_Tipo46.SQL.SetText("SELECT CAST(NULL AS numeric) AS ident_cod_reg, CAST(NULL AS numeric) AS valor,"
                         " CAST(NULL AS numeric) AS origem WHERE 1 = 0");
    Q_Tipo47.Name = "Q_Tipo47";
    Q_Tipo47.SQL.SetText("SELECT CAST(NULL AS numeric) AS cod_municipio, CAST(NULL AS numeric) AS valor_compra"
                         " WHERE 1 = 0");
    for (int quadro = 80; quadro <= 84; ++quadro) {
        db::Query& q = listaComplemento(quadro);
        q.Name = "Q_Tipo" + std::to_string(quadro);
        q.SQL.SetText("SELECT CAST(NULL AS numeric) AS item, CAST(NULL AS numeric) AS conteudo WHERE 1 = 0");
    }
    Query1.Name = "Query1";
    Query1.CachedUpdates = true;
    Query1.UpdateObject = &Upd_Listas;
    Query1.SQL.SetText("SELECT CAST(NULL AS numeric) AS id, CAST(NULL AS varchar(73)) AS ds WHERE 1 = 0");

    auto coluna = [](const Lista& l, const char* campo, const char* titulo, int largura, const char* formato = "") {
        ui::Column* c = l.grade->CreateColumn(std::string(l.grade->Name()) + campo, campo, titulo, largura);
        if (*formato) c->SetDisplayFormat(formato);
        return c;
    };
    coluna(Quadro12, "ORIGEM", "Origem", 60);
    coluna(Quadro12, "CODIGO_RECEITA", "Receita", 70);
    coluna(Quadro12, "DATA", "Vencimento", 90);
    coluna(Quadro12, "VALOR", "Valor", 120, "###,###0.00");
    coluna(Quadro12, "CLASSE", "Classe", 70);
    coluna(Quadro12, "ACORDO", "Nº Acordo", 140);
    coluna(Quadro46, "IDENT_COD_REG", "Identificação Regime Especial", 200);
    coluna(Quadro46, "VALOR", "Valor", 120, "###,###0.00");
    coluna(Quadro46, "ORIGEM", "Origem", 70);
    coluna(Quadro47, "COD_MUNICIPIO", "Código Municipio", 120);
    coluna(Quadro47, "VALOR_COMPRA", "Valor Compra", 140, "###,###0.00");
    for (const Lista& l : Quadros80a84) {
        coluna(l, "ITEM", "Item", 60, "0##");
        ui::Column* ds = coluna(l, "DS", "Descricao", 380);
        ds->SetReadOnly(true);
        // The description of the row's item in the catalogue of the quadro shown; none for a code
        // outside it.
        ds->OnGetDisplayText = [this, q = l.query](ui::Column&, int row, std::string& texto) {
            texto.clear();
            if (!Query1.Active() || !q->Active()) return;
            const db::Variant& item = q->CellValue(row, q->FieldByName("ITEM").Index());
            if (item.isNull()) return;
            const int id = Query1.FieldByName("ID").Index(), descricao = Query1.FieldByName("DS").Index();
            for (int r = 0; r < Query1.RecordCount(); ++r)
                if (Query1.CellValue(r, id).toDecimal() == item.toDecimal()) {
                    texto = Query1.CellText(r, descricao);
                    return;
                }
        };
        coluna(l, "CONTEUDO", "Contéudo", 130, "###,###0.00");
    }

    ui::on(CheckBox1->OnClick, this, &TF_ExportacaoDIME::CheckBox1Click);
    ui::on(CheckBox2->OnClick, this, &TF_ExportacaoDIME::CheckBox2Click);
    ui::on(PageControl3->OnChange, this, &TF_ExportacaoDIME::PageControl3Change);
}

db::Query& TF_ExportacaoDIME::listaComplemento(int quadro) {
    switch (quadro) {
    case 80:
        return Q_Tipo80;
    case 81:
        return Q_Tipo81;
    case 82:
        return Q_Tipo82;
    case 83:
        return Q_Tipo83;
    default:
        return Q_Tipo84;
    }
}

void TF_ExportacaoDIME::FormCreate(ui::Object* Sender) {
    TF_Print_Form5::FormCreate(Sender);
    TabSheet2->SetTabVisible(false);
    Q_Tipo33.Close();
    Q_Tipo33.Open();
    Q_Tipo46.Open();
    Q_Tipo47.Open();
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    PageControl3->SetActivePageIndex(0);
    PageControl3Change(PageControl3);
}

void TF_ExportacaoDIME::Q_Tipo33AfterOpen(db::Query& DataSet) {
    DataSet.FieldByName("DATA").SetEditMask("!99/99/0000;1;_");
}

void TF_ExportacaoDIME::CheckBox1Click(ui::Object*) {
    TabSheet1->SetTabVisible(CheckBox1->Checked());
}

void TF_ExportacaoDIME::CheckBox2Click(ui::Object*) {
    const bool ligado = CheckBox2->Checked();
    TabSheet2->SetTabVisible(ligado);
    for (int quadro = 80; quadro <= 84; ++quadro) {
        db::Query& q = listaComplemento(quadro);
        q.Close();
        if (ligado) q.Open();
    }
    if (ligado) {
        PageControl1->SetActivePage(TabSheet1);
        if (TabSheet1->CanFocus()) TabSheet1->SetFocus();
    }
}

void TF_ExportacaoDIME::PageControl3Change(ui::Object*) {
    const int quadro = 80 + PageControl3->ActivePageIndex();
    Query1.Close();
    Query1.Open();
    for (const ItemCatalogo& item : catalogo(quadro)) {
        Query1.Append();
        Query1.FieldByName("ID").AsInteger(item.id);
        Query1.FieldByName("DS").AsString(item.ds);
        Query1.Post();
    }
    if (!CheckBox2->Checked()) return;
    db::Query& lista = listaComplemento(quadro);
    if (!lista.Active() || lista.State() != db::DataSetState::Browse) return;
    // Editing an empty list starts its first row; a list with rows stays as it is.
    if (lista.IsEmpty()) lista.Append();
}

int TF_ExportacaoDIME::opcao(const ui::RadioGroup& grupo, std::initializer_list<int> valores) {
    const int i = grupo.ItemIndex();
    return i >= 0 && i < static_cast<int>(valores.size()) ? *(valores.begin() + i) : 0;
}

void TF_ExportacaoDIME::abre(db::Query& query) {
    query.Close();
    const std::pair<const char*, db::Variant> valores[] = {
        {"MES", db::Variant(v_Mes)},
        {"ANO", db::Variant(v_Ano)},
        {"CODIGO_EMPRESA", db::Variant(v_CodigoEmpresa)},
        {"ID_APURACAO_ICMS", db::Variant(v_idApuracaoIcms)},
        {"DCIP", db::Variant(totalQuadro46_)},
        {"TIPO_DECLARACAO", db::Variant(opcao(*RG_TipoDeclaracao, {1, 2, 3}))},
        {"REGIME_APURACAO", db::Variant(opcao(*RG_RegimeApuracao, {2, 3, 7, 9}))},
        {"PORTE_EMPRESA", db::Variant(opcao(*RG_PorteEmpresa, {1, 2, 3, 9}))},
        {"APURACAO_CONSOLIDADA", db::Variant(opcao(*RG_ApuracaoConsolidada, {1, 2, 3}))},
        {"APURACAO_CENTRALIZADA", db::Variant(1)},
        {"TRANSFERENCIA_CREDITO", db::Variant(opcao(*RG_TransferenciaCredito, {1, 2, 3, 4}))},
        {"CREDITOS_PRESUMIDOS", db::Variant(RG_CreditosPresumidos->ItemIndex() + 1)},
        {"CREDITOS_INCENTIVOS_FISCAIS", db::Variant(opcao(*RG_CreditosIncentivosFiscais, {1, 2, 3}))},
        {"MOVIMENTO", db::Variant(RG_Movimento->ItemIndex() + 1)},
        {"SUBSTITUTO_TRIBUTARIO", db::Variant(opcao(*RG_SubstitutoTributario, {1, 2, 3}))},
        {"ESCRITA_CONTABIL", db::Variant(opcao(*RG_EscritaContabil, {1, 2, 3}))},
        {"QUANTIDADE_TRABALHADORES", db::Variant(SE_QuantidadeTrabalhadores->Value())},
    };
    for (const auto& [nome, v] : valores)
        if (db::Param* p = query.GetParams().FindParam(nome)) p->AsVariant(v);
    query.Open();
    ProgressBar1->SetMax(std::max(1, query.RecordCount()));
    ProgressBar1->SetPosition(0);
}

void TF_ExportacaoDIME::escreve(const std::string& linha) {
    arquivo_->Linha(linha);
}

int TF_ExportacaoDIME::escreveLinhas(db::Query& query, const std::string& prefixo, const Registro& registro) {
    int n = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        ProgressBar1->SetPosition(++n);
        escreve(prefixo + registro.Linha(query));
    }
    return n;
}

void TF_ExportacaoDIME::escreveItens(db::Query& query, const char* tipo, const char* quadro,
                                     std::initializer_list<const char*> itens) {
    int n = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        ProgressBar1->SetPosition(++n);
        for (const char* item : itens) {
            const std::string coluna = std::string("ITEM_") + item;
            const db::Field& f = query.FieldByName(coluna);
            if (f.IsNull()) continue;
            const Decimal v = f.AsDecimal();
            // Only amounts above zero make a line: a zero, missing or negative item has none.
            if (!(text::round(v, 2) > Decimal())) continue;
            const Registro r{tipo, {valor(coluna.c_str())}};
            escreve(std::string(tipo) + quadro + item + r.Linha({text::FieldValue(v)}));
        }
    }
}

void TF_ExportacaoDIME::verificaListas() {
    for (db::Query* q : {&Q_Tipo33, &Q_Tipo46, &Q_Tipo47, &Q_Tipo80, &Q_Tipo81, &Q_Tipo82, &Q_Tipo83, &Q_Tipo84})
        assenta(*q);
    bool complemento = false;
    for (int quadro = 80; quadro <= 84; ++quadro)
        complemento = complemento || temLinhas(listaComplemento(quadro));
    if (CheckBox2->Checked() && !complemento) {
        ui::dialogs().MessageDlg("Por favor Preencher a Declaração Complementar Anual", ui::MsgDlgType::Information,
                                 ui::mbOK);
        ui::Abort();
    }
    if (!CheckBox2->Checked() && complemento) {
        ui::dialogs().MessageDlg("Por favor selecionar a Declaração Complementar Anual e Excluir os Lançamentos \r"
                                 "Realizados Caso Não Queira Entregar a Declaração Anual.",
                                 ui::MsgDlgType::Information, ui::mbOK);
        ui::Abort();
    }

    vencimentos_.clear();
    int linhaQuadro12 = 0;
    for (Q_Tipo33.First(); !Q_Tipo33.Eof(); Q_Tipo33.Next()) {
        const db::Field& data = Q_Tipo33.FieldByName("DATA");
        const std::optional<text::DateTime> d =
            data.IsNull() ? std::nullopt : text::strToDateTime(text::Trim(data.AsString()));
        if (!d || !text::isMidnight(*d)) {
            ui::dialogs().MessageDlg("Por favor verifique a data de vencimento informada nos registros do quadro 12!",
                                     ui::MsgDlgType::Error, ui::mbOK);
            ui::Abort();
        }
        // The origin is one digit: 1 tax, 2 substitution, 3 specific debits, 4 funds.
        ++linhaQuadro12;
        const Decimal origem = numero(Q_Tipo33, "ORIGEM");
        bool origemValida = false;
        for (int o = 1; o <= 4; ++o)
            origemValida = origemValida || origem == Decimal::fromInt(o);
        if (!origemValida) {
            ui::dialogs().MessageDlg("Por favor verifique a origem informada no registro " +
                                         std::to_string(linhaQuadro12) +
                                         " do quadro 12! A origem deve ser 1, 2, 3 ou 4.",
                                     ui::MsgDlgType::Error, ui::mbOK);
            ui::Abort();
        }
        vencimentos_.push_back(text::FormatDateTime("ddmmyyyy", *d));
    }

    // An amount of the file has no room for a sign.
    struct Valores {
        db::Query& query;
        const char* campo;
        const char* quadro;
    };
    for (const Valores& v : {Valores{Q_Tipo33, "VALOR", "12"}, Valores{Q_Tipo46, "VALOR", "46"},
                             Valores{Q_Tipo47, "VALOR_COMPRA", "47"}, Valores{Q_Tipo80, "CONTEUDO", "80"},
                             Valores{Q_Tipo81, "CONTEUDO", "81"}, Valores{Q_Tipo82, "CONTEUDO", "82"},
                             Valores{Q_Tipo83, "CONTEUDO", "83"}, Valores{Q_Tipo84, "CONTEUDO", "84"}}) {
        if (!v.query.Active()) continue;
        for (v.query.First(); !v.query.Eof(); v.query.Next())
            if (numero(v.query, v.campo).isNegative()) {
                ui::dialogs().MessageDlg(std::string("Por favor verifique os valores negativos informados nos "
                                                     "registros do quadro ") +
                                             v.quadro + "!",
                                         ui::MsgDlgType::Error, ui::mbOK);
                ui::Abort();
            }
        v.query.First();
    }
}

void TF_ExportacaoDIME::B_VisualizaClick(ui::Object* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    Resultado = frame::ResultadoExportacao::NaoExecutado;
    ExcluiClausulaIN(1);
    InsereClausulaIN(1, db::Variant(v_CodigoEmpresa));
    verificaListas();

    Resultado = frame::ResultadoExportacao::Falhou;
    try {
        declaracoes::ArquivoDeclaracao arquivo(v_caminhoArquivo);
        arquivo_ = &arquivo;
        geraRegistros();
        // 98 counts the lines before it; 99 the whole file, 98 and 99 included.
        escreve("98  " + R98.Linha({text::FieldValue(Decimal::fromInt(arquivo.Linhas()))}));
        escreve("99  " + R98.Linha({text::FieldValue(Decimal::fromInt(arquivo.Linhas() + 1))}) + "00001");
        arquivo.Concluir();
        arquivo_ = nullptr;
    } catch (const ui::SilentAbort&) {
        arquivo_ = nullptr;
        throw;
    } catch (...) {
        // The earlier file stays as it was; the error goes on to the error form.
        arquivo_ = nullptr;
        ui::dialogs().MessageDlg("Erro no  Processo !", ui::MsgDlgType::Information, ui::mbOK);
        throw;
    }
    Resultado = frame::ResultadoExportacao::Gerado;
    ui::dialogs().MessageDlg("Processamento Concluído!", ui::MsgDlgType::Information, ui::mbOK);
    ProgressBar1->SetPosition(0);
}

void TF_ExportacaoDIME::geraRegistros() {
    const dime::FontesDIME& fontes = dime::Fontes();
    struct Fonte {
        db::Query& query;
        const std::string& sql;
        const char* nome;
    };
    for (const Fonte& f : {Fonte{Q_Tipo20, fontes.Tipo20, "Q_Tipo20"}, Fonte{Q_Tipo21, fontes.Tipo21, "Q_Tipo21"},
                           Fonte{Q_Tipo22, fontes.Tipo22, "Q_Tipo22"}, Fonte{Q_Tipo23, fontes.Tipo23, "Q_Tipo23"},
                           Fonte{Q_Tipo24, fontes.Tipo24, "Q_Tipo24"}, Fonte{Q_Tipo25, fontes.Tipo25, "Q_Tipo25"},
                           Fonte{Q_Tipo26, fontes.Tipo26, "Q_Tipo26"}, Fonte{Q_Tipo30, fontes.Tipo30, "Q_Tipo30"},
                           Fonte{Q_Tipo32, fontes.Tipo32, "Q_Tipo32"}, Fonte{Q_Tipo49, fontes.Tipo49, "Q_Tipo49"},
                           Fonte{Q_Tipo50, fontes.Tipo50, "Q_Tipo50"}, Fonte{Q_Tipo51, fontes.Tipo51, "Q_Tipo51"}}) {
        if (f.query.SQL.Text() != f.sql) f.query.SQL.SetText(f.sql);
        f.query.Name = f.nome;
    }

    // The quadro-46 total is also the DCIP credit of record 30.
    totalQuadro46_ = Decimal();
    for (Q_Tipo46.First(); !Q_Tipo46.Eof(); Q_Tipo46.Next())
        acumula(totalQuadro46_, numero(Q_Tipo46, "VALOR"));

    if (CheckBox1->Checked()) {
        abre(Q_Tipo20);
        escreveLinhas(Q_Tipo20, "20  ", R20);
        abre(Q_Tipo21);
        escreveLinhas(Q_Tipo21, "2100", R21);
        abre(Q_Tipo22);
        escreveLinhas(Q_Tipo22, "2201", R22);
        abre(Q_Tipo23);
        escreveLinhas(Q_Tipo23, "2302", R23);
        abre(Q_Tipo24);
        escreveItens(Q_Tipo24, "24", "03",
                     {"010", "020", "030", "040", "050", "053", "054", "057", "060", "070", "080", "090", "100", "103",
                      "104"});
        abre(Q_Tipo25);
        escreveItens(Q_Tipo25, "25", "04", {"010", "020", "030", "040", "050", "060", "070", "990"});
        abre(Q_Tipo26);
        escreveItens(Q_Tipo26, "26", "05",
                     {"010", "020", "030", "040", "050", "060", "070", "080", "090", "100", "110", "120", "130", "140",
                      "150", "160", "990"});
        abre(Q_Tipo30);
        escreveItens(Q_Tipo30, "30", "09", {"010", "040", "075", "050", "080", "120", "999", "140", "190", "998"});
        if (opcao(*RG_SubstitutoTributario, {1, 2, 3}) != 2) {
            abre(Q_Tipo32);
            escreveItens(Q_Tipo32, "32", "11",
                         {"010", "020", "030", "040", "050", "060", "070", "080", "090", "100", "110", "120", "130",
                          "140", "150", "155", "160", "999", "998"});
        }
        escreveListas();
        abre(Q_Tipo49);
        if (escreveLinhas(Q_Tipo49, "4949", R49) > 0) {
            Q_Tipo49.Last();
            escreve("4949TT" + R49Total.Linha(Q_Tipo49));
        }
    }
    abre(Q_Tipo50);
    if (escreveLinhas(Q_Tipo50, "5050", R50) > 0) {
        Q_Tipo50.Last();
        escreve("5050TT" + R50Total.Linha(Q_Tipo50));
    }
    abre(Q_Tipo51);
    escreveItens(Q_Tipo51, "51", "51",
                 {"010", "020", "030", "040", "050", "980", "060", "070", "080", "090", "990"});
    if (CheckBox2->Checked()) escreveComplemento();
}

void TF_ExportacaoDIME::escreveListas() {
    using text::FieldValue;
    auto celula = [](db::Query& q, const char* campo) { return FieldValue(numero(q, campo)); };
    auto centavos = [](db::Query& q, const char* campo) { return FieldValue(numero(q, campo) * kCem); };

    std::size_t linha = 0;
    for (Q_Tipo33.First(); !Q_Tipo33.Eof(); Q_Tipo33.Next(), ++linha)
        escreve("3312" + R33.Linha({celula(Q_Tipo33, "ORIGEM"), celula(Q_Tipo33, "CODIGO_RECEITA"),
                                    FieldValue(vencimentos_.at(linha)), centavos(Q_Tipo33, "VALOR"),
                                    celula(Q_Tipo33, "CLASSE"), celula(Q_Tipo33, "ACORDO")}));

    int sequencia = 0;
    for (Q_Tipo46.First(); !Q_Tipo46.Eof(); Q_Tipo46.Next())
        escreve("4646" + R46.Linha({FieldValue(Decimal::fromInt(++sequencia)), celula(Q_Tipo46, "IDENT_COD_REG"),
                                    centavos(Q_Tipo46, "VALOR"), celula(Q_Tipo46, "ORIGEM")}));
    if (totalQuadro46_ > Decimal())
        escreve("4646990000000000000000" + kValorLista.format(totalQuadro46_ * kCem) + "00");

    totalQuadro47_ = Decimal();
    for (Q_Tipo47.First(); !Q_Tipo47.Eof(); Q_Tipo47.Next()) {
        acumula(totalQuadro47_, numero(Q_Tipo47, "VALOR_COMPRA"));
        escreve("4747" + R47.Linha({celula(Q_Tipo47, "COD_MUNICIPIO"), centavos(Q_Tipo47, "VALOR_COMPRA")}));
    }
    if (totalQuadro47_ > Decimal()) escreve("474799999" + kValorLista.format(totalQuadro47_ * kCem));
}

void TF_ExportacaoDIME::escreveComplemento() {
    for (int quadro = 80; quadro <= 84; ++quadro) {
        db::Query& q = listaComplemento(quadro);
        const std::string prefixo = std::to_string(quadro) + std::to_string(quadro);
        if (!q.Active()) continue;
        for (q.First(); !q.Eof(); q.Next())
            escreve(prefixo + R80.Linha({text::FieldValue(numero(q, "ITEM")),
                                         text::FieldValue(numero(q, "CONTEUDO") * kCem)}));
    }
}
