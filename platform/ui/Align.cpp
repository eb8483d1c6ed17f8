#include "platform/ui/Align.h"

#include "platform/ui/Control.h"

#include <QEvent>
#include <QResizeEvent>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace ui::detail {

namespace {

QSet<QWidget*>& busy() {
    static QSet<QWidget*> set;
    return set;
}

QRect clientOf(QWidget* parent) {
    if (auto* c = dynamic_cast<Control*>(parent)) return c->clientRect();
    return parent->contentsRect();
}

void place(QWidget* parent, const QSize* oldSize) {
    if (busy().contains(parent)) return;
    busy().insert(parent);
    struct Item {
        Control* control;
        QWidget* widget;
    };
    std::vector<Item> tops, bottoms, lefts, rights, clients;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        auto* c = dynamic_cast<Control*>(w);
        if (!c) continue;
        const bool shown = !w->isHidden() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (c->Align() == Align::None) {
            // Anchored right or bottom: follows that edge of the resized parent.
            if (oldSize && oldSize->isValid() && (c->Anchors() & (akRight | akBottom))) {
                const int dx = parent->width() - oldSize->width();
                const int dy = parent->height() - oldSize->height();
                QRect g = w->geometry();
                if (c->Anchors() & akRight) {
                    if (c->Anchors() & akLeft)
                        g.setWidth(std::max(0, g.width() + dx));
                    else
                        g.translate(dx, 0);
                }
                if (c->Anchors() & akBottom) {
                    if (c->Anchors() & akTop)
                        g.setHeight(std::max(0, g.height() + dy));
                    else
                        g.translate(0, dy);
                }
                w->setGeometry(g);
            }
            continue;
        }
        if (!shown) continue;
        switch (c->Align()) {
        case Align::Top:
            tops.push_back({c, w});
            break;
        case Align::Bottom:
            bottoms.push_back({c, w});
            break;
        case Align::Left:
            lefts.push_back({c, w});
            break;
        case Align::Right:
            rights.push_back({c, w});
            break;
        case Align::Client:
            clients.push_back({c, w});
            break;
        case Align::None:
            break;
        }
    }
    std::stable_sort(tops.begin(), tops.end(),
                     [](const Item& a, const Item& b) { return a.widget->y() < b.widget->y(); });
    std::stable_sort(bottoms.begin(), bottoms.end(), [](const Item& a, const Item& b) {
        return a.widget->geometry().bottom() > b.widget->geometry().bottom();
    });
    std::stable_sort(lefts.begin(), lefts.end(),
                     [](const Item& a, const Item& b) { return a.widget->x() < b.widget->x(); });
    std::stable_sort(rights.begin(), rights.end(), [](const Item& a, const Item& b) {
        return a.widget->geometry().right() > b.widget->geometry().right();
    });

    QRect r = clientOf(parent);
    int top = r.top(), bottom = r.top() + r.height(), left = r.left(), right = r.left() + r.width();
    for (auto& i : tops) {
        const int h = i.widget->height();
        i.widget->setGeometry(left, top, std::max(0, right - left), h);
        top += h;
    }
    for (auto& i : bottoms) {
        const int h = i.widget->height();
        bottom -= h;
        i.widget->setGeometry(left, bottom, std::max(0, right - left), h);
    }
    for (auto& i : lefts) {
        const int w = i.widget->width();
        i.widget->setGeometry(left, top, w, std::max(0, bottom - top));
        left += w;
    }
    for (auto& i : rights) {
        const int w = i.widget->width();
        right -= w;
        i.widget->setGeometry(right, top, w, std::max(0, bottom - top));
    }
    for (auto& i : clients)
        i.widget->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    busy().remove(parent);
}

class Watcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Resize: {
            auto* re = static_cast<QResizeEvent*>(event);
            const QSize old = re->oldSize();
            place(w, &old);
            if (auto* c = dynamic_cast<Control*>(w);
                c && c->Align() != Align::None && w->parentWidget() && !busy().contains(w->parentWidget()))
                place(w->parentWidget(), nullptr);
            break;
        }
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (auto* c = dynamic_cast<Control*>(w); c && c->Align() != Align::None && w->parentWidget())
                place(w->parentWidget(), nullptr);
            break;
        default:
            break;
        }
        return false;
    }
};

Watcher& watcher() {
    static Watcher* instance = new Watcher;
    return *instance;
}

} // namespace

void watchAlignment(QWidget* widget) {
    widget->removeEventFilter(&watcher());
    widget->installEventFilter(&watcher());
}

void realign(QWidget* parent) {
    if (parent) place(parent, nullptr);
}

void realignTree(QWidget* root) {
    if (!root) return;
    place(root, nullptr);
    for (QObject* o : root->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) realignTree(w);
}

} // namespace ui::detail
