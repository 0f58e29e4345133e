// The cyclic-charge window (panel CYC_CHARGE): one per-cycle quantity of a
// battery record plotted against the cycle number, the DUNMAR repetition
// sequence to look at, zooming with two cursors, the graph settings, and the
// series saved as a text report or a picture, or printed.
#pragma once

#include <QDialog>
#include <QPointer>

#include "core/analysis/cyclic_charge.h"
#include "core/quantities/graph_settings.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quellon::gui {

class GraphSettingsDialog;
class PlotView;
class Prompts;

class CyclicChargeWindow : public QDialog {
    Q_OBJECT
  public:
    // Opens the window (modal, not blocking) on the current data set and
    // draws its first plot type; `settings` is the record the graph settings
    // dialog keeps for this graph for the whole run.
    static CyclicChargeWindow* open(const DataSet& data, GraphSettings& settings, Prompts& prompts,
                                    QWidget* parent = nullptr);

    CyclicChargeWindow(CyclicChargeData data, GraphSettings& settings, Prompts& prompts,
                       QWidget* parent = nullptr);

    PlotView& graph() const { return *graph_; }
    const CyclicChargeData& data() const { return data_; }
    // The curve of the series on the graph (0: none drawn).
    int seriesPlot() const { return seriesPlot_; }
    // The graph settings dialog while it is open.
    GraphSettingsDialog* settingsDialog() const;

  public slots:
    void Cyclic_charge_show_plot_type();
    void Cyclic_charge_zoom_plus();
    void Cyclic_charge_zoom_minus();
    void Cyclic_charge_default_view();
    void graph_settings();
    void Cyclic_charge_print();
    void Cyclic_charge_save();
    void Cyclic_charge_quit();

  private:
    int plotType() const;
    // Both axes autoscaled to the series, then fixed: Y from 0 when the
    // values have one sign, X half a cycle wider than the cycles.
    void scaleAxes();
    CursorPair cursors();
    void saveText();

    CyclicChargeData data_;
    GraphSettings& settings_;
    Prompts& prompts_;
    int seriesPlot_ = 0;

    PlotView* graph_ = nullptr;
    QComboBox* plotType_ = nullptr;
    QComboBox* repetition_ = nullptr;
    QLineEdit* file_ = nullptr;
    QPushButton* zoomPlus_ = nullptr;
    QPushButton* zoomMinus_ = nullptr;
    QPushButton* defaultView_ = nullptr;
    QPushButton* graphSettings_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* quit_ = nullptr;
    QPointer<GraphSettingsDialog> settingsDialog_;
};

}  // namespace quellon::gui
