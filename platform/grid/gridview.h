#pragma once
// The grid on screen: a table model that asks the Grid for what is visible (so a bound grid of millions of
// rows only fetches the rows drawn), and a widget with the grid's caption above a table view.

#include "platform/grid/grid.h"
#include "platform/ui/views.h"

#include <QAbstractTableModel>
#include <QLabel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>

namespace vermalto {

class GridModel : public QAbstractTableModel {
  public:
    explicit GridModel(Grid& grid, QObject* parent = nullptr) : QAbstractTableModel(parent), grid_(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Takes up the grid's rows and columns; until then the model keeps the counts it last took, so a grid
    // changed while its drawing is suspended never shows the view an inconsistent model.
    void Reset();
    void ValuesChanged();

  private:
    Grid& grid_;
    int rows_ = 0;
    int columns_ = 0;
};

class GridView;

// Tracks the one open cell editor so the grid can end an edit from code.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(Grid& grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    QWidget* OpenEditor() const { return editor_; }
    // Commits what was typed and closes the editor.
    void CommitAndClose();

  private:
    Grid& grid_;
    mutable QPointer<QWidget> editor_;
};

class GridTable : public QTableView {
  public:
    GridTable(Grid& grid, QWidget* parent) : QTableView(parent), grid_(grid) {}
    using QTableView::edit;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A user's edit on a cell that takes no editor is reported to the grid.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

  private:
    Grid& grid_;
};

class GridView : public QWidget, public ViewOf<Grid> {
  public:
    GridView(Grid& grid, QWidget* parent);
    ~GridView() override;
    void SyncFromControl() override;

    GridTable* Table() const { return table_; }
    GridModel* Model() const { return model_; }
    QLabel* CaptionLabel() const { return caption_; }
    // Shows the columns' twips widths `scale` times as wide (a grid whose widths were chosen for a narrower
    // font than the view's); the grid's text measure is scaled back, so widths it fits to a text stay exact.
    void SetWidthScale(double scale);

  private:
    void ApplyColumns();
    void ApplySelection();
    void ApplyEditing();
    void SelectionFromUser();

    GridModel* model_;
    GridDelegate* delegate_;
    GridTable* table_;
    ElidingLabel* caption_;
    std::uint64_t structureSeen_ = ~std::uint64_t{0};
    std::uint64_t dataSeen_ = ~std::uint64_t{0};
    std::vector<std::pair<int, int>> selectionShown_;
    int currentShown_ = -1;
    bool syncing_ = false;
    double widthScale_ = 1.0;
};

}  // namespace vermalto
