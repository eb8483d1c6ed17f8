// The workbench's run ("&Apurar") with its database steps, the IPI write-back and the inconsistency
// indicator, and the "Resultado da Apuração" group: the ICMS and IPI totals and a tab per further
// tax with a panel per state, whose payment data the clerk types in.
#include "assessment/PainelResultado.h"
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheApuracaoParcial.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheResultadoSql.h"
#include "assessment/U_Documentos_Inconsistentes_Apuracao_ICMS.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

using namespace painel;

constexpr const char* kInformacao = ".:: Informação ::.";
constexpr const char* kAdvertencia = ".:: Advertência ::.";
// Four state panels fit beside the captions.
constexpr int kPainel = 95;

} // namespace

// ---- building ----

void TF_ApuracaoIcmsIPIDetalhe::montaResultado() {
    db::DataSource* ds = &lista().DS_MainTable;
    // Right of the "Imprimir" button (412–508).
    lblUltimaApuracao = rotulo(TabSheet4, "lblUltimaApuracao", "Última apuração", 520, 14);
    DBTextUsuarioApuracao = new ui::DBText(TabSheet4, "DBTextUsuarioApuracao", ds, "USUARIO_APURACAO");
    DBTextUsuarioApuracao->SetBounds(620, 14, 120, 16);
    DBTextDataApuracao = new ui::DBText(TabSheet4, "DBTextDataApuracao", ds, "DATA_APURACAO");
    DBTextDataApuracao->SetBounds(744, 14, 140, 16);

    GrpResultado = new ui::GroupBox(TabSheet4, "GrpResultado", "Resultado da Apuração");
    GrpResultado->SetBounds(8, 236, 1256, 440);

    // ICMS and IPI side by side: the captions, ICMS's "Detalhes", the two columns, IPI's "Detalhes".
    Panel12 = new ui::Panel(GrpResultado, "Panel12");
    Panel12->SetBounds(8, 18, 560, 414);
    rotulo(Panel12, "lblTituloIcms", "ICMS", 338, 4, 82)->SetAlignment(ui::Alignment::Right);
    rotulo(Panel12, "lblTituloIpi", "IPI", 422, 4, 82)->SetAlignment(ui::Alignment::Right);
    struct Detalhe {
        const char* linha;
        ui::Label** icms;
        const char* nomeIcms;
        ui::Label** ipi;
        const char* nomeIpi;
    };
    const Detalhe rotulosDetalhe[] = {{"Outros Débitos", &Label15, "Label15", &Label17, "Label17"},
                                      {"Estorno de Créditos", &Label16, "Label16", &Label18, "Label18"},
                                      {"Outros Créditos", &Label1, "Label1", &Label20, "Label20"},
                                      {"Estorno de Débitos", &Label2, "Label2", &Label21, "Label21"},
                                      {"Deduções", &Label10, "Label10", &Label22, "Label22"}};
    auto valorResumo = [this](const std::string& campo, int x, int y) {
        auto* v = new ui::DBText(Panel12, "DBText" + campo, &DS_QryResumo, campo);
        v->SetAutoSize(false);
        v->SetBounds(x, y, 82, 16);
        v->SetAlignment(ui::Alignment::Right);
    };
    int y = 24;
    int n = 0;
    for (const Linha& l : kLinhas) {
        rotulo(Panel12, "lblLinha" + std::to_string(++n), l.texto, 8, y, kLegenda);
        valorResumo(coluna(l.coluna, "ICMS"), 338, y);
        valorResumo(coluna(l.coluna, "IPI"), 422, y);
        for (const Detalhe& d : rotulosDetalhe)
            if (l.detalhe && std::string(l.detalhe) == d.linha) {
                *d.icms = detalhes(Panel12, d.nomeIcms, 292, y);
                *d.ipi = detalhes(Panel12, d.nomeIpi, 508, y);
            }
        y += kLinha;
    }
    rotulo(Panel12, "lblExtraApuracao", "Valores recolhidos ou a recolher extra-apuração", 8, y, kLegenda);
    valorResumo("DEBITOS_EXTRA_APURACAO", 338, y);
    Label32 = detalhes(Panel12, "Label32", 292, y);
    y += kLinha + 8;
    rotulo(Panel12, "lblCodigoObrigacaoIcms", "Código Obrigação", 8, y + 3);
    rcbCodigoObrigacaoIcms = new ui::DBLookupCombo(Panel12, "rcbCodigoObrigacaoIcms", ds, "ID_TABELA_OBRIGACAO_ICMS");
    rcbCodigoObrigacaoIcms->SetBounds(120, y, 390, 21);
    rcbCodigoObrigacaoIcms->SetFields("ID_TABELA_OBRIGACAO_ICMS", "DESCRICAO_OBRIGACAO");
    rcbCodigoObrigacaoIcms->SetListSource(&DS_TabelaObrigacaoIcms);
    y += 26;
    rotulo(Panel12, "lblCodigoReceita", "Código Receita", 8, y + 3);
    dbeCodigoReceita = new ui::DBEdit(Panel12, "dbeCodigoReceita", ds, "CODIGO_RECEITA_EFD");
    dbeCodigoReceita->SetBounds(120, y, 120, 21);
    rotulo(Panel12, "lblDataVencimentoIcms", "Data Vencimento", 260, y + 3);
    ddeDataVencimentoIcms = new ui::DBDateEdit(Panel12, "ddeDataVencimentoIcms", ds, "DATA_VENCIMENTO_RECOLHER");
    ddeDataVencimentoIcms->SetBounds(370, y, 120, 21);

    // The further taxes, a panel per state.
    PgcImpostos = new ui::PageControl(GrpResultado, "PgcImpostos");
    PgcImpostos->SetBounds(574, 18, 678, 414);
    auto grade = [this](ui::TabSheet*& aba, const char* nomeAba, const char* titulo, ui::DBCtrlGrid*& g,
                        const char* nome, db::DataSource& fonte, const std::string& imposto) {
        g = abaDeEstados(PgcImpostos, aba, nomeAba, titulo, nome, fonte, imposto, kPainel, 4,
                         [this, imposto](ui::DBCtrlGrid& grid, ui::Panel* painel, int linha) {
                             montaPainelEstado(grid, painel, linha, imposto);
                         });
    };
    grade(tbsICMSST, "tbsICMSST", "ICMS ST", dcgICMSST, "dcgICMSST", DS_ResumoIcmsST, "ST");
    grade(tbsDIFAL, "tbsDIFAL", "DIFAL", DBCtrlGrid1, "DBCtrlGrid1", DS_ResumoDIFAL, "DIFAL");
    grade(tbsFCP, "tbsFCP", "FCP", grdFCP, "grdFCP", DS_ResumoFCP, "FCP");
    grade(tbsFundersul, "tbsFundersul", "FUNDERSUL", DBCtrlGrid2, "DBCtrlGrid2", DS_ResumoFundersul, "FUNDERSUL");
    grade(tbsFundeInfra, "tbsFundeInfra", "FUNDEINFRA", DBCtrlGrid3, "DBCtrlGrid3", DS_ResumoFundeinfra,
          "FUNDEINFRA");
    dcgICMSST->OnPaintPanel = [this](ui::DBCtrlGrid&, int) { AtualizaListTabelaObrigacao(rcbCodigoObrigacaoSt()); };
    DBCtrlGrid1->OnPaintPanel = [this](ui::DBCtrlGrid&, int) { AtualizaListTabelaObrigacao(cmbCodigoObrigadoDIFAL()); };
    grdFCP->OnPaintPanel = [this](ui::DBCtrlGrid&, int) { AtualizaListTabelaObrigacao(cmbCodigoObrigadoFCP()); };
    DBCtrlGrid2->OnPaintPanel = [this](ui::DBCtrlGrid&, int) { AtualizaListTabelaObrigacao(RxDBComboBox1()); };
    DBCtrlGrid3->OnPaintPanel = [this](ui::DBCtrlGrid&, int) { AtualizaListTabelaObrigacao(RxDBComboBox1()); };
    for (ui::TabSheet* aba : {tbsICMSST, tbsDIFAL, tbsFCP, tbsFundersul, tbsFundeInfra})
        aba->SetTabVisible(false);

    ligaDetalhes();
    ui::on(btnApurar->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::btnApurarClick);
    ui::on(btnVisualizarDocInconsistencias->OnClick, this,
           &TF_ApuracaoIcmsIPIDetalhe::btnVisualizarDocInconsistenciasClick);
    preparaConsultas();
}

