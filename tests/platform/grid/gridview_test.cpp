// The grid on screen (offscreen platform): what the user does reaches the grid's events with the grid's own
// row and column numbers.

#include "platform/grid/gridview.h"
#include "tests/support/testapp.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vermalto {
namespace {

class GridOnScreen : public ::testing::Test {
  protected:
    // Builds a three-row grid and shows a 700 by 400 view of it offscreen, waiting until the
    // window is exposed so that clicks land on real cell rectangles.
    void SetUp() override {
        TestApp();
        grid_.AddColumn("Name", "Name", 1500);
        grid_.AddColumn("Modell", "Modell", 1500);
        grid_.AddColumn("dx", "dx", 1200);
        grid_.AddRow("Potsdam\tBursa Wolf\t582");
        grid_.AddRow("Rauenberg\tMolodensky Badekas\t598.1");
        grid_.AddRow("Dritter\tBursa Wolf\t1");
        view_ = std::make_unique<GridView>(grid_, nullptr);
        view_->resize(700, 400);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    }
    QTableView* Table() const { return view_->Table(); }
    // Grid rows and columns start at 1 and the model's at 0, so a cell's centre is found through
    // index(row - 1, column - 1).
    QPoint CellCenter(int row, int column) const {
        return Table()->visualRect(view_->Model()->index(row - 1, column - 1)).center();
    }

    Grid grid_{"GridTrafoSys"};
    std::unique_ptr<GridView> view_;
};

TEST_F(GridOnScreen, ColumnsCaptionAndRows) {
    EXPECT_EQ(view_->Model()->rowCount(), 3);
    EXPECT_EQ(view_->Model()->headerData(1, Qt::Horizontal).toString(), "Modell");
    // Widths convert at 15 twips per pixel: 1500 twips give 100 pixels and 600 give 40; grid
    // column 2 is table column 1.
    EXPECT_EQ(Table()->columnWidth(0), 100);  // 1500 twips
    grid_.SetColumnVisible(2, false);
    EXPECT_TRUE(Table()->isColumnHidden(1));
    grid_.SetColumnWidth(3, 600);
    EXPECT_EQ(Table()->columnWidth(2), 40);

    grid_.SetGridCaption("Koordinaten");
    grid_.SetCaptionVisible(true);
    EXPECT_TRUE(view_->CaptionLabel()->isVisible());
    EXPECT_EQ(view_->CaptionLabel()->text(), "Koordinaten");

    grid_.SuspendRedraw(true);
    grid_.AddRow("Vierter");
    EXPECT_EQ(view_->Model()->rowCount(), 3);  // nothing drawn while suspended
    grid_.SuspendRedraw(false);
    EXPECT_EQ(view_->Model()->rowCount(), 4);
}

TEST_F(GridOnScreen, RightClickReportsTheGridsColumnWhateverTheScreenOrder) {
    grid_.SetColumnsMovable(true);
    // Moving the header section changes only the screen order; the model's column numbering stays
    // the same.
    Table()->horizontalHeader()->moveSection(2, 0);  // the user drags "dx" to the front
    std::vector<GridMouseEvent> events;
    grid_.onGridMouseUp = [&](const GridMouseEvent& event) { events.push_back(event); };

    QTest::mouseClick(Table()->viewport(), Qt::RightButton, {}, CellCenter(2, 3));
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::ShiftModifier, CellCenter(3, 1));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].button, 2);
    EXPECT_EQ(events[0].row, 2);
    EXPECT_EQ(events[0].column, 3);  // "dx" is still column 3
    EXPECT_EQ(events[1].button, 1);
    EXPECT_EQ(events[1].shift, 1);
    EXPECT_EQ(grid_.CellText(2, 3), "598.1");
}

