// Laid-out pages of the report layer: what lands on which page, where, with which text.
#include "platform/report/Layout.h"
#include "platform/report/Fonts.h"

#include "tests/platform/report/SampleReport.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <string>
#include <vector>

using namespace report;

namespace {

// Fixed moment that lay hands to the layout, so that texts carrying the print date can be compared
// literally: "05/03/2024", "14:07:09", or "14:07" where a format leaves the seconds out.
const QDateTime printedAt(QDate(2024, 3, 5), QTime(14, 7, 9));

// The report is passed by non-const reference because hooks change captions and visibility while
// it is laid out, and some tests read the report back afterwards. Rows and variables that the
// report or its hooks refer to must still be alive when this is called.
Document lay(Report& r) {
    return layOut(r, {.printDateTime = printedAt});
}

// Texts of the items of that name on every page, in page order.
std::vector<std::string> textsNamed(const Document& doc, std::string_view name) {
    // An item that was not printed leaves no entry, so comparing the whole vector checks the
    // number and order of the items as well as their texts.
    std::vector<std::string> out;
    for (auto& p : doc.pages)
        for (auto* it : p.findAll(name))
            out.push_back(it->text);
    return out;
}

// Page index (0-based) of each item of that name.
std::vector<int> pagesOf(const Document& doc, std::string_view name) {
    // A page holding the name twice contributes its index twice: two group headers on page 1 and
    // one on page 2 give {0, 0, 1}.
    std::vector<int> out;
    for (int i = 0; i < doc.pageCount(); ++i)
        for (std::size_t k = 0; k < doc.pages[static_cast<std::size_t>(i)].findAll(name).size(); ++k)
            out.push_back(i);
    return out;
}

// Adds a label of fixed height 16. The reference returned is to the label the band holds, so a
// test can go on adjusting it, or let a hook change its caption during layout.
Label& label(Band& b, std::string name, double left, double top, std::string caption, double width = 200) {
    auto& l = b.add<Label>(std::move(name), left, top, width, 16);
    l.caption = std::move(caption);
    return l;
}

// The item is named after its field, which is why the tests look up data texts by column name.
DataText& dataText(Band& b, std::string field, double left, double top, double width = 200) {
    // The field is copied here to serve as the name and moved only on the next statements. Moving
    // it into the name first would leave d.field without its text.
    auto& d = b.add<DataText>(field, left, top, width, 16);
    d.field = std::move(field);
    return d;
}

// A4 portrait, 10 mm margins, header "Cabecalho" 40 high, footer with "Página X de Y" 20 high.
void standardPage(Report& r) {
    // On A4 portrait this leaves a body of about 987 pixels: 1122.5 of page height, less 75.6 for
    // the two margins and 60 for header and footer. The page breaks the tests expect are worked
    // out from that figure.
    r.page.margins = {10, 10, 10, 10};
    r.pageHeader().height = 40;
    label(r.pageHeader(), "Cabecalho", 0, 0, "Relação de Teste");
    r.pageFooter().height = 20;
    auto& pg = r.pageFooter().add<SystemData>("Pagina", 0, 2, 150, 16);
    pg.kind = SystemKind::PageOfPages;
    pg.alignment = Alignment::Right;
    // Together with the right alignment this puts the item's right edge at the band's right edge,
    // whatever its left of 0 and width of 150 say. It therefore follows the page when the paper or
    // orientation changes.
    pg.alignToBand = true;
}

// Y position where the page footer begins and the body must end. The 20 repeats the footer height
// set by standardPage, so the result holds only for reports set up there, and both have to change
// together.
double footerTop(const Report& r) {
    return r.page.pageHeight() - mm(r.page.margins.bottom) - 20;
}

} // namespace

TEST(GroupedReport, FooterSumsEachGroupExactlyAndPagesBreakBeforeTheFooter) {
    MemoryRows rows({"REGIAO", "CLIENTE", "VALOR"});
    // The values are given as decimal strings, so the scale is kept and no binary rounding enters
    // before the sums are made.
    for (int i = 0; i < 5; ++i)
        rows.add({Value::text("Norte"), Value::text("N" + std::to_string(i)), Value::number("0.10")});
    for (int i = 0; i < 70; ++i)
        rows.add({Value::text("Sul"), Value::text("S" + std::to_string(i)), Value::number("0.20")});
    rows.add({Value::text("Leste"), Value::text("L0"), Value::number("-0.29")});
    Report r;
    standardPage(r);
    r.data = &rows;
    // With the heights below, the first group takes 20 + 5 * 17 + 20 = 125 pixels. The second
    // group's header brings that to 145, and 49 of its 70 rows end at 978 of about 987. The other
    // 21 rows go to page 2.
    Group& g = r.addGroup("REGIAO");
    g.header().height = 20;
    dataText(g.header(), "REGIAO", 0, 2);
    r.detail().height = 17;
    dataText(r.detail(), "CLIENTE", 0, 0);
    g.footer().height = 20;
    auto& sum = g.footer().add<Calc>("Soma", 300, 2, 100, 16);
    sum.field = "VALOR";
    // Ties the sum to the group, so that it starts again for each one. The "Geral" sum further
    // down sets no group and runs over the whole report: 0.5 + 14 - 0.29 = 14.21.
    sum.resetGroup = &g;
    // Data texts of a footer show the group's last row; of the summary, the report's last row.
    dataText(g.footer(), "CLIENTE", 0, 2, 100).name = "Ultimo";
    dataText(r.summary(), "CLIENTE", 0, 2, 100).name = "UltimoGeral";
    auto& all = r.summary().add<Calc>("Geral", 300, 2, 100, 16);
    all.field = "VALOR";
    all.format = displayFormat(",0.00;-,0.00");

    Document doc = lay(r);

    ASSERT_EQ(doc.pageCount(), 2);
    // 0.1 five times and 0.2 seventy times: decimal sums, not 0.5000000000000001 or 13.999999999999996.
    EXPECT_EQ(textsNamed(doc, "Soma"), (std::vector<std::string>{"0,5", "14", "-0,29"}));
    EXPECT_EQ(textsNamed(doc, "Geral"), (std::vector<std::string>{"14,21"}));
    EXPECT_EQ(textsNamed(doc, "Ultimo"), (std::vector<std::string>{"N4", "S69", "L0"}));
    EXPECT_EQ(textsNamed(doc, "UltimoGeral"), (std::vector<std::string>{"L0"}));
    // Each row once, in order, and the header on both pages.
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i)
        expected.push_back("N" + std::to_string(i));
    for (int i = 0; i < 70; ++i)
        expected.push_back("S" + std::to_string(i));
    expected.push_back("L0");
    // Comparing the complete list would show a row that was lost or printed twice at the page
    // break, which a count per group could miss.
    EXPECT_EQ(textsNamed(doc, "CLIENTE"), expected);
    EXPECT_EQ(textsNamed(doc, "Cabecalho"), (std::vector<std::string>(2, "Relação de Teste")));
    EXPECT_EQ(textsNamed(doc, "REGIAO"), (std::vector<std::string>{"Norte", "Sul", "Leste"}));
    // Nothing of the body runs into the footer, and page 1 is full: the next row would not fit.
    double limit = footerTop(r);
    // Becomes the bottom of the last detail band on page 1. The data text sits at the top of its
    // band, so its top plus the band height of 17 is the band's bottom: about 978 below the start
    // of the body, where another row would need 995.
    double lowest = 0;
    for (auto& p : doc.pages)
        for (auto& it : p.items)
            if (it.name != "Pagina") {
                EXPECT_LE(it.rect.bottom(), limit + 0.01) << it.name << " " << it.text;
            }
    for (auto& it : doc.pages[0].items)
        if (it.name == "CLIENTE") lowest = std::max(lowest, it.rect.top() + 17);
    EXPECT_GT(lowest + 17, limit);
    // The body of page 2 starts right under its header.
    const Item* firstOnTwo = doc.pages[1].find("CLIENTE");
    ASSERT_NE(firstOnTwo, nullptr);
    EXPECT_NEAR(firstOnTwo->rect.top(), mm(10) + 40, 0.01);
}

