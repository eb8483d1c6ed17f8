#pragma once
// A control grid over a data source: one panel per row, side by side (ColCount of them in view, a
// horizontal scroll bar for the rest), each built once by OnCreatePanel with the row's controls.
// Bind ties a control of a row's panel to a field: the grid shows that row's value in it (the
// display text of the field) and, when the clerk changes it, makes the row current, puts the data
// set into edit (when its source allows) and writes the value into the field. A click in a panel
// makes its row current; the current row's panel is framed. Rows are neither inserted nor deleted
// here. OnPaintPanel runs for a panel each time its values are shown again. A vertical grid stacks
// its panels top to bottom, RowCount of them in view, with a vertical scroll bar for the rest.
#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/StdControls.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class DBCtrlGrid : public QScrollArea, public Control {
public:
    DBCtrlGrid(QWidget* parent, std::string_view name, db::DataSource* source = nullptr);
    ~DBCtrlGrid() override;

    db::DataSource* DataSource() const { return subscription_.Source(); }
    void SetDataSource(db::DataSource* source);
    // Panels in view side by side (at most four, as the window shows them).
    int ColCount() const { return colCount_; }
    void SetColCount(int count);
    enum class Orientation { Horizontal, Vertical };
    Orientation GetOrientation() const { return orientation_; }
    void SetOrientation(Orientation orientation);
    // Panels in view one under the other (vertical grids).
    int RowCount() const { return rowCount_; }
    void SetRowCount(int count);
    int PanelWidth() const { return panelWidth_; }
    int PanelHeight() const { return panelHeight_; }
    void SetPanelSize(int width, int height);

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    ui::Panel* Panels(int row) const { return panels_.at(static_cast<size_t>(row)).panel; }
    // The panel of the data set's current row (-1 without rows).
    int PanelIndex() const;

    void Bind(int row, Label* control, std::string_view field);
    void Bind(int row, Edit* control, std::string_view field);
    // values: what the field stores for each item (the item's text when empty).
    void Bind(int row, ComboBox* control, std::string_view field, std::vector<std::string> values = {});

    std::function<void(DBCtrlGrid& grid, ui::Panel* panel, int row)> OnCreatePanel;
    std::function<void(DBCtrlGrid& grid, int index)> OnPaintPanel;

    void formDestroying() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QWidget* control;
        std::string field;
        std::vector<std::string> values;
    };
    struct Row {
        ui::Panel* panel;
        std::vector<Binding> bindings;
    };
    void onEvent(db::DataEvent event);
    void rebuild();
    void show(int row);
    void showAll();
    void frameCurrent();
    // Makes the row current and in edit; false when its value cannot be changed.
    bool editRow(int row);
    void write(int row, const Binding& b);
    void watch(QWidget* control);
    void layoutPanels();

    SourceSubscription subscription_;
    QWidget* strip_;
    std::vector<Row> panels_;
    // Panels taken down but not yet deleted; the grid deletes what is left when it goes, so none
    // outlives the library that made it.
    std::vector<QPointer<QWidget>> retired_;
    Orientation orientation_ = Orientation::Horizontal;
    int colCount_ = 4;
    int rowCount_ = 1;
    int panelWidth_ = 200;
    int panelHeight_ = 200;
    bool writing_ = false;
};

} // namespace ui
