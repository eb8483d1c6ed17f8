#pragma once
// Applies a translation table to a form: each row names a component of the form and a text
// property; the component shows the text of the table's active language, now and whenever the
// language changes. A row whose component is the form's class (or name) sets the form's caption.
#include "platform/i18n/Table.h"

#include <string>
#include <vector>

namespace ui {

class Form;
class Object;

class Translator {
public:
    Translator(Form& form, const i18n::Table& table);
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Sets the texts of the active language.
    void Apply();

private:
    struct Target {
        std::string component;
        std::string property;
    };
    Object* find(const std::string& component) const;

    Form& form_;
    const i18n::Table& table_;
    std::vector<Target> targets_;
    int listener_ = 0;
};

} // namespace ui
