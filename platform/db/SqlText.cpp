#include "platform/db/SqlText.h"

#include "platform/db/Error.h"

namespace db {

const std::string& SqlText::operator[](int index) const {
    if (index < 0 || index >= Count()) throw Error("List index out of bounds (" + std::to_string(index) + ")");
    return lines_[static_cast<size_t>(index)];
}

std::string SqlText::Text() const {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i) out += '\n';
        out += lines_[i];
    }
    return out;
}

int SqlText::IndexOf(std::string_view line) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i] == line) return static_cast<int>(i);
    return -1;
}

void SqlText::Add(std::string line) {
    lines_.push_back(std::move(line));
    changed();
}

void SqlText::Insert(int index, std::string line) {
    if (index < 0 || index > Count()) throw Error("List index out of bounds (" + std::to_string(index) + ")");
    lines_.insert(lines_.begin() + index, std::move(line));
    changed();
}

void SqlText::Set(int index, std::string line) {
    (void)operator[](index);
    lines_[static_cast<size_t>(index)] = std::move(line);
    changed();
}

void SqlText::Delete(int index) {
    (void)operator[](index);
    lines_.erase(lines_.begin() + index);
    changed();
}

void SqlText::Clear() {
    lines_.clear();
    changed();
}

void SqlText::SetText(std::string_view text) {
    lines_.clear();
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines_.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines_.push_back(std::move(line));
    changed();
}

void SqlText::Assign(const std::vector<std::string>& lines) {
    lines_ = lines;
    changed();
}

void SqlText::changed() {
    if (OnChange) OnChange();
}

} // namespace db
