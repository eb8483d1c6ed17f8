#include "platform/ui/StdControls.h"

#include <QAbstractItemView>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Icons.h"

#include <QAction>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <stdexcept>

namespace ui {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

Qt::Alignment qtAlignment(ui::Alignment a) {
    switch (a) {
    case ui::Alignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ui::Alignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

std::string withoutAccelerator(std::string_view caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// ---- Label ----

Label* NewLabel(QWidget* parent, std::string_view name, std::string_view caption, int left, int top) {
    auto* l = new Label(parent, name, caption);
    l->SetLeft(left);
    l->SetTop(top);
    return l;
}

Label::Label(QWidget* parent, std::string_view name, std::string_view caption)
    : QLabel(parent), Control(this, "TLabel", ui::Kind::Label, name) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCaption(caption.empty() ? name : caption);
}

bool Label::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> Label::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return Control::TextProperty(property);
}

void Label::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    setText(qs(withoutAccelerator(caption_)));
    fit();
}

void Label::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    fit();
}

void Label::SetWordWrap(bool wrap) {
    setWordWrap(wrap);
}

void Label::SetAlignment(ui::Alignment alignment) {
    Qt::Alignment a = qtAlignment(alignment);
    a &= ~Qt::AlignVCenter;
    setAlignment(a | Qt::AlignTop);
}

void Label::SetTransparent(bool transparent) {
    setAutoFillBackground(!transparent);
}

void Label::fit() {
    if (!autoSize_ || wordWrap()) return;
    const QSize s = sizeHint();
    resize(s);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        dispatch(this, [this] { Click(); });
}

// ---- Edit ----

Edit::Edit(QWidget* parent, std::string_view name) : QLineEdit(parent), Control(this, "TEdit", ui::Kind::Edit, name) {
    init();
}

Edit::Edit(QWidget* parent, std::string className, ui::Kind kind, std::string_view name)
    : QLineEdit(parent), Control(this, std::move(className), kind, name) {
    init();
}

void Edit::init() {
    resize(121, 21);
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
}

