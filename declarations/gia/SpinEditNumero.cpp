#include "declarations/gia/SpinEditNumero.h"

#include <charconv>

TSpinEditNumero::TSpinEditNumero(QWidget* parent, std::string_view name, int digits, int minValue, int maxValue)
    : ui::Edit(parent, name), digits_(digits), min_(minValue), max_(maxValue) {
    SetClassName("TcxSpinEdit");
    // A key the handlers turned into a blank is refused here, as the numeric box refuses it.
    SetNumbersOnly(true);
    SetAlignment(ui::Alignment::Right);
}

int TSpinEditNumero::Value() const {
    const std::string t = Text();
    int v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

void TSpinEditNumero::SetValue(int value) {
    std::string t = std::to_string(value);
    if (static_cast<int>(t.size()) < digits_) t.insert(0, digits_ - t.size(), '0');
    SetText(t);
}

void TSpinEditNumero::DoExit() {
    ui::Edit::DoExit();
    bool error = Value() < min_ || Value() > max_;
    ui::call(OnValidate, this, error);
}
