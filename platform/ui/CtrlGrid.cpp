#include "platform/ui/CtrlGrid.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace ui {

namespace {
int indice(db::Query& q, const db::Field& f) {
    for (int k = 0; k < q.FieldCount(); ++k)
        if (&q.Fields(k) == &f) return k;
    return -1;
}
} // namespace

DBCtrlGrid::DBCtrlGrid(QWidget* parent, std::string_view name, db::DataSource* source)
    : QScrollArea(parent), Control(this, "TDBCtrlGrid", ui::Kind::Other, name), strip_(new QWidget) {
    setWidget(strip_);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    SetDataSource(source);
}

DBCtrlGrid::~DBCtrlGrid() {
    for (QPointer<QWidget>& p : retired_) delete p.data();
}

void DBCtrlGrid::formDestroying() {
    Control::formDestroying();
    subscription_.Orphan();
}

void DBCtrlGrid::SetDataSource(db::DataSource* source) {
    subscription_.Subscribe(
        source, [this](db::DataEvent e, const db::Field*) { onEvent(e); }, [this] { rebuild(); }, true);
    rebuild();
}

void DBCtrlGrid::SetColCount(int count) {
    colCount_ = std::clamp(count, 1, 4);
    layoutPanels();
}

void DBCtrlGrid::SetOrientation(Orientation orientation) {
    orientation_ = orientation;
    const bool vertical = orientation == Orientation::Vertical;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    layoutPanels();
}

void DBCtrlGrid::SetRowCount(int count) {
    rowCount_ = std::max(1, count);
    layoutPanels();
}

void DBCtrlGrid::SetPanelSize(int width, int height) {
    panelWidth_ = width;
    panelHeight_ = height;
    layoutPanels();
}

int DBCtrlGrid::PanelIndex() const {
    db::Query* q = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!q || !q->Active() || q->IsEmpty()) return -1;
    return q->RecNo() - 1;
}

void DBCtrlGrid::onEvent(db::DataEvent event) {
    switch (event) {
    case db::DataEvent::ActiveChanged:
        rebuild();
        break;
    case db::DataEvent::DataSetChanged: {
        // A post or a cancel keeps the rows: the panels (and the control being left) stay.
        db::Query* q = DataSource()->DataSet();
        if (q && q->Active() && q->RecordCount() == PanelCount()) {
            showAll();
            frameCurrent();
        } else {
            rebuild();
        }
        break;
    }
    case db::DataEvent::UpdateData:
        break;
    case db::DataEvent::RecordChanged:
    case db::DataEvent::StateChanged:
        if (!writing_) show(PanelIndex());
        frameCurrent();
        break;
    case db::DataEvent::DataSetScrolled:
        frameCurrent();
        break;
    }
}

void DBCtrlGrid::rebuild() {
    // Later: the panel may hold the control whose event is being handled.
    for (Row& r : panels_) {
        r.panel->hide();
        r.panel->setParent(nullptr);
        r.panel->deleteLater();
        retired_.emplace_back(r.panel);
    }
    panels_.clear();
    std::erase_if(retired_, [](const QPointer<QWidget>& p) { return p.isNull(); });
    db::Query* q = DataSource() ? DataSource()->DataSet() : nullptr;
    const int rows = q && q->Active() ? q->RecordCount() : 0;
    for (int i = 0; i < rows; ++i) {
        auto* p = new ui::Panel(strip_, Name() + "Panel" + std::to_string(i + 1));
        p->SetBevelOuter(BevelCut::Raised);
        p->installEventFilter(this);
        panels_.push_back({p, {}});
        if (OnCreatePanel) OnCreatePanel(*this, p, i);
        p->show();
    }
    layoutPanels();
    showAll();
    frameCurrent();
}

void DBCtrlGrid::layoutPanels() {
    const bool vertical = orientation_ == Orientation::Vertical;
    for (size_t i = 0; i < panels_.size(); ++i) {
        const int n = static_cast<int>(i);
        panels_[i].panel->setGeometry(vertical ? 0 : n * panelWidth_, vertical ? n * panelHeight_ : 0, panelWidth_,
                                      panelHeight_);
    }
    const int count = std::max<int>(1, static_cast<int>(panels_.size()));
    const int frame = 2 * frameWidth();
    if (vertical) {
        strip_->resize(panelWidth_, count * panelHeight_);
        setMinimumWidth(panelWidth_ + frame + verticalScrollBar()->sizeHint().width());
        resize(width(), rowCount_ * panelHeight_ + frame);
        return;
    }
    strip_->resize(count * panelWidth_, panelHeight_);
    setMinimumHeight(panelHeight_ + frame + horizontalScrollBar()->sizeHint().height());
    resize(colCount_ * panelWidth_ + frame, height());
}

void DBCtrlGrid::showAll() {
    for (int i = 0; i < PanelCount(); ++i)
        show(i);
}

