#include "assessment/U_Apuracao_icms_ipi.h"

#include "assessment/U_ApuracaoIcmsIPIDetalheResultadoSql.h"
#include "frame/U_Preview.h"
#include "frame/U_RotinasBanco.h"
#include "platform/report/Layout.h"
#include "platform/report/Viewer.h"
#include "platform/text/Format.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <stdexcept>

TF_Apuracao_icms_ipi* F_Apuracao_icms_ipi = nullptr;

namespace {

// ---- the books' queries ----

// The company's name, CNPJ and state registration (without its punctuation), the registration in its
// own state's shape as the workbench shows it, the session's user and the constant keys each section
// of a book is grouped on, so that each prints once.
const std::string kColunasLivro =
    "e.razao_social AS razao_social, e.cgc AS cgc, "
    "translate(e.inscricao_estadual, '.-/\\; ', '') AS inscricao_estadual, "
    "norda.formata_rg_inscricao(trim(e.inscricao_estadual), e.tipo_pessoa, e.uf) AS inscricao_estadual_formatada, "
    "USER AS usuario, "
    "0 AS debito_imposto, 1 AS credito_imposto, 2 AS apuracao_saldos, 3 AS quebra_outros_debitos, "
    "4 AS quebra_outros_creditos, 5 AS quebra_estorno_creditos, 6 AS quebra_estorno_debitos, 7 AS resumo_cfop";

// The ICMS and IPI book totals are the figures the workbench (or the partial form) shows and the
// closing stores.
std::string sqlRelatorio(const std::string& resumo) {
    return "SELECT r.*, " + kColunasLivro +
           ", CAST(:ID_APURACAO AS numeric) AS id_apuracao_icms FROM (" + resumo +
           ") r JOIN norda_fis.empresa e ON e.codigo_empresa = :CODIGO_EMPRESA";
}

// The ICMS-ST rows as the workbench's state panels count them.
std::string sqlRelatorioIcmsST() {
    return "SELECT r.*, r.devolucao_icms AS valor_devolucao_icms, a.id_apuracao_icms, " + kColunasLivro + " FROM (" +
           std::string(resultado_sql::Q_ResumoIcmsST) +
           ") r JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = :p_id_apuracao_icms "
           "JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa ORDER BY r.uf";
}

// The DIFAL rows (origin D) and the FCP rows (origin F), each with its panel's figures.
std::string sqlRelatorioDifal() {
    const char* colunas =
        "id_apuracao_difal, uf, valor_imposto_difal_debito AS valor_difal_debito, outros_debitos_difal, "
        "estornos_credito_difal, total_debito_imposto_difal, valor_imposto_difal_credito AS valor_difal_credito, "
        "outros_credito_difal, estornos_debito_difal, subtotal_difal, saldo_credor_difal, devolucao_difal, "
        "total_credito_imposto_difal, deducao_difal, imposto_recolher_difal, saldo_devedor_difal, "
        "saldocr_trans_seguinte_difal";
    return "SELECT r.*, a.id_apuracao_icms, " + kColunasLivro + " FROM (SELECT 1 AS ordem, " + colunas + " FROM (" +
           resultado_sql::Q_ResumoDIFAL + ") d UNION ALL SELECT 2, " + colunas + " FROM (" +
           resultado_sql::Q_ResumoFCP +
           ") f) r JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = :p_id_apuracao_icms "
           "JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa ORDER BY r.uf, r.ordem";
}

// One line per code of one kind of adjustment, as the figure counts them.
struct Ajuste {
    const char* tipo;
    int estorno;
};
const Ajuste kOutrosDebitos{"D", 0}, kEstornosCredito{"C", 1}, kOutrosCreditos{"C", 0}, kEstornosDebito{"D", 1},
    kDeducoes{"E", 0};

std::string sqlLinhas(const std::string& itens, const std::string& historico, const std::string& chave,
                      const std::string& filtro, const Ajuste& a, const std::string& extra, const char* descricao,
                      bool maiusculas) {
    std::string texto = "ltrim(coalesce(h.codigo_subitem, '') || ' ' || h.descricao)";
    if (maiusculas) texto = "upper(" + texto + ")";
    return "SELECT " + texto + " AS " + descricao +
           ", h.descricao_fundamentacao_legal, coalesce(sum(i.valor), 0) AS valor FROM " + itens + " i JOIN " +
           historico + " h ON h." + chave + " = i." + chave + " WHERE " + filtro + " AND h.tipo = '" + a.tipo +
           "' AND nvl(h.estorno, 0) = " + std::to_string(a.estorno) + extra + " GROUP BY h." + chave + ", " + texto +
           ", h.descricao_fundamentacao_legal ORDER BY h." + chave;
}

// The entries of the assessment and of its partials, never a principal's copies of them.
std::string apuracoes(const std::string& coluna) {
    return coluna + " IN (SELECT r.id_apuracao_icms_parcial FROM norda_fis.relacionamento_apuracao_icms r WHERE "
                    "r.id_apuracao_icms_principal = :ID_APURACAO_ICMS UNION SELECT CAST(:ID_APURACAO_ICMS AS numeric))";
}

std::string sqlLinhasIcms(const Ajuste& a) {
    std::string extra;
    if (&a == &kOutrosDebitos) extra = " AND nvl(h.extra_apuracao, 0) = 0 AND nvl(i.origem, 'M') <> 'F'";
    return sqlLinhas("norda_fis.apuracao_icms_item", "norda_fis.historico_icms", "id_historico_icms",
                     apuracoes("i.id_apuracao_icms") + " AND i.id_apuracao_icms_item_parcial IS NULL", a, extra,
                     &a == &kOutrosDebitos ? "descicao" : "descricao", &a == &kOutrosDebitos);
}

std::string sqlLinhasIpi(const Ajuste& a) {
    return sqlLinhas("norda_fis.apuracao_ipi_item", "norda_fis.historico_ipi", "id_historico_ipi",
                     apuracoes("i.id_apuracao_ipi"), a, "",
                     &a == &kOutrosDebitos ? "descicao" : "descricao", &a == &kOutrosDebitos);
}

std::string sqlLinhasSt(const Ajuste& a) {
    return sqlLinhas("norda_fis.apuracao_icms_st_item", "norda_fis.historico_icms", "id_historico_icms",
                     "i.id_apuracao_icms_st = :ID_APURACAO_ICMS_ST", a,
                     &a == &kOutrosDebitos ? " AND nvl(h.extra_apuracao, 0) = 0" : "", "descricao", true);
}

std::string sqlLinhasDifal(const Ajuste& a) {
    return sqlLinhas("norda_fis.apuracao_difal_item", "norda_fis.historico_icms", "id_historico_icms",
                     "i.id_apuracao_difal = :ID_APURACAO_DIFAL", a, "", "descricao", true);
}

// The month's CFOP summary of the entries or exits, with each measure's totals by the CFOP's first
// digit (inside the state, from other states, from abroad) and over all.
std::string sqlResumoCfop(bool saidas, bool ipi) {
    const char* visao = saidas ? "norda_fis.v_nota_saida_icms" : "norda_fis.v_nota_entrada_icms";
    const char* data = saidas ? "data_emissao" : "data_saida_entrada";
    struct Medida {
        const char* nome;
        std::string soma;
    };
    std::vector<Medida> medidas = {{"valor_contabil", "sum(v.valor_contabil)"}};
    if (ipi) {
        medidas.push_back({"base_calculo", "sum(v.base_calculo_ipi)"});
        medidas.push_back({"valor", "sum(v.vlr_ipi_item)"});
        medidas.push_back({"valor_isentas", "sum(v.valor_ipi_isentas)"});
        medidas.push_back({"valor_outras", "sum(v.valor_ipi_outras)"});
    } else {
        medidas.push_back({"base_calculo", "sum(v.base_calculo_icms)"});
        medidas.push_back({"valor", "sum(v.valor_icms)"});
        medidas.push_back({"valor_isentas", "sum(v.valor_icms_isentas)"});
        medidas.push_back({"valor_outras", "sum(v.valor_icms_outras)"});
        medidas.push_back({"valor_st", "sum(v.valor_icms_st)"});
        medidas.push_back({"valor_ipi", "sum(v.vlr_ipi_item)"});
        medidas.push_back({"valor_difal", "sum(v.valor_icms_inter_uf_destino + v.valor_icms_inter_uf_rem)"});
    }
    std::string linhas = "SELECT v.cfop";
    for (const Medida& m : medidas)
        linhas += ", coalesce(" + m.soma + ", 0) AS " + m.nome;
    linhas += std::string(" FROM ") + visao +
              " v WHERE v.codigo_empresa IN (SELECT g.codigo_empresa FROM norda_fis.empresa e JOIN "
              "norda_fis.empresa g ON trim(g.cgc) = trim(e.cgc) AND trim(g.inscricao_estadual) = "
              "trim(e.inscricao_estadual) WHERE e.codigo_empresa = :CODIGO_EMPRESA) AND CAST(v." +
              data + " AS date) BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)" +
              (saidas ? " AND v.situacao_nfe NOT IN ('C', 'G')" : "") + " GROUP BY v.cfop";
    const char* dentro = saidas ? "5" : "1";
    const char* fora = saidas ? "6" : "2";
    const char* exterior = saidas ? "7" : "3";
    std::string sql = "SELECT l.*";
    auto total = [&](const std::string& nome, const char* digito, const char* sufixo) {
        const std::string quando =
            digito ? "CASE WHEN substr(CAST(l.cfop AS text), 1, 1) = '" + std::string(digito) + "' THEN l." + nome +
                         " ELSE 0 END"
                   : "l." + nome;
        sql += ", coalesce(sum(" + quando + ") OVER (), 0) AS " + nome + sufixo;
    };
    for (const Medida& m : medidas) {
        total(m.nome, dentro, "_dentro");
        total(m.nome, fora, "_fora");
        total(m.nome, exterior, "_exterior");
        total(m.nome, nullptr, "_total");
    }
    if (ipi)
        for (const char* s : {"_dentro", "_fora", "_exterior", "_total"})
            sql += std::string(", 0 AS valor_difal") + s;
    return sql + " FROM (" + linhas + ") l ORDER BY l.cfop";
}

// ---- the books' layout ----

constexpr double kLargura = 745; // A4 portrait between margins of 6.35 mm
const report::Formatter kValor = report::displayFormat(",0.00;-,0.00");

report::Font fonte(double tamanho, bool negrito = false) {
    report::Font f;
    f.family = "DejaVu Sans";
    f.size = tamanho;
    f.bold = negrito;
    return f;
}

report::Label& rotulo(report::Band& b, const std::string& nome, const std::string& texto, double x, double y,
                      double w, double tamanho = 8, bool negrito = false) {
    auto& l = b.add<report::Label>(nome, x, y, w, tamanho * 2);
    l.caption = texto;
    l.font = fonte(tamanho, negrito);
    return l;
}

report::DataText& valor(report::Band& b, const std::string& nome, const std::string& campo, double x, double y,
                        double w = 110, report::RowSource* fonteLinhas = nullptr) {
    auto& d = b.add<report::DataText>(nome, x, y, w, 16);
    d.field = campo;
    d.source = fonteLinhas;
    d.format = kValor;
    d.alignment = report::Alignment::Right;
    d.font = fonte(8);
    return d;
}

void linha(report::Band& b, const std::string& nome, double y) {
    auto& l = b.add<report::Line>(nome, 0, y, kLargura, 1);
    l.kind = report::LineKind::Top;
}

bool naoZero(report::RowSource& rows, const std::string& campo) {
    const report::Value v = rows.value(campo);
    if (v.isNull()) return false;
    const std::string t = v.raw();
    return t.find_first_of("123456789") != std::string::npos;
}

} // namespace

