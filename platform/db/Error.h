#pragma once

#include <stdexcept>
#include <string>

namespace db {

// The one exception of the database layer: the server's message text (or the layer's own) and, when the
// server gave one, its SQLSTATE code, so that the error form can look up a user-facing text for it.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}

    const std::string& sqlState() const { return sqlState_; }
    // The connection is gone (class 08 codes); the database must be opened again.
    bool connectionLost() const { return sqlState_.rfind("08", 0) == 0; }

private:
    std::string sqlState_;
};

} // namespace db
