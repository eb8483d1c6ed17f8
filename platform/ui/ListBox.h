#pragma once
// The platform's list box: a column of texts, one of which may be selected. Code that changes the
// items or the selection runs no handler; a double click runs OnDblClick through the dispatcher.
#include "platform/ui/Control.h"

#include <QListWidget>

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class ListBox : public QListWidget, public Control {
public:
    ListBox(QWidget* parent, std::string_view name);

    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& items);
    void AddItem(std::string_view item);
    void DeleteItem(int index);
    void ClearItems();
    int Count() const { return count(); }
    std::string Item(int index) const;
    // -1: nothing selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The items as the platform's comma text: an item holding a blank, a comma or a double quote
    // is quoted, its double quotes doubled.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);
};

// The platform's comma text of a list of strings, and back.
std::string CommaTextOf(const std::vector<std::string>& items);
std::vector<std::string> ItemsOfCommaText(std::string_view text);

} // namespace ui
