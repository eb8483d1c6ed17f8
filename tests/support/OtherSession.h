#pragma once
// A second, independent session on the test binary's own database (another clerk): plain
// statements, each committed at once, so a test sees what other sessions see.
#include <optional>
#include <string>
#include <vector>

typedef struct pg_conn PGconn;

namespace testsupport {

class OtherSession {
public:
    OtherSession();
    ~OtherSession();
    OtherSession(const OtherSession&) = delete;
    OtherSession& operator=(const OtherSession&) = delete;
    // First column of each row ("<null>" for Null). The values of $1, $2 ... are bound as text;
    // an empty optional binds Null.
    using Params = std::vector<std::optional<std::string>>;
    std::vector<std::string> column(const std::string& sql, const Params& params = {});
    std::string value(const std::string& sql, const Params& params = {});
    void exec(const std::string& sql, const Params& params = {}) { column(sql, params); }

private:
    PGconn* conn_;
};

} // namespace testsupport
