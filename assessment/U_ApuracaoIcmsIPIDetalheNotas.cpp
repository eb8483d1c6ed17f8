// The workbench's invoice review: on "Débitos" and "Créditos" the items of the month's outgoing and
// incoming notes, where the clerk codes per item the presumed-credit and exemption adjustments,
// selects items and exports the grids, and their summaries by state and by CFOP.
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumido.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheNotasSql.h"
#include "frame/C_PesquisaGlobal5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <initializer_list>

namespace {

constexpr const char* kFormatoValor = "#,0.00";
constexpr const char* kFormatoRodape = ",0.00;-,0.00";
// The highlight of the columns the clerk may change.
constexpr ui::Color kPermiteAlteracao = ui::clInfoBk;
constexpr int kChaveSelecionados = 99;

constexpr const char* kSqlHistoricos =
    "SELECT h.id_historico_icms \"Código Histórico\", h.descricao \"Descrição\", h.codigo_subitem \"Código SubItem\", "
    "CASE h.tipo WHEN 'E' THEN 'Dedução' WHEN 'D' THEN 'Débito' ELSE 'Crédito' END \"Tipo\", "
    "CASE WHEN h.estorno = 1 THEN 'Sim' ELSE 'Não' END \"Estorno\", "
    "h.descricao_fundamentacao_legal \"Fundamentação Legal\" FROM norda_fis.historico_icms h ";

// A column of an item grid: its band, field, caption, width and whether the footer sums it.
struct Coluna {
    int banda;
    const char* campo;
    const char* titulo;
    int largura;
    bool soma;
};

// The four columns the clerk codes.
const char* const kEditaveis[] = {"COD_AJUSTE_CREDITO_PRESUMIDO", "COD_AJUSTE_PRESUMIDO_APURACAO",
                                  "ID_HISTORICO_CRED_PRESUMIDO", "COD_AJUSTE_ICMS_DESONERADO"};

bool editavel(const std::string& campo) {
    for (const char* c : kEditaveis)
        if (campo == c) return true;
    return campo == "SELECIONADO";
}

// An adjustment code as typed: empty means none.
db::Variant codigo(const std::string& texto) {
    const std::string t = text::Trim(texto);
    return t.empty() ? db::Variant::Null() : db::Variant(t);
}

void bindCodigo(db::Param& p, const std::string& texto) {
    const std::string t = text::Trim(texto);
    if (t.empty())
        p.Clear(db::FieldType::String);
    else
        p.AsString(t);
}

} // namespace

// ---- building ----