TEST(GroupedReport, NewPageBeforeAndKeepTogetherMoveWholeGroups) {
    MemoryRows rows({"G", "X"});
    for (int i = 0; i < 50; ++i)
        rows.add({Value::text("A"), Value::integer(i)});
    for (int i = 0; i < 10; ++i)
        rows.add({Value::text("B"), Value::integer(i)});
    for (int i = 0; i < 3; ++i)
        rows.add({Value::text("C"), Value::integer(i)});
    // Expected pages of the three headers A, B and C. A takes 20 + 50 * 17 = 870 pixels, which
    // leaves about 117, while B needs 20 + 10 * 17 = 190. Without options B starts on page 1 and C
    // follows the rest of B on page 2. With keepTogether B moves over whole, and C still fits
    // behind it.
    struct Case {
        bool newPage, keep;
        std::vector<int> headerPages;
    };
    // 50 rows of 17 fill most of page 1 (about 987 pixels of body): B fits only partly.
    for (const Case& c : {Case{false, false, {0, 0, 1}}, Case{true, false, {0, 1, 2}}, Case{false, true, {0, 1, 1}}}) {
        Report r;
        standardPage(r);
        r.data = &rows;
        Group& g = r.addGroup("G");
        // The first group is expected on page index 0 even with this set: a break before it would
        // only leave an empty page in front.
        g.newPageBefore = c.newPage;
        g.keepTogether = c.keep;
        g.header().height = 20;
        dataText(g.header(), "G", 0, 0);
        dataText(r.detail(), "X", 0, 0).height = 17;
        r.detail().height = 17;
        Document doc = lay(r);
        EXPECT_EQ(pagesOf(doc, "G"), c.headerPages) << "newPage " << c.newPage << " keep " << c.keep;
        // 50 + 10 + 3 rows: moving a group must neither lose nor repeat any of them.
        EXPECT_EQ(textsNamed(doc, "X").size(), 63u);
    }
}

TEST(GroupedReport, ReprintedHeaderOpensTheContinuationPage) {
    MemoryRows rows({"G", "X"});
    // 20 + 80 * 17 = 1380 pixels, more than one body of about 987 and less than two, so the single
    // group is certain to be split exactly once.
    for (int i = 0; i < 80; ++i)
        rows.add({Value::text("Único"), Value::integer(i)});
    Report r;
    standardPage(r);
    r.data = &rows;
    Group& g = r.addGroup("G");
    g.reprintHeader = true;
    g.header().height = 20;
    dataText(g.header(), "G", 0, 0);
    r.detail().height = 17;
    dataText(r.detail(), "X", 0, 0);
    Document doc = lay(r);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pagesOf(doc, "G"), (std::vector<int>{0, 1}));
    // The reprinted header takes the top of the body on page 2, straight under the page header,
    // and the first continued row starts its height of 20 further down.
    EXPECT_NEAR(doc.pages[1].find("G")->rect.top(), mm(10) + 40, 0.01);
    EXPECT_NEAR(doc.pages[1].find("X")->rect.top(), mm(10) + 60, 0.01);
}

TEST(Memo, GrowsWithItsTextAndPushesWhatLiesBelowIt) {
    MemoryRows rows({"OBS", "NOME"});
    rows.add({Value::text("Nota fiscal emitida com inscrição estadual inválida para a unidade federativa do "
                          "destinatário; conferir o cadastro da entidade antes de gerar o arquivo."),
              Value::text("Primeira")});
    rows.add({Value::text("Curta."), Value::text("Segunda")});
    Report r;
    standardPage(r);
    r.data = &rows;
    Band& d = r.detail();
    d.height = 40;
    // The memo ends at 18 and spans 10 to 190 across. "Abaixo" starts at 20 and overlaps that
    // span, so it is pushed down. "AoLado" and "NOME" start at 300, outside the span, and stay
    // where they are.
    auto& memo = d.add<Memo>("Obs", 10, 2, 180, 16);
    memo.field = "OBS";
    label(d, "Abaixo", 10, 20, "linha abaixo do memo");
    label(d, "AoLado", 300, 2, "ao lado");
    dataText(d, "NOME", 300, 20);
    auto& rule = d.add<Line>("Regua", 200, 0, 1, 40);
    rule.kind = LineKind::Left;
    // Lets the rule take on the final height of the band. With its fixed height of 40 it would
    // stop short in a row whose memo has grown.
    rule.stretchWithBand = true;

    Document doc = lay(r);
    ASSERT_EQ(doc.pageCount(), 1);
    const Page& p = doc.pages[0];
    auto memoLines = p.findAll("Obs");
    // Measured from the memo's own font, so the positions expected below do not depend on the font
    // metrics of the machine.
    double ls = lineSpacing(memo.font);
    ASSERT_GE(memoLines.size(), 4u); // the first text wraps within 180 pixels, the second does not
    // A memo yields one item per printed line. The second row's "Curta." accounts for exactly one,
    // and the rest belong to the first row.
    std::size_t firstRowLines = memoLines.size() - 1;
    for (auto* l : memoLines)
        EXPECT_LE(textWidth(memo.font, l->text), 180.01) << l->text;
    // Joining the lines with single spaces must give back the source text, which shows that lines
    // break only at spaces and that no word is cut or dropped.
    std::string rejoined;
    for (std::size_t i = 0; i < firstRowLines; ++i)
        rejoined += (i ? " " : "") + memoLines[i]->text;
    EXPECT_EQ(rejoined, "Nota fiscal emitida com inscrição estadual inválida para a unidade federativa do "
                        "destinatário; conferir o cadastro da entidade antes de gerar o arquivo.");

    double top = mm(10) + 40; // the first detail band
    // The first 16 pixels of text use the height the memo already has, so only what goes beyond
    // them moves other items. Five lines of 15, for instance, would add 75 - 16 = 59.
    double growth = ls * static_cast<double>(firstRowLines) - 16;
    auto below = p.findAll("Abaixo");
    auto beside = p.findAll("AoLado");
    auto names = p.findAll("NOME");
    ASSERT_EQ(below.size(), 2u);
    // Below the memo: moved by the growth; beside it: where it was drawn.
    EXPECT_NEAR(below[0]->rect.top(), top + 20 + growth, 0.01);
    EXPECT_NEAR(names[0]->rect.top(), top + 20, 0.01) << "NOME lies beside the memo's bottom, not below it";
    EXPECT_NEAR(beside[0]->rect.top(), top + 2, 0.01);
    // The band grew by as much: the second row starts that much lower; its short memo grows nothing.
    double second = top + 40 + growth;
    EXPECT_NEAR(beside[1]->rect.top(), second + 2, 0.01);
    EXPECT_NEAR(below[1]->rect.top(), second + 20, 0.01);
    // The column rule stretches with the band.
    auto rules = p.findAll("Regua");
    EXPECT_NEAR(rules[0]->rect.height(), 40 + growth, 0.01);
    EXPECT_NEAR(rules[1]->rect.height(), 40, 0.01);
}

