#include "platform/db/Database.h"

#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <cctype>

namespace db {

namespace {

std::vector<Database*>& registry() {
    static std::vector<Database*> all;
    return all;
}

} // namespace

Database::Database(std::string databaseName) : name_(std::move(databaseName)), session_(std::make_unique<Session>()) {
    session_->onTransactionEnded = [this] { transactionEnded(); };
    registry().push_back(this);
}

Database::~Database() {
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    for (auto* q : dataSets_) {
        q->closeSilently();
        q->database_ = nullptr;
    }
    dataSets_.clear();
    // An adopted connection goes back to the host without a transaction of ours left open.
    if (session_->connected() && session_->inTransaction) {
        try {
            session_->rollback();
        } catch (const Error&) {
            // the connection is going away anyway
        }
    }
}

Database* Database::Find(std::string_view databaseName) {
    const auto wanted = text::UpperCase(databaseName);
    for (auto* d : registry())
        if (text::UpperCase(d->name_) == wanted) return d;
    return nullptr;
}

std::string Database::ParamValue(std::string_view name) const {
    const auto wanted = text::UpperCase(text::Trim(name));
    for (const auto& line : Params) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (text::UpperCase(text::Trim(std::string_view(line).substr(0, eq))) == wanted) return line.substr(eq + 1);
    }
    return {};
}

void Database::Open() {
    if (Connected()) return;
    // A connection the host handed over is never replaced by one of our own: its parameter lines name
    // no server, so a new connection would reach whatever server the client library defaults to.
    if (adopted_)
        throw Error(MensagemConexaoPerdida, "08006",
                    "the connection handed over by the host is gone; no other connection is opened");
    std::vector<std::string> keys, values;
    auto add = [&](const char* key, const std::string& value) {
        if (value.empty()) return;
        keys.emplace_back(key);
        values.push_back(value);
    };
    add("dbname", text::Trim(ParamValue("SERVER NAME")));
    add("user", text::Trim(ParamValue("USER NAME")));
    add("password", ParamValue("PASSWORD"));
    add("host", text::Trim(ParamValue("HOST")));
    add("port", text::Trim(ParamValue("PORT")));
    add("application_name", "fiskel");
    session_->open(keys, values);
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            CloseDataSets();
            session_->close();
            throw;
        }
    }
}

void Database::Adopt(PGconn* handle) {
    CloseDataSets();
    session_->adopt(handle);
    adopted_ = true;
}

bool Database::Connected() const {
    return session_->connected();
}

void Database::Close() {
    CloseDataSets();
    if (session_->connected() && session_->inTransaction) {
        try {
            session_->rollback();
        } catch (const Error&) {
            // closing anyway
        }
    }
    session_->close();
}

void Database::CloseDataSets() {
    const auto copy = dataSets_;
    for (auto* q : copy)
        q->Close();
}

PGconn* Database::Handle() const {
    return session_->connected() ? session_->conn : nullptr;
}

void Database::StartTransaction() {
    if (!Connected()) Open();
    session_->begin();
}

void Database::StartRepeatableReadTransaction() {
    if (!Connected()) Open();
    session_->begin("BEGIN ISOLATION LEVEL REPEATABLE READ");
}

void Database::StartRepeatableReadTransactionUnguarded() {
    if (!Connected()) Open();
    session_->begin("BEGIN ISOLATION LEVEL REPEATABLE READ", true);
}

void Database::Commit() {
    session_->commit();
}

void Database::Rollback() {
    session_->rollback();
}

bool Database::InTransaction() const {
    return session_->inTransaction;
}

void Database::Execute(std::string_view sqlText) {
    if (!Connected()) Open();
    const auto tr = sql::translate(sqlText);
    if (!tr.params.empty()) throw Error("No value for parameter '" + tr.params.front() + "'");
    session_->run(tr,
                  [](const std::string& name) -> WireValue { throw Error("No value for parameter '" + name + "'"); });
}

Session& Database::session() {
    return *session_;
}

void Database::attach(Query& q) {
    if (std::find(dataSets_.begin(), dataSets_.end(), &q) == dataSets_.end()) dataSets_.push_back(&q);
}

void Database::detach(Query& q) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), &q), dataSets_.end());
}

void Database::transactionEnded() {
    if (OnTransactionEnded) OnTransactionEnded(*this);
}

} // namespace db