// ---- the window ----

void TDataImpressao::DoExit() {
    if (AoSair) {
        try {
            AoSair();
        } catch (...) {
            selectAll();
            keepFocus();
            throw;
        }
    }
    ui::DateEdit::DoExit();
}

TF_Apuracao_icms_ipi::TF_Apuracao_icms_ipi(ui::Component* owner) : TF_Print_Form5(owner, "F_Apuracao_icms_ipi") {
    SetCaption("Apuração ICMS/IPI");
    const int barra = Panel_ToolBar->Height();
    SetClientWidth(480);
    SetClientHeight(259);

    ui::NewLabel(this, "lblLivro", "Livro", 16, barra + 16);
    NumLivro = new ui::NumEdit(this, "NumLivro");
    NumLivro->SetBounds(16, barra + 32, 100, 21);
    NumLivro->SetDecimals(0);
    NumLivro->SetShowSeparator(true);
    ui::NewLabel(this, "lblFolha", "Folha Inicial", 132, barra + 16);
    NumFolha = new ui::NumEdit(this, "NumFolha");
    NumFolha->SetBounds(132, barra + 32, 100, 21);
    NumFolha->SetDecimals(0);
    NumFolha->SetShowSeparator(true);
    ui::NewLabel(this, "lblDataImpressao", "Data Impressão", 248, barra + 16);
    dtedtImpressao = new TDataImpressao(this, "dtedtImpressao");
    dtedtImpressao->SetBounds(248, barra + 32, 110, 21);
    dtedtImpressao->AoSair = [this] { dtedtImpressaoExit(dtedtImpressao); };
    GroupBox1 = new ui::GroupBox(this, "GroupBox1", "Imprimir");
    GroupBox1->SetBounds(16, barra + 68, 448, 56);
    chkICMS = new ui::CheckBox(GroupBox1, "chkICMS", "ICMS");
    chkICMS->SetBounds(16, 24, 90, 17);
    chkIPI = new ui::CheckBox(GroupBox1, "chkIPI", "IPI");
    chkIPI->SetBounds(120, 24, 90, 17);
    chkST = new ui::CheckBox(GroupBox1, "chkST", "ICMS ST");
    chkST->SetBounds(224, 24, 90, 17);
    chkDifal = new ui::CheckBox(GroupBox1, "chkDifal", "DIFAL");
    chkDifal->SetBounds(328, 24, 90, 17);

    B_Visualiza->OnClick = [this](ui::Object* s) { Imprimir_Relatorio(s); };
    B_Imprime->OnClick = [this](ui::Object* s) { Imprimir_Relatorio(s); };

    const std::pair<db::Query*, const Ajuste*> icms[] = {{&Q_OutrosDebitosICMS, &kOutrosDebitos},
                                                         {&Q_EstornosCreditoICMS, &kEstornosCredito},
                                                         {&Q_OutrosCreditosICMS, &kOutrosCreditos},
                                                         {&Q_EstornosDebitosICMS, &kEstornosDebito}};
    for (const auto& [q, a] : icms)
        q->SQL = sqlLinhasIcms(*a);
    const std::pair<db::Query*, const Ajuste*> ipi[] = {{&Q_OutrosDebitosIPI, &kOutrosDebitos},
                                                        {&Q_EstornosCreditoIPI, &kEstornosCredito},
                                                        {&Q_OutrosCreditosIPI, &kOutrosCreditos},
                                                        {&Q_EstornosDebitosIPI, &kEstornosDebito}};
    for (const auto& [q, a] : ipi)
        q->SQL = sqlLinhasIpi(*a);
    const std::pair<db::Query*, const Ajuste*> st[] = {{&Q_OutrosDebitosST, &kOutrosDebitos},
                                                       {&Q_EstornosCreditoST, &kEstornosCredito},
                                                       {&Q_OutrosCreditosST, &kOutrosCreditos},
                                                       {&Q_EstornosDebitosST, &kEstornosDebito}};
    for (const auto& [q, a] : st)
        q->SQL = sqlLinhasSt(*a);
    const std::pair<db::Query*, const Ajuste*> difal[] = {
        {&Q_OutrosDebitosDifal, &kOutrosDebitos}, {&Q_EstornosCreditoDifal, &kEstornosCredito},
        {&Q_OutrosCreditos, &kOutrosCreditos},    {&Q_EstornosDebitosDifal, &kEstornosDebito},
        {&Q_DeducoesDifal, &kDeducoes}};
    for (const auto& [q, a] : difal)
        q->SQL = sqlLinhasDifal(*a);
    Q_ResumoCFOP.SQL = sqlResumoCfop(false, false);
    Q_ResumoCFOPSaidas.SQL = sqlResumoCfop(true, false);
    Q_ResumoCFOPIPI.SQL = sqlResumoCfop(false, true);
    Q_ResumoCFOPIPISaida.SQL = sqlResumoCfop(true, true);
    Q_RelatorioIcmsST.SQL = sqlRelatorioIcmsST();
    Q_RelatorioDifal.SQL = sqlRelatorioDifal();
    for (db::Query* q : {&Q_ResumoCFOP, &Q_ResumoCFOPSaidas, &Q_ResumoCFOPIPI, &Q_ResumoCFOPIPISaida})
        ui::on(q->AfterOpen, this, [](db::Query& d) {
            for (int i = 1; i < d.FieldCount(); ++i)
                d.Fields(i).SetDisplayFormat("#,0.00");
        });

    montaLivroIcmsIpi(ppReportIcms, true);
    montaLivroIcmsIpi(ppReportIPI, false);
    montaLivroEstado(ppReportST, true);
    montaLivroEstado(ppReportDifal, false);
}

