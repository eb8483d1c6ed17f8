#include "platform/io/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace io {

std::string UserConfigFile(std::string_view relative) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QString::fromUtf8(relative.data(), static_cast<qsizetype>(relative.size())))
        .toStdString();
}

std::map<std::string, std::string> ReadIniGroup(const std::string& path, std::string_view group) {
    std::map<std::string, std::string> values;
    const QString file = QString::fromStdString(path);
    if (!QFileInfo::exists(file)) return values;
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QString::fromUtf8(group.data(), static_cast<qsizetype>(group.size())));
    for (const QString& key : ini.childKeys()) values[key.toStdString()] = ini.value(key).toString().toStdString();
    return values;
}

} // namespace io
