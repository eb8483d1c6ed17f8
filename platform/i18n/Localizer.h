#pragma once
// The grid and editor localiser (the data module's cxLocalizer): built-in texts of the grids read
// from an INI file with one section per language. Inactive until a file is loaded and it is made
// active; an inactive localiser, or one whose language lacks a text, gives the caller's own text.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace i18n {

class Localizer {
public:
    // Reads the file (UTF-8, or the Windows code page when it is not UTF-8) and deactivates the
    // localiser first; throws std::runtime_error when the file cannot be read.
    void LoadFromFile(const std::string& path);
    int LanguageCount() const { return static_cast<int>(sections_.size()); }
    std::string LanguageName(int index) const;

    // Clamped to the languages the file holds.
    void SetLanguageIndex(int index);
    int LanguageIndex() const { return index_; }

    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active && !sections_.empty(); }

    std::string Text(std::string_view id, std::string_view fallback) const;

    // The plug-in's one localiser.
    static Localizer& Main();

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
    };
    std::vector<Section> sections_;
    int index_ = 0;
    bool active_ = false;
};

} // namespace i18n