void DBCtrlGrid::show(int row) {
    if (row < 0 || row >= PanelCount()) return;
    db::Query* q = DataSource()->DataSet();
    for (const Binding& b : panels_[static_cast<size_t>(row)].bindings) {
        db::Field* f = q->FindField(b.field);
        if (!f) continue;
        const int index = indice(*q, *f);
        const std::string texto = f->DisplayTextOf(q->CellValue(row, index));
        if (auto* l = dynamic_cast<Label*>(b.control)) {
            l->SetCaption(texto);
        } else if (auto* c = dynamic_cast<ComboBox*>(b.control)) {
            const db::Variant& v = q->CellValue(row, index);
            const std::string valor = v.isNull() ? std::string() : v.toString();
            const auto& chaves = b.values.empty() ? c->Items() : b.values;
            const auto it = std::find(chaves.begin(), chaves.end(), valor);
            const QSignalBlocker calado(c);
            c->setCurrentIndex(it == chaves.end() ? -1 : static_cast<int>(it - chaves.begin()));
        } else if (auto* e = dynamic_cast<Edit*>(b.control)) {
            if (!e->hasFocus() || !e->isModified()) {
                const QSignalBlocker calado(e);
                e->setText(QString::fromStdString(texto));
                e->setModified(false);
            }
        }
    }
    if (OnPaintPanel) OnPaintPanel(*this, row);
}

void DBCtrlGrid::frameCurrent() {
    const int atual = PanelIndex();
    for (int i = 0; i < PanelCount(); ++i)
        panels_[static_cast<size_t>(i)].panel->setFrameShadow(i == atual ? QFrame::Sunken : QFrame::Raised);
    if (atual < 0) return;
    if (orientation_ == Orientation::Vertical)
        ensureVisible(panelWidth_ / 2, atual * panelHeight_ + panelHeight_ / 2, 0, panelHeight_ / 2);
    else
        ensureVisible(atual * panelWidth_ + panelWidth_ / 2, panelHeight_ / 2, panelWidth_ / 2, 0);
}

bool DBCtrlGrid::editRow(int row) {
    db::Query* q = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!q || !q->Active() || row < 0 || row >= q->RecordCount()) return false;
    if (q->RecNo() != row + 1) q->SetRecNo(row + 1);
    if (q->State() == db::DataSetState::Browse) {
        if (!DataSource()->AutoEdit || !q->CanModify()) return false;
        q->Edit();
    }
    return true;
}

void DBCtrlGrid::write(int row, const Binding& b) {
    writing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{writing_};
    // What the clerk chose, read before the row is made current: leaving another row (its post)
    // shows every panel again.
    std::optional<std::string> texto;
    std::optional<text::DateTime> data;
    if (auto* c = dynamic_cast<ComboBox*>(b.control)) {
        const int i = c->ItemIndex();
        if (i >= 0)
            texto = b.values.empty() ? c->Items().at(static_cast<size_t>(i)) : b.values.at(static_cast<size_t>(i));
    } else if (auto* d = dynamic_cast<DateEdit*>(b.control)) {
        data = d->Date();
    } else if (auto* e = dynamic_cast<Edit*>(b.control)) {
        texto = e->Text();
        e->setModified(false);
    }
    if (!editRow(row)) {
        writing_ = false;
        show(row);
        return;
    }
    db::Field& f = DataSource()->DataSet()->FieldByName(b.field);
    if (data)
        f.AsDateTime(*data);
    else if (texto)
        f.AsString(*texto);
    else
        f.Clear();
}

void DBCtrlGrid::watch(QWidget* control) { control->installEventFilter(this); }

void DBCtrlGrid::Bind(int row, Label* control, std::string_view field) {
    panels_.at(static_cast<size_t>(row)).bindings.push_back({control, std::string(field), {}});
    watch(control);
}

void DBCtrlGrid::Bind(int row, Edit* control, std::string_view field) {
    auto& r = panels_.at(static_cast<size_t>(row));
    r.bindings.push_back({control, std::string(field), {}});
    watch(control);
    // The text reaches the field when the clerk leaves the box, as in the other data-aware editors.
    const size_t n = r.bindings.size() - 1;
    control->OnExit = [this, row, n, control](Object*) {
        // Only a changed text is written (a date edit tidies its text on leaving, so compare).
        const Binding& b = panels_.at(static_cast<size_t>(row)).bindings.at(n);
        db::Query* q = DataSource() ? DataSource()->DataSet() : nullptr;
        if (!q || !q->Active() || row >= q->RecordCount()) return;
        const db::Field& f = q->FieldByName(b.field);
        const std::string atual = f.DisplayTextOf(q->CellValue(row, indice(*q, f)));
        if (control->Text() != atual) write(row, b);
    };
}

void DBCtrlGrid::Bind(int row, ComboBox* control, std::string_view field, std::vector<std::string> values) {
    auto& r = panels_.at(static_cast<size_t>(row));
    r.bindings.push_back({control, std::string(field), std::move(values)});
    watch(control);
    const size_t n = r.bindings.size() - 1;
    control->OnChange = [this, row, n](Object*) { write(row, panels_.at(static_cast<size_t>(row)).bindings.at(n)); };
}

bool DBCtrlGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        for (int i = 0; i < PanelCount(); ++i) {
            QWidget* p = panels_[static_cast<size_t>(i)].panel;
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && (w == p || p->isAncestorOf(w))) {
                db::Query* q = DataSource()->DataSet();
                // A row that cannot be posted stays current, its error shown by the application's handler.
                if (q && q->Active() && q->RecNo() != i + 1) dispatch(this, [&] { q->SetRecNo(i + 1); });
                break;
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace ui