ui::BandedTableView* TF_ApuracaoIcmsIPIDetalhe::montaGradeItens(ui::Grid*& grade, const char* nomeGrade,
                                                                 const char* nomeVisao, ui::TabSheet* aba,
                                                                 db::DataSource& fonte, bool saida) {
    grade = new ui::Grid(aba, nomeGrade);
    grade->SetAlign(ui::Align::Client);
    ui::BandedTableView* v = grade->AddBandedTableView(nomeVisao);
    // The note's band in two: what names the row (fixed at the left while the rest scrolls) and the
    // rest of the note, under the same title.
    const char* notaFiscal = saida ? "Nota Fiscal de Saída" : "Nota Fiscal de Entrada";
    const std::vector<const char*> bandas =
        saida ? std::vector<const char*>{notaFiscal, notaFiscal, "Participante", "ICMS", "Desoneração ICMS", "IPI",
                                         "ST", "DIFAL", "Crédito Presumido / Crédito Outorgado"}
              : std::vector<const char*>{notaFiscal, notaFiscal, "Participante", "Dados Bem", "ICMS",
                                         "Desoneração ICMS", "Diferencial", "IPI", "ST",
                                         "Crédito Presumido / Crédito Outorgado"};
    for (const char* b : bandas)
        v->AddBand(std::string(nomeVisao) + "Band" + std::to_string(v->BandCount()), b);
    auto banda = [&](const char* titulo) {
        for (size_t i = 0; i < bandas.size(); ++i)
            if (std::string(bandas[i]) == titulo) return static_cast<int>(i);
        return -1;
    };
    const int nota = 0, resto = 1, part = 2, icms = banda("ICMS"), deson = banda("Desoneração ICMS"), ipi = banda("IPI"),
              st = banda("ST"), cred = banda("Crédito Presumido / Crédito Outorgado");
    std::vector<Coluna> colunas = {
        {nota, "SELECIONADO", " ", 24, false},
        {nota, "CONFERIDO_ICMS", "Conferido", 60, false},
        {nota, "CODIGO_EMPRESA", "Empresa", 54, false},
        {nota, "DOCUMENTO", "Documento", 76, false},
        {nota, "SERIE", "Série", 40, false},
        {nota, saida ? "DATA_EMISSAO" : "DATA_SAIDA_ENTRADA", saida ? "Emissão" : "Entrada", 80, false},
        {nota, "CODIGO_PRODUTO", "Produto", 70, false},
        {nota, "DESCRICAO", "Descrição", 160, false},
        {resto, "MODELO", "Mod", 34, false},
        {resto, "ESPECIE", "Esp.", 40, false},
        {resto, "SITUACAO_NFE", "Situação", 56, false},
        {resto, "CFOP", "CFOP", 44, false},
        {resto, "CST_ICMS", "CST", 36, false},
        {resto, "VALOR_CONTABIL", "Valor Contábil", 90, true},
        {resto, "CONTA_CONTABIL", "Conta Contábil", 110, false},
    };
    if (saida) colunas.push_back({resto, "ECF", "ECF", 44, false});
    for (const Coluna& c : std::initializer_list<Coluna>{{part, "COD_PART", "Código", 56, false},
                                                         {part, "NOME", "Nome", 150, false},
                                                         {part, "UF", "UF", 30, false},
                                                         {part, "SIMPLES_NACIONAL", "Simples Nacional", 70, false}})
        colunas.push_back(c);
    if (!saida) {
        const int bem = banda("Dados Bem");
        colunas.push_back({bem, "CODIGO_BEM_INICIAL", "Código Bem", 70, false});
        colunas.push_back({bem, "CATEGORIA_BEM", "Categoria", 110, false});
    }
    for (const Coluna& c : std::initializer_list<Coluna>{
             {icms, "BASE_CALCULO_ICMS", "Base Cálculo", 90, true},
             {icms, "ALIQUOTA_ICMS", "Alíquota", 50, false},
             {icms, "VALOR_ICMS", "Valor ICMS", 90, true},
             {icms, "VALOR_ICMS_ISENTAS", "Isentas", 80, true},
             {icms, "VALOR_ICMS_OUTRAS", "Outras", 80, true},
             {deson, "BASE_CALCULO_DESONERACAO_ICMS", "Base Desoneração", 90, true},
             {deson, "VALOR_DESONERACAO_ICMS", "Valor Desoneração", 90, true},
             {deson, "COD_AJUSTE_ICMS_DESONERADO", "Código Ajuste Doc. Fiscal", 100, false}})
        colunas.push_back(c);
    if (!saida) {
        const int dif = banda("Diferencial");
        colunas.push_back({dif, "VALOR_ICMS_DIFERENCIAL", "Valor Diferencial", 90, true});
        colunas.push_back({dif, "TOTAL_VALOR_DIFAL", "Total Diferencial", 90, false});
    }
    for (const Coluna& c : std::initializer_list<Coluna>{{ipi, "BASE_CALCULO_IPI", "Base Cálculo", 90, true},
                                                         {ipi, "VLR_IPI_ITEM", "Valor IPI", 80, true},
                                                         {st, "BASE_CALCULO_ICMS_ST", "Base Cálculo ST", 90, true},
                                                         {st, "VALOR_ICMS_ST", "Valor ST", 80, true}})
        colunas.push_back(c);
    if (saida) {
        const int difal = banda("DIFAL");
        colunas.push_back({difal, "VALOR_ICMS_INTER_UF_DESTINO", "UF Destino", 80, true});
        colunas.push_back({difal, "VALOR_ICMS_INTER_UF_REM", "UF Remetente", 80, true});
        colunas.push_back({difal, "VALOR_FCP_UF_DESTINO", "FCP", 70, true});
    }
    for (const Coluna& c : std::initializer_list<Coluna>{
             {cred, "COD_AJUSTE_CREDITO_PRESUMIDO", "Código Ajuste Doc. Fiscal", 100, false},
             {cred, "COD_AJUSTE_PRESUMIDO_APURACAO", "Código Ajuste Apuração ICMS", 110, false},
             {cred, "ID_HISTORICO_CRED_PRESUMIDO", "Histórico", 70, false},
             {cred, "DESCRICAO_HIST_CRED_PRESUMIDO", "Descrição Histórico", 150, false},
             {cred, "BASE_CREDITO_PRESUMIDO", "Base", 90, true},
             {cred, "ALIQUOTA_CREDITO_PRESUMIDO", "Alíquota", 50, false},
             {cred, "VALOR_CREDITO_PRESUMIDO", "Valor", 90, true}})
        colunas.push_back(c);
    if (saida) colunas.push_back({cred, "VALOR_ESTORNO_DEBITO_INDEVIDO", "Estorno Débito Indevido", 100, true});

    for (const Coluna& c : colunas) {
        ui::Column* col = v->CreateColumn(std::string(nomeVisao) + c.campo, c.campo, c.titulo, c.largura);
        col->SetBandIndex(c.banda);
        col->SetReadOnly(!editavel(c.campo));
        if (c.soma) {
            col->SetDisplayFormat(kFormatoValor);
            col->SetFooter(ui::SummaryKind::Sum, kFormatoRodape);
        }
        if (std::string_view(c.campo).rfind("DATA_", 0) == 0) col->SetDisplayFormat("dd/mm/yyyy");
    }
    ui::Column* sel = v->ColumnByFieldName("SELECIONADO");
    sel->SetEditor(ui::EditorKind::CheckBox);
    sel->ValueChecked = "1";
    sel->ValueUnchecked = "0";
    sel->ImmediatePost = true;
    const std::string tipo = saida ? "S" : "E";
    for (const char* campo : kEditaveis)
        v->ColumnByFieldName(campo)->OnEditValueChanged = [this](ui::Column&) {
            vAtualizaCreditoPresumidoManual = true;
        };
    ui::Column* hist = v->ColumnByFieldName("ID_HISTORICO_CRED_PRESUMIDO");
    hist->SetEditor(ui::EditorKind::ButtonEdit);
    hist->OnButtonClick = [this, tipo](ui::Column& c, int) { historicoBotao(c, tipo); };
    hist->OnValidate = [this, tipo](ui::Column& c, db::Variant& valor, std::string&, bool& erro) {
        historicoValida(c, valor, erro);
    };
    v->Bands(nota)->SetFixedLeft(true);
    v->SetFooterVisible(true);
    v->SetDataSource(&fonte);
    return v;
}

