#include "platform/report/Painter.h"

#include "platform/report/Fonts.h"
#include "platform/io/AtomicFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QBuffer>
#include <QIODevice>

#include <cmath>

namespace report {

namespace {

// Hands what the PDF writer produces to the file in pieces of 64 KiB; a refused write is kept by the
// file and raised again at its commit.
class FileDevice : public QIODevice {
public:
    explicit FileDevice(io::AtomicFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    void finish() {
        if (!pending_.empty()) file_.write(pending_);
        pending_.clear();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        pending_.append(data, static_cast<std::size_t>(size));
        if (pending_.size() < 64 * 1024) return size;
        try {
            finish();
            return size;
        } catch (const io::FileError&) {
            return -1;
        }
    }

private:
    io::AtomicFile& file_;
    std::string pending_;
};

Qt::Alignment qtAlignment(Alignment a) {
    switch (a) {
    case Alignment::Left:
        return Qt::AlignLeft;
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

QPen penOf(const Item& item) {
    if (qAlpha(item.pen) == 0) return Qt::NoPen;
    QPen pen(QColor::fromRgba(item.pen));
    pen.setWidthF(item.penWidth);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QPageLayout layoutOf(const Page& page) {
    // Sheet sizes are kept in millimetres; a custom size passes as it is.
    QSizeF upright(toMm(std::min(page.width, page.height)), toMm(std::max(page.width, page.height)));
    QPageSize size(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size,
                       page.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintOnDevice(QPainter& painter, const Page& page, double deviceDpi) {
    painter.save();
    painter.scale(deviceDpi / pixelsPerInch, deviceDpi / pixelsPerInch);
    paintPage(painter, page);
    painter.restore();
}

} // namespace

void paintPage(QPainter& painter, const Page& page) {
    ensureFonts();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Font sizes are points of the page; the device turns points into its own pixels, the
    // painter's scale does the rest, so the device's resolution is taken out once here.
    const double pointScale = pixelsPerInch / painter.device()->logicalDpiY();
    for (const Item& item : page.items) {
        switch (item.kind) {
        case Item::Kind::Text: {
            static const Font plain;
            const Font& font = item.font ? *item.font : plain;
            if (qAlpha(item.background) != 0) painter.fillRect(item.rect, QColor::fromRgba(item.background));
            painter.setFont(toQFont(font, pointScale));
            painter.setPen(font.color);
            if (item.clip) {
                painter.save();
                // Cut at the sides only: the box may be a little lower than the font's line.
                painter.setClipRect(item.rect.adjusted(0, -item.rect.height(), 0, item.rect.height()));
            }
            painter.drawText(item.rect, static_cast<int>(qtAlignment(item.alignment) | Qt::AlignTop | Qt::TextDontClip),
                             QString::fromStdString(item.text));
            if (item.clip) painter.restore();
            break;
        }
        case Item::Kind::Line:
            painter.setPen(penOf(item));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case Item::Kind::Rect:
        case Item::Kind::RoundRect:
        case Item::Kind::Ellipse: {
            painter.setPen(penOf(item));
            painter.setBrush(qAlpha(item.brush) != 0 ? QBrush(QColor::fromRgba(item.brush)) : QBrush(Qt::NoBrush));
            if (item.kind == Item::Kind::Rect)
                painter.drawRect(item.rect);
            else if (item.kind == Item::Kind::Ellipse)
                painter.drawEllipse(item.rect);
            else
                painter.drawRoundedRect(item.rect, 8, 8);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case Item::Kind::Image: {
            QRectF target = item.rect;
            QSizeF size = item.image.size();
            if (item.stretch) {
                if (item.keepAspect)
                    size.scale(target.size(), Qt::KeepAspectRatio);
                else
                    size = target.size();
            } else {
                size = size.boundedTo(target.size());
            }
            QRectF r(target.topLeft(), size);
            if (item.center) r.moveCenter(target.center());
            painter.drawImage(r, item.image);
            break;
        }
        }
    }
}

QImage renderPage(const Page& page, double dpi) {
    double scale = dpi / pixelsPerInch;
    QImage image(static_cast<int>(std::ceil(page.width * scale)), static_cast<int>(std::ceil(page.height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintOnDevice(painter, page, dpi);
    return image;
}

void savePng(const Document& document, int pageIndex, const std::string& path, double dpi) {
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        throw ReportError("O relatório não tem a página " + std::to_string(pageIndex + 1));
    QImage image = renderPage(document.pages[static_cast<std::size_t>(pageIndex)], dpi);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw ReportError("Não foi possível gerar a imagem \"" + path + "\"");
    io::writeFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void writePdf(const Document& document, const std::string& path) {
    ensureFonts();
    io::AtomicFile file(path);
    FileDevice device(file);
    {
        QPdfWriter writer(&device);
        writer.setResolution(1200);
        writer.setTitle(QString::fromStdString(document.title));
        writer.setCreator("fiskel");
        if (!document.pages.empty()) writer.setPageLayout(layoutOf(document.pages.front()));
        QPainter painter;
        if (!painter.begin(&writer)) throw ReportError("Não foi possível gerar o PDF \"" + path + "\"");
        for (std::size_t i = 0; i < document.pages.size(); ++i) {
            const Page& page = document.pages[i];
            if (i > 0) {
                writer.setPageLayout(layoutOf(page));
                writer.newPage();
            }
            paintOnDevice(painter, page, writer.resolution());
        }
        painter.end();
    }
    device.finish();
    file.commit();
}

void print(const Document& document, QPrinter& printer) {
    if (document.pages.empty()) return;
    int from = 1, to = document.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    if (from > to) return;
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(document.pages[static_cast<std::size_t>(from - 1)]));
    QPainter painter;
    if (!painter.begin(&printer)) throw ReportError("Não foi possível iniciar a impressão");
    for (int n = from; n <= to; ++n) {
        const Page& page = document.pages[static_cast<std::size_t>(n - 1)];
        if (n > from) {
            printer.setPageLayout(layoutOf(page));
            printer.newPage();
        }
        paintOnDevice(painter, page, printer.resolution());
    }
    painter.end();
}

} // namespace report