TEST(Memo, FieldsOfAnyKindAndEmptyTexts) {
    MemoryRows rows({"OBS"});
    // add returns the row set, so rows can be chained. The null stands in the middle so that its
    // effect on the distance between the two printed rows can be measured.
    rows.add({Value::number("1234.50")}).add({Value::null()}).add({Value::dateTime(2024, 2, 29)});
    Report r;
    r.data = &rows;
    r.detail().height = 20;
    auto& memo = r.detail().add<Memo>("Obs", 0, 0, 300, 20);
    memo.field = "OBS";
    Document doc = lay(r);
    // The empty memo prints no line and adds nothing: the rows stay 20 apart.
    auto lines = doc.pages[0].findAll("Obs");
    // Three rows but two lines. The distance of 40 checked below is two detail bands of 20: the
    // empty row prints no text but keeps its band's height.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->text, "1234,5");
    EXPECT_EQ(lines[1]->text, "29/02/2024");
    EXPECT_NEAR(lines[1]->rect.top() - lines[0]->rect.top(), 40, 0.01);
}

TEST(Memo, LongerThanAPageContinuesOnTheNextPage) {
    std::string text;
    for (int i = 1; i <= 120; ++i)
        text += "Linha " + std::to_string(i) + "\n";
    // Removes the newline after the last line, which could otherwise count as an empty 121st line.
    text.pop_back();
    Report r;
    standardPage(r);
    // No data is set, so the text comes from memo.text instead of a field, and the summary prints
    // once. The band is declared only 40 high and has to grow over at least one page break.
    auto& memo = r.summary().add<Memo>("Texto", 0, 0, 300, 16);
    memo.text = text;
    r.summary().height = 40;
    r.summary().background = QColor(240, 240, 240);
    auto& margin = r.summary().add<Line>("Margem", 310, 0, 1, 40);
    margin.kind = LineKind::Left;
    margin.stretchWithBand = true;
    // Starts at 20, under the memo's bottom of 16, so it is pushed down behind the last line and
    // must come out on the last page.
    label(r.summary(), "Fim", 0, 20, "fim do texto");
    Document doc = lay(r);
    auto lines = textsNamed(doc, "Texto");
    ASSERT_EQ(lines.size(), 120u);
    // Each line has to appear once and in order, also where the text is cut between two pages.
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)], "Linha " + std::to_string(i + 1));
    EXPECT_GE(doc.pageCount(), 2);
    EXPECT_EQ(pagesOf(doc, "Fim"), (std::vector<int>{doc.pageCount() - 1}));
    // The band's background and the rule beside the text go on with it, cut at each page's body.
    EXPECT_EQ(pagesOf(doc, "band").size(), static_cast<std::size_t>(doc.pageCount()));
    for (auto& p : doc.pages)
        for (const char* name : {"band", "Margem"})
            for (auto* it : p.findAll(name)) {
                EXPECT_GE(it->rect.top(), mm(10) + 40 - 0.01) << name;
                EXPECT_LE(it->rect.bottom(), footerTop(r) + 0.01) << name;
            }
    for (auto& p : doc.pages)
        for (auto* it : p.findAll("Texto"))
            EXPECT_LE(it->rect.bottom(), footerTop(r) + 0.01);
}

TEST(PageNumbers, PageOfPagesOnEveryPageRightAlignedToTheBand) {
    MemoryRows rows({"X"});
    // Enough rows for three pages, so that a first, a middle and a last page are all checked.
    for (int i = 0; i < 150; ++i)
        rows.add({Value::integer(i)});
    Report r;
    standardPage(r);
    r.data = &rows;
    dataText(r.detail(), "X", 0, 0);
    auto& number = r.pageHeader().add<SystemData>("Numero", 400, 0, 100, 16);
    number.kind = SystemKind::PageNumber;
    number.prefix = "Pag.: ";
    auto& count = r.pageHeader().add<SystemData>("Total", 520, 0, 100, 16);
    count.kind = SystemKind::PageCount;
    Document doc = lay(r);
    ASSERT_EQ(doc.pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Page& p = doc.pages[static_cast<std::size_t>(i)];
        const Item* pg = p.find("Pagina");
        ASSERT_NE(pg, nullptr);
        // The total already has to be right on page 1, although the number of pages is known only
        // once the last row has been placed.
        EXPECT_EQ(pg->text, "Página " + std::to_string(i + 1) + " de 3");
        EXPECT_EQ(pg->alignment, Alignment::Right);
        EXPECT_NEAR(pg->rect.right(), p.width - mm(10), 0.01);
        // The footer starts 20 above the bottom margin, and the item lies 2 below that with a
        // height of 16.
        EXPECT_NEAR(pg->rect.bottom(), p.height - mm(10) - 20 + 2 + 16, 0.01);
        EXPECT_EQ(p.find("Numero")->text, "Pag.: " + std::to_string(i + 1));
        EXPECT_EQ(p.find("Total")->text, "3");
    }
}

TEST(PageSetup, LandscapeSwitchTurnsPagesAndWidensBands) {
    // The expected sizes are those of the turned page: for landscape the longer side is the width,
    // as with Letter, 11 by 8.5 inches, giving 1056 by 816 pixels.
    struct Case {
        PaperSize paper;
        Orientation orientation;
        double width, height; // pixels at 96 per inch
    };
    const Case cases[] = {{PaperSize::A4, Orientation::Portrait, mm(210), mm(297)},
                          {PaperSize::A4, Orientation::Landscape, mm(297), mm(210)},
                          {PaperSize::Letter, Orientation::Landscape, 11 * 96.0, 8.5 * 96.0},
                          {PaperSize::Legal, Orientation::Portrait, 8.5 * 96.0, 14 * 96.0}};
    for (const Case& c : cases) {
        MemoryRows rows({"X"});
        rows.add({Value::text("único")});
        Report r;
        standardPage(r);
        r.page.setPaper(c.paper);
        r.data = &rows;
        auto& right = r.detail().add<DataText>("X", 0, 0, 100, 16);
        right.field = "X";
        right.alignment = Alignment::Right;
        right.alignToBand = true;
        // Switched at run time, after the bands were built.
        r.page.orientation = c.orientation;
        Document doc = lay(r);
        ASSERT_EQ(doc.pageCount(), 1);
        const Page& p = doc.pages[0];
        EXPECT_NEAR(p.width, c.width, 0.01);
        EXPECT_NEAR(p.height, c.height, 0.01);
        EXPECT_EQ(p.orientation, c.orientation);
        // The band's width follows the page as it is at layout time. For landscape A4 it is about
        // 1046 instead of 718, although the band was created while the page was still portrait.
        EXPECT_NEAR(r.detail().width(), c.width - 2 * mm(10), 0.01);
        EXPECT_NEAR(p.find("X")->rect.right(), c.width - mm(10), 0.01);
        EXPECT_NEAR(p.find("Pagina")->rect.right(), c.width - mm(10), 0.01);
    }
}