// A summary grid on the "Resumo" page with its title and export button.
static ui::TableView* gradeResumo(ui::Grid*& grade, const char* nomeGrade, ui::Panel* painel, const char* titulo,
                                  const char* grupo, const char* tituloGrupo, db::DataSource& fonte,
                                  ui::SpeedButton*& exporta, const char* nomeBotao) {
    auto* cabeca = new ui::Panel(painel, std::string(nomeGrade) + "Titulo");
    cabeca->SetAlign(ui::Align::Top);
    cabeca->SetHeight(28);
    cabeca->SetBevelOuter(ui::BevelCut::None);
    auto* l = new ui::Label(cabeca, std::string(nomeGrade) + "Legenda", titulo);
    l->SetBounds(8, 7, 460, 16);
    exporta = new ui::SpeedButton(cabeca, nomeBotao, "Exportar", "Exportar");
    exporta->SetBounds(480, 2, 80, 24);
    grade = new ui::Grid(painel, nomeGrade);
    grade->SetAlign(ui::Align::Client);
    ui::TableView* v = grade->AddTableView(std::string(nomeGrade) + "DBTableView1");
    const Coluna colunas[] = {{0, grupo, tituloGrupo, 60, false},
                              {0, "VALOR_TOTAL", "Valor Contábil", 110, true},
                              {0, "BASE_CALC_ICMS", "Base Cálculo ICMS", 110, true},
                              {0, "VALOR_ICMS", "Valor ICMS", 100, true},
                              {0, "VALOR_ICMS_ISENTAS", "Isentas", 100, true},
                              {0, "VALOR_ICMS_OUTRAS", "Outras", 100, true},
                              {0, "VLR_IPI_ITEM", "Valor IPI", 100, true},
                              {0, "VALOR_ICMS_ST", "Valor ST", 100, true}};
    for (const Coluna& c : colunas) {
        ui::Column* col = v->CreateColumn(std::string(nomeGrade) + c.campo, c.campo, c.titulo, c.largura);
        if (c.soma) {
            col->SetDisplayFormat(kFormatoValor);
            col->SetFooter(ui::SummaryKind::Sum, kFormatoRodape);
        }
    }
    v->SetEditing(false);
    v->SetFooterVisible(true);
    v->SetDataSource(&fonte);
    return v;
}

void TF_ApuracaoIcmsIPIDetalhe::montaRevisaoNotas() {
    auto barra = [](ui::TabSheet* aba, const char* nome) {
        auto* p = new ui::Panel(aba, nome);
        p->SetAlign(ui::Align::Top);
        p->SetHeight(30);
        p->SetBevelOuter(ui::BevelCut::None);
        return p;
    };
    auto botao = [](ui::Panel* p, const char* nome, const char* texto, const char* dica, int x, int largura) {
        auto* b = new ui::SpeedButton(p, nome, texto, dica);
        b->SetBounds(x, 3, largura, 24);
        return b;
    };
    ui::Panel* bs = barra(TbsNotasSaidas, "pnlBotoesSaidas");
    b_SelecionarTodosEtqOV = botao(bs, "b_SelecionarTodosEtqOV", "Marcar", "Marcar todas", 4, 70);
    b_DesmarcarTodosEtqOv = botao(bs, "b_DesmarcarTodosEtqOv", "Desmarcar", "Desmarcar todas", 78, 80);
    b_InverterSelecaoEtqOV = botao(bs, "b_InverterSelecaoEtqOV", "Inverter", "Inverter", 162, 70);
    btnExportaExcel = botao(bs, "btnExportaExcel", "Exportar", "Exportar", 240, 70);
    SpdB_CreditoPresumido_Debito =
        botao(bs, "SpdB_CreditoPresumido_Debito", "Crédito Presumido",
              "Alterar valores das colunas do grupo Crédito Presumido / Crédito Outorgado", 318, 120);
    ui::Panel* be = barra(TbsNotasEntradas, "pnlBotoesEntradas");
    SpeedButton3 = botao(be, "SpeedButton3", "Marcar", "Marcar todas", 4, 70);
    SpeedButton4 = botao(be, "SpeedButton4", "Desmarcar", "Desmarcar todas", 78, 80);
    SpeedButton5 = botao(be, "SpeedButton5", "Inverter", "Inverter", 162, 70);
    SpeedButton6 = botao(be, "SpeedButton6", "Exportar", "Exportar", 240, 70);
    SpdB_CreditoPresumido_Credito =
        botao(be, "SpdB_CreditoPresumido_Credito", "Crédito Presumido",
              "Alterar Histórico e Código do Ajuste para o Crédito Presumido/Outorgado", 318, 120);

    Q_NotaSaidaICMS.Name = "Q_NotaSaidaICMS";
    Q_NotaSaidaICMS.SQL = notas_sql::Q_NotaSaidaICMS;
    Q_NotaEntradaICMS.Name = "Q_NotaEntradaICMS";
    Q_NotaEntradaICMS.SQL = notas_sql::Q_NotaEntradaICMS;
    for (auto [q, u] : {std::pair{&Q_NotaSaidaICMS, &Upd_NotasSaida}, std::pair{&Q_NotaEntradaICMS, &Upd_NotasEntrada}}) {
        u->ModifySQL = notas_sql::ModificaConferido;
        u->InsertSQL = "/* as notas não se incluem aqui */";
        u->DeleteSQL = "/* as notas não se excluem aqui */";
        q->CachedUpdates = true;
        q->UpdateObject = u;
    }
    Q_NotaSaidaICMS.AfterOpen = [this](db::Query&) { Q_NotaSaidaICMSAfterOpen(); };
    Q_NotaEntradaICMS.AfterOpen = [this](db::Query&) { Q_NotaEntradaICMSAfterOpen(); };
    Q_NotaSaidaICMS.AfterPost = [this](db::Query& q) { gravaAjustesItem(q, "S"); };
    Q_NotaEntradaICMS.AfterPost = [this](db::Query& q) { gravaAjustesItem(q, "E"); };
    cxGrid1DBBandedTableView1 =
        montaGradeItens(cxGrid1, "cxGrid1", "cxGrid1DBBandedTableView1", TbsNotasSaidas, DS_NotaSaidaICMS, true);
    cxGridDBBandedTableView1 =
        montaGradeItens(cxGrid4, "cxGrid4", "cxGridDBBandedTableView1", TbsNotasEntradas, DS_NotaEntradaICMS, false);

    Q_UF_SAIDA.SQL = notas_sql::Q_UF_SAIDA;
    Q_CFOP_SAIDA.SQL = notas_sql::Q_CFOP_SAIDA;
    Q_UF_ENTRADA.SQL = notas_sql::Q_UF_ENTRADA;
    Q_CFOP_ENTRADA.SQL = notas_sql::Q_CFOP_ENTRADA;
    auto metade = [](ui::TabSheet* aba, const char* nome, ui::Align lado) {
        auto* p = new ui::Panel(aba, nome);
        p->SetAlign(lado);
        p->SetHeight(300);
        p->SetBevelOuter(ui::BevelCut::None);
        return p;
    };
    gradeResumo(cxGrid3, "cxGrid3", metade(TbsResumoSaidas, "pnlResumoUfSaidas", ui::Align::Top),
                "Demonstrativo de Saídas por Unidade de Federação", "UF", "UF", DS_UF_SAIDA, SpeedButton2,
                "SpeedButton2");
    gradeResumo(cxGrid2, "cxGrid2", metade(TbsResumoSaidas, "pnlResumoCfopSaidas", ui::Align::Client),
                "Demonstrativo de Saídas por CFOP", "CFOP", "CFOP", DS_CFOP_SAIDA, SpeedButton1, "SpeedButton1");
    gradeResumo(cxGrid5, "cxGrid5", metade(TbsResumoEntradas, "pnlResumoUfEntradas", ui::Align::Top),
                "Demonstrativo de Entradas por Unidade de Federação", "UF", "UF", DS_UF_ENTRADA, SpeedButton7,
                "SpeedButton7");
    gradeResumo(cxGrid6, "cxGrid6", metade(TbsResumoEntradas, "pnlResumoCfopEntradas", ui::Align::Client),
                "Demonstrativo de Entradas por CFOP", "CFOP", "CFOP", DS_CFOP_ENTRADA, SpeedButton8, "SpeedButton8");

    ui::on(b_SelecionarTodosEtqOV->OnClick, this, [this](ui::Object*) { AlteraSelecao(0, "S"); });
    ui::on(b_DesmarcarTodosEtqOv->OnClick, this, [this](ui::Object*) { AlteraSelecao(1, "S"); });
    ui::on(b_InverterSelecaoEtqOV->OnClick, this, [this](ui::Object*) { AlteraSelecao(2, "S"); });
    ui::on(SpeedButton3->OnClick, this, [this](ui::Object*) { AlteraSelecao(0, "E"); });
    ui::on(SpeedButton4->OnClick, this, [this](ui::Object*) { AlteraSelecao(1, "E"); });
    ui::on(SpeedButton5->OnClick, this, [this](ui::Object*) { AlteraSelecao(2, "E"); });
    ui::on(SpdB_CreditoPresumido_Debito->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::SpdB_CreditoPresumido_DebitoClick);
    ui::on(SpdB_CreditoPresumido_Credito->OnClick, this,
           &TF_ApuracaoIcmsIPIDetalhe::SpdB_CreditoPresumido_CreditoClick);
    const std::pair<ui::SpeedButton*, ui::Grid**> exportacoes[] = {
        {btnExportaExcel, &cxGrid1}, {SpeedButton2, &cxGrid3}, {SpeedButton1, &cxGrid2},
        {SpeedButton6, &cxGrid4},    {SpeedButton7, &cxGrid5}, {SpeedButton8, &cxGrid6}};
    for (const auto& [b, g] : exportacoes)
        ui::on(b->OnClick, this, [g = g](ui::Object*) {
            // An empty grid exports nothing.
            db::Query* q = (*g)->ActiveView()->DataSet();
            if (q && q->Active() && !q->IsEmpty()) ExportaGridExcel(*g);
        });
}

