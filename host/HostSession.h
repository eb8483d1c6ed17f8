#pragma once
// The host program's own database session: the connection it hands to a plug-in and the session
// parameter rows it leaves for the plug-in to take over.
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct pg_conn PGconn;

namespace host {

// libpq connection line of the demo database of the private cluster, found through FISKEL_DEMO_INFO
// or the build folder next to the executable; empty when there is none.
std::string defaultConninfo(const std::string& executablePath);

// The text with every password of the connection line (as typed or percent-decoded) and whatever
// looks like a password in a connection text ("password=…", "postgresql://user:…@") put as "****".
std::string maskPasswords(std::string text, const std::string& conninfo);

class HostSession {
public:
    // Connects; raises std::runtime_error with the server's reason (never the connection line, which
    // may hold a password).
    explicit HostSession(const std::string& conninfo);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    PGconn* handle() const { return conn_; }

    // Sets the session up as the host does before loading a plug-in: national-language settings and
    // the current company.
    void prepare(int company);

    // Replaces the session's "*BDE*" rows by these parameters, in this order (n_value 1, 2, ...).
    void writeSessionParameters(const std::vector<std::pair<std::string, std::string>>& parameters);

    // Runs one statement with bound text values; raises on failure.
    void exec(const std::string& sql, const std::vector<std::string>& values = {});

private:
    PGconn* conn_ = nullptr;
};

} // namespace host