void TF_ApuracaoIcmsIPIDetalhe::montaPainelEstado(ui::DBCtrlGrid& grade, ui::Panel* painel, int linha,
                                                  const std::string& imposto) {
    const bool fundo = imposto == "FUNDERSUL" || imposto == "FUNDEINFRA";
    const std::string sufixo = imposto == "ST" ? "ICMS" : "DIFAL";
    auto valor = [&](const std::string& nome, const std::string& campo, int y) {
        auto* v = new ui::Label(painel, nomePainel(nome, linha));
        v->SetAutoSize(false);
        v->SetBounds(2, y, kPainel - 6, 16);
        v->SetAlignment(ui::Alignment::Right);
        grade.Bind(linha, v, campo);
    };
    // A figure's "Detalhes" on the left of its value.
    auto detalhePainel = [&](const std::string& linhaFigura, int yy) {
        auto* l = detalhes(painel, nomePainel(nomeDetalheEstado(imposto, linhaFigura), linha), 2, yy);
        ligaDetalheEstado(l, imposto, linhaFigura, linha);
    };
    int y = 6;
    if (fundo) {
        rotulo(painel, nomePainel("lblUf" + imposto, linha), imposto, 8, y);
    } else {
        auto* uf = new ui::Label(painel, nomePainel("lblUf" + imposto, linha));
        uf->SetBounds(8, y, kPainel - 10, 16);
        grade.Bind(linha, uf, "UF");
    }
    y = 26;
    for (const Linha& l : kLinhas) {
        // The funds show their amount as the tax to pay and zero elsewhere.
        const std::string campo = !fundo                                            ? coluna(l.coluna, sufixo)
                                  : std::string(l.coluna) == "IMPOSTO_RECOLHER_%" ? "VALOR"
                                                                                  : "ZERO";
        valor("lbl" + imposto + std::to_string(y), campo, y);
        if (l.detalhe && !fundo) detalhePainel(l.detalhe, y);
        y += kLinha;
    }
    if (imposto == "ST") {
        valor("lblExtraApuracaoSt", "DEBITOS_ICMS_EXTRA_APURACAO", y);
        detalhePainel("Valores recolhidos ou a recolher extra-apuração", y);
        y += kLinha;
    }
    y += 4;
    // Payment data.
    const char* combo = imposto == "ST"       ? "rcbCodigoObrigacaoSt"
                        : imposto == "DIFAL" ? "cmbCodigoObrigadoDIFAL"
                        : imposto == "FCP"   ? "cmbCodigoObrigadoFCP"
                                             : "RxDBComboBox1";
    const char* receita = imposto == "ST"       ? "dbeCodigoReceitaSt"
                          : imposto == "DIFAL" ? "edtCodigoReceitaDIFAL"
                          : imposto == "FCP"   ? "edtCodigoReceitaFCP"
                                               : "DBEdit1";
    const char* vencimento = imposto == "ST"         ? "ddeDataVencimentoST"
                             : imposto == "DIFAL"     ? "edtDataVencimentoDIFAL"
                             : imposto == "FCP"       ? "edtDataVencimentoFCP"
                             : imposto == "FUNDERSUL" ? "DBDateEdit1"
                                                      : "DBDateEdit2";
    ui::ComboBox* c = nullptr;
    ui::Edit* r = nullptr;
    if (imposto != "FUNDEINFRA") {
        c = new ui::ComboBox(painel, nomePainel(combo, linha));
        c->SetStyle(ui::ComboStyle::DropDownList);
        c->SetBounds(2, y, kPainel - 6, 21);
        r = new ui::Edit(painel, nomePainel(receita, linha));
        r->SetBounds(2, y + 24, kPainel - 6, 21);
    }
    auto* d = new ui::DateEdit(painel, nomePainel(vencimento, linha));
    d->SetBounds(1, y + 48, kPainel - 3, 21);
    const char* campoVencimento = fundo ? "DATA_VENCIMENTO" : "DATA_VENCIMENTO_RECOLHER";
    if (c) {
        AtualizaListTabelaObrigacao(c);
        std::vector<std::string> valores;
        for (Q_TabelaObrigacaoIcms.First(); !Q_TabelaObrigacaoIcms.Eof(); Q_TabelaObrigacaoIcms.Next())
            valores.push_back(Q_TabelaObrigacaoIcms.FieldByName("ID_TABELA_OBRIGACAO_ICMS").AsString());
        grade.Bind(linha, c, "ID_TABELA_OBRIGACAO_ICMS", valores);
        grade.Bind(linha, r, "CODIGO_RECEITA_EFD");
    }
    grade.Bind(linha, d, campoVencimento);
    if (imposto == "FUNDERSUL") {
        // The fund's payment codes come from the book parameters: shown, not typed.
        c->SetReadOnly(true);
        r->SetReadOnly(true);
        ui::on(d->OnExit, this, &TF_ApuracaoIcmsIPIDetalhe::DBDateEdit1Exit);
    }
    if (imposto == "FUNDEINFRA") ui::on(d->OnExit, this, &TF_ApuracaoIcmsIPIDetalhe::DBDateEdit1Exit);
    // The list shows the descriptions in full.
    if (c && imposto != "FUNDERSUL") c->SetDropDownWidth(500);
}

