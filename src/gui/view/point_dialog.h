// The point dialog (panel POINT): one field per column of a data table, of
// the column's kind, to add a point or change one ("Add data point",
// "Modify data point"). It only collects the values; the main window applies
// them on OK.
#pragma once

#include <QDialog>
#include <vector>

#include "core/data/point_editing.h"

class QLineEdit;
class QSpinBox;

namespace quellon::gui {

class PointDialog : public QDialog {
    Q_OBJECT
  public:
    // Fields labelled with the table's column labels, filled from `point`.
    PointDialog(const DataTable& table, const PointValues& point, const QString& title,
                QWidget* parent = nullptr);

    // The fields' values, one per column (field "FIELD_<column>").
    PointValues values() const;

  public slots:
    void Display_table_point_ok();
    void Display_table_point_cancel();

  private:
    PointValues point_;
    std::vector<QWidget*> fields_;
};

}  // namespace quellon::gui
