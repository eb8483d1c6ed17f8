#include "tests/platform/report/SampleReport.h"

#include <QPainter>

#include <cstdio>

using namespace report;

namespace reportsample {

std::unique_ptr<MemoryRows> salesRows(int perRegion) {
    static const char* regions[] = {"Centro-Oeste", "Nordeste", "Norte", "Sudeste", "Sul"};
    static const char* clients[] = {"Açaí Comércio Ltda",     "Pão de Açúcar Distribuição",     "São João Alimentos",
                                    "Irmãos Gonçalves & Cia", "Cooperativa Agropecuária União", "Maçãs do Vale S/A",
                                    "Ótica Visão Ltda ME"};
    static const char* cities[] = {"Goiânia", "São Luís", "Belém", "São Paulo", "Florianópolis"};
    auto rows = std::make_unique<MemoryRows>(
        std::vector<std::string>{"REGIAO", "NUMERO", "CLIENTE", "CIDADE", "EMISSAO", "VALOR"}, "Q_Vendas");
    int n = 0;
    for (int r = 0; r < 5; ++r)
        for (int i = 0; i < perRegion; ++i, ++n) {
            char value[32];
            // 1.234,56-like amounts with awkward cents (0,10 0,20 0,29 ...).
            std::snprintf(value, sizeof value, "%d.%02d", (n * 7919) % 9000 + 10, (n * 29) % 100);
            rows->add({Value::text(regions[r]), Value::integer(100000 + n), Value::text(clients[n % 7]),
                       Value::text(cities[r]), Value::dateTime(2024, 1 + n % 12, 1 + n % 28), Value::number(value)});
        }
    return rows;
}

std::unique_ptr<Report> salesReport(RowSource& rows) {
    auto rep = std::make_unique<Report>("RelatorioVendas");
    Report& r = *rep;
    r.data = &rows;
    r.page.margins = {10, 10, 10, 10};

    Font title{.family = "DejaVu Sans", .size = 14, .bold = true};
    Font bold{.family = "DejaVu Sans", .size = 9, .bold = true};
    Font normal{.family = "DejaVu Sans", .size = 9};
    Font small{.family = "DejaVu Sans", .size = 8};

    Band& ph = r.pageHeader();
    ph.height = 66;
    auto& logo = ph.add<Shape>("QRImage1", 0, 4, 145, 47);
    logo.kind = ShapeKind::RoundRect;
    logo.brush = QColor(0x1f, 0x4e, 0x79);
    auto& logoText = ph.add<Label>("LogoTexto", 0, 18, 145, 20);
    logoText.caption = "NORDA";
    logoText.font = {.family = "DejaVu Sans", .size = 12, .bold = true, .color = Qt::white};
    logoText.alignment = Alignment::Center;
    auto& t = ph.add<Label>("QRLabel1", 0, 8, 400, 24);
    t.caption = "Relação de Vendas por Região";
    t.font = title;
    t.alignment = Alignment::Right;
    t.alignToBand = true;
    auto& emp = ph.add<Label>("pplbEmpresa", 0, 40, 400, 16);
    emp.caption = "Empresa: COMÉRCIO E INDÚSTRIA SÃO JOSÉ LTDA";
    emp.font = normal;
    emp.alignment = Alignment::Right;
    emp.alignToBand = true;
    auto& line = ph.add<Line>("QRShape2", 0, 62, 718, 1);
    line.penWidth = 1.5;

    Band& ch = r.columnHeader();
    ch.height = 20;
    ch.background = QColor(192, 192, 192);
    struct Col {
        const char* title;
        const char* field;
        double left, width;
        Alignment align;
    };
    const Col cols[] = {{"Número", "NUMERO", 1, 60, Alignment::Right},
                        {"Cliente", "CLIENTE", 75, 250, Alignment::Left},
                        {"Cidade", "CIDADE", 335, 140, Alignment::Left},
                        {"Emissão", "EMISSAO", 485, 90, Alignment::Left},
                        {"Valor (R$)", "VALOR", 585, 130, Alignment::Right}};
    Band& d = r.detail();
    d.height = 17;
    for (const Col& c : cols) {
        auto& l = ch.add<Label>(std::string("Titulo") + c.field, c.left, 3, c.width, 15);
        l.caption = c.title;
        l.font = bold;
        l.alignment = c.align;
        auto& f = d.add<DataText>(c.field, c.left, 1, c.width, 15);
        f.field = c.field;
        f.font = normal;
        f.alignment = c.align;
        if (std::string(c.field) == "VALOR") f.format = displayFormat(",0.00;-,0.00");
    }

    Group& g = r.addGroup("REGIAO");
    g.reprintHeader = true;
    Band& gh = g.header();
    gh.height = 24;
    auto& gl = gh.add<DataText>("REGIAO", 1, 5, 400, 16);
    gl.field = "REGIAO";
    gl.font = bold;
    gl.onGetText = [](std::string& s) { s = "Região: " + s; };
    Band& gf = g.footer();
    gf.height = 26;
    gf.frame.top = true;
    auto& gt = gf.add<Label>("TotalRegiaoTitulo", 335, 4, 240, 16);
    gt.caption = "Total da região";
    gt.font = bold;
    auto& gs = gf.add<Calc>("TotalRegiao", 585, 4, 130, 16);
    gs.field = "VALOR";
    gs.resetGroup = &g;
    gs.font = bold;
    gs.alignment = Alignment::Right;
    gs.format = displayFormat(",0.00;-,0.00");
    auto& gc = gf.add<Calc>("NotasRegiao", 75, 4, 250, 16);
    gc.kind = CalcKind::Count;
    gc.resetGroup = &g;
    gc.font = normal;
    gc.format = [](const Value& v) { return "Notas: " + plainText(v); };

    Band& s = r.summary();
    s.height = 30;
    auto& sl = s.add<Line>("LinhaTotal", 0, 2, 718, 1);
    sl.penWidth = 2;
    auto& st = s.add<Label>("TotalGeralTitulo", 335, 8, 240, 18);
    st.caption = "TOTAL GERAL";
    st.font = {.family = "DejaVu Sans", .size = 10, .bold = true};
    auto& sv = s.add<Calc>("TotalGeral", 555, 8, 160, 18);
    sv.field = "VALOR";
    sv.font = st.font;
    sv.alignment = Alignment::Right;
    sv.format = displayFormat(",0.00;-,0.00");

    Band& pf = r.pageFooter();
    pf.height = 33;
    pf.frame.top = true;
    auto& maker = pf.add<Label>("QRLabel4", 0, 8, 300, 16);
    maker.caption = " NORDA - Sistemas Corporativos";
    maker.font = small;
    auto& em = pf.add<Label>("QRLabel5", 393, 8, 56, 16);
    em.caption = "Emissão:";
    em.font = small;
    auto& emv = pf.add<SystemData>("QRSysData1", 451, 8, 120, 16);
    emv.kind = SystemKind::DateTime;
    emv.dateFormat = "dd/mm/yyyy hh:nn";
    emv.font = small;
    auto& pg = pf.add<SystemData>("QRSysData2", 600, 8, 118, 16);
    pg.kind = SystemKind::PageOfPages;
    pg.font = small;
    pg.alignment = Alignment::Right;
    pg.alignToBand = true;
    return rep;
}

} // namespace reportsample
