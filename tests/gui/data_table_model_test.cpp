// DataTableModel: what the cells show, change notices, and no per-row work.
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <charconv>
#include <limits>
#include <string>

#include "gui/widgets/data_table_model.h"

using namespace quellon;
using namespace quellon::gui;

namespace {

// Counts the cells and row headers the views ask for.
class CountingModel : public DataTableModel {
  public:
    using DataTableModel::DataTableModel;
    // Only DisplayRole requests are counted, so the alignment lookups a view also makes do not
    // raise the count; the value itself still comes from DataTableModel.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole) ++cells;
        return DataTableModel::data(index, role);
    }
    // Only vertical headers are counted, one per row asked for; the few horizontal headers would
    // not show per-row work.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Vertical && role == Qt::DisplayRole) ++rowHeaders;
        return DataTableModel::headerData(section, o, role);
    }
    // Mutable because the counting overrides are const; the million-row test bounds both counts at
    // 5000.
    mutable long cells = 0;
    mutable long rowHeaders = 0;
};

}  // namespace

class DataTableModelTest : public QObject {
    Q_OBJECT

  private slots:
    void cellsShowTheirTypedValues() {
        DataTable t;
        t.addColumn("index", CellType::Integer);
        t.addColumn(
            "temp [\xB0"
            "C]",
            CellType::Text, 140);
        t.addColumn("I[A]", CellType::Value, 80);
        // DataTable rows are numbered from 1: the cases fill rows 1 to 5, and the model addresses
        // them as c.row - 1.
        t.appendRows(5);
        const struct {
            int row;
            std::int32_t index;
            const char* text;  // Windows-1252
            const char* textShown;
            float value;
            const char* shown;
        } cases[] = {
            {1, -7,
             "21 \xB0"
             "C",
             "21 °C", 0.1f, "0.1"},
            {2, 2147483647, "", "", 1e-5f, "1e-05"},
            {3, 0, "12/31/2020 23:59:59", "12/31/2020 23:59:59", -2.5e-7f, "-2.5e-07"},
            {4, 1, "x", "x", 123456.79f, "123456.79"},
            {5, 2, "y", "y", std::numeric_limits<float>::max(), "3.4028235e+38"},
        };
        for (const auto& c : cases) {
            t.setInt(c.row, 1, c.index);
            t.setText(c.row, 2, c.text);
            t.setValue(c.row, 3, c.value);
        }
        DataTableModel model(t);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("temp [°C]"));
        // Model row 0 is headed 1, the table's own row number.
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
        for (const auto& c : cases) {
            // Model columns start at 0 while table columns start at 1, so the value set in table
            // column 3 is read from model column 2.
            QCOMPARE(model.index(c.row - 1, 0).data().toString(), QString::number(c.index));
            QCOMPARE(model.index(c.row - 1, 1).data().toString(), QString::fromUtf8(c.textShown));
            QCOMPARE(model.index(c.row - 1, 2).data().toString(), QString(c.shown));
            // The shown text reads back as the same float.
            const std::string shown = model.index(c.row - 1, 2).data().toString().toStdString();
            float back = 0.0f;
            // The shown text is parsed back and must equal the stored float exactly, so a display
            // that drops digits fails here; each case's shown string is what passes.
            std::from_chars(shown.data(), shown.data() + shown.size(), back);
            QVERIFY(back == c.value);
        }
        // Masking with AlignHorizontal_Mask drops any vertical flag, so only left or right is
        // compared.
        const auto align = [&](int col) {
            return model.index(0, col).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                   Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(align(0), Qt::AlignRight);
        QCOMPARE(align(1), Qt::AlignLeft);
        QCOMPARE(align(2), Qt::AlignRight);

        QTableView view;
        setupDataTableView(view, model);
        // The index column was added without a width and gets 100; the other two keep the widths
        // passed to addColumn.
        QCOMPARE(view.columnWidth(0), 100);
        QCOMPARE(view.columnWidth(1), 140);
        QCOMPARE(view.columnWidth(2), 80);
    }

    // The model does not watch the table: its row count changes only when one of its notify
    // methods is called, and that call must follow the table change.
    void followsTheTableWhenTold() {
        DataTable t;
        t.addColumn("index", CellType::Integer);
        t.addColumn("E", CellType::Value);
        t.appendRows(3);
        DataTableModel model(t);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        t.insertRows(2, 2);             // two rows before row 2
        QCOMPARE(model.rowCount(), 3);  // not told yet
        // Two rows inserted before table row 2 become model rows 1 and 2, the first and last
        // values the rowsInserted signal carries.
        model.rowsInserted(2, 2);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);

        // The old row 3 moved to row 5 after the insert; cellsChanged(5, 5, 2, 2) names table rows
        // and columns and is signalled as model index (4, 1).
        t.setValue(5, 2, 2.5f);
        model.cellsChanged(5, 5, 2, 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(4, 1));
        QCOMPARE(model.index(4, 1).data().toString(), QString("2.5"));

        t.deleteRows(1, 4);
        // Until rowsRemoved is called the model still reports five rows, but a cell the table no
        // longer has comes back as an invalid QVariant.
        QCOMPARE(model.index(3, 0).data(), QVariant());  // gone from the table: no cell
        model.rowsRemoved(1, 4);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(removed.count(), 1);
        // Rows 1 to 4 are gone, so the former row 5 with its 2.5 is now the only row.
        QCOMPARE(model.index(0, 1).data().toString(), QString("2.5"));
    }

    void millionRowsAskOnlyForVisibleCells() {
        DataTable t;
        for (int c = 1; c <= 12; ++c) t.addColumn("c" + std::to_string(c), CellType::Value);
        t.appendRows(1'000'000);
        CountingModel model(t);
        QTableView view;
        // Every row gets its height at once, not by a resize of each row.
        QSignalSpy resized(view.verticalHeader(), &QHeaderView::sectionResized);
        setupDataTableView(view, model);
        QVERIFY2(resized.count() < 100, qPrintable(QString::number(resized.count())));
        // The expected height is the font height plus 6 pixels, the same for the first and the
        // last row.
        const int height = view.fontMetrics().height() + 6;
        QCOMPARE(view.rowHeight(0), height);
        QCOMPARE(view.rowHeight(999'999), height);
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.scrollToBottom();
        // grab() paints the view at once, so the cells asked for at the bottom and around row
        // 500000 are counted before the checks.
        view.grab();
        view.scrollTo(model.index(500'000, 6));
        view.grab();
        // Two painted screens need far fewer than 5000 cells and headers; asking for every row
        // would count millions.
        QVERIFY2(model.cells < 5000, qPrintable(QString::number(model.cells)));
        QVERIFY2(model.rowHeaders < 5000, qPrintable(QString::number(model.rowHeaders)));
        // Fixed mode keeps the header from measuring row contents to size its sections.
        QCOMPARE(view.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    }
};

QTEST_MAIN(DataTableModelTest)
#include "data_table_model_test.moc"
