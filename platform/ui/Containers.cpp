#include "platform/ui/Containers.h"

#include "platform/ui/Application.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>

#include <algorithm>

namespace ui {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void drawCut(QPainter& p, QRect r, BevelCut cut) {
    if (cut == BevelCut::None) return;
    const QColor light(0xFF, 0xFF, 0xFF), dark(0xA0, 0xA0, 0xA0);
    const QColor tl = cut == BevelCut::Raised ? light : dark;
    const QColor br = cut == BevelCut::Raised ? dark : light;
    p.setPen(tl);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(br);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

// ---- Panel ----

Panel::Panel(QWidget* parent, std::string_view name, std::string_view caption)
    : QFrame(parent), Control(this, "TPanel", ui::Kind::Panel, name), caption_(caption) {
    resize(185, 41);
}

bool Panel::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> Panel::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return Control::TextProperty(property);
}

void Panel::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    update();
}

void Panel::SetBevelOuter(BevelCut cut) {
    outer_ = cut;
    update();
}

void Panel::SetBevelInner(BevelCut cut) {
    inner_ = cut;
    update();
}

void Panel::SetAlignment(ui::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QRect Panel::clientRect() const {
    const int border = (outer_ != BevelCut::None ? 1 : 0) + (inner_ != BevelCut::None ? 1 : 0);
    return rect().adjusted(border, border, -border, -border);
}

void Panel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    QRect r = rect().adjusted(0, 0, -1, -1);
    drawCut(p, r, outer_);
    if (outer_ != BevelCut::None) r.adjust(1, 1, -1, -1);
    drawCut(p, r, inner_);
    if (!caption_.empty()) {
        p.setPen(palette().color(QPalette::WindowText));
        Qt::Alignment a = Qt::AlignVCenter;
        a |= alignment_ == ui::Alignment::Left    ? Qt::AlignLeft
             : alignment_ == ui::Alignment::Right ? Qt::AlignRight
                                                  : Qt::AlignHCenter;
        p.drawText(clientRect().adjusted(2, 0, -2, 0), a, qs(withoutAccelerator(caption_)));
    }
}

void Panel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && OnClick) dispatch(this, [this] { Click(); });
}

// ---- GroupBox ----

GroupBox::GroupBox(QWidget* parent, std::string_view name, std::string_view caption)
    : QGroupBox(parent), Control(this, "TGroupBox", ui::Kind::GroupBox, name) {
    resize(185, 105);
    SetCaption(caption);
}

bool GroupBox::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> GroupBox::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return Control::TextProperty(property);
}

void GroupBox::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    setTitle(qs(withoutAccelerator(caption_)));
}

QRect GroupBox::clientRect() const {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    QRect r = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    return r.isValid() ? r : contentsRect();
}

// ---- Bevel ----

Bevel::Bevel(QWidget* parent, std::string_view name, BevelShape shape)
    : QWidget(parent), Control(this, "TBevel", ui::Kind::Bevel, name), shape_(shape) {
    resize(50, 50);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::SetShape(BevelShape shape) {
    shape_ = shape;
    update();
}

void Bevel::SetStyle(BevelCut style) {
    style_ = style;
    update();
}

void Bevel::paintEvent(QPaintEvent*) {
    if (shape_ == BevelShape::Spacer) return;
    QPainter p(this);
    const QColor dark(0xA0, 0xA0, 0xA0), light(0xFF, 0xFF, 0xFF);
    const QColor first = style_ == BevelCut::Raised ? light : dark;
    const QColor second = style_ == BevelCut::Raised ? dark : light;
    const int w = width(), h = height();
    auto hline = [&](int y) {
        p.setPen(first);
        p.drawLine(0, y, w - 1, y);
        p.setPen(second);
        p.drawLine(0, y + 1, w - 1, y + 1);
    };
    auto vline = [&](int x) {
        p.setPen(first);
        p.drawLine(x, 0, x, h - 1);
        p.setPen(second);
        p.drawLine(x + 1, 0, x + 1, h - 1);
    };
    switch (shape_) {
    case BevelShape::TopLine:
        hline(0);
        break;
    case BevelShape::BottomLine:
        hline(h - 2);
        break;
    case BevelShape::LeftLine:
        vline(0);
        break;
    case BevelShape::RightLine:
        vline(w - 2);
        break;
    default:
        drawCut(p, rect().adjusted(0, 0, -1, -1), style_);
        if (shape_ == BevelShape::Frame)
            drawCut(p, rect().adjusted(1, 1, -2, -2),
                    style_ == BevelCut::Raised ? BevelCut::Lowered : BevelCut::Raised);
        break;
    }
}

// ---- PageControl ----

PageControl::PageControl(QWidget* parent, std::string_view name)
    : QTabWidget(parent), Control(this, "TPageControl", ui::Kind::PageControl, name) {
    resize(289, 193);
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (!changingByCode_) dispatchEvent(this, OnChange, this);
    });
}

