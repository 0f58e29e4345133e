// Adding, modifying and deleting points from the main window, with the
// curves of the edited data set redrawn at once.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include "graph_test_data.h"
#include "gui/app/main_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/view/graph_window.h"
#include "gui/view/operate_dialog.h"
#include "gui/view/point_dialog.h"
#include "gui/widgets/data_table_model.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;
using namespace quellon::test;
using Shown = ScriptedPrompts::Shown;

// Registering std::vector<int> as a metatype lets QTest::addColumn and QFETCH carry whole expected
// columns as test data, since test data rows are stored in QVariant.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Searches recursively below parent and returns the first child with that object name, or null
// when none exists, so callers that dereference the result rely on the widget being there.
template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// The dialog that is open (closed ones may wait for their deletion).
template <typename T>
T* shown(const QObject& parent, const char* name) {
    // Several dialogs may share one object name while closed ones wait for deferred deletion, so
    // every match is checked and only a visible one is returned.
    for (T* dialog : parent.findChildren<T*>(QString::fromLatin1(name)))
        if (dialog->isVisible()) return dialog;
    return nullptr;
}

// Table rows are numbered from 1 to rowCount inclusive, so this yields column c top to bottom; an
// empty table gives an empty vector.
std::vector<int> intColumn(const DataTable& t, int c) {
    std::vector<int> out;
    for (int r = 1; r <= t.rowCount(); ++r) out.push_back(t.intAt(r, c));
    return out;
}

}  // namespace

class PointEditingTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs init before every test function, so each test starts with a fresh window and an
    // empty record of prompts.
    void init() {
        prompts_ = std::make_unique<ScriptedPrompts>();
        window_ = std::make_unique<MainWindow>(prompts_.get());
    }
    // The window is destroyed before the prompts because it was built holding their raw pointer
    // and must not outlive them.
    void cleanup() {
        window_.reset();
        prompts_.reset();
    }

    void addsAPointBeforeTheActiveRow() {
        open(vantorCorrSet("/data/run.txt", {1, 1, 1, 1, 1}));
        const int curve = plotUwe("ALL");
        // View indexes are zero-based, so index(1, 2) is table row 2, which the add dialog uses as
        // the active row.
        view()->setCurrentIndex(view()->model()->index(1, 2));  // row 2

        find<QPushButton>(*window_, "ADD_POINT")->click();
        auto* dialog = shown<PointDialog>(*window_, "POINT");
        QVERIFY(dialog && dialog->isVisible() && dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QString("Add data point"));
        // One field per column, filled from the active row.
        QCOMPARE(find<QSpinBox>(*dialog, "FIELD_1")->value(), 2);
        QCOMPARE(find<QLineEdit>(*dialog, "FIELD_2")->text(), QString("10"));
        QCOMPARE(find<QLineEdit>(*dialog, "FIELD_4")->text(), QString("-0.48"));
        // Column 12 takes integers, so it is edited with a spin box rather than a line edit.
        QVERIFY(find<QSpinBox>(*dialog, "FIELD_12"));
        find<QLineEdit>(*dialog, "FIELD_2")->setText("5");
        find<QLineEdit>(*dialog, "FIELD_4")->setText("0.75");
        find<QPushButton>(*dialog, "OK")->click();

        const DataTable& t = table();
        QCOMPARE(t.rowCount(), 6);
        // The new point goes in at row 2 and every row number in column 1 is rewritten, giving 1
        // to 6.
        QCOMPARE(intColumn(t, 1), (std::vector<int>{1, 2, 3, 4, 5, 6}));  // renumbered
        QCOMPARE(t.valueAt(2, 4), 0.75f);
        QCOMPARE(view()->model()->rowCount(), 6);
        QCOMPARE(view()->model()->index(1, 3).data().toString(), QString("0.75"));
        // The curve is drawn again from the edited points.
        const PlotView& plot = window_->graphWindow()->plot();
        QCOMPARE(plot.pointCount(curve), 6);
        // The curve is time against Uwe, so the inserted point is drawn from FIELD_2 as x and
        // FIELD_4 as y.
        QCOMPARE(plot.point(curve, 1), QPointF(5, 0.75));
    }

    void modifiesOnePoint() {
        open(vantorCorrSet("/data/run.txt", {1, 1, 1}));
        const int curve = plotUwe("ALL");
        // With no current index and no selection, modifying must only warn and open no dialog.
        view()->setCurrentIndex(QModelIndex());
        view()->clearSelection();
        find<QPushButton>(*window_, "MODIFY_POINT")->click();
        QCOMPARE(prompts_->messages,
                 (std::vector<Shown>{{"Warning", "Select point(s) in table."}}));
        QVERIFY(!shown<PointDialog>(*window_, "POINT"));

        view()->setCurrentIndex(view()->model()->index(2, 0));
        window_->menuItem("MENU_EDIT_MODIFY_POINT")->trigger();
        auto* dialog = shown<PointDialog>(*window_, "POINT");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Modify data point"));
        find<QSpinBox>(*dialog, "FIELD_1")->setValue(40);
        find<QLineEdit>(*dialog, "FIELD_4")->setText("-1e-3");
        find<QPushButton>(*dialog, "OK")->click();
        // Unlike adding, modifying writes the number typed into column 1 as it is, so row 3 keeps
        // 40.
        QCOMPARE(intColumn(table(), 1), (std::vector<int>{1, 2, 40}));  // no renumbering
        QCOMPARE(table().valueAt(3, 4), -1e-3f);
        // The table stores floats, so the plotted y is the float value widened to double, not the
        // exact decimal.
        QCOMPARE(window_->graphWindow()->plot().point(curve, 2).y(), double(-1e-3f));

        // Cancel changes nothing.
        window_->Modify_data_point();
        find<QPushButton>(*shown<PointDialog>(*window_, "POINT"), "CANCEL")->click();
        QCOMPARE(table().valueAt(3, 4), -1e-3f);
    }

    // The cycle column starts as {3, 3, -3, 3, -3}; each case gives the rows operated on and the
    // column expected after value times multiplier plus offset is stored as an integer.
    void operatesOnARunOfCells_data() {
        QTest::addColumn<int>("column");  // 1-based
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::vector<int>>("cycles");
        // Rows 2 to 4 halved: 1.5, -1.5 and 1.5 become 1, -1 and 1, so integers are truncated
        // toward zero.
        QTest::newRow("integers truncate")
            << 12 << 2 << 4 << "0.5"
            << "0"
            << "Column: Cycle - Points: 3" << std::vector<int>{3, 1, -1, 1, -3};
        // Rows 1 and 2 become 3 + 2.9 = 5.9, stored as 5.
        QTest::newRow("offset") << 12 << 1 << 2 << "1"
                                << "2.9"
                                << "Column: Cycle - Points: 2" << std::vector<int>{5, 5, -3, 3, -3};
        // When every row is selected the title says ALL instead of a count, and -1 flips each
        // sign.
        QTest::newRow("all rows") << 12 << 1 << 5 << "-1"
                                  << "0"
                                  << "Column: Cycle - Points: ALL"
                                  << std::vector<int>{-3, -3, 3, -3, 3};
    }

    void operatesOnARunOfCells() {
        QFETCH(int, column);
        QFETCH(int, firstRow);
        QFETCH(int, lastRow);
        QFETCH(QString, multiplier);
        QFETCH(QString, offset);
        QFETCH(QString, title);
        QFETCH(std::vector<int>, cycles);
        open(vantorCorrSet("/data/run.txt", {3, 3, -3, 3, -3}));
        // left and right are equal, so exactly one column is selected.
        select(firstRow, lastRow, column, column + 0);
        find<QPushButton>(*window_, "MODIFY_POINT")->click();
        auto* dialog = shown<OperateDialog>(*window_, "OPERATE");
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), title);
        find<QLineEdit>(*dialog, "MULTIPLIER")->setText(multiplier);
        find<QLineEdit>(*dialog, "OFFSET")->setText(offset);
        find<QPushButton>(*dialog, "OK")->click();
        QCOMPARE(intColumn(table(), 12), cycles);
        // A numeric column must be changed without any warning.
        QCOMPARE(prompts_->messages, std::vector<Shown>{});
    }

    void operateRedrawsAndRefusesText() {
        open(vantorCorrSet("/data/run.txt", {1, 1, 1}));
        const int curve = plotUwe("ALL");
        // Two columns selected: only the first is changed.
        select(1, 3, 4, 5);
        window_->Modify_data_point();
        // Six cells were selected, but opening the operate dialog leaves only the three of the
        // first column selected.
        QCOMPARE(view()->selectionModel()->selectedIndexes().size(), 3);
        auto* dialog = shown<OperateDialog>(*window_, "OPERATE");
        find<QLineEdit>(*dialog, "MULTIPLIER")->setText("2");
        find<QLineEdit>(*dialog, "OFFSET")->setText("1");
        find<QPushButton>(*dialog, "OK")->click();
        // The multiplier is applied first and the offset added after, worked in float as the table
        // stores it.
        QCOMPARE(table().valueAt(1, 4), 1.0f + (-0.5f + 0.01f) * 2.0f);
        QCOMPARE(window_->graphWindow()->plot().point(curve, 0).y(), double(table().valueAt(1, 4)));

        open(kelmodSet("/data/kelmod.txt"));
        const std::string before = window_->workspace().currentDataSet()->table.textAt(1, 2);
        select(1, 2, 2, 2);
        window_->Modify_data_point();
        // The dialog is confirmed without editing its fields; column 2 of this set holds text, so
        // the operation must warn and leave the cell as it was.
        find<QPushButton>(*shown<OperateDialog>(*window_, "OPERATE"), "OK")->click();
        QCOMPARE(
            prompts_->messages,
            (std::vector<Shown>{{"Warning", "Type of data in the column\n are not countable!!"}}));
        QCOMPARE(window_->workspace().currentDataSet()->table.textAt(1, 2), before);
    }

    void deletesPointsButNeverTheLast() {
        open(vantorCorrSet("/data/run.txt", {1, 1, 2, 2}));
        const int curve = plotUwe("ALL");
        auto* deleteButton = find<QPushButton>(*window_, "DELETE_POINT");
        QAction* deleteItem = window_->menuItem("MENU_EDIT_DELETE_POINT");

        // Only the row 2 cell of column 1 is selected, which removes that one row.
        select(2, 2, 1, 1);
        deleteButton->click();
        // Deleting does not renumber, so the remaining numbers keep their gap.
        QCOMPARE(intColumn(table(), 1), (std::vector<int>{1, 3, 4}));  // numbers stay
        QCOMPARE(window_->graphWindow()->plot().pointCount(curve), 3);

        // Everything selected: the first row stays, and deleting is dimmed.
        select(1, 3, 1, 12);
        deleteItem->trigger();
        QCOMPARE(intColumn(table(), 1), std::vector<int>{1});
        QCOMPARE(view()->model()->rowCount(), 1);
        QVERIFY(!deleteButton->isEnabled());
        QVERIFY(!deleteItem->isEnabled());
        QCOMPARE(window_->graphWindow()->plot().pointCount(curve), 1);

        // A point added makes two: deleting is possible again.
        window_->Add_point();
        find<QPushButton>(*shown<PointDialog>(*window_, "POINT"), "OK")->click();
        QVERIFY(deleteButton->isEnabled() && deleteItem->isEnabled());
    }

    void aCurveWhoseSeriesIsDeletedGoes() {
        open(vantorCorrSet("/data/run.txt", {1, 1, 2, 2, 3}));
        // The C: 2 curve is added first, so it is the one removed below.
        plotUwe("C: 2");
        const int all = plotUwe("ALL");
        const int third = plotUwe("C: 3");
        auto* list = find<QListWidget>(*window_, "PLOT_LIST");
        QCOMPARE(list->count(), 3);

        // The cycle column is {1, 1, 2, 2, 3}, so table rows 3 and 4 hold cycle 2.
        select(3, 4, 1, 1);  // the rows of cycle 2
        find<QPushButton>(*window_, "DELETE_POINT")->click();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QString("Uwe[V] ALL->Y1"));
        QCOMPARE(window_->workspace().plotCount, 2);
        const PlotView& plot = window_->graphWindow()->plot();
        QCOMPARE(plot.curves(), (QList<int>{all, third}));
        // Cycle 3 moved up to row 3 and its curve follows it.
        QCOMPARE(window_->workspace().plotSlots[2].seriesStart, 2);
        QCOMPARE(plot.point(third, 0).y(), double(table().valueAt(3, 4)));
    }

    void undoAndRedoRefreshTheTableAndTheCurves() {
        open(vantorCorrSet("/data/run.txt", {1, 1, 2, 2, 2}));
        const int curve = plotUwe("ALL");
        const PlotView& plot = window_->graphWindow()->plot();
        const QPointF second = plot.point(curve, 1);
        auto* deleteButton = find<QPushButton>(*window_, "DELETE_POINT");
        QAction* undo = window_->menuItem("MENU_EDIT_UNDO");
        QAction* redo = window_->menuItem("MENU_EDIT_REDO");

        // Every row but the first deleted: deleting is dimmed, until undone.
        select(1, 5, 1, 1);
        deleteButton->click();
        QCOMPARE(plot.pointCount(curve), 1);
        QVERIFY(!deleteButton->isEnabled());
        undo->trigger();
        QCOMPARE(view()->model()->rowCount(), 5);
        QCOMPARE(plot.pointCount(curve), 5);
        QCOMPARE(plot.point(curve, 1), second);
        QVERIFY(deleteButton->isEnabled());
        // The rows that came back are selected.
        QCOMPARE(view()->selectionModel()->selectedRows().size(), 4);

        // An operation on the plotted column, undone and redone.
        select(1, 5, 4, 4);
        window_->Modify_data_point();
        auto* dialog = shown<OperateDialog>(*window_, "OPERATE");
        find<QLineEdit>(*dialog, "MULTIPLIER")->setText("10");
        find<QPushButton>(*dialog, "OK")->click();
        // The stored value is rounded to float before it is drawn, so the expected y goes through
        // float too.
        QCOMPARE(plot.point(curve, 1).y(), double(float(second.y() * 10.0)));
        undo->trigger();
        QCOMPARE(plot.point(curve, 1), second);
        QCOMPARE(view()->model()->index(1, 3).data().toString(),
                 DataTableModel::cellText(table(), 2, 4));
        redo->trigger();
        QCOMPARE(plot.point(curve, 1).y(), double(float(second.y() * 10.0)));

        // A point added and undone: the series selector and the index follow.
        view()->setCurrentIndex(view()->model()->index(0, 0));
        window_->Add_point();
        auto* point = shown<PointDialog>(*window_, "POINT");
        find<QSpinBox>(*point, "FIELD_12")->setValue(9);
        find<QPushButton>(*point, "OK")->click();
        // The selector lists ALL and then each cycle in table order, so cycle 9 inserted before
        // row 1 comes ahead of 1 and 2.
        QCOMPARE(find<QComboBox>(*window_, "CYCLE")->count(), 4);  // ALL, C: 9, C: 1, C: 2
        undo->trigger();
        QCOMPARE(find<QComboBox>(*window_, "CYCLE")->count(), 3);
        QCOMPARE(intColumn(table(), 1), (std::vector<int>{1, 2, 3, 4, 5}));
        QCOMPARE(plot.pointCount(curve), 5);
    }

  private:
    void open(std::unique_ptr<DataSet> data) {
        // QVERIFY only returns from this helper, so a failed open is recorded while the calling
        // test carries on; openDataSet reports failure with a negative value.
        QVERIFY(window_->openDataSet(std::move(data)) >= 0);
    }
    // The view and table both follow the workspace's current data set, so they change whenever
    // open switches it.
    QTableView* view() const { return window_->tableView(window_->workspace().current()); }
    const DataTable& table() const {
        return window_->workspace().dataSet(window_->workspace().current())->table;
    }

    // Selects rows first..last (from 1) of columns left..right (from 1).
    void select(int first, int last, int left, int right) {
        QAbstractItemModel* m = view()->model();
        view()->setCurrentIndex(m->index(first - 1, left - 1));
        view()->selectionModel()->select(
            QItemSelection(m->index(first - 1, left - 1), m->index(last - 1, right - 1)),
            QItemSelectionModel::ClearAndSelect);
    }

    // time -> Uwe of a series on Y1; returns the new curve.
    int plotUwe(const QString& series) {
        selectCode(find<QComboBox>(*window_, "X_AXIS"), 101);
        // The Y1 radio button is set before the Y1 axis code is chosen.
        find<QRadioButton>(*window_, "SET_Y1")->click();
        selectCode(find<QComboBox>(*window_, "Y1_AXIS"), 103);
        selectLabel(find<QComboBox>(*window_, "CYCLE"), series);
        find<QPushButton>(*window_, "ADD_PLOT")->click();
        return window_->graphWindow() ? window_->graphWindow()->plot().curves().value(
                                            window_->graphWindow()->plot().curves().size() - 1)
                                      : 0;
    }

    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> window_;
};

// QTEST_MAIN supplies main, which creates the application and runs every private slot; the moc
// include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(PointEditingTest)
#include "point_editing_test.moc"
