#pragma once

#include "platform/db/Database.h"

namespace db {

// A transaction for the span of a block: it begins one, or joins the one already open. Leaving the
// block without commit() (an exception on the way) rolls back the transaction it began; a guard that
// joined leaves the transaction to whoever began it, so nested guards commit once, at the outermost.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Commits the transaction this guard began (a joined guard commits nothing); once only.
    void commit();
    // This guard began the transaction.
    bool owner() const { return owner_; }

private:
    Database& database_;
    bool owner_ = false;
    bool committed_ = false;
};

} // namespace db
