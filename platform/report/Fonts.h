#pragma once

// Text measuring at 96 pixels per inch, the same for the layout whatever device prints later, and
// the Qt fonts the painter draws with. Needs a QGuiApplication (or QApplication) to exist.

#include "platform/report/Report.h"

#include <QFont>

#include <string>
#include <string_view>
#include <vector>

namespace report {

// Makes sure the report fonts are known to Qt: registers the DejaVu files of the system when the
// font database has no DejaVu Sans (as under the offscreen platform without fontconfig).
// Throws ReportError when no QGuiApplication exists.
void ensureFonts();

// The Qt font for a report font; `pointScale` multiplies the point size.
QFont toQFont(const Font& font, double pointScale = 1.0);

double textWidth(const Font& font, std::string_view text);
double lineSpacing(const Font& font);
// Whether the text fits in `width` (with half a pixel to spare); quick for the usual short texts.
bool fitsWithin(const Font& font, std::string_view text, double width);
// Greedy word wrap within `width`; hard line breaks are kept, a word wider than the line is cut.
std::vector<std::string> wrapText(const Font& font, std::string_view text, double width);

} // namespace report
