#pragma once

#include <stdexcept>
#include <string>

namespace db {

// The one exception of the database layer: the server's message text (or the layer's own) and, when the
// server gave one, its SQLSTATE code, so that the error form can look up a user-facing text for it.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::string sqlState = {}, std::string technical = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)), technical_(std::move(technical)) {}

    const std::string& sqlState() const { return sqlState_; }
    // What the client library or the server said, when the message is the system's own (a lost
    // connection); otherwise empty.
    const std::string& technical() const { return technical_; }
    // The connection is gone (class 08 codes); the database must be opened again.
    bool connectionLost() const { return sqlState_.rfind("08", 0) == 0; }

private:
    std::string sqlState_;
    std::string technical_;
};

// What the clerk reads when the connection to the database is gone.
inline constexpr const char* MensagemConexaoPerdida = "A conexão com o banco de dados foi perdida.";

} // namespace db
