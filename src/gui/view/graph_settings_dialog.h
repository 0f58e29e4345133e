// The graph settings dialog (panel GRAPH_SET), shared by the graph window, the
// impedance-fitting graph and the cyclic-charge graph. It shows what the
// target graph currently does, and on OK validates, applies and stores the
// settings in the record the caller keeps for that graph.
#pragma once

#include <QDialog>
#include <array>

#include "core/quantities/graph_settings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quellon::gui {

class PlotView;
class Prompts;

class GraphSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    // Whose graph: sets the dialog's title.
    enum class Target { Graph, Fitting, CyclicCharge };

    // Opens the dialog (modal, not blocking) for `graph`, whose stored
    // settings are `stored`; `withY2` false for a graph with one Y axis. The
    // fitting window's graph with one Y axis (the Nyquist graph) also offers
    // equal scales on X and Y.
    // Without a graph shows "No graph." and opens nothing (returns null).
    static GraphSettingsDialog* graph_settings(PlotView* graph, GraphSettings& stored,
                                               Target target, Prompts& prompts, QWidget* parent,
                                               bool withY2 = true);

    GraphSettingsDialog(PlotView& graph, GraphSettings& stored, Target target, Prompts& prompts,
                        QWidget* parent = nullptr, bool withY2 = true);

    // The settings as the dialog holds them now.
    const GraphSettings& working() const { return work_; }

  public slots:
    void graph_settings_log_switch();
    void graph_settings_new_range();
    void Show_grid();
    void Get_graph_ranges();
    void Get_graph_axis_label();
    void graph_settings_ok();
    void graph_settings_cancel();

  signals:
    // The settings were applied to the graph and stored.
    void applied();

  private:
    struct AxisControls {
        QCheckBox *log = nullptr, *grid = nullptr, *minorGrid = nullptr, *range = nullptr;
        QLineEdit *min = nullptr, *max = nullptr;
        QCheckBox* label = nullptr;
        QLineEdit* title = nullptr;
    };
    QWidget* buildAxis(GraphAxis axis, const char* name, const QString& heading);
    void showRange(GraphAxis axis);
    void readControls();
    void showColor();

    PlotView& graph_;
    GraphSettings& stored_;
    Prompts& prompts_;
    bool withY2_;
    GraphSettings work_;
    std::array<AxisControls, 3> axes_;
    QPushButton* color_ = nullptr;
    QCheckBox* equalScales_ = nullptr;  // only for a graph with one Y axis
};

}  // namespace quellon::gui
