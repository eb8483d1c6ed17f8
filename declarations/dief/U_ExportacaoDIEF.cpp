#include "declarations/dief/U_ExportacaoDIEF.h"

#include "assessment/Exportadores.h"
#include "declarations/dief/FontesDIEF.h"
#include "declarations/dief/U_ExportarDIEFDetImpostosDevidos.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

TF_ExportacaoDIEF* F_ExportacaoDIEF = nullptr;

namespace {

using declaracoes::Campo;
using declaracoes::Registro;
using text::FixedFormat;

Campo t(const char* nome, int largura) {
    return {nome, FixedFormat::text(largura)};
}
// A14: cents with the sign inside the text (-5 is 0000000000-500).
Campo a14(const char* nome) {
    return {nome, FixedFormat::signedCents(14)};
}
// "88", the subtype and n amounts V1 ... Vn.
std::vector<Campo> valores(int n) {
    std::vector<Campo> c{t("C1", 2), t("C2", 2)};
    static const char* const nomes[] = {"V1", "V2",  "V3",  "V4",  "V5",  "V6",  "V7",  "V8",  "V9",
                                        "V10", "V11", "V12", "V13", "V14", "V15", "V16", "V17"};
    for (int i = 0; i < n; ++i)
        c.push_back(a14(nomes[i]));
    return c;
}

const Registro R8810{"88-10",
                     {t("C1", 2),
                      t("C2", 2),
                      t("C3", 1),
                      t("MES_ANO", 6),
                      t("TIPO_DECLARACAO_DIEF", 2),
                      t("C6", 1),
                      {"INSCRICAO_ESTADUAL", FixedFormat::zeroRight(9)},
                      {"CGC", FixedFormat::zeroRight(14)},
                      t("RAZAO_SOCIAL", 130),
                      t("NOME_FANTASIA", 130),
                      t("TIPO_LOGRADOURO", 5),
                      t("LOGRADOURO", 60),
                      t("NUMERO", 8),
                      t("COMPLEMENTO", 30),
                      t("BAIRRO", 30),
                      t("CODIGO_MUNICIPIO", 6),
                      t("UF", 2),
                      t("CEP", 8),
                      {"DDD", FixedFormat::textRight(5)},
                      {"TELEFONE", FixedFormat::textRight(10)},
                      t("EMAIL", 60),
                      t("TIPO_TRIBUTACAO_IMPOSTO_DIEF", 1),
                      t("FORMA_TRIBUTACAO_IMPOSTO_DIEF", 1),
                      t("TIPO_CONTRIBUINTE_DIEF", 1),
                      t("ANEXO_III", 1),
                      t("C26", 1),
                      t("CRC_CONTADOR_DIEF", 7),
                      t("UF_CONTADOR_DIEF", 2),
                      t("NOME_CONTADOR_DIEF", 60),
                      t("DDD_CONTADOR", 5),
                      t("TELEFONE_CONTADOR", 10),
                      t("EMAIL_CONTADOR_DIEF", 60),
                      // An 11-digit CPF takes three blanks in front, a CNPJ none.
                      {"CPF_CONTADOR", FixedFormat::textRight(14)},
                      t("TROCA_MUNICIPIO_DIEF", 1),
                      t("C35", 1),
                      t("C36", 1)},
                     687};

const Registro R8811{"88-11",
                     {t("C1", 2), t("C2", 2), {"CFOP", FixedFormat::zeroLeft(4)}, a14("VALOR_CONTABIL"),
                      a14("BASE_CALCULO_ICMS"), a14("VALOR_ICMS"), a14("VALOR_ICMS_ISENTAS"), a14("VALOR_ICMS_OUTRAS")},
                     78};
const Registro R8818{"88-18", valores(10), 144};
const Registro R8819{"88-19", valores(17), 242};
const Registro R8820{"88-20", valores(9), 130};
const Registro R8821{"88-21",
                     {t("C1", 2), t("C2", 2), t("MES_ANO", 6), {"CODIGO", FixedFormat::zeroLeft(4)}, a14("VALOR"),
                      a14("RESSARCIMENTO"), a14("VALOR_TOTAL")},
                     56};
const Registro R8823{"88-23",
                     {t("C1", 2), t("C2", 2), t("NATUREZA", 1), t("TIPO_OPERACAO", 1), t("OPERACAO_ST_DIEF", 1),
                      t("PARTICIPANTE", 14), t("UF", 2), a14("VALOR_CONTABIL"), a14("VALOR_ICMS_ST_TOTAL"),
                      {"MUNICIPIO", FixedFormat::zeroLeft(6)}},
                     57};

const std::string kZeros14(14, '0');

std::string zeros(int campos) {
    std::string s;
    for (int i = 0; i < campos; ++i)
        s += kZeros14;
    return s;
}

text::DateTime soData(text::DateTime d) {
    const text::DateParts p = text::splitDateTime(d);
    return text::makeDateTime(p.year, p.month, p.day);
}

std::string leArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* kTitulo = "Exportação DIEF";

} // namespace

