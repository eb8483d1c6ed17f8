#include "frame/ConexaoConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>
#include <sys/stat.h>

namespace frame {

std::string CaminhoConexaoConfig() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("norda/conexao.ini")).toStdString();
}

ConexaoConfig LeConexaoConfig() {
    const std::string path = CaminhoConexaoConfig();
    const QString file = QString::fromStdString(path);
    ConexaoConfig c;
    if (!QFileInfo::exists(file)) return c;
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Conexao"));
    c.servidor = ini.value(QStringLiteral("servidor")).toString().toStdString();
    c.usuario = ini.value(QStringLiteral("usuario")).toString().toStdString();
    c.senha = ini.value(QStringLiteral("senha")).toString().toStdString();
    c.senhaPapel = ini.value(QStringLiteral("senha_papel")).toString().toStdString();
    if (!c.senha.empty() || !c.senhaPapel.empty()) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)))
            throw std::runtime_error("O arquivo " + path +
                                     " guarda senhas e pode ser lido por outros usuários; permita o acesso só ao "
                                     "seu dono (chmod 600).");
    }
    return c;
}

} // namespace frame