PageControl::~PageControl() {
    for (auto* page : pages_)
        page->pageControl_ = nullptr;
}

TabSheet* PageControl::Pages(int index) const {
    return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

TabSheet* PageControl::ActivePage() const {
    return dynamic_cast<TabSheet*>(currentWidget());
}

void PageControl::SetActivePage(TabSheet* page) {
    if (!page) return;
    changingByCode_ = true;
    setCurrentWidget(page);
    changingByCode_ = false;
}

int PageControl::ActivePageIndex() const {
    TabSheet* page = ActivePage();
    return page ? page->PageIndex() : -1;
}

void PageControl::SetActivePageIndex(int index) {
    SetActivePage(Pages(index));
}

void PageControl::add(TabSheet* page) {
    pages_.push_back(page);
    changingByCode_ = true;
    addTab(page, qs(page->Caption()));
    changingByCode_ = false;
}

void PageControl::remove(TabSheet* page) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    const int i = indexOf(page);
    if (i >= 0) {
        changingByCode_ = true;
        removeTab(i);
        changingByCode_ = false;
    }
}

void PageControl::refresh(TabSheet* page) {
    const int i = indexOf(page);
    if (i < 0) return;
    setTabText(i, qs(page->Caption()));
    changingByCode_ = true;
    setTabVisible(i, page->TabVisible());
    changingByCode_ = false;
}

bool PageControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar() && event->type() == QEvent::MouseButtonPress && OnChanging) {
        auto* me = static_cast<QMouseEvent*>(event);
        const int tab = tabBar()->tabAt(me->position().toPoint());
        if (tab >= 0 && tab != currentIndex()) {
            bool allow = true;
            dispatch(this, [&] { OnChanging(this, allow); });
            if (!allow) return true;
        }
    }
    return false;
}

// ---- TabSheet ----

TabSheet::TabSheet(PageControl* pageControl, std::string_view name, std::string_view caption)
    : QWidget(pageControl), Control(this, "TTabSheet", ui::Kind::TabSheet, name), pageControl_(pageControl),
      caption_(caption) {
    pageControl_->add(this);
}

TabSheet::~TabSheet() {
    if (pageControl_) pageControl_->remove(this);
}

bool TabSheet::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::optional<std::string> TabSheet::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return Control::TextProperty(property);
}

void TabSheet::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    if (pageControl_) pageControl_->refresh(this);
}

void TabSheet::SetTabVisible(bool visible) {
    tabVisible_ = visible;
    if (pageControl_) pageControl_->refresh(this);
}

int TabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

// ---- ProgressBar ----

ProgressBar::ProgressBar(QWidget* parent, std::string_view name)
    : QProgressBar(parent), Control(this, "TProgressBar", ui::Kind::ProgressBar, name) {
    resize(150, 16);
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

// ---- Image ----

Image::Image(QWidget* parent, std::string_view name) : QLabel(parent), Control(this, "TImage", ui::Kind::Image, name) {
    resize(105, 105);
}

bool Image::LoadFromFile(std::string_view path) {
    QPixmap p;
    if (!p.load(qs(path))) return false;
    SetPixmap(p);
    return true;
}

void Image::SetPixmap(const QPixmap& pixmap) {
    setPixmap(pixmap);
}

void Image::SetStretch(bool stretch) {
    setScaledContents(stretch);
}

void Image::SetCenter(bool center) {
    setAlignment(center ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
}

void Image::NewPicture(int width, int height, ui::Color fill) {
    QPixmap p(width, height);
    p.fill(detail::toQColor(fill));
    setPixmap(p);
}

void Image::FillRect(int left, int top, int width, int height, ui::Color color) {
    QPixmap p = pixmap();
    QPainter painter(&p);
    painter.fillRect(left, top, width, height, detail::toQColor(color));
    painter.end();
    setPixmap(p);
}

void Image::FrameRect(int left, int top, int width, int height, ui::Color color) {
    QPixmap p = pixmap();
    QPainter painter(&p);
    painter.setPen(detail::toQColor(color));
    painter.drawRect(left, top, width - 1, height - 1);
    painter.end();
    setPixmap(p);
}

void Image::SetStandardIcon(DialogIcon icon, int size) {
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
    switch (icon) {
    case DialogIcon::Warning:
        which = QStyle::SP_MessageBoxWarning;
        break;
    case DialogIcon::Error:
        which = QStyle::SP_MessageBoxCritical;
        break;
    case DialogIcon::Question:
        which = QStyle::SP_MessageBoxQuestion;
        break;
    case DialogIcon::None:
        setPixmap(QPixmap());
        return;
    case DialogIcon::Information:
        break;
    }
    setPixmap(style()->standardIcon(which).pixmap(size, size));
}

void Image::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && OnClick) dispatch(this, [this] { Click(); });
}

} // namespace ui
