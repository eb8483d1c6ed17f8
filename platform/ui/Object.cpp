#include "platform/ui/Object.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <cctype>

namespace ui {

bool Object::SetTextProperty(std::string_view, const std::string&) {
    return false;
}

std::optional<std::string> Object::TextProperty(std::string_view) const {
    return std::nullopt;
}

Component::Component(Component* owner, std::string name) : name_(std::move(name)) {
    SetOwner(owner);
}

Component::~Component() {
    alive_.reset();
    DestroyComponents();
    SetOwner(nullptr);
}

Component* Component::FindComponent(std::string_view name) const {
    for (auto* c : components_)
        if (text::SameText(c->Name(), name)) return c;
    return nullptr;
}

void Component::SetOwner(Component* owner) {
    if (owner == owner_) return;
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    owner_ = owner;
    if (owner_) owner_->components_.push_back(this);
}

void Component::Free() {
    if (destroying_) return;
    destroying_ = true;
    BeforeDestruction();
    // The destruction step (a form's OnDestroy) has run; from here on the handlers wired to this
    // component are silent while its parts and members go.
    alive_.reset();
    DestroyComponents();
    delete this;
}

void Component::DestroyComponents() {
    // The last created goes first, as the platform frees them; each leaves the list itself.
    while (!components_.empty()) {
        Component* c = components_.back();
        c->Free();
        if (!components_.empty() && components_.back() == c) components_.pop_back();
    }
}

} // namespace ui
