#pragma once

// The rows of a database query for a report: the layout walks the query itself, so the report
// prints what the query holds, in its order.

#include "platform/report/RowSource.h"

namespace db {
class Query;
}

namespace report {

class QueryRows : public RowSource {
public:
    explicit QueryRows(db::Query& query) : query_(&query) {}

    // Opens a closed query first, as the report library's pipelines did.
    void first() override;
    void next() override;
    bool eof() const override;
    bool hasField(std::string_view name) const override;
    // Exact decimals stay decimal text; a float column passes through its shortest exact text.
    Value value(std::string_view name) const override;
    std::string sourceName() const override;

    db::Query& query() const { return *query_; }

private:
    db::Query* query_;
};

} // namespace report
