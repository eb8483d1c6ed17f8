#pragma once

// A laid-out report: pages of positioned items, in pixels at 96 per inch from the sheet's top-left
// corner. This is what the painter draws and what tests read.

#include "platform/report/Report.h"

#include <QColor>
#include <QRectF>

#include <cstdint>
#include <memory>

#include <string>
#include <vector>

namespace report {

// Many thousands of these make a long report, so colours are packed (0: none) and fonts shared.
struct Item {
    enum class Kind : std::uint8_t { Text, Line, Rect, RoundRect, Ellipse, Image };
    Kind kind = Kind::Text;
    Alignment alignment = Alignment::Left;
    // The text is wider than its box (which does not size itself): it is cut at the box's edges.
    bool clip = false;
    // Image
    bool keepAspect = true, stretch = false, center = false;
    float penWidth = 1;
    QRgb background = 0;   // under a text
    QRgb pen = 0xff000000; // lines and outlines
    QRgb brush = 0;        // fill of shapes
    QRectF rect;           // a Line runs from rect's top-left to its bottom-right
    std::string name;      // the printable's name
    std::string text;
    std::shared_ptr<const Font> font; // of a text
    QImage image;
};

// A colour as an item keeps it: 0 for none (an invalid colour).
inline QRgb packColor(const QColor& color) {
    return color.isValid() ? color.rgba() : 0;
}

struct Page {
    double width = 0, height = 0;
    Orientation orientation = Orientation::Portrait;
    std::vector<Item> items;

    // The first item of that printable name, nullptr when the page has none.
    const Item* find(std::string_view name) const;
    std::vector<const Item*> findAll(std::string_view name) const;
    // The page's texts read as lines: items whose tops lie within 2 pixels of each other form one
    // line, left to right, joined by a blank; lines from top to bottom.
    std::vector<std::string> lines() const;
};

struct Document {
    std::string title;
    std::vector<Page> pages;
    int pageCount() const { return static_cast<int>(pages.size()); }
    // Every page's lines in order.
    std::vector<std::string> lines() const;
};

} // namespace report
