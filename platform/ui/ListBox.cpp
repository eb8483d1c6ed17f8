#include "platform/ui/ListBox.h"

namespace ui {

ListBox::ListBox(QWidget* parent, std::string_view name)
    : QListWidget(parent), Control(this, "TListBox", ui::Kind::Other, name) {
    resize(121, 97);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

std::vector<std::string> ListBox::Items() const {
    std::vector<std::string> out;
    for (int i = 0; i < count(); ++i)
        out.push_back(Item(i));
    return out;
}

void ListBox::SetItems(const std::vector<std::string>& items) {
    ClearItems();
    for (const auto& s : items)
        AddItem(s);
}

void ListBox::AddItem(std::string_view item) {
    addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
}

void ListBox::DeleteItem(int index) {
    if (index >= 0 && index < count()) delete takeItem(index);
}

void ListBox::ClearItems() {
    clear();
}

std::string ListBox::Item(int index) const {
    const QListWidgetItem* i = item(index);
    return i ? i->text().toStdString() : std::string();
}

int ListBox::ItemIndex() const {
    const QListWidgetItem* i = currentItem();
    return i && i->isSelected() ? row(i) : -1;
}

void ListBox::SetItemIndex(int index) {
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(index);
}

std::string ListBox::CommaText() const {
    return CommaTextOf(Items());
}

void ListBox::SetCommaText(std::string_view text) {
    SetItems(ItemsOfCommaText(text));
}

std::string CommaTextOf(const std::vector<std::string>& items) {
    std::string out;
    for (size_t n = 0; n < items.size(); ++n) {
        const std::string& s = items[n];
        if (n) out += ',';
        bool quote = s.empty();
        for (char c : s)
            if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') quote = true;
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

std::vector<std::string> ItemsOfCommaText(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && static_cast<unsigned char>(text[i]) <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string item;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != ',' && static_cast<unsigned char>(text[i]) > ' ')
                item += text[i++];
        }
        out.push_back(std::move(item));
        skipBlanks();
        if (i < n && text[i] == ',') {
            ++i;
            skipBlanks();
            if (i == n) out.emplace_back();
        }
    }
    return out;
}

} // namespace ui
