#pragma once
// A translation table of a window (the TsiLang component of a form): texts in Portuguese, Spanish
// and English keyed by component name and property. The texts of the active language of the
// table's dispatcher are the ones shown; an empty cell falls back to the Portuguese text, which is
// the text the window carries as written.
#include "platform/i18n/Language.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// The properties the tables of the system translate. A table may hold any other property name too
// ("Items", "DisplayLabel"); the UI layer applies those it knows.
namespace property {
inline constexpr std::string_view Caption = "Caption"; // captions, and a form's own caption under its class name
inline constexpr std::string_view Hint = "Hint";
inline constexpr std::string_view String = "String"; // message texts of the window's code (IDS_0, IDS_1 ...)
inline constexpr std::string_view Dialog = "Dialog"; // message-dialog titles and buttons (Warning, Yes ...)
} // namespace property

struct Entry {
    std::string component;
    std::string property;
    std::array<std::string, LanguageCount> texts; // Portuguese, Spanish, English; "" is an empty cell

    const std::string& text(Language language) const { return texts[static_cast<size_t>(columnOf(language))]; }
    // The language's text, or the Portuguese one when that cell is empty.
    const std::string& textOrPortuguese(Language language) const;
};

class Table {
public:
    explicit Table(std::string name, Dispatcher& dispatcher = Dispatcher::Main());

    const std::string& Name() const { return name_; }
    Dispatcher& dispatcher() const { return *dispatcher_; }
    Language language() const { return dispatcher_->language(); }

    // One row; a later row of the same key replaces the earlier one.
    Table& Add(std::string_view component, std::string_view property, std::string_view pt, std::string_view es,
               std::string_view en);
    // The same texts for several components ("B_Novo", "Novo1").
    Table& Add(std::initializer_list<std::string_view> components, std::string_view property, std::string_view pt,
               std::string_view es, std::string_view en);

    Table& Caption(std::initializer_list<std::string_view> components, std::string_view pt, std::string_view es,
                   std::string_view en) {
        return Add(components, property::Caption, pt, es, en);
    }
    Table& Hint(std::initializer_list<std::string_view> components, std::string_view pt, std::string_view es,
                std::string_view en) {
        return Add(components, property::Hint, pt, es, en);
    }
    Table& String(std::string_view id, std::string_view pt, std::string_view es, std::string_view en) {
        return Add(id, property::String, pt, es, en);
    }
    Table& Dialog(std::string_view id, std::string_view pt, std::string_view es, std::string_view en) {
        return Add(id, property::Dialog, pt, es, en);
    }

    // Component names and ids compare without regard to case, as the platform's names do.
    const Entry* Find(std::string_view component, std::string_view property) const;
    bool Has(std::string_view component, std::string_view property) const { return Find(component, property); }

    // The text of the active language (the Portuguese one for an empty cell); "" when there is no such row.
    std::string Text(std::string_view component, std::string_view property) const;
    std::string Text(std::string_view component, std::string_view property, Language language) const;
    // A message text of the window's code (its IDS_n string) in the active language.
    std::string GetText(std::string_view id) const { return Text(id, property::String); }

    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::string name_;
    Dispatcher* dispatcher_;
    std::vector<Entry> entries_;
};

} // namespace i18n
