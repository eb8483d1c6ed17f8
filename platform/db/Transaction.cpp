#include "platform/db/Transaction.h"

namespace db {

Transaction::Transaction(Database& database) : database_(database) {
    if (!database_.InTransaction()) {
        database_.StartTransaction();
        owner_ = true;
    }
}

Transaction::~Transaction() {
    if (!owner_ || committed_ || !database_.InTransaction()) return;
    try {
        database_.Rollback();
    } catch (const Error&) {
        // the failure already travelling is the one to report; the server ends the transaction anyway
    }
}

void Transaction::commit() {
    if (committed_) throw Error("The transaction of this block was already committed");
    committed_ = true;
    if (owner_) database_.Commit();
}

} // namespace db
