#include "platform/report/Picture.h"

#include <QByteArray>

namespace report {

Picture decodePicture(std::string_view bytes, const char* format) {
    Picture picture;
    if (!picture.loadFromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), format))
        return Picture();
    return picture;
}

} // namespace report