namespace {

// The system's listing over a grid, built the way its listing form does it: the default page of
// 10 mm margins, a footer whose texts sit at 393, 451, 624 and the page number right-aligned to
// the band, and one header label and one detail text per grid column.
struct Listing {
    // One grid column: the header text, the field to print, the width in pixels, and whether it is
    // right-aligned as a number.
    struct Column {
        std::string title, field;
        double width;
        bool numeric;
    };

    // Must stay declared before the three references, since members are initialised in order of
    // declaration and the references are bound to bands of this report.
    Report report{"F_Listagem5"};
    Band& header;
    Band& detail;
    Band& footer;

    Listing() : header(report.columnHeader()), detail(report.detail()), footer(report.pageFooter()) {
        report.page.margins = {10, 10, 10, 10};
        report.pageHeader().height = 66;
        auto& title = report.pageHeader().add<Label>("QRLabel1", 300, 40, 418, 22);
        title.caption = "Listagem Empresas";
        title.alignment = Alignment::Right;
        title.alignToBand = true;
        header.height = 20;
        header.background = QColor(192, 192, 192);
        detail.height = 17;
        footer.height = 33;
        footer.frame.top = true;
        label(footer, "QRLabel4", 0, 8, " NORDA - Sistemas Corporativos", 250);
        label(footer, "QRLabel5", 393, 8, "Emissão:", 55);
        footer.add<SystemData>("QRSysData1", 451, 8, 120, 16).kind = SystemKind::DateTime;
        label(footer, "QRLabel6", 624, 8, "Página:", 50);
        auto& page = footer.add<SystemData>("QRSysData2", 680, 8, 38, 16);
        page.kind = SystemKind::PageNumber;
        page.alignment = Alignment::Right;
        page.alignToBand = true;
    }

    // Columns have to be added in grid order, because each one is placed after those already in
    // the header. A column that does not fit turns the page to landscape, and if it still does not
    // fit it is taken out again.
    void add(const Column& c) {
        auto& l = header.addNext<Label>("Titulo" + c.field, c.width, 17);
        l.caption = c.title;
        l.font.bold = true;
        l.alignment = c.numeric ? Alignment::Right : Alignment::Left;
        // The detail text takes left, width and alignment from the header label, so title and
        // values line up without the position being worked out twice.
        auto& d = detail.add<DataText>(c.field, l.left, 0, l.width, 17);
        d.field = c.field;
        d.alignment = l.alignment;
        // Happens at most once per listing, since the page is landscape afterwards. It stays
        // landscape even if the column that caused the turn is then dropped.
        if (d.right() > detail.width() && report.page.orientation == Orientation::Portrait) {
            // Turning the page widens the bands from about 718 to about 1046. The footer texts
            // move right by the same 328 to keep their place relative to the right edge.
            report.page.orientation = Orientation::Landscape;
            for (const char* name : {"QRLabel5", "QRSysData1", "QRLabel6", "QRSysData2"})
                footer.find(name)->left += 328;
        }
        // Not an else: detail.width() is read again here, so a column that has just turned the
        // page is measured against the landscape width before it is given up.
        if (d.right() > detail.width()) {
            // The label must leave the header as well as the text the detail, because the next
            // column is placed from the rightmost label there. With widths 300, 300, 700, 300 the
            // third is dropped and the fourth takes its left of 621.
            header.remove(l);
            detail.remove(d);
        }
    }
};

} // namespace

TEST(RunTimeColumns, PlacedNextToEachOtherTurnedLandscapeOrDropped) {
    // Each left is the previous column's right edge plus 10, beginning at 1. Widths 100, 200, 150
    // give 1, then 101 + 10 = 111, then 311 + 10 = 321.
    struct Case {
        const char* what;
        std::vector<double> widths;
        Orientation orientation;
        std::vector<double> lefts; // of the columns kept
    };
    const Case cases[] = {
        {"fits in portrait", {100, 200, 150}, Orientation::Portrait, {1, 111, 321}},
        // 1, 131, ..., 651: the sixth ends at 771, beyond 718; landscape (1046 wide) keeps up to the eighth
        // (911 + 120 = 1031); the ninth and tenth, both placed at 1041, end beyond it and are dropped.
        {"slightly wider",
         std::vector<double>(10, 120),
         Orientation::Landscape,
         {1, 131, 261, 391, 521, 651, 781, 911}},
        {"a dropped column leaves no gap", {300, 300, 700, 300}, Orientation::Landscape, {1, 311, 621}},
        {"nothing fits", {1100}, Orientation::Landscape, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row set has all ten fields in each case, whatever the number of columns, so a
        // missing item on the page can only mean that the column was dropped.
        MemoryRows rows({"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"});
        std::vector<Value> row;
        for (int i = 0; i < 10; ++i)
            row.push_back(Value::text("v" + std::to_string(i)));
        rows.add(row);
        Listing listing;
        listing.report.data = &rows;
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            listing.add({"Coluna " + std::to_string(i), "C" + std::to_string(i), c.widths[i], i % 2 == 1});

        Document doc = lay(listing.report);
        ASSERT_EQ(doc.pageCount(), 1);
        const Page& p = doc.pages[0];
        EXPECT_EQ(p.orientation, c.orientation);
        std::vector<double> lefts;
        double margin = mm(10);
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            const Item* title = p.find("TituloC" + std::to_string(i));
            const Item* value = p.find("C" + std::to_string(i));
            // A title without its value, or the reverse, would mean that a dropped column was
            // removed from only one of the two bands.
            ASSERT_EQ(title == nullptr, value == nullptr);
            if (!title) continue;
            lefts.push_back(title->rect.left() - margin);
            EXPECT_EQ(value->rect.left(), title->rect.left());
            EXPECT_NEAR(value->rect.width(), c.widths[i], 0.01);
            EXPECT_EQ(value->text, "v" + std::to_string(i));
            EXPECT_EQ(value->alignment, i % 2 == 1 ? Alignment::Right : Alignment::Left);
            EXPECT_LE(value->rect.right(), p.width - margin + 0.01);
        }
        // Has to be fatal: the loop below indexes both vectors by the same position.
        ASSERT_EQ(lefts.size(), c.lefts.size());
        for (std::size_t i = 0; i < lefts.size(); ++i)
            EXPECT_NEAR(lefts[i], c.lefts[i], 0.01);
        // The shift is expected even where no column was kept, because the page turned before the
        // column was dropped.
        double shift = c.orientation == Orientation::Landscape ? 328 : 0;
        EXPECT_NEAR(p.find("QRLabel5")->rect.left() - margin, 393 + shift, 0.01);
        EXPECT_NEAR(p.find("QRSysData1")->rect.left() - margin, 451 + shift, 0.01);
        EXPECT_NEAR(p.find("QRLabel6")->rect.left() - margin, 624 + shift, 0.01);
        // The page number is checked at its right edge only, since its alignment to the band
        // decides the position and not its left.
        EXPECT_NEAR(p.find("QRSysData2")->rect.right(), p.width - margin, 0.01);
        EXPECT_EQ(p.find("QRLabel4")->rect.left(), margin);
    }
}

