#include "host/Walk.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace host {

namespace {

constexpr int kTickMs = 50;

QString withoutAmpersand(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

std::vector<WalkStep> Walk::parse(const QString& text) {
    static const QStringList verbs{QStringLiteral("wait"),  QStringLiteral("click"),  QStringLiteral("row"),
                                   QStringLiteral("tab"),   QStringLiteral("answer"), QStringLiteral("shot"),
                                   QStringLiteral("close"), QStringLiteral("type"),   QStringLiteral("choose"),
                                   QStringLiteral("scroll"), QStringLiteral("title")};
    std::vector<WalkStep> steps;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        WalkStep step;
        step.line = i + 1;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        step.verb = blank < 0 ? line : line.left(blank);
        const QString rest = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        const bool twoWords = step.verb == QLatin1String("row") || step.verb == QLatin1String("type") ||
                              step.verb == QLatin1String("choose") || step.verb == QLatin1String("scroll") ||
                              step.verb == QLatin1String("title");
        const int wanted = step.verb == QLatin1String("close") ? 0 : twoWords ? 2 : 1;
        if (step.verb == QLatin1String("answer"))
            step.args = QStringList{rest}; // a caption may hold blanks
        else if (!rest.isEmpty())
            step.args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!verbs.contains(step.verb) || step.args.size() != wanted)
            throw std::runtime_error("walk line " + std::to_string(step.line) + ": cannot read \"" +
                                     line.toStdString() + "\"");
        steps.push_back(std::move(step));
    }
    return steps;
}

