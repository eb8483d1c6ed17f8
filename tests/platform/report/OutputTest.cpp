// What the painter writes: PDF with real text (read back with pdftotext), PNG pictures, printers.
#include "platform/report/Layout.h"
#include "platform/io/AtomicFile.h"
#include "platform/report/Painter.h"

#include "tests/platform/report/SampleReport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace report;

namespace {

const QDateTime printedAt(QDate(2024, 3, 5), QTime(14, 7, 9));

std::string run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get()))
        out.append(buf.data(), n);
    return out;
}

std::string pdfText(const std::string& path) {
    return run("pdftotext -layout '" + path + "' -");
}

// Each text found after the one before it.
void expectInOrder(const std::string& text, const std::vector<std::string>& wanted) {
    std::size_t pos = 0;
    for (const auto& want : wanted) {
        std::size_t at = text.find(want, pos);
        ASSERT_NE(at, std::string::npos) << "\"" << want << "\" not found after offset " << pos << " in:\n"
                                         << text.substr(pos, 2000);
        pos = at + want.size();
    }
}

class Output : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Output, PdfHoldsTheReportsLinesAsTextInOrder) {
    auto rows = reportsample::salesRows(30);
    auto r = reportsample::salesReport(*rows);
    Document doc = layOut(*r, {.printDateTime = printedAt});
    ASSERT_GE(doc.pageCount(), 3);
    std::string file = path("vendas.pdf");
    writePdf(doc, file);

    std::string text = pdfText(file);
    // The form feeds between pages: one per page.
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\f')), doc.pageCount());
    std::string count = std::to_string(doc.pageCount());
    std::vector<std::string> expected = {"Relação de Vendas por Região",
                                         "Empresa: COMÉRCIO E INDÚSTRIA SÃO JOSÉ LTDA",
                                         "Número",
                                         "Cliente",
                                         "Valor (R$)",
                                         "Região: Centro-Oeste",
                                         "100000",
                                         "Açaí Comércio Ltda",
                                         "Goiânia",
                                         "01/01/2024"};
    // Then every page's group headers, totals and page-of-pages texts, in the order laid out.
    bool first = true;
    for (const auto& line : doc.lines()) {
        if (first && line.find("Região: ") == 0) {
            first = false;
            continue;
        }
        if (line.find("Região: ") == 0 || line.find("Total da região") != std::string::npos ||
            line.find("TOTAL GERAL") == 0)
            expected.push_back(line.substr(line.rfind(' ') + 1)); // the amount at the line's end
        if (auto at = line.find("Página "); at != std::string::npos) expected.push_back(line.substr(at));
    }
    EXPECT_EQ(expected.back(), "Página " + count + " de " + count);
    expectInOrder(text, expected);

    std::string info = run("pdfinfo '" + file + "'");
    EXPECT_NE(info.find("Pages:           " + count), std::string::npos) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
}

TEST_F(Output, PdfPagesKeepTheirOwnOrientation) {
    Report r;
    r.title().add<Label>("Retrato", 0, 0, 200, 16).caption = "página em retrato";
    auto& sec = r.title().add<SubReport>("Paisagem", 0, 20, 200, 20);
    r.title().height = 60;
    sec.kind = SubReportKind::Section;
    sec.report().page.orientation = Orientation::Landscape;
    sec.report().title().add<Label>("Largo", 0, 0, 300, 16).caption = "página em paisagem";
    r.title().add<Label>("Volta", 0, 40, 200, 16).caption = "de volta ao retrato";
    Document doc = layOut(r);
    ASSERT_EQ(doc.pageCount(), 3);
    std::string file = path("orientacao.pdf");
    writePdf(doc, file);
    std::string info = run("pdfinfo -f 1 -l 3 '" + file + "'");
    EXPECT_NE(info.find("Page    1 size:  595 x 842 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  842 x 595 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    3 size:  595 x 842 pts (A4)"), std::string::npos) << info;
    expectInOrder(pdfText(file), {"página em retrato", "página em paisagem", "de volta ao retrato"});
}

