#pragma once
// The platform's own texts of message dialogs (titles and buttons) in the three languages. Message
// dialogs show the Portuguese texts while the main dispatcher's language is Portuguese, the Spanish
// or English ones otherwise.
#include "platform/i18n/Table.h"

#include <string>
#include <string_view>

namespace i18n {

enum class DialogText {
    Warning,
    Error,
    Information,
    Confirm,
    Yes,
    No,
    OK,
    Cancel,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Help,
    Close,
};

// Key of the text in the tables: "Warning", "Yes", "No To All", ...
std::string_view keyOf(DialogText text);

// The built-in table (follows the main dispatcher).
const Table& dialogTexts();

std::string dialogText(DialogText text);
std::string dialogText(DialogText text, Language language);

} // namespace i18n