TF_Apuracao_icms_ipi::~TF_Apuracao_icms_ipi() = default;

void TF_Apuracao_icms_ipi::FormCreate(ui::Object* Sender) {
    Q_Relatorio.Close();
    TF_Print_Form5::FormCreate(Sender);
    NumFolha->SetText("");
    NumLivro->SetText("");
    dtedtImpressao->SetDate(RetornaDataServidor());
}

void TF_Apuracao_icms_ipi::FormShow(ui::Object* Sender) {
    TF_Print_Form5::FormShow(Sender);
    if (NumLivro->CanFocus()) NumLivro->SetFocus();
}

void TF_Apuracao_icms_ipi::B_SairClick(ui::Object* Sender) {
    TF_Print_Form5::B_SairClick(Sender);
    Close();
}

void TF_Apuracao_icms_ipi::recusa(const std::string& texto, ui::Control* foco) {
    ui::dialogs().ShowMessage(texto);
    if (foco && foco->CanFocus()) foco->SetFocus();
    ui::Abort();
}

void TF_Apuracao_icms_ipi::dtedtImpressaoExit(ui::Object*) {
    if (dtedtImpressao->IsEmpty()) return;
    try {
        (void)dtedtImpressao->Date();
    } catch (const std::invalid_argument&) {
        ui::dialogs().ShowMessage("Data inválida.");
        ui::Abort();
    }
}

std::string TF_Apuracao_icms_ipi::FormataNumero(double valor) {
    return text::FormatFloat("###,000", valor);
}