bool Edit::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Text") {
        SetText(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> Edit::TextProperty(std::string_view property) const {
    if (property == "Text") return Text();
    return Control::TextProperty(property);
}

std::string Edit::Text() const {
    return text().toStdString();
}

void Edit::SetText(std::string_view t) {
    const std::string before = Text();
    setTextQuietly(t);
    if (Text() != before) call(OnChange, this);
}

void Edit::setTextQuietly(std::string_view t) {
    setText(qs(t));
    setModified(false);
}

void Edit::SetReadOnly(bool readOnly) {
    setReadOnly(readOnly);
}

void Edit::SetMaxLength(int length) {
    maxLength_ = length;
    setMaxLength(length > 0 ? length : 32767);
}

void Edit::SetNumbersOnly(bool numbersOnly) {
    setValidator(numbersOnly ? new QRegularExpressionValidator(QRegularExpression("\\d*"), this) : nullptr);
}

void Edit::SetPasswordChar(char32_t ch) {
    setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
}

void Edit::SetAlignment(ui::Alignment alignment) {
    setAlignment(qtAlignment(alignment));
}

void Edit::userEdited() {
    if (charCase_ != ui::CharCase::Normal) {
        const QString t = text();
        const QString c = charCase_ == ui::CharCase::Upper ? t.toUpper() : t.toLower();
        if (c != t) {
            const int pos = cursorPosition();
            setText(c);
            setCursorPosition(pos);
            setModified(true);
        }
    }
    dispatchEvent(this, OnChange, this);
}

// ---- MaskEdit ----

MaskEdit::MaskEdit(QWidget* parent, std::string_view name, std::string_view editMask)
    : Edit(parent, "TMaskEdit", ui::Kind::MaskEdit, name) {
    SetEditMask(editMask);
}

MaskEdit::MaskEdit(QWidget* parent, std::string className, ui::Kind kind, std::string_view name)
    : Edit(parent, std::move(className), kind, name) {}

void MaskEdit::SetEditMask(std::string_view mask) {
    editMask_ = std::string(mask);
    literal_.clear();
    saveLiterals_ = true;
    if (mask.empty()) {
        setInputMask(QString());
        return;
    }
    // Fields: the mask, whether Text keeps the literals, the blank character.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '\\' && i + 1 < mask.size()) {
            fields.back() += mask.substr(i, 2);
            ++i;
        } else if (mask[i] == ';') {
            fields.emplace_back();
        } else {
            fields.back() += mask[i];
        }
    }
    if (fields.size() > 1 && fields[1] == "0") saveLiterals_ = false;
    const char blank = fields.size() > 2 && !fields[2].empty() ? fields[2][0] : '_';
    blank_ = blank;

    const std::string& m = fields[0];
    std::string q;
    const std::string special = "AaNnXx90Dd#HhBb><!\\[]{};";
    for (size_t i = 0; i < m.size(); ++i) {
        const char c = m[i];
        if (c == '\\' && i + 1 < m.size()) {
            q += '\\';
            q += m[i + 1];
            literal_.push_back(true);
            ++i;
            continue;
        }
        if (c == '!') continue;
        if (c == '<' && i + 1 < m.size() && m[i + 1] == '>') {
            q += '!';
            ++i;
            continue;
        }
        if (c == '<' || c == '>') {
            q += c;
            continue;
        }
        char mapped = 0;
        switch (c) {
        case 'L':
            mapped = 'A';
            break;
        case 'l':
            mapped = 'a';
            break;
        case 'A':
            mapped = 'N';
            break;
        case 'a':
            mapped = 'n';
            break;
        case 'C':
            mapped = 'X';
            break;
        case 'c':
            mapped = 'x';
            break;
        case '0':
            mapped = '9';
            break;
        case '9':
            mapped = '0';
            break;
        case '#':
            mapped = '#';
            break;
        default:
            break;
        }
        if (mapped) {
            q += mapped;
            literal_.push_back(false);
        } else {
            if (special.find(c) != std::string::npos) q += '\\';
            q += c;
            literal_.push_back(true);
        }
    }
    q += ';';
    q += blank;
    setInputMask(QString::fromStdString(q));
}

std::string MaskEdit::EditText() const {
    if (editMask_.empty()) return Edit::Text();
    QString shown = displayText();
    shown.replace(QLatin1Char(blank_), QLatin1Char(' '));
    return shown.toStdString();
}

std::string MaskEdit::Text() const {
    if (editMask_.empty()) return Edit::Text();
    const QString shown = QString::fromStdString(EditText());
    if (saveLiterals_) return shown.toStdString();
    QString out;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (static_cast<size_t>(i) >= literal_.size() || !literal_[static_cast<size_t>(i)]) out += shown[i];
    return out.toStdString();
}

// ---- DateEdit ----

DateEdit::DateEdit(QWidget* parent, std::string_view name) : MaskEdit(parent, "TDateEdit", ui::Kind::DateEdit, name) {
    SetEditMask("!99/99/9999;1; ");
    button_ = addAction(detail::calendarIcon(), QLineEdit::TrailingPosition);
    connect(button_, &QAction::triggered, this, [this] { dispatch(this, [this] { popupCalendar(); }); });
}

bool DateEdit::IsEmpty() const {
    for (char c : EditText())
        if (c >= '0' && c <= '9') return false;
    return true;
}

std::optional<text::DateTime> DateEdit::Date() const {
    if (IsEmpty()) return std::nullopt;
    const std::string t = EditText();
    auto d = text::strToDateTime(t);
    if (!d || t.size() != 10) throw std::invalid_argument("'" + t + "' não é uma data válida");
    return d;
}

void DateEdit::SetDate(std::optional<text::DateTime> date) {
    SetText(date ? text::dateToStr(*date) : std::string());
}

void DateEdit::DoExit() {
    try {
        (void)Date();
    } catch (...) {
        selectAll();
        keepFocus();
        throw;
    }
    MaskEdit::DoExit();
}

