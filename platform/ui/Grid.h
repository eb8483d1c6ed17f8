#pragma once
// Grids over a db::Query (through a db::DataSource), as the forms use the platform's data grid and
// the DevExpress grid: a plain table view, a banded view (bands above the column headers) and the
// plain data grid. Columns have captions, widths, visibility, alignment and display formats (the
// platform's FormatFloat and FormatDateTime masks), footer summaries (count, sum, min, max, summed
// in exact decimals), a title-click hook, in-cell editors (text, check box, combo box, button edit)
// with a validation event, and read-only columns. The focused row is the query's current row, both
// ways: moving in the grid moves the query (posting the row being edited), moving the query moves
// the grid.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Control.h"
#include "platform/ui/DataLink.h"

#include <QWidget>

class QScrollBar;

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

namespace detail {
class GridModel;
class GridHeader;
class GridFooter;
class GridTable;
class GridDelegate;
} // namespace detail

class GridView;

enum class SummaryKind { None, Count, Sum, Min, Max };
enum class SortOrder { None, Ascending, Descending };
enum class EditorKind { Text, CheckBox, ComboBox, ButtonEdit };

// How one cell is painted (set by OnGetCellStyle).
struct CellStyle {
    Color background = clDefault;
    Color text = clDefault;
    bool bold = false;
};

class Column : public Object {
public:
    using ValidateEvent = std::function<void(Column& sender, db::Variant& value, std::string& errorText, bool& error)>;
    using ButtonEvent = std::function<void(Column& sender, int buttonIndex)>;
    using DisplayTextEvent = std::function<void(Column& sender, int row, std::string& text)>;

    Column(GridView& view, std::string name, std::string fieldName, std::string caption, int width);

    std::string ClassName() const override;
    std::string Name() const override { return name_; }
    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    GridView& View() const { return *view_; }
    // Position among the view's columns.
    int Index() const;

    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(std::string fieldName);
    // The caption; the field name when none was given.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    // A caption was given (at creation or since); without one the header shows the field's DisplayLabel.
    bool HasOwnCaption() const { return ownCaption_; }
    int Width() const { return width_; }
    void SetWidth(int width);
    // The narrowest the column gets when the view fits its columns to its width.
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Numbers right, everything else left, unless set.
    ui::Alignment Alignment() const;
    void SetAlignment(ui::Alignment alignment);
    ui::Alignment HeaderAlignment() const { return headerAlignment_; }
    void SetHeaderAlignment(ui::Alignment alignment);
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(std::string format);
    // A read-only column never edits, whatever the view allows.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    ui::Color Color() const { return color_; }
    void SetColor(ui::Color color);

    EditorKind Editor() const { return editor_; }
    void SetEditor(EditorKind editor);
    // Check box editor: the field's texts for checked and unchecked.
    std::string ValueChecked = "True";
    std::string ValueUnchecked = "False";
    // Combo box editor: the items shown and, when given, the values stored for each.
    std::vector<std::string> Items;
    std::vector<std::string> Values;

    SummaryKind FooterKind() const { return footerKind_; }
    const std::string& FooterFormat() const { return footerFormat_; }
    void SetFooter(SummaryKind kind, std::string format = {});

    ui::SortOrder SortOrder() const { return sortOrder_; }
    void SetSortOrder(ui::SortOrder order);
    // Banded views: the band above the column.
    int BandIndex() const { return bandIndex_; }
    void SetBandIndex(int band);

    // Runs before an edited value reaches the field; error true refuses it (errorText, when given,
    // is shown as an error message).
    ValidateEvent OnValidate;
    // The button of a button-edit column (also F3 in its editor).
    ButtonEvent OnButtonClick;
    // Runs once an edited value has reached the field.
    std::function<void(Column& sender)> OnEditValueChanged;
    // The row is posted as soon as a value of this column reaches it (a selection check box).
    bool ImmediatePost = false;
    // Changes the text shown in a cell.
    DisplayTextEvent OnGetDisplayText;

    // The field on the view's open query, or null.
    db::Field* Field() const;
    // The text a row shows in this column: the column's display format when it has one, else the
    // field's DisplayText.
    std::string DisplayText(int row) const;

private:
    friend class GridView;
    GridView* view_;
    std::string name_;
    std::string fieldName_;
    bool ownCaption_; // before caption_: set from the caption before it is moved in
    std::string caption_;
    int width_;
    int minWidth_ = 20;
    bool visible_ = true;
    std::optional<ui::Alignment> alignment_;
    ui::Alignment headerAlignment_ = ui::Alignment::Left;
    std::string displayFormat_;
    bool readOnly_ = false;
    ui::Color color_ = clDefault;
    EditorKind editor_ = EditorKind::Text;
    SummaryKind footerKind_ = SummaryKind::None;
    std::string footerFormat_;
    ui::SortOrder sortOrder_ = ui::SortOrder::None;
    int bandIndex_ = 0;
};

