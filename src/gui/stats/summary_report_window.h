// The summary report window (panel SUM_REPORT): up to 16 saved mean value
// reports, one table column and one bar each with its mean written at the
// bar's end, the statistics of the means, legends and colours edited on the
// graph, the Y range and plot-area colour (panel SUM_SET_GR), the text or
// picture report and printing.
#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <array>

#include "core/stats/summary_report.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace quellon::gui {

class PlotView;
class Prompts;
class ValueColumnsModel;

// The small dialog on a bar (SUM_EDIT_PLOT): its legend and its two colours.
class BarEditDialog : public QDialog {
    Q_OBJECT
  public:
    BarEditDialog(const QString& legend, const QColor& line, const QColor& fill,
                  QWidget* parent = nullptr);
    QString legend() const;
    QColor lineColor() const;
    QColor fillColor() const;

  private:
    QLineEdit* legend_ = nullptr;
    QPushButton* line_ = nullptr;
    QPushButton* fill_ = nullptr;
};

// Panel SUM_SET_GR: Y minimum, Y maximum and the plot-area colour.
class SummaryGraphSettings : public QDialog {
    Q_OBJECT
  public:
    SummaryGraphSettings(double yMin, double yMax, const QColor& color, QWidget* parent = nullptr);
    QString yMinText() const;
    QString yMaxText() const;
    QColor color() const;
    QPushButton* okButton() const { return ok_; }

  signals:
    void colorChosen(const QColor& color);

  private:
    QLineEdit* yMin_ = nullptr;
    QLineEdit* yMax_ = nullptr;
    QPushButton* color_ = nullptr;
    QPushButton* ok_ = nullptr;
};

class SummaryReportWindow : public QDialog {
    Q_OBJECT
  public:
    explicit SummaryReportWindow(Prompts& prompts, QWidget* parent = nullptr);
    ~SummaryReportWindow() override;

    const SummaryReport& summary() const { return summary_; }
    PlotView& graph() const { return *graph_; }
    std::pair<double, double> yRange() const { return yRange_; }
    QColor plotAreaColor() const { return plotColor_; }
    // The bar's text (its mean) of a slot, 0 when none.
    int textPlot(int slot) const { return texts_[static_cast<std::size_t>(slot)]; }
    BarEditDialog* barDialog() const { return barDialog_; }
    SummaryGraphSettings* settingsDialog() const { return settings_; }

  public slots:
    void SumReport_add_data();
    void SumReport_delete_data();
    void SumReport_table_update();
    void SumReport_graph_update();
    void SumReport_default_view();
    void SumReport_graph_settings();
    void SumReport_graph_settings_ok();
    void SumReport_graph_settings_cancel();
    void SumReport_graph_settings_bgcolor(const QColor& color);
    void SumReport_save();
    void SumReport_print();
    void SumReport_exit();
    // Opens the small dialog on a bar of the graph.
    void editBar(int plot);

  private:
    // Table, statistics, graph and read-outs after a load or a removal.
    void refresh();
    void fillTable();
    void drawGraph();

    Prompts& prompts_;
    SummaryReport summary_;
    std::array<int, kSummarySlots> texts_{};
    std::pair<double, double> yRange_{0.0, 0.0};
    QColor plotColor_;
    QColor colorBeforeSettings_;

    QTableView* table_ = nullptr;
    ValueColumnsModel* model_ = nullptr;
    PlotView* graph_ = nullptr;
    QLineEdit* xmeanAll_ = nullptr;
    QLineEdit* xstddevAll_ = nullptr;
    QLineEdit* xminAll_ = nullptr;
    QLineEdit* xmaxAll_ = nullptr;
    QLineEdit* plotNumber_ = nullptr;
    QLineEdit* xMean_ = nullptr;
    QLineEdit* sX_ = nullptr;
    QLineEdit* xMin_ = nullptr;
    QLineEdit* xMax_ = nullptr;
    QPushButton* addData_ = nullptr;
    QPushButton* deleteData_ = nullptr;
    QPushButton* defaultView_ = nullptr;
    QPushButton* graphSet_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPointer<BarEditDialog> barDialog_;
    QPointer<SummaryGraphSettings> settings_;
    int editedPlot_ = 0;
};

}  // namespace quellon::gui
