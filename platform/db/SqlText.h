#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// SQL text held as lines, like the host's string lists: editable at any time; the owner is told of
// every change (a query closes and re-reads its parameters).
class SqlText {
public:
    SqlText() = default;
    SqlText(const SqlText&) = delete;
    SqlText& operator=(const SqlText&) = delete;

    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const;
    const std::vector<std::string>& Lines() const { return lines_; }
    // The lines joined with "\n" (no line break after the last one).
    std::string Text() const;
    bool Empty() const { return lines_.empty(); }
    int IndexOf(std::string_view line) const;

    void Add(std::string line);
    void Insert(int index, std::string line);
    void Set(int index, std::string line);
    void Delete(int index);
    void Clear();
    // Splits at "\r\n", "\n" or "\r"; a final line break adds no empty line.
    void SetText(std::string_view text);
    SqlText& operator=(std::string_view text) {
        SetText(text);
        return *this;
    }
    void Assign(const std::vector<std::string>& lines);

    // Set by the owner; called after each change.
    std::function<void()> OnChange;

private:
    void changed();
    std::vector<std::string> lines_;
};

} // namespace db