TEST(RunTimeColumns, PlacementRuleOfTheBand) {
    Report r;
    Band& b = r.columnHeader();
    // In an empty band the first item starts at 1. This one ends at 51.
    EXPECT_EQ(b.addNext<Label>("a", 50, 17).left, 1);
    auto& wide = b.add<Label>("placed", 300, 0, 80, 17); // right edge 380, the rightmost
    // The gap of 10 is counted from the rightmost edge, 380, and not from the end of "a" at 51.
    EXPECT_EQ(b.addNext<Label>("b", 50, 17).left, 390);
    b.remove(wide);
    // With "placed" gone, the rightmost edge is that of "b", 390 + 50 = 440, which gives 450.
    EXPECT_EQ(b.addNext<Label>("c", 50, 17).left, 450);
    Label stranger;
    // An item that does not belong to the band is reported by the result and not by an exception.
    EXPECT_FALSE(b.remove(stranger));
}

TEST(Hooks, BandHookSeesThePageAndPrintableHooksDecideVisibility) {
    // Book and page numbers of a printed book: pages per book N = 100, first page of a new book
    // P = 2, starting at book 3, page 98. The page header's hook numbers each page.
    const double N = 100, P = 2;
    // State carried from page to page by the header hook. folhaInicio is the number that belongs
    // to page 1 of the report, and livro stays 0 until the first page sets it to livroRel.
    double livro = 0, folha = 0, folhaInicio = 98, livroRel = 3;
    MemoryRows rows({"X", "MOSTRA"});
    for (int i = 0; i < 270; ++i)
        rows.add({Value::integer(i), Value::integer(i % 2)});
    Report r;
    standardPage(r);
    r.data = &rows;
    auto& livroText = label(r.pageHeader(), "Livro", 400, 0, "");
    auto& folhaText = label(r.pageHeader(), "Folha", 400, 18, "");
    // Runs before the header's labels print, so the captions set here appear on the same page.
    // Pages 1 to 3 give 98, 99 and 100 in book 3. Page 4 would give 101, above N, so it becomes
    // number 2 of book 4.
    r.pageHeader().beforePrint = [&](Band& band) {
        double a = band.report().absolutePageNo();
        if (livro == 0) livro = livroRel;
        folha = a - 1 + folhaInicio;
        if (folha > N && N != 0 && P == 2) livro += 1;
        if (folha > N && N != 0 && (P == 2 || (P > 2 && folha < P))) {
            folha = P;
            // Moves the start so that later pages count on from P: 98 + (2 - 100 - 1) = -1, and
            // page 5 becomes 5 - 1 - 1 = 3.
            folhaInicio += P - N - 1;
        }
        auto fmt = displayFormat("###,000");
        // The cast drops the decimals that std::to_string would write for a double. The mask then
        // pads the number to three digits.
        livroText.caption = "Livro: " + fmt(Value::number(std::to_string(static_cast<long>(livro))));
        folhaText.caption = "Folha: " + fmt(Value::number(std::to_string(static_cast<long>(folha))));
    };
    dataText(r.detail(), "X", 0, 0);
    auto& odd = label(r.detail(), "Impar", 200, 0, "ímpar");
    // Reads the row being printed and sets visible either way. The same label serves all rows, so
    // setting it only to false would keep it hidden from then on.
    odd.beforePrint = [&](Printable& p) { p.visible = rows.value("MOSTRA") == Value::integer(1); };

    Document doc = lay(r);
    ASSERT_EQ(doc.pageCount(), 5);
    EXPECT_EQ(textsNamed(doc, "Livro"),
              (std::vector<std::string>{"Livro: 003", "Livro: 003", "Livro: 003", "Livro: 004", "Livro: 004"}));
    EXPECT_EQ(textsNamed(doc, "Folha"),
              (std::vector<std::string>{"Folha: 098", "Folha: 099", "Folha: 100", "Folha: 002", "Folha: 003"}));
    // Half of the 270 rows have an odd number.
    EXPECT_EQ(textsNamed(doc, "Impar").size(), 135u);
    for (auto& p : doc.pages) {
        for (auto* o : p.findAll("Impar")) {
            // The data text of the same row is recognised by having the same top, as both items
            // lie at 0 in their band. It proves that the label was shown on the odd rows and not
            // merely on the right number of rows.
            auto it = std::find_if(p.items.begin(), p.items.end(), [&](const Item& i) {
                return i.name == "X" && std::abs(i.rect.top() - o->rect.top()) < 0.01;
            });
            ASSERT_NE(it, p.items.end());
            EXPECT_EQ(std::stoi(it->text) % 2, 1);
        }
    }
}

TEST(SubReports, ChildRowsFlowUnderEachMasterRow) {
    MemoryRows states({"UF"});
    states.add({Value::text("MS")}).add({Value::text("SP")}).add({Value::text("RJ")});
    // Holds the lines of all states. items, the child's data, is filled from it with only those of
    // the current state.
    MemoryRows allItems({"UF", "ITEM", "VALOR"});
    allItems.add({Value::text("MS"), Value::text("Outros débitos"), Value::number("10.05")});
    allItems.add({Value::text("MS"), Value::text("Estorno de créditos"), Value::number("0.95")});
    allItems.add({Value::text("RJ"), Value::text("Deduções"), Value::number("3")});
    MemoryRows items({"UF", "ITEM", "VALOR"});

    Report r;
    standardPage(r);
    r.data = &states;
    Band& d = r.detail();
    d.height = 60;
    dataText(d, "UF", 0, 0);
    // Occupies 20 to 40 in the band. The label at 44 lies below it, so it comes after however many
    // child rows are printed.
    auto& sub = d.add<SubReport>("Itens", 20, 20, 500, 20);
    label(d, "Rodape", 0, 44, "fim da UF");
    Report& child = sub.report();
    child.data = &items;
    // Reopens the detail rows for the master row, as the line queries are reopened per state.
    child.beforePrint = [&](Report&) {
        // Without this the lines of MS would still be there when RJ is printed and would count in
        // its total.
        items.clear();
        // The previous pass left the cursor at the end, so it must go back to the start or later
        // states would find no lines.
        allItems.first();
        for (; !allItems.eof(); allItems.next())
            if (allItems.value("UF") == states.value("UF"))
                items.add({allItems.value("UF"), allItems.value("ITEM"), allItems.value("VALOR")});
    };
    child.detail().height = 17;
    dataText(child.detail(), "ITEM", 0, 0);
    auto& total = child.summary().add<Calc>("TotalUF", 300, 0, 100, 16);
    total.field = "VALOR";
    child.summary().height = 17;

    Document doc = lay(r);
    ASSERT_EQ(doc.pageCount(), 1);
    // SP has no lines, yet the child's summary still prints its total as 0. For MS, 10.05 + 0.95
    // gives 11, printed without trailing zeros.
    EXPECT_EQ(
        doc.pages[0].lines(),
        (std::vector<std::string>{"Relação de Teste", "MS", "Outros débitos", "Estorno de créditos", "11", "fim da UF",
                                  "SP", "0", "fim da UF", "RJ", "Deduções", "3", "fim da UF", "Página 1 de 1"}));
    // The child's rows sit at the sub-report's left within the band.
    for (auto* it : doc.pages[0].findAll("ITEM"))
        EXPECT_NEAR(it->rect.left(), mm(10) + 20, 0.01);
}

