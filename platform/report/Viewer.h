#pragma once

// The screen side of the report layer: a page viewer with navigation and zoom, and a ready preview
// (tool bar with the page buttons, the page box, zoom, print and save as PDF) built on it.

#include "platform/report/Document.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollBar;
class QSpinBox;
class QToolButton;

namespace report {

enum class ZoomMode { PageWidth, WholePage, Percent };

class Viewer : public QAbstractScrollArea {
public:
    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // The report that generate() lays out; it stays the caller's.
    void setReport(Report* report) { report_ = report; }
    Report* report() const { return report_; }
    // Lays the report out and shows its first page. Errors pass to the caller.
    void generate();
    void setDocument(Document document);
    const Document& document() const { return document_; }

    int pageCount() const { return document_.pageCount(); }
    // 1-based; 0 while there are no pages.
    int currentPage() const { return page_; }
    // Pages outside the document go to the nearest one.
    void gotoPage(int page);
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(page_ - 1); }
    void nextPage() { gotoPage(page_ + 1); }
    void lastPage() { gotoPage(pageCount()); }

    // Percentages from 5 to 400 (the page is drawn whole at the zoom chosen).
    void setZoom(ZoomMode mode, int percent = 100);
    ZoomMode zoomMode() const { return zoomMode_; }
    int zoomPercent() const { return percent_; }
    // Screen pixels per page pixel as shown now.
    double scale() const;

    // Grey space around the page, in screen pixels.
    void setDeadSpace(int pixels);
    void setPageColor(const QColor& color);

    // Prints every page (or the printer's page range) on the printer given.
    void print(QPrinter& printer);
    // Asks for the printer with the print dialog, then prints; false when cancelled.
    bool printWithDialog(bool allowPrintToFile = true);
    void saveAsPdf(const std::string& path);

    // A scroll bar of the viewer as keys move it: where it stands, its last position (the scroll
    // range less the visible part) and one step.
    class Scroll {
    public:
        int position() const;
        int last() const;
        int step() const;
        void setPosition(int position);

    private:
        friend class Viewer;
        explicit Scroll(QScrollBar* bar) : bar_(bar) {}
        QScrollBar* bar_;
    };
    Scroll verticalScroll() const { return Scroll(verticalScrollBar()); }
    Scroll horizontalScroll() const { return Scroll(horizontalScrollBar()); }

    // "Página 3 de 12", or what the generation is doing.
    const QString& statusText() const { return status_; }
    std::function<void(int page)> onPageChange;
    std::function<void(const QString& status)> onStatusChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void setStatus(const QString& text);
    void pageChanged();
    void updateScrollBars();
    QRect pageRect() const;

    Report* report_ = nullptr;
    Document document_;
    int page_ = 0;
    ZoomMode zoomMode_ = ZoomMode::PageWidth;
    int percent_ = 100;
    int deadSpace_ = 30;
    QColor pageColor_ = Qt::white;
    QImage cache_;
    int cachePage_ = 0;
    double cacheScale_ = 0;
    QString status_;
};

// Printing without a preview: the print dialog of the dialogs service (pages, copies, printer,
// print to file when allowed), then the pages; false when the clerk cancels. The report is laid
// out first.
bool printWithDialog(const Document& document, bool allowPrintToFile = true);
bool printWithDialog(Report& report, bool allowPrintToFile = true);

// A viewer with its tool bar: first, prior, page box, next, last; zoom list; print; save as PDF.
class Preview : public QWidget {
public:
    explicit Preview(QWidget* parent = nullptr);

    Viewer& viewer() { return *viewer_; }
    QSpinBox& pageBox() { return *pageBox_; }
    QComboBox& zoomBox() { return *zoomBox_; }

    // Runs what the tool bar's print and save buttons do; what fails there (a full disk, a printer
    // that cannot start) is shown in a warning box unless replaced (the system hands it to its error form).
    std::function<void(const std::function<void()>&)> runAction;

private:
    void zoomChosen(int index);
    void savePdf();

    Viewer* viewer_;
    QSpinBox* pageBox_;
    QComboBox* zoomBox_;
    QLabel* status_;
};

// The report library's own preview window: a Preview in a dialog, opened maximised with the whole
// page in view; exec() lays the report out, shows it modally and returns when it closes.
class PreviewDialog : public QDialog {
public:
    explicit PreviewDialog(QWidget* parent = nullptr);
    Preview& preview() { return *preview_; }
    // Errors of the layout pass to the caller before the window shows.
    int exec(Report& report);
    using QDialog::exec;

private:
    Preview* preview_;
};

} // namespace report
