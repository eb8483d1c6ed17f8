#include "platform/ui/Grid.h"

#include "platform/text/DecimalMath.h"
#include "platform/text/Format.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridParts.h"
#include "platform/ui/Icons.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Style.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool isNumber(db::FieldType t) {
    return t == db::FieldType::Integer || t == db::FieldType::LargeInt || t == db::FieldType::Float ||
           t == db::FieldType::Decimal;
}

bool isDate(db::FieldType t) {
    return t == db::FieldType::Date || t == db::FieldType::Time || t == db::FieldType::DateTime;
}

Qt::Alignment qtAlignment(ui::Alignment a) {
    switch (a) {
    case ui::Alignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ui::Alignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const auto semi = list.find(';', start);
        out.emplace_back(list.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    return out;
}

} // namespace

// ---- Column ----

Column::Column(GridView& view, std::string name, std::string fieldName, std::string caption, int width)
    : view_(&view), name_(std::move(name)), fieldName_(std::move(fieldName)), ownCaption_(!caption.empty()),
      caption_(caption.empty() ? fieldName_ : std::move(caption)), width_(width) {}

std::string Column::ClassName() const {
    if (dynamic_cast<const DBGrid*>(view_)) return "TColumn";
    if (dynamic_cast<const BandedTableView*>(view_)) return "TcxGridDBBandedColumn";
    return "TcxGridDBColumn";
}

bool Column::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return false;
}

std::optional<std::string> Column::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return std::nullopt;
}

int Column::Index() const {
    for (int i = 0; i < view_->ColumnCount(); ++i)
        if (view_->Columns(i) == this) return i;
    return -1;
}

void Column::SetFieldName(std::string fieldName) {
    fieldName_ = std::move(fieldName);
    view_->columnChanged(*this);
}

void Column::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    ownCaption_ = true;
    view_->columnChanged(*this);
}

void Column::SetWidth(int width) {
    width_ = std::max(0, width);
    view_->columnChanged(*this);
}

void Column::SetMinWidth(int width) {
    minWidth_ = std::max(0, width);
    view_->columnChanged(*this);
}

void Column::SetVisible(bool visible) {
    visible_ = visible;
    view_->columnChanged(*this);
}

ui::Alignment Column::Alignment() const {
    if (alignment_) return *alignment_;
    db::Field* f = Field();
    return f && isNumber(f->DataType()) ? ui::Alignment::Right : ui::Alignment::Left;
}

void Column::SetAlignment(ui::Alignment alignment) {
    alignment_ = alignment;
    view_->columnChanged(*this);
}

void Column::SetHeaderAlignment(ui::Alignment alignment) {
    headerAlignment_ = alignment;
    view_->columnChanged(*this);
}

void Column::SetDisplayFormat(std::string format) {
    displayFormat_ = std::move(format);
    view_->columnChanged(*this);
}

void Column::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    view_->columnChanged(*this);
}

void Column::SetColor(ui::Color color) {
    color_ = color;
    view_->columnChanged(*this);
}

void Column::SetEditor(EditorKind editor) {
    editor_ = editor;
    view_->columnChanged(*this);
}

void Column::SetFooter(SummaryKind kind, std::string format) {
    footerKind_ = kind;
    footerFormat_ = std::move(format);
    view_->columnChanged(*this);
}

void Column::SetSortOrder(ui::SortOrder order) {
    sortOrder_ = order;
    view_->columnChanged(*this);
}

void Column::SetBandIndex(int band) {
    bandIndex_ = band;
    view_->columnChanged(*this);
}

db::Field* Column::Field() const {
    db::Query* q = view_->DataSet();
    if (!q || !q->Active() || fieldName_.empty()) return nullptr;
    return q->FindField(fieldName_);
}

std::string Column::DisplayText(int row) const {
    return view_->CellText(row, *this);
}

// ---- Band ----

Band::Band(GridView& view, std::string name, std::string caption)
    : view_(&view), name_(std::move(name)), caption_(std::move(caption)) {}

bool Band::SetTextProperty(std::string_view property, const std::string& value) {
    if (property == "Caption") {
        SetCaption(value);
        return true;
    }
    return false;
}

std::optional<std::string> Band::TextProperty(std::string_view property) const {
    if (property == "Caption") return caption_;
    return std::nullopt;
}

void Band::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    view_->header_->viewport()->update();
}

void Band::SetVisible(bool visible) {
    visible_ = visible;
    view_->columnsChanged();
}

void Band::SetFixedLeft(bool fixed) {
    fixedLeft_ = fixed;
    view_->columnsChanged();
}

void Band::SetHeaderColor(ui::Color color) {
    headerColor_ = color;
    view_->header_->viewport()->update();
}

int Band::Index() const {
    for (int i = 0; i < view_->BandCount(); ++i)
        if (view_->Bands(i) == this) return i;
    return -1;
}

// ---- GridView ----