Walk::Walk(std::vector<WalkStep> steps, QString folder, int timeoutMs, QObject* parent)
    : QObject(parent), steps_(std::move(steps)), folder_(std::move(folder)), timeoutMs_(timeoutMs) {
    if (!folder_.isEmpty()) QDir().mkpath(folder_);
    qApp->installEventFilter(this);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void Walk::start() {
    timer_.start();
}

bool Walk::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow()) {
            shown_.erase(std::remove(shown_.begin(), shown_.end(), w), shown_.end());
            shown_.push_back(w);
            connect(w, &QObject::destroyed, this, [this, w] {
                shown_.erase(std::remove(shown_.begin(), shown_.end(), w), shown_.end());
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

QWidget* Walk::current() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if ((*it)->isVisible()) return *it;
    // Windows shown before the walk began.
    const auto windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isVisible()) return *it;
    return nullptr;
}

void Walk::fail(const WalkStep& step, const QString& why) {
    timer_.stop();
    failure_ = QStringLiteral("walk line %1 (%2): %3").arg(step.line).arg(step.verb, why);
    std::fprintf(stderr, "erp-host: %s\n", failure_.toLocal8Bit().constData());
    next_ = steps_.size();
    if (OnFinished) OnFinished();
}

std::function<void()> Walk::ready(const WalkStep& step) {
    QWidget* window = current();
    if (!window) return {};
    // A plug-in's form whose show has not ended yet is not ready for the clerk's step (the form
    // says so in its "formShown" property; a window without it is ready when visible).
    if (const QVariant shown = window->property("formShown"); shown.isValid() && !shown.toBool()) return {};
    const QString arg = step.args.value(0);
    if (step.verb == QLatin1String("wait")) {
        if (window->objectName() != arg || !window->isVisible()) return {};
        return [] {};
    }
    if (step.verb == QLatin1String("answer")) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box) return {};
        for (QAbstractButton* b : box->buttons())
            if (withoutAmpersand(b->text()) == withoutAmpersand(arg)) return [b = QPointer<QAbstractButton>(b)] {
                    if (b) b->click();
                };
        return {};
    }
    if (step.verb == QLatin1String("shot")) {
        QPointer<QWidget> w(window);
        return [this, w, arg] {
            const QString file = QDir(folder_).filePath(arg + QStringLiteral(".png"));
            if (w && w->grab().save(file))
                std::printf("erp-host: saved %s\n", file.toLocal8Bit().constData());
            else
                std::fprintf(stderr, "erp-host: could not save %s\n", file.toLocal8Bit().constData());
            std::fflush(stdout);
        };
    }
    if (step.verb == QLatin1String("close")) {
        QPointer<QWidget> w(window);
        return [w] {
            if (w) w->close();
        };
    }
    auto* target = window->findChild<QWidget*>(arg);
    if (!target) return {};
    if (step.verb == QLatin1String("tab")) {
        // A page behind another is hidden: its page control must be shown.
        QWidget* up = target->parentWidget();
        while (up && !qobject_cast<QTabWidget*>(up))
            up = up->parentWidget();
        auto* tabs = qobject_cast<QTabWidget*>(up);
        if (!tabs || !tabs->isVisible() || tabs->indexOf(target) < 0) return {};
        return [tabs = QPointer<QTabWidget>(tabs), target = QPointer<QWidget>(target)] {
            if (tabs && target) tabs->setCurrentWidget(target);
        };
    }
    if (!target->isVisible() || !target->isEnabled()) return {};
    if (step.verb == QLatin1String("click")) {
        auto* button = qobject_cast<QAbstractButton*>(target);
        if (button) return [b = QPointer<QAbstractButton>(button)] {
                if (b) b->click();
            };
        // A label that answers clicks ("Detalhes"): pressed and released as the mouse does it.
        auto* label = qobject_cast<QLabel*>(target);
        if (!label) return {};
        return [l = QPointer<QLabel>(label)] {
            for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                if (!l) return;
                const QPointF centro = QRectF(l->rect()).center();
                QMouseEvent e(tipo, centro, l->mapToGlobal(centro), Qt::LeftButton,
                              tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(l, &e);
            }
        };
    }
    if (step.verb == QLatin1String("type")) {
        // A list's lines are written as one word, each line break as \n.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(target))
            return [m = QPointer<QPlainTextEdit>(memo),
                    text = QString(step.args.value(1)).replace(QStringLiteral("\\n"), QStringLiteral("\n"))] {
                if (m) m->setPlainText(text);
            };
        auto* edit = qobject_cast<QLineEdit*>(target);
        if (!edit) return {};
        return [e = QPointer<QLineEdit>(edit), text = step.args.value(1)] {
            if (!e) return;
            // As typed: the edit's change handlers run, as they do for the clerk's keys.
            e->setText(text);
            Q_EMIT e->textEdited(text);
        };
    }
    if (step.verb == QLatin1String("choose")) {
        // As the clerk picks an item from the list: the combo's own handlers run.
        auto* combo = qobject_cast<QComboBox*>(target);
        const int item = step.args.value(1).toInt();
        if (!combo || item < 0 || item >= combo->count()) return {};
        return [c = QPointer<QComboBox>(combo), item] {
            if (!c) return;
            c->setCurrentIndex(item);
            Q_EMIT c->activated(item);
        };
    }
    if (step.verb == QLatin1String("scroll")) {
        const int pos = step.args.value(1).toInt();
        for (QScrollBar* bar : target->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Horizontal && bar->isVisible())
                return [bar = QPointer<QScrollBar>(bar), pos] {
                    if (bar) bar->setValue(pos);
                };
        return {};
    }
    if (step.verb == QLatin1String("title")) {
        auto* table = target->findChild<QTableView*>();
        QHeaderView* header = table ? table->horizontalHeader() : nullptr;
        const int column = step.args.value(1).toInt();
        if (!header || column < 0 || column >= header->count()) return {};
        // As the clerk clicks the column's title.
        return [header = QPointer<QHeaderView>(header), column] {
            if (header) Q_EMIT header->sectionClicked(header->logicalIndex(column));
        };
    }
    if (step.verb == QLatin1String("row")) {
        auto* table = target->findChild<QTableView*>();
        const int row = step.args.value(1).toInt();
        if (!table || !table->model() || row < 0 || row >= table->model()->rowCount()) return {};
        return [table = QPointer<QTableView>(table), row] {
            if (table) table->setCurrentIndex(table->model()->index(row, 0));
        };
    }
    return {};
}

void Walk::tick() {
    if (pending_ || next_ >= steps_.size()) return;
    const WalkStep& step = steps_[next_];
    std::function<void()> action = ready(step);
    if (!action) {
        waitedMs_ += kTickMs;
        if (waitedMs_ >= timeoutMs_) fail(step, QStringLiteral("\"%1\" did not come").arg(step.args.join(' ')));
        return;
    }
    waitedMs_ = 0;
    ++next_;
    pending_ = true;
    const bool last = next_ >= steps_.size();
    // Run outside this tick: the action may open a modal window, whose loop keeps the ticks going.
    QTimer::singleShot(0, this, [this, action = std::move(action), last] {
        pending_ = false;
        action();
        if (last) {
            timer_.stop();
            if (OnFinished) OnFinished();
        }
    });
}

} // namespace host