TEST(SubReports, SectionHasItsOwnPagesHeaderAndFooter) {
    MemoryRows rows({"X"});
    for (int i = 0; i < 3; ++i)
        rows.add({Value::integer(i)});
    Report r;
    standardPage(r);
    r.data = &rows;
    dataText(r.detail(), "X", 0, 0);
    auto& sec = r.summary().add<SubReport>("Saidas", 0, 0, 718, 20);
    // As a section the sub-report does not flow within the summary band. It opens pages with its
    // own setup, after which the main report continues on a new page.
    sec.kind = SubReportKind::Section;
    r.summary().height = 20;
    // Placed at 22, below the sub-report's bottom of 20, so that it has to wait until the section
    // is finished.
    label(r.summary(), "DepoisDaSecao", 0, 20, "depois da seção").top = 22;
    r.summary().height = 40;
    Report& s = sec.report();
    s.page.margins = {10, 10, 10, 10};
    s.page.orientation = Orientation::Landscape;
    s.pageHeader().height = 30;
    label(s.pageHeader(), "CabecalhoSecao", 0, 0, "SAÍDAS");
    s.pageFooter().height = 20;
    label(s.pageFooter(), "RodapeSecao", 0, 0, "Pagina 2");
    auto& n = s.pageFooter().add<SystemData>("NumeroSecao", 400, 0, 100, 16);
    n.kind = SystemKind::PageOfPages;
    MemoryRows lines({"L"});
    // A landscape page here has about 668 pixels for rows: 793.7 less 75.6 for margins and 50 for
    // header and footer. That holds 39 rows of 17, so the 40th forces a second section page.
    for (int i = 0; i < 40; ++i)
        lines.add({Value::integer(i)});
    s.data = &lines;
    s.detail().height = 17;
    dataText(s.detail(), "L", 0, 0);

    Document doc = lay(r);
    ASSERT_EQ(doc.pageCount(), 4);
    // Pages 0 and 3 belong to the main report, 1 and 2 to the section. Neither report's header or
    // footer may show up on the other's pages.
    EXPECT_EQ(pagesOf(doc, "Cabecalho"), (std::vector<int>{0, 3}));
    EXPECT_EQ(pagesOf(doc, "CabecalhoSecao"), (std::vector<int>{1, 2}));
    EXPECT_EQ(pagesOf(doc, "RodapeSecao"), (std::vector<int>{1, 2}));
    EXPECT_EQ(pagesOf(doc, "Pagina"), (std::vector<int>{0, 3}));
    // Numbering runs through the whole document, so the section starts at 2 and its total includes
    // the pages of the main report.
    EXPECT_EQ(textsNamed(doc, "NumeroSecao"), (std::vector<std::string>{"Página 2 de 4", "Página 3 de 4"}));
    EXPECT_EQ(pagesOf(doc, "DepoisDaSecao"), (std::vector<int>{3}));
    EXPECT_EQ(doc.pages[1].orientation, Orientation::Landscape);
    EXPECT_EQ(doc.pages[3].orientation, Orientation::Portrait);
    EXPECT_EQ(textsNamed(doc, "L").size(), 40u);
}

TEST(EmptyReports, PrintIfEmptyDecidesBetweenABarePageAndNothing) {
    for (bool printIfEmpty : {true, false}) {
        MemoryRows rows({"X"});
        Report r;
        standardPage(r);
        r.data = &rows;
        r.printIfEmpty = printIfEmpty;
        dataText(r.detail(), "X", 0, 0);
        label(r.title(), "Titulo", 0, 0, "Título");
        Document doc = lay(r);
        if (printIfEmpty) {
            ASSERT_EQ(doc.pageCount(), 1);
            // Header, title and footer print, and only the detail is missing, since there is no
            // row for it.
            EXPECT_EQ(doc.pages[0].lines(), (std::vector<std::string>{"Relação de Teste", "Título", "Página 1 de 1"}));
        } else {
            EXPECT_EQ(doc.pageCount(), 0);
        }
    }
    // Without any data the bands but the detail still print (a listing of a grid without data).
    Report r;
    standardPage(r);
    // A label needs no field, so it would be printable without data. It must still be absent,
    // because the detail band prints once per row and there are none.
    label(r.detail(), "Nunca", 0, 0, "detalhe");
    Document doc = lay(r);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].find("Nunca"), nullptr);
    EXPECT_NE(doc.pages[0].find("Pagina"), nullptr);
}

TEST(DisplayFormats, TextsOfNumbersDatesAndMasks) {
    // Output uses a comma for decimals and a point for thousands, whatever the mask's own
    // notation. Null gives an empty text and not a zero. 0.285 lies exactly between 0,28 and 0,29
    // and goes up.
    struct Case {
        Formatter format;
        Value value;
        std::string text;
    };
    const Case cases[] = {
        {plainText, Value::number("12.50"), "12,5"},
        {plainText, Value::dateTime(2024, 1, 31), "31/01/2024"},
        {plainText, Value::dateTime(2024, 1, 31, 8, 5, 0), "31/01/2024 08:05:00"},
        {plainText, Value::null(), ""},
        {displayFormat(",0.00;-,0.00"), Value::number("-1234.5"), "-1.234,50"},
        {displayFormat(",0.00;-,0.00"), Value::number("0.285"), "0,29"},
        {displayFormat("#,0.00"), Value::number("1234567.891"), "1.234.567,89"},
        {displayFormat("###,000"), Value::integer(7), "007"},
        {displayFormat("Total:,0"), Value::integer(3), "Total:3"},
        {displayFormat("dd/mm/yyyy hh:nn"), Value::dateTime(2024, 3, 5, 14, 7, 9), "05/03/2024 14:07"},
        {displayFormat(",0.00"), Value::null(), ""},
        {editMask("99.999.999/9999-99;0;_"), Value::text("12345678000190"), "12.345.678/0001-90"},
        {editMask("999.999.999.999;0;_"), Value::text("123456789012"), "123.456.789.012"},
        {editMask("999.999.999.999;0;_"), Value::text("1234"), "123.4__.___.___"},
    };
    // Formatters are plain callables, so built-in ones, masks and lambdas are used in the same
    // way. The raw value in the message tells which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.value), c.text) << c.value.raw();
}

