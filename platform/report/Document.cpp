#include "platform/report/Document.h"

#include <algorithm>
#include <cmath>

namespace report {

const Item* Page::find(std::string_view name) const {
    for (auto& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

std::vector<const Item*> Page::findAll(std::string_view name) const {
    std::vector<const Item*> out;
    for (auto& item : items)
        if (item.name == name) out.push_back(&item);
    return out;
}

std::vector<std::string> Page::lines() const {
    std::vector<const Item*> texts;
    for (auto& item : items)
        if (item.kind == Item::Kind::Text && !item.text.empty()) texts.push_back(&item);
    std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->rect.top() < b->rect.top(); });
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < texts.size()) {
        double top = texts[i]->rect.top();
        std::size_t j = i;
        while (j < texts.size() && std::abs(texts[j]->rect.top() - top) <= 2)
            ++j;
        std::vector<const Item*> line(texts.begin() + static_cast<long>(i), texts.begin() + static_cast<long>(j));
        std::stable_sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->rect.left() < b->rect.left(); });
        std::string joined;
        for (auto* t : line)
            joined += (joined.empty() ? "" : " ") + t->text;
        out.push_back(joined);
        i = j;
    }
    return out;
}

std::vector<std::string> Document::lines() const {
    std::vector<std::string> out;
    for (auto& p : pages) {
        auto l = p.lines();
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

} // namespace report
