#pragma once

// Draws laid-out pages with QPainter: on screen images, PNG files, PDF files and printers. Texts
// stay texts in the PDF.

#include "platform/report/Document.h"

#include <QImage>
#include <QPainter>

#include <string>

class QPrinter;

namespace report {

// Draws one page on a painter whose coordinates are already the page's pixels (96 per inch)
// scaled to the device: the caller sets painter.scale(deviceDpi / 96).
void paintPage(QPainter& painter, const Page& page);

// The page as an image at `dpi` (96 is the designed size), white paper.
QImage renderPage(const Page& page, double dpi = 96);
// Files go through io::AtomicFile: io::FileError (the system's reason) when the file cannot be
// written, and the earlier file stays as it was.
// Throws ReportError when the page does not exist.
void savePng(const Document& document, int pageIndex, const std::string& path, double dpi = 96);
// Every page into one PDF file, each page with its own size and orientation.
void writePdf(const Document& document, const std::string& path);
// Every page (or pages from..to, 1-based, from the printer's range when set) to the printer.
void print(const Document& document, QPrinter& printer);

} // namespace report
