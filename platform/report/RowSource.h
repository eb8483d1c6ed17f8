#pragma once

// Where a report's rows come from. The layout only walks rows and reads fields by name, so a
// report runs the same over a database query (QueryRows) or rows built in memory (MemoryRows).

#include "platform/report/Value.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace report {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual void first() = 0;
    // On the last row, next() sets eof and stays on that row, whose values stay readable.
    virtual void next() = 0;
    // One row back, clearing eof (used to print a group's footer with its last row).
    virtual void prior() = 0;
    // True after next() on the last row, and for a source without rows.
    virtual bool eof() const = 0;
    virtual bool hasField(std::string_view name) const = 0;
    // The current row's value; throws ReportError for a field the source does not have.
    virtual Value value(std::string_view name) const = 0;
    // The layout is done with the rows (also when it failed): a source over live data puts its
    // cursor back where it was before first().
    virtual void finished() {}
    // For messages: which data a report was reading.
    virtual std::string sourceName() const { return {}; }
};

// Rows held in memory; field names match without regard to letter case, as database columns do.
class MemoryRows : public RowSource {
public:
    explicit MemoryRows(std::vector<std::string> fieldNames, std::string name = "rows");
    // One value per field, in field order; throws ReportError on a wrong count.
    MemoryRows& add(std::vector<Value> row);
    MemoryRows& add(std::initializer_list<Value> row) { return add(std::vector<Value>(row)); }
    void clear() { rows_.clear(), current_ = 0, eof_ = true; }
    std::size_t size() const { return rows_.size(); }

    void first() override {
        current_ = 0;
        eof_ = rows_.empty();
    }
    void next() override {
        if (current_ + 1 < rows_.size())
            ++current_;
        else
            eof_ = true;
    }
    void prior() override {
        if (current_ > 0) --current_;
        eof_ = rows_.empty();
    }
    bool eof() const override { return eof_; }
    bool hasField(std::string_view name) const override { return indexOf(name) >= 0; }
    Value value(std::string_view name) const override;
    std::string sourceName() const override { return name_; }

private:
    int indexOf(std::string_view name) const;
    std::vector<std::string> fields_;
    std::vector<std::vector<Value>> rows_;
    std::size_t current_ = 0;
    bool eof_ = true;
    std::string name_;
};

bool sameFieldName(std::string_view a, std::string_view b);

} // namespace report
