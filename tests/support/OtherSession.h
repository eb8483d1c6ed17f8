#pragma once
// A second, independent session on the test binary's own database (another clerk): plain
// statements, each committed at once, so a test sees what other sessions see.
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
    // First column of each row ("<null>" for Null).
    std::vector<std::string> column(const std::string& sql);
    std::string value(const std::string& sql);
    void exec(const std::string& sql) { column(sql); }

private:
    PGconn* conn_;
};

} // namespace testsupport
