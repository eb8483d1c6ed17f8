#pragma once
// The roots of the window platform: every form, control, menu item and grid column is an Object
// (it has the platform's class name and a name, and it is the sender of its events); a Component
// has an owner that destroys it with itself, as the platform's components do.
#include "platform/ui/Types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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

    // Expires when the component starts going away (after its destruction step, or at its
    // destructor): handlers wired with ui::on stop running then.
    std::weak_ptr<const void> Lifetime() const { return alive_; }

protected:
    // Runs before anything is destroyed; forms fire OnDestroy here.
    virtual void BeforeDestruction() {}

private:
    std::string name_;
    Component* owner_ = nullptr;
    std::vector<Component*> components_;
    bool destroying_ = false;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// Wires an event to a handler of `context` for the context's lifetime: once the context goes away
// the event does nothing, so no destructor has to unhook the handlers it wired into objects that
// may outlive it (queries, other forms' controls). The handler is a member function of the context
// taking the event's arguments, or a callable taking them (to pass on fewer or others):
//     ui::on(B_Novo->OnClick, this, &TF_X::B_NovoClick);
//     ui::on(Grid->OnTitleClick, this, [this](GridView&, Column* c) { GridTitleClick(c); });
template <class R, class... Args, class C, class H> void on(std::function<R(Args...)>& event, C* context, H handler) {
    static_assert(std::is_base_of_v<Component, C>, "the context of a handler is a component");
    std::weak_ptr<const void> alive = context->Lifetime();
    if constexpr (std::is_member_function_pointer_v<H>) {
        event = [alive, context, handler](Args... args) -> R {
            if (alive.expired()) return R();
            return (context->*handler)(std::forward<Args>(args)...);
        };
    } else {
        event = [alive, handler = std::move(handler)](Args... args) -> R {
            if (alive.expired()) return R();
            return handler(std::forward<Args>(args)...);
        };
    }
}

} // namespace ui