void DateEdit::popupCalendar() {
    auto* calendar = new QCalendarWidget;
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setGridVisible(true);
    std::optional<text::DateTime> current;
    try {
        current = Date();
    } catch (const std::invalid_argument&) {
    }
    if (current) {
        const auto p = text::splitDateTime(*current);
        calendar->setSelectedDate(QDate(p.year, p.month, p.day));
    }
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](QDate d) {
        calendar->close();
        const std::string before = Text();
        setTextQuietly(text::dateToStr(text::makeDateTime(d.year(), d.month(), d.day())));
        setModified(true);
        if (Text() != before) userEdited();
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}

// ---- ButtonEdit ----

ButtonEdit::ButtonEdit(QWidget* parent, std::string_view name)
    : Edit(parent, "TcxButtonEdit", ui::Kind::ButtonEdit, name) {
    button_ = addAction(detail::ellipsisIcon(), QLineEdit::TrailingPosition);
    connect(button_, &QAction::triggered, this, [this] { dispatch(this, [this] { ButtonClick(0); }); });
}

void ButtonEdit::ButtonClick(int buttonIndex) {
    call(OnButtonClick, this, buttonIndex);
}

void ButtonEdit::SetButtonVisible(bool visible) {
    button_->setVisible(visible);
}

bool ButtonEdit::keyDown(int& key, ShiftState shift) {
    if (Control::keyDown(key, shift)) return true;
    if (key == vk::F3 && shift == 0 && button_->isVisible() && isEnabled()) {
        dispatch(this, [this] { ButtonClick(0); });
        return true;
    }
    return false;
}

// ---- Memo ----

Memo::Memo(QWidget* parent, std::string_view name)
    : QPlainTextEdit(parent), Control(this, "TMemo", ui::Kind::Memo, name) {
    init();
}

Memo::Memo(QWidget* parent, std::string className, std::string_view name)
    : QPlainTextEdit(parent), Control(this, std::move(className), ui::Kind::Memo, name) {
    init();
}

void Memo::init() {
    resize(185, 89);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText_) userEdited();
    });
}

bool Memo::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Text" || property == "Lines") {
        SetText(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> Memo::TextProperty(std::string_view property) const {
    if (property == "Text" || property == "Lines") return Text();
    return Control::TextProperty(property);
}

std::string Memo::Text() const {
    QString t = toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toStdString();
}

void Memo::SetText(std::string_view text) {
    QString t = qs(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t == toPlainText()) return;
    settingText_ = true;
    setPlainText(t);
    settingText_ = false;
    call(OnChange, this);
}

void Memo::setTextQuietly(std::string_view text) {
    QString t = qs(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t == toPlainText()) return;
    settingText_ = true;
    setPlainText(t);
    settingText_ = false;
}

std::vector<std::string> Memo::Lines() const {
    std::vector<std::string> lines;
    const QString t = toPlainText();
    if (t.isEmpty()) return lines;
    for (const QString& l : t.split(QLatin1Char('\n')))
        lines.push_back(l.toStdString());
    return lines;
}

void Memo::SetLines(const std::vector<std::string>& lines) {
    std::string t;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) t += "\n";
        t += lines[i];
    }
    SetText(t);
}

void Memo::AddLine(std::string_view line) {
    auto lines = Lines();
    lines.emplace_back(line);
    SetLines(lines);
}

int Memo::LineCount() const {
    return static_cast<int>(Lines().size());
}

void Memo::SetWordWrap(bool wrap) {
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void Memo::SetBorderless(bool borderless) {
    setFrameShape(borderless ? QFrame::NoFrame : QFrame::StyledPanel);
}

void Memo::userEdited() {
    dispatchEvent(this, OnChange, this);
}

// ---- CheckBox ----

CheckBox::CheckBox(QWidget* parent, std::string_view name, std::string_view caption)
    : QCheckBox(parent), Control(this, "TCheckBox", ui::Kind::CheckBox, name) {
    init();
    SetCaption(caption);
}

CheckBox::CheckBox(QWidget* parent, std::string className, std::string_view name, std::string_view caption)
    : QCheckBox(parent), Control(this, std::move(className), ui::Kind::CheckBox, name) {
    init();
    SetCaption(caption);
}

void CheckBox::init() {
    resize(97, 17);
    connect(this, &QCheckBox::clicked, this, [this] { userToggled(); });
}

bool CheckBox::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> CheckBox::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return Control::TextProperty(property);
}

