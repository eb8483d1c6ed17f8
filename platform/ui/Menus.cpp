#include "platform/ui/Menus.h"

#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QPoint>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace ui {

namespace {

struct KeyName {
    const char* name;
    int key;
};

// The first name of a key is the one written back.
const KeyName keyNames[] = {
    {"BkSp", vk::Back},  {"Backspace", vk::Back}, {"Tab", vk::Tab},       {"Enter", vk::Return}, {"Return", vk::Return},
    {"Esc", vk::Escape}, {"Escape", vk::Escape},  {"Space", vk::Space},   {"PgUp", vk::Prior},   {"PgDn", vk::Next},
    {"End", vk::End},    {"Home", vk::Home},      {"Left", vk::Left},     {"Up", vk::Up},        {"Right", vk::Right},
    {"Down", vk::Down},  {"Ins", vk::Insert},     {"Insert", vk::Insert}, {"Del", vk::Delete},   {"Delete", vk::Delete},
};

int keyOfName(std::string_view name) {
    for (const auto& k : keyNames)
        if (text::SameText(k.name, name)) return k.key;
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (char c : name.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12) return vk::F1 + n - 1;
    }
    return 0;
}

} // namespace

ShortCut::ShortCut(std::string_view text) {
    if (text.empty()) return;
    std::string_view rest = text;
    for (;;) {
        const auto plus = rest.find('+');
        if (plus == std::string_view::npos || plus + 1 >= rest.size()) break;
        const auto mod = rest.substr(0, plus);
        if (text::SameText(mod, "Ctrl"))
            shift_ |= ssCtrl;
        else if (text::SameText(mod, "Alt"))
            shift_ |= ssAlt;
        else if (text::SameText(mod, "Shift"))
            shift_ |= ssShift;
        else
            break;
        rest = rest.substr(plus + 1);
    }
    key_ = keyOfName(rest);
    if (key_ == 0) throw std::invalid_argument("Unknown shortcut: " + std::string(text));
}

std::string ShortCut::Text() const {
    if (key_ == 0) return {};
    std::string t;
    if (shift_ & ssShift) t += "Shift+";
    if (shift_ & ssCtrl) t += "Ctrl+";
    if (shift_ & ssAlt) t += "Alt+";
    for (const auto& k : keyNames)
        if (k.key == key_) return t + k.name;
    if (key_ >= vk::F1 && key_ <= vk::F12) return t + "F" + std::to_string(key_ - vk::F1 + 1);
    return t + static_cast<char>(key_);
}

// ---- MenuItem ----

MenuItem::MenuItem(QObject* parent, std::string_view name, std::string_view caption, ui::ShortCut shortCut)
    : QAction(parent), caption_(caption), shortCut_(shortCut) {
    setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (caption_ == "-") setSeparator(true);
    updateText();
    connect(this, &QAction::triggered, this, [this] { dispatch(this, [this] { Click(); }); });
}

void MenuItem::updateText() {
    QString t = QString::fromStdString(caption_);
    if (!shortCut_.empty()) t += QLatin1Char('\t') + QString::fromStdString(shortCut_.Text());
    setText(t);
}

bool MenuItem::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    if (property == "Hint") {
        SetHint(value);
        return true;
    }
    return false;
}

std::optional<std::string> MenuItem::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    if (property == "Hint") return hint_;
    return std::nullopt;
}

void MenuItem::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    setSeparator(caption_ == "-");
    updateText();
}

void MenuItem::SetShortCut(ui::ShortCut shortCut) {
    shortCut_ = shortCut;
    updateText();
}

void MenuItem::SetHint(std::string_view hint) {
    hint_ = std::string(hint);
    setStatusTip(QString::fromStdString(hint_));
    setToolTip(QString::fromStdString(hint_));
}

void MenuItem::SetChecked(bool checked) {
    setCheckable(true);
    setChecked(checked);
}

MenuItem* MenuItem::Add(std::string_view name, std::string_view caption, ui::ShortCut shortCut) {
    if (!submenu_) {
        submenu_ = new QMenu;
        connect(this, &QObject::destroyed, submenu_, &QObject::deleteLater);
        setMenu(submenu_);
    }
    auto* item = new MenuItem(submenu_, name, caption, shortCut);
    submenu_->addAction(item);
    return item;
}

std::vector<MenuItem*> MenuItem::Items() const {
    std::vector<MenuItem*> items;
    if (submenu_)
        for (QAction* a : submenu_->actions())
            if (auto* m = dynamic_cast<MenuItem*>(a)) items.push_back(m);
    return items;
}

void MenuItem::Click() {
    call(OnClick, this);
}

MenuItem* MenuItem::FindShortCut(const ui::ShortCut& shortCut) {
    if (!isEnabled()) return nullptr;
    if (!shortCut_.empty() && shortCut_ == shortCut && !isSeparator()) return this;
    for (auto* item : Items())
        if (auto* found = item->FindShortCut(shortCut)) return found;
    return nullptr;
}

// ---- PopupMenu ----

PopupMenu::PopupMenu(QWidget* parent, std::string_view name) : QMenu(parent) {
    setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

MenuItem* PopupMenu::Add(std::string_view name, std::string_view caption, ui::ShortCut shortCut) {
    auto* item = new MenuItem(this, name, caption, shortCut);
    addAction(item);
    return item;
}

std::vector<MenuItem*> PopupMenu::Items() const {
    std::vector<MenuItem*> items;
    for (QAction* a : actions())
        if (auto* m = dynamic_cast<MenuItem*>(a)) items.push_back(m);
    return items;
}

MenuItem* PopupMenu::FindItem(std::string_view name) const {
    for (auto* m : Items())
        if (text::SameText(m->Name(), name)) return m;
    return nullptr;
}

MenuItem* PopupMenu::FindShortCut(const ui::ShortCut& shortCut) const {
    for (auto* item : Items())
        if (auto* found = item->FindShortCut(shortCut)) return found;
    return nullptr;
}

void PopupMenu::Popup(int x, int y) {
    dispatchEvent(this, OnPopup, this);
    popup(QPoint(x, y));
}

// ---- MainMenu ----

MainMenu::MainMenu(Form* form, std::string_view name)
    : QMenuBar(form), Control(this, "TMainMenu", ui::Kind::Other, name) {
    form->menu_ = this;
    setFocusPolicy(Qt::NoFocus);
    SetHeight(sizeHint().height());
    SetAlign(ui::Align::Top);
}

MenuItem* MainMenu::Add(std::string_view name, std::string_view caption) {
    auto* item = new MenuItem(this, name, caption);
    addAction(item);
    SetHeight(sizeHint().height());
    return item;
}

std::vector<MenuItem*> MainMenu::Items() const {
    std::vector<MenuItem*> items;
    for (QAction* a : actions())
        if (auto* m = dynamic_cast<MenuItem*>(a)) items.push_back(m);
    return items;
}

MenuItem* MainMenu::FindShortCut(const ui::ShortCut& shortCut) const {
    for (auto* item : Items())
        if (auto* found = item->FindShortCut(shortCut)) return found;
    return nullptr;
}

} // namespace ui
