#pragma once
// The interface languages of the translated windows and the language dispatcher the translation
// tables follow (the data module's siLangDispatcher_Main): Portuguese, Spanish and English, in the
// order of the tables' columns, numbered 1 to 3 as the host's LANGUAGE parameter numbers them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

enum class Language { Portuguese = 1, Spanish = 2, English = 3 };

inline constexpr int LanguageCount = 3;

// The language of a number; a number outside 1..3 is Portuguese, the language the forms are written in.
Language languageOf(int number);
// Column of a language in a table (0-based).
inline int columnOf(Language language) {
    return static_cast<int>(language) - 1;
}
// "Portuguese", "Spanish", "English".
std::string_view languageName(Language language);

// Holds the active language and tells its listeners when it changes.
class Dispatcher {
public:
    using Listener = std::function<void(Language)>;

    explicit Dispatcher(std::string name = "siLangDispatcher_Main");
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    const std::string& Name() const { return name_; }

    // 1-based, as the host numbers the languages.
    int ActiveLanguage() const { return static_cast<int>(language_); }
    // A number outside 1..3 selects Portuguese.
    void SetActiveLanguage(int number) { SetLanguage(languageOf(number)); }
    Language language() const { return language_; }
    void SetLanguage(Language language);

    // Returns a handle for RemoveListener. Listeners may be added or removed while they are told.
    int AddListener(Listener listener);
    void RemoveListener(int handle);

    // The plug-in's one dispatcher; every table follows it unless given another.
    static Dispatcher& Main();

private:
    std::string name_;
    Language language_ = Language::Portuguese;
    struct Entry {
        int handle;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int nextHandle_ = 1;
};

} // namespace i18n
