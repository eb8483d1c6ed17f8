#pragma once

// The connection state behind a Database: statement cache, transaction state and the way each
// statement is run. Internal to the layer (Query and Database use it).

#include "platform/db/OracleSql.h"
#include "platform/db/Params.h"

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace db {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A value as it goes to the server.
struct WireValue {
    unsigned oid = 0; // 0: the server infers the type from where the parameter stands
    std::optional<std::string> data;
    bool binary = false;
};

WireValue toWire(const Param& p);

// What a query keeps of its SQL text between runs.
struct CompiledSql {
    std::string source;
    sql::Translation translation;
};

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    PGconn* conn = nullptr;
    bool owned = false;
    bool inTransaction = false;
    // Called when a statement ended the transaction StartTransaction had begun.
    std::function<void()> onTransactionEnded;

    bool connected() const { return conn && PQstatus(conn) == CONNECTION_OK; }
    void open(const std::vector<std::string>& keywords, const std::vector<std::string>& values);
    void adopt(PGconn* c);
    void close();

    // With unguardedReads the reads of the transaction (SELECT, WITH, cursors) run without the
    // savepoint of their own: one round trip instead of three, and a read that fails leaves the
    // transaction in error, for a caller that rolls back on any failure.
    void begin(const std::string& command = "BEGIN", bool unguardedReads = false);
    void commit();
    void rollback();

    // Runs a statement of the layer's own without parameters.
    void simple(const std::string& sqlText);
    // Runs a translated text with the values of its parameters (in the order of translation.params).
    // Returns the last result that has rows, or the last command result.
    Result run(const sql::Translation& tr, const std::function<WireValue(const std::string&)>& valueOf);

    // Forward-only reads through a cursor of the layer's own. It is declared WITH HOLD, so it lives
    // across commits (outside a transaction every statement commits) until closeCursor; other
    // statements may run on the connection between fetches.
    std::string newCursorName();
    void declareCursor(const std::string& cursor, const sql::Statement& st,
                       const std::function<WireValue(const std::string&)>& valueOf);
    // The next rows of the cursor (fewer than asked at its end); inside a transaction a failing fetch
    // is undone alone, as any statement.
    Result fetch(const std::string& cursor, int rows);
    // Never raises: a cursor its transaction took along is simply gone.
    void closeCursor(const std::string& cursor) noexcept;

    // Runs body as one unit: everything it ran is undone when it fails, and the transaction (if any)
    // is as it was before.
    void atomically(const std::function<void()>& body);

    // Base type of a column type the layer does not know by number (domains, orafce types).
    unsigned baseType(unsigned oid);

private:
    Result execute(const sql::Statement& st, const std::function<WireValue(const std::string&)>& valueOf);
    Result executeOnce(const sql::Statement& st, const std::vector<WireValue>& values);
    Result runBlock(const sql::Translation& tr, const std::function<WireValue(const std::string&)>& valueOf);
    void atomicallyOnce(const std::function<void()>& body);
    Result runPlain(const sql::Statement& st, const std::function<WireValue(const std::string&)>& valueOf);
    void runSteps(const std::vector<sql::Step>& steps, const std::function<WireValue(const std::string&)>& valueOf,
                  Result& last, int depth);
    [[noreturn]] void fail(PGresult* r, const std::string& context);
    void lost();
    void releaseStatements();
    void transactionEndedByStatement();

    using Statements = std::unordered_map<std::string, std::string>;
    Result runPrepared(const std::string& name, const sql::Statement& st, const std::vector<WireValue>& values);
    Statements prepared_;
    const std::string* lastName_ = nullptr;
    std::string lastText_;
    std::vector<unsigned> lastOids_;
    std::unordered_map<unsigned, unsigned> baseTypes_;
    std::unordered_map<std::string, std::vector<size_t>> asText_; // parameters sent as text, per statement
    std::string prefix_;
    int nextStatement_ = 0;
    int nextCursor_ = 0;
    int commitsInBlock_ = 0;
    int unit_ = 0;
    bool unguardedReads_ = false;
    bool implicitTransaction_ = false; // a transaction the layer opened around one statement or block
};

} // namespace db
