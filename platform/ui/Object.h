#pragma once
// The roots of the window platform: every form, control, menu item and grid column is an Object
// (it has the platform's class name and a name, and it is the sender of its events); a Component
// has an owner that destroys it with itself, as the platform's components do.
#include "platform/ui/Types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Object {
public:
    virtual ~Object() = default;

    // The platform's class name of the object ("TSpeedButton", "TDBEdit", "TF_Erro").
    virtual std::string ClassName() const = 0;
    virtual std::string Name() const = 0;

    // A text property by its platform name ("Caption", "Hint", "Text"), as translation tables set
    // them; false (or nothing) when the object has no such property.
    virtual bool SetTextProperty(std::string_view property, const std::string& value);
    virtual std::optional<std::string> TextProperty(std::string_view property) const;

    int Tag = 0;
};

// Event types. The sender is the object whose event it is (or the one a caller passes on).
using NotifyEvent = std::function<void(Object* sender)>;
using KeyEvent = std::function<void(Object* sender, int& key, ShiftState shift)>;
using KeyPressEvent = std::function<void(Object* sender, char32_t& key)>;
using CloseEvent = std::function<void(Object* sender, CloseAction& action)>;
using CloseQueryEvent = std::function<void(Object* sender, bool& canClose)>;

// Runs an event when it is assigned. Errors reach the caller, as when code calls a handler.
template <class Event, class... Args> void call(const Event& event, Args&&... args) {
    if (event) event(std::forward<Args>(args)...);
}

class Component : public Object {
public:
    explicit Component(Component* owner = nullptr, std::string name = {});
    // Destroys the components it still owns.
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    std::string ClassName() const override { return "TComponent"; }
    std::string Name() const override { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    Component* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    Component* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
    // An owned component by name, without regard to case; null when there is none.
    Component* FindComponent(std::string_view name) const;

    // Destroys the component as the platform does: its destruction step first (a form's OnDestroy),
    // then the components it owns, then itself.
    void Free();
    void DestroyComponents();

    // Moves the component to another owner (or to none).
    void SetOwner(Component* owner);

protected:
    // Runs before anything is destroyed; forms fire OnDestroy here.
    virtual void BeforeDestruction() {}

private:
    std::string name_;
    Component* owner_ = nullptr;
    std::vector<Component*> components_;
    bool destroying_ = false;
};

} // namespace ui