TF_ExportacaoDIEF::TF_ExportacaoDIEF(ui::Component* owner, std::string_view name) : TF_Print_Form5(owner, name) {
    monta();
}

exportacao::FormulariosApuracao& TF_ExportacaoDIEF::formularios() {
    exportacao::FormulariosApuracao* f = exportacao::formulariosApuracao();
    if (!f) throw std::logic_error("the DIEF window runs only when the workbench starts it");
    return *f;
}

void TF_ExportacaoDIEF::monta() {
    SetCaption("DIEF - Declaração de Informações Econômico Fiscais");
    SetWidth(860);
    SetHeight(720);
    B_Visualiza->SetCaption("&Gerar Arquivo");
    B_Visualiza->SetHint("Gerar arquivo DIEF");
    B_Imprime->Hide();
    ToolBar1->SetButtonWidth(96);

    auto combo = [&](const char* nome, const char* campo, const char* texto, int top,
                     std::vector<std::string> itens, std::vector<std::string> valores) {
        ui::NewLabel(pnlParametros, (std::string("lbl") + nome).c_str(), texto, 8, top + 4);
        auto* c = new ui::DBComboBox(pnlParametros, nome, &DS_Dief, campo);
        c->SetStyle(ui::ComboStyle::DropDownList);
        c->SetItems(itens);
        c->SetValues(valores);
        c->SetBounds(200, top, 420, 21);
        return c;
    };
    auto edit = [&](const char* nome, const char* campo, const char* texto, int left, int top, int width) {
        ui::NewLabel(gbResponsavel, (std::string("lbl") + nome).c_str(), texto, left, top - 16);
        auto* e = new ui::DBEdit(gbResponsavel, nome, &DS_Dief, campo);
        e->SetBounds(left, top, width, 21);
        return e;
    };

    pnlParametros = new ui::Panel(this, "pnlParametros");
    pnlParametros->SetBounds(0, 60, 860, 250);
    pnlParametros->SetAlign(ui::Align::Top);
    cmbTipoDeclaracao = combo("cmbTipoDeclaracao", "TIPO_DECLARACAO_DIEF", "Tipo Declaração", 8,
                              {"01 - Normal", "02 - Substutiva", "03 - Baixa"}, {"01", "02", "03"});
    cmbTipoTributacao = combo("cmbTipoTributacao", "TIPO_TRIBUTACAO_IMPOSTO_DIEF", "Tipo de Tributação do Imposto", 34,
                              {"0 - Imune", "1 - Lucro Presumido", "2 - Simples Nacional", "3 - Lucro Real",
                               "4 - Lucro Arbitrado"},
                              {"0", "1", "2", "3", "4"});
    cmbFormaTributacao = combo("cmbFormaTributacao", "FORMA_TRIBUTACAO_IMPOSTO_DIEF", "Forma de Tributação do Imposto",
                               60, {"1 - Caixa", "2 - Escrituração Contábil"}, {"1", "2"});
    cmbTipoContribuinte =
        combo("cmbTipoContribuinte", "TIPO_CONTRIBUINTE_DIEF", "Tipo do Contribuinte", 86,
              {"0 - Contribuinte Norma", "1 - Produtor Rural (Pessoa Jurídica)",
               "2 - Prestador de Serv Trib pelo ICMS/Extrator de Minérios/Outros",
               "3 - Contribuinte Inscrição Centralizada"},
              {"0", "1", "2", "3"});
    chkTrocaMunicipio = new ui::DBCheckBox(pnlParametros, "chkTrocaMunicipio", "Troca de Município da Declaração",
                                           &DS_Dief, "TROCA_MUNICIPIO_DIEF");
    chkTrocaMunicipio->SetValues("1", "0");
    chkTrocaMunicipio->SetBounds(200, 112, 260, 17);
    ui::NewLabel(pnlParametros, "lblVersaoTitulo", "Versão", 640, 12);
    lblVersao = ui::NewLabel(pnlParametros, "lblVersao", "", 690, 12);
    gbResponsavel = new ui::GroupBox(pnlParametros, "gbResponsavel", "Responsável");
    gbResponsavel->SetBounds(8, 136, 840, 108);
    dbeContador = edit("dbeContador", "NOME_CONTADOR_DIEF", "Contador", 10, 36, 420);
    dbeCPF = edit("dbeCPF", "CPF_CONTADOR_DIEF", "CPF", 440, 36, 150);
    dbeCRC = edit("dbeCRC", "CRC_CONTADOR_DIEF", "CRC", 600, 36, 120);
    dbeEmail = edit("dbeEmail", "EMAIL_CONTADOR_DIEF", "E-mail", 10, 78, 420);
    dbeTelefone = edit("dbeTelefone", "TELEFONE_CONTADOR_DIEF", "Telefone", 440, 78, 150);
    dbeUF = edit("dbeUF", "UF_CONTADOR_DIEF", "UF", 600, 78, 40);

    pgcImpostos = new ui::PageControl(this, "pgcImpostos");
    pgcImpostos->SetAlign(ui::Align::Client);
    tbsAnoAnterior = new ui::TabSheet(pgcImpostos, "tbsAnoAnterior", "Ano Anterior");
    tbsAnexoIII = new ui::TabSheet(pgcImpostos, "tbsAnexoIII", "Anexo III");
    tbsApuracaoICMS = new ui::TabSheet(pgcImpostos, "tbsApuracaoICMS", "Apuração do ICMS");

    auto grade = [](QWidget* pai, const char* nome, db::DataSource* fonte, int left, int top, int width,
                    int height, ui::TableView*& view) {
        auto* g = new ui::Grid(pai, nome);
        g->SetBounds(left, top, width, height);
        view = g->AddTableView(std::string(nome) + "DBTableView1");
        view->SetDataSource(fonte);
        view->SetEditing(false);
        view->SetRowSelect(true);
        view->SetColumnAutoWidth(true);
        return g;
    };
    auto coluna = [](ui::TableView* v, const char* campo, const char* titulo, int largura, const char* formato = {},
                     bool soma = false) {
        ui::Column* c = v->CreateColumn(v->Name() + campo, campo, titulo, largura);
        if (formato) c->SetDisplayFormat(formato);
        if (soma) c->SetFooter(ui::SummaryKind::Sum, ",0.00");
        return c;
    };

    cbxGeraDados = new ui::CheckBox(tbsAnoAnterior, "cbxGeraDados", "Gera Dados do Ano Anterior");
    cbxGeraDados->SetBounds(8, 8, 260, 17);
    ui::NewLabel(tbsAnoAnterior, "lblDespesas", "Despesas do Ano Anterior", 8, 32);
    grdDespesas = grade(tbsAnoAnterior, "grdDespesas", &DS_Despesas, 8, 48, 400, 300, tvDespesas);
    coluna(tvDespesas, "DESC_DESPESA", "Despesa", 240);
    coluna(tvDespesas, "SALDO_ATUAL", "Valor", 120, "##,###,##0.00", true);
    tvDespesas->SetFooterVisible(true);
    ui::NewLabel(tbsAnoAnterior, "lblEstoque", "Livro de Inventário Estoque no Ano Anterior", 420, 32);
    grdEstoque = grade(tbsAnoAnterior, "grdEstoque", &DS_Estoque, 420, 48, 420, 300, tvEstoque);
    coluna(tvEstoque, "DESC_ESTOQUE", "Estoque", 200);
    coluna(tvEstoque, "SALDO_ANTERIOR", "Inicial", 100, "##,###,##0.00", true);
    coluna(tvEstoque, "SALDO_ATUAL", "Final", 100, "##,###,##0.00", true);
    tvEstoque->SetFooterVisible(true);

    auto* gbAnexo = new ui::GroupBox(tbsAnexoIII, "gbAnexoIII", "Imposto Devido Mês Referência");
    gbAnexo->SetBounds(8, 8, 830, 340);
    grdAnexoIII = grade(gbAnexo, "grdAnexoIII", &DS_AnexoIII, 8, 20, 780, 310, tvAnexoIII);
    coluna(tvAnexoIII, "REFERENCIA", "Referência", 80);
    coluna(tvAnexoIII, "CODIGO", "Código da Receita", 110);
    coluna(tvAnexoIII, "DESCRICAO", "Descrição", 230);
    coluna(tvAnexoIII, "VALOR", "Valor ICMS", 100, "#,0.00");
    coluna(tvAnexoIII, "RESSARCIMENTO", "Ressarcimento/Compensação", 120, "#,0.00");
    coluna(tvAnexoIII, "VALOR_TOTAL", "Total", 100, "#,0.00")->SetFooter(ui::SummaryKind::Sum, "#,0.00");
    tvAnexoIII->SetFooterVisible(true);
    auto botao = [&](const char* nome, const char* dica, int top) {
        auto* b = new ui::SpeedButton(gbAnexo, nome);
        b->SetBounds(796, top, 26, 26);
        b->SetHint(dica);
        return b;
    };
    btnIncluirAnexoIII = botao("btnIncluirAnexoIII", "Incluir", 20);
    btnIncluirAnexoIII->SetCaption("+");
    btnAlteraAnexoIII = botao("btnAlteraAnexoIII", "Alterar", 50);
    btnAlteraAnexoIII->SetCaption("...");
    btnExcluirAnexoIII = botao("btnExcluirAnexoIII", "Excluir", 80);
    btnExcluirAnexoIII->SetCaption("-");

    auto apuracao = [&](const char* nome, const char* titulo, db::DataSource* fonte, int left, ui::TableView*& view) {
        ui::NewLabel(tbsApuracaoICMS, (std::string("lbl") + nome).c_str(), titulo, left, 8);
        ui::Grid* g = grade(tbsApuracaoICMS, nome, fonte, left, 24, 270, 330, view);
        coluna(view, "DISCRIMINACAO", "Discriminação", 150);
        // Room for the amounts of a large month ("12.345.678,90").
        coluna(view, "VALOR", "Valor", 110, "#,0.00")->SetMinWidth(100);
        return g;
    };
    grdDebitos = apuracao("grdDebitos", "Débito do Imposto", &DS_18, 4, tvDebitos);
    grdCreditos = apuracao("grdCreditos", "Créditos do Imposto", &DS_19, 280, tvCreditos);
    grdApuracao = apuracao("grdApuracao", "Apuração do Imposto", &DS_20, 556, tvApuracao);
    pgcImpostos->SetActivePage(tbsApuracaoICMS);

    const dief::FontesDIEF& f = dief::Fontes();
    struct Fonte {
        db::Query& query;
        const std::string& sql;
        const char* nome;
    };
    for (const Fonte& x : std::initializer_list<Fonte>{
             {Q_Dief, f.Dief, "Q_Dief"},
             {Q_Upd_DIEF, f.UpdDief, "Q_Upd_DIEF"},
             {Q_VerificaParametros, f.VerificaParametros, "Q_VerificaParametros"},
             {Q_Contador, f.Contador, "Q_Contador"},
             {Q_Filiais, f.Filiais, "Q_Filiais"},
             {Q_Despesas, f.Despesas, "Q_Despesas"},
             {Q_Estoque, f.Estoque, "Q_Estoque"},
             {Q_88_Subtipo18_B, f.Subtipo18_B, "Q_88_Subtipo18_B"},
             {Q_88_Subtipo19_B, f.Subtipo19_B, "Q_88_Subtipo19_B"},
             {Q_88_Subtipo20_B, f.Subtipo20_B, "Q_88_Subtipo20_B"},
             {Q_AnexoIII, f.AnexoIII, "Q_AnexoIII"},
             {Q_ValidaRegistro88A2, f.ValidaRegistro88A2, "Q_ValidaRegistro88A2"},
             {Q_88_Subtipo10, f.Subtipo10, "Q_88_Subtipo10"},
             {Q_88_Subtipo11, f.Subtipo11, "Q_88_Subtipo11"},
             {Q_88_Subtipo13, f.Subtipo13, "Q_88_Subtipo13"},
             {Q_88_Subtipo14, f.Subtipo14, "Q_88_Subtipo14"},
             {Q_88_Subtipo15, f.Subtipo15, "Q_88_Subtipo15"},
             {Q_Soma14, f.Soma14, "Q_Soma14"},
             {Q_Soma15, f.Soma15, "Q_Soma15"},
             {Q_88_Subtipo18, f.Subtipo18, "Q_88_Subtipo18"},
             {Q_88_Subtipo19, f.Subtipo19, "Q_88_Subtipo19"},
             {Q_88_Subtipo20, f.Subtipo20, "Q_88_Subtipo20"},
             {Q_88_Subtipo21_A3, f.Subtipo21_A3, "Q_88_Subtipo21_A3"},
             {Q_88_Subtipo23_A2, f.Subtipo23_A2, "Q_88_Subtipo23_A2"},
         }) {
        x.query.Name = x.nome;
        x.query.SQL.SetText(x.sql);
    }
    // The working record: edited in memory only; AtualizaDIEF writes what reaches the row.
    Q_Dief.CachedUpdates = true;

    Q_AnexoIII.CachedUpdates = true;
    Q_AnexoIII.UpdateObject = &upd_AnexoIII;
    upd_AnexoIII.ModifySQL.SetText(
        "UPDATE norda_fis.dief_anexo_iii SET id_dief_anexo_iii = :ID_DIEF_ANEXO_III,"
        " id_apuracao_icms = :ID_APURACAO_ICMS, id_dief_outras_obrigacoes = :ID_DIEF_OUTRAS_OBRIGACOES,"
        " valor = :VALOR, ressarcimento = :RESSARCIMENTO, valor_total = :VALOR_TOTAL"
        " WHERE id_dief_anexo_iii = :OLD_ID_DIEF_ANEXO_III");
    upd_AnexoIII.InsertSQL.SetText(
        "INSERT INTO norda_fis.dief_anexo_iii (id_dief_anexo_iii, id_apuracao_icms, id_dief_outras_obrigacoes, valor,"
        " ressarcimento, valor_total) VALUES (:ID_DIEF_ANEXO_III, :ID_APURACAO_ICMS, :ID_DIEF_OUTRAS_OBRIGACOES,"
        " :VALOR, :RESSARCIMENTO, :VALOR_TOTAL)");
    upd_AnexoIII.DeleteSQL.SetText(
        "DELETE FROM norda_fis.dief_anexo_iii WHERE id_dief_anexo_iii = :OLD_ID_DIEF_ANEXO_III");
    Q_AnexoIII.AfterOpen = [](db::Query& q) {
        for (const char* c : {"VALOR", "RESSARCIMENTO", "VALOR_TOTAL"})
            q.FieldByName(c).SetDisplayFormat("#,0.00");
    };
    Q_AnexoIII.OnNewRecord = [this](db::Query&) { Q_AnexoIIINewRecord(); };
    Q_AnexoIII.BeforePost = [this](db::Query&) {
        if (!Q_AnexoIIIBeforePost()) ui::Abort();
    };
    for (db::Query* q : {&Q_88_Subtipo18_B, &Q_88_Subtipo19_B, &Q_88_Subtipo20_B})
        q->AfterOpen = [](db::Query& q) { q.FieldByName("VALOR").SetDisplayFormat("#,0.00"); };
    Q_Estoque.AfterOpen = [](db::Query& q) {
        for (const char* c : {"SALDO_ANTERIOR", "SALDO_ATUAL"})
            q.FieldByName(c).SetDisplayFormat("##,###,##0.00");
    };

    ui::on(cbxGeraDados->OnClick, this, &TF_ExportacaoDIEF::cbxGeraDadosClick);
    ui::on(pgcImpostos->OnChange, this, &TF_ExportacaoDIEF::pgcImpostosChange);
    ui::on(btnIncluirAnexoIII->OnClick, this, &TF_ExportacaoDIEF::btnIncluirAnexoIIIClick);
    ui::on(btnAlteraAnexoIII->OnClick, this, &TF_ExportacaoDIEF::btnAlteraAnexoIIIClick);
    ui::on(btnExcluirAnexoIII->OnClick, this, &TF_ExportacaoDIEF::btnExcluirAnexoIIIClick);
}