TEST_F(Output, PrinterGetsEveryPageOrItsRange) {
    auto rows = reportsample::salesRows(30);
    auto r = reportsample::salesReport(*rows);
    Document doc = layOut(*r, {.printDateTime = printedAt});
    std::string count = std::to_string(doc.pageCount());
    for (bool range : {false, true}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        std::string file = path(range ? "range.pdf" : "all.pdf");
        printer.setOutputFileName(QString::fromStdString(file));
        if (range) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 2);
        }
        print(doc, printer);
        std::string text = pdfText(file);
        if (range) {
            EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1);
            EXPECT_NE(text.find("Página 2 de " + count), std::string::npos);
            EXPECT_EQ(text.find("Página 1 de " + count), std::string::npos);
        } else {
            EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), doc.pageCount());
            expectInOrder(text, {"Página 1 de " + count, "Página 2 de " + count, "Página " + count + " de " + count});
        }
    }
}

TEST_F(Output, PngOfAPageShowsLinesFillsAndText) {
    auto rows = reportsample::salesRows(8);
    auto r = reportsample::salesReport(*rows);
    Document doc = layOut(*r, {.printDateTime = printedAt});
    std::string file = path("pagina.png");
    savePng(doc, 0, file, 96);
    if (const char* shots = std::getenv("FISKEL_SCREENSHOT_DIR"))
        savePng(doc, 0, QDir(shots).filePath("sample-grouped-report.png").toStdString(), 96);
    QImage image(QString::fromStdString(file));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 794);
    EXPECT_EQ(image.height(), 1123);
    const Page& page = doc.pages[0];
    // The silver column header, the black rule under the page header, and ink in the title.
    const Item* header = page.find("band");
    ASSERT_NE(header, nullptr);
    QPoint inHeader(static_cast<int>(header->rect.left() + 300), static_cast<int>(header->rect.top() + 1));
    EXPECT_EQ(image.pixelColor(inHeader), QColor(192, 192, 192));
    const Item* rule = page.find("QRShape2");
    ASSERT_NE(rule, nullptr);
    EXPECT_LT(
        image.pixelColor(static_cast<int>(rule->rect.left() + 100), static_cast<int>(rule->rect.top())).lightness(),
        128);
    const Item* title = page.find("QRLabel1");
    int ink = 0;
    for (int x = static_cast<int>(title->rect.left()); x < static_cast<int>(title->rect.right()); ++x)
        for (int y = static_cast<int>(title->rect.top()); y < static_cast<int>(title->rect.bottom()); ++y)
            ink += image.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(ink, 200);
    // Twice the resolution, twice the size.
    EXPECT_EQ(renderPage(page, 192).width(), 1588);
}

TEST_F(Output, FilesThatCannotBeWrittenAreReported) {
    Report r;
    r.title().add<Label>("T", 0, 0, 100, 16).caption = "x";
    Document doc = layOut(r);
    EXPECT_THROW(writePdf(doc, "/nonexistent-folder/x.pdf"), io::FileError);
    EXPECT_THROW(savePng(doc, 0, "/nonexistent-folder/x.png"), io::FileError);
    EXPECT_THROW(savePng(doc, 1, path("x.png")), ReportError);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
}

TEST_F(Output, TextWiderThanItsBoxIsCutAtTheBox) {
    Report r;
    r.page.margins = {10, 10, 10, 10};
    auto& narrow = r.title().add<Label>("Estreito", 0, 0, 60, 16);
    narrow.caption = "Cooperativa Agropecuária União";
    auto& sized = r.title().add<Label>("Solto", 0, 20, 60, 16);
    sized.caption = narrow.caption;
    sized.autoSize = true;
    r.title().height = 40;
    Document doc = layOut(r);
    const Page& p = doc.pages[0];
    EXPECT_TRUE(p.find("Estreito")->clip);
    EXPECT_FALSE(p.find("Solto")->clip);
    EXPECT_GT(p.find("Solto")->rect.width(), 150);
    QImage image = renderPage(p, 96);
    auto inkRightOf = [&](const Item& item) {
        int ink = 0;
        for (int x = static_cast<int>(item.rect.right()) + 2; x < static_cast<int>(item.rect.right()) + 100; ++x)
            for (int y = static_cast<int>(item.rect.top()); y < static_cast<int>(item.rect.bottom()); ++y)
                ink += image.pixelColor(x, y).lightness() < 200;
        return ink;
    };
    Item narrowBox = *p.find("Estreito");
    Item sizedBox = *p.find("Solto");
    sizedBox.rect.setWidth(60);
    EXPECT_EQ(inkRightOf(narrowBox), 0);
    EXPECT_GT(inkRightOf(sizedBox), 50);
}
