// The preview on real widgets (offscreen): navigation, page box, zoom, keys, print and save.
#include "platform/report/Viewer.h"
#include "platform/report/Layout.h"
#include "platform/ui/ScriptedDialogs.h"

#include "tests/platform/report/SampleReport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <functional>
#include <string>
#include <vector>

using namespace report;

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        rows = reportsample::salesRows(30);
        rep = reportsample::salesReport(*rows);
        preview.resize(900, 700);
        preview.show();
        QApplication::processEvents();
        viewer().setReport(rep.get());
        viewer().generate();
        QApplication::processEvents();
    }
    Viewer& viewer() { return preview.viewer(); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(&viewer(), &press);
    }
    void chooseZoom(const QString& text) {
        int index = preview.zoomBox().findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        preview.zoomBox().setCurrentIndex(index);
        emit preview.zoomBox().activated(index);
    }

    std::unique_ptr<MemoryRows> rows;
    std::unique_ptr<Report> rep;
    Preview preview;
};

} // namespace

TEST_F(PreviewTest, ButtonsAndPageBoxMoveBetweenPagesWithinTheReport) {
    int pages = viewer().pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(viewer().currentPage(), 1);
    EXPECT_EQ(preview.pageBox().value(), 1);
    EXPECT_EQ(viewer().statusText(), QString("Página 1 de %1").arg(pages));
    auto click = [&](const char* name) { preview.findChild<QToolButton*>(name)->click(); };
    click("nextButton");
    EXPECT_EQ(viewer().currentPage(), 2);
    click("lastButton");
    EXPECT_EQ(viewer().currentPage(), pages);
    click("nextButton");
    EXPECT_EQ(viewer().currentPage(), pages) << "past the last page stays on it";
    click("firstButton");
    click("priorButton");
    EXPECT_EQ(viewer().currentPage(), 1);
    preview.pageBox().setValue(3);
    EXPECT_EQ(viewer().currentPage(), 3);
    EXPECT_EQ(preview.pageBox().value(), 3);
    viewer().gotoPage(99);
    EXPECT_EQ(viewer().currentPage(), pages);
    EXPECT_EQ(preview.pageBox().value(), pages);
}

TEST_F(PreviewTest, ZoomChoicesScaleThePage) {
    const Page& page = viewer().document().pages[0];
    QSize port = viewer().viewport()->size();
    chooseZoom("50%");
    EXPECT_DOUBLE_EQ(viewer().scale(), 0.5);
    chooseZoom("Tamanho Normal");
    EXPECT_DOUBLE_EQ(viewer().scale(), 1.0);
    chooseZoom("150%");
    EXPECT_DOUBLE_EQ(viewer().scale(), 1.5);
    chooseZoom("Página Inteira");
    EXPECT_LE(page.height * viewer().scale(), port.height() - 60 + 0.5);
    EXPECT_LE(page.width * viewer().scale(), port.width() - 60 + 0.5);
    EXPECT_GT(viewer().scale(), 0.3);
    chooseZoom("Largura da Página");
    EXPECT_NEAR(page.width * viewer().scale(), viewer().viewport()->width() - 60, 0.5);
    // Whatever the zoom, the page paints: the viewport shows white paper.
    QImage shot = viewer().viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 40), QColor(Qt::white));
}

