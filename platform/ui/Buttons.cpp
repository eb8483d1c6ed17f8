#include "platform/ui/Buttons.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace ui {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// ---- Button ----

Button::Button(QWidget* parent, std::string_view name, std::string_view caption)
    : QPushButton(parent), Control(this, "TButton", ui::Kind::Button, name) {
    resize(75, 25);
    setAutoDefault(false);
    SetCaption(caption);
    connect(this, &QPushButton::clicked, this, [this] { dispatch(this, [this] { Click(); }); });
}

bool Button::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> Button::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return Control::TextProperty(property);
}

void Button::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    setText(qs(caption_));
}

void Button::Click() {
    if (ModalResult != mrNone)
        if (Form* f = ParentForm()) f->SetModalResult(ModalResult);
    Control::Click();
}

// ---- SpeedButton ----

SpeedButton::SpeedButton(QWidget* parent, std::string_view name, std::string_view caption, std::string_view hint)
    : QToolButton(parent), Control(this, "TSpeedButton", ui::Kind::SpeedButton, name) {
    init();
    SetCaption(caption);
    if (!hint.empty()) SetHint(hint);
}

SpeedButton::SpeedButton(QWidget* parent, std::string className, ui::Kind kind, std::string_view name)
    : QToolButton(parent), Control(this, std::move(className), kind, name) {
    init();
}

void SpeedButton::init() {
    resize(23, 22);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, [this] { dispatch(this, [this] { Click(); }); });
}

bool SpeedButton::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> SpeedButton::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return Control::TextProperty(property);
}

void SpeedButton::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    setText(qs(caption_));
}

void SpeedButton::SetGlyph(std::string_view path) {
    if (path.empty()) {
        setIcon(QIcon());
        return;
    }
    setIcon(QIcon(QPixmap(qs(path))));
    setToolButtonStyle(caption_.empty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
}

void SpeedButton::SetDown(bool down) {
    setCheckable(true);
    setChecked(down);
}

void SpeedButton::SetGroupIndex(int group) {
    setCheckable(group != 0);
    setAutoExclusive(group != 0);
}

void SpeedButton::Click() {
    if (ModalResult != mrNone)
        if (Form* f = ParentForm()) f->SetModalResult(ModalResult);
    Control::Click();
}

// ---- ToolBar ----

ToolBar::ToolBar(QWidget* parent, std::string_view name)
    : QWidget(parent), Control(this, "TToolBar", ui::Kind::ToolBar, name) {
    resize(150, 29);
}

void ToolBar::SetButtonWidth(int width) {
    buttonWidth_ = width;
    Realign();
}

void ToolBar::SetButtonHeight(int height) {
    buttonHeight_ = height;
    Realign();
}

bool ToolBar::event(QEvent* e) {
    if (e->type() == QEvent::ChildAdded) {
        auto* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType()) child->installEventFilter(this);
    }
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved || e->type() == QEvent::Show) Realign();
    return QWidget::event(e);
}

bool ToolBar::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) Realign();
    return false;
}

std::vector<QWidget*> ToolBar::ordered() const {
    std::vector<QWidget*> out;
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) out.push_back(w);
    return out;
}

void ToolBar::InsertAt(Control* control, int index) {
    if (!control) return;
    QWidget* w = control->widget();
    if (w->parentWidget() != this) {
        // A new parent hides the widget; one that was not hidden on purpose shows on the bar.
        const bool hidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
        w->setParent(this);
        if (!hidden) w->show();
    }
    // The order of the bar is the order of its children, as raise() (to the end) already moves them.
    std::vector<QWidget*> others = ordered();
    others.erase(std::remove(others.begin(), others.end(), w), others.end());
    if (index >= 0 && index < static_cast<int>(others.size()))
        w->stackUnder(others[static_cast<size_t>(index)]);
    else
        w->raise();
    Realign();
}

int ToolBar::IndexOf(const Control* control) const {
    if (!control) return -1;
    const auto now = ordered();
    const auto it = std::find(now.begin(), now.end(), control->widget());
    return it == now.end() ? -1 : static_cast<int>(it - now.begin());
}

void ToolBar::Realign() {
    if (aligning_) return;
    aligning_ = true;
    int x = 0;
    for (QWidget* w : ordered()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        int width = w->width();
        int height = w->height();
        if (auto* tb = dynamic_cast<ToolButton*>(w)) {
            width = tb->IsSeparator() ? 8 : buttonWidth_;
            height = buttonHeight_;
        } else if (dynamic_cast<SpeedButton*>(w)) {
            width = buttonWidth_;
            height = buttonHeight_;
        } else {
            height = std::min(height, std::max(buttonHeight_, 1));
            if (height <= 0) height = buttonHeight_;
        }
        w->setGeometry(x, 0, width, std::max(height, 1));
        x += width;
    }
    aligning_ = false;
}

// ---- ToolButton ----

ToolButton::ToolButton(QWidget* parent, std::string_view name, std::string_view caption, ToolButtonStyle style)
    : SpeedButton(parent, "TToolButton", ui::Kind::ToolButton, name), style_(style) {
    SetCaption(caption);
    SetStyle(style);
}

void ToolButton::SetStyle(ToolButtonStyle style) {
    style_ = style;
    setCheckable(style == ToolButtonStyle::Check);
    setEnabled(!IsSeparator() && isEnabled());
    if (auto* bar = dynamic_cast<ToolBar*>(parentWidget())) bar->Realign();
}

void ToolButton::paintEvent(QPaintEvent* event) {
    if (!IsSeparator()) {
        SpeedButton::paintEvent(event);
        return;
    }
    if (style_ == ToolButtonStyle::Divider) {
        QPainter p(this);
        const int x = width() / 2 - 1;
        p.setPen(QColor(0xA0, 0xA0, 0xA0));
        p.drawLine(x, 2, x, height() - 3);
        p.setPen(Qt::white);
        p.drawLine(x + 1, 2, x + 1, height() - 3);
    }
}

} // namespace ui
