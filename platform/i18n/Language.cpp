#include "platform/i18n/Language.h"

#include <algorithm>

namespace i18n {

Language languageOf(int number) {
    switch (number) {
    case 2:
        return Language::Spanish;
    case 3:
        return Language::English;
    default:
        return Language::Portuguese;
    }
}

std::string_view languageName(Language language) {
    switch (language) {
    case Language::Spanish:
        return "Spanish";
    case Language::English:
        return "English";
    default:
        return "Portuguese";
    }
}

Dispatcher::Dispatcher(std::string name) : name_(std::move(name)) {}

void Dispatcher::SetLanguage(Language language) {
    if (language == language_) return;
    language_ = language;
    std::vector<int> handles;
    for (const auto& e : listeners_)
        handles.push_back(e.handle);
    for (int h : handles) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.handle == h; });
        if (it == listeners_.end()) continue;
        Listener copy = it->listener;
        copy(language_);
    }
}

int Dispatcher::AddListener(Listener listener) {
    const int handle = nextHandle_++;
    listeners_.push_back({handle, std::move(listener)});
    return handle;
}

void Dispatcher::RemoveListener(int handle) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.handle == handle; }),
        listeners_.end());
}

Dispatcher& Dispatcher::Main() {
    static Dispatcher main("siLangDispatcher_Main");
    return main;
}

} // namespace i18n