// ---- reading ----

void TF_ApuracaoIcmsIPIDetalhe::reabreRevisaoNotas() {
    const int empresa = MainTable->FieldByName("CODIGO_EMPRESA").AsInteger();
    const auto inicio = dtpDataInicial->Date();
    const auto fim = dtpDataFinal->Date();
    if (!inicio || !fim) return;
    auto reabre = [&](db::Query& q, const char* pEmpresa, const char* pInicio, const char* pFim) {
        q.Close();
        q.ParamByName(pEmpresa).AsInteger(empresa);
        q.ParamByName(pInicio).AsDateTime(*inicio);
        q.ParamByName(pFim).AsDateTime(*fim);
        q.Open();
    };
    reabre(Q_NotaSaidaICMS, "CodigoEmpresa", "DataInicial", "DataFinal");
    reabre(Q_NotaEntradaICMS, "CodigoEmpresa", "DATAINICIAL", "DATAFINAL");
    for (db::Query* q : {&Q_UF_SAIDA, &Q_CFOP_SAIDA, &Q_UF_ENTRADA, &Q_CFOP_ENTRADA})
        reabre(*q, "CODIGO_EMPRESA", "DATA_INICIAL", "DATA_FINAL");
    ajustaEdicaoNotas();
}

void TF_ApuracaoIcmsIPIDetalhe::Q_NotaSaidaICMSAfterOpen() {
    const bool estorno = !Q_NotaSaidaICMS.IsEmpty() &&
                         Q_NotaSaidaICMS.FieldByName("QTDE_ESTORNO_DEBITO_INDEVIDO").AsFloat() > 0;
    cxGrid1DBBandedTableView1->ColumnByFieldName("VALOR_ESTORNO_DEBITO_INDEVIDO")->SetVisible(estorno);
}

void TF_ApuracaoIcmsIPIDetalhe::Q_NotaEntradaICMSAfterOpen() {
    const bool desoneracao = !Q_NotaEntradaICMS.IsEmpty() &&
                             Q_NotaEntradaICMS.FieldByName("QTDE_VALOR_DESONERACAO_ICMS").AsFloat() > 0;
    cxGridDBBandedTableView1->ColumnByFieldName("VALOR_DESONERACAO_ICMS")->SetVisible(desoneracao);
}