// Every parameter the sources name, from the workbench row, its period and the list's company.
void TF_ExportacaoDIEF::abre(db::Query& query) {
    exportacao::FormulariosApuracao& f = formularios();
    db::Query& linha = f.Apuracao();
    const int empresa = static_cast<int>(linha.FieldByName("CODIGO_EMPRESA").AsInteger());
    const int id = static_cast<int>(linha.FieldByName("ID_APURACAO_ICMS").AsInteger());
    const text::DateTime inicio = soData(linha.FieldByName("DATA_INICIAL").AsDateTime());
    const text::DateTime fim = soData(linha.FieldByName("DATA_FINAL").AsDateTime());
    const int anoAnterior = text::splitDateTime(inicio).year - 1;
    const int anoFimAnterior = text::splitDateTime(fim).year - 1;
    query.Close();
    auto poe = [&](const char* nome, const db::Variant& v) {
        if (db::Param* p = query.GetParams().FindParam(nome)) p->AsVariant(v);
    };
    auto data = [&](const char* nome, text::DateTime d) {
        if (db::Param* p = query.GetParams().FindParam(nome)) p->AsDate(d);
    };
    poe("CODIGO_EMPRESA", db::Variant(empresa));
    poe("CODIGO_EMPRESA_GIA", db::Variant(empresa));
    poe("ID_APURACAO", db::Variant(id));
    poe("ID_APURACAO_ICMS", db::Variant(id));
    poe("EMPRESA_LISTA", f.EmpresaEscolhida());
    data("DT_INICIAL", inicio);
    data("DT_FINAL", fim);
    data("INICIO_ANO_ANTERIOR", text::makeDateTime(anoAnterior, 1, 1));
    data("FIM_ANO_ANTERIOR", text::makeDateTime(anoFimAnterior, 12, 31));
    if (query.GetParams().FindParam("ANEXO_III"))
        poe("ANEXO_III", db::Variant(Q_88_Subtipo21_A3.Active() && Q_88_Subtipo21_A3.IsEmpty() ? 1 : 0));
    query.Open();
}

