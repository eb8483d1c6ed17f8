#include "platform/ui/Control.h"

#include "platform/ui/Align.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Ownership.h"
#include "platform/ui/Style.h"

#include <QCursor>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace ui {

Control::Control(QWidget* self, std::string className, ui::Kind kind, std::string_view name)
    : self_(self), className_(std::move(className)), kind_(kind) {
    detail::markOwn(self_);
    if (!name.empty()) SetName(name);
    detail::watchAlignment(self_);
    // The platform's controls are visible from creation: one made on a form already showing is
    // shown once it is complete.
    if (QWidget* parent = self_->parentWidget(); parent && parent->isVisible()) {
        QWidget* w = self_;
        QTimer::singleShot(0, w, [w] {
            if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
        });
    }
}

Control::~Control() {
    if (Form* f = Form::of(self_)) f->forgetFocus(self_);
}

void Control::keepFocus() {
    if (Form* f = ParentForm())
        f->restoreFocus(focusTarget());
    else
        focusTarget()->setFocus(Qt::OtherFocusReason);
}

std::string Control::Name() const {
    return self_->objectName().toStdString();
}

void Control::SetName(std::string_view name) {
    self_->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

bool Control::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Hint") {
        SetHint(value);
        return true;
    }
    return false;
}

std::optional<std::string> Control::TextProperty(std::string_view property) const {
    if (property == "Hint") return hint_;
    return std::nullopt;
}

int Control::Left() const {
    return self_->x();
}
int Control::Top() const {
    return self_->y();
}
int Control::Width() const {
    return self_->width();
}
int Control::Height() const {
    return self_->height();
}
void Control::SetLeft(int left) {
    SetBounds(left, Top(), Width(), Height());
}
void Control::SetTop(int top) {
    SetBounds(Left(), top, Width(), Height());
}
void Control::SetWidth(int width) {
    SetBounds(Left(), Top(), width, Height());
}
void Control::SetHeight(int height) {
    SetBounds(Left(), Top(), Width(), height);
}
void Control::SetBounds(int left, int top, int width, int height) {
    self_->setGeometry(left, top, std::max(0, width), std::max(0, height));
    if (align_ != ui::Align::None) detail::realign(self_->parentWidget());
}

void Control::SetAlign(ui::Align align) {
    align_ = align;
    detail::realign(self_->parentWidget());
}

void Control::SetAnchors(ui::Anchors anchors) {
    anchors_ = anchors;
}

bool Control::Visible() const {
    return !self_->isHidden() || !self_->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void Control::SetVisible(bool visible) {
    self_->setVisible(visible);
    if (align_ != ui::Align::None) detail::realign(self_->parentWidget());
}

bool Control::Enabled() const {
    return self_->isEnabledTo(self_->parentWidget() ? self_->parentWidget() : self_) &&
           !self_->testAttribute(Qt::WA_ForceDisabled);
}

void Control::SetEnabled(bool enabled) {
    self_->setEnabled(enabled);
}

void Control::SetHint(std::string_view hint) {
    hint_ = std::string(hint);
    self_->setToolTip(showHint_ ? QString::fromStdString(hint_) : QString());
}

void Control::SetShowHint(bool show) {
    showHint_ = show;
    SetHint(hint_);
}

void Control::SetColor(ui::Color color) {
    color_ = color;
    applyColor();
}

void Control::applyColor() {
    detail::applyBackground(self_, color_, detail::backgroundRoleOf(self_));
}

void Control::SetFont(const ui::Font& font) {
    font_ = font;
    fontSet_ = true;
    self_->setFont(detail::toQFont(font));
    if (font.color != clWindowText && font.color != clDefault) {
        QPalette p = self_->palette();
        p.setColor(QPalette::WindowText, detail::toQColor(font.color));
        p.setColor(QPalette::Text, detail::toQColor(font.color));
        p.setColor(QPalette::ButtonText, detail::toQColor(font.color));
        self_->setPalette(p);
    }
}

bool Control::TabStop() const {
    return (focusTarget()->focusPolicy() & Qt::TabFocus) != 0;
}

namespace detail {
Qt::CursorShape shapeOf(ui::Cursor cursor);
}

void Control::SetCursor(ui::Cursor cursor) {
    cursor_ = cursor;
    if (cursor == ui::Cursor::Default)
        self_->unsetCursor();
    else
        self_->setCursor(QCursor(detail::shapeOf(cursor)));
}

void Control::SetTabStop(bool tabStop) {
    QWidget* t = focusTarget();
    if (tabStop)
        t->setFocusPolicy(static_cast<Qt::FocusPolicy>(t->focusPolicy() | Qt::TabFocus));
    else
        t->setFocusPolicy(static_cast<Qt::FocusPolicy>(t->focusPolicy() & ~Qt::TabFocus));
}

ui::PopupMenu* Control::PopupMenu() const {
    return dynamic_cast<ui::PopupMenu*>(popup_.data());
}

void Control::SetPopupMenu(ui::PopupMenu* menu) {
    popup_ = menu;
}

Form* Control::ParentForm() const {
    return Form::of(self_);
}

Control* Control::Parent() const {
    for (QWidget* w = self_->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* c = dynamic_cast<Control*>(w)) return c;
    return nullptr;
}

bool Control::Focused() const {
    QWidget* t = focusTarget();
    if (Form* f = ParentForm()) {
        Control* active = f->ActiveControl();
        return active == this;
    }
    return t->hasFocus();
}

bool Control::CanFocus() const {
    QWidget* t = focusTarget();
    if (t->focusPolicy() == Qt::NoFocus) return false;
    for (const QWidget* w = self_; w; w = w->parentWidget()) {
        if (!w->isEnabled()) return false;
        if (w->isWindow()) return w->isVisible();
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
    }
    return true;
}

void Control::SetFocus() {
    if (Form* f = ParentForm())
        f->moveFocus(this, true);
    else
        focusTarget()->setFocus(Qt::OtherFocusReason);
}

void Control::Click() {
    call(OnClick, this);
}

void Control::DoEnter() {
    call(OnEnter, this);
}

void Control::DoExit() {
    call(OnExit, this);
}

QRect Control::clientRect() const {
    return self_->contentsRect();
}

bool Control::keyDown(int& key, ShiftState shift) {
    if (!OnKeyDown || key == 0) return false;
    dispatch(this, [&] { OnKeyDown(this, key, shift); });
    return key == 0;
}

bool Control::keyPress(char32_t& key) {
    if (!OnKeyPress || key == 0) return false;
    dispatch(this, [&] { OnKeyPress(this, key); });
    return key == 0;
}

Control* Control::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (detail::isOwn(w))
            if (auto* c = dynamic_cast<Control*>(const_cast<QWidget*>(w))) return c;
        if (w->isWindow()) break;
    }
    return nullptr;
}

namespace {

void collectChildren(const QWidget* w, std::vector<Control*>& out) {
    for (QObject* o : w->children()) {
        auto* cw = qobject_cast<QWidget*>(o);
        if (!cw || cw->isWindow()) continue;
        Control* c = Control::of(cw);
        if (c && c->widget() == cw)
            out.push_back(c);
        else
            collectChildren(cw, out);
    }
}

} // namespace

std::vector<Control*> Control::childrenOf(const QWidget* container) {
    std::vector<Control*> out;
    collectChildren(container, out);
    return out;
}

std::vector<Control*> Control::chainOf(const QWidget* widget) {
    std::vector<Control*> chain;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isWindow()) break;
        if (auto* c = dynamic_cast<Control*>(const_cast<QWidget*>(w))) chain.push_back(c);
    }
    return chain;
}

} // namespace ui
