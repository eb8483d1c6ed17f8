#include "platform/report/RowSource.h"
#include "platform/text/Strings.h"

#include <cctype>

namespace report {

bool sameFieldName(std::string_view a, std::string_view b) {
    return text::SameText(a, b);
}

MemoryRows::MemoryRows(std::vector<std::string> fieldNames, std::string name)
    : fields_(std::move(fieldNames)), name_(std::move(name)) {}

MemoryRows& MemoryRows::add(std::vector<Value> row) {
    if (row.size() != fields_.size())
        throw ReportError(name_ + ": linha com " + std::to_string(row.size()) + " valores para " +
                          std::to_string(fields_.size()) + " campos");
    rows_.push_back(std::move(row));
    return *this;
}

int MemoryRows::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (sameFieldName(fields_[i], name)) return static_cast<int>(i);
    return -1;
}

Value MemoryRows::value(std::string_view name) const {
    int i = indexOf(name);
    if (i < 0) throw ReportError(name_ + ": campo \"" + std::string(name) + "\" não encontrado");
    if (rows_.empty()) return Value::null();
    return rows_[current_][static_cast<std::size_t>(i)];
}

} // namespace report
