#pragma once
// Pictures of windows for tests and the demo: the window as it is laid out now (shown or not),
// rendered with this machine's fonts.
#include <QImage>

#include <string>

class QWidget;

namespace ui {

// With the caption, a title bar with the window's title is drawn above it (the offscreen platform
// draws no window frames).
QImage Screenshot(QWidget& window, bool withCaption = false);
// Saves the picture as PNG; throws std::runtime_error when the file cannot be written.
void SaveScreenshot(QWidget& window, const std::string& path, bool withCaption = false);

} // namespace ui