void CheckBox::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    setText(qs(caption_));
}

void CheckBox::SetChecked(bool checked) {
    if (checked == isChecked()) return;
    {
        QSignalBlocker block(this);
        setChecked(checked);
    }
    Click();
}

void CheckBox::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
}

void CheckBox::nextCheckState() {
    if (!readOnly_) QCheckBox::nextCheckState();
}

void CheckBox::userToggled() {
    if (readOnly_) return;
    dispatch(this, [this] { Click(); });
}

// ---- RadioButton ----

RadioButton::RadioButton(QWidget* parent, std::string_view name, std::string_view caption)
    : QRadioButton(parent), Control(this, "TRadioButton", ui::Kind::RadioButton, name) {
    resize(113, 17);
    SetCaption(caption);
    connect(this, &QRadioButton::clicked, this, [this] { dispatch(this, [this] { Click(); }); });
}

bool RadioButton::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> RadioButton::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return Control::TextProperty(property);
}

void RadioButton::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    setText(qs(caption_));
}

void RadioButton::SetChecked(bool checked) {
    if (checked == isChecked()) return;
    {
        QSignalBlocker block(this);
        setChecked(checked);
    }
    if (checked) Click();
}

// ---- RadioGroup ----

RadioGroup::RadioGroup(QWidget* parent, std::string_view name, std::string_view caption)
    : QGroupBox(parent), Control(this, "TRadioGroup", ui::Kind::RadioGroup, name) {
    init();
    SetCaption(caption);
}

RadioGroup::RadioGroup(QWidget* parent, std::string className, std::string_view name, std::string_view caption)
    : QGroupBox(parent), Control(this, std::move(className), ui::Kind::RadioGroup, name) {
    init();
    SetCaption(caption);
}

void RadioGroup::init() {
    resize(185, 105);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 2, 8, 4);
    grid->setSpacing(0);
}

bool RadioGroup::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> RadioGroup::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return Control::TextProperty(property);
}

void RadioGroup::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    setTitle(qs(withoutAccelerator(caption_)));
}

void RadioGroup::SetItems(const std::vector<std::string>& items) {
    items_ = items;
    if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
    rebuild();
}

void RadioGroup::AddItem(std::string_view item) {
    items_.emplace_back(item);
    rebuild();
}

void RadioGroup::SetColumns(int columns) {
    columns_ = std::max(1, columns);
    rebuild();
}

void RadioGroup::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
}

QRadioButton* RadioGroup::Button(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(index)] : nullptr;
}

void RadioGroup::rebuild() {
    for (auto* b : buttons_)
        delete b;
    buttons_.clear();
    auto* grid = static_cast<QGridLayout*>(layout());
    const int n = static_cast<int>(items_.size());
    const int rows = (n + columns_ - 1) / columns_;
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(qs(items_[static_cast<size_t>(i)]), this);
        b->setObjectName(objectName() + QStringLiteral("_Item%1").arg(i));
        grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        b->setChecked(i == itemIndex_);
        connect(b, &QRadioButton::clicked, this, [this, i] { userChose(i); });
        buttons_.push_back(b);
    }
}

bool RadioGroup::showIndex(int index) {
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    const bool changed = index != itemIndex_;
    itemIndex_ = index;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        QSignalBlocker block(buttons_[i]);
        buttons_[i]->setAutoExclusive(false);
        buttons_[i]->setChecked(static_cast<int>(i) == index);
        buttons_[i]->setAutoExclusive(true);
    }
    return changed;
}

void RadioGroup::SetItemIndex(int index) {
    if (showIndex(index)) Click();
}

void RadioGroup::userChose(int index) {
    if (readOnly_) {
        showIndex(itemIndex_);
        return;
    }
    if (index == itemIndex_) return;
    itemIndex_ = index;
    dispatch(this, [this] { Click(); });
}

