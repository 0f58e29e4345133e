// A table model over columns of double values (the results of the
// statistics windows): one span per column, of any length; a cell beyond
// its column's end is empty. The window owns the values and resets the model
// whenever they change.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <span>
#include <vector>

namespace quellon::gui {

class ValueColumnsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // The columns and their labels; the spans must stay valid until the next
    // call (or clear()).
    void setColumns(const QStringList& labels, std::vector<std::span<const double>> columns);
    void clear() { setColumns({}, {}); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The text a value shows.
    static QString valueText(double v);

  private:
    QStringList labels_;
    std::vector<std::span<const double>> columns_;
    int rows_ = 0;
};

}  // namespace quellon::gui
