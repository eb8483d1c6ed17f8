#pragma once

// The month and year boxes of the GIA form: a whole number shown with a fixed number of digits
// ("03", "2024"), typed as text. Only digits are taken; the box's own handlers limit the length and
// complete a short year. Leaving the box runs the validation event, which is told whether the
// value lies outside the box's range.

#include "platform/ui/StdControls.h"

#include <functional>

class TSpinEditNumero : public ui::Edit {
public:
    TSpinEditNumero(QWidget* parent, std::string_view name, int digits, int minValue, int maxValue);

    // The number the text holds; 0 when it holds none.
    int Value() const;
    // Shows the value with the box's digits.
    void SetValue(int value);
    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }

    // Runs when the box is left, after OnExit: Error is true when the value lies outside the range.
    std::function<void(ui::Object* Sender, bool& Error)> OnValidate;

    void DoExit() override;

private:
    int digits_;
    int min_;
    int max_;
};