class Band : public Object {
public:
    Band(GridView& view, std::string name, std::string caption);
    std::string ClassName() const override { return "TcxGridBand"; }
    std::string Name() const override { return name_; }
    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    int Index() const;
    // A band fixed at the left stays in place, with its columns, while the others scroll past it
    // (its columns come first in the view).
    bool FixedLeft() const { return fixedLeft_; }
    void SetFixedLeft(bool fixed);
    // The header's colour (a style of the band's header); the platform's own when not set.
    ui::Color HeaderColor() const { return headerColor_; }
    void SetHeaderColor(ui::Color color);

private:
    GridView* view_;
    std::string name_;
    std::string caption_;
    bool visible_ = true;
    bool fixedLeft_ = false;
    ui::Color headerColor_ = clDefault;
};

// A view of a query's rows: the header (with bands in a banded view), the rows, the footer.
class GridView : public QWidget, public Control {
public:
    using TitleClickEvent = std::function<void(GridView& sender, Column* column)>;
    using CellStyleEvent = std::function<void(GridView& sender, int row, Column& column, CellStyle& style)>;
    using RowEvent = std::function<void(GridView& sender, int previousRow, int row)>;

    ~GridView() override;

    db::DataSource* DataSource() const { return subscription_.Source(); }
    void SetDataSource(db::DataSource* source);
    db::Query* DataSet() const;

    Column* CreateColumn(std::string name, std::string fieldName, std::string caption = {}, int width = 64);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    Column* Columns(int index) const;
    Column* ColumnByFieldName(std::string_view fieldName) const;
    Column* FindColumn(std::string_view name) const;
    void ClearColumns();
    // One column per field of the open query, as a grid without columns of its own shows.
    void CreateDefaultColumns();

    int BandCount() const { return static_cast<int>(bands_.size()); }
    Band* Bands(int index) const;

    // The view edits (when the query can be modified and the column is not read-only).
    bool Editing() const { return editing_; }
    void SetEditing(bool editing);
    bool FooterVisible() const { return footerVisible_; }
    void SetFooterVisible(bool visible);
    bool HeaderVisible() const;
    void SetHeaderVisible(bool visible);
    void SetRowSelect(bool rowSelect);
    // A title click switches that column's sort order (the hook then re-reads the rows).
    bool ColumnSorting = true;
    // Typing in the grid goes to the first row whose focused cell begins with what was typed.
    bool IncSearch = false;
    // The platform draws one look of its own; a form that turns the native look off says so here.
    bool NativeStyle = true;
    // The columns share the view's width in proportion to their widths, none narrower than its
    // minimum; the widths themselves stay as set.
    bool ColumnAutoWidth() const { return autoWidth_; }
    void SetColumnAutoWidth(bool autoWidth);
    // Each visible column as wide as its title and the texts of the rows shown.
    void ApplyBestFit();
    // With bands fixed at the left the other columns scroll by whole columns: how many of them are
    // scrolled out at the left (0 to the most that still leaves the last column in view).
    int LeftPos() const { return leftPos_; }
    void SetLeftPos(int pos);
    int MaxLeftPos() const { return maxLeftPos_; }
    // Enter moves to the next cell (and to the first cell of the next row at the end).
    bool GoToNextCellOnEnter = false;

    int RowCount() const;
    // The query's current row (0-based), -1 for none.
    int FocusedRowIndex() const;
    void SetFocusedRowIndex(int row);
    Column* FocusedColumn() const;
    void SetFocusedColumn(Column* column);

    // The texts as shown: a cell, a header, a footer cell ("" without a summary).
    std::string CellText(int row, const Column& column) const;
    // A column without a caption of its own shows its field's DisplayLabel.
    std::string HeaderText(const Column& column) const;
    std::string FooterText(const Column& column) const;
    // The summary's exact value; nothing without one (or a sum of no rows).
    std::optional<text::Decimal> SummaryValue(const Column& column) const;

    // Edits a cell as the user does: the row becomes current, the validation runs, the value goes
    // into the field (the query enters edit state). False when refused; errors reach the caller.
    bool EditCell(int row, Column& column, const std::string& value);
    // The check box of a cell, as a click on it.
    bool ToggleCell(int row, Column& column);
    bool CellEditable(const Column& column) const;