void TF_Apuracao_icms_ipi::numeraPagina(int A) {
    const double N = numero_pagina_livro_entrada, P = pagina_inicial_livro_entrada;
    if (livro == 0) livro = livro_rel;
    folha = A - 1 + folha_inicio_rel;
    if (folha > N && N != 0 && P == 2) livro = livro + 1;
    if (folha > N && N != 0 && (P == 2 || (P > 2 && folha < P))) {
        folha = P;
        folha_inicio_rel = folha_inicio_rel + P - N - 1;
    }
}

void TF_Apuracao_icms_ipi::inicioRelatorio(bool icmsIpi) {
    folha = 0;
    livro = 0;
    if (icmsIpi) {
        ImprimiuResumoEntrada = 0;
        ImprimiuResumoSaida = 0;
    }
    // A setting left empty counts as 0: no change of book.
    const db::Variant n = BuscaConfiguracao("NUMERO_PAGINA_LIVRO_ENTRADA");
    const db::Variant p = BuscaConfiguracao("PAGINA_INICIAL_LIVRO_ENTRADA");
    numero_pagina_livro_entrada = n.isNull() ? 0 : n.toDouble();
    pagina_inicial_livro_entrada = p.isNull() ? 0 : p.toDouble();
    const db::Variant texto = BuscaConfiguracao("TEXTO_FABRICANTE_RELATORIO");
    fabricante_ = texto.isNull() ? std::string() : texto.toString();
}

// ---- producing the books ----

void TF_Apuracao_icms_ipi::Imprimir_Relatorio(ui::Object* Sender) {
    // 1 to 6.
    if (text::Trim(NumLivro->Text()).empty()) recusa("Número do Livro deve ser informado.", NumLivro);
    if (NumLivro->Value() <= 0) recusa("Número do Livro deve ser maior que 0 (zero).", NumLivro);
    if (text::Trim(NumFolha->Text()).empty()) recusa("Número da Folha deve ser informada.", NumFolha);
    if (NumFolha->Value() <= 1) recusa("Número da Folha deve ser maior que 1 (um).", NumFolha);
    bool temData = false;
    try {
        temData = dtedtImpressao->Date().has_value();
    } catch (const std::invalid_argument&) {
        recusa("Data inválida.", dtedtImpressao);
    }
    if (!temData) recusa("Data da Impressão deve ser informada.", dtedtImpressao);
    if (!chkICMS->Checked() && !chkIPI->Checked() && !chkST->Checked() && !chkDifal->Checked()) {
        ui::dialogs().MessageBox("Informe um relatório para imprimir.", ".:: Advertência ::.",
                                 ui::MB_OK | ui::MB_ICONINFORMATION);
        if (chkICMS->CanFocus()) chkICMS->SetFocus();
        ui::Abort();
    }
    // 7. A partial assessment prints its own figures, as its form shows them.
    const db::Variant principal = BuscaValorTabela("NORDA_FIS.RELACIONAMENTO_APURACAO_ICMS", "ID_APURACAO_ICMS_PRINCIPAL",
                                                   "ID_APURACAO_ICMS_PARCIAL", "", db::Variant(FCodigoApuracao));
    Q_Relatorio.Close();
    Q_Relatorio.SQL = sqlRelatorio(principal.isNull() ? resultado_sql::QryResumo : resultado_sql::QryResumoParcial);
    if (!principal.isNull()) Q_Relatorio.ParamByName("ID_APURACAO_PRINCIPAL").AsVariant(principal);
    Q_Relatorio.ParamByName("DATA_INICIAL").AsDateTime(FDataInicial);
    Q_Relatorio.ParamByName("DATA_FINAL").AsDateTime(FDataFinal);
    Q_Relatorio.ParamByName("ID_APURACAO").AsFloat(FCodigoApuracao);
    Q_Relatorio.ParamByName("CODIGO_EMPRESA").AsFloat(FCodigoEmpresa);
    Q_Relatorio.Open();
    for (db::Query* q : {&Q_OutrosDebitosICMS, &Q_EstornosCreditoICMS, &Q_OutrosCreditosICMS, &Q_EstornosDebitosICMS,
                         &Q_OutrosDebitosIPI, &Q_EstornosCreditoIPI, &Q_OutrosCreditosIPI, &Q_EstornosDebitosIPI}) {
        q->Close();
        q->ParamByName("ID_APURACAO_ICMS").AsFloat(FCodigoApuracao);
        q->Open();
    }
    // 8 and 9.
    textoData_ = dtedtImpressao->Text();
    textoPeriodo_ = text::DateToStr(FDataInicial) + " a " + text::DateToStr(FDataFinal);
    for (db::Query* q : {&Q_RelatorioIcmsST, &Q_RelatorioDifal}) {
        q->Close();
        q->ParamByName("p_id_apuracao_icms").AsFloat(FCodigoApuracao);
        q->Open();
    }
    // 10.
    if ((chkICMS->Checked() || chkIPI->Checked()) && Q_Relatorio.IsEmpty() && chkST->Checked() &&
        Q_RelatorioIcmsST.IsEmpty() && chkDifal->Checked() && Q_RelatorioDifal.IsEmpty()) {
        ui::dialogs().MessageBox("Nenhum registro para o período.", ".:: Informação ::.",
                                 ui::MB_OK | ui::MB_ICONINFORMATION);
        if (NumLivro->CanFocus()) NumLivro->SetFocus();
        ui::Abort();
    }
    // 11.
    folha_inicio_rel = NumFolha->Value();
    livro_rel = NumLivro->Value();
    Livros.clear();
    const bool visualiza = Sender == B_Visualiza;
    // 12.
    auto resumo = [this](db::Query& q) {
        q.Close();
        q.ParamByName("DATA_INICIAL").AsDateTime(FDataInicial);
        q.ParamByName("DATA_FINAL").AsDateTime(FDataFinal);
        q.ParamByName("CODIGO_EMPRESA").AsFloat(FCodigoEmpresa);
        q.Open();
    };
    if (chkICMS->Checked()) {
        resumo(Q_ResumoCFOP);
        resumo(Q_ResumoCFOPSaidas);
        produz(ppReportIcms, visualiza);
    }
    if (chkIPI->Checked()) {
        resumo(Q_ResumoCFOPIPI);
        resumo(Q_ResumoCFOPIPISaida);
        produz(ppReportIPI, visualiza);
    }
    // A book without state rows has no page: it produces nothing and the numbering stays where it was.
    if (chkST->Checked() && !Q_RelatorioIcmsST.IsEmpty()) produz(ppReportST, visualiza);
    if (chkDifal->Checked() && !Q_RelatorioDifal.IsEmpty()) produz(ppReportDifal, visualiza);
}

