#include "assessment/U_ApuracaoIcmsIPIDetalheApuracaoParcial.h"

#include "assessment/PainelResultado.h"
#include "assessment/U_ApuracaoICMSCadHistorico.h"
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheResultadoSql.h"
#include "frame/U_RotinasBanco.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <chrono>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

TF_ApuracaoIcmsIPIDetalheApuracaoParcial* F_ApuracaoIcmsIPIDetalheApuracaoParcial = nullptr;

namespace {

using namespace painel;

constexpr const char* kInformacao = ".:: Informação ::.";
// Two state panels side by side beside the captions.
constexpr int kPainel = 110;

// The payment controls of the three result panels, unlocked for a tax with an amount to pay.
constexpr const char* kCamposPagamento[] = {
    "rcbCodigoObrigacaoIcms", "dbeCodigoReceita",      "ddeDataVencimentoIcms",
    "rcbCodigoObrigacaoSt",   "dbeCodigoReceitaSt",    "ddeDataVencimentoST",
    "cmbCodigoObrigadoDIFAL", "edtCodigoReceitaDIFAL", "edtDataVencimentoDIFAL"};

// The ICMS result of the summary as the partial row keeps it: column of the row, column of the summary.
constexpr std::pair<const char*, const char*> kResultadoIcms[] = {
    {"saldo_credor_periodo_anterior", "saldo_credor_icms"},
    {"saldo_credor_transportar", "saldocr_trans_seguinte_icms"},
    {"total_debito", "total_debito_imposto_icms"},
    {"total_credito", "total_credito_imposto_icms"},
    {"saldo_devedor", "saldo_devedor_icms"},
    {"imposto_recolher", "imposto_recolher_icms"},
    {"deducao", "deducao_icms"},
    {"estorno_credito", "estornos_credito_icms"},
    {"estorno_debito", "estornos_debito_icms"},
    {"valor_saida", "valor_imposto_icms_debito"},
    {"valor_entrada", "valor_imposto_icms_credito"},
};

// The "Detalhes" labels of the ICMS and IPI lines.
struct DetalheIcmsIpi {
    ui::Label* TF_ApuracaoIcmsIPIDetalheApuracaoParcial::*label;
    const char* nome;
    const char* tipo;
    const char* linha;
    const char* detalhe;
};
constexpr DetalheIcmsIpi kDetalhesIcmsIpi[] = {
    {&TF_ApuracaoIcmsIPIDetalheApuracaoParcial::Label15, "Label15", "ICMS", "Outros Débitos", "Outros Débitos - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalheApuracaoParcial::Label16, "Label16", "ICMS", "Estorno de Créditos",
     "Estorno de Créditos - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalheApuracaoParcial::Label1, "Label1", "ICMS", "Outros Créditos", "Outros Créditos - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalheApuracaoParcial::Label2, "Label2", "ICMS", "Estorno de Débitos",
     "Estorno de Débitos - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalheApuracaoParcial::Label10, "Label10", "ICMS", "Deduções", "Deduções - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalheApuracaoParcial::Label17, "Label17", "IPI", "Outros Débitos", "Outros Débitos - IPI"},
    {&TF_ApuracaoIcmsIPIDetalheApuracaoParcial::Label18, "Label18", "IPI", "Estorno de Créditos",
     "Estorno de Créditos - IPI"},
    {&TF_ApuracaoIcmsIPIDetalheApuracaoParcial::Label20, "Label20", "IPI", "Outros Créditos",
     "Outros Créditos - ICMS IPI"},
    {&TF_ApuracaoIcmsIPIDetalheApuracaoParcial::Label21, "Label21", "IPI", "Estorno de Débitos",
     "Estorno de Débitos - IPI"},
    {&TF_ApuracaoIcmsIPIDetalheApuracaoParcial::Label22, "Label22", "IPI", "Deduções", "Deduções - IPI"},
};

// The labels of a state panel: the line's figure, then the label's name for ST and DIFAL.
struct DetalheEstado {
    const char* linha;
    const char* st;
    const char* difal;
};
constexpr DetalheEstado kDetalhesEstado[] = {
    {"Outros Débitos", "lblDetalheDebitosST", "lblDetalheDebitoDIFAL"},
    {"Estorno de Créditos", "lblDetalheEstornoCreditoST", "lblDetalheEstornoCreditoDIFAL"},
    {"Outros Créditos", "lblDetalheCreditosST", "lblDetalheOutrosCreditosDIFAL"},
    {"Estorno de Débitos", "lblDetalheEstornoCreditosST", "lblDetalheEstornoDebitoDIFAL"},
    {"Deduções", "lblDetalheDeducoesST", "lblDetalheDeducoesDIFAL"},
};

bool editando(const db::Query& q) {
    return q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert;
}

bool positivo(const db::Field& f) {
    const text::Decimal v = f.AsDecimal();
    return !f.IsNull() && !v.isZero() && !v.isNegative();
}

} // namespace

