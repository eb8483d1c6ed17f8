#pragma once
// The Qt pieces of a grid view: the model over the view's query, the table, the header (with the
// band row of banded views), the footer and the cell editors. Private to the UI layer.
#include "platform/ui/Grid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace ui::detail {

class GridModel : public QAbstractTableModel {
public:
    GridModel(GridView& view, QObject* parent) : QAbstractTableModel(parent), view_(view) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void resetAll() {
        beginResetModel();
        endResetModel();
    }
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void rowChanged(int row);
    void headersChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); }

private:
    GridView& view_;
};

class GridTable : public QTableView {
public:
    GridTable(GridView& view, QWidget* parent) : QTableView(parent), view_(view) {}
    // Writes the open editor's value (when there is one) and closes it.
    void commitOpenEditor();
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    int contentWidth(int column) const { return sizeHintForColumn(column); }
    QPointer<QWidget> editor;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    GridView& view_;
};

class GridHeader : public QHeaderView {
public:
    GridHeader(GridView& view, QWidget* parent);
    int bandHeight() const;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool inBands(const QMouseEvent* event) const;
    GridView& view_;
};

class GridFooter : public QWidget {
public:
    GridFooter(GridView& view, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GridView& view_;
};

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(GridView& view, GridTable* table) : QStyledItemDelegate(table), view_(view), table_(table) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Check boxes sit in the middle of their cells (as the grids show them), and a click anywhere
    // in the cell of an editable one switches it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    GridView& view_;
    GridTable* table_;
    mutable QPersistentModelIndex editing_;
};

} // namespace ui::detail
