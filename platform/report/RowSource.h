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
    virtual void next() = 0;
    // True past the last row, and for a source without rows.
    virtual bool eof() const = 0;
    virtual bool hasField(std::string_view name) const = 0;
    // The current row's value; throws ReportError for a field the source does not have.
    virtual Value value(std::string_view name) const = 0;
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
    void clear() { rows_.clear(), current_ = 0; }
    std::size_t size() const { return rows_.size(); }

    void first() override { current_ = 0; }
    void next() override {
        if (current_ < rows_.size()) ++current_;
    }
    bool eof() const override { return current_ >= rows_.size(); }
    bool hasField(std::string_view name) const override { return indexOf(name) >= 0; }
    Value value(std::string_view name) const override;
    std::string sourceName() const override { return name_; }

private:
    int indexOf(std::string_view name) const;
    std::vector<std::string> fields_;
    std::vector<std::vector<Value>> rows_;
    std::size_t current_ = 0;
    std::string name_;
};

bool sameFieldName(std::string_view a, std::string_view b);

} // namespace report
