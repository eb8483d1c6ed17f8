#include "platform/i18n/Table.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <cctype>

namespace i18n {

const std::string& Entry::textOrPortuguese(Language language) const {
    const std::string& t = text(language);
    return t.empty() ? texts[0] : t;
}

Table::Table(std::string name, Dispatcher& dispatcher) : name_(std::move(name)), dispatcher_(&dispatcher) {}

Table& Table::Add(std::string_view component, std::string_view property, std::string_view pt, std::string_view es,
                  std::string_view en) {
    Entry e{std::string(component), std::string(property), {std::string(pt), std::string(es), std::string(en)}};
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) {
        return text::SameText(x.component, component) && text::SameText(x.property, property);
    });
    if (it != entries_.end())
        *it = std::move(e);
    else
        entries_.push_back(std::move(e));
    return *this;
}

Table& Table::Add(std::initializer_list<std::string_view> components, std::string_view property, std::string_view pt,
                  std::string_view es, std::string_view en) {
    for (auto c : components)
        Add(c, property, pt, es, en);
    return *this;
}

const Entry* Table::Find(std::string_view component, std::string_view property) const {
    for (const auto& e : entries_)
        if (text::SameText(e.component, component) && text::SameText(e.property, property)) return &e;
    return nullptr;
}

std::string Table::Text(std::string_view component, std::string_view property) const {
    return Text(component, property, language());
}

std::string Table::Text(std::string_view component, std::string_view property, Language language) const {
    const Entry* e = Find(component, property);
    return e ? e->textOrPortuguese(language) : std::string();
}

} // namespace i18n