void TF_ApuracaoIcmsIPIDetalhe::ajustaEdicaoNotas() {
    // Only while the month is open, and for a clerk who may change it.
    const bool permite = MainTable && MainTable->Active() && MainTable->FieldByName("USUARIO_FECHAMENTO").IsNull() &&
                         MainTable->FieldByName("DATA_FECHAMENTO").IsNull() && !SomenteLeitura();
    for (ui::BandedTableView* v : {cxGrid1DBBandedTableView1, cxGridDBBandedTableView1})
        for (const char* campo : kEditaveis) {
            ui::Column* c = v->ColumnByFieldName(campo);
            c->SetReadOnly(!permite);
            c->SetColor(permite ? kPermiteAlteracao : ui::clDefault);
        }
    for (ui::SpeedButton* b : {SpdB_CreditoPresumido_Debito, SpdB_CreditoPresumido_Credito})
        Habilita(b, permite);
}

void TF_ApuracaoIcmsIPIDetalhe::postaNotas() {
    for (db::Query* q : {&Q_NotaSaidaICMS, &Q_NotaEntradaICMS})
        if (q->Active() && q->State() != db::DataSetState::Browse) {
            q->Post();
            q->Edit();
        }
}

void TF_ApuracaoIcmsIPIDetalhe::fechaRevisaoNotas() {
    for (db::Query* q : {&Q_NotaSaidaICMS, &Q_NotaEntradaICMS, &Q_UF_SAIDA, &Q_CFOP_SAIDA, &Q_UF_ENTRADA,
                         &Q_CFOP_ENTRADA})
        q->Close();
}

// ---- writing what the clerk coded ----

void TF_ApuracaoIcmsIPIDetalhe::gravaAjustesItem(db::Query& q, const std::string& tipo) {
    // What the clerk changed, against the row as read, before the cache forgets it.
    auto mudou = [&](const char* campo) {
        const db::Field& f = q.FieldByName(campo);
        return f.AsVariant() != f.OldValue();
    };
    const bool credito = vAtualizaCreditoPresumidoManual &&
                         (mudou("COD_AJUSTE_CREDITO_PRESUMIDO") || mudou("ID_HISTORICO_CRED_PRESUMIDO") ||
                          mudou("COD_AJUSTE_PRESUMIDO_APURACAO"));
    const bool desoneracao = vAtualizaCreditoPresumidoManual && mudou("COD_AJUSTE_ICMS_DESONERADO");
    // 1. The checker's stamp is written only when CONFERIDO itself changed (these grids cannot change
    // it): a selection or a code change leaves who checked the item as it was.
    if (mudou("CONFERIDO")) q.ApplyUpdates();
    q.CommitUpdates();
    // 2., 5. Cleared first: the rows refreshed below are posted too.
    if (!vAtualizaCreditoPresumidoManual) return;
    vAtualizaCreditoPresumidoManual = false;
    const double item = q.FieldByName("ID_ITEM_NOTA").AsFloat();
    // 3.
    if (credito) {
        const std::string docu = q.FieldByName("COD_AJUSTE_CREDITO_PRESUMIDO").AsString();
        const std::string apur = q.FieldByName("COD_AJUSTE_PRESUMIDO_APURACAO").AsString();
        const db::Field& h = q.FieldByName("ID_HISTORICO_CRED_PRESUMIDO");
        const double hist = h.IsNull() ? 0 : h.AsFloat();
        if (tipo == "S")
            AtualizaCreditoPresumidoSaida(docu, apur, hist, item);
        else
            AtualizaCreditoPresumidoEntrada(docu, apur, hist, item);
    }
    // 4.
    if (desoneracao) {
        const std::string cod = q.FieldByName("COD_AJUSTE_ICMS_DESONERADO").AsString();
        if (tipo == "S")
            AtualizaAjusteDesoneracaoSaida(cod, item);
        else
            AtualizaAjusteDesoneracaoEntrada(cod, item);
    }
}

void TF_ApuracaoIcmsIPIDetalhe::atualizaItens(const std::vector<const char*>& tabelas, const std::string& colunas,
                                              const std::function<void(db::Query&)>& binds, double idItemNota) {
    // The values travel bound, as the clerk typed them; an empty code is null.
    for (const char* tabela : tabelas) {
        db::Query u("Data_Base");
        u.SQL = std::string("UPDATE ") + tabela + " SET " + colunas + " WHERE id_item_nota = :p_id_item_nota";
        binds(u);
        u.ParamByName("p_id_item_nota").AsFloat(idItemNota);
        u.ExecSQL();
    }
}

static std::vector<const char*> tabelasItem(bool saida) {
    if (saida) return {"norda_ven.item_saida_produto", "norda_mat.item_nota_servico"};
    return {"norda_mat.item_entrada"};
}

void TF_ApuracaoIcmsIPIDetalhe::gravaCreditoPresumido(bool saida, const std::string& CodAjusteDoc,
                                                      const std::string& CodAjusteApuracao, double IdHistorico,
                                                      double IdItemNota) {
    atualizaItens(
        tabelasItem(saida),
        "cod_ajuste_credito_presumido = :p_cod_ajuste_doc, id_historico_cred_presumido = :p_id_historico, "
        "cod_ajuste_presumido_apuracao = :p_cod_ajuste_apuracao",
        [&](db::Query& u) {
            bindCodigo(u.ParamByName("p_cod_ajuste_doc"), CodAjusteDoc);
            bindCodigo(u.ParamByName("p_cod_ajuste_apuracao"), CodAjusteApuracao);
            // A history id of 0 is none.
            if (static_cast<long long>(IdHistorico) == 0)
                u.ParamByName("p_id_historico").Clear(db::FieldType::Float);
            else
                u.ParamByName("p_id_historico").AsFloat(IdHistorico);
        },
        IdItemNota);
    refrescaSelecionados(saida ? Q_NotaSaidaICMS : Q_NotaEntradaICMS, false);
}

