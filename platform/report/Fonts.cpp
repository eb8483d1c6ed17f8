#include "platform/report/Fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace report {

namespace {

// A device that only answers "96 per inch", so measures do not depend on the screen.
class MeasureDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 265;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

using FontKey = std::tuple<std::string, double, bool, bool, bool>;

const QFontMetricsF& metricsOf(const Font& font) {
    static MeasureDevice device;
    static std::map<FontKey, std::unique_ptr<QFontMetricsF>> cache;
    FontKey key{font.family, font.size, font.bold, font.italic, font.underline};
    auto it = cache.find(key);
    if (it == cache.end()) {
        ensureFonts();
        it = cache.emplace(key, std::make_unique<QFontMetricsF>(toQFont(font), &device)).first;
    }
    return *it->second;
}

} // namespace

void ensureFonts() {
    static std::once_flag done;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw ReportError("Relatório: a aplicação gráfica não foi iniciada (QGuiApplication)");
    std::call_once(done, [] {
        if (QFontDatabase::families().contains("DejaVu Sans")) return;
        QDir dir("/usr/share/fonts/truetype/dejavu");
        for (const QString& file : dir.entryList({"*.ttf"}, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(file));
    });
}

QFont toQFont(const Font& font, double pointScale) {
    QFont f(QString::fromStdString(font.family));
    f.setPointSizeF(font.size * pointScale);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Unhinted outlines keep the text as wide on paper as it was measured.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

double textWidth(const Font& font, std::string_view text) {
    return metricsOf(font).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

double lineSpacing(const Font& font) {
    return metricsOf(font).lineSpacing();
}

bool fitsWithin(const Font& font, std::string_view text, double width) {
    // The sum of the characters' own advances bounds the text's width from above closely enough
    // (kerning only narrows it): most texts are decided without shaping them.
    using Advances = std::array<double, 256>;
    static std::map<FontKey, Advances> cache;
    FontKey key{font.family, font.size, font.bold, font.italic, font.underline};
    auto it = cache.find(key);
    if (it == cache.end()) {
        const QFontMetricsF& fm = metricsOf(font);
        Advances a{};
        for (int c = 0; c < 256; ++c)
            a[static_cast<std::size_t>(c)] = fm.horizontalAdvance(QChar(c));
        it = cache.emplace(key, a).first;
    }
    double sum = 0;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        if (c < 0x80) {
            cp = c, i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu), i += 2;
        } else {
            return textWidth(font, text) <= width + 0.5;
        }
        if (cp >= 256) return textWidth(font, text) <= width + 0.5;
        sum += it->second[cp];
    }
    return sum <= width + 0.5 || textWidth(font, text) <= width + 0.5;
}

std::vector<std::string> wrapText(const Font& font, std::string_view text, double width) {
    const QFontMetricsF& fm = metricsOf(font);
    std::vector<std::string> out;
    QString all = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    all.replace("\r\n", "\n");
    for (const QString& paragraph : all.split('\n')) {
        QString line;
        auto flush = [&] {
            out.push_back(line.toStdString());
            line.clear();
        };
        const QStringList words = paragraph.split(' ');
        for (qsizetype w = 0; w < words.size(); ++w) {
            QString word = words[w];
            QString candidate = line.isEmpty() ? word : line + ' ' + word;
            if (fm.horizontalAdvance(candidate) <= width || (line.isEmpty() && word.isEmpty())) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) flush();
            // A word wider than the whole line is cut where it fills it.
            while (fm.horizontalAdvance(word) > width && word.size() > 1) {
                qsizetype n = 1;
                while (n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= width)
                    ++n;
                out.push_back(word.left(n).toStdString());
                word = word.mid(n);
            }
            line = word;
        }
        flush();
    }
    return out;
}

} // namespace report
