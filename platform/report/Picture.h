#pragma once
// The pictures reports and windows show (a company's logo): Qt's image, read from the bytes a
// database column holds.
#include <QImage>

#include <string_view>

namespace report {

using Picture = QImage;

// The picture the bytes hold in `format` ("BMP"; null: told by the bytes); a null picture when they
// hold none.
Picture decodePicture(std::string_view bytes, const char* format = nullptr);

} // namespace report