void TF_ApuracaoIcmsIPIDetalhe::gravaDesoneracao(bool saida, const std::string& CodAjuste, double IdItemNota) {
    atualizaItens(
        tabelasItem(saida), "cod_ajuste_icms_desonerado = :p_cod_ajuste",
        [&](db::Query& u) { bindCodigo(u.ParamByName("p_cod_ajuste"), CodAjuste); }, IdItemNota);
    refrescaSelecionados(saida ? Q_NotaSaidaICMS : Q_NotaEntradaICMS, true);
}

void TF_ApuracaoIcmsIPIDetalhe::AtualizaCreditoPresumidoSaida(const std::string& CodAjusteDoc,
                                                              const std::string& CodAjusteApuracao,
                                                              double IdHistorico, double IdItemNota) {
    gravaCreditoPresumido(true, CodAjusteDoc, CodAjusteApuracao, IdHistorico, IdItemNota);
}

void TF_ApuracaoIcmsIPIDetalhe::AtualizaCreditoPresumidoEntrada(const std::string& CodAjusteDoc,
                                                                const std::string& CodAjusteApuracao,
                                                                double IdHistorico, double IdItemNota) {
    gravaCreditoPresumido(false, CodAjusteDoc, CodAjusteApuracao, IdHistorico, IdItemNota);
}

void TF_ApuracaoIcmsIPIDetalhe::AtualizaAjusteDesoneracaoSaida(const std::string& CodAjuste, double IdItemNota) {
    gravaDesoneracao(true, CodAjuste, IdItemNota);
}

void TF_ApuracaoIcmsIPIDetalhe::AtualizaAjusteDesoneracaoEntrada(const std::string& CodAjuste, double IdItemNota) {
    gravaDesoneracao(false, CodAjuste, IdItemNota);
}

void TF_ApuracaoIcmsIPIDetalhe::BuscaDadosAlterados(double p_idnota, std::string& vCodAjusteDoc,
                                                    std::string& vCodAjusteApuracao,
                                                    std::string& vCodAjusteDesoneracao, double& vHistorico,
                                                    double& vAliquota, double& vValor, double& vBase) {
    if (p_idnota <= 0) return;
    db::Query q("Data_Base");
    q.SQL = "SELECT cod_ajuste_credito_presumido, cod_ajuste_presumido_apuracao, id_historico_cred_presumido, "
            "aliquota_credito_presumido, valor_credito_presumido, base_credito_presumido, cod_ajuste_icms_desonerado "
            "FROM norda_nfe.item_nota WHERE id_item_nota = :p_id_nota";
    q.ParamByName("p_id_nota").AsFloat(p_idnota);
    q.Open();
    if (q.IsEmpty()) return;
    vCodAjusteDoc = q.FieldByName("COD_AJUSTE_CREDITO_PRESUMIDO").AsString();
    vCodAjusteApuracao = q.FieldByName("COD_AJUSTE_PRESUMIDO_APURACAO").AsString();
    vCodAjusteDesoneracao = q.FieldByName("COD_AJUSTE_ICMS_DESONERADO").AsString();
    vHistorico = q.FieldByName("ID_HISTORICO_CRED_PRESUMIDO").AsFloat();
    vAliquota = q.FieldByName("ALIQUOTA_CREDITO_PRESUMIDO").AsFloat();
    vValor = q.FieldByName("VALOR_CREDITO_PRESUMIDO").AsFloat();
    vBase = q.FieldByName("BASE_CREDITO_PRESUMIDO").AsFloat();
}

std::string TF_ApuracaoIcmsIPIDetalhe::descricaoHistorico(double id) {
    if (id <= 0) return {};
    db::Query q("Data_Base");
    q.SQL = "SELECT descricao FROM norda_fis.historico_icms WHERE id_historico_icms = :id";
    q.ParamByName("id").AsFloat(id);
    q.Open();
    return q.IsEmpty() ? std::string() : q.FieldByName("DESCRICAO").AsString();
}

void TF_ApuracaoIcmsIPIDetalhe::refrescaSelecionados(db::Query& q, bool soDesoneracao) {
    if (!q.Active() || q.IsEmpty()) return;
    // The selected items, read before the walk: each refreshed row is posted.
    std::vector<double> itens;
    const int sel = q.FieldByName("SELECIONADO").Index();
    const int id = q.FieldByName("ID_ITEM_NOTA").Index();
    for (int r = 0; r < q.RecordCount(); ++r)
        if (q.CellText(r, sel) == "1" && !q.CellValue(r, id).isNull()) itens.push_back(q.CellValue(r, id).toDouble());
    if (itens.empty()) return;
    const db::Bookmark marca = q.GetBookmark();
    const db::DisabledControls libera{q};
    for (double item : itens) {
        std::string doc, apur, deson;
        double hist = 0, aliq = 0, valor = 0, base = 0;
        BuscaDadosAlterados(item, doc, apur, deson, hist, aliq, valor, base);
        if (!q.Locate("ID_ITEM_NOTA", db::Variant(item))) continue;
        q.Edit();
        q.FieldByName("SELECIONADO").AsInteger(0);
        if (soDesoneracao) {
            q.FieldByName("COD_AJUSTE_ICMS_DESONERADO").AsVariant(codigo(deson));
        } else {
            q.FieldByName("COD_AJUSTE_CREDITO_PRESUMIDO").AsVariant(codigo(doc));
            q.FieldByName("COD_AJUSTE_PRESUMIDO_APURACAO").AsVariant(codigo(apur));
            if (hist > 0)
                q.FieldByName("ID_HISTORICO_CRED_PRESUMIDO").AsFloat(hist);
            else
                q.FieldByName("ID_HISTORICO_CRED_PRESUMIDO").Clear();
            q.FieldByName("ALIQUOTA_CREDITO_PRESUMIDO").AsFloat(aliq);
            q.FieldByName("VALOR_CREDITO_PRESUMIDO").AsFloat(valor);
            q.FieldByName("BASE_CREDITO_PRESUMIDO").AsFloat(base);
            q.FieldByName("DESCRICAO_HIST_CRED_PRESUMIDO").AsString(descricaoHistorico(hist));
        }
        q.Post();
    }
    if (q.RecordCount() > 1 && q.BookmarkValid(marca)) q.GotoBookmark(marca);
}

