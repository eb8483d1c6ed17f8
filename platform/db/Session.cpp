#include "platform/db/Session.h"

#include "platform/db/Error.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace db {

namespace {

constexpr unsigned kDateOid = 1082;
constexpr unsigned kTimeOid = 1083;
constexpr unsigned kTimestampOid = 1114;
constexpr unsigned kByteaOid = 17;
constexpr unsigned kTextOid = 25;
constexpr size_t kMaxPrepared = 500;
constexpr size_t kMaxRetries = 16;

std::string isoDate(DateTime t) {
    const auto p = text::splitDateTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

std::string isoTime(DateTime t) {
    const auto p = text::splitDateTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%06d", p.hour, p.minute, p.second, p.microsecond);
    return buf;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

void quiet(void*, const char*) {}

bool retryable(const Error& e, int attempt, size_t params) {
    if (e.sqlState() == "0A000") return attempt == 0;
    return e.sqlState() == "42P18" && static_cast<size_t>(attempt) < params;
}

} // namespace

WireValue toWire(const Param& p) {
    WireValue w;
    const Variant& v = p.Value();
    switch (p.DataType()) {
    case FieldType::Date:
        w.oid = kDateOid;
        break;
    case FieldType::DateTime:
        w.oid = kTimestampOid;
        break;
    case FieldType::Time:
        w.oid = kTimeOid;
        break;
    case FieldType::Blob:
        w.oid = kByteaOid;
        w.binary = true;
        break;
    default:
        break;
    }
    if (v.isNull()) return w;
    switch (p.DataType()) {
    case FieldType::Date:
        w.data = isoDate(v.toDateTime());
        break;
    case FieldType::DateTime:
        w.data = isoDate(v.toDateTime()) + " " + isoTime(v.toDateTime());
        break;
    case FieldType::Time:
        w.data = isoTime(v.toDateTime());
        break;
    case FieldType::Blob:
        w.data = v.toBlob().bytes;
        break;
    case FieldType::Boolean:
        w.data = v.toBool() ? "1" : "0";
        break;
    case FieldType::Integer:
    case FieldType::LargeInt:
        w.data = std::to_string(v.toInt());
        break;
    case FieldType::Float:
    case FieldType::Decimal:
        w.data = v.toDecimal().str();
        break;
    default:
        if (v.type() == VarType::DateTime) {
            w.oid = kTimestampOid;
            w.data = isoDate(v.toDateTime()) + " " + isoTime(v.toDateTime());
        } else if (v.type() == VarType::Decimal || v.type() == VarType::Float) {
            w.data = v.toDecimal().str();
        } else if (v.type() == VarType::Boolean) {
            w.data = v.toBool() ? "1" : "0";
        } else if (v.type() == VarType::Blob) {
            w.oid = kByteaOid;
            w.binary = true;
            w.data = v.toBlob().bytes;
        } else {
            // The host's database knows no empty text: it is Null (so "col = ''" matches no row).
            std::string t = v.toString();
            // libpq sends a text up to its first NUL: the rest would be dropped without a word.
            if (t.find('\0') != std::string::npos)
                throw Error("O valor do parâmetro " + p.Name() + " contém o caractere nulo (NUL), que o banco de "
                            "dados não aceita em textos.",
                            "22021");
            if (!t.empty()) w.data = std::move(t);
        }
    }
    return w;
}

Session::Session() {
    // Both plug-ins, each loaded and unloaded again by the host, share one connection whose statements
    // outlive them: a name made of this object's address and a counter could come back after a reload.
    // A random draw per session keeps names apart across sessions, libraries and reloads.
    std::random_device random;
    const std::uint64_t tag = (std::uint64_t{random()} << 32) ^ random();
    char buf[40];
    std::snprintf(buf, sizeof buf, "fk_%016llx_", static_cast<unsigned long long>(tag));
    prefix_ = buf;
}

Session::~Session() {
    close();
}

void Session::open(const std::vector<std::string>& keywords, const std::vector<std::string>& values) {
    close();
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keywords.size(); ++i) {
        k.push_back(keywords[i].c_str());
        v.push_back(values[i].c_str());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* c = PQconnectdbParams(k.data(), v.data(), 1);
    if (!c) throw Error("out of memory opening the database connection", "08001");
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = trimmed(PQerrorMessage(c));
        PQfinish(c);
        throw Error(msg, "08001");
    }
    conn = c;
    owned = true;
    PQsetNoticeProcessor(conn, quiet, nullptr);
    try {
        if (PQsetClientEncoding(conn, "UTF8") != 0) fail(nullptr, "client encoding");
        // Dates travel as ISO text both ways; typed dates are read day first, as the workstation writes them.
        simple("SET datestyle = 'ISO, DMY'");
    } catch (...) {
        close();
        throw;
    }
}

void Session::adopt(PGconn* c) {
    close();
    if (!c || PQstatus(c) != CONNECTION_OK) throw Error("the connection handed over is not open", "08003");
    conn = c;
    owned = false;
    // The host keeps its session settings; only what the layer reads must be as it expects.
    if (std::strcmp(pg_encoding_to_char(PQclientEncoding(conn)), "UTF8") != 0 && PQsetClientEncoding(conn, "UTF8"))
        fail(nullptr, "client encoding");
    const char* style = PQparameterStatus(conn, "DateStyle");
    if (!style || std::strncmp(style, "ISO", 3) != 0) {
        std::string order = style && std::strchr(style, ',') ? std::strchr(style, ',') + 1 : " DMY";
        simple("SET datestyle = 'ISO," + order + "'");
    }
    inTransaction = PQtransactionStatus(conn) == PQTRANS_INTRANS;
}

void Session::releaseStatements() {
    // Only this session's own statements: the connection may be the host's, with the host's and the
    // other plug-in's statements on it.
    if (!prepared_.empty() && connected() && PQtransactionStatus(conn) != PQTRANS_INERROR) {
        std::string text;
        for (const auto& [key, name] : prepared_)
            text += "DEALLOCATE " + name + ";";
        Result r(PQexec(conn, text.c_str()));
        // A statement that could not be freed only costs server memory until the connection ends.
    }
    prepared_.clear();
    lastName_ = nullptr;
}

void Session::close() {
    if (conn && owned) PQfinish(conn);
    else if (conn) releaseStatements();
    conn = nullptr;
    owned = false;
    inTransaction = false;
    implicitTransaction_ = false;
    prepared_.clear();
    lastName_ = nullptr;
    baseTypes_.clear();
}

void Session::lost() {
    // inTransaction stays set: the Commit that follows must tell that nothing was committed.
    implicitTransaction_ = false;
    prepared_.clear();
    lastName_ = nullptr;
}

void Session::fail(PGresult* r, const std::string& context) {
    if (!conn || PQstatus(conn) == CONNECTION_BAD) {
        std::string msg = conn ? trimmed(PQerrorMessage(conn)) : std::string("not connected");
        if (msg.empty()) msg = "the connection to the database was lost";
        lost();
        throw Error(MensagemConexaoPerdida, "08006", msg);
    }
    std::string msg, state;
    if (r) {
        if (const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) msg = primary;
        if (const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)) msg += std::string("\n") + detail;
        if (const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE)) state = code;
    }
    if (msg.empty()) msg = trimmed(PQerrorMessage(conn));
    if (msg.empty()) msg = context + " failed";
    throw Error(msg, state);
}