    TitleClickEvent OnTitleClick;
    CellStyleEvent OnGetCellStyle;
    RowEvent OnFocusedRecordChanged;

    bool HandlesDoubleClick() const override { return true; }
    QWidget* focusTarget() const override;
    void collectObjects(std::vector<Object*>& out) const override;
    void formDestroying() override;

    // Shows the columns, widths and summaries again after changes made all at once.
    void Refresh();

protected:
    GridView(QWidget* parent, std::string className, ui::Kind kind, std::string_view name, bool banded);
    Band* addBand(std::string name, std::string caption);
    bool keyDown(int& key, ShiftState shift) override;

private:
    friend class Column;
    friend class Band;
    friend class detail::GridModel;
    friend class detail::GridHeader;
    friend class detail::GridFooter;
    friend class detail::GridDelegate;
    friend class detail::GridTable;

    void columnsChanged();
    void columnChanged(const Column& column);
    void onData(db::DataEvent event, const db::Field* field);
    void followDataSet();
    void rowChosen(int row);
    void viewportResized();
    void titleClicked(int logical);
    bool writeCell(int row, Column& column, db::Variant value);
    db::Variant checkValue(const Column& column, bool checked) const;
    bool cellChecked(int row, const Column& column) const;
    void nextCell();
    // Shown unless it or its band is hidden (whatever the scrolling).
    bool columnShown(const Column& column) const;
    bool hasFixedBands() const;
    bool scrolls(const Column& column) const;
    // Scrolls (with fixed bands) until the column is in view.
    void showColumn(int column);

protected:
    detail::GridTable* table_ = nullptr;

private:
    SourceSubscription subscription_;
    std::vector<std::unique_ptr<Column>> columns_;
    std::vector<std::unique_ptr<Band>> bands_;
    bool banded_;
    bool editing_ = true;
    bool footerVisible_ = false;
    bool syncing_ = false;
    bool autoColumns_ = false; // the columns follow the query's fields
    bool autoWidth_ = false;
    // Summaries are computed once per change of the rows, not at every repaint of the footer.
    mutable std::vector<std::pair<const Column*, std::optional<text::Decimal>>> summaries_;
    mutable bool summariesValid_ = false;
    // A display or style hook that failed while the grid was painted: reported once, after the paint.
    void hookFailed(std::exception_ptr error) const;
    mutable bool hookErrorPending_ = false;
    std::optional<text::Decimal> computeSummary(const Column& column) const;
    int lastRow_ = -1;
    int leftPos_ = 0;
    int maxLeftPos_ = 0;
    QScrollBar* scrollBar_ = nullptr; // the columns' own, with fixed bands
    detail::GridModel* model_ = nullptr;
    detail::GridHeader* header_ = nullptr;
    detail::GridFooter* footer_ = nullptr;
    detail::GridDelegate* delegate_ = nullptr;
};

// The DevExpress table view (cxGridDBTableView).
class TableView : public GridView {
public:
    TableView(QWidget* parent, std::string_view name);
};

// The DevExpress banded table view: each column sits under a band.
class BandedTableView : public GridView {
public:
    BandedTableView(QWidget* parent, std::string_view name);
    Band* AddBand(std::string name, std::string caption) { return addBand(std::move(name), std::move(caption)); }
};

// The platform's plain data grid (TDBGrid): its selected column and column count serve the Enter
// convention; a title click runs OnTitleClick without sorting; ReadOnly stops every edit.
class DBGrid : public GridView {
public:
    DBGrid(QWidget* parent, std::string_view name);
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    // The number of columns shown (the platform's FieldCount of the grid).
    int FieldCount() const;
    bool ReadOnly() const { return !Editing(); }
    void SetReadOnly(bool readOnly) { SetEditing(!readOnly); }
    void SetIndicator(bool visible);
};

// The DevExpress grid control: holds its views, one of them shown.
class Grid : public QWidget, public Control {
public:
    Grid(QWidget* parent, std::string_view name);

    TableView* AddTableView(std::string_view name);
    BandedTableView* AddBandedTableView(std::string_view name);
    GridView* ActiveView() const { return active_; }
    void SetActiveView(GridView* view);
    int ViewCount() const { return static_cast<int>(views_.size()); }
    GridView* Views(int index) const { return views_.at(static_cast<size_t>(index)); }

    QWidget* focusTarget() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void add(GridView* view);
    std::vector<GridView*> views_;
    GridView* active_ = nullptr;
};

} // namespace ui