TEST_F(PreviewTest, KeysScrollAndTurnPages) {
    chooseZoom("50%");
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(viewer().currentPage(), viewer().pageCount());
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(viewer().currentPage(), 1);
    chooseZoom("150%");
    QScrollBar* v = viewer().verticalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    key(Qt::Key_PageDown);
    EXPECT_EQ(viewer().currentPage(), 1);
    EXPECT_GT(v->value(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(v->value(), v->maximum());
    key(Qt::Key_PageDown); // at the bottom: the next page, from its top
    EXPECT_EQ(viewer().currentPage(), 2);
    EXPECT_EQ(v->value(), 0);
    key(Qt::Key_PageUp); // at the top: the previous page, at its bottom
    EXPECT_EQ(viewer().currentPage(), 1);
    EXPECT_EQ(v->value(), v->maximum());
}

TEST_F(PreviewTest, SavesAsPdfWhereAskedAndPrints) {
    QTemporaryDir dir;
    std::string file = dir.filePath("preview.pdf").toStdString();
    ui::ScriptedDialogs dialogs;
    dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
    auto* save = preview.findChild<QToolButton*>("pdfButton");
    // The name without its extension gets ".pdf".
    dialogs.expectSaveFile(dir.filePath("preview").toStdString());
    save->click();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].file.title, "Salvar PDF");
    EXPECT_EQ(dialogs.shown()[0].file.filter, "PDF|*.pdf");
    QFile::remove(QString::fromStdString(file));
    dialogs.expectSaveFile("").cancel();
    save->click(); // cancelled: nothing written
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));

    // A file that cannot be written: the failure is shown in a warning with the preview's title.
    preview.setWindowTitle("Vendas");
    dialogs.expectSaveFile("/nonexistent-folder/x.pdf");
    dialogs.expectWarning("Não foi possível gravar o arquivo \"/nonexistent-folder/x.pdf\": No such file or directory")
        .caption("Vendas");
    save->click();

    // ... or goes to whoever runs the tool bar's actions instead.
    std::vector<std::string> failures;
    preview.runAction = [&](const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& e) {
            failures.push_back(e.what());
        }
    };
    dialogs.expectSaveFile("/nonexistent-folder/x.pdf");
    save->click();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0],
              "Não foi possível gravar o arquivo \"/nonexistent-folder/x.pdf\": No such file or directory");
    EXPECT_TRUE(dialogs.satisfied());

    std::string printed = dir.filePath("printed.pdf").toStdString();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printed));
    viewer().print(printer);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(printed)));
    EXPECT_EQ(viewer().statusText(), QString("Página 1 de %1").arg(viewer().pageCount()));
}

TEST(Viewer, WithoutPagesNavigationDoesNothing) {
    Viewer v;
    v.resize(400, 300);
    v.setDocument(Document{});
    v.nextPage();
    v.lastPage();
    EXPECT_EQ(v.currentPage(), 0);
    EXPECT_EQ(v.statusText(), "Nenhuma página");
    v.grab(); // paints nothing, does not fail
}

TEST_F(PreviewTest, ThePrintButtonAsksThePrintDialogForPagesAndPrinter) {
    QTemporaryDir dir;
    const std::string printed = dir.filePath("impresso.pdf").toStdString();
    ui::ScriptedDialogs dialogs;
    dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
    dialogs.expectPrint().cancel();
    preview.findChild<QToolButton*>("printButton")->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const ui::PrintRequest& asked = dialogs.shown()[0].print;
    EXPECT_TRUE(asked.allowPages);
    EXPECT_EQ(asked.lastPage, viewer().pageCount());
    EXPECT_TRUE(asked.allowPrintToFile);
    EXPECT_EQ(viewer().statusText(), QString("Página 1 de %1").arg(viewer().pageCount()));

    // Confirmed: every page goes to the printer the dialog set up.
    dialogs.expectPrint(printed);
    preview.findChild<QToolButton*>("printButton")->click();
    QFile out(QString::fromStdString(printed));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray pdf = out.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count("/Type /Page") - pdf.count("/Type /Pages"), viewer().pageCount()) << "pages printed";
    EXPECT_TRUE(dialogs.satisfied());
}

TEST(PreviewDialog, ShowsTheReportWholePageUntilClosed) {
    auto rows = reportsample::salesRows(30);
    auto rep = reportsample::salesReport(*rows);
    rep->documentTitle = "Visualização";
    PreviewDialog dialog;
    int pages = 0;
    double scale = 0;
    QString title;
    QTimer::singleShot(0, [&] {
        pages = dialog.preview().viewer().pageCount();
        scale = dialog.preview().viewer().scale();
        title = dialog.windowTitle();
        dialog.accept();
    });
    EXPECT_EQ(dialog.exec(*rep), QDialog::Accepted);
    EXPECT_GE(pages, 3);
    EXPECT_EQ(title, "Visualização");
    const Page& page = dialog.preview().viewer().document().pages[0];
    EXPECT_LE(page.height * scale, dialog.preview().viewer().viewport()->height() - 60 + 0.5);
}