void TF_Apuracao_icms_ipi::produz(report::Report& r, bool visualiza) {
    if (visualiza) {
        F_Preview = ui::CreateForm<TF_Preview>(this);
        struct Libera {
            ~Libera() {
                TF_Preview* p = F_Preview;
                F_Preview = nullptr;
                p->Free();
            }
        } libera;
        F_Preview->Execute(r);
        Livros.push_back(F_Preview->ppViewer1->document());
    } else {
        Livros.push_back(report::layOut(r));
        report::printWithDialog(Livros.back(), true);
    }
    // The next book goes on where this one stopped.
    folha_inicio_rel = folha + 1;
    livro_rel = livro;
}

// ---- the books' bands ----

namespace {

// A line of a values section: its caption, the book's column and the adjustment lines below it.
struct LinhaValor {
    const char* texto;
    std::string campo;
    db::Query* linhas = nullptr;
    const char* descricao = "DESCRICAO";
    bool negrito = false;
};

} // namespace

// The heading of a section, then each line with its value at the right and its adjustment lines (a
// child of the band per line query) under it.
static double secaoValores(report::Band& b, const std::string& prefixo, const char* titulo,
                           const std::vector<LinhaValor>& linhasSecao,
                           std::vector<std::unique_ptr<report::QueryRows>>& fontes) {
    double y = 4;
    rotulo(b, prefixo + "Titulo", titulo, 0, y, 400, 9, true);
    auto& valores = rotulo(b, prefixo + "Valores", "VALORES", kLargura - 125, y, 125, 9, true);
    valores.alignment = report::Alignment::Right;
    y += 20;
    int n = 0;
    for (const LinhaValor& l : linhasSecao) {
        const std::string nome = prefixo + std::to_string(++n);
        rotulo(b, nome + "Rotulo", l.texto, 16, y, 560, 8, l.negrito);
        valor(b, nome + "Valor", l.campo, kLargura - 125, y, 125).font = fonte(8, l.negrito);
        y += 17;
        if (l.linhas) {
            auto& sub = b.add<report::SubReport>(nome + "Linhas", 0, y, kLargura, 1);
            fontes.push_back(std::make_unique<report::QueryRows>(*l.linhas));
            report::Report& r = sub.report();
            r.data = fontes.back().get();
            report::Band& d = r.detail();
            d.height = 16;
            auto& t = d.add<report::DataText>(nome + "Descricao", 40, 0, 520, 16);
            t.field = l.descricao;
            t.font = fonte(7);
            valor(d, nome + "ValorLinha", "VALOR", kLargura - 245, 0, 110).font = fonte(7);
            y += 1;
        }
    }
    linha(b, prefixo + "Fim", y + 2);
    b.height = y + 6;
    return b.height;
}

// The page header of every page: the title, the company, the period and the page's book and page
// numbers, worked out as the page begins.
static void cabecalho(report::Report& r, TF_Apuracao_icms_ipi& janela, const std::string& titulo,
                      const std::string& uf, const std::string* periodo) {
    report::Band& h = r.pageHeader();
    h.height = 92;
    if (uf.empty()) {
        auto& t = rotulo(h, "ppTitulo", titulo, 0, 0, kLargura, 12, true);
        t.alignToBand = true;
        t.alignment = report::Alignment::Center;
    } else {
        auto& t = h.add<report::DataText>("ppTitulo", 0, 0, kLargura, 22);
        t.field = uf;
        t.font = fonte(12, true);
        t.alignToBand = true;
        t.alignment = report::Alignment::Center;
        t.onGetText = [titulo](std::string& texto) { texto = titulo + " (" + texto + ")"; };
    }
    rotulo(h, "ppRotuloEmpresa", "Empresa:", 0, 28, 60, 8, true);
    auto& empresa = h.add<report::DataText>("ppEmpresa", 62, 28, 420, 16);
    empresa.field = "RAZAO_SOCIAL";
    empresa.font = fonte(8);
    rotulo(h, "ppRotuloCnpj", "CNPJ:", 0, 46, 60, 8, true);
    auto& cnpj = h.add<report::DataText>("ppCnpj", 62, 46, 160, 16);
    cnpj.field = "CGC";
    cnpj.format = report::editMask("99.999.999/9999-99;0;_");
    cnpj.font = fonte(8);
    rotulo(h, "ppRotuloIE", "Inscrição Estadual:", 240, 46, 120, 8, true);
    auto& ie = h.add<report::DataText>("ppInscricao", 362, 46, 160, 16);
    // A fixed mask of twelve digits would print a nine-digit registration as "283.746.157.___".
    ie.field = "INSCRICAO_ESTADUAL_FORMATADA";
    ie.font = fonte(8);
    rotulo(h, "ppRotuloPeriodo", "Período:", 0, 64, 60, 8, true);
    auto& p = rotulo(h, "ppPeriodo", "", 62, 64, 200);
    p.beforePrint = [periodo](report::Printable& x) { static_cast<report::Label&>(x).caption = *periodo; };
    rotulo(h, "ppRotuloLivro", "Livro:", kLargura - 200, 28, 60, 8, true);
    auto& livro = rotulo(h, "ppLivro", "", kLargura - 140, 28, 140);
    rotulo(h, "ppRotuloFolha", "Folha:", kLargura - 200, 46, 60, 8, true);
    auto& folha = rotulo(h, "ppFolha", "", kLargura - 140, 46, 140);
    linha(h, "ppLinhaCabecalho", 86);
    h.beforePrint = [&r, &janela, &livro, &folha](report::Band&) {
        janela.numeraPagina(r.absolutePageNo());
        livro.caption = TF_Apuracao_icms_ipi::FormataNumero(janela.livro);
        folha.caption = TF_Apuracao_icms_ipi::FormataNumero(janela.folha);
    };
}

