// The graph window (panel GRAPH): the graph of up to 14 curves, two data
// cursors with their readouts, two zoom cursors, graph settings, printing and
// saving the window as a picture. Which curves exist is the main window's
// business (its curve list and the plot slots); this window draws them.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/data/workspace.h"
#include "core/quantities/graph_state.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quellon::gui {

class GraphSettingsDialog;
class PlotView;
class Prompts;

class GraphWindow : public QWidget {
    Q_OBJECT
  public:
    GraphWindow(Workspace& workspace, GraphState& state, Prompts& prompts,
                QWidget* parent = nullptr);

    PlotView& plot() { return *plot_; }

    // Draws the curve that plot slot `plotSlot` describes (its `plot` field
    // not yet set) from `data`, in the slot's colour and its axis's marker.
    // Returns the curve id, 0 when the curve cannot be drawn. Does not redraw.
    int Draw_plot(const DataSet& data, const PlotSlot& slot, int plotSlot);
    // Draws an existing curve again from the data set's current points;
    // false when it can no longer be drawn (the curve is left to the caller).
    bool redrawPlot(const DataSet& data, const PlotSlot& slot);

    // Linear, autoscaled axes; then X, and Y1 and Y2 when asked, fixed to
    // their autoscaled range widened and rounded outwards.
    void Rescale_graph(bool rescaleY1, bool rescaleY2);

    // The zoom, print and save controls, enabled while curves are drawn.
    void setCurveControlsEnabled(bool enabled);
    // The six readouts back to 0.
    void resetReadouts();

  public slots:
    void Check_cursors();
    void Zoom_plus();
    void Zoom_minus();
    void Graph_default_view();
    void OnOffZoomCursors();
    void Print_plot();
    void Save_plot();
    void Close_Graph();
    void graph_settings();

  signals:
    // Check_cursors: the active data cursor stands on point `index` of the
    // curve of plot slot `plotSlot`.
    void pointPicked(int plotSlot, int index);
    // Close_Graph: the curves are forgotten and the window goes.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    int plotSlotOfCurve(int curve) const;
    void setReadout(QLineEdit* field, double value);

    Workspace& workspace_;
    GraphState& state_;
    Prompts& prompts_;
    PlotView* plot_ = nullptr;
    QLineEdit *x1_ = nullptr, *y1_ = nullptr, *x2_ = nullptr, *y2_ = nullptr, *x21_ = nullptr,
              *y21_ = nullptr;
    QCheckBox *y1Zoom_ = nullptr, *y2Zoom_ = nullptr;
    QPushButton *zoomPlus_ = nullptr, *zoomMinus_ = nullptr, *defaultView_ = nullptr;
    QPushButton *settings_ = nullptr, *print_ = nullptr, *save_ = nullptr, *close_ = nullptr;
    QPointer<GraphSettingsDialog> settingsDialog_;
    bool closing_ = false;
};

}  // namespace quellon::gui
