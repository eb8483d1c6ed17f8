#pragma once

// The report model: page setup, bands, groups and the printables placed on them. Positions and
// sizes are screen pixels at 96 per inch (the unit the forms were drawn in); mm() converts
// millimetres. A report is laid out into pages with layOut() (Layout.h) and painted by Painter.h.

#include "platform/report/DisplayFormat.h"
#include "platform/report/RowSource.h"

#include <QColor>
#include <QDateTime>
#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace report {

constexpr double pixelsPerInch = 96.0;
constexpr double mm(double millimetres) {
    return millimetres * pixelsPerInch / 25.4;
}
constexpr double toMm(double pixels) {
    return pixels * 25.4 / pixelsPerInch;
}

enum class Orientation { Portrait, Landscape };
enum class PaperSize { A4, A3, A5, Letter, Legal, Custom };
enum class Alignment { Left, Center, Right };

struct Margins {
    double left = 6.35, top = 6.35, right = 6.35, bottom = 6.35; // millimetres
};

class PageSetup {
public:
    PaperSize paper() const { return paper_; }
    void setPaper(PaperSize paper);
    // A custom sheet, given upright in millimetres.
    void setCustomPaper(double widthMm, double heightMm);
    Orientation orientation = Orientation::Portrait;
    Margins margins; // millimetres

    // Upright sheet size in millimetres.
    double paperWidthMm() const { return widthMm_; }
    double paperHeightMm() const { return heightMm_; }
    // Sheet and printable area in pixels, as oriented.
    double pageWidth() const;
    double pageHeight() const;
    double printableWidth() const { return pageWidth() - mm(margins.left) - mm(margins.right); }
    double printableHeight() const { return pageHeight() - mm(margins.top) - mm(margins.bottom); }

private:
    PaperSize paper_ = PaperSize::A4;
    double widthMm_ = 210, heightMm_ = 297;
};

struct Font {
    std::string family = "DejaVu Sans";
    double size = 10; // points
    bool bold = false, italic = false, underline = false;
    QColor color = Qt::black;
    bool operator==(const Font&) const = default;
};

class Band;
class Group;
class Report;

class Printable {
public:
    virtual ~Printable() = default;
    Printable(const Printable&) = delete;
    Printable& operator=(const Printable&) = delete;

    std::string name;
    double left = 0, top = 0, width = 100, height = 17;
    bool visible = true;
    // Runs each time the printable is about to print; may change it (caption, visible, font).
    std::function<void(Printable&)> beforePrint;
    // Lines and shapes that stretch with their band when a memo makes the band grow.
    bool stretchWithBand = false;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
    Band* band() const { return band_; }

protected:
    Printable() = default;

private:
    friend class Band;
    Band* band_ = nullptr;
};

// A printable that prints one text.
class TextPrintable : public Printable {
public:
    Font font;
    Alignment alignment = Alignment::Left;
    // With AlignToBand the box spans the band: left-, centre- or right-aligned to the band's edges.
    bool alignToBand = false;
    // Width taken from the text (growing right for left alignment, left for right alignment).
    bool autoSize = false;
    bool transparent = true;
    QColor background = Qt::white;
    // Last word on the printed text (the report library's OnGetText).
    std::function<void(std::string&)> onGetText;
};

class Label : public TextPrintable {
public:
    std::string caption;
};

// A text bound to a field of the report's rows (or of `source` when set).
class DataText : public TextPrintable {
public:
    std::string field;
    RowSource* source = nullptr;
    Formatter format; // empty: plainText
};

// A text that wraps within its width and grows downwards, pushing what lies below it in the band.
// The text comes from `text` or, when `field` is set, from the rows.
class Memo : public TextPrintable {
public:
    std::string text;
    std::string field;
    RowSource* source = nullptr;
    bool stretch = true;
};

enum class SystemKind { Date, Time, DateTime, PageNumber, PageCount, PageOfPages };