// The page footer: the maker's label (a setting), the user, the moment of printing and the page of
// the pages.
static void rodape(report::Report& r, const std::string* fabricante) {
    report::Band& f = r.pageFooter();
    f.height = 24;
    linha(f, "ppLinhaRodape", 2);
    auto& l = rotulo(f, "ppFabricante", "", 0, 6, 260, 7);
    l.beforePrint = [fabricante](report::Printable& x) { static_cast<report::Label&>(x).caption = *fabricante; };
    rotulo(f, "ppRotuloUsuario", "Usuário:", 270, 6, 50, 7);
    auto& u = f.add<report::DataText>("ppUsuario", 320, 6, 120, 14);
    u.field = "USUARIO";
    u.font = fonte(7);
    auto& e = f.add<report::SystemData>("ppEmissao", 450, 6, 160, 14);
    e.kind = report::SystemKind::DateTime;
    e.dateFormat = "dd/mm/yyyy hh:nn";
    e.prefix = "Emissão: ";
    e.font = fonte(7);
    auto& p = f.add<report::SystemData>("ppPaginas", kLargura - 130, 6, 130, 14);
    p.kind = report::SystemKind::PageOfPages;
    p.alignment = report::Alignment::Right;
    p.font = fonte(7);
}

// "INFORMAÇÕES COMPLEMENTARES": the payment guide with the amount to pay and the information guide.
static void informacoes(report::Band& d, const std::string& valorGuia, const std::string* data) {
    d.height = 78;
    rotulo(d, "ppInformacoes", "INFORMAÇÕES COMPLEMENTARES", 0, 4, 400, 9, true);
    const char* guias[] = {"Guia de Recolhimento (GA)", "Guia de Informação (DMA)"};
    for (int g = 0; g < 2; ++g) {
        const double y = 24 + g * 24;
        const std::string n = "ppGuia" + std::to_string(g + 1);
        rotulo(d, n, guias[g], 0, y, 170, 8, true);
        rotulo(d, n + "RotuloNumero", "Número", 176, y, 46);
        auto& numero = d.add<report::DataText>(n + "Numero", 222, y, 70, 16);
        numero.field = "ID_APURACAO_ICMS";
        numero.font = fonte(8);
        rotulo(d, n + "RotuloData", "Data", 300, y, 32);
        auto& quando = rotulo(d, n + "Data", "", 332, y, 76);
        quando.beforePrint = [data](report::Printable& x) { static_cast<report::Label&>(x).caption = *data; };
        if (g == 0) {
            rotulo(d, n + "RotuloValor", "Valor", 414, y, 36);
            valor(d, n + "Valor", valorGuia, 450, y, 100).alignment = report::Alignment::Left;
            rotulo(d, n + "RotuloOrgao", "Orgão Arrecadador", 560, y, 185);
        } else {
            rotulo(d, n + "RotuloEntrega", "Data Entrega", 414, y, 136);
            rotulo(d, n + "RotuloLocal", "Local Entrega", 560, y, 185);
        }
    }
    linha(d, "ppFimInformacoes", 74);
}

// "OBSERVAÇÕES" on a page of its own: the parts whose totals are not 0, each with its lines (legal
// basis in full) and its total; nothing at all when the four totals are 0.
static void observacoes(report::Band& f, report::RowSource& principal, const std::string& sufixo,
                        const std::vector<std::pair<db::Query*, const char*>>& partes,
                        std::vector<std::unique_ptr<report::QueryRows>>& fontes, std::function<void()> reabre) {
    struct Parte {
        const char* texto;
        std::string campo;
    };
    const Parte nomes[] = {{"Outros Débitos", "OUTROS_DEBITOS_" + sufixo},
                           {"Outros Créditos", "OUTROS_CREDITO_" + sufixo},
                           {"Estorno de Créditos", "ESTORNOS_CREDITO_" + sufixo},
                           {"Estorno de Débitos", "ESTORNOS_DEBITO_" + sufixo}};
    auto& titulo = rotulo(f, "ppObservacoes", "OBSERVAÇÕES", 0, 4, 400, 9, true);
    std::vector<report::SubReport*> subs;
    double y = 24;
    for (int i = 0; i < 4; ++i) {
        const Parte& p = nomes[i];
        const std::string n = "ppObs" + std::to_string(i + 1);
        auto& sub = f.add<report::SubReport>(n, 0, y, kLargura, 1);
        y += 2;
        fontes.push_back(std::make_unique<report::QueryRows>(*partes[i].first));
        report::Report& r = sub.report();
        r.data = fontes.back().get();
        report::Band& t = r.title();
        t.height = 20;
        rotulo(t, n + "Titulo", p.texto, 0, 2, 400, 8, true);
        report::Band& d = r.detail();
        d.height = 34;
        auto& desc = d.add<report::DataText>(n + "Descricao", 16, 0, 560, 16);
        desc.field = partes[i].second;
        desc.font = fonte(7);
        valor(d, n + "Valor", "VALOR", kLargura - 125, 0, 125).font = fonte(7);
        auto& memo = d.add<report::Memo>(n + "Fundamentacao", 32, 16, 680, 16);
        memo.field = "DESCRICAO_FUNDAMENTACAO_LEGAL";
        memo.font = fonte(7);
        report::Band& s = r.summary();
        s.height = 20;
        rotulo(s, n + "RotuloTotal", "Total", 16, 2, 200, 8, true);
        auto& total = valor(s, n + "Total", p.campo, kLargura - 125, 2, 125, &principal);
        total.font = fonte(8, true);
        subs.push_back(&sub);
    }
    const double altura = y + 4;
    f.beforePrint = [&f, &titulo, subs, &principal, campos = std::vector<std::string>{nomes[0].campo, nomes[1].campo,
                                                                                    nomes[2].campo, nomes[3].campo},
                     altura, reabre](report::Band&) {
        bool algum = false;
        for (std::size_t i = 0; i < subs.size(); ++i) {
            subs[i]->visible = naoZero(principal, campos[i]);
            algum = algum || subs[i]->visible;
        }
        if (algum && reabre) reabre();
        titulo.visible = algum;
        f.newPageBefore = algum;
        f.height = algum ? altura : 0;
    };
}

