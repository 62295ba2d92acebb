/*
 * Drives the test dialog's lists through the Dialog calls a tool would use, and checks sorting,
 * prefix search, selection, change reports and the grid of the list view. Where only the Qt widget
 * can show a result or take the user's input, the test fetches that widget with Control. The
 * starting items come from TestDialogSpec, so a change to that table shifts the indexes expected
 * here.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest/QTest>

#include "platform/ui/tests/test_dialog.h"

namespace tiltrix::ui {
namespace {

using namespace fixture;

class DialogListsTest : public ::testing::Test {
protected:
    QStringList Items(int id) const {
        QStringList items;
        for (int index = 0; index < dialog.ItemCount(id); ++index) {
            items.append(dialog.ItemText(id, index));
        }
        return items;
    }

    TestServices services;
    // Declared after services, because it is built from them and has to be destroyed first.
    TestDialog dialog{services};
};

TEST_F(DialogListsTest, SortedListsKeepTheirItemsInOrderIgnoringCase) {
    EXPECT_EQ(Items(kModeList), (QStringList{"alpha", "Beta", "Gamma"}));
    EXPECT_EQ(dialog.CurSel(kModeList), -1) << "the table's items select nothing";

    // Ignoring case, delta belongs between Beta and Gamma, hence index 2; a plain comparison of
    // character codes would put it after Gamma, since capitals sort first.
    EXPECT_EQ(dialog.AddString(kModeList, "delta"), 2);
    EXPECT_EQ(Items(kModeList), (QStringList{"alpha", "Beta", "delta", "Gamma"}));
    EXPECT_EQ(dialog.CurSel(kModeList), -1);

    for (const char* item : {"m", "C", "a"}) dialog.AddString(kLogList, item);
    EXPECT_EQ(Items(kLogList), (QStringList{"a", "C", "m"}));

    // The table gives this list two items, one and two, so the appended strings land at 2 and 3.
    EXPECT_EQ(dialog.AddString(kNameCombo, "zero"), 2) << "an unsorted list appends";
    EXPECT_EQ(dialog.AddString(kNameCombo, "a"), 3);
}

TEST_F(DialogListsTest, InsertStringPutsTheItemWhereAskedEvenInASortedList) {
    dialog.AddString(kNameCombo, "middle");
    // Three items at this point: one, two, middle. With top put in front there are four, so -1
    // appends at index 4, which is count + 1.
    const int count = dialog.ItemCount(kNameCombo);
    EXPECT_EQ(dialog.InsertString(kNameCombo, 0, "top"), 0);
    EXPECT_EQ(dialog.ItemText(kNameCombo, 0), "top");
    EXPECT_EQ(dialog.InsertString(kNameCombo, -1, "end"), count + 1);
    EXPECT_EQ(dialog.ItemText(kNameCombo, count + 1), "end");

    // Sorted order would put z after b, at index 1; the explicit index wins.
    dialog.AddString(kLogList, "b");
    EXPECT_EQ(dialog.InsertString(kLogList, 0, "z"), 0) << "sorting does not move it";
    EXPECT_EQ(Items(kLogList), (QStringList{"z", "b"}));
}

TEST_F(DialogListsTest, SelectStringTakesTheFirstItemBeginningWithThePrefix) {
    struct Case {
        const char* prefix;
        int expected;
        int selectedAfter;
    };
    for (const int id : {int{kModeList}, int{kLogList}}) {
        dialog.ResetContent(id);
        for (const char* item : {"Gamma", "Beta", "gamma ray", "alpha"}) dialog.AddString(id, item);
        // alpha, Beta, Gamma, gamma ray
        dialog.SetCurSel(id, 1);
        // The cases share one list and run in order, so each starts from the selection the one
        // before it left. zz finds nothing, returns -1 and leaves row 0, which al had selected.
        // The search starts at the top and not after the selection: the last case returns 0 while
        // row 0 is already selected.
        for (const Case& c : {Case{"g", 2, 2}, Case{"GAMMA R", 3, 3}, Case{"al", 0, 0},
                              Case{"zz", -1, 0}, Case{"", 0, 0}}) {
            EXPECT_EQ(dialog.SelectString(id, c.prefix), c.expected) << id << " " << c.prefix;
            EXPECT_EQ(dialog.CurSel(id), c.selectedAfter) << id << " " << c.prefix;
        }
    }
}

TEST_F(DialogListsTest, SetCurSelOutOfRangeOrMinusOneClearsTheSelection) {
    for (const int id : {int{kModeList}, int{kNameCombo}, int{kLogList}}) {
        // The log list starts empty. One item gives it a valid index and keeps % from dividing by
        // zero; 1 % 1 is then 0, while the longer lists use index 1.
        if (dialog.ItemCount(id) == 0) dialog.AddString(id, "only");
        EXPECT_EQ(dialog.SetCurSel(id, 1 % dialog.ItemCount(id)), 1 % dialog.ItemCount(id));
        EXPECT_EQ(dialog.SetCurSel(id, -1), -1);
        EXPECT_EQ(dialog.CurSel(id), -1) << id;
        // A selection has to exist first, or the -1 after index 99 would prove nothing.
        dialog.SetCurSel(id, 0);
        EXPECT_EQ(dialog.SetCurSel(id, 99), -1);
        EXPECT_EQ(dialog.CurSel(id), -1) << id;
        EXPECT_EQ(dialog.ItemText(id, 99), QString());
    }
    dialog.ResetContent(kModeList);
    EXPECT_EQ(dialog.ItemCount(kModeList), 0);
}

TEST_F(DialogListsTest, SelectionChangeReportsOnlyTheUsersChanges) {
    int modeChanges = 0;
    int logChanges = 0;
    dialog.OnSelectionChange(kModeList, [&] { ++modeChanges; });
    dialog.OnSelectionChange(kLogList, [&] { ++logChanges; });
    dialog.AddString(kLogList, "first");
    dialog.AddString(kLogList, "second");

    for (const int id : {int{kModeList}, int{kLogList}}) {
        dialog.SetCurSel(id, 1);
        dialog.SelectString(id, "a");
        dialog.SetCurSel(id, -1);
        dialog.AddString(id, "zeta");
    }
    dialog.ResetContent(kLogList);
    dialog.AddString(kLogList, "again");
    dialog.SetText(kModeList, "Beta");
    // Checked before the key presses, so that the counts of 1 below can come from the keys alone.
    EXPECT_EQ(modeChanges, 0);
    EXPECT_EQ(logChanges, 0);

    dialog.show();
    QTest::keyClick(dialog.Control(kModeList), Qt::Key_Down);
    QTest::keyClick(dialog.Control(kLogList), Qt::Key_Down);
    EXPECT_EQ(modeChanges, 1);
    EXPECT_EQ(logChanges, 1);
}

// A tool reads its module again when the user picks the entry the list already shows.
TEST_F(DialogListsTest, ChoosingTheEntryAlreadyShownIsAChoiceToo) {
    int changes = 0;
    dialog.OnSelectionChange(kModeList, [&] { ++changes; });
    auto* combo = qobject_cast<QComboBox*>(dialog.Control(kModeList));
    ASSERT_NE(combo, nullptr);
    // Row 1 is current before the click on row 1, so the index does not change. QComboBox then
    // emits activated but not currentIndexChanged, and a handler tied to the latter would miss the
    // choice.
    dialog.SetCurSel(kModeList, 1);
    dialog.show();

    combo->showPopup();
    QAbstractItemView* popup = combo->view();
    // visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
    // view.
    const QRect shown = popup->visualRect(popup->model()->index(1, 0));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, shown.center());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dialog.CurSel(kModeList), 1);
}

TEST_F(DialogListsTest, ListViewHoldsColumnsRowsAndCells) {
    dialog.InsertColumn(kResultView, 0, "Serial", 80);
    dialog.InsertColumn(kResultView, 1, "State", 60);
    EXPECT_EQ(dialog.InsertRow(kResultView, 0, "TX01"), 0);
    EXPECT_EQ(dialog.InsertRow(kResultView, 1, "TX03"), 1);
    // TX03 moves down to row 2, the row whose State cell is written below.
    EXPECT_EQ(dialog.InsertRow(kResultView, 1, "TX02"), 1) << "inserted before the row there";
    EXPECT_EQ(dialog.InsertRow(kResultView, 50, "TX04"), 3) << "past the end appends";
    dialog.SetCellText(kResultView, 2, 1, "ok");
    dialog.SetCellText(kResultView, 2, 1, "failed");

    EXPECT_EQ(dialog.RowCount(kResultView), 4);
    EXPECT_EQ(dialog.CellText(kResultView, 1, 0), "TX02");
    EXPECT_EQ(dialog.CellText(kResultView, 2, 0), "TX03");
    EXPECT_EQ(dialog.CellText(kResultView, 2, 1), "failed");
    EXPECT_EQ(dialog.CellText(kResultView, 0, 1), QString());

    const auto* table = qobject_cast<QTableWidget*>(dialog.Control(kResultView));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Serial");
    EXPECT_EQ(table->columnWidth(0), 80);
    EXPECT_EQ(table->columnWidth(1), 60);
    EXPECT_TRUE(table->showGrid());
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(table->verticalHeader()->isHidden()) << "no row header";

    dialog.DeleteAllRows(kResultView);
    EXPECT_EQ(dialog.RowCount(kResultView), 0);
    EXPECT_EQ(table->columnCount(), 2) << "the columns stay";
}

}  // namespace
}  // namespace tiltrix::ui