GridView::GridView(QWidget* parent, std::string className, ui::Kind kind, std::string_view name, bool banded)
    : QWidget(parent), Control(this, std::move(className), kind, name), banded_(banded) {
    resize(320, 150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    table_ = new detail::GridTable(*this, this);
    model_ = new detail::GridModel(*this, table_);
    header_ = new detail::GridHeader(*this, table_);
    table_->setHorizontalHeader(header_);
    table_->setModel(model_);
    delegate_ = new detail::GridDelegate(*this, table_);
    table_->setItemDelegate(delegate_);
    footer_ = new detail::GridFooter(*this, this);
    footer_->setVisible(false);
    layout->addWidget(table_);
    layout->addWidget(footer_);
    scrollBar_ = new QScrollBar(Qt::Horizontal, this);
    scrollBar_->setVisible(false);
    layout->addWidget(scrollBar_);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int pos) { SetLeftPos(pos); });

    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->setSortingEnabled(false);
    header_->setSectionsClickable(true);
    header_->setHighlightSections(false);
    header_->setStretchLastSection(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(header_, &QHeaderView::sectionClicked, this, [this](int logical) { titleClicked(logical); });
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!syncing_ && logical >= 0 && logical < ColumnCount()) columns_[static_cast<size_t>(logical)]->width_ = size;
        footer_->update();
        header_->viewport()->update();
    });
    connect(header_, &QHeaderView::geometriesChanged, footer_, [this] { footer_->update(); });
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, [this] { footer_->update(); });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) dispatchEvent(this, OnDblClick, this);
    });
}

GridView::~GridView() = default;

void GridView::formDestroying() {
    subscription_.Orphan();
}

void GridView::SetDataSource(db::DataSource* source) {
    if (source == DataSource()) return;
    try {
        subscription_.Subscribe(
            source, [this](db::DataEvent e, const db::Field* f) { onData(e, f); },
            [this] { onData(db::DataEvent::DataSetChanged, nullptr); }, true);
    } catch (...) {
        onData(db::DataEvent::DataSetChanged, nullptr);
        throw;
    }
    onData(db::DataEvent::DataSetChanged, nullptr);
}

db::Query* GridView::DataSet() const {
    return DataSource() ? DataSource()->DataSet() : nullptr;
}

Column* GridView::CreateColumn(std::string name, std::string fieldName, std::string caption, int width) {
    columns_.push_back(
        std::make_unique<Column>(*this, std::move(name), std::move(fieldName), std::move(caption), width));
    columnsChanged();
    return columns_.back().get();
}

Column* GridView::Columns(int index) const {
    return index >= 0 && index < ColumnCount() ? columns_[static_cast<size_t>(index)].get() : nullptr;
}

Column* GridView::ColumnByFieldName(std::string_view fieldName) const {
    for (const auto& c : columns_)
        if (text::SameText(c->FieldName(), fieldName)) return c.get();
    return nullptr;
}

Column* GridView::FindColumn(std::string_view name) const {
    for (const auto& c : columns_)
        if (text::SameText(c->Name(), name)) return c.get();
    return nullptr;
}

void GridView::ClearColumns() {
    table_->commitOpenEditor();
    model_->beginReset();
    columns_.clear();
    model_->endReset();
    columnsChanged();
}

void GridView::CreateDefaultColumns() {
    db::Query* q = DataSet();
    model_->beginReset();
    columns_.clear();
    if (q && q->Active())
        for (int i = 0; i < q->FieldCount(); ++i) {
            const db::Field& f = q->Fields(i);
            int width = 64;
            if (f.DataType() == db::FieldType::String && f.Size() > 0) width = std::clamp(f.Size() * 7 + 8, 40, 250);
            // No caption of their own: the header follows the field's DisplayLabel.
            columns_.push_back(std::make_unique<Column>(*this, f.FieldName(), f.FieldName(), std::string(), width));
        }
    model_->endReset();
    columnsChanged();
}

Band* GridView::addBand(std::string name, std::string caption) {
    bands_.push_back(std::make_unique<Band>(*this, std::move(name), std::move(caption)));
    columnsChanged();
    return bands_.back().get();
}

Band* GridView::Bands(int index) const {
    return index >= 0 && index < BandCount() ? bands_[static_cast<size_t>(index)].get() : nullptr;
}

void GridView::SetEditing(bool editing) {
    editing_ = editing;
    model_->resetAll();
    followDataSet();
}

void GridView::SetFooterVisible(bool visible) {
    footerVisible_ = visible;
    footer_->setVisible(visible);
}

bool GridView::HeaderVisible() const {
    return !header_->isHidden();
}

void GridView::SetHeaderVisible(bool visible) {
    header_->setVisible(visible);
}

