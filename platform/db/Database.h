#pragma once

#include "platform/db/Error.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct pg_conn PGconn;

namespace db {

class Query;
class Session;

// The database component: one connection that every query naming it shares. It either opens its own
// connection from its parameter lines (and then runs AfterConnect) or adopts a connection the host has
// already opened (and runs nothing). Outside a transaction every statement commits at once; inside one
// a failed statement is undone alone and the transaction goes on, as the host's database did.
class Database {
public:
    explicit Database(std::string databaseName = "Data_Base");
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Queries find their database by this name, without regard to case.
    const std::string& DatabaseName() const { return name_; }
    static Database* Find(std::string_view databaseName);

    // "NAME=value" lines. For an own connection: SERVER NAME (a database name or a whole libpq
    // connection string), USER NAME, PASSWORD, and HOST and PORT when given; other lines are kept for
    // whoever reads them (DEFAULT COMPANY...).
    std::vector<std::string> Params;
    // The value of the line NAME=value (name without regard to case), "" when there is none.
    std::string ParamValue(std::string_view name) const;

    // Runs after an own connection is made; a failure closes the connection again and travels on.
    std::function<void(Database&)> AfterConnect;
    // Told when a statement or block committed (or rolled back) by itself the transaction that
    // StartTransaction had begun.
    std::function<void(Database&)> OnTransactionEnded;

    void Open();
    // Takes over the host's open connection, which stays the host's to close; open datasets are closed first.
    // From then on the database never opens a connection of its own: when the host's is lost, Open
    // raises "A conexão com o banco de dados foi perdida." instead of connecting somewhere else.
    void Adopt(PGconn* handle);
    bool Connected() const;
    // Closes every dataset and lets the connection go (an own one is closed).
    void Close();
    void CloseDataSets();
    // The open connection, or null.
    PGconn* Handle() const;

    // One level only: starting a second one raises. Commit and Rollback without a transaction do nothing.
    void StartTransaction();
    // A transaction whose reads all see the database as it stood at its first statement (a file
    // written from many queries reads one state of the data).
    void StartRepeatableReadTransaction();
    // The same, for a caller that rolls back on any failure: its reads skip the savepoint each
    // statement of a transaction otherwise gets, so a failed read ends the transaction in error.
    void StartRepeatableReadTransactionUnguarded();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs SQL text without parameters through the same path as a query's ExecSQL.
    void Execute(std::string_view sql);

    int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
    Query& DataSets(int index) const { return *dataSets_.at(index); }

    // The layer's connection state; used by Query.
    Session& session();

private:
    friend class Query;
    void attach(Query& q);
    void detach(Query& q);
    void transactionEnded();

    std::string name_;
    std::vector<Query*> dataSets_;
    std::unique_ptr<Session> session_;
    bool adopted_ = false; // once given the host's connection, never one of its own
};

} // namespace db