// Date and time of the printing, the page number, the page count, and the page-of-pages text.
class SystemData : public TextPrintable {
public:
    SystemKind kind = SystemKind::Date;
    // Printed in front of the value.
    std::string prefix;
    // FormatDateTime mask for the date kinds ("dd/mm/yyyy hh:nn"); empty: "dd/mm/yyyy", "hh:nn:ss",
    // "dd/mm/yyyy hh:nn:ss".
    std::string dateFormat;
    // The page-of-pages text: %1 the page, %2 the page count.
    std::string pageOfPages = "Página %1 de %2";
};

enum class CalcKind { Sum, Count };

// A sum or count of a field over the rows of a group (from its header on) or of the whole report.
class Calc : public TextPrintable {
public:
    CalcKind kind = CalcKind::Sum;
    std::string field;
    RowSource* source = nullptr;
    Group* resetGroup = nullptr; // nullptr: the whole report
    Formatter format;            // empty: plainText

    // The running value (exact decimal text for a sum), as it stands during the layout.
    Value value() const;
    void reset() { sum_ = "0", count_ = 0; }

private:
    friend class Engine;
    std::string sum_ = "0";
    std::int64_t count_ = 0;
};

class Image : public Printable {
public:
    QImage image;
    // When set, the picture is read from this blob field of the rows.
    std::string field;
    RowSource* source = nullptr;
    bool stretch = false;
    bool keepAspect = true;
    bool center = false;
};

enum class LineKind { Top, Bottom, Left, Right };

class Line : public Printable {
public:
    LineKind kind = LineKind::Top; // the edge of the box the line is drawn on
    double penWidth = 1;
    QColor color = Qt::black;
};

enum class ShapeKind { Rectangle, RoundRect, Ellipse };

class Shape : public Printable {
public:
    ShapeKind kind = ShapeKind::Rectangle;
    double penWidth = 1;
    QColor color = Qt::black;
    QColor brush; // invalid: not filled
};

enum class SubReportKind {
    // Flows below the part of its band above it, then the rest of the band follows.
    Child,
    // Starts on a new page, with its own page setup, page header and page footer; the parent
    // continues on a new page after it.
    Section,
};

class SubReport : public Printable {
public:
    SubReport();
    ~SubReport() override;
    SubReportKind kind = SubReportKind::Child;
    Report& report() { return *report_; }

private:
    std::unique_ptr<Report> report_;
};

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

struct Frame {
    bool top = false, bottom = false, left = false, right = false;
    double penWidth = 1;
    QColor color = Qt::black;
};

class Band {
public:
    Band(Report& report, BandKind kind);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }
    Report& report() const { return *report_; }

    double height = 17;
    bool visible = true;
    // Runs each time the band is about to print, before its printables' hooks.
    std::function<void(Band&)> beforePrint;
    // Runs after the band was placed on a page (the report library's AfterPrint).
    std::function<void(Band&)> afterPrint;
    QColor background; // invalid: transparent
    Frame frame;
    bool newPageBefore = false;
    // Page header and footer only.
    bool printOnFirstPage = true, printOnLastPage = true;

    // The band's width: the printable width of its report's page, as currently oriented.
    double width() const;

    // A printable at the position and size given.
    template <class T> T& add(std::string name, double left, double top, double width, double height) {
        auto& p = adopt<T>(std::move(name));
        p.left = left, p.top = top, p.width = width, p.height = height;
        return p;
    }
    // A printable added at run time: at left 1 when the band is empty, else 10 to the right of the
    // rightmost right edge of the printables already in it; top 0.
    template <class T> T& addNext(std::string name, double width, double height) {
        double left = nextLeft();
        return add<T>(std::move(name), left, 0, width, height);
    }
    double nextLeft() const;
    // Removes and destroys the printable; false when it is not on this band.
    bool remove(const Printable& printable);

    const std::vector<std::unique_ptr<Printable>>& printables() const { return printables_; }
    Printable* find(std::string_view name) const;