TF_ApuracaoIcmsIPIDetalheApuracaoParcial::TF_ApuracaoIcmsIPIDetalheApuracaoParcial(ui::Component* owner)
    : TF_DetailGrid5(owner, "F_ApuracaoIcmsIPIDetalheApuracaoParcial"),
      bancada_(dynamic_cast<TF_ApuracaoIcmsIPIDetalhe*>(owner)) {
    if (!bancada_ || !F_ApuracaoIcmsIPI) throw std::logic_error("the partial assessment form belongs to the workbench");
    SetCaption("Apuração ICMS e IPI Detalhe - Apuração Parcial");
    SetBounds(0, 0, 1150, 640);
    db::DataSource* ds = &bancada().DS_ApuracaoParcial;

    pnlCabecalho = new ui::Panel(this, "pnlCabecalho");
    pnlCabecalho->SetAlign(ui::Align::Top);
    pnlCabecalho->SetHeight(58);
    rotulo(pnlCabecalho, "lblApuracaoPrincipal", "Apuração Principal", 8, 6);
    DBTextIdApuracaoPrincipal =
        new ui::DBText(pnlCabecalho, "DBTextIdApuracaoPrincipal", ds, "ID_APURACAO_ICMS_PRINCIPAL");
    DBTextIdApuracaoPrincipal->SetBounds(8, 26, 100, 16);
    rotulo(pnlCabecalho, "lblApuracaoParcial", "Apuração Parcial", 120, 6);
    DBTextIdApuracaoParcial = new ui::DBText(pnlCabecalho, "DBTextIdApuracaoParcial", ds, "ID_APURACAO_ICMS");
    DBTextIdApuracaoParcial->SetBounds(120, 26, 100, 16);
    rotulo(pnlCabecalho, "lblDataInicial", "Data Inicial", 232, 6);
    dtpDataInicial = new ui::DBDateEdit(pnlCabecalho, "dtpDataInicial", ds, "DATA_INICIAL");
    dtpDataInicial->SetBounds(232, 24, 104, 21);
    rotulo(pnlCabecalho, "lblDataFinal", "Data Final", 348, 6);
    dtpDataFinal = new ui::DBDateEdit(pnlCabecalho, "dtpDataFinal", ds, "DATA_FINAL");
    dtpDataFinal->SetBounds(348, 24, 104, 21);
    btnApurar = new ui::Button(pnlCabecalho, "btnApurar", "&Apurar");
    btnApurar->SetBounds(468, 20, 90, 27);
    btnImprimirApuracao = new ui::Button(pnlCabecalho, "btnImprimirApuracao", "&Imprimir");
    btnImprimirApuracao->SetBounds(564, 20, 90, 27);
    // The month's last run (the list's current row).
    db::DataSource* dsMes = &F_ApuracaoIcmsIPI->DS_MainTable;
    rotulo(pnlCabecalho, "lblUltimaApuracao", "Última apuração", 672, 6);
    DBTextDataApuracao = new ui::DBText(pnlCabecalho, "DBTextDataApuracao", dsMes, "DATA_APURACAO");
    DBTextDataApuracao->SetBounds(672, 26, 140, 16);
    DBTextUsuarioApuracao = new ui::DBText(pnlCabecalho, "DBTextUsuarioApuracao", dsMes, "USUARIO_APURACAO");
    DBTextUsuarioApuracao->SetBounds(816, 26, 140, 16);

    montaResultado();
    ui::on(btnApurar->OnClick, this, &TF_ApuracaoIcmsIPIDetalheApuracaoParcial::btnApurarClick);
    ui::on(btnImprimirApuracao->OnClick, this, &TF_ApuracaoIcmsIPIDetalheApuracaoParcial::btnImprimirApuracaoClick);
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::FormCreate(ui::Object* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    // The link to the month is written with the partial row, in the one transaction of its save.
    OnCommit = [this](bool excluindo) {
        if (!excluindo) bancada().GravaRelacionamentoParcial();
    };
}

TF_ApuracaoIcmsIPIDetalheApuracaoParcial::~TF_ApuracaoIcmsIPIDetalheApuracaoParcial() {
    if (F_ApuracaoIcmsIPIDetalheApuracaoParcial == this) F_ApuracaoIcmsIPIDetalheApuracaoParcial = nullptr;
}

TF_ApuracaoIcmsIPIDetalhe& TF_ApuracaoIcmsIPIDetalheApuracaoParcial::bancada() const {
    return *bancada_;
}

double TF_ApuracaoIcmsIPIDetalheApuracaoParcial::idParcial() const {
    if (!MainTable || !MainTable->Active()) return 0;
    return MainTable->FieldByName("ID_APURACAO_ICMS").AsFloat();
}

// ---- building ----

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::montaResultado() {
    db::DataSource* ds = &bancada().DS_ApuracaoParcial;
    GrpResultado = new ui::GroupBox(this, "GrpResultado", "Resultado da Apuração");
    GrpResultado->SetAlign(ui::Align::Client);

    pnlResultado = new ui::Panel(GrpResultado, "pnlResultado");
    pnlResultado->SetBounds(8, 18, 560, 500);
    rotulo(pnlResultado, "lblTituloIcms", "ICMS", 338, 4, 82)->SetAlignment(ui::Alignment::Right);
    rotulo(pnlResultado, "lblTituloIpi", "IPI", 422, 4, 82)->SetAlignment(ui::Alignment::Right);
    auto valorResumo = [this](const std::string& campo, int x, int y) {
        auto* v = new ui::DBText(pnlResultado, "DBText" + campo, &dsResumo, campo);
        v->SetAutoSize(false);
        v->SetBounds(x, y, 82, 16);
        v->SetAlignment(ui::Alignment::Right);
    };
    int y = 24;
    int n = 0;
    for (const Linha& l : kLinhas) {
        rotulo(pnlResultado, "lblLinha" + std::to_string(++n), l.texto, 8, y, kLegenda);
        valorResumo(coluna(l.coluna, "ICMS"), 338, y);
        valorResumo(coluna(l.coluna, "IPI"), 422, y);
        for (const DetalheIcmsIpi& d : kDetalhesIcmsIpi)
            if (l.detalhe && std::string(l.detalhe) == d.linha)
                this->*d.label = detalhes(pnlResultado, d.nome, std::string(d.tipo) == "ICMS" ? 292 : 508, y);
        y += kLinha;
    }
    rotulo(pnlResultado, "lblCodigoReceita", "Código Receita", 8, y + 3);
    dbeCodigoReceita = new ui::DBEdit(pnlResultado, "dbeCodigoReceita", ds, "CODIGO_RECEITA_EFD");
    dbeCodigoReceita->SetBounds(120, y, 120, 21);
    y += 24;
    rotulo(pnlResultado, "lblDataVencimentoIcms", "Data Vencimento", 8, y + 3);
    ddeDataVencimentoIcms = new ui::DBDateEdit(pnlResultado, "ddeDataVencimentoIcms", ds, "DATA_VENCIMENTO_RECOLHER");
    ddeDataVencimentoIcms->SetBounds(120, y, 120, 21);
    y += 24;
    rotulo(pnlResultado, "lblCodigoObrigacaoIcms", "Código Obrigação", 8, y + 3);
    rcbCodigoObrigacaoIcms =
        new ui::DBLookupCombo(pnlResultado, "rcbCodigoObrigacaoIcms", ds, "ID_TABELA_OBRIGACAO_ICMS");
    rcbCodigoObrigacaoIcms->SetBounds(120, y, 390, 21);
    rcbCodigoObrigacaoIcms->SetFields("ID_TABELA_OBRIGACAO_ICMS", "DESCRICAO_OBRIGACAO");
    rcbCodigoObrigacaoIcms->SetListSource(&DS_TabelaObrigacaoIcms);
    rcbCodigoObrigacaoIcms->SetDropDownWidth(500);
    y += 26;
    rotulo(pnlResultado, "lblExtraApuracao", "Valores recolhidos ou a recolher extra-apuração", 8, y, kLegenda);
    valorResumo("DEBITOS_EXTRA_APURACAO", 338, y);
    Label4 = detalhes(pnlResultado, "Label4", 292, y);
    for (const DetalheIcmsIpi& d : kDetalhesIcmsIpi) {
        const std::string tipo = d.tipo, detalhe = d.detalhe;
        ui::on((this->*d.label)->OnClick, this,
               [this, tipo, detalhe](ui::Object*) { AbreLancamentos(tipo, detalhe, nullptr, 0); });
    }
    ui::on(Label4->OnClick, this, [this](ui::Object*) {
        AbreLancamentos("ICMS", "Valores recolhidos ou a recolher extra-apuração - ICMS", nullptr, 0);
    });

    // ICMS-ST and DIFAL, a panel per state, two side by side.
    PgcImpostos = new ui::PageControl(GrpResultado, "PgcImpostos");
    PgcImpostos->SetBounds(574, 18, kLegenda + 2 * kPainel + 30, 500);
    auto grade = [this](ui::TabSheet*& aba, const char* nomeAba, const char* titulo, ui::DBCtrlGrid*& g,
                        const char* nome, db::DataSource& fonte, const std::string& imposto) {
        g = abaDeEstados(PgcImpostos, aba, nomeAba, titulo, nome, fonte, imposto, kPainel, 2,
                         [this, imposto](ui::DBCtrlGrid& grid, ui::Panel* painel, int linha) {
                             montaPainelEstado(grid, painel, linha, imposto);
                         });
    };
    grade(tbsICMSST, "tbsICMSST", "ICMS ST", dcgICMSST, "dcgICMSST", DS_ResumoIcmsST, "ST");
    grade(tbsDIFAL, "tbsDIFAL", "DIFAL", dcgDIFAL, "dcgDIFAL", DS_ResumoDIFAL, "DIFAL");
    dcgICMSST->OnPaintPanel = [this](ui::DBCtrlGrid&, int) { CarregaObrigacoesCombo(rcbCodigoObrigacaoSt()); };
    dcgDIFAL->OnPaintPanel = [this](ui::DBCtrlGrid&, int) { CarregaObrigacoesCombo(cmbCodigoObrigadoDIFAL()); };

    // The queries.
    QryResumo.Name = "QryResumo";
    QryResumo.SQL = resultado_sql::QryResumoParcial;
    QryResumo.AfterOpen = [](db::Query& q) { formataValores(q); };
    for (db::UpdateSql* u : {&upd_ResumoST, &upd_ResumoDIFAL})
        for (db::SqlText* t : {&u->ModifySQL, &u->InsertSQL, &u->DeleteSQL})
            *t = "/* escrito pelo próprio post */";
    Q_ResumoIcmsST.Name = "Q_ResumoIcmsST";
    Q_ResumoIcmsST.SQL = resultado_sql::Q_ResumoIcmsST;
    Q_ResumoIcmsST.UpdateObject = &upd_ResumoST;
    Q_ResumoDIFAL.Name = "Q_ResumoDIFAL";
    Q_ResumoDIFAL.SQL = resultado_sql::Q_ResumoDIFAL;
    Q_ResumoDIFAL.UpdateObject = &upd_ResumoDIFAL;
    for (db::Query* q : {&Q_ResumoIcmsST, &Q_ResumoDIFAL}) {
        q->CachedUpdates = true;
        q->BeforeOpen = [this](db::Query& r) { r.ParamByName("p_id_apuracao_icms").AsFloat(idParcial()); };
        q->AfterOpen = [](db::Query& r) { formataValores(r); };
    }
    Q_ResumoIcmsST.BeforePost = [](db::Query& q) {
        TF_ApuracaoIcmsIPIDetalhe::gravaPagamentoEstado(q, "NORDA_FIS.APURACAO_ICMS_ST", "ID_APURACAO_ICMS_ST");
    };
    Q_ResumoDIFAL.BeforePost = [](db::Query& q) {
        TF_ApuracaoIcmsIPIDetalhe::gravaPagamentoEstado(q, "NORDA_FIS.APURACAO_DIFAL", "ID_APURACAO_DIFAL");
    };
    Q_TabelaObrigacaoIcms.Name = "Q_TabelaObrigacaoIcms";
    Q_TabelaObrigacaoIcms.SQL = resultado_sql::Q_TabelaObrigacaoIcms;
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::montaPainelEstado(ui::DBCtrlGrid& grade, ui::Panel* painel, int linha,
                                                                 const std::string& imposto) {
    const bool st = imposto == "ST";
    const std::string sufixo = st ? "ICMS" : "DIFAL";
    db::Query* q = st ? &Q_ResumoIcmsST : &Q_ResumoDIFAL;
    auto valor = [&](const std::string& nome, const std::string& campo, int y) {
        auto* v = new ui::Label(painel, nomePainel(nome, linha));
        v->SetAutoSize(false);
        v->SetBounds(2, y, kPainel - 6, 16);
        v->SetAlignment(ui::Alignment::Right);
        grade.Bind(linha, v, campo);
    };
    auto* uf = new ui::Label(painel, nomePainel("lblUf" + imposto, linha));
    uf->SetBounds(8, 6, kPainel - 10, 16);
    grade.Bind(linha, uf, "UF");
    int y = 26;
    for (const Linha& l : kLinhas) {
        valor("lbl" + imposto + std::to_string(y), coluna(l.coluna, sufixo), y);
        for (const DetalheEstado& d : kDetalhesEstado)
            if (l.detalhe && std::string(l.detalhe) == d.linha) {
                auto* rot = detalhes(painel, nomePainel(st ? d.st : d.difal, linha), 2, y);
                const std::string detalhe = std::string(d.linha) + (st ? " - ICMS ST" : " - DIFAL");
                ui::on(rot->OnClick, this, [this, imposto, detalhe, q, linha](ui::Object*) {
                    AbreLancamentos(imposto, detalhe, q, linha);
                });
            }
        y += kLinha;
    }
    if (st) {
        valor("lblExtraApuracaoSt", "DEBITOS_ICMS_EXTRA_APURACAO", y);
        // Its "Detalhes" stays hidden.
        auto* rot = detalhes(painel, nomePainel("Lbl_DetalheExtraApuracaoSt", linha), 2, y);
        rot->Hide();
        y += kLinha;
    }
    y += 4;
    auto* c = new ui::ComboBox(painel, nomePainel(st ? "rcbCodigoObrigacaoSt" : "cmbCodigoObrigadoDIFAL", linha));
    c->SetStyle(ui::ComboStyle::DropDownList);
    c->SetBounds(2, y, kPainel - 6, 21);
    c->SetDropDownWidth(500);
    auto* r = new ui::Edit(painel, nomePainel(st ? "dbeCodigoReceitaSt" : "edtCodigoReceitaDIFAL", linha));
    r->SetBounds(2, y + 24, kPainel - 6, 21);
    auto* d = new ui::DateEdit(painel, nomePainel(st ? "ddeDataVencimentoST" : "edtDataVencimentoDIFAL", linha));
    d->SetBounds(1, y + 48, kPainel - 3, 21);
    CarregaObrigacoesCombo(c);
    std::vector<std::string> valores;
    for (Q_TabelaObrigacaoIcms.First(); !Q_TabelaObrigacaoIcms.Eof(); Q_TabelaObrigacaoIcms.Next())
        valores.push_back(Q_TabelaObrigacaoIcms.FieldByName("ID_TABELA_OBRIGACAO_ICMS").AsString());
    grade.Bind(linha, c, "ID_TABELA_OBRIGACAO_ICMS", valores);
    grade.Bind(linha, r, "CODIGO_RECEITA_EFD");
    grade.Bind(linha, d, "DATA_VENCIMENTO_RECOLHER");
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::CarregaObrigacoesCombo(ui::ComboBox* combo) {
    if (!combo || !combo->Items().empty()) return;
    if (!Q_TabelaObrigacaoIcms.Active()) Q_TabelaObrigacaoIcms.Open();
    for (Q_TabelaObrigacaoIcms.First(); !Q_TabelaObrigacaoIcms.Eof(); Q_TabelaObrigacaoIcms.Next())
        combo->AddItem(Q_TabelaObrigacaoIcms.FieldByName("DESCRICAO_OBRIGACAO").AsString());
}

// ---- showing ----

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::FormShow(ui::Object* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    if (idParcial() != 0) {
        Habilita(btnApurar, bancada().ApuracaoFechada(idParcial()));
        reabreResumo();
        AtualizaResumosParcial();
    }
    Q_TabelaObrigacaoIcms.Close();
    Q_TabelaObrigacaoIcms.Open();
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::reabreResumo() {
    QryResumo.Close();
    const bool novo = MainTable->State() == db::DataSetState::Insert;
    QryResumo.ParamByName("DATA_INICIAL")
        .AsDateTime(novo ? dtpDataInicial->Date().value_or(MainTable->FieldByName("DATA_INICIAL").AsDateTime())
                         : MainTable->FieldByName("DATA_INICIAL").AsDateTime());
    QryResumo.ParamByName("DATA_FINAL")
        .AsDateTime(novo ? dtpDataFinal->Date().value_or(MainTable->FieldByName("DATA_FINAL").AsDateTime())
                         : MainTable->FieldByName("DATA_FINAL").AsDateTime());
    QryResumo.ParamByName("CODIGO_EMPRESA").AsInteger(novo ? 0 : MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
    QryResumo.ParamByName("ID_APURACAO").AsFloat(novo ? 0 : idParcial());
    QryResumo.ParamByName("ID_APURACAO_PRINCIPAL")
        .AsFloat(MainTable->FieldByName("ID_APURACAO_ICMS_PRINCIPAL").AsFloat());
    QryResumo.Open();
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::reabreEstado(db::Query& q) {
    // The panels are built once the display formats of the after-open step are set.
    q.DisableControls();
    try {
        if (q.State() != db::DataSetState::Browse) q.Cancel();
        q.Close();
        q.Open();
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
    if (!q.IsEmpty()) q.Edit();
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::AtualizaResumosParcial() {
    reabreEstado(Q_ResumoIcmsST);
    reabreEstado(Q_ResumoDIFAL);
    Q_TabelaObrigacaoIcms.Close();
    Q_TabelaObrigacaoIcms.Open();
    const bool semFechamento = MainTable->FieldByName("DATA_FECHAMENTO").IsNull();
    const std::tuple<ui::Control*, db::Query*, const char*, const char*> paineis[] = {
        {pnlResultado, &QryResumo, "ICMS", "IMPOSTO_RECOLHER_ICMS"},
        {dcgICMSST, &Q_ResumoIcmsST, "ST", "IMPOSTO_RECOLHER_ICMS"},
        {dcgDIFAL, &Q_ResumoDIFAL, "DIFAL", "IMPOSTO_RECOLHER_DIFAL"}};
    for (const auto& [painel, q, tipo, campo] : paineis) {
        const bool temLinha = q->Active() && !q->IsEmpty();
        // A closed partial's state rows are seen, not changed: what is typed on them is written at once.
        Habilita(painel, temLinha && (painel == pnlResultado || semFechamento));
        if (temLinha) AtivaDesativaCampos(tipo, positivo(q->FieldByName(campo)) && semFechamento);
    }
    AtivaDesativaCampos("PARAMETROS", bancada().btnReabrir->Caption() == "Fechar");
    ui::application().ProcessMessages();
    update();
    ui::application().ProcessMessages();
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::AtivaDesativaCampos(std::string Tipo, bool ativa) {
    Tipo = text::UpperCase(Tipo);
    if (!ativa) return;
    const bool aberta = MainTable->FieldByName("DATA_FECHAMENTO").IsNull();
    const bool imposto = Tipo == "ST" || Tipo == "ICMS" || Tipo == "DIFAL";
    liberaCamposPagamento(*this, kCamposPagamento, aberta || imposto);
}

// ---- the entries behind a figure ----

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::AbreLancamentos(const std::string& Tipo, const std::string& Detalhe,
                                                               db::Query* estado, int linha) {
    if (!SomenteLeitura() && editando(*MainTable)) {
        Grava();
        MainTable->Edit();
    }
    int id = static_cast<int>(idParcial());
    if (estado) {
        if (estado->State() != db::DataSetState::Browse) estado->Post();
        estado->SetRecNo(linha + 1);
        id = static_cast<int>(
            estado->FieldByName(Tipo == "ST" ? "ID_APURACAO_ICMS_ST" : "ID_APURACAO_DIFAL").AsInteger());
    }
    MostraLancamentos(Tipo, Detalhe, static_cast<int>(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger()), id, 1);
    if (estado)
        reabreEstado(*estado);
    else
        reabreResumo();
}

// ---- the run ----

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::CopiaResultadoIcms() {
    if (!QryResumo.Active() || QryResumo.IsEmpty()) return;
    for (const auto& [campo, resumo] : kResultadoIcms)
        MainTable->FieldByName(campo).AsDecimal(QryResumo.FieldByName(resumo).AsDecimal());
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::btnApurarClick(ui::Object*) {
    TF_ApuracaoIcmsIPIDetalhe& mes = bancada();
    db::Query& linha = *MainTable;
    auto anoMes = [&] {
        const text::DateParts inicio = text::splitDateTime(linha.FieldByName("DATA_INICIAL").AsDateTime());
        linha.FieldByName("ANO").AsInteger(inicio.year);
        linha.FieldByName("MES").AsInteger(inicio.month);
    };
    // 1. The database decides: the partial may have been closed meanwhile with its month.
    if (!linha.FieldByName("DATA_FECHAMENTO").IsNull() || !mes.ApuracaoFechada(idParcial())) {
        ui::dialogs().MessageBox("Atenção! Para Apurar o ICMS é necessário reabrir a Apuração! Por favor, verifique! ",
                                 kInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
        ui::Abort();
    }
    // 2.
    for (db::Query* q : {&Q_ResumoIcmsST, &Q_ResumoDIFAL})
        if (q->Active() && !q->IsEmpty() && editando(*q)) q->Post();
    // 3.
    if (editando(linha)) {
        anoMes();
        Grava();
        linha.Edit();
        const int empresa = static_cast<int>(mes.MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
        const int principal = static_cast<int>(mes.MainTable->FieldByName("ID_APURACAO_ICMS").AsInteger());
        const int parcial = static_cast<int>(idParcial());
        const text::DateTime inicio = linha.FieldByName("DATA_INICIAL").AsDateTime();
        const text::DateTime fim = linha.FieldByName("DATA_FINAL").AsDateTime();
        mes.GerarApuracaoIcmsFeef(empresa, principal, parcial, inicio, fim);
        // Without a due date typed, the server's date (the workstation's clock may be off).
        const text::DateTime vencimento =
            std::chrono::floor<std::chrono::days>(ddeDataVencimentoIcms->Date().value_or(RetornaDataServidor()));
        mes.GerarApuracaoFundeinfra(empresa, principal, parcial, inicio, fim, vencimento);
        mes.GerarApuracaoICMS(empresa, principal, parcial, inicio, fim);
        if (!editando(linha)) linha.Edit();
        // The IPI row from the summary as it stood before the steps; step 10 writes it again.
        GravaApuracaoIPIParcial(parcial, RetornaDataServidor());
        ApurarIcmsSTParcial(parcial);
        ApurarDIFALParcial(parcial);
        if (!editando(linha)) linha.Edit();
        AtualizaResumosParcial();
        if (idParcial() != 0) {
            Habilita(btnApurar, mes.ApuracaoFechada(idParcial()));
            reabreResumo();
        }
    }
    // 4.
    ui::application().ProcessMessages();
    update();
    ui::application().ProcessMessages();
    // 5. A month never assessed is assessed now, for the days no partial covers.
    const db::Field& apuracaoMes = mes.MainTable->FieldByName("DATA_APURACAO");
    if (apuracaoMes.IsNull()) mes.btnApurarClick(mes.btnApurar);
    // 6.
    if (mes.ExisteApuracaoAnteriorDataFechamento())
        throw std::runtime_error("Operação não permitida! Por favor apure novamente o período pois existem "
                                 "lançamentos anteriores fechados após a apuração atual.");
    // 7. to 9.
    TF_ApuracaoIcmsIPIDetalhe::verificaPagamentoProprio(QryResumo, linha);
    TF_ApuracaoIcmsIPIDetalhe::verificaPagamentoEstados(Q_ResumoIcmsST, "IMPOSTO_RECOLHER_ICMS", "ICMS ST");
    TF_ApuracaoIcmsIPIDetalhe::verificaPagamentoEstados(Q_ResumoDIFAL, "IMPOSTO_RECOLHER_DIFAL", "DIFAL");
    // 10.
    if (editando(linha)) {
        anoMes();
        if (idParcial() != 0) {
            Habilita(btnApurar, mes.ApuracaoFechada(idParcial()));
            CopiaResultadoIcms();
        }
        Grava();
        GravaApuracaoIPIParcial(static_cast<int>(idParcial()), linha.FieldByName("DATA_APURACAO").AsDateTime());
        GravaAtualizaApuracaoIcmsST();
        GravaAtualizaApuracaoDIFAL();
        linha.Edit();
    }
    // 11.
    Habilita(btnApurar, mes.ApuracaoFechada(idParcial()));
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::ApurarIcmsSTParcial(int idApuracao) {
    bancada().executaPasso(
        "norda_fis.pkg_apuracao_icms_st.apurar_icms_st(:p_id_apuracao_icms)",
        [&](db::Query& q) { q.ParamByName("p_id_apuracao_icms").AsInteger(idApuracao); }, *this);
    if (!editando(*MainTable)) MainTable->Edit();
    reabreEstado(Q_ResumoIcmsST);
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::ApurarDIFALParcial(int idApuracao) {
    bancada().executaPasso(
        "norda_fis.pkg_apuracao_difal.apurar_difal(:p_id_apuracao_icms)",
        [&](db::Query& q) { q.ParamByName("p_id_apuracao_icms").AsInteger(idApuracao); }, *this);
    if (!editando(*MainTable)) MainTable->Edit();
    reabreEstado(Q_ResumoDIFAL);
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::GravaApuracaoIPIParcial(int idApuracao, text::DateTime dataApuracao) {
    if (!QryResumo.Active()) reabreResumo();
    TF_ApuracaoIcmsIPIDetalhe::gravaApuracaoIpi(*MainTable, QryResumo, idApuracao, dataApuracao);
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::GravaAtualizaApuracaoIcmsST() {
    TF_ApuracaoIcmsIPIDetalhe::gravaTotaisEstado(Q_ResumoIcmsST, "norda_fis.apuracao_icms_st", "id_apuracao_icms_st",
                                                 "ICMS");
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::GravaAtualizaApuracaoDIFAL() {
    TF_ApuracaoIcmsIPIDetalhe::gravaTotaisEstado(Q_ResumoDIFAL, "norda_fis.apuracao_difal", "id_apuracao_difal",
                                                 "DIFAL");
    // The poverty fund's rows too, which the form does not show: their credit to carry is what the
    // month's next partial starts from, as the month's closing stores the month's for the next month.
    db::Query fcp("Data_Base");
    fcp.SQL = resultado_sql::Q_ResumoFCP;
    fcp.ParamByName("p_id_apuracao_icms").AsFloat(idParcial());
    TF_ApuracaoIcmsIPIDetalhe::gravaTotaisEstado(fcp, "norda_fis.apuracao_difal", "id_apuracao_difal", "DIFAL");
}

void TF_ApuracaoIcmsIPIDetalheApuracaoParcial::btnImprimirApuracaoClick(ui::Object*) {
    if (!QryResumo.Active() || QryResumo.IsEmpty()) return;
    TF_ApuracaoIcmsIPIDetalhe::ImprimeLivros(this, *MainTable);
}
