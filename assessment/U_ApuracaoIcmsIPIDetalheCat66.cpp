// The workbench's "Portaria CAT 66/2018" pages: per note, CST and CFOP of the month the GIA's
// values beside the EFD's C190/D190, the C197/D197 adjustments stored for the row under the
// cursor, and, the first time a page opens on an open month without adjustments, their
// computation by the database.
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheCat66Sql.h"
#include "frame/U_RotinasBanco.h"
#include "platform/ui/Application.h"

#include <chrono>
#include <initializer_list>
#include <thread>

namespace {

constexpr const char* kFormatoValor = "#,0.00";
constexpr const char* kFormatoRodape = ",0.00;-,0.00";
// The header styles of the two halves' bands.
constexpr ui::Color kCorGia = ui::clMoneyGreen;
constexpr ui::Color kCorC190D190 = ui::clSkyBlue;

struct ColunaCat {
    int banda;
    const char* campo;
    const char* titulo;
    int largura;
};

// Every value of a comparison row, as money (the keys and counts stay as they are).
void formataValores(db::Query& q) {
    for (int i = 0; i < q.FieldCount(); ++i) {
        db::Field& f = q.Fields(i);
        const std::string nome = f.FieldName();
        if (nome.rfind("ID_", 0) == 0 || nome == "CODIGO_EMPRESA" || nome == "PORTARIA_CAT" ||
            nome == "EXITE_C197_D197")
            continue;
        if (f.DataType() == db::FieldType::Float || f.DataType() == db::FieldType::Decimal)
            f.SetDisplayFormat(kFormatoValor);
    }
}

} // namespace