// ---- the history column ----

void TF_ApuracaoIcmsIPIDetalhe::historicoBotao(ui::Column& coluna, const std::string& tipo) {
    db::Query& q = tipo == "S" ? Q_NotaSaidaICMS : Q_NotaEntradaICMS;
    if (coluna.ReadOnly() || !q.Active() || q.IsEmpty()) return;
    using frame::F_PesquisaGlobal5;
    if (!F_PesquisaGlobal5) F_PesquisaGlobal5 = ui::application().CreateForm<frame::TF_PesquisaGlobal5>();
    const db::Variant escolhido =
        F_PesquisaGlobal5->Open(std::string(kSqlHistoricos) + "ORDER BY h.descricao", 1, 2, 1, frame::pgWordSearch, "");
    if (escolhido.isNull()) return;
    if (q.State() == db::DataSetState::Browse) q.Edit();
    vAtualizaCreditoPresumidoManual = true;
    q.FieldByName("ID_HISTORICO_CRED_PRESUMIDO").AsVariant(escolhido);
    q.FieldByName("DESCRICAO_HIST_CRED_PRESUMIDO").AsString(descricaoHistorico(escolhido.toDouble()));
}

void TF_ApuracaoIcmsIPIDetalhe::historicoValida(ui::Column& coluna, db::Variant& valor, bool& erro) {
    db::Query& q = *coluna.View().DataSet();
    const std::string texto = valor.isNull() ? std::string() : text::Trim(valor.toString());
    if (q.State() == db::DataSetState::Browse) q.Edit();
    db::Field& descricao = q.FieldByName("DESCRICAO_HIST_CRED_PRESUMIDO");
    if (texto.empty()) {
        valor = db::Variant::Null();
        descricao.Clear();
        return;
    }
    // The value the row holds already stays, with its description.
    const db::Field& atual = q.FieldByName("ID_HISTORICO_CRED_PRESUMIDO");
    if (!atual.IsNull() && atual.AsString() == texto) {
        descricao.AsString(descricaoHistorico(atual.AsFloat()));
        return;
    }
    db::Query h("Data_Base");
    h.SQL = "SELECT id_historico_icms, descricao, codigo_subitem, descricao_fundamentacao_legal "
            "FROM norda_fis.historico_icms WHERE CAST(id_historico_icms AS VARCHAR(20)) = :p_id";
    h.ParamByName("p_id").AsString(texto);
    h.Open();
    if (h.IsEmpty()) {
        ui::dialogs().MessageDlg("Código Histórico " + texto + " inválido ou não cadastrado.", ui::MsgDlgType::Warning,
                                 ui::mbOK);
        descricao.Clear();
        coluna.View().SetFocusedColumn(&coluna);
        erro = true;
        return;
    }
    descricao.AsString(h.FieldByName("DESCRICAO").AsString());
}

// ---- selection ----

void TF_ApuracaoIcmsIPIDetalhe::AlteraSelecao(int Modo, const std::string& TipoNota) {
    db::Query& q = TipoNota == "S" ? Q_NotaSaidaICMS : Q_NotaEntradaICMS;
    if (!q.Active() || q.IsEmpty()) return;
    if (q.State() != db::DataSetState::Browse) q.Post();
    const int sel = q.FieldByName("SELECIONADO").Index();
    const db::DisabledControls libera{q};
    for (int r = 0; r < q.RecordCount(); ++r) {
        const bool marcado = q.CellText(r, sel) == "1";
        if ((Modo == 0 && marcado) || (Modo == 1 && !marcado)) continue;
        q.SetRecNo(r + 1);
        q.Edit();
        q.FieldByName("SELECIONADO").AsInteger(Modo == 0 ? 1 : Modo == 1 ? 0 : (marcado ? 0 : 1));
        q.Post();
    }
}

int TF_ApuracaoIcmsIPIDetalhe::GravaItensSelecionados(const std::string& TipoNota) {
    db::Query& q = TipoNota == "S" ? Q_NotaSaidaICMS : Q_NotaEntradaICMS;
    ExcluiClausulaIN(kChaveSelecionados);
    if (!q.Active() || q.IsEmpty()) return 0;
    if (q.State() != db::DataSetState::Browse) q.Post();
    const int sel = q.FieldByName("SELECIONADO").Index();
    const int id = q.FieldByName("ID_ITEM_NOTA").Index();
    int n = 0;
    for (int r = 0; r < q.RecordCount(); ++r)
        if (q.CellText(r, sel) == "1" && !q.CellValue(r, id).isNull()) {
            InsereClausulaIN(kChaveSelecionados, q.CellValue(r, id));
            ++n;
        }
    return n;
}

// ---- bulk change ----