void Session::simple(const std::string& sqlText) {
    if (!conn) throw Error("the database is not connected", "08003");
    Result r(PQexec(conn, sqlText.c_str()));
    const auto st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) fail(r.get(), sqlText);
}

void Session::begin(const std::string& command, bool unguardedReads) {
    if (inTransaction && !connected()) inTransaction = false;
    if (inTransaction) throw Error("A transaction is already active");
    simple(command);
    inTransaction = true;
    unguardedReads_ = unguardedReads;
}

void Session::commit() {
    if (!inTransaction) return;
    inTransaction = false;
    if (!connected())
        throw Error("the connection to the database was lost; the transaction was not committed", "08006");
    Result r(PQexec(conn, "COMMIT"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) fail(r.get(), "COMMIT");
    // The server answers a COMMIT of a failed transaction by rolling it back.
    if (std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        throw Error("the transaction could not be committed and was rolled back", "40000");
}

void Session::rollback() {
    if (!inTransaction) return;
    inTransaction = false;
    if (connected()) simple("ROLLBACK");
}

void Session::transactionEndedByStatement() {
    if (!inTransaction) return;
    inTransaction = false;
    if (onTransactionEnded) onTransactionEnded();
}

unsigned Session::baseType(unsigned oid) {
    if (auto it = baseTypes_.find(oid); it != baseTypes_.end()) return it->second;
    unsigned base = oid;
    if (conn) {
        const std::string id = std::to_string(oid);
        const char* values[] = {id.c_str()};
        Result r(PQexecParams(conn, "SELECT typbasetype FROM pg_type WHERE oid = $1::oid", 1, nullptr, values, nullptr,
                              nullptr, 0));
        if (r && PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1) {
            const unsigned b = static_cast<unsigned>(std::stoul(PQgetvalue(r.get(), 0, 0)));
            if (b != 0) base = b;
        }
    }
    baseTypes_[oid] = base;
    return base;
}

Result Session::executeOnce(const sql::Statement& st, const std::vector<WireValue>& values) {
    // The same statement run again and again (a query reopened in a loop) skips the cache look-up.
    bool same = lastName_ && lastText_ == st.text && lastOids_.size() == values.size();
    for (size_t i = 0; same && i < values.size(); ++i)
        same = lastOids_[i] == values[i].oid;
    if (same) return runPrepared(*lastName_, st, values);
    std::string key = st.text;
    key += '\0';
    for (const auto& v : values)
        key += std::to_string(v.oid) + ',';
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
        // Texts built at run time (filters, sorts) must not pile up statements on the server.
        if (prepared_.size() >= kMaxPrepared && PQtransactionStatus(conn) != PQTRANS_INERROR) releaseStatements();
        std::vector<unsigned> oids;
        for (const auto& v : values)
            oids.push_back(v.oid);
        if (auto o = asText_.find(key); o != asText_.end())
            for (size_t i : o->second)
                if (i < oids.size() && oids[i] == 0) oids[i] = kTextOid;
        // Both plug-ins may share the host's connection: names carry this session's own prefix.
        std::string name = prefix_ + std::to_string(++nextStatement_);
        Result r(PQprepare(conn, name.c_str(), st.text.c_str(), static_cast<int>(values.size()),
                           oids.empty() ? nullptr : reinterpret_cast<const Oid*>(oids.data())));
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            // A parameter whose use tells no type ("where :p is null") is text, as a string bind is.
            const char* code = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
            const char* msg = r ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
            const char* dollar = msg ? std::strrchr(msg, '$') : nullptr;
            if (code && std::strcmp(code, "42P18") == 0 && dollar) {
                const size_t index = static_cast<size_t>(std::atoi(dollar + 1)) - 1;
                auto& list = asText_[key];
                if (index < values.size() && values[index].oid == 0 &&
                    std::find(list.begin(), list.end(), index) == list.end()) {
                    list.push_back(index);
                    // Outside a transaction the failed prepare left nothing behind: try again at once.
                    if (PQtransactionStatus(conn) == PQTRANS_IDLE) return executeOnce(st, values);
                }
            }
            fail(r.get(), "prepare");
        }
        it = prepared_.emplace(std::move(key), std::move(name)).first;
    }
    lastName_ = &it->second; // elements stay put when the map grows; reset wherever one is erased
    lastText_ = st.text;
    lastOids_.clear();
    for (const auto& v : values)
        lastOids_.push_back(v.oid);
    return runPrepared(it->second, st, values);
}

