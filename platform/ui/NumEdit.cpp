#include "platform/ui/NumEdit.h"

#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QFocusEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

Qt::Alignment qtAlignment(ui::Alignment alignment) {
    switch (alignment) {
    case ui::Alignment::Left:
        return Qt::AlignLeft;
    case ui::Alignment::Center:
        return Qt::AlignHCenter;
    case ui::Alignment::Right:
        break;
    }
    return Qt::AlignRight;
}

bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

// Characters of the keyboard's copy, paste and cut (Ctrl+C, Ctrl+V, Ctrl+X).
constexpr char32_t CtrlC = 3, CtrlV = 22, CtrlX = 24, Backspace = 8;

} // namespace

namespace ui {

NumEdit::NumEdit(QWidget* parent, std::string_view name)
    : QLineEdit(parent), ui::Control(this, "TNumEdit", ui::Kind::Edit, name) {
    setAlignment(qtAlignment(FAlignment) | Qt::AlignVCenter);
    setText(QString::fromStdString(fixedText(0)));
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { ui::dispatchEvent(this, OnChange, this); });
}

void NumEdit::SetAlignment(ui::Alignment alignment) {
    FAlignment = alignment;
    setAlignment(qtAlignment(alignment) | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
    update();
}

void NumEdit::SetDecimals(int decimals) {
    const double value = Value();
    FDecimals = std::clamp(decimals, 0, 255);
    SetValue(value);
}

void NumEdit::SetShowSeparator(bool show) {
    if (show == FShowSeparator) return;
    FShowSeparator = show;
    update();
}

double NumEdit::Value() const {
    const QString t = text();
    if (t.toStdString() == Name()) return 0;
    std::string number = "0";
    bool separator = false;
    for (QChar c : t) {
        if (c.isDigit() && c.unicode() < 0x80)
            number += static_cast<char>(c.unicode());
        else if (c == QChar(DecimalSeparator) && !separator) {
            number += '.';
            separator = true;
        }
    }
    double value = QLocale::c().toDouble(QString::fromStdString(number));
    if (number != "0" && t.startsWith('-')) value = -value;
    return value;
}

void NumEdit::SetValue(double value) {
    setText(QString::fromStdString(fixedText(value)));
    if (hasFocus()) selectAll();
    update();
}

void NumEdit::SetText(std::string_view text) {
    setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    update();
}

std::string NumEdit::fixedText(double value) const {
    std::string mask = "0";
    if (FDecimals > 0) mask += "." + std::string(static_cast<size_t>(FDecimals), '0');
    return text::FormatFloat(mask, value);
}

std::string NumEdit::DisplayText() const {
    if (!FShowSeparator) return fixedText(Value());
    std::string mask = ",0";
    if (FDecimals > 0) mask += "." + std::string(static_cast<size_t>(FDecimals), '0');
    return text::FormatFloat(mask, Value());
}

bool NumEdit::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Text") {
        SetText(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> NumEdit::TextProperty(std::string_view property) const {
    if (property == "Text") return Text();
    return Control::TextProperty(property);
}

bool NumEdit::wholeTextSelected() const {
    return selectedText().size() == text().size();
}

void NumEdit::beep() {
    ui::dialogs().Beep();
}

void NumEdit::DoEnter() {
    setText(QString::fromStdString(fixedText(Value())));
    Control::DoEnter();
    selectAll();
}

bool NumEdit::AllowExit() {
    if (MinValue == 0 && MaxValue == 0) return true;
    const double value = Value();
    if (value >= MinValue && value <= MaxValue) return true;
    if (OnOutOfRange)
        OnOutOfRange(this);
    else
        beep();
    selectAll();
    return false;
}

void NumEdit::DoExit() {
    update();
    Control::DoExit();
}

bool NumEdit::keyPress(char32_t& key) {
    // The control's own OnKeyPress sees the key first.
    if (Control::keyPress(key)) return true;
    char32_t k = key;
    if (k == ',' || k == '.') k = static_cast<char32_t>(DecimalSeparator);
    const bool accepted = isDigit(k) || k == '-' || k == static_cast<char32_t>(DecimalSeparator) || k == Backspace ||
                          k == CtrlC || k == CtrlV || k == CtrlX;
    if (!accepted) {
        beep();
        return true;
    }

    QString t = text();
    const int pos = cursorPosition();
    const bool selected = hasSelectedText();
    const bool whole = wholeTextSelected();

    // Nothing goes in front of the minus sign.
    if (Value() < 0 && pos == 0 && !selected && k != '-') {
        beep();
        return true;
    }
    if (k == static_cast<char32_t>(DecimalSeparator) && FDecimals == 0) {
        beep();
        return true;
    }
    if (k == '-' && !whole) {
        const double value = Value();
        if (value > 0) {
            setText("-" + t);
            setCursorPosition(pos + 1);
        } else if (value < 0) {
            setText(t.mid(1));
            setCursorPosition(std::max(0, pos - 1));
        }
        return true;
    }
    if (k == static_cast<char32_t>(DecimalSeparator)) {
        const int separator = static_cast<int>(t.indexOf(QChar(DecimalSeparator)));
        if (separator >= 0 && !whole) {
            setCursorPosition(separator + 1);
            return true;
        }
        if (!whole && t.size() - pos > FDecimals) {
            t.truncate(pos + FDecimals);
            setText(t);
            setCursorPosition(pos);
        }
    }
    // A full decimal part: a digit typed inside it takes the place of the last decimal, one typed
    // at its end is refused. Backspace and the clipboard keys edit as usual.
    if (isDigit(k) && !selected) {
        t = text();
        const int separator = static_cast<int>(t.indexOf(QChar(DecimalSeparator)));
        if (separator >= 0 && pos > separator && t.size() - separator - 1 >= FDecimals) {
            if (pos < t.size()) {
                t.chop(1);
                setText(t);
                setCursorPosition(pos);
            } else {
                beep();
                return true;
            }
        }
    }
    // The box does not scroll: a character that would not fit is refused.
    if (k != Backspace && k != CtrlC && k != CtrlV && k != CtrlX) {
        QString depois = text();
        int onde = cursorPosition();
        if (hasSelectedText()) {
            onde = selectionStart();
            depois.remove(onde, static_cast<int>(selectedText().size()));
        }
        depois.insert(onde, QChar(static_cast<char16_t>(k)));
        if (!cabe(depois)) {
            beep();
            return true;
        }
    }
    key = k;
    return false;
}

bool NumEdit::cabe(const QString& texto) const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    // The edit keeps a margin of 2 on each side of its text.
    return fontMetrics().horizontalAdvance(texto) <= area.width() - 4;
}

void NumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins());
    area.adjust(2, 0, -2, 0);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(area, static_cast<int>(qtAlignment(FAlignment) | Qt::AlignVCenter),
                     QString::fromStdString(DisplayText()));
}

void NumEdit::focusInEvent(QFocusEvent* event) {
    // A click that brings the focus selects the whole text once the click itself was handled.
    clickFocus_ = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
}

void NumEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (clickFocus_ && event->button() == Qt::LeftButton) selectAll();
    clickFocus_ = false;
}

} // namespace ui