TEST(Errors, UnknownFieldsAndNonNumericSumsNameWhatIsWrong) {
    // The second argument names the row set, and the error text must repeat it so that the user
    // can tell which query lacks the field.
    MemoryRows rows({"NOME"}, "Q_Empresas");
    rows.add({Value::text("Ótica")});
    {
        Report r;
        r.data = &rows;
        dataText(r.detail(), "CODIGO", 0, 0);
        try {
            lay(r);
            FAIL() << "laid out with an unknown field";
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find("CODIGO"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Q_Empresas"), std::string::npos) << e.what();
        }
    }
    {
        Report r;
        r.data = &rows;
        // The summed field holds a text, which must stop the layout instead of counting as zero.
        r.summary().add<Calc>("Soma", 0, 0, 100, 16).field = "NOME";
        EXPECT_THROW(lay(r), ReportError);
    }
    // Numbers are read with a point as the decimal separator. A comma belongs to printed texts
    // only.
    EXPECT_THROW(Value::number("1,5"), ReportError);
    // Two values for a single column: a row has to match the number of fields.
    EXPECT_THROW(rows.add({Value::text("a"), Value::text("b")}), ReportError);
}

TEST(SampleReport, GroupsTotalsAndFooterOfTheSalesListing) {
    auto rows = reportsample::salesRows(30);
    auto r = reportsample::salesReport(*rows);
    Document doc = lay(*r);
    ASSERT_GE(doc.pageCount(), 3);
    auto totals = textsNamed(doc, "TotalRegiao");
    ASSERT_EQ(totals.size(), 5u);
    // The grand total is the exact sum of the five group totals.
    std::string sum = "0";
    for (auto& t : totals) {
        std::string raw;
        // Turns the printed form back into what addDecimal reads: thousands points are dropped and
        // the comma becomes a point, so "1.234,56" becomes "1234.56".
        for (char ch : t)
            if (ch != '.') raw += ch == ',' ? '.' : ch;
        sum = addDecimal(sum, raw);
    }
    EXPECT_EQ(textsNamed(doc, "TotalGeral"), (std::vector<std::string>{displayFormat(",0.00")(Value::number(sum))}));
    EXPECT_EQ(textsNamed(doc, "NotasRegiao"), (std::vector<std::string>(5, "Notas: 30")));
    for (int i = 0; i < doc.pageCount(); ++i) {
        auto lines = doc.pages[static_cast<std::size_t>(i)].lines();
        // The footer must be the last line of each page, with its texts joined from left to right.
        EXPECT_EQ(lines.back(), " NORDA - Sistemas Corporativos Emissão: 05/03/2024 14:07 Página " +
                                    std::to_string(i + 1) + " de " + std::to_string(doc.pageCount()));
    }
}

TEST(Printables, ImagesFromBitmapsAndBlobsDatesAndHiddenBands) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    {
        // The buffer writes straight into png. Its block ends before the bytes are read for the
        // row.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
    }
    MemoryRows rows({"FOTO", "OCULTA"});
    rows.add({Value::bytes(png.toStdString()), Value::integer(0)});
    rows.add({Value::null(), Value::integer(1)}); // a row without a picture prints none
    Report r;
    standardPage(r);
    r.data = &rows;
    r.documentTitle = "Visualização";
    auto& fixed = r.title().add<Image>("Logo", 0, 0, 145, 47);
    fixed.image = logo;
    fixed.stretch = true;
    r.title().height = 50;
    auto& stored = r.detail().add<Image>("Foto", 0, 0, 40, 20);
    stored.field = "FOTO";
    r.detail().height = 22;
    // The band's visible flag is set for every row, in both directions, because the one detail
    // band is reused for all of them.
    r.detail().beforePrint = [&](Band& b) { b.visible = rows.value("OCULTA") == Value::integer(0); };
    for (auto [name, kind] :
         {std::pair{"Data", SystemKind::Date}, {"Hora", SystemKind::Time}, {"DataHora", SystemKind::DateTime}})
        r.summary().add<SystemData>(name, 0, 0, 200, 16).kind = kind;
    auto& emission = r.summary().add<SystemData>("Emissao", 300, 0, 200, 16);
    emission.kind = SystemKind::DateTime;
    emission.prefix = "Emissão: ";
    // Overrides the default date and time text, which includes seconds, as "DataHora" shows below.
    // In this notation nn stands for the minutes.
    emission.dateFormat = "dd/mm/yyyy hh:nn";

    Document doc = lay(r);
    EXPECT_EQ(doc.title, "Visualização");
    ASSERT_EQ(doc.pageCount(), 1);
    const Page& p = doc.pages[0];
    ASSERT_NE(p.find("Logo"), nullptr);
    EXPECT_EQ(p.find("Logo")->image.pixelColor(5, 5), QColor(Qt::red));
    auto photos = p.findAll("Foto");
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0]->image.size(), QSize(40, 20));
    // The second detail band was hidden by its hook: the summary follows the first directly.
    EXPECT_NEAR(p.find("Data")->rect.top(), photos[0]->rect.top() + 22, 0.01);
    EXPECT_EQ(p.find("Data")->text, "05/03/2024");
    EXPECT_EQ(p.find("Hora")->text, "14:07:09");
    EXPECT_EQ(p.find("DataHora")->text, "05/03/2024 14:07:09");
    EXPECT_EQ(p.find("Emissao")->text, "Emissão: 05/03/2024 14:07");
}

TEST(Errors, APageWithoutRoomForItsBodyIsRefused) {
    Report r;
    // Header and footer need 1200 pixels together, more than the roughly 1122 of an A4 portrait
    // page, so no body height is left. This must raise an error, as the title could not be placed
    // on any number of pages.
    r.pageHeader().height = 700;
    r.pageFooter().height = 500;
    label(r.title(), "T", 0, 0, "x");
    EXPECT_THROW(lay(r), ReportError);
}

TEST(Measures, QuickFitAgreesWithTheMeasuredWidth) {
    Font plain;
    Font bold{.family = "DejaVu Sans", .size = 9, .bold = true};
    // The texts cover digits, accented letters, pairs that kerning may draw closer, characters
    // beyond Latin and the empty text, each in a plain and a bold font.
    for (const Font& font : {plain, bold})
        for (const char* text : {"10,00", "Cooperativa Agropecuária União", "AVAVAVAV Wo To", "Preço € 10", "Δ saldo",
                                 "ÇÃÕÉÍÓÚ çãõéíóú", ""}) {
            double w = textWidth(font, text);
            // The fit allows half a pixel of overrun. A box 0.2 too narrow therefore still counts
            // as wide enough, while one 3 too narrow does not. For the empty text the first box is
            // negative, and even that is refused.
            for (double box : {w - 3, w - 0.2, w + 0.2, w + 3})
                EXPECT_EQ(fitsWithin(font, text, box), w <= box + 0.5) << text << " in " << box;
        }
}