void TF_ApuracaoIcmsIPIDetalhe::preparaConsultas() {
    QryResumo.Name = "QryResumo";
    QryResumo.SQL = resultado_sql::QryResumo;
    QryResumo.AfterOpen = [](db::Query& q) { formataValores(q); };

    // The state rows stay in memory: their payment data is written by the post's own statement.
    for (db::UpdateSql* u : {&upd_ResumoIcmsST, &upd_ResumoDIFAL, &upd_ResumoFCP, &upd_ResumoFundeinfra})
        for (db::SqlText* t : {&u->ModifySQL, &u->InsertSQL, &u->DeleteSQL})
            *t = "/* escrito pelo próprio post */";
    Q_ResumoIcmsST.Name = "Q_ResumoIcmsST";
    Q_ResumoIcmsST.SQL = resultado_sql::Q_ResumoIcmsST;
    Q_ResumoIcmsST.UpdateObject = &upd_ResumoIcmsST;
    Q_ResumoDIFAL.Name = "Q_ResumoDIFAL";
    Q_ResumoDIFAL.SQL = resultado_sql::Q_ResumoDIFAL;
    Q_ResumoDIFAL.UpdateObject = &upd_ResumoDIFAL;
    Q_ResumoFCP.Name = "Q_ResumoFCP";
    Q_ResumoFCP.SQL = resultado_sql::Q_ResumoFCP;
    Q_ResumoFCP.UpdateObject = &upd_ResumoFCP;
    for (db::Query* q : {&Q_ResumoIcmsST, &Q_ResumoDIFAL, &Q_ResumoFCP}) {
        q->CachedUpdates = true;
        q->BeforeOpen = [this](db::Query& r) {
            r.ParamByName("p_id_apuracao_icms").AsFloat(idApuracao());
        };
        q->AfterOpen = [](db::Query& r) { formataValores(r); };
    }
    Q_ResumoIcmsST.BeforePost = [this](db::Query& q) {
        gravaPagamentoEstado(q, "NORDA_FIS.APURACAO_ICMS_ST", "ID_APURACAO_ICMS_ST");
    };
    Q_ResumoDIFAL.BeforePost = [this](db::Query& q) {
        gravaPagamentoEstado(q, "NORDA_FIS.APURACAO_DIFAL", "ID_APURACAO_DIFAL");
    };
    Q_ResumoFCP.BeforePost = [this](db::Query& q) {
        gravaPagamentoEstado(q, "NORDA_FIS.APURACAO_DIFAL", "ID_APURACAO_DIFAL");
    };

    Q_ResumoFundersul.Name = "Q_ResumoFundersul";
    Q_ResumoFundersul.SQL = resultado_sql::Q_ResumoFundersul;
    Q_ResumoFundersul.CachedUpdates = true;
    upd_ResumoFundersul.ModifySQL = "UPDATE norda_fis.apuracao_icms_item SET data_vencimento = :DATA_VENCIMENTO "
                                    "WHERE id_apuracao_icms_item = :OLD_ID_APURACAO_ICMS_ITEM";
    upd_ResumoFundersul.InsertSQL = "/* a entrada nasce e morre na apuração */";
    upd_ResumoFundersul.DeleteSQL = "/* a entrada nasce e morre na apuração */";
    Q_ResumoFundersul.UpdateObject = &upd_ResumoFundersul;
    Q_ResumoFundersul.BeforeOpen = [this](db::Query& q) { q.ParamByName("id_apuracao_icms").AsFloat(idApuracao()); };
    Q_ResumoFundersul.AfterOpen = [](db::Query& q) { q.FieldByName("ZERO").SetDisplayFormat(kFormatoValor); };
    Q_ResumoFundersul.BeforePost = [this](db::Query& q) {
        if (ui::DateEdit* d = DBDateEdit1()) {
            if (const auto data = d->Date())
                q.FieldByName("DATA_VENCIMENTO").AsDateTime(*data);
            else
                q.FieldByName("DATA_VENCIMENTO").Clear();
        }
    };
    Q_ResumoFundersul.AfterPost = [](db::Query& q) {
        q.ApplyUpdates();
        q.CommitUpdates();
    };

    // Left open by the window's design: the FUNDEINFRA row has no key to write to; its due date only
    // feeds the next run.
    Q_ResumoFundeinfra.Name = "Q_ResumoFundeinfra";
    Q_ResumoFundeinfra.SQL = resultado_sql::Q_ResumoFundeinfra;
    Q_ResumoFundeinfra.CachedUpdates = true;
    Q_ResumoFundeinfra.UpdateObject = &upd_ResumoFundeinfra;
    Q_ResumoFundeinfra.AfterOpen = [](db::Query& q) {
        q.FieldByName("ZERO").SetDisplayFormat(kFormatoValor);
        q.FieldByName("VALOR").SetDisplayFormat(kFormatoValor);
    };

    Q_TabelaObrigacaoIcms.Name = "Q_TabelaObrigacaoIcms";
    Q_TabelaObrigacaoIcms.SQL = resultado_sql::Q_TabelaObrigacaoIcms;
    Q_DiferencialAliquota.Name = "Q_DiferencialAliquota";
    Q_DiferencialAliquota.SQL = resultado_sql::Q_DiferencialAliquota;
}

// ---- the result queries ----

namespace {
// The clerk typed payment data on the state row being edited.
bool pagamentoDigitado(db::Query& q) {
    const auto estado = q.State();
    if (!q.Active() || (estado != db::DataSetState::Edit && estado != db::DataSetState::Insert)) return false;
    for (const char* campo : {"ID_TABELA_OBRIGACAO_ICMS", "CODIGO_RECEITA_EFD", "DATA_VENCIMENTO_RECOLHER"}) {
        // The funds' rows carry no such payment data.
        const db::Field* f = q.FindField(campo);
        if (f && !(f->AsVariant() == f->OldValue())) return true;
    }
    return false;
}
} // namespace

