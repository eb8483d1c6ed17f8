#include "platform/ui/Translation.h"

#include "platform/text/Strings.h"
#include "platform/ui/Form.h"

#include <cctype>

namespace ui {

Translator::Translator(Form& form, const i18n::Table& table) : form_(form), table_(table) {
    // Only rows whose component still carries the table's Portuguese text take part: a descendant
    // that relabelled an inherited component keeps its own text in every language.
    for (const auto& e : table_.Entries()) {
        if (e.property == i18n::property::String || e.property == i18n::property::Dialog) continue;
        Object* o = find(e.component);
        if (!o) continue;
        const auto current = o->TextProperty(e.property);
        if (!current || *current != e.texts[0]) continue;
        targets_.push_back({e.component, e.property});
    }
    listener_ = table_.dispatcher().AddListener([this](i18n::Language) { Apply(); });
    Apply();
}

Translator::~Translator() {
    table_.dispatcher().RemoveListener(listener_);
}

Object* Translator::find(const std::string& component) const {
    if (text::SameText(component, form_.ClassName()) || text::SameText(component, form_.Name())) return &form_;
    return form_.FindComponent(component);
}

void Translator::Apply() {
    const auto language = table_.language();
    for (const auto& t : targets_)
        if (Object* o = find(t.component))
            o->SetTextProperty(t.property, table_.Text(t.component, t.property, language));
}

} // namespace ui