// The grids of the previous year and of the assessment refill scratch key 55 before they open.
void TF_ExportacaoDIEF::abreGrade(db::Query& query) {
    CarregaFiliais();
    abre(query);
}

void TF_ExportacaoDIEF::FormShow(ui::Object* Sender) {
    TF_Print_Form5::FormShow(Sender);
    exportacao::FormulariosApuracao& f = formularios();
    tbsAnoAnterior->SetTabVisible(f.Apuracao().FieldByName("MES").AsInteger() == 2);
    lblVersao->SetCaption(f.Apuracao().FieldByName("VERSAO_DIEF").AsString());
    abre(Q_VerificaParametros);
    abre(Q_AnexoIII);
    for (db::Query* q : {&Q_88_Subtipo18_B, &Q_88_Subtipo19_B, &Q_88_Subtipo20_B})
        abreGrade(*q);
    abre(Q_Dief);
    Q_Dief.First();
    if (Q_Dief.IsEmpty())
        Q_Dief.Append();
    else
        Q_Dief.Edit();
    if (Q_VerificaParametros.FieldByName("ID_APURACAO_ICMS").IsNull()) SetaValoresDefault();
    if (cmbTipoDeclaracao->CanFocus()) cmbTipoDeclaracao->SetFocus();
    if (Q_Dief.FieldByName("NOME_CONTADOR_DIEF").IsNull()) {
        abre(Q_Contador);
        if (!Q_Contador.IsEmpty()) {
            dbeContador->SetText(Q_Contador.FieldByName("CONTADOR_NOME").AsString());
            dbeCPF->SetText(Q_Contador.FieldByName("CONTADOR_CPF").AsString());
            dbeCRC->SetText(Q_Contador.FieldByName("CONTADOR_CRC").AsString());
            dbeEmail->SetText(Q_Contador.FieldByName("CONTADOR_EMAIL").AsString());
            dbeTelefone->SetText(Q_Contador.FieldByName("CONTADOR_FONE").AsString());
            dbeUF->SetText(Q_Contador.FieldByName("CONTADOR_UF").AsString());
            for (const auto& [campo, coluna] :
                 {std::pair{"NOME_CONTADOR_DIEF", "CONTADOR_NOME"}, std::pair{"CPF_CONTADOR_DIEF", "CONTADOR_CPF"},
                  std::pair{"CRC_CONTADOR_DIEF", "CONTADOR_CRC"}, std::pair{"EMAIL_CONTADOR_DIEF", "CONTADOR_EMAIL"},
                  std::pair{"TELEFONE_CONTADOR_DIEF", "CONTADOR_FONE"}, std::pair{"UF_CONTADOR_DIEF", "CONTADOR_UF"}})
                Q_Dief.FieldByName(campo).AsVariant(Q_Contador.FieldByName(coluna).AsVariant());
            // Into the cache only: the working record is never applied.
            Q_Dief.Post();
            Q_Dief.Edit();
        }
    }
}