void TF_ApuracaoIcmsIPIDetalhe::reabreResultado(db::Query& q) {
    // What the clerk typed on the current state row goes to the database before it is read again.
    if (pagamentoDigitado(q)) q.Post();
    // The state panels are built once the display formats of the after-open step are set.
    q.DisableControls();
    try {
        q.Close();
        q.Open();
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
    if (!q.IsEmpty()) q.Edit();
}

void TF_ApuracaoIcmsIPIDetalhe::reabreResumo() {
    QryResumo.Close();
    const bool novo = MainTable->State() == db::DataSetState::Insert;
    const text::DateTime inicio = novo && dtpDataInicial->Date() ? *dtpDataInicial->Date()
                                                                 : MainTable->FieldByName("DATA_INICIAL").AsDateTime();
    const text::DateTime fim = novo && dtpDataFinal->Date() ? *dtpDataFinal->Date()
                                                            : MainTable->FieldByName("DATA_FINAL").AsDateTime();
    QryResumo.ParamByName("DATA_INICIAL").AsDateTime(inicio);
    QryResumo.ParamByName("DATA_FINAL").AsDateTime(fim);
    QryResumo.ParamByName("CODIGO_EMPRESA").AsInteger(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
    QryResumo.ParamByName("ID_APURACAO").AsFloat(novo ? 0 : idApuracao());
    QryResumo.Open();
}

void TF_ApuracaoIcmsIPIDetalhe::reabreFundeinfra() {
    const db::DisabledControls avisa{Q_ResumoFundeinfra};
    Q_ResumoFundeinfra.Close();
    Q_ResumoFundeinfra.ParamByName("id_apuracao_icms").AsFloat(idApuracao());
    Q_ResumoFundeinfra.ParamByName("codigo_empresa").AsInteger(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
    Q_ResumoFundeinfra.ParamByName("data_inicial").AsDateTime(
        dtpDataInicial->Date().value_or(MainTable->FieldByName("DATA_INICIAL").AsDateTime()));
    Q_ResumoFundeinfra.ParamByName("data_final").AsDateTime(
        dtpDataFinal->Date().value_or(MainTable->FieldByName("DATA_FINAL").AsDateTime()));
    Q_ResumoFundeinfra.Open();
}

void TF_ApuracaoIcmsIPIDetalhe::mostraAbasImpostos() {
    tbsICMSST->SetTabVisible(!Q_ResumoIcmsST.IsEmpty());
    tbsDIFAL->SetTabVisible(!Q_ResumoDIFAL.IsEmpty());
    tbsFCP->SetTabVisible(!Q_ResumoFCP.IsEmpty());
    tbsFundersul->SetTabVisible(!Q_ResumoFundersul.IsEmpty());
    tbsFundeInfra->SetTabVisible(GeraContribuicaoFundeinfra());
}

void TF_ApuracaoIcmsIPIDetalhe::TabSheet4Show(ui::Object*) {
    for (db::Query* q : {&Q_ResumoIcmsST, &Q_ResumoDIFAL, &Q_ResumoFCP, &Q_ResumoFundersul})
        reabreResultado(*q);
    mostraAbasImpostos();
    if (tbsICMSST->TabVisible())
        PgcImpostos->SetActivePage(tbsICMSST);
    else if (tbsDIFAL->TabVisible())
        PgcImpostos->SetActivePage(tbsDIFAL);
    const bool soFundeinfra = tbsFundeInfra->TabVisible() && !tbsICMSST->TabVisible() && !tbsDIFAL->TabVisible() &&
                              !tbsFCP->TabVisible() && !tbsFundersul->TabVisible();
    if (soFundeinfra) PgcImpostos->SetActivePage(tbsFundeInfra);
}

bool TF_ApuracaoIcmsIPIDetalhe::GeraContribuicaoFundeinfra() {
    db::Query q("Data_Base");
    q.SQL = "SELECT nvl(GERAR_CONTRIBUICAO_FUNDEINFRA, 0) GERA FROM NORDA_VEN.PARAMETROS "
            "WHERE CODIGO_EMPRESA = :P_CODIGO_EMPRESA";
    q.ParamByName("P_CODIGO_EMPRESA").AsInteger(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
    q.Open();
    return !q.IsEmpty() && q.FieldByName("GERA").AsInteger() == 1;
}

void TF_ApuracaoIcmsIPIDetalhe::AtualizaListTabelaObrigacao(ui::ComboBox* comBo) {
    if (!comBo || !comBo->Items().empty()) return;
    if (!Q_TabelaObrigacaoIcms.Active()) Q_TabelaObrigacaoIcms.Open();
    for (Q_TabelaObrigacaoIcms.First(); !Q_TabelaObrigacaoIcms.Eof(); Q_TabelaObrigacaoIcms.Next())
        comBo->AddItem(Q_TabelaObrigacaoIcms.FieldByName("DESCRICAO_OBRIGACAO").AsString());
}

void TF_ApuracaoIcmsIPIDetalhe::postaPagamentosEstados() {
    for (db::Query* q : {&Q_ResumoIcmsST, &Q_ResumoDIFAL, &Q_ResumoFCP})
        if (pagamentoDigitado(*q)) {
            q->Post();
            q->Edit();
        }
}

// The payment data of the state row being posted, typed as the columns are (the date as a date).
// Inside a transaction (the month's save) it is written with it, never committing it halfway.
void TF_ApuracaoIcmsIPIDetalhe::gravaPagamentoEstado(db::Query& linha, const char* tabela, const char* chave) {
    db::Query q("Data_Base");
    const bool proprio = !linha.database().InTransaction();
    q.SQL = std::string("Begin\n UPDATE ") + tabela +
            " SET DATA_VENCIMENTO_RECOLHER = :DATA_VENCIMENTO_RECOLHER, CODIGO_RECEITA_EFD = :CODIGO_RECEITA_EFD, "
            "ID_TABELA_OBRIGACAO_ICMS = :ID_TABELA_OBRIGACAO_ICMS WHERE " +
            chave + " = :OLD_" + chave + ";\n" + (proprio ? " commit;\n" : "") + "end;";
    const db::Field& vencimento = linha.FieldByName("DATA_VENCIMENTO_RECOLHER");
    if (vencimento.IsNull())
        q.ParamByName("DATA_VENCIMENTO_RECOLHER").Clear(db::FieldType::DateTime);
    else
        q.ParamByName("DATA_VENCIMENTO_RECOLHER").AsDateTime(vencimento.AsDateTime());
    q.ParamByName("CODIGO_RECEITA_EFD").AsString(linha.FieldByName("CODIGO_RECEITA_EFD").AsString());
    const db::Field& obrigacao = linha.FieldByName("ID_TABELA_OBRIGACAO_ICMS");
    if (obrigacao.IsNull())
        q.ParamByName("ID_TABELA_OBRIGACAO_ICMS").Clear(db::FieldType::Integer);
    else
        q.ParamByName("ID_TABELA_OBRIGACAO_ICMS").AsInteger(obrigacao.AsInteger());
    q.ParamByName(std::string("OLD_") + chave).AsInteger(linha.FieldByName(chave).AsInteger());
    q.ExecSQL();
}

void TF_ApuracaoIcmsIPIDetalhe::DBDateEdit1Exit(ui::Object*) {
    if (ReabrirOuFechar(idApuracao()) != "Fechar") return;
    const auto estado = Q_ResumoFundersul.State();
    if (estado != db::DataSetState::Edit && estado != db::DataSetState::Insert) return;
    if (ui::DateEdit* d = DBDateEdit1()) {
        if (const auto data = d->Date())
            Q_ResumoFundersul.FieldByName("DATA_VENCIMENTO").AsDateTime(*data);
        else
            Q_ResumoFundersul.FieldByName("DATA_VENCIMENTO").Clear();
    }
    Q_ResumoFundersul.Post();
    Q_ResumoFundersul.Edit();
}

// The closing writes the totals of every state row back, inside its own transaction: the rows are
// read again without going into edit, whose post would store the payment data with a commit of its own.
void TF_ApuracaoIcmsIPIDetalhe::GravaAtualizaApuracaoIcmsST() {
    gravaTotaisEstado(Q_ResumoIcmsST, "norda_fis.apuracao_icms_st", "id_apuracao_icms_st", "ICMS");
}

// The poverty fund's rows too: their credit to carry is next month's opening credit and E310's.
void TF_ApuracaoIcmsIPIDetalhe::GravaAtualizaApuracaoDIFAL() {
    gravaTotaisEstado(Q_ResumoDIFAL, "norda_fis.apuracao_difal", "id_apuracao_difal", "DIFAL");
    gravaTotaisEstado(Q_ResumoFCP, "norda_fis.apuracao_difal", "id_apuracao_difal", "DIFAL");
}

void TF_ApuracaoIcmsIPIDetalhe::gravaTotaisEstado(db::Query& q, const char* tabela, const char* chave,
                                                  const std::string& sufixo) {
    // Column of the table, then the result column's stem (with the tax's suffix).
    static constexpr std::pair<const char*, const char*> kTotais[] = {
        {"total_debito", "TOTAL_DEBITO_IMPOSTO_"},   {"outro_debito", "OUTROS_DEBITOS_"},
        {"total_credito", "TOTAL_CREDITO_IMPOSTO_"}, {"outro_credito", "OUTROS_CREDITO_"},
        {"estorno_credito", "ESTORNOS_CREDITO_"},    {"estorno_debito", "ESTORNOS_DEBITO_"},
        {"saldo_devedor", "SALDO_DEVEDOR_"},         {"imposto_recolher", "IMPOSTO_RECOLHER_"},
        {"saldo_credor_transportar", "SALDOCR_TRANS_SEGUINTE_"}, {"deducao", "DEDUCAO_"}};
    const bool difal = sufixo == "DIFAL";
    std::string sql = std::string("UPDATE ") + tabela + " SET ";
    for (const auto& [coluna, _] : kTotais)
        sql += std::string(coluna) + " = :p_" + coluna + ", ";
    if (difal) sql += "valor_devolucao_difal = :p_devolucao, ";
    sql.resize(sql.size() - 2);
    sql += std::string(" WHERE ") + chave + " = :p_chave";
    q.DisableControls();
    try {
        if (q.State() != db::DataSetState::Browse) q.Cancel();
        q.Close();
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            db::Query u("Data_Base");
            u.SQL = sql;
            for (const auto& [coluna, campo] : kTotais)
                u.ParamByName(std::string("p_") + coluna).AsDecimal(q.FieldByName(campo + sufixo).AsDecimal());
            if (difal) u.ParamByName("p_devolucao").AsDecimal(q.FieldByName("DEVOLUCAO_DIFAL").AsDecimal());
            u.ParamByName("p_chave").AsInteger(q.FieldByName(chave).AsInteger());
            u.ExecSQL();
        }
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
}

// ---- the run ----

void TF_ApuracaoIcmsIPIDetalhe::btnApurarClick(ui::Object*) {
    // A user who may only look has the button locked; a click that reaches here anyway stops.
    verificaPermissao();
    // 1. The database decides, not the edited row: another clerk may have closed the month meanwhile.
    if (!ApuracaoFechada(idApuracao())) {
        ui::dialogs().MessageBox("Atenção! Para Apurar o ICMS é necessario reabrir a Apuração! Por favor, verifique! ",
                                 kInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
        ui::Abort();
    }
    // The payment data typed into the state panels is stored before the run reads the rows again.
    postaPagamentosEstados();
    // 2.
    const auto estado = MainTable->State();
    if (estado == db::DataSetState::Edit || estado == db::DataSetState::Insert) {
        // 3.
        const text::DateParts inicio = text::splitDateTime(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
        MainTable->FieldByName("ANO").AsInteger(inicio.year);
        MainTable->FieldByName("MES").AsInteger(inicio.month);
        Grava();
        MainTable->Edit();
        const int empresa = static_cast<int>(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
        const int id = static_cast<int>(idApuracao());
        const text::DateTime dataInicial = MainTable->FieldByName("DATA_INICIAL").AsDateTime();
        const text::DateTime dataFinal = MainTable->FieldByName("DATA_FINAL").AsDateTime();
        // 4. to 10.
        GerarApuracaoIcmsFeef(empresa, id, 0, dataInicial, dataFinal);
        GerarApuracaoFundersul(empresa, id, 0, dataInicial, dataFinal);
        GerarApuracaoFundeinfra(empresa, id, 0, dataInicial, dataFinal,
                                DBDateEdit2() ? DBDateEdit2()->Date() : std::optional<text::DateTime>{});
        GravaAtualizaApuracaoIPI(static_cast<int>(lista().MainTable->FieldByName("ID_APURACAO_ICMS").AsInteger()),
                                 RetornaDataServidor());
        GerarApuracaoIcmsST(id);
        GerarApuracaoDIFAL(id);
        GerarApuracaoICMS(empresa, id, 0, dataInicial, dataFinal);
        // 11.
        verificaDiferencialAliquota();
        // 12.
        if (MainTable->State() == db::DataSetState::Browse) MainTable->Edit();
        // 13.
        if (idApuracao() != 0) {
            const bool aberta = ApuracaoFechada(idApuracao());
            Habilita(btnApurar, aberta);
            btnReabrir->SetCaption(ReabrirOuFechar(idApuracao()));
            for (ui::Object* o : std::initializer_list<ui::Object*>{B_IncluiApuracaoParcial, B_ModificaApuracaoParcial,
                                                                    B_ExcluiApuracaoParcial, Adiciona1, Modifica1,
                                                                    Exclui1})
                Habilita(o, aberta);
            reabreResumo();
        }
    }
    // 14.
    update();
    for (db::Query* q : {&Q_ResumoIcmsST, &Q_ResumoDIFAL, &Q_ResumoFCP, &Q_ResumoFundersul})
        if (q->Active() && !q->IsEmpty() && q->State() == db::DataSetState::Browse) q->Edit();
    VerificaInconsistencias();
    reabreCat66();
}

void TF_ApuracaoIcmsIPIDetalhe::verificaDiferencialAliquota() {
    Q_DiferencialAliquota.Close();
    Q_DiferencialAliquota.ParamByName("id_apuracao_icms").AsFloat(idApuracao());
    Q_DiferencialAliquota.Open();
    if (Q_DiferencialAliquota.IsEmpty()) return;
    const bool semObrigacao = Q_DiferencialAliquota.FieldByName("ID_TABELA_OBRIGACAO_DIFAL").AsInteger() == 0;
    const bool semReceita = text::Trim(Q_DiferencialAliquota.FieldByName("CODIGO_RECEITA_DIFAL").AsString()).empty();
    const char* texto = semObrigacao && semReceita ? "Código de Obrigação e Código Receita para o Difal não informados "
                                                     "nos Parametros Livros Fiscais! Por favor verifique!."
                        : semObrigacao ? "Código de Obrigação para o Difal não informados nos Parametros Livros "
                                         "Fiscais! Por favor verifique!."
                        : semReceita   ? "Código Receita para o Difal não informados nos Parametros Livros Fiscais! Por "
                                         "favor verifique!."
                                       : nullptr;
    if (texto) ui::dialogs().MessageBox(texto, kAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
}

// A database step: the block and the stamp of the dialog's row in one transaction; on failure both
// are undone, the row goes back into editing as it was saved, and the error goes on to the caller.
void TF_ApuracaoIcmsIPIDetalhe::executaPasso(const std::string& bloco, const std::function<void(db::Query&)>& binds,
                                             TF_DetailGrid5& dono) {
    db::Query& linha = *dono.MainTable;
    // 1.
    const auto estado = linha.State();
    if (estado == db::DataSetState::Edit || estado == db::DataSetState::Insert) {
        dono.Grava();
        linha.Edit();
    }
    // 2.
    db::Query q("Data_base");
    q.SQL = "begin\n  " + bloco + ";\nend;";
    binds(q);
    try {
        // 3.
        db::Transaction transacao(linha.database());
        // 4.
        q.ExecSQL();
        linha.Edit();
        linha.FieldByName("USUARIO_APURACAO").AsString(RetornaUsuario());
        linha.FieldByName("DATA_APURACAO").AsDateTime(RetornaDataServidor());
        linha.Post();
        linha.ApplyUpdates();
        transacao.commit();
    } catch (...) {
        // 5. Rolled back by now: the stamp goes with the step.
        if (linha.State() != db::DataSetState::Browse) linha.Cancel();
        linha.CancelUpdates();
        linha.Edit();
        throw;
    }
    // 6.
    linha.CommitUpdates();
    linha.Edit();
}

namespace {
// The six named binds of the fund and ICMS steps.
void bindsPadrao(db::Query& q, const char* empresa, const char* fim, int codigoEmpresa, int id, int parcial,
                 text::DateTime inicio, text::DateTime final_) {
    q.ParamByName(empresa).AsInteger(codigoEmpresa);
    q.ParamByName("p_data_inicio").AsDateTime(inicio);
    q.ParamByName(fim).AsDateTime(final_);
    q.ParamByName("p_id_apuracao_icms").AsInteger(id);
    q.ParamByName("p_id_apuracao_parcial").AsInteger(parcial);
}
// The dialog whose row a step stamps: a partial's run stamps the partial, never the month, so the
// month's last run stays its own.
TF_DetailGrid5& donoDoPasso(TF_ApuracaoIcmsIPIDetalhe& bancada, int parcial) {
    if (parcial != 0 && F_ApuracaoIcmsIPIDetalheApuracaoParcial &&
        F_ApuracaoIcmsIPIDetalheApuracaoParcial->MainTable == &bancada.Q_ApuracaoParcial)
        return *F_ApuracaoIcmsIPIDetalheApuracaoParcial;
    return bancada;
}
} // namespace

void TF_ApuracaoIcmsIPIDetalhe::GerarApuracaoIcmsFeef(int codigo_empresa, int id, int parcial, text::DateTime inicio,
                                                      text::DateTime fim) {
    executaPasso(
        "norda_fis.pkg_apuracao_icms.apurar_feef(:codigo_empresa, :p_data_inicio, :p_data_fim, "
        ":p_id_apuracao_icms, :p_id_apuracao_parcial, :p_consolidar_empresa_cnpj)",
        [&](db::Query& q) {
            bindsPadrao(q, "codigo_empresa", "p_data_fim", codigo_empresa, id, parcial, inicio, fim);
            q.ParamByName("p_consolidar_empresa_cnpj").AsInteger(1);
        },
        donoDoPasso(*this, parcial));
    reabreResumo();
}

void TF_ApuracaoIcmsIPIDetalhe::GerarApuracaoFundersul(int codigo_empresa, int id, int parcial, text::DateTime inicio,
                                                       text::DateTime fim) {
    // The fund exists from March 2019 on: an earlier period does nothing at all.
    if (inicio < text::makeDateTime(2019, 3, 1)) return;
    executaPasso(
        "norda_fis.pkg_apuracao_icms.apurar_fundersul(:codigo_empresa, :p_data_inicio, :p_data_fim, "
        ":p_id_apuracao_icms, :p_id_apuracao_parcial, :p_consolidar_empresa_cnpj)",
        [&](db::Query& q) {
            bindsPadrao(q, "codigo_empresa", "p_data_fim", codigo_empresa, id, parcial, inicio, fim);
            q.ParamByName("p_consolidar_empresa_cnpj").AsInteger(1);
        },
        donoDoPasso(*this, parcial));
    reabreResultado(Q_ResumoFundersul);
    tbsFundersul->SetTabVisible(!Q_ResumoFundersul.IsEmpty());
}

void TF_ApuracaoIcmsIPIDetalhe::GerarApuracaoFundeinfra(int codigo_empresa, int id, int parcial, text::DateTime inicio,
                                                        text::DateTime fim,
                                                        std::optional<text::DateTime> vencimento) {
    executaPasso(
        "norda_fis.pkg_apuracao_icms.apurar_fundeinfra(:codigo_empresa, :p_data_inicio, :p_data_fim, "
        ":p_id_apuracao_icms, :p_id_apuracao_parcial, :p_data_vencimento)",
        [&](db::Query& q) {
            bindsPadrao(q, "codigo_empresa", "p_data_fim", codigo_empresa, id, parcial, inicio, fim);
            if (vencimento)
                q.ParamByName("p_data_vencimento").AsDateTime(*vencimento);
            else
                q.ParamByName("p_data_vencimento").Clear(db::FieldType::DateTime);
        },
        donoDoPasso(*this, parcial));
    reabreFundeinfra();
    tbsFundeInfra->SetTabVisible(GeraContribuicaoFundeinfra());
    if (tbsFundeInfra->TabVisible()) PgcImpostos->SetActivePage(tbsFundeInfra);
}

void TF_ApuracaoIcmsIPIDetalhe::GerarApuracaoIcmsST(int id) {
    executaPasso(
        "norda_fis.pkg_apuracao_icms_st.apurar_icms_st(:p_id_apuracao_icms)",
        [&](db::Query& q) { q.ParamByName("p_id_apuracao_icms").AsInteger(id); }, *this);
    reabreResultado(Q_ResumoIcmsST);
    tbsICMSST->SetTabVisible(!Q_ResumoIcmsST.IsEmpty());
}

void TF_ApuracaoIcmsIPIDetalhe::GerarApuracaoDIFAL(int id) {
    executaPasso(
        "norda_fis.pkg_apuracao_difal.apurar_difal(:p_id_apuracao_icms)",
        [&](db::Query& q) { q.ParamByName("p_id_apuracao_icms").AsInteger(id); }, *this);
    reabreResultado(Q_ResumoDIFAL);
    reabreResultado(Q_ResumoFCP);
    tbsDIFAL->SetTabVisible(!Q_ResumoDIFAL.IsEmpty());
    tbsFCP->SetTabVisible(!Q_ResumoFCP.IsEmpty());
}

void TF_ApuracaoIcmsIPIDetalhe::GerarApuracaoICMS(int empresa, int id, int parcial, text::DateTime inicio,
                                                  text::DateTime fim) {
    executaPasso(
        "norda_fis.pkg_apuracao_icms.gerar_apuracao_icms(:p_codigo_empresa, :p_data_inicio, :p_data_final, "
        ":p_id_apuracao_icms, :p_id_apuracao_parcial, :p_consolidar_empresa_cnpj)",
        [&](db::Query& q) {
            bindsPadrao(q, "p_codigo_empresa", "p_data_final", empresa, id, parcial, inicio, fim);
            q.ParamByName("p_consolidar_empresa_cnpj").AsInteger(1);
        },
        donoDoPasso(*this, parcial));
    reabreResumo();
}

// The IPI row of the month from the totals, each statement committed on its own.
void TF_ApuracaoIcmsIPIDetalhe::GravaAtualizaApuracaoIPI(int idCodigoApuracao, text::DateTime dataApuracao) {
    if (!QryResumo.Active()) reabreResumo();
    gravaApuracaoIpi(*MainTable, QryResumo, idCodigoApuracao, dataApuracao);
}

void TF_ApuracaoIcmsIPIDetalhe::gravaApuracaoIpi(db::Query& linha, db::Query& resumo, int idCodigoApuracao,
                                                 text::DateTime dataApuracao) {
    const auto empresa = linha.FieldByName("CODIGO_EMPRESA").AsInteger();
    db::Query existe("Data_Base");
    existe.SQL = "SELECT * FROM NORDA_FIS.APURACAO_IPI WHERE ID_APURACAO_IPI = :ID_APURACAO_IPI "
                 "AND CODIGO_EMPRESA = :CODIGO_EMPRESA";
    existe.ParamByName("ID_APURACAO_IPI").AsInteger(idCodigoApuracao);
    existe.ParamByName("CODIGO_EMPRESA").AsInteger(empresa);
    existe.Open();
    db::Query q("Data_Base");
    if (!existe.IsEmpty())
        q.SQL = "UPDATE NORDA_FIS.APURACAO_IPI SET ESTORNO_CREDITO = :ESTORNO_CREDITO, ESTORNO_DEBITO = :ESTORNO_DEBITO, "
                "SALDO_CREDOR_PERIODO_ANTERIOR = :SALDO_CREDOR_PERIODO_ANTERIOR, DEDUCAO = :DEDUCAO, "
                "IMPOSTO_RECOLHER = :IMPOSTO_RECOLHER, SALDO_CREDOR_TRANSPORTAR = :SALDO_CREDOR_TRANSPORTAR, "
                "VALOR_SAIDA = :VALOR_SAIDA, VALOR_ENTRADA = :VALOR_ENTRADA, SALDO_DEVEDOR = :SALDO_DEVEDOR, "
                "TOTAL_DEBITO = :TOTAL_DEBITO, TOTAL_CREDITO = :TOTAL_CREDITO, ANO = :ANO, MES = :MES, "
                "DATA_INICIAL = :DATA_INICIAL, DATA_FINAL = :DATA_FINAL, TIPO_ESCRITURACAO = :TIPO_ESCRITURACAO, "
                "ATIVIDADE_PREPONDERANTE = :ATIVIDADE_PREPONDERANTE, NOME_CONTADOR = :NOME_CONTADOR, "
                "CPF_CONTADOR = :CPF_CONTADOR, CRC_CONTADOR = :CRC_CONTADOR, "
                "ID_ENTIDADE_ESCRITORIO = :ID_ENTIDADE_ESCRITORIO, USUARIO_APURACAO = :USUARIO_APURACAO, "
                "DATA_APURACAO = :DATA_APURACAO, USUARIO_FECHAMENTO = :USUARIO_FECHAMENTO, "
                "DATA_FECHAMENTO = :DATA_FECHAMENTO "
                "WHERE ID_APURACAO_IPI = :ID_APURACAO_IPI AND CODIGO_EMPRESA = :CODIGO_EMPRESA";
    else
        q.SQL = "INSERT INTO NORDA_FIS.APURACAO_IPI (ID_APURACAO_IPI, CODIGO_EMPRESA, ESTORNO_CREDITO, ESTORNO_DEBITO, "
                "SALDO_CREDOR_PERIODO_ANTERIOR, DEDUCAO, IMPOSTO_RECOLHER, SALDO_CREDOR_TRANSPORTAR, VALOR_SAIDA, "
                "VALOR_ENTRADA, SALDO_DEVEDOR, TOTAL_DEBITO, TOTAL_CREDITO, ANO, MES, DATA_INICIAL, DATA_FINAL, "
                "TIPO_ESCRITURACAO, ATIVIDADE_PREPONDERANTE, NOME_CONTADOR, CPF_CONTADOR, CRC_CONTADOR, "
                "ID_ENTIDADE_ESCRITORIO, USUARIO_APURACAO, DATA_APURACAO, USUARIO_FECHAMENTO, DATA_FECHAMENTO) "
                "VALUES (:ID_APURACAO_IPI, :CODIGO_EMPRESA, :ESTORNO_CREDITO, :ESTORNO_DEBITO, "
                ":SALDO_CREDOR_PERIODO_ANTERIOR, :DEDUCAO, :IMPOSTO_RECOLHER, :SALDO_CREDOR_TRANSPORTAR, :VALOR_SAIDA, "
                ":VALOR_ENTRADA, :SALDO_DEVEDOR, :TOTAL_DEBITO, :TOTAL_CREDITO, :ANO, :MES, :DATA_INICIAL, "
                ":DATA_FINAL, :TIPO_ESCRITURACAO, :ATIVIDADE_PREPONDERANTE, :NOME_CONTADOR, :CPF_CONTADOR, "
                ":CRC_CONTADOR, :ID_ENTIDADE_ESCRITORIO, :USUARIO_APURACAO, :DATA_APURACAO, :USUARIO_FECHAMENTO, "
                ":DATA_FECHAMENTO)";
    q.ParamByName("ID_APURACAO_IPI").AsInteger(linha.FieldByName("ID_APURACAO_ICMS").AsInteger());
    q.ParamByName("CODIGO_EMPRESA").AsInteger(empresa);
    for (const auto& [param, campo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ESTORNO_CREDITO", "ESTORNOS_CREDITO_IPI"},
             {"ESTORNO_DEBITO", "ESTORNOS_DEBITO_IPI"},
             {"SALDO_CREDOR_PERIODO_ANTERIOR", "SALDO_CREDOR_IPI"},
             {"DEDUCAO", "DEDUCAO_IPI"},
             {"IMPOSTO_RECOLHER", "IMPOSTO_RECOLHER_IPI"},
             {"SALDO_CREDOR_TRANSPORTAR", "SALDOCR_TRANS_SEGUINTE_IPI"},
             {"VALOR_SAIDA", "VALOR_IMPOSTO_IPI_DEBITO"},
             {"VALOR_ENTRADA", "VALOR_IMPOSTO_IPI_CREDITO"},
             {"SALDO_DEVEDOR", "SALDO_DEVEDOR_IPI"},
             {"TOTAL_DEBITO", "TOTAL_DEBITO_IMPOSTO_IPI"},
             {"TOTAL_CREDITO", "TOTAL_CREDITO_IMPOSTO_IPI"}})
        q.ParamByName(param).AsDecimal(resumo.FieldByName(campo).AsDecimal());
    q.ParamByName("ANO").AsInteger(linha.FieldByName("ANO").AsInteger());
    q.ParamByName("MES").AsInteger(linha.FieldByName("MES").AsInteger());
    q.ParamByName("DATA_INICIAL").AsDateTime(linha.FieldByName("DATA_INICIAL").AsDateTime());
    q.ParamByName("DATA_FINAL").AsDateTime(linha.FieldByName("DATA_FINAL").AsDateTime());
    auto numero = [&](const char* campo) {
        const db::Field& f = linha.FieldByName(campo);
        if (f.IsNull())
            q.ParamByName(campo).Clear(db::FieldType::Integer);
        else
            q.ParamByName(campo).AsInteger(f.AsInteger());
    };
    numero("TIPO_ESCRITURACAO");
    numero("ATIVIDADE_PREPONDERANTE");
    for (const char* campo :
         {"NOME_CONTADOR", "CPF_CONTADOR", "CRC_CONTADOR", "ID_ENTIDADE_ESCRITORIO", "USUARIO_APURACAO",
          "USUARIO_FECHAMENTO"})
        q.ParamByName(campo).AsString(linha.FieldByName(campo).AsString());
    q.ParamByName("DATA_APURACAO").AsDateTime(dataApuracao);
    const db::Field& fechamento = linha.FieldByName("DATA_FECHAMENTO");
    if (fechamento.IsNull())
        q.ParamByName("DATA_FECHAMENTO").Clear(db::FieldType::DateTime);
    else
        q.ParamByName("DATA_FECHAMENTO").AsDateTime(fechamento.AsDateTime());
    q.ExecSQL();
}

// ---- inconsistencies ----

void TF_ApuracaoIcmsIPIDetalhe::VerificaInconsistencias() {
    const bool ha = ExisteDocumentoInconsistente("N");
    pnlPeriodoInconsistencia->SetVisible(ha);
    btnVisualizarDocInconsistencias->SetVisible(ha);
}

void TF_ApuracaoIcmsIPIDetalhe::btnVisualizarDocInconsistenciasClick(ui::Object*) {
    std::unique_ptr<TF_Documentos_Inconsistentes, void (*)(TF_Documentos_Inconsistentes*)> lista(
        ui::CreateForm<TF_Documentos_Inconsistentes>(this), [](TF_Documentos_Inconsistentes* f) { f->Release(); });
    lista->ShowModal();
}