TEST_F(GridOnScreen, UserSelectionReachesTheGrid) {
    int activations = 0;
    grid_.onRowActivated = [&] { ++activations; };
    // Clicking row 2 and then ctrl-clicking rows 3, 2 and 1 toggles row 2 off again, which leaves
    // rows 1 and 3 selected with row 1 current; each of the four clicks raises one activation.
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, CellCenter(2, 1));
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(3, 2));
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(2, 2));
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(1, 2));
    EXPECT_EQ(grid_.SelectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(grid_.CurrentRow(), 1);
    EXPECT_EQ(activations, 4);

    bool asked = false;
    // With two rows selected, the question comes with row 0; after the removal "Rauenberg" alone
    // remains, as row 1.
    grid_.onBeforeDeleteRows = [&](int row, bool&) { asked = row == 0; };
    EXPECT_TRUE(grid_.RemoveRows());
    EXPECT_TRUE(asked);
    EXPECT_EQ(view_->Model()->rowCount(), 1);
    EXPECT_EQ(view_->Model()->data(view_->Model()->index(0, 0)).toString(), "Rauenberg");
    EXPECT_EQ(grid_.CurrentRow(), 1);

    // A selection made by code shows on screen.
    grid_.AddRow("Neu");
    grid_.SelectRows(1, 2);
    EXPECT_EQ(Table()->selectionModel()->selectedRows().size(), 2);
}

TEST_F(GridOnScreen, CellEditInEditModeOnly) {
    QTest::mouseDClick(Table()->viewport(), Qt::LeftButton, {}, CellCenter(1, 2));
    EXPECT_EQ(Table()->viewport()->findChild<QLineEdit*>(), nullptr);  // not in edit mode: no editor

    grid_.SetEditMode(true);
    ASSERT_TRUE(grid_.StartCellEdit(2, 3));
    QCoreApplication::processEvents();
    auto* editor = Table()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("600");
    grid_.SetEditMode(false);  // as a tab change does: the edit ends and keeps what was typed
    QCoreApplication::processEvents();
    // Leaving edit mode writes the editor's text into the grid and ends the edit.
    EXPECT_EQ(grid_.CellText(2, "dx"), "600");
    EXPECT_EQ(grid_.EditingCell(), (std::pair{0, 0}));
}

TEST_F(GridOnScreen, CheckMarksAndRowDisplay) {
    grid_.SetCheckBoxes(true);
    std::vector<std::pair<int, bool>> events;
    grid_.onRowCheckChanged = [&](int row, bool checked) { events.push_back({row, checked}); };
    // Model row 1 is grid row 2, which is why the check event reports row 2.
    const QModelIndex first = view_->Model()->index(1, 0);
    EXPECT_TRUE(view_->Model()->flags(first) & Qt::ItemIsUserCheckable);
    view_->Model()->setData(first, Qt::Checked, Qt::CheckStateRole);  // what a click on the box does
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{2, true}}));
    EXPECT_EQ(view_->Model()->data(first, Qt::CheckStateRole).toInt(), Qt::Checked);

    // On refresh the display handler runs for each row: rows whose Modell is "Bursa Wolf" get a
    // back colour and a tooltip on dx, and other rows get neither.
    grid_.onRowDisplay = [](GridRowDisplay& row) {
        if (row.CellText("Modell") == "Bursa Wolf") {
            row.SetBackColor("dx", 0xFF);
            row.SetToolTip("dx", "Bursa Wolf");
        }
    };
    grid_.RefreshGrid();
    const QModelIndex dx = view_->Model()->index(0, 2);
    // The colour value 0xFF comes out as pure red, so its low byte is read as red.
    EXPECT_EQ(view_->Model()->data(dx, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(view_->Model()->data(dx, Qt::ToolTipRole).toString(), "Bursa Wolf");
    // Model row 1 is Rauenberg, whose Modell differs, so its dx cell has no tooltip.
    EXPECT_FALSE(view_->Model()->data(view_->Model()->index(1, 2), Qt::ToolTipRole).isValid());
}

}  // namespace
}  // namespace vermalto
