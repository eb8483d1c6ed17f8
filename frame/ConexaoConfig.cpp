#include "frame/ConexaoConfig.h"

#include "platform/io/Settings.h"

#include <stdexcept>
#include <sys/stat.h>

namespace frame {

std::string CaminhoConexaoConfig() {
    return io::UserConfigFile("norda/conexao.ini");
}

ConexaoConfig LeConexaoConfig() {
    const std::string path = CaminhoConexaoConfig();
    auto valores = io::ReadIniGroup(path, "Conexao");
    ConexaoConfig c;
    c.servidor = valores["servidor"];
    c.usuario = valores["usuario"];
    c.senha = valores["senha"];
    c.senhaPapel = valores["senha_papel"];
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