void GridView::SetRowSelect(bool rowSelect) {
    table_->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

int GridView::RowCount() const {
    db::Query* q = DataSet();
    return q && q->Active() ? q->RecordCount() : 0;
}

int GridView::FocusedRowIndex() const {
    db::Query* q = DataSet();
    return q && q->Active() && q->RecordCount() > 0 ? q->RecNo() - 1 : -1;
}

void GridView::SetFocusedRowIndex(int row) {
    db::Query* q = DataSet();
    if (!q || !q->Active() || row < 0 || row >= q->RecordCount()) return;
    q->SetRecNo(row + 1);
}

Column* GridView::FocusedColumn() const {
    const QModelIndex i = table_->currentIndex();
    return i.isValid() ? Columns(i.column()) : nullptr;
}

void GridView::SetFocusedColumn(Column* column) {
    if (!column) return;
    const int row = std::max(0, FocusedRowIndex());
    syncing_ = true;
    table_->setCurrentIndex(model_->index(row, column->Index()));
    syncing_ = false;
}

QWidget* GridView::focusTarget() const {
    return table_;
}

void GridView::collectObjects(std::vector<Object*>& out) const {
    for (const auto& b : bands_)
        out.push_back(b.get());
    for (const auto& c : columns_)
        out.push_back(c.get());
}

void GridView::Refresh() {
    columnsChanged();
    model_->resetAll();
    followDataSet();
}

void GridView::columnsChanged() {
    summariesValid_ = false;
    syncing_ = true;
    model_->headersChanged();
    std::vector<int> sizes;
    std::vector<int> shownColumns;
    for (int i = 0; i < ColumnCount(); ++i) {
        const Column& c = *columns_[static_cast<size_t>(i)];
        const bool shown = columnShown(c);
        table_->setColumnHidden(i, !shown);
        sizes.push_back(c.Width());
        if (shown) shownColumns.push_back(i);
    }
    const int available = table_->viewport()->width();
    if (autoWidth_ && !shownColumns.empty() && available > 0) {
        long total = 0;
        for (int i : shownColumns)
            total += std::max(1, sizes[static_cast<size_t>(i)]);
        int left = available;
        for (size_t k = 0; k < shownColumns.size(); ++k) {
            const size_t i = static_cast<size_t>(shownColumns[k]);
            const int share = k + 1 == shownColumns.size()
                                  ? left
                                  : static_cast<int>(std::max(1, sizes[i]) * static_cast<long>(available) / total);
            sizes[i] = std::max(columns_[i]->MinWidth(), share);
            left -= sizes[i];
        }
    }
    for (int i = 0; i < ColumnCount(); ++i)
        if (header_->sectionSize(i) != sizes[static_cast<size_t>(i)]) header_->resizeSection(i, sizes[static_cast<size_t>(i)]);
    // Fixed bands stay at the left; the other columns scroll behind them by whole columns, the
    // scrolled ones hidden, as far as leaves the last one in view.
    const bool fixed = hasFixedBands() && !autoWidth_;
    maxLeftPos_ = 0;
    if (fixed) {
        std::vector<int> scrolling;
        int room = available;
        for (int i : shownColumns)
            if (scrolls(*columns_[static_cast<size_t>(i)]))
                scrolling.push_back(i);
            else
                room -= sizes[static_cast<size_t>(i)];
        int fit = 0;
        for (auto k = scrolling.rbegin(); k != scrolling.rend() && (room -= sizes[static_cast<size_t>(*k)]) >= 0; ++k)
            ++fit;
        maxLeftPos_ = std::max(0, static_cast<int>(scrolling.size()) - std::max(fit, 1));
        leftPos_ = std::clamp(leftPos_, 0, maxLeftPos_);
        for (int k = 0; k < leftPos_; ++k)
            table_->setColumnHidden(scrolling[static_cast<size_t>(k)], true);
        table_->horizontalScrollBar()->setValue(0);
    } else {
        leftPos_ = 0;
    }
    table_->setHorizontalScrollBarPolicy(fixed || autoWidth_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    {
        const QSignalBlocker quiet(scrollBar_);
        scrollBar_->setRange(0, maxLeftPos_);
        scrollBar_->setPageStep(1);
        scrollBar_->setValue(leftPos_);
    }
    scrollBar_->setVisible(fixed && maxLeftPos_ > 0);
    syncing_ = false;
    header_->updateGeometry();
    header_->viewport()->update();
    footer_->update();
    table_->viewport()->update();
}

void GridView::columnChanged(const Column&) {
    columnsChanged();
}

void GridView::SetColumnAutoWidth(bool autoWidth) {
    autoWidth_ = autoWidth;
    columnsChanged();
}

bool GridView::columnShown(const Column& column) const {
    if (!column.Visible()) return false;
    const Band* band = banded_ ? Bands(column.BandIndex()) : nullptr;
    return !band || band->Visible();
}

bool GridView::hasFixedBands() const {
    return banded_ &&
           std::any_of(bands_.begin(), bands_.end(), [](const auto& b) { return b->Visible() && b->FixedLeft(); });
}

bool GridView::scrolls(const Column& column) const {
    const Band* band = Bands(column.BandIndex());
    return !band || !band->FixedLeft();
}

void GridView::SetLeftPos(int pos) {
    pos = std::clamp(pos, 0, maxLeftPos_);
    if (pos == leftPos_) return;
    leftPos_ = pos;
    columnsChanged();
}

void GridView::showColumn(int column) {
    Column* c = Columns(column);
    if (!c || !hasFixedBands() || autoWidth_ || !columnShown(*c) || !scrolls(*c)) return;
    std::vector<int> widths; // of the scrolling columns, in order
    int room = table_->viewport()->width();
    int k = -1;
    for (const auto& other : columns_) {
        if (!columnShown(*other)) continue;
        if (!scrolls(*other)) {
            room -= other->Width();
            continue;
        }
        if (other.get() == c) k = static_cast<int>(widths.size());
        widths.push_back(other->Width());
    }
    int pos = std::min(leftPos_, k);
    // Scrolled out at the right: the first column becomes the one that leaves it just in view.
    for (int j = k, used = 0; j >= pos; --j)
        if ((used += widths[static_cast<size_t>(j)]) > room && j < k) {
            pos = j + 1;
            break;
        }
    SetLeftPos(pos);
}

void GridView::viewportResized() {
    // How far the columns behind fixed bands scroll depends on the width too.
    if (autoWidth_ || hasFixedBands()) columnsChanged();
}

void GridView::ApplyBestFit() {
    for (int i = 0; i < ColumnCount(); ++i)
        if (columnShown(*columns_[static_cast<size_t>(i)])) {
            const int fit = std::max(table_->contentWidth(i), header_->sectionSizeHint(i));
            columns_[static_cast<size_t>(i)]->width_ = fit;
        }
    columnsChanged();
}

void GridView::onData(db::DataEvent event, const db::Field*) {
    if (event != db::DataEvent::DataSetScrolled && event != db::DataEvent::StateChanged) summariesValid_ = false;
    switch (event) {
    case db::DataEvent::ActiveChanged:
    case db::DataEvent::DataSetChanged: {
        if (kind() == ui::Kind::DBGrid && (columns_.empty() || autoColumns_)) {
            db::Query* q = DataSet();
            bool differs = static_cast<int>(columns_.size()) != (q && q->Active() ? q->FieldCount() : 0);
            for (int i = 0; !differs && i < ColumnCount(); ++i)
                differs = !text::SameText(columns_[static_cast<size_t>(i)]->FieldName(), q->Fields(i).FieldName());
            if (differs) {
                CreateDefaultColumns();
                autoColumns_ = true;
            }
        }
        syncing_ = true;
        model_->resetAll();
        syncing_ = false;
        columnsChanged();
        followDataSet();
        break;
    }
    case db::DataEvent::DataSetScrolled:
        followDataSet();
        break;
    case db::DataEvent::RecordChanged:
        model_->rowChanged(FocusedRowIndex());
        footer_->update();
        break;
    case db::DataEvent::UpdateData:
        table_->commitOpenEditor();
        break;
    case db::DataEvent::StateChanged:
        break;
    }
}

void GridView::followDataSet() {
    const int row = FocusedRowIndex();
    if (row >= 0) {
        const QModelIndex current = table_->currentIndex();
        int column = current.isValid() ? current.column() : 0;
        while (column < ColumnCount() && table_->isColumnHidden(column))
            ++column;
        if (column >= ColumnCount()) column = 0;
        if (!current.isValid() || current.row() != row) {
            syncing_ = true;
            table_->setCurrentIndex(model_->index(row, column));
            table_->scrollTo(model_->index(row, column));
            syncing_ = false;
        }
    }
    if (row != lastRow_) {
        const int previous = lastRow_;
        lastRow_ = row;
        if (OnFocusedRecordChanged) dispatch(this, [&] { OnFocusedRecordChanged(*this, previous, row); });
    }
}

void GridView::rowChosen(int row) {
    if (syncing_) return;
    db::Query* q = DataSet();
    if (!q || !q->Active() || row < 0 || row >= q->RecordCount()) return;
    if (q->RecNo() != row + 1) dispatch(this, [&] { q->SetRecNo(row + 1); });
    followDataSet();
}

void GridView::titleClicked(int logical) {
    Column* c = Columns(logical);
    if (!c) return;
    if (ColumnSorting && kind() != ui::Kind::DBGrid) {
        const ui::SortOrder next =
            c->SortOrder() == ui::SortOrder::Ascending ? ui::SortOrder::Descending : ui::SortOrder::Ascending;
        for (auto& other : columns_)
            other->sortOrder_ = ui::SortOrder::None;
        c->sortOrder_ = next;
        header_->setSortIndicatorShown(true);
        header_->setSortIndicator(logical, next == ui::SortOrder::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    if (OnTitleClick) dispatch(this, [&] { OnTitleClick(*this, c); });
}

bool GridView::CellEditable(const Column& column) const {
    db::Query* q = DataSet();
    return editing_ && !column.ReadOnly() && q && q->Active() && q->CanModify() && column.Field() &&
           (!DataSource() || DataSource()->Enabled);
}

db::Variant GridView::checkValue(const Column& column, bool checked) const {
    return db::Variant(splitList(checked ? column.ValueChecked : column.ValueUnchecked).front());
}

bool GridView::cellChecked(int row, const Column& column) const {
    db::Query* q = DataSet();
    db::Field* f = column.Field();
    if (!q || !f || row < 0 || row >= q->RecordCount()) return false;
    const db::Variant& v = q->CellValue(row, f->Index());
    if (v.isNull()) return false;
    const std::string t = q->CellText(row, f->Index());
    for (const auto& c : splitList(column.ValueChecked))
        if (text::SameText(c, t)) return true;
    return false;
}

bool GridView::writeCell(int row, Column& column, db::Variant value) {
    db::Query* q = DataSet();
    db::Field* f = column.Field();
    if (!q || !f || !CellEditable(column) || row < 0 || row >= q->RecordCount()) return false;
    if (q->RecNo() != row + 1) q->SetRecNo(row + 1);
    std::string errorText;
    bool error = false;
    if (column.OnValidate) {
        try {
            column.OnValidate(column, value, errorText, error);
        } catch (const SilentAbort&) {
            return false;
        }
    }
    if (error) {
        if (!errorText.empty()) dialogs().MessageDlg(errorText, MsgDlgType::Error, mbOK);
        return false;
    }
    f = column.Field();
    if (!f) return false;
    if (q->State() == db::DataSetState::Browse) q->Edit();
    if (value.type() == db::VarType::String)
        f->AsString(value.toString());
    else
        f->AsVariant(value);
    if (column.OnEditValueChanged) column.OnEditValueChanged(column);
    if (column.ImmediatePost && q->State() != db::DataSetState::Browse) q->Post();
    return true;
}

bool GridView::EditCell(int row, Column& column, const std::string& value) {
    return writeCell(row, column, db::Variant(value));
}

bool GridView::ToggleCell(int row, Column& column) {
    return writeCell(row, column, checkValue(column, !cellChecked(row, column)));
}

std::string GridView::CellText(int row, const Column& column) const {
    db::Query* q = DataSet();
    db::Field* f = column.Field();
    std::string text;
    if (q && f && row >= 0 && row < q->RecordCount()) {
        const db::Variant& v = q->CellValue(row, f->Index());
        if (column.Editor() == EditorKind::CheckBox) {
            text = {};
        } else if (v.isNull()) {
            text = {};
        } else if (column.Editor() == EditorKind::ComboBox && !column.Values.empty()) {
            text = q->CellText(row, f->Index());
            for (size_t i = 0; i < column.Values.size() && i < column.Items.size(); ++i)
                if (column.Values[i] == text) {
                    text = column.Items[i];
                    break;
                }
        } else if (!column.DisplayFormat().empty() && isNumber(f->DataType())) {
            try {
                text = text::FormatFloat(column.DisplayFormat(), v.toDecimal());
            } catch (const std::exception&) {
                text = q->CellText(row, f->Index());
            }
        } else if (!column.DisplayFormat().empty() && isDate(f->DataType())) {
            try {
                text = text::FormatDateTime(column.DisplayFormat(), v.toDateTime());
            } catch (const std::exception&) {
                text = q->CellText(row, f->Index());
            }
        } else if (column.DisplayFormat().empty()) {
            text = f->DisplayTextOf(v);
        } else {
            text = q->CellText(row, f->Index());
        }
    }
    if (column.OnGetDisplayText) {
        try {
            column.OnGetDisplayText(const_cast<Column&>(column), row, text);
        } catch (...) {
            hookFailed(std::current_exception());
        }
    }
    return text;
}

void GridView::hookFailed(std::exception_ptr error) const {
    // Every cell of a paint may fail alike: the first failure is reported once the paint is over,
    // through the application's handler, as a handler's error is.
    if (hookErrorPending_) return;
    hookErrorPending_ = true;
    auto* self = const_cast<GridView*>(this);
    QMetaObject::invokeMethod(
        self,
        [self, error] {
            self->hookErrorPending_ = false;
            dispatch(self, [&] { std::rethrow_exception(error); });
        },
        Qt::QueuedConnection);
}

std::string GridView::HeaderText(const Column& column) const {
    if (column.HasOwnCaption()) return column.Caption();
    if (const db::Field* f = column.Field()) return f->DisplayLabel();
    return column.Caption();
}

std::optional<text::Decimal> GridView::SummaryValue(const Column& column) const {
    if (!summariesValid_) {
        summaries_.clear();
        summariesValid_ = true;
    }
    for (const auto& [c, value] : summaries_)
        if (c == &column) return value;
    summaries_.emplace_back(&column, computeSummary(column));
    return summaries_.back().second;
}

std::optional<text::Decimal> GridView::computeSummary(const Column& column) const {
    db::Query* q = DataSet();
    if (!q || !q->Active() || column.FooterKind() == SummaryKind::None) return std::nullopt;
    const int n = q->RecordCount();
    if (column.FooterKind() == SummaryKind::Count) return text::Decimal::fromInt(n);
    db::Field* f = column.Field();
    if (!f) return std::nullopt;
    std::optional<text::Decimal> result;
    for (int r = 0; r < n; ++r) {
        const db::Variant& v = q->CellValue(r, f->Index());
        if (v.isNull()) continue;
        text::Decimal d;
        try {
            d = v.toDecimal();
        } catch (const std::exception&) {
            continue;
        }
        if (!result) {
            result = d;
            continue;
        }
        switch (column.FooterKind()) {
        case SummaryKind::Sum:
            result = *result + d;
            break;
        case SummaryKind::Min:
            if (d < *result) result = d;
            break;
        case SummaryKind::Max:
            if (d > *result) result = d;
            break;
        default:
            break;
        }
    }
    return result;
}

std::string GridView::FooterText(const Column& column) const {
    const auto value = SummaryValue(column);
    if (!value) return {};
    std::string format = column.FooterFormat();
    if (format.empty() && column.FooterKind() != SummaryKind::Count) format = column.DisplayFormat();
    try {
        return format.empty() ? text::FloatToStr(*value) : text::FormatFloat(format, *value);
    } catch (const std::exception&) {
        return text::FloatToStr(*value);
    }
}

bool GridView::keyDown(int& key, ShiftState shift) {
    if (Control::keyDown(key, shift)) return true;
    if (key == vk::Return && shift == 0 && GoToNextCellOnEnter && !table_->editing()) {
        nextCell();
        return true;
    }
    return false;
}

void GridView::nextCell() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) return;
    int column = current.column() + 1;
    while (column < ColumnCount() && table_->isColumnHidden(column))
        ++column;
    if (column < ColumnCount()) {
        table_->setCurrentIndex(model_->index(current.row(), column));
        return;
    }
    int first = 0;
    while (first < ColumnCount() && table_->isColumnHidden(first))
        ++first;
    if (current.row() + 1 < RowCount()) table_->setCurrentIndex(model_->index(current.row() + 1, first));
}

// ---- the views ----

TableView::TableView(QWidget* parent, std::string_view name)
    : GridView(parent, "TcxGridDBTableView", ui::Kind::GridView, name, false) {}

BandedTableView::BandedTableView(QWidget* parent, std::string_view name)
    : GridView(parent, "TcxGridDBBandedTableView", ui::Kind::GridView, name, true) {}

DBGrid::DBGrid(QWidget* parent, std::string_view name) : GridView(parent, "TDBGrid", ui::Kind::DBGrid, name, false) {
    ColumnSorting = false;
    table_->setTabKeyNavigation(true);
    SetIndicator(true);
}

int DBGrid::SelectedIndex() const {
    const QModelIndex i = table_->currentIndex();
    return i.isValid() ? i.column() : 0;
}

void DBGrid::SetSelectedIndex(int index) {
    if (index < 0 || index >= ColumnCount()) return;
    SetFocusedColumn(Columns(index));
}

int DBGrid::FieldCount() const {
    return ColumnCount();
}

void DBGrid::SetIndicator(bool visible) {
    QHeaderView* v = table_->verticalHeader();
    v->setVisible(visible);
    v->setFixedWidth(visible ? 12 : 0);
}

// ---- Grid ----

Grid::Grid(QWidget* parent, std::string_view name) : QWidget(parent), Control(this, "TcxGrid", ui::Kind::Grid, name) {
    resize(250, 200);
}

TableView* Grid::AddTableView(std::string_view name) {
    auto* v = new TableView(this, name);
    add(v);
    return v;
}

BandedTableView* Grid::AddBandedTableView(std::string_view name) {
    auto* v = new BandedTableView(this, name);
    add(v);
    return v;
}

void Grid::add(GridView* view) {
    views_.push_back(view);
    if (!active_)
        SetActiveView(view);
    else
        view->hide();
}

void Grid::SetActiveView(GridView* view) {
    active_ = view;
    for (auto* v : views_)
        v->setVisible(v == view);
    if (view) view->setGeometry(rect());
}

QWidget* Grid::focusTarget() const {
    return active_ ? active_->focusTarget() : const_cast<Grid*>(this);
}

void Grid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (active_) active_->setGeometry(rect());
}

namespace detail {

// ---- GridModel ----

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : view_.RowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : view_.ColumnCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    Column* c = view_.Columns(index.column());
    if (!c || index.row() < 0 || index.row() >= view_.RowCount()) return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return qs(view_.CellText(row, *c));
    case Qt::EditRole: {
        db::Query* q = view_.DataSet();
        db::Field* f = c->Field();
        if (!q || !f) return {};
        return qs(q->CellText(row, f->Index()));
    }
    case Qt::CheckStateRole:
        if (c->Editor() != EditorKind::CheckBox) return {};
        return view_.cellChecked(row, *c) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return static_cast<int>(qtAlignment(c->Alignment()));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        CellStyle style;
        style.background = c->Color();
        if (view_.OnGetCellStyle) {
            try {
                view_.OnGetCellStyle(view_, row, *c, style);
            } catch (...) {
                view_.hookFailed(std::current_exception());
            }
        }
        if (role == Qt::BackgroundRole)
            return style.background == clDefault ? QVariant() : QVariant(toQColor(style.background));
        if (role == Qt::ForegroundRole) return style.text == clDefault ? QVariant() : QVariant(toQColor(style.text));
        if (!style.bold) return {};
        QFont f = view_.table_->font();
        f.setBold(true);
        return f;
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Column* c = view_.Columns(index.column());
    if (!c) return false;
    bool ok = false;
    if (role == Qt::CheckStateRole) {
        const bool checked = value.toInt() == Qt::Checked;
        dispatch(&view_, [&] { ok = view_.writeCell(index.row(), *c, view_.checkValue(*c, checked)); });
    } else if (role == Qt::EditRole) {
        const std::string text = value.toString().toStdString();
        dispatch(&view_, [&] { ok = view_.writeCell(index.row(), *c, db::Variant(text)); });
    }
    if (ok) emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return ok;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Column* c = view_.Columns(index.column());
    if (c && view_.CellEditable(*c)) {
        if (c->Editor() == EditorKind::CheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    Column* c = view_.Columns(section);
    if (!c) return {};
    if (role == Qt::DisplayRole) return qs(view_.HeaderText(*c));
    if (role == Qt::TextAlignmentRole) return static_cast<int>(qtAlignment(c->HeaderAlignment()));
    return {};
}

void GridModel::rowChanged(int row) {
    if (row < 0 || row >= rowCount()) {
        resetAll();
        return;
    }
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

// ---- GridTable ----

void GridTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid() && (!previous.isValid() || current.row() != previous.row())) view_.rowChosen(current.row());
}

void GridTable::keyboardSearch(const QString& search) {
    if (view_.IncSearch) QTableView::keyboardSearch(search);
}

void GridTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    view_.viewportResized();
}

void GridTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (index.isValid()) view_.showColumn(index.column());
    QTableView::scrollTo(index, hint);
    // The columns scroll by hiding, behind the fixed bands; the table itself stays at its left.
    if (view_.hasFixedBands()) horizontalScrollBar()->setValue(0);
}