private:
    template <class T> T& adopt(std::string name) {
        auto p = std::make_unique<T>();
        p->name = std::move(name);
        p->band_ = this;
        T& ref = *p;
        printables_.push_back(std::move(p));
        return ref;
    }
    Report* report_;
    BandKind kind_;
    std::vector<std::unique_ptr<Printable>> printables_;
};

// Rows with an equal key print between one header and one footer. The key is the field's value,
// or what `key` returns when set.
class Group {
public:
    Group(Report& report, std::string field);
    std::string field;
    std::function<std::string()> key;
    // The whole group on one page when it fits on one: a page break before it instead of inside it.
    bool keepTogether = false;
    bool newPageBefore = false;
    // On a page break inside the group, the header prints again on the new page.
    bool reprintHeader = false;
    Band& header() { return header_; }
    Band& footer() { return footer_; }

private:
    Band header_, footer_;
};

class Report {
public:
    explicit Report(std::string name = "Relatorio");
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    std::string name;
    // The document's title (the PDF's, the print job's); empty: the name.
    std::string documentTitle;
    PageSetup page;
    // The rows that drive the detail band; nullptr: no detail is printed.
    RowSource* data = nullptr;
    // With no rows: false prints nothing at all.
    bool printIfEmpty = true;
    // Runs once before the layout begins (the report library's BeforePrint), and after it.
    std::function<void(Report&)> beforePrint, afterPrint;

    // Bands exist once asked for.
    Band& title() { return band(title_, BandKind::Title); }
    Band& pageHeader() { return band(pageHeader_, BandKind::PageHeader); }
    Band& columnHeader() { return band(columnHeader_, BandKind::ColumnHeader); }
    Band& detail() { return band(detail_, BandKind::Detail); }
    Band& summary() { return band(summary_, BandKind::Summary); }
    Band& pageFooter() { return band(pageFooter_, BandKind::PageFooter); }
    Band* titleBand() const { return title_.get(); }
    Band* pageHeaderBand() const { return pageHeader_.get(); }
    Band* columnHeaderBand() const { return columnHeader_.get(); }
    Band* detailBand() const { return detail_.get(); }
    Band* summaryBand() const { return summary_.get(); }
    Band* pageFooterBand() const { return pageFooter_.get(); }

    // Groups nest in the order added, the first the outermost.
    Group& addGroup(std::string field);
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }

    // Every band of the report (not of its sub-reports), in print order.
    std::vector<Band*> bands() const;
    // A printable by name in any band of this report or its sub-reports.
    Printable* find(std::string_view name) const;
    template <class T> T& get(std::string_view name) const {
        auto* p = dynamic_cast<T*>(find(name));
        if (!p) throw ReportError(this->name + ": não há \"" + std::string(name) + "\" do tipo pedido");
        return *p;
    }

    // During the layout: the page being filled (1 for the first page of the whole document), and
    // the moment of printing that the date texts show.
    int absolutePageNo() const { return absolutePageNo_; }
    const QDateTime& printDateTime() const { return printDateTime_; }
    Report* parent() const { return parent_; }
    // The sub-report printable that holds this report, nullptr for a main report.
    SubReport* holder() const { return holder_; }

private:
    friend class Engine;
    friend class SubReport;
    Band& band(std::unique_ptr<Band>& slot, BandKind kind) {
        if (!slot) slot = std::make_unique<Band>(*this, kind);
        return *slot;
    }
    std::unique_ptr<Band> title_, pageHeader_, columnHeader_, detail_, summary_, pageFooter_;
    std::vector<std::unique_ptr<Group>> groups_;
    Report* parent_ = nullptr;
    SubReport* holder_ = nullptr;
    int absolutePageNo_ = 0;
    QDateTime printDateTime_;
};

} // namespace report
