#include "platform/i18n/Localizer.h"

#include "platform/text/Cp1252.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace i18n {

namespace {

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

bool isUtf8(std::string_view bytes) {
    try {
        size_t pos = 0;
        while (pos < bytes.size())
            text::decodeUtf8(bytes, pos);
        return true;
    } catch (const text::EncodingError&) {
        return false;
    }
}

} // namespace

void Localizer::LoadFromFile(const std::string& path) {
    active_ = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + path + "\"");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string content = ss.str();
    if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
    if (!isUtf8(content)) content = text::fromCp1252(content);

    std::vector<Section> sections;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t.front() == '[' && t.back() == ']') {
            sections.push_back({trim(std::string_view(t).substr(1, t.size() - 2)), {}});
            continue;
        }
        const auto eq = t.find('=');
        if (eq == std::string::npos || sections.empty()) continue;
        sections.back().values.emplace_back(trim(std::string_view(t).substr(0, eq)),
                                            trim(std::string_view(t).substr(eq + 1)));
    }
    sections_ = std::move(sections);
    SetLanguageIndex(index_);
}

std::string Localizer::LanguageName(int index) const {
    if (index < 0 || index >= LanguageCount()) return {};
    return sections_[static_cast<size_t>(index)].name;
}

void Localizer::SetLanguageIndex(int index) {
    index_ = sections_.empty() ? 0 : std::clamp(index, 0, LanguageCount() - 1);
}

std::string Localizer::Text(std::string_view id, std::string_view fallback) const {
    if (!active_ || sections_.empty()) return std::string(fallback);
    for (const auto& [key, value] : sections_[static_cast<size_t>(index_)].values)
        if (key == id) return value;
    return std::string(fallback);
}

Localizer& Localizer::Main() {
    static Localizer main;
    return main;
}

} // namespace i18n