void GridTable::keyPressEvent(QKeyEvent* event) {
    // Left from the first scrolling column in view brings back the one scrolled out before it.
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Left && event->modifiers() == Qt::NoModifier && current.isValid() &&
        view_.LeftPos() > 0 && view_.scrolls(*view_.Columns(current.column()))) {
        int before = current.column() - 1;
        while (before >= 0 && isColumnHidden(before))
            --before;
        if (before < 0 || !view_.scrolls(*view_.Columns(before))) {
            view_.SetLeftPos(view_.LeftPos() - 1);
            int shown = current.column() - 1;
            while (shown >= 0 && isColumnHidden(shown))
                --shown;
            if (shown >= 0) setCurrentIndex(model()->index(current.row(), shown));
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridTable::commitOpenEditor() {
    if (!editor) return;
    QWidget* e = editor;
    editor = nullptr;
    commitData(e);
    closeEditor(e, QAbstractItemDelegate::NoHint);
}

// ---- GridHeader ----

GridHeader::GridHeader(GridView& view, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), view_(view) {}

int GridHeader::bandHeight() const {
    return view_.banded_ ? fontMetrics().height() + 8 : 0;
}

QSize GridHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(std::max(s.height(), fontMetrics().height() + 8) + bandHeight());
    return s;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QRect r = rect;
    r.setTop(rect.top() + bandHeight());
    QHeaderView::paintSection(painter, r, logicalIndex);
}

void GridHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    if (!view_.banded_) return;
    QPainter p(viewport());
    const int h = bandHeight();
    for (int b = 0; b < view_.BandCount(); ++b) {
        Band* band = view_.Bands(b);
        if (!band->Visible()) continue;
        int left = INT_MAX, right = INT_MIN;
        for (int i = 0; i < view_.ColumnCount(); ++i) {
            Column* c = view_.Columns(i);
            if (c->BandIndex() != b || isSectionHidden(i)) continue;
            const int x = sectionViewportPosition(i);
            left = std::min(left, x);
            right = std::max(right, x + sectionSize(i));
        }
        if (left >= right) continue;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = QRect(left, 0, right - left, h);
        option.section = b;
        option.text = qs(band->Caption());
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        p.save();
        if (band->HeaderColor() == clDefault) {
            style()->drawControl(QStyle::CE_Header, &option, &p, this);
        } else {
            p.fillRect(option.rect, toQColor(band->HeaderColor()));
            p.setPen(QColor(0xA0, 0xA0, 0xA0));
            p.drawRect(option.rect.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(option.rect, Qt::AlignCenter, option.text);
        }
        p.restore();
    }
}

bool GridHeader::inBands(const QMouseEvent* event) const {
    return view_.banded_ && event->position().y() < bandHeight();
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
    if (inBands(event)) return;
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (inBands(event)) return;
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    if (inBands(event)) return;
    QHeaderView::mouseDoubleClickEvent(event);
}

// ---- GridFooter ----

GridFooter::GridFooter(GridView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAutoFillBackground(true);
}

QSize GridFooter::sizeHint() const {
    return {100, fontMetrics().height() + 10};
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(clBtnFace));
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.drawLine(0, 0, width() - 1, 0);
    QHeaderView* header = view_.table_->horizontalHeader();
    const int offset = view_.table_->frameWidth() +
                       (view_.table_->verticalHeader()->isVisible() ? view_.table_->verticalHeader()->width() : 0);
    for (int i = 0; i < view_.ColumnCount(); ++i) {
        Column* c = view_.Columns(i);
        if (header->isSectionHidden(i) || c->FooterKind() == SummaryKind::None) continue;
        const int x = offset + header->sectionViewportPosition(i);
        const QRect cell(x + 1, 3, header->sectionSize(i) - 3, height() - 6);
        p.setPen(QColor(0xA0, 0xA0, 0xA0));
        p.drawLine(cell.topLeft(), cell.topRight());
        p.drawLine(cell.topLeft(), cell.bottomLeft());
        p.setPen(Qt::white);
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(cell.adjusted(3, 0, -3, 0), static_cast<int>(qtAlignment(c->Alignment())), qs(view_.FooterText(*c)));
    }
}

