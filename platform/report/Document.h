#pragma once

// A laid-out report: pages of positioned items, in pixels at 96 per inch from the sheet's top-left
// corner. This is what the painter draws and what tests read.

#include "platform/report/Report.h"

#include <QRectF>

#include <string>
#include <vector>

namespace report {

struct Item {
    enum class Kind { Text, Line, Rect, RoundRect, Ellipse, Image };
    Kind kind = Kind::Text;
    QRectF rect;      // a Line runs from rect's top-left to its bottom-right
    std::string name; // the printable's name
    // Text
    std::string text;
    Font font;
    Alignment alignment = Alignment::Left;
    QColor background; // invalid: transparent
    // The text is wider than its box (which does not size itself): it is cut at the box's edges.
    bool clip = false;
    // Lines and shapes
    double penWidth = 1;
    QColor pen = Qt::black; // invalid: no outline
    QColor brush;           // invalid: not filled
    // Image
    QImage image;
    bool keepAspect = true, stretch = false, center = false;
};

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