void TF_ApuracaoIcmsIPIDetalhe::alteraCreditoPresumido(const std::string& tipo) {
    if (GravaItensSelecionados(tipo) == 0) {
        ui::dialogs().MessageDlg(tipo == "S" ? "Não foi selecionado Notas Saídas." : "Não foi selecionado Notas Entradas.",
                                 ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    }
    vAtualizaCreditoPresumidoManual = false;
    db::Query& q = tipo == "S" ? Q_NotaSaidaICMS : Q_NotaEntradaICMS;
    auto* f = ui::application().CreateForm<TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito>();
    F_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito = f;
    struct Libera {
        TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito* f;
        ~Libera() { f->Free(); }
    } libera{f};
    f->V_TipoNota = tipo;
    f->ShowModal();
    const db::Bookmark marca = q.GetBookmark();
    if (q.RecordCount() > 1 && q.BookmarkValid(marca)) q.GotoBookmark(marca);
}

void TF_ApuracaoIcmsIPIDetalhe::SpdB_CreditoPresumido_DebitoClick(ui::Object*) {
    alteraCreditoPresumido("S");
}

void TF_ApuracaoIcmsIPIDetalhe::SpdB_CreditoPresumido_CreditoClick(ui::Object*) {
    alteraCreditoPresumido("E");
}

// ---- returned goods ("Parâmetros") ----

namespace {
bool emEdicao(db::Query* q) {
    return q && q->Active() && (q->State() == db::DataSetState::Edit || q->State() == db::DataSetState::Insert);
}
} // namespace

void TF_ApuracaoIcmsIPIDetalhe::CK_DevolucaoSaidaCredito_e110Click(ui::Object*) {
    habilitaDevolucoes();
    // A history the locked edit can no longer show goes with it.
    if (!DBEdt_HistoricoDevolucaoSaida->Enabled() && emEdicao(MainTable) &&
        !text::Trim(MainTable->FieldByName("ID_HISTORICO_ICMS").AsString()).empty()) {
        MainTable->FieldByName("ID_HISTORICO_ICMS").Clear();
        MainTable->FieldByName("DESCRICAO_HISTORICO_ICMS").Clear();
    }
}

void TF_ApuracaoIcmsIPIDetalhe::CK_DevolucaoSaidaDebito_e110Click(ui::Object* Sender) {
    CK_DevolucaoSaidaCredito_e110Click(Sender);
    // Reversing the credits of a return also debits it.
    if (CK_DevolucaoSaidaDebito_e110->Checked() && emEdicao(MainTable) &&
        MainTable->FieldByName("DEVOLUCAO_SAIDA_DEBITO_E110").AsInteger() != 1) {
        MainTable->FieldByName("DEVOLUCAO_SAIDA_DEBITO_E110").AsInteger(1);
        CK_DevolucaoSaidaCredito_e110Click(CK_DevolucaoSaidaCredito_e110);
    }
}

void TF_ApuracaoIcmsIPIDetalhe::SpB_HistoricoDevolucaoSaidaClick(ui::Object*) {
    // F3 reaches here also while the button is locked.
    if (!SpB_HistoricoDevolucaoSaida->Enabled()) return;
    if (DBEdt_HistoricoDevolucaoSaida->CanFocus()) DBEdt_HistoricoDevolucaoSaida->SetFocus();
    using frame::F_PesquisaGlobal5;
    if (!F_PesquisaGlobal5) F_PesquisaGlobal5 = ui::application().CreateForm<frame::TF_PesquisaGlobal5>();
    const db::Variant escolhido =
        F_PesquisaGlobal5->Open(std::string(kSqlHistoricos) + "WHERE h.estorno = 0 AND h.tipo = 'D' ORDER BY h.descricao",
                                1, 2, 1, frame::pgWordSearch, "");
    if (escolhido.isNull()) return;
    if (!emEdicao(MainTable)) MainTable->Edit();
    MainTable->FieldByName("ID_HISTORICO_ICMS").AsVariant(escolhido);
    DBEdt_HistoricoDevolucaoSaidaExit(DBEdt_HistoricoDevolucaoSaida);
}

void TF_ApuracaoIcmsIPIDetalhe::DBEdt_HistoricoDevolucaoSaidaKeyDown(ui::Object*, int& Key, ui::ShiftState) {
    if (Key == ui::vk::F3) SpB_HistoricoDevolucaoSaidaClick(SpB_HistoricoDevolucaoSaida);
}

void TF_ApuracaoIcmsIPIDetalhe::DBEdt_HistoricoDevolucaoSaidaExit(ui::Object*) {
    db::Field& descricao = MainTable->FieldByName("DESCRICAO_HISTORICO_ICMS");
    auto limpa = [&] {
        if (!emEdicao(MainTable)) MainTable->Edit();
        descricao.Clear();
    };
    const std::string texto = text::Trim(DBEdt_HistoricoDevolucaoSaida->Text());
    if (texto.empty()) {
        if (!descricao.IsNull()) limpa();
        return;
    }
    db::Query h("Data_Base");
    h.SQL = "SELECT id_historico_icms, descricao, codigo_subitem, descricao_fundamentacao_legal, tipo, estorno "
            "FROM norda_fis.historico_icms WHERE id_historico_icms = :id";
    const db::Field& id = MainTable->FieldByName("ID_HISTORICO_ICMS");
    if (id.IsNull())
        h.ParamByName("id").Clear(db::FieldType::Float);
    else
        h.ParamByName("id").AsFloat(id.AsFloat());
    h.Open();
    auto recusa = [&](const std::string& mensagem, bool foca) {
        ui::dialogs().MessageDlg(mensagem, ui::MsgDlgType::Warning, ui::mbOK);
        limpa();
        if (foca && DBEdt_HistoricoDevolucaoSaida->CanFocus()) DBEdt_HistoricoDevolucaoSaida->SetFocus();
        ui::Abort();
    };
    if (h.IsEmpty()) recusa("Código Histórico " + texto + " inválido ou não cadastrado.", true);
    const std::string nome = h.FieldByName("DESCRICAO").AsString();
    if (h.FieldByName("TIPO").AsString() != "D")
        recusa("Atenção! O Histórico \"" + nome + "\" Não é do tipo \"Débito\".", false);
    if (h.FieldByName("ESTORNO").AsInteger() > 0)
        recusa("Atenção! O Histórico \"" + nome + "\" Não pode ser do tipo \"Estorno\".", false);
    if (!emEdicao(MainTable)) MainTable->Edit();
    descricao.AsString(nome);
}