Result Session::runPrepared(const std::string& name, const sql::Statement& st, const std::vector<WireValue>& values) {
    // Most statements have a few parameters: their arrays live on the stack.
    constexpr size_t kInline = 16;
    const size_t n = values.size();
    std::array<const char*, kInline> dataInline{};
    std::array<int, kInline> lengthsInline{}, formatsInline{};
    std::vector<const char*> dataHeap;
    std::vector<int> lengthsHeap, formatsHeap;
    const char** data = dataInline.data();
    int* lengths = lengthsInline.data();
    int* formats = formatsInline.data();
    if (n > kInline) {
        dataHeap.resize(n);
        lengthsHeap.resize(n);
        formatsHeap.resize(n);
        data = dataHeap.data();
        lengths = lengthsHeap.data();
        formats = formatsHeap.data();
    }
    for (size_t i = 0; i < n; ++i) {
        const auto& v = values[i];
        data[i] = v.data ? v.data->data() : nullptr;
        lengths[i] = v.data ? static_cast<int>(v.data->size()) : 0;
        formats[i] = v.binary ? 1 : 0;
    }
    Result r(PQexecPrepared(conn, name.c_str(), static_cast<int>(n), data, lengths, formats, 0));
    const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return r;
    // A statement prepared before the tables it reads were changed: prepare it again once.
    const char* code = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    // Only that one: other refusals of the same code (a cross-database name) would be retried forever.
    const char* primary = r ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (code && std::strcmp(code, "0A000") == 0 && primary && std::strstr(primary, "cached plan") != nullptr) {
        const std::string stale = name; // name refers into the map entry erased next
        lastName_ = nullptr;
        for (auto i = prepared_.begin(); i != prepared_.end(); ++i)
            if (i->second == stale) {
                prepared_.erase(i);
                break;
            }
        Result d(PQexec(conn, ("DEALLOCATE " + stale).c_str()));
        if (PQtransactionStatus(conn) == PQTRANS_IDLE) return executeOnce(st, values);
        // Inside a transaction the caller undoes the statement first, then runs it again.
        fail(r.get(), "statement");
    }
    fail(r.get(), "statement");
}