TEST(GroupedReport, NumericKeysGroupByValueWhateverTheirScale) {
    MemoryRows rows({"ALIQUOTA", "X"});
    // Seven rows with three distinct values: 17 in three scales, zero with and without a sign, and
    // 12.5 in two scales.
    for (const char* a : {"17", "17.0", "17.00", "-0.0", "0", "12.5", "12.50"})
        rows.add({Value::number(a), Value::text(a)});
    Report r;
    r.data = &rows;
    Group& g = r.addGroup("ALIQUOTA");
    dataText(g.header(), "ALIQUOTA", 0, 0);
    dataText(r.detail(), "X", 100, 0);
    Document doc = lay(r);
    // Comparing the keys as text would open seven groups. The zero group starts with "-0.0" and
    // yet prints "0".
    EXPECT_EQ(textsNamed(doc, "ALIQUOTA"), (std::vector<std::string>{"17", "0", "12,5"}));
}

TEST(GroupedReport, NestedGroupsCloseInnerFirstAndResetTheirOwnSums) {
    MemoryRows rows({"UF", "CFOP", "VALOR"});
    const char* data[][3] = {{"MS", "5102", "1.10"},
                             {"MS", "5102", "2.20"},
                             {"MS", "6102", "3.30"},
                             {"SP", "6102", "4.40"},
                             {"SP", "6102", "0.01"}};
    for (auto& d : data)
        rows.add({Value::text(d[0]), Value::text(d[1]), Value::number(d[2])});
    Report r;
    r.data = &rows;
    // The group added first is the outer one.
    Group& uf = r.addGroup("UF");
    Group& cfop = r.addGroup("CFOP");
    dataText(uf.header(), "UF", 0, 0);
    dataText(cfop.header(), "CFOP", 20, 0);
    r.detail().add<DataText>("VALOR", 40, 0, 100, 16).field = "VALOR";
    // Labels each sum with its name, so the expected lines show which footer printed it. A null
    // group makes the sum run to the end of the report.
    auto sum = [&](Band& b, const char* name, Group* g) {
        auto& c = b.add<Calc>(name, 200, 0, 100, 16);
        c.field = "VALOR";
        c.resetGroup = g;
        c.format = [name](const Value& v) { return std::string(name) + " " + plainText(v); };
    };
    sum(cfop.footer(), "cfop", &cfop);
    sum(uf.footer(), "uf", &uf);
    sum(r.summary(), "total", nullptr);
    // In the detail band a sum shows the total up to the current row. Having no group, it runs on
    // across both states: 1,1, 3,3, 6,6, 11, 11,01.
    auto& running = r.detail().add<Calc>("Acumulado", 300, 0, 100, 16);
    running.field = "VALOR";
    Document doc = lay(r);
    ASSERT_EQ(doc.pageCount(), 1);
    // CFOP is 6102 on both sides of the change from MS to SP, yet its group closes there because
    // the outer group ends. Its sum starts again, giving 3,3 for MS and 4,40 + 0,01 = 4,41 for SP.
    EXPECT_EQ(doc.pages[0].lines(), (std::vector<std::string>{"MS", "5102", "1,1 1,1", "2,2 3,3", "cfop 3,3", "6102",
                                                              "3,3 6,6", "cfop 3,3", "uf 6,6", "SP", "6102", "4,4 11",
                                                              "0,01 11,01", "cfop 4,41", "uf 4,41", "total 11,01"}));
}

TEST(PageSetup, HeaderAndFooterLeaveOutTheFirstOrLastPageWhenAsked) {
    MemoryRows rows({"X"});
    for (int i = 0; i < 150; ++i)
        rows.add({Value::integer(i)});
    Report r;
    standardPage(r);
    r.data = &rows;
    dataText(r.detail(), "X", 0, 0);
    // Three pages are needed to tell the cases apart: the header is missing on the first only, the
    // footer on the last only, and the middle page has both.
    r.pageHeader().printOnFirstPage = false;
    r.pageFooter().printOnLastPage = false;
    Document doc = lay(r);
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(pagesOf(doc, "Cabecalho"), (std::vector<int>{1, 2}));
    EXPECT_EQ(pagesOf(doc, "Pagina"), (std::vector<int>{0, 1}));
    // Without its header the first page's body starts at the top margin.
    EXPECT_NEAR(doc.pages[0].find("X")->rect.top(), mm(10), 0.01);
}

TEST(GroupedReport, AGroupLongerThanAPageIsNotKeptTogether) {
    MemoryRows rows({"G", "X"});
    rows.add({Value::text("A"), Value::integer(0)});
    for (int i = 0; i < 100; ++i)
        rows.add({Value::text("B"), Value::integer(i)});
    Report r;
    standardPage(r);
    r.data = &rows;
    Group& g = r.addGroup("G");
    // 100 rows cannot fit on one page, so moving the group to a new page would waste the rest of
    // page 1 and still split it.
    g.keepTogether = true;
    dataText(g.header(), "G", 0, 0);
    dataText(r.detail(), "X", 0, 0);
    Document doc = lay(r);
    // B does not fit on any page: it starts right after A instead of on a page of its own.
    EXPECT_EQ(pagesOf(doc, "G"), (std::vector<int>{0, 0}));
    EXPECT_EQ(textsNamed(doc, "X").size(), 101u);
    EXPECT_EQ(doc.pageCount(), 2);
}

TEST(SubReports, ASectionPerRowStartsEachOnItsOwnPages) {
    // One section per state, each opened by its own header, as the state books print.
    MemoryRows states({"UF"});
    states.add({Value::text("MS")}).add({Value::text("SP")});
    Report r;
    r.data = &states;
    r.page.margins = {10, 10, 10, 10};
    auto& sec = r.detail().add<SubReport>("PorUF", 0, 0, 718, 17);
    // The detail band holds nothing but the section, so the main report adds no page of its own:
    // two rows give two pages.
    sec.kind = SubReportKind::Section;
    Report& s = sec.report();
    s.page.margins = {10, 10, 10, 10};
    s.pageHeader().height = 20;
    auto& title = label(s.pageHeader(), "TituloUF", 0, 0, "");
    std::vector<int> pagesSeen;
    // Runs when a section page is opened, with states still on the row the section belongs to, so
    // the title names the right state.
    s.pageHeader().beforePrint = [&](Band& b) {
        title.caption = "Registro de Apuração do ICMS ST (" + states.value("UF").raw() + ")";
        pagesSeen.push_back(b.report().absolutePageNo());
    };
    label(s.title(), "Abertura", 0, 0, "abertura da seção");
    s.pageFooter().height = 20;
    auto& pg = s.pageFooter().add<SystemData>("PaginaUF", 0, 0, 200, 16);
    pg.kind = SystemKind::PageOfPages;
    Document doc = lay(r);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(textsNamed(doc, "TituloUF"), (std::vector<std::string>{"Registro de Apuração do ICMS ST (MS)",
                                                                     "Registro de Apuração do ICMS ST (SP)"}));
    EXPECT_EQ(pagesOf(doc, "Abertura"), (std::vector<int>{0, 1}));
    // Page numbers and total refer to the whole document, not to each section.
    EXPECT_EQ(textsNamed(doc, "PaginaUF"), (std::vector<std::string>{"Página 1 de 2", "Página 2 de 2"}));
    // The hook ran exactly once per page and saw page numbers counted from 1 through both
    // sections, without a restart at the second.
    EXPECT_EQ(pagesSeen, (std::vector<int>{1, 2}));
}