void TF_ApuracaoIcmsIPIDetalhe::montaPaginaCat66(bool saida) {
    ui::TabSheet* aba = saida ? TbsPortariaCat66Saidas : TbsPortariaCat66Entradas;
    const std::string lado = saida ? "Debito" : "Credito";
    db::Query& cat = saida ? Qr_DebitoPortariaCAT : Qr_CreditoPortariaCAT;
    db::Query& ajustes = saida ? Qr_DebitoPortariaC197D197 : Qr_CreditoPortariaC197D197;

    // A bar on top of each grid with its export button.
    auto barra = [](QWidget* pai, const std::string& nome, const char* botao) {
        auto* p = new ui::Panel(pai, nome);
        p->SetAlign(ui::Align::Top);
        p->SetHeight(30);
        p->SetBevelOuter(ui::BevelCut::None);
        auto* b = new ui::SpeedButton(p, botao, "Exportar", "Exportar");
        b->SetBounds(4, 3, 80, 24);
        return std::pair{p, b};
    };
    auto [topo, exportaCat] = barra(aba, "pnl" + lado + "PortariaCAT", saida ? "SpeedButton15" : "SpeedButton11");
    ui::Label* rotulo =
        new ui::Label(topo, "Lbl_" + lado + "ProcessamentoCAT", "Processando Portaria CAT88/2018! Por favor, aguarde!");
    rotulo->SetBounds(100, 8, 400, 16);
    rotulo->Hide();
    auto* baixo = new ui::Panel(aba, "pnl" + lado + "PortariaC197D197");
    baixo->SetAlign(ui::Align::Bottom);
    baixo->SetHeight(180);
    baixo->SetBevelOuter(ui::BevelCut::None);
    ui::SpeedButton* exportaAjustes =
        barra(baixo, "pnl" + lado + "PortariaC197D197Botoes", saida ? "SpeedButton9" : "SpeedButton13").second;

    ui::Grid* grade = new ui::Grid(aba, "Grd_" + lado + "PortariaCAT");
    grade->SetAlign(ui::Align::Client);
    ui::BandedTableView* v = grade->AddBandedTableView("View_" + lado + "PortariaCAT");
    v->AddBand("View_" + lado + "PortariaCATBand0", "");
    v->AddBand("View_" + lado + "PortariaCATBand1", "GIA")->SetHeaderColor(kCorGia);
    v->AddBand("View_" + lado + "PortariaCATBand2", "C190/D190")->SetHeaderColor(kCorC190D190);
    std::vector<ColunaCat> colunas = {{0, "DIVERGENCIA_PORTARIA_CAT", "Divergência", 70},
                                      {0, "DOCUMENTO", "Documento", 76},
                                      {0, "SERIE", "Série", 40},
                                      {0, "CST_ICMS", "CST/ICMS", 60},
                                      {0, "CFOP", "CFOP", 44},
                                      {0, "ALIQUOTA_ICMS", "Alíquota do ICMS (%)", 124},
                                      {0, "VALOR_CONTABIL", "Valor Contábil", 100},
                                      {1, "BASE_CALCULO_GIA", "Base Cálculo", 90},
                                      {1, "VALOR_ICMS_GIA", "Valor ICMS", 90},
                                      {1, "VALOR_ICMS_ISENTAS_GIA", "Isentas", 80},
                                      {1, "OUTRAS_GIA", "Outras", 80},
                                      {1, "IMP_RET_SUBSTITUTO_ST_GIA", "ST", 80}};
    if (saida) {
        colunas.push_back({1, "VALOR_IPI_OUTROS_GIA", "IPI", 80});
    } else {
        colunas.push_back({1, "VALOR_ICMS_ST_SUBSTITUIDO_GIA", "ST Substituído", 90});
        colunas.push_back({1, "VALOR_IPI_OUTRAS_GIA", "IPI Outras", 80});
    }
    for (const ColunaCat& c : std::initializer_list<ColunaCat>{{2, "BASE_CALCULO_ICMS", "Base Cálculo", 90},
                                                               {2, "VALOR_ICMS", "Valor ICMS", 90},
                                                               {2, "BASE_CALCULO_ICMS_ST", "Base ST", 80},
                                                               {2, "VALOR_ICMS_ST", "Valor ST", 80},
                                                               {2, "VLR_IPI_ITEM", "Valor IPI", 80}})
        colunas.push_back(c);
    if (saida) {
        colunas.push_back({2, "VALOR_REDUCAO", "Redução", 80});
    } else {
        colunas.push_back({2, "VALOR_REDUCAO_BASE_CALCULO", "Redução", 80});
        colunas.push_back({2, "BASE_CALCULO_DESONERACAO_ICMS", "Base Desoneração", 100});
        colunas.push_back({2, "VALOR_DESONERACAO", "Desoneração", 90});
    }
    for (const ColunaCat& c : colunas) {
        ui::Column* col = v->CreateColumn(v->Name() + c.campo, c.campo, c.titulo, c.largura);
        col->SetBandIndex(c.banda);
        if (c.banda > 0 || std::string_view(c.campo) == "VALOR_CONTABIL")
            col->SetFooter(ui::SummaryKind::Sum, kFormatoRodape);
    }
    v->SetEditing(false);
    v->SetFooterVisible(true);
    db::DataSource& fonte = saida ? DS_DebitoPortariaCAT : DS_CreditoPortariaCAT;
    fonte.AutoEdit = false;
    v->SetDataSource(&fonte);

    ui::Grid* gradeAjustes = new ui::Grid(baixo, "Grd_" + lado + "PortariaC197D197");
    gradeAjustes->SetAlign(ui::Align::Client);
    ui::TableView* va = gradeAjustes->AddTableView("View_" + lado + "PortariaC197D197");
    for (const ColunaCat& c : std::initializer_list<ColunaCat>{{0, "COD_AJUSTE", "Código Ajuste", 90},
                                                               {0, "DECRICAO", "Descrição", 260},
                                                               {0, "ALIQUOTA_ICMS", "Alíquota ICMS", 80},
                                                               {0, "BASE_CALCULO_ICMS", "Base Cálculo ICMS", 110},
                                                               {0, "VALOR_ICMS", "Valor ICMS", 90},
                                                               {0, "OUTROS_VALORES", "Outros", 90},
                                                               {0, "DOCUMENTO", "Documento", 76},
                                                               {0, "SERIE", "Série", 40}})
        va->CreateColumn(va->Name() + c.campo, c.campo, c.titulo, c.largura);
    va->SetEditing(false);
    va->SetDataSource(saida ? &DS_DebitoPortariaC197D197 : &DS_CreditoPortariaC197D197);

    (saida ? Grd_DebitoPortariaCAT : Grd_CreditoPortariaCAT) = grade;
    (saida ? View_DebitoPortariaCAT : View_CreditoPortariaCAT) = v;
    (saida ? Grd_DebitoPortariaC197D197 : Grd_CreditoPortariaC197D197) = gradeAjustes;
    (saida ? Lbl_DebitoProcessamentoCAT : Lbl_CreditoProcessamentoCAT) = rotulo;
    (saida ? SpeedButton15 : SpeedButton11) = exportaCat;
    (saida ? SpeedButton9 : SpeedButton13) = exportaAjustes;

    cat.Name = saida ? "Qr_DebitoPortariaCAT" : "Qr_CreditoPortariaCAT";
    cat.SQL = saida ? cat66_sql::Qr_DebitoPortariaCAT : cat66_sql::Qr_CreditoPortariaCAT;
    ajustes.Name = saida ? "Qr_DebitoPortariaC197D197" : "Qr_CreditoPortariaC197D197";
    ajustes.SQL = saida ? cat66_sql::Qr_DebitoPortariaC197D197 : cat66_sql::Qr_CreditoPortariaC197D197;
    cat.BeforeOpen = [this](db::Query& q) {
        q.ParamByName("CODIGO_EMPRESA").AsInteger(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
        q.ParamByName("DATA_INICIAL").AsDateTime(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
        q.ParamByName("DATA_FINAL").AsDateTime(MainTable->FieldByName("DATA_FINAL").AsDateTime());
    };
    cat.AfterOpen = [](db::Query& q) { formataValores(q); };
    cat.AfterClose = [&ajustes](db::Query&) { ajustes.Close(); };
    // The adjustments follow the row under the cursor.
    cat.AfterScroll = [&ajustes](db::Query& q) {
        if (q.ControlsDisabled()) return;
        ajustes.Close();
        if (!q.IsEmpty()) ajustes.Open();
    };
    ajustes.BeforeOpen = [this, &cat](db::Query& q) {
        q.ParamByName("ID_APURACAO_ICMS").AsFloat(idApuracao());
        q.ParamByName("ID_NOTA_FISCAL").AsFloat(cat.FieldByName("ID_NOTA_FISCAL").AsFloat());
        q.ParamByName("CST").AsString(cat.FieldByName("CST_ICMS").AsString());
        q.ParamByName("CFOP").AsInteger(cat.FieldByName("CFOP").AsInteger());
    };
    ajustes.AfterOpen = [](db::Query& q) {
        for (const char* c : {"BASE_CALCULO_ICMS", "VALOR_ICMS", "OUTROS_VALORES"})
            q.FieldByName(c).SetDisplayFormat(kFormatoValor);
    };
    // The outgoing comparison exports as it stands; the other grids only with rows.
    ui::on(exportaCat->OnClick, this, [saida, grade, &cat](ui::Object*) {
        if (saida || (cat.Active() && !cat.IsEmpty())) ExportaGridExcel(grade);
    });
    ui::on(exportaAjustes->OnClick, this, [gradeAjustes, &ajustes](ui::Object*) {
        if (ajustes.Active() && !ajustes.IsEmpty()) ExportaGridExcel(gradeAjustes);
    });
}

bool TF_ApuracaoIcmsIPIDetalhe::GeraRegistroPortariaCAT66(double CodigoEmpresa) {
    db::Query q("Data_Base");
    q.SQL = "SELECT NVL(gera_registro_c197_pcat66, 0) c197, NVL(gera_registro_d197_pcat66, 0) d197 "
            "FROM norda_fis.empresa WHERE codigo_empresa = :codigo_empresa";
    q.ParamByName("codigo_empresa").AsFloat(CodigoEmpresa);
    q.Open();
    if (q.FieldByName("C197").AsInteger() == 1) return true;
    return q.FieldByName("D197").AsInteger() == 1;
}

void TF_ApuracaoIcmsIPIDetalhe::pgDebitosChange(ui::Object*) {
    if (PageControlSaidas->ActivePage() == TbsPortariaCat66Saidas) abrePaginaCat66("S");
}

void TF_ApuracaoIcmsIPIDetalhe::PageControlEntradasChange(ui::Object*) {
    if (PageControlEntradas->ActivePage() == TbsPortariaCat66Entradas) abrePaginaCat66("E");
}

void TF_ApuracaoIcmsIPIDetalhe::abrePaginaCat66(const std::string& tipo) {
    const bool saida = tipo == "S";
    db::Query& cat = saida ? Qr_DebitoPortariaCAT : Qr_CreditoPortariaCAT;
    db::Query& ajustes = saida ? Qr_DebitoPortariaC197D197 : Qr_CreditoPortariaC197D197;
    ui::Label* rotulo = saida ? Lbl_DebitoProcessamentoCAT : Lbl_CreditoProcessamentoCAT;
    // 4. (also when the computation fails)
    struct Esconde {
        ui::Label* l;
        ~Esconde() { l->Hide(); }
    } esconde{rotulo};
    // 1.
    rotulo->Hide();
    if (cat.Active()) return;
    // 2. The label shows at once, before the wait.
    rotulo->Show();
    rotulo->widget()->repaint();
    ui::application().ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cat.Open();
    // 3. A closed month only shows what it has: its EFD reads those adjustments as they stand.
    if (cat.IsEmpty() || cat.FieldByName("EXITE_C197_D197").AsInteger() != 0 || !ApuracaoFechada(idApuracao())) return;
    rotulo->widget()->repaint();
    cat.Close();
    AtualizarPortariaCAT66(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger(), static_cast<int>(idApuracao()),
                           MainTable->FieldByName("DATA_INICIAL").AsDateTime(),
                           MainTable->FieldByName("DATA_FINAL").AsDateTime(), tipo);
    cat.Open();
    ajustes.Close();
    if (!cat.IsEmpty()) ajustes.Open();
}

void TF_ApuracaoIcmsIPIDetalhe::AtualizarPortariaCAT66(int P_CodigoEmpresa, int P_IdCodigoApuracaoICMS,
                                                       text::DateTime P_DataInicial, text::DateTime P_DataFinal,
                                                       const std::string& P_TipoNota) {
    // A closed month is neither saved nor computed again.
    if (!ApuracaoFechada(P_IdCodigoApuracaoICMS)) return;
    // 3. (in every case)
    struct EmEdicao {
        db::Query* q;
        ~EmEdicao() {
            if (q->Active() && q->State() == db::DataSetState::Browse) q->Edit();
        }
    } emEdicao{MainTable};
    // 1.
    if (MainTable->State() == db::DataSetState::Edit || MainTable->State() == db::DataSetState::Insert) Grava();
    // 2.
    db::Query q("Data_Base");
    q.SQL = "BEGIN\n  NORDA_FIS.PKG_APURACAO_ICMS.ATUALIZA_PORTARIA_CAT66(:P_CODIGO_EMPRESA, :P_ID_APURACAO_ICMS, "
            ":P_DATA_INICIAL, :P_DATA_FINAL, :P_CONSOLIDAR_EMPRESA_CNPJ, :P_TIPO_NOTA);\nEND;";
    q.ParamByName("P_CODIGO_EMPRESA").AsInteger(P_CodigoEmpresa);
    q.ParamByName("P_ID_APURACAO_ICMS").AsInteger(P_IdCodigoApuracaoICMS);
    q.ParamByName("P_DATA_INICIAL").AsDateTime(P_DataInicial);
    q.ParamByName("P_DATA_FINAL").AsDateTime(P_DataFinal);
    q.ParamByName("P_CONSOLIDAR_EMPRESA_CNPJ").AsInteger(1);
    q.ParamByName("P_TIPO_NOTA").AsString(P_TipoNota);
    q.ExecSQL();
}

void TF_ApuracaoIcmsIPIDetalhe::reabreCat66() {
    if (!TbsPortariaCat66Saidas->TabVisible()) return;
    for (db::Query* q : {&Qr_CreditoPortariaCAT, &Qr_DebitoPortariaCAT}) {
        q->Close();
        q->Open();
    }
}

void TF_ApuracaoIcmsIPIDetalhe::fechaCat66() {
    for (db::Query* q :
         {&Qr_DebitoPortariaCAT, &Qr_CreditoPortariaCAT, &Qr_DebitoPortariaC197D197, &Qr_CreditoPortariaC197D197})
        q->Close();
}
