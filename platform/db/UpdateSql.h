#pragma once

#include "platform/db/SqlText.h"

namespace db {

enum class UpdateKind { Modify, Insert, Delete };

// The statements that write a cached-updates query's changes back: one per kind of change. In them
// :FIELD is the row's new value of FIELD and :OLD_FIELD the value it had when read. A text that holds
// only comments (or nothing) writes nothing: a query whose three texts are such keeps its rows in memory.
class UpdateSql {
public:
    SqlText ModifySQL;
    SqlText InsertSQL;
    SqlText DeleteSQL;

    SqlText& SQL(UpdateKind kind) {
        return kind == UpdateKind::Modify ? ModifySQL : kind == UpdateKind::Insert ? InsertSQL : DeleteSQL;
    }
    const SqlText& SQL(UpdateKind kind) const {
        return kind == UpdateKind::Modify ? ModifySQL : kind == UpdateKind::Insert ? InsertSQL : DeleteSQL;
    }
};

} // namespace db
