#pragma once
// Where a connection the plug-in opens by itself takes its server, account and passwords from: the
// settings file "conexao.ini" of the product's folder under the user's configuration folder
// (~/.config/norda/conexao.ini). None of them has a value built into the program.
#include <string>

namespace frame {

struct ConexaoConfig {
    std::string servidor;     // SERVER NAME: a database name or a whole libpq connection line
    std::string usuario;      // USER NAME
    std::string senha;        // PASSWORD
    std::string senhaPapel;   // the password of the product's database role
};

// The settings file's path.
std::string CaminhoConexaoConfig();

// Reads the file; a missing file gives empty settings. A file that holds a password and that other
// users can read is refused with an error naming the file, as libpq refuses such a password file.
ConexaoConfig LeConexaoConfig();

} // namespace frame
