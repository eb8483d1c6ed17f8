#pragma once

// The rows of a database query for a report: the layout walks the query itself, so the report
// prints what the query holds, in its order.

#include "platform/report/RowSource.h"

#include "platform/db/Query.h"

namespace report {

class QueryRows : public RowSource {
public:
    explicit QueryRows(db::Query& query) : query_(&query) {}

    // Opens a closed query first, as the report library's pipelines did. The grids on the query are
    // not told of each row the report walks; finished() puts the query back on its row.
    // A forward-only query is opened again at first(), and the row before the current one is kept
    // here, so prior() (a group footer printed with its group's last row) works on it too.
    void first() override;
    void finished() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    bool hasField(std::string_view name) const override;
    // Exact decimals stay decimal text; a float column passes through its shortest exact text.
    Value value(std::string_view name) const override;
    std::string sourceName() const override;

    db::Query& query() const { return *query_; }

private:
    const db::Variant& current(const db::Field& field) const;

    db::Query* query_;
    bool walking_ = false;
    db::Bookmark start_;
    std::vector<db::Variant> previous_; // forward-only: the row before the current one
    bool hasPrevious_ = false;
    bool behind_ = false; // forward-only: prior() went back to previous_
};

} // namespace report