void TF_Apuracao_icms_ipi::montaLivroIcmsIpi(report::Report& r, bool icms) {
    const std::string s = icms ? "ICMS" : "IPI";
    linhas_.push_back(std::make_unique<report::QueryRows>(Q_Relatorio));
    report::RowSource& principal = *linhas_.back();
    r.data = &principal;
    r.beforePrint = [this](report::Report&) { inicioRelatorio(true); };
    cabecalho(r, *this, "Registro de Apuração do " + s, "", &textoPeriodo_);
    rodape(r, &fabricante_);

    // Sections in order, each a group on its constant key so that it prints once.
    report::Group& obs = r.addGroup("QUEBRA_OUTROS_DEBITOS");
    obs.header().height = 0;
    for (bool saidas : {false, true}) {
        report::Group& g = r.addGroup("RESUMO_CFOP");
        report::Band& b = g.header();
        db::Query& q = icms ? (saidas ? Q_ResumoCFOPSaidas : Q_ResumoCFOP) : (saidas ? Q_ResumoCFOPIPISaida : Q_ResumoCFOPIPI);
        const std::string n = saidas ? "ppSaidas" : "ppEntradas";
        auto& sub = b.add<report::SubReport>(n, 0, 0, kLargura, 1);
        b.height = 1;
        b.newPageBefore = saidas;
        linhas_.push_back(std::make_unique<report::QueryRows>(q));
        report::Report& c = sub.report();
        c.data = linhas_.back().get();
        struct Coluna {
            const char* titulo;
            const char* campo;
        };
        std::vector<Coluna> colunas = {{"VALOR CONTÁBIL", "VALOR_CONTABIL"},
                                       {"BASE DE CÁLCULO", "BASE_CALCULO"},
                                       {saidas ? "IMPOSTO DEBITADO" : "IMPOSTO CREDITADO", "VALOR"},
                                       {"ISENTAS", "VALOR_ISENTAS"},
                                       {"OUTRAS", "VALOR_OUTRAS"}};
        if (icms) {
            colunas.push_back({"IPI", "VALOR_IPI"});
            colunas.push_back({"Substituição", "VALOR_ST"});
            colunas.push_back({"Difal", "VALOR_DIFAL"});
        }
        const double primeira = 137;
        const double largura = (kLargura - primeira) / static_cast<double>(colunas.size());
        report::Band& t = c.title();
        t.height = 56;
        rotulo(t, n + "Titulo", saidas ? "SAÍDAS" : "ENTRADAS", 0, 4, 300, 9, true);
        rotulo(t, n + "Codificacao", "CODIFICAÇÃO", 0, 36, primeira, 7, true);
        // The titles wrap within their column, ending on the line of the first column's.
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            const std::string titulo = colunas[i].titulo;
            const bool duasLinhas = titulo.find(' ') != std::string::npos;
            auto& l = t.add<report::Memo>(n + "Coluna" + std::to_string(i + 1),
                                          primeira + largura * static_cast<double>(i) + 4, duasLinhas ? 22 : 36,
                                          largura - 4, duasLinhas ? 28 : 14);
            l.text = titulo;
            l.font = fonte(7, true);
            l.alignment = report::Alignment::Right;
        }
        linha(t, n + "LinhaTitulo", 54);
        report::Band& d = c.detail();
        d.height = 15;
        auto& cfop = d.add<report::DataText>(n + "Cfop", 0, 0, primeira, 15);
        cfop.field = "CFOP";
        cfop.font = fonte(7);
        for (std::size_t i = 0; i < colunas.size(); ++i)
            valor(d, n + "Valor" + std::to_string(i + 1), colunas[i].campo,
                  primeira + largura * static_cast<double>(i), 0, largura)
                .font = fonte(7);
        report::Band& sm = c.summary();
        sm.height = 20 + 4 * 15 + 6;
        linha(sm, n + "LinhaSubtotais", 2);
        rotulo(sm, n + "Subtotais", "SUBTOTAIS", 0, 4, 200, 7, true);
        const char* rotulos[2][3] = {{icms ? "1.00 DO ESTADO" : "1.00  DO ESTADO", "2.00  DE OUTROS ESTADOS",
                                      "3.00  DO EXTERIOR"},
                                     {"5.00 DO ESTADO", "6.00  DE OUTROS ESTADOS", "7.00  DO EXTERIOR"}};
        const char* sufixos[] = {"_DENTRO", "_FORA", "_EXTERIOR", "_TOTAL"};
        for (int k = 0; k < 4; ++k) {
            const double y = 20 + 15 * k;
            rotulo(sm, n + "Sub" + std::to_string(k + 1), k < 3 ? rotulos[saidas ? 1 : 0][k] : "TOTAIS", 0, y,
                   primeira, 7, k == 3);
            for (std::size_t i = 0; i < colunas.size(); ++i) {
                auto& v = valor(sm, n + "Sub" + std::to_string(k + 1) + "Valor" + std::to_string(i + 1),
                                std::string(colunas[i].campo) + sufixos[k], primeira + largura * static_cast<double>(i),
                                y, largura);
                v.font = fonte(7, k == 3);
                // Without a note of the month the totals are 0.
                v.onGetText = [](std::string& texto) {
                    if (texto.empty()) texto = "0,00";
                };
            }
        }
        // Each summary once per book.
        int& impresso = saidas ? ImprimiuResumoSaida : ImprimiuResumoEntrada;
        b.beforePrint = [&sub, &impresso](report::Band&) { sub.visible = impresso == 0; };
        b.afterPrint = [&impresso](report::Band&) { impresso = 1; };
    }
    report::Group& debito = r.addGroup("DEBITO_IMPOSTO");
    // The IPI debits follow its exits summary on the same page.
    debito.header().newPageBefore = icms;
    secaoValores(debito.header(), "ppDebito", "DÉBITO DO IMPOSTO",
                 {{"Por Saídas com Débito do Imposto", "VALOR_IMPOSTO_" + s + "_DEBITO"},
                  {"Outros Débitos", "OUTROS_DEBITOS_" + s, icms ? &Q_OutrosDebitosICMS : &Q_OutrosDebitosIPI,
                   "DESCICAO"},
                  {"Estorno de Créditos", "ESTORNOS_CREDITO_" + s, icms ? &Q_EstornosCreditoICMS : &Q_EstornosCreditoIPI},
                  {"TOTAL", "TOTAL_DEBITO_IMPOSTO_" + s, nullptr, "DESCRICAO", true}},
                 linhas_);
    report::Group& credito = r.addGroup("CREDITO_IMPOSTO");
    secaoValores(credito.header(), "ppCredito", "CRÉDITO DO IMPOSTO",
                 {{"Por entradas com Crédito do Imposto", "VALOR_IMPOSTO_" + s + "_CREDITO"},
                  {"Outros Créditos", "OUTROS_CREDITO_" + s, icms ? &Q_OutrosCreditosICMS : &Q_OutrosCreditosIPI},
                  {"Estorno de Débitos", "ESTORNOS_DEBITO_" + s, icms ? &Q_EstornosDebitosICMS : &Q_EstornosDebitosIPI},
                  {"Subtotal", "SUBTOTAL_" + s},
                  {"Saldo Credor do Período Anterior", "SALDO_CREDOR_" + s},
                  {"TOTAL", "TOTAL_CREDITO_IMPOSTO_" + s, nullptr, "DESCRICAO", true}},
                 linhas_);
    report::Group& saldos = r.addGroup("APURACAO_SALDOS");
    secaoValores(saldos.header(), "ppSaldos", "APURAÇÃO DE SALDOS",
                 {{"Saldo Devedor", "SALDO_DEVEDOR_" + s},
                  {"Deduções", "DEDUCAO_" + s},
                  {"Imposto a Recolher", "IMPOSTO_RECOLHER_" + s, nullptr, "DESCRICAO", true},
                  {"Saldo Credor a Transportar para o Período Seguinte", "SALDOCR_TRANS_SEGUINTE_" + s}},
                 linhas_);
    informacoes(r.detail(), "IMPOSTO_RECOLHER_" + s, &textoData_);
    observacoes(obs.footer(), principal, s,
                {{icms ? &Q_OutrosDebitosICMS : &Q_OutrosDebitosIPI, "DESCICAO"},
                 {icms ? &Q_OutrosCreditosICMS : &Q_OutrosCreditosIPI, "DESCRICAO"},
                 {icms ? &Q_EstornosCreditoICMS : &Q_EstornosCreditoIPI, "DESCRICAO"},
                 {icms ? &Q_EstornosDebitosICMS : &Q_EstornosDebitosIPI, "DESCRICAO"}},
                linhas_, nullptr);
}