// ---- GridDelegate ----

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    Column* c = view_.Columns(index.column());
    if (!c) return nullptr;
    editing_ = index;
    QWidget* editor = nullptr;
    switch (c->Editor()) {
    case EditorKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        for (const auto& item : c->Items)
            combo->addItem(qs(item));
        combo->setEditable(c->Values.empty());
        editor = combo;
        break;
    }
    case EditorKind::ButtonEdit: {
        auto* edit = new QLineEdit(parent);
        QAction* button = edit->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
        GridView* view = &view_;
        const int column = index.column();
        connect(button, &QAction::triggered, edit, [view, column] {
            Column* col = view->Columns(column);
            if (col && col->OnButtonClick) dispatch(col, [col] { col->OnButtonClick(*col, 0); });
        });
        editor = edit;
        break;
    }
    case EditorKind::CheckBox:
        return nullptr;
    default:
        // A field with an edit mask is typed through it, its literals and blanks kept as the mask says.
        if (const db::Field* f = c->Field(); f && !f->EditMask().empty())
            editor = new MaskEdit(parent, {}, f->EditMask());
        else
            editor = new QLineEdit(parent);
        break;
    }
    editor->installEventFilter(const_cast<GridDelegate*>(this));
    table_->editor = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    Column* c = view_.Columns(index.column());
    const QString raw = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        int i = -1;
        if (c && !c->Values.empty()) {
            for (size_t k = 0; k < c->Values.size(); ++k)
                if (qs(c->Values[k]) == raw) i = static_cast<int>(k);
        } else {
            i = combo->findText(raw);
        }
        combo->setCurrentIndex(i);
        if (combo->isEditable()) combo->setEditText(raw);
    } else if (auto* masked = dynamic_cast<MaskEdit*>(editor)) {
        masked->SetText(raw.toStdString());
        masked->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(raw);
        edit->selectAll();
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    Column* c = view_.Columns(index.column());
    QString value;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = combo->currentIndex();
        if (c && !c->Values.empty())
            value =
                i >= 0 && i < static_cast<int>(c->Values.size()) ? qs(c->Values[static_cast<size_t>(i)]) : QString();
        else
            value = combo->currentText();
    } else if (auto* masked = dynamic_cast<MaskEdit*>(editor)) {
        value = QString::fromStdString(masked->Text());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        value = edit->text();
    }
    // Nothing typed: nothing written (opening and leaving a cell does not edit the row).
    if (value == index.data(Qt::EditRole).toString()) return;
    model->setData(index, value, Qt::EditRole);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    Column* c = view_.Columns(index.column());
    if (!c || c->Editor() != EditorKind::CheckBox) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    o.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    o.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
    QStyleOptionViewItem check = option;
    QStyleOptionViewItem probe = o;
    probe.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &probe, widget);
    check.rect = QRect(option.rect.center() - QPoint(box.width() / 2, box.height() / 2), box.size());
    check.state = option.state & ~QStyle::State_HasFocus;
    check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    Column* c = view_.Columns(index.column());
    if (!c || c->Editor() != EditorKind::CheckBox) return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                       option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    const bool key = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (event->type() == QEvent::MouseButtonDblClick) return true;
    if (!click && !key) return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        Column* c = editing_.isValid() ? view_.Columns(editing_.column()) : nullptr;
        if (c && c->Editor() == EditorKind::ButtonEdit && ke->key() == Qt::Key_F3 &&
            ke->modifiers() == Qt::NoModifier) {
            if (c->OnButtonClick) dispatch(c, [c] { c->OnButtonClick(*c, 0); });
            return true;
        }
        if (c && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Tab)) {
            // A refused value keeps the editor open with what was typed.
            const QString before = editing_.data(Qt::EditRole).toString();
            QString value;
            if (auto* edit = qobject_cast<QLineEdit*>(editor)) value = edit->text();
            if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                const int i = combo->currentIndex();
                value = !c->Values.empty() && i >= 0 && i < static_cast<int>(c->Values.size())
                            ? qs(c->Values[static_cast<size_t>(i)])
                            : combo->currentText();
            }
            if (value != before) {
                bool ok = false;
                dispatch(&view_, [&] { ok = view_.writeCell(editing_.row(), *c, db::Variant(value.toStdString())); });
                if (!ok) return true;
            }
            table_->editor = nullptr;
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (view_.GoToNextCellOnEnter && ke->key() != Qt::Key_Tab) view_.nextCell();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace detail

} // namespace ui