Result Session::execute(const sql::Statement& st, const std::function<WireValue(const std::string&)>& valueOf) {
    if (!connected()) fail(nullptr, "statement");
    std::vector<WireValue> values;
    values.reserve(st.params.size());
    for (const auto& name : st.params)
        values.push_back(valueOf(name));
    return executeOnce(st, values);
}

namespace {

// A statement that reads only: its first word (after blanks and comments) is SELECT, WITH, VALUES,
// or a cursor's DECLARE, FETCH or CLOSE (a cursor holds no data-modifying WITH).
bool onlyReads(const std::string& text) {
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (text.compare(i, 2, "--") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) return false;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i);
            if (i == std::string::npos) return false;
            i += 2;
        } else {
            break;
        }
    }
    std::size_t j = i;
    while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])))
        ++j;
    std::string word = text.substr(i, j - i);
    for (auto& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "SELECT" || word == "WITH" || word == "VALUES" || word == "DECLARE" || word == "FETCH" ||
           word == "CLOSE";
}

} // namespace

Result Session::runPlain(const sql::Statement& st, const std::function<WireValue(const std::string&)>& valueOf) {
    Result r;
    if (inTransaction && !implicitTransaction_ && unit_ == 0 && !(unguardedReads_ && onlyReads(st.text))) {
        // The host's database undoes a failed statement alone; the transaction goes on.
        for (int attempt = 0;; ++attempt) {
            simple("SAVEPOINT fk_statement");
            try {
                r = execute(st, valueOf);
                break;
            } catch (const Error& e) {
                if (!connected()) throw;
                simple("ROLLBACK TO SAVEPOINT fk_statement");
                simple("RELEASE SAVEPOINT fk_statement");
                // A statement prepared before its tables changed, or one with a parameter of no
                // telling type, is prepared again.
                if (!retryable(e, attempt, st.params.size())) throw;
            } catch (...) {
                if (connected()) {
                    simple("ROLLBACK TO SAVEPOINT fk_statement");
                    simple("RELEASE SAVEPOINT fk_statement");
                }
                throw;
            }
        }
        simple("RELEASE SAVEPOINT fk_statement");
    } else {
        r = execute(st, valueOf);
    }
    const auto ts = PQtransactionStatus(conn);
    if (inTransaction && ts == PQTRANS_IDLE)
        transactionEndedByStatement();
    else if (!inTransaction && !implicitTransaction_ && ts == PQTRANS_INTRANS)
        inTransaction = true;
    return r;
}