void TF_Apuracao_icms_ipi::montaLivroEstado(report::Report& r, bool st) {
    db::Query& rows = st ? Q_RelatorioIcmsST : Q_RelatorioDifal;
    const std::string s = st ? "ICMS" : "DIFAL";
    const std::string chave = st ? "ID_APURACAO_ICMS_ST" : "ID_APURACAO_DIFAL";
    linhas_.push_back(std::make_unique<report::QueryRows>(rows));
    report::RowSource& principal = *linhas_.back();
    r.data = &principal;
    r.printIfEmpty = false;
    r.beforePrint = [this](report::Report&) { inicioRelatorio(false); };
    cabecalho(r, *this, st ? "Registro de Apuração do ICMS ST" : "Registro de Apuração do DIFAL", "UF",
              &textoPeriodo_);
    rodape(r, &fabricante_);
    std::vector<db::Query*> consultas =
        st ? std::vector<db::Query*>{&Q_OutrosDebitosST, &Q_EstornosCreditoST, &Q_OutrosCreditosST, &Q_EstornosDebitosST}
           : std::vector<db::Query*>{&Q_OutrosDebitosDifal, &Q_EstornosCreditoDifal, &Q_OutrosCreditos,
                                     &Q_EstornosDebitosDifal, &Q_DeducoesDifal};
    // The lines of the state row being printed.
    auto reabre = [consultas, &principal, chave]() {
        const report::Value id = principal.value(chave);
        for (db::Query* q : consultas) {
            q->Close();
            q->ParamByName(chave).AsFloat(std::stod(id.raw()));
            q->Open();
        }
    };

    // One section per state row, on pages of its own.
    report::Group& estado = r.addGroup(chave);
    estado.newPageBefore = true;
    estado.header().height = 0;
    estado.header().beforePrint = [reabre](report::Band&) { reabre(); };
    const std::string debito = st ? "VALOR_IMPOSTO_ICMS_DEBITO" : "VALOR_DIFAL_DEBITO";
    const std::string credito = st ? "VALOR_IMPOSTO_ICMS_CREDITO" : "VALOR_DIFAL_CREDITO";
    const std::string devolucao = st ? "VALOR_DEVOLUCAO_ICMS" : "DEVOLUCAO_DIFAL";
    report::Group& g1 = r.addGroup("DEBITO_IMPOSTO");
    secaoValores(g1.header(), "ppDebito", "DÉBITO DO IMPOSTO",
                 {{"Por Saídas com Débito do Imposto", debito},
                  {"Outros Débitos", "OUTROS_DEBITOS_" + s, consultas[0]},
                  {"Estorno de Créditos", "ESTORNOS_CREDITO_" + s, consultas[1]},
                  {"TOTAL", "TOTAL_DEBITO_IMPOSTO_" + s, nullptr, "DESCRICAO", true}},
                 linhas_);
    report::Group& g2 = r.addGroup("CREDITO_IMPOSTO");
    secaoValores(g2.header(), "ppCredito", "CRÉDITO DO IMPOSTO",
                 {{"Por entradas com Crédito do Imposto", credito},
                  {"Devolução de Notas de Saída", devolucao},
                  {"Outros Créditos", "OUTROS_CREDITO_" + s, consultas[2]},
                  {"Estorno de Débitos", "ESTORNOS_DEBITO_" + s, consultas[3]},
                  {"Subtotal", "SUBTOTAL_" + s},
                  {"Saldo Credor do Período Anterior", "SALDO_CREDOR_" + s},
                  {"TOTAL", "TOTAL_CREDITO_IMPOSTO_" + s, nullptr, "DESCRICAO", true}},
                 linhas_);
    report::Group& g3 = r.addGroup("APURACAO_SALDOS");
    secaoValores(g3.header(), "ppSaldos", "APURAÇÃO DE SALDOS",
                 {{"Saldo Devedor", "SALDO_DEVEDOR_" + s},
                  {"Deduções", "DEDUCAO_" + s, st ? nullptr : consultas[4]},
                  {"Imposto a Recolher", "IMPOSTO_RECOLHER_" + s, nullptr, "DESCRICAO", true},
                  {"Saldo Credor a Transportar para o Período Seguinte", "SALDOCR_TRANS_SEGUINTE_" + s}},
                 linhas_);
    informacoes(r.detail(), "IMPOSTO_RECOLHER_" + s, &textoData_);
    observacoes(estado.footer(), principal, s,
                {{consultas[0], "DESCRICAO"}, {consultas[2], "DESCRICAO"}, {consultas[1], "DESCRICAO"},
                 {consultas[3], "DESCRICAO"}},
                linhas_, reabre);
}
