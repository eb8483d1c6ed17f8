#pragma once

// A single-line edit for one decimal number: a fixed number of decimals, only keys that can make a
// number, the minus key toggling the sign, thousands separators shown while the box does not have
// the focus, and a range that keeps the focus while the value lies outside it.

#include "platform/ui/Control.h"
#include "platform/ui/Types.h"

#include <QLineEdit>

#include <string>
#include <string_view>

class QWidget;

namespace ui {

// The platform's TNumEdit.
class NumEdit : public QLineEdit, public Control {
public:
    // The workstation's separators (pt-BR).
    static constexpr char DecimalSeparator = ',';
    static constexpr char ThousandSeparator = '.';

    NumEdit(QWidget* parent, std::string_view name);

    ui::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(ui::Alignment alignment);
    int Decimals() const { return FDecimals; }
    // Shows the current value again with the new number of decimals.
    void SetDecimals(int decimals);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool show);

    // Both 0: no range.
    double MaxValue = 0;
    double MinValue = 0;
    // Called instead of the beep when the value is out of range on leaving.
    ui::NotifyEvent OnOutOfRange;
    ui::NotifyEvent OnChange;

    // The number the text holds: its digits and first decimal separator, negative when the text
    // begins with "-"; separators of thousands are ignored, so a painted text reads back the same.
    double Value() const;
    void SetValue(double value);

    std::string Text() const { return text().toStdString(); }
    void SetText(std::string_view text);

    // What the box shows while it does not have the focus.
    std::string DisplayText() const;

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    void DoEnter() override;
    void DoExit() override;
    bool AllowExit() override;

protected:
    bool keyPress(char32_t& key) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    std::string fixedText(double value) const;
    bool wholeTextSelected() const;
    // The text fits the box without scrolling.
    bool cabe(const QString& texto) const;
    void beep();

    ui::Alignment FAlignment = ui::Alignment::Right;
    int FDecimals = 2;
    bool FShowSeparator = true;
    bool clickFocus_ = false;
};

} // namespace ui