std::string Session::newCursorName() {
    return prefix_ + "c" + std::to_string(++nextCursor_);
}

void Session::declareCursor(const std::string& cursor, const sql::Statement& st,
                            const std::function<WireValue(const std::string&)>& valueOf) {
    if (!connected()) fail(nullptr, "statement");
    sql::Statement declare{"DECLARE " + cursor + " NO SCROLL CURSOR WITH HOLD FOR " + st.text, st.params};
    runPlain(declare, valueOf);
}

Result Session::fetch(const std::string& cursor, int rows) {
    if (!connected()) fail(nullptr, "fetch");
    const sql::Statement st{"FETCH FORWARD " + std::to_string(rows) + " FROM " + cursor, {}};
    return runPlain(st, [](const std::string&) { return WireValue{}; });
}

void Session::closeCursor(const std::string& cursor) noexcept {
    if (!connected() || PQtransactionStatus(conn) == PQTRANS_INERROR) return;
    try {
        const sql::Statement st{"CLOSE " + cursor, {}};
        runPlain(st, [](const std::string&) { return WireValue{}; });
    } catch (...) {
        // gone with the transaction that declared it
    }
}

void Session::runSteps(const std::vector<sql::Step>& steps, const std::function<WireValue(const std::string&)>& valueOf,
                       Result& last, int depth) {
    for (const auto& step : steps) {
        switch (step.type) {
        case sql::Step::Type::Exec:
            last = execute(step.statement, valueOf);
            break;
        case sql::Step::Type::Commit:
        case sql::Step::Type::Rollback:
            simple(step.type == sql::Step::Type::Commit ? "COMMIT" : "ROLLBACK");
            ++commitsInBlock_;
            transactionEndedByStatement();
            // What follows in the block runs in a transaction of its own, ended with the block.
            simple("BEGIN");
            implicitTransaction_ = true;
            break;
        case sql::Step::Type::Block:
            if (!step.swallowErrors) {
                runSteps(step.steps, valueOf, last, depth + 1);
                break;
            }
            {
                const std::string sp = "fk_block_" + std::to_string(depth);
                const int commitsBefore = commitsInBlock_;
                simple("SAVEPOINT " + sp);
                try {
                    runSteps(step.steps, valueOf, last, depth + 1);
                    if (commitsInBlock_ == commitsBefore) simple("RELEASE SAVEPOINT " + sp);
                } catch (const Error& e) {
                    // A statement to be prepared again is no failure of the block: the block runs again.
                    if (e.connectionLost() || e.sqlState() == "42P18" || e.sqlState() == "0A000") throw;
                    if (commitsInBlock_ == commitsBefore) {
                        simple("ROLLBACK TO SAVEPOINT " + sp);
                        simple("RELEASE SAVEPOINT " + sp);
                    } else {
                        simple("ROLLBACK");
                        simple("BEGIN");
                    }
                }
            }
            break;
        }
    }
}