void TF_ExportacaoDIEF::SetaValoresDefault() {
    Q_Dief.FieldByName("TIPO_DECLARACAO_DIEF").AsString("01");
    Q_Dief.FieldByName("TIPO_TRIBUTACAO_IMPOSTO_DIEF").AsInteger(0);
    Q_Dief.FieldByName("FORMA_TRIBUTACAO_IMPOSTO_DIEF").AsInteger(1);
    Q_Dief.FieldByName("TIPO_CONTRIBUINTE_DIEF").AsInteger(0);
    Q_Dief.FieldByName("TROCA_MUNICIPIO_DIEF").AsInteger(0);
    Q_Dief.FieldByName("GERA_DADOS_ANO_ANTERIOR").AsInteger(0);
}

void TF_ExportacaoDIEF::verificaPermissao() {
    const db::Variant empresa = formularios().Apuracao().FieldByName("CODIGO_EMPRESA").AsVariant();
    db::Query q("Data_Base");
    q.SQL = "SELECT pkg_norda.get_no_update() AS sem_alteracao, norda.permissao_empresa(:CODIGO_EMPRESA) AS permitida";
    q.ParamByName("CODIGO_EMPRESA").AsVariant(empresa);
    q.Open();
    if (q.FieldByName("SEM_ALTERACAO").AsInteger() == 1 || q.FieldByName("PERMITIDA").AsInteger() != 1) {
        ui::dialogs().MessageDlg(MsgSemPermissaoAlterar, ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    }
}

void TF_ExportacaoDIEF::B_VisualizaClick(ui::Object* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    Resultado = frame::ResultadoExportacao::NaoExecutado;
    // An auditor who may only look writes nothing into the row.
    verificaPermissao();
    const std::string caminho = text::Trim(formularios().SalvarEm("edtSalvarEmDIEF"));
    if (Q_Dief.State() == db::DataSetState::Edit || Q_Dief.State() == db::DataSetState::Insert) Q_Dief.Post();
    if (Q_Dief.FieldByName("NOME_CONTADOR_DIEF").IsNull() || text::Trim(dbeContador->Text()).empty()) {
        ui::dialogs().MessageDlg("É necessário informar o responsável. Por favor, verifique!",
                                 ui::MsgDlgType::Warning, ui::mbOK);
        if (dbeContador->CanFocus()) dbeContador->SetFocus();
        Q_Dief.Edit();
        ui::Abort();
    }
    Q_Dief.Edit();
    AtualizaDIEF();
    if (ValidaAnexoII()) ui::Abort();
    AbreConsultas();
    GeraArquivoDIEF(caminho);
}

void TF_ExportacaoDIEF::AtualizaDIEF() {
    const db::Variant id = formularios().Apuracao().FieldByName("ID_APURACAO_ICMS").AsVariant();
    auto texto = [&](const char* campo) { return Q_Dief.FieldByName(campo).AsVariant(); };
    // An empty choice is stored as 0.
    auto numero = [&](const char* campo) {
        const db::Field& f = Q_Dief.FieldByName(campo);
        return f.IsNull() || text::Trim(f.AsString()).empty() ? db::Variant(0) : db::Variant(f.AsInteger());
    };
    Q_Upd_DIEF.ParamByName("tipo_declaracao_dief").AsVariant(texto("TIPO_DECLARACAO_DIEF"));
    for (const char* c : {"TIPO_TRIBUTACAO_IMPOSTO_DIEF", "TIPO_CONTRIBUINTE_DIEF", "FORMA_TRIBUTACAO_IMPOSTO_DIEF",
                          "TROCA_MUNICIPIO_DIEF"})
        Q_Upd_DIEF.ParamByName(text::LowerCase(c)).AsVariant(numero(c));
    for (const char* c : {"NOME_CONTADOR_DIEF", "CPF_CONTADOR_DIEF", "CRC_CONTADOR_DIEF", "EMAIL_CONTADOR_DIEF",
                          "TELEFONE_CONTADOR_DIEF", "UF_CONTADOR_DIEF"})
        Q_Upd_DIEF.ParamByName(text::LowerCase(c)).AsVariant(texto(c));
    Q_Upd_DIEF.ParamByName("gera_dados_ano_anterior").AsInteger(cbxGeraDados->Checked() ? 1 : 0);
    Q_Upd_DIEF.ParamByName("id_apuracao_icms").AsVariant(id);
    // The parameters stay stored whatever the run comes to afterwards.
    db::Transaction transacao(Q_Upd_DIEF.database());
    Q_Upd_DIEF.ExecSQL();
    transacao.commit();
}

bool TF_ExportacaoDIEF::ValidaAnexoII() {
    abre(Q_ValidaRegistro88A2);
    std::set<std::string> cfops;
    for (Q_ValidaRegistro88A2.First(); !Q_ValidaRegistro88A2.Eof(); Q_ValidaRegistro88A2.Next())
        cfops.insert(text::Trim(Q_ValidaRegistro88A2.FieldByName("CFOP").AsString()));
    if (cfops.empty()) return false;
    std::string lista;
    for (const std::string& c : cfops)
        lista += (lista.empty() ? "" : ",") + c;
    ui::dialogs().MessageDlg("Atenção! Encontramos CFOPs no registros do tipo 88 - Subtipo 23 - Anexo II com o campo "
                             "\"Operação ST DIEF\" sem preenchimento! Por favor, verifique os códigos (" +
                                 lista + ")",
                             ui::MsgDlgType::Error, ui::mbOK);
    return true;
}

void TF_ExportacaoDIEF::CarregaFiliais() {
    ExcluiClausulaIN(55);
    Q_Filiais.Close();
    Q_Filiais.ParamByName("CODIGO_EMPRESA").AsVariant(formularios().Apuracao().FieldByName("CODIGO_EMPRESA").AsVariant());
    Q_Filiais.Open();
    for (Q_Filiais.First(); !Q_Filiais.Eof(); Q_Filiais.Next())
        InsereClausulaIN(55, db::Variant(static_cast<int>(Q_Filiais.FieldByName("CODIGO_FILIAL").AsInteger())));
}

void TF_ExportacaoDIEF::AbreConsultas() {
    for (db::Query* q : {&Q_88_Subtipo10, &Q_88_Subtipo11, &Q_88_Subtipo13, &Q_88_Subtipo14, &Q_88_Subtipo15,
                         &Q_88_Subtipo18, &Q_88_Subtipo19, &Q_88_Subtipo20, &Q_88_Subtipo21_A3, &Q_88_Subtipo23_A2,
                         &Q_Soma14, &Q_Soma15})
        q->Close();
    CarregaFiliais();
    // Record 88-10 says whether there are annex III rows.
    for (db::Query* q : {&Q_88_Subtipo21_A3, &Q_88_Subtipo23_A2, &Q_88_Subtipo10, &Q_88_Subtipo11, &Q_88_Subtipo13,
                         &Q_88_Subtipo14, &Q_88_Subtipo15, &Q_88_Subtipo18, &Q_88_Subtipo19, &Q_88_Subtipo20,
                         &Q_Soma14, &Q_Soma15})
        abre(*q);
}

void TF_ExportacaoDIEF::GravaRegistros(db::Query& Query, const Registro& registro,
                                       declaracoes::ArquivoDeclaracao& arquivo) {
    for (Query.First(); !Query.Eof(); Query.Next())
        arquivo.Linha(registro.Linha(Query));
}

std::string TF_ExportacaoDIEF::ConcatenaCampo(db::Query& Query, const std::string& Campo) {
    std::string s;
    const FixedFormat a14 = FixedFormat::signedCents(14);
    for (Query.First(); !Query.Eof(); Query.Next())
        s += a14.format(declaracoes::ValorCampo(Query.FieldByName(Campo).AsVariant()));
    Query.First();
    return s;
}

void TF_ExportacaoDIEF::GeraArquivoDIEF(const std::string& Caminho) {
    Resultado = frame::ResultadoExportacao::Falhou;
    const FixedFormat a14 = FixedFormat::signedCents(14);
    auto total = [&](db::Query& q) {
        q.First();
        return q.Eof() ? std::string(kZeros14) : a14.format(declaracoes::ValorCampo(q.FieldByName("V_TOTAL").AsVariant()));
    };
    std::string bytes;
    try {
        declaracoes::ArquivoDeclaracao arquivo(Caminho);
        GravaRegistros(Q_88_Subtipo10, R8810, arquivo);
        GravaRegistros(Q_88_Subtipo11, R8811, arquivo);
        arquivo.Linha("8812" + std::string(42, '0'));
        if (cbxGeraDados->Checked()) {
            arquivo.Linha("8813" + ConcatenaCampo(Q_88_Subtipo13, "V_VALUE") + total(Q_88_Subtipo13));
            arquivo.Linha("8814" + ConcatenaCampo(Q_88_Subtipo14, "V_VALUE") + total(Q_Soma14));
            arquivo.Linha("8815" + ConcatenaCampo(Q_88_Subtipo15, "V_VALUE") + total(Q_Soma15));
        } else {
            arquivo.Linha("8813" + zeros(11));
            arquivo.Linha("8814" + zeros(4));
            arquivo.Linha("8815" + zeros(4));
        }
        GravaRegistros(Q_88_Subtipo18, R8818, arquivo);
        GravaRegistros(Q_88_Subtipo19, R8819, arquivo);
        GravaRegistros(Q_88_Subtipo20, R8820, arquivo);
        GravaRegistros(Q_88_Subtipo21_A3, R8821, arquivo);
        GravaRegistros(Q_88_Subtipo23_A2, R8823, arquivo);
        arquivo.Concluir();
        bytes = leArquivo(Caminho);
        ArmazenaArquivoDIEF(bytes);
    } catch (const ui::SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Houve uma falha na geração do Arquivo DIEF: ") + e.what());
    }
    Resultado = frame::ResultadoExportacao::Gerado;
    ui::dialogs().MessageBox("Arquivo DIEF gerado com sucesso!", kTitulo, ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TF_ExportacaoDIEF::ArmazenaArquivoDIEF(const std::string& bytes) {
    db::Query& linha = formularios().Apuracao();
    const db::Variant id = linha.FieldByName("ID_APURACAO_ICMS").AsVariant();
    const std::string usuario = RetornaUsuario();
    const text::DateTime agora = RetornaDataServidor();
    db::Query q("Data_Base");
    q.SQL = "UPDATE norda_fis.apuracao_icms SET arquivo_dief = :ARQUIVO, usuario_geracao_dief = :USUARIO,"
            " data_geracao_dief = :DATA WHERE id_apuracao_icms = :ID_APURACAO_ICMS";
    q.ParamByName("ARQUIVO").AsBlob(db::Blob{bytes});
    q.ParamByName("USUARIO").AsString(usuario);
    q.ParamByName("DATA").AsDateTime(agora);
    q.ParamByName("ID_APURACAO_ICMS").AsVariant(id);
    db::Transaction transacao(q.database());
    q.ExecSQL();
    transacao.commit();
    // The workbench's row shows the stamp as stored, with no edit of it left pending.
    if (linha.State() == db::DataSetState::Edit && !ExisteAlteracao(&linha)) linha.Cancel();
    if (linha.State() == db::DataSetState::Browse) linha.Refresh();
}

void TF_ExportacaoDIEF::cbxGeraDadosClick(ui::Object*) {
    if (cbxGeraDados->Checked()) {
        abreGrade(Q_Despesas);
        abreGrade(Q_Estoque);
    } else {
        Q_Despesas.Close();
        Q_Estoque.Close();
    }
}

void TF_ExportacaoDIEF::pgcImpostosChange(ui::Object*) {
    if (pgcImpostos->ActivePage() != tbsApuracaoICMS) return;
    abreGrade(Q_88_Subtipo19_B);
    abreGrade(Q_88_Subtipo20_B);
}