QWidget* RadioGroup::focusTarget() const {
    if (QRadioButton* b = Button(itemIndex_)) return b;
    if (!buttons_.empty()) return buttons_.front();
    return const_cast<RadioGroup*>(this);
}

// ---- ComboBox ----

ComboBox::ComboBox(QWidget* parent, std::string_view name)
    : QComboBox(parent), Control(this, "TComboBox", ui::Kind::ComboBox, name) {
    init();
}

ComboBox::ComboBox(QWidget* parent, std::string className, ui::Kind kind, std::string_view name)
    : QComboBox(parent), Control(this, std::move(className), kind, name) {
    init();
}

void ComboBox::init() {
    resize(145, 21);
    SetStyle(ComboStyle::DropDown);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        userChanged();
        dispatchEvent(this, OnSelect, this);
    });
}

bool ComboBox::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Text") {
        SetText(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> ComboBox::TextProperty(std::string_view property) const {
    if (property == "Text") return Text();
    return Control::TextProperty(property);
}

std::vector<std::string> ComboBox::Items() const {
    std::vector<std::string> items;
    for (int i = 0; i < count(); ++i)
        items.push_back(itemText(i).toStdString());
    return items;
}

void ComboBox::SetItems(const std::vector<std::string>& items) {
    QSignalBlocker block(this);
    const QString text = currentText();
    clear();
    for (const auto& i : items)
        addItem(qs(i));
    if (style_ == ComboStyle::DropDown)
        setEditText(text);
    else
        setCurrentIndex(-1);
}

void ComboBox::AddItem(std::string_view item) {
    QSignalBlocker block(this);
    const int index = currentIndex();
    const QString text = currentText();
    addItem(qs(item));
    setCurrentIndex(index);
    if (style_ == ComboStyle::DropDown) setEditText(text);
}

void ComboBox::ClearItems() {
    QSignalBlocker block(this);
    clear();
}

void ComboBox::SetItemIndex(int index) {
    QSignalBlocker block(this);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    if (index < 0 && isEditable()) setEditText(QString());
}

std::string ComboBox::Text() const {
    return currentText().toStdString();
}

void ComboBox::SetText(std::string_view text) {
    QSignalBlocker block(this);
    const QString t = qs(text);
    if (isEditable()) {
        const int i = findText(t);
        if (i >= 0) setCurrentIndex(i);
        setEditText(t);
    } else {
        setCurrentIndex(findText(t));
    }
}

void ComboBox::SetStyle(ComboStyle style) {
    style_ = style;
    const std::string text = Text();
    setEditable(style == ComboStyle::DropDown);
    if (isEditable() && lineEdit()) {
        if (!lineEdit()->property("ui_watched").toBool()) {
            lineEdit()->setProperty("ui_watched", true);
            connect(lineEdit(), &QLineEdit::textEdited, this, [this] { userChanged(); });
        }
        QSignalBlocker block(this);
        setEditText(qs(text));
    }
}

void ComboBox::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (lineEdit()) lineEdit()->setReadOnly(readOnly);
}

void ComboBox::userChanged() {
    dispatchEvent(this, OnChange, this);
}

void ComboBox::SetDropDownWidth(int width) {
    view()->setMinimumWidth(width);
}

void ComboBox::showPopup() {
    if (!readOnly_) QComboBox::showPopup();
}

void ComboBox::wheelEvent(QWheelEvent* event) {
    if (!readOnly_) QComboBox::wheelEvent(event);
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
    if (readOnly_ && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// ---- SpinEdit ----

SpinEdit::SpinEdit(QWidget* parent, std::string_view name)
    : QSpinBox(parent), Control(this, "TSpinEdit", ui::Kind::SpinEdit, name) {
    resize(121, 22);
    setRange(-2147483647, 2147483647);
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int) { dispatchEvent(this, OnChange, this); });
}

void SpinEdit::SetValue(int v) {
    if (v == value()) return;
    {
        QSignalBlocker block(this);
        setValue(v);
    }
    call(OnChange, this);
}

} // namespace ui