Result Session::run(const sql::Translation& tr, const std::function<WireValue(const std::string&)>& valueOf) {
    if (!connected()) fail(nullptr, "statement");
    switch (tr.kind) {
    case sql::Kind::Empty:
        return {};
    case sql::Kind::Commit:
        if (inTransaction) {
            commit();
            if (onTransactionEnded) onTransactionEnded();
        }
        return {};
    case sql::Kind::Rollback:
        if (inTransaction) {
            rollback();
            if (onTransactionEnded) onTransactionEnded();
        }
        return {};
    case sql::Kind::Ddl:
        // The host's database commits before a definition statement.
        if (inTransaction) {
            simple("COMMIT");
            transactionEndedByStatement();
        }
        return runPlain(tr.statement, valueOf);
    case sql::Kind::Plain:
        return runPlain(tr.statement, valueOf);
    case sql::Kind::Block:
        break;
    }

    // The common block, one statement and perhaps a COMMIT after it, needs no transaction around it:
    // the statement is atomic by itself (one round trip instead of three for each committed insert).
    const sql::Step* single = nullptr;
    bool commitAfter = false;
    if (tr.steps.size() == 1 && !tr.steps[0].swallowErrors && !implicitTransaction_) {
        const auto& steps = tr.steps[0].steps;
        if (steps.size() == 1 && steps[0].type == sql::Step::Type::Exec) single = &steps[0];
        if (steps.size() == 2 && steps[0].type == sql::Step::Type::Exec && steps[1].type == sql::Step::Type::Commit) {
            single = &steps[0];
            commitAfter = true;
        }
    }
    if (single) {
        Result r = runPlain(single->statement, valueOf);
        if (commitAfter && inTransaction) {
            commit();
            if (onTransactionEnded) onTransactionEnded();
        }
        return r;
    }

    for (int attempt = 0;; ++attempt) {
        try {
            return runBlock(tr, valueOf);
        } catch (const Error& e) {
            // Undone as a whole unless it had committed: then run again as well.
            if (!connected() || commitsInBlock_ > 0 || !retryable(e, attempt, kMaxRetries)) throw;
        }
    }
}

Result Session::runBlock(const sql::Translation& tr, const std::function<WireValue(const std::string&)>& valueOf) {
    // A block is one statement: all of it or none of it, up to a COMMIT it holds.
    Result last;
    const bool outerImplicit = implicitTransaction_;
    const bool outer = inTransaction || outerImplicit;
    commitsInBlock_ = 0;
    if (outer) {
        simple("SAVEPOINT fk_block");
    } else {
        simple("BEGIN");
        implicitTransaction_ = true;
    }
    try {
        runSteps(tr.steps, valueOf, last, 0);
    } catch (...) {
        if (connected()) {
            if (outer && commitsInBlock_ == 0) {
                simple("ROLLBACK TO SAVEPOINT fk_block");
                simple("RELEASE SAVEPOINT fk_block");
            } else {
                simple("ROLLBACK");
                implicitTransaction_ = false;
            }
        }
        throw;
    }
    if (!outer || (commitsInBlock_ > 0 && !outerImplicit)) {
        implicitTransaction_ = false;
        simple("COMMIT");
    } else if (commitsInBlock_ == 0) {
        simple("RELEASE SAVEPOINT fk_block");
    }
    return last;
}

void Session::atomically(const std::function<void()>& body) {
    // Everything is undone on failure, so a statement that needs preparing again may run the whole again.
    for (int attempt = 0;; ++attempt) {
        try {
            atomicallyOnce(body);
            return;
        } catch (const Error& e) {
            if (!connected() || !retryable(e, attempt, kMaxRetries)) throw;
        }
    }
}

void Session::atomicallyOnce(const std::function<void()>& body) {
    if (!connected()) fail(nullptr, "statement");
    if (inTransaction || implicitTransaction_) {
        simple("SAVEPOINT fk_unit");
        ++unit_;
        try {
            body();
        } catch (...) {
            --unit_;
            if (connected()) {
                simple("ROLLBACK TO SAVEPOINT fk_unit");
                simple("RELEASE SAVEPOINT fk_unit");
            }
            throw;
        }
        --unit_;
        simple("RELEASE SAVEPOINT fk_unit");
        return;
    }
    simple("BEGIN");
    implicitTransaction_ = true;
    try {
        body();
    } catch (...) {
        implicitTransaction_ = false;
        if (connected()) simple("ROLLBACK");
        throw;
    }
    implicitTransaction_ = false;
    simple("COMMIT");
}

} // namespace db
