// The corrosion-parameters window (panel CORR_PARAM): one cycle of a
// reactivation curve, Epr, Erp and Ia read from a constant current level or
// from the crossing of two cursor lines.
#pragma once

#include <QDialog>

#include "core/analysis/corrosion_params.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quellon::gui {

class NumberField;
class PlotView;
class Prompts;

class CorrosionParamsWindow : public QDialog {
    Q_OBJECT
  public:
    // Checks the data set and opens the window modal over `parent`, or shows
    // the refusal and returns null.
    static CorrosionParamsWindow* open(const DataSet& data, Prompts& prompts,
                                       QWidget* parent = nullptr);

    CorrosionParamsWindow(CorrosionData data, Prompts& prompts, QWidget* parent = nullptr);

    PlotView& graph() const { return *graph_; }
    bool cursorMode() const;
    // Curve ids (0: none).
    int dataPlot() const { return dataPlot_; }
    int lineA() const { return lineAPlot_; }
    int lineB() const { return lineBPlot_; }
    int constantLine() const { return constantPlot_; }

  public slots:
    void Corrosion_params_cycle();
    void Corrosion_params_mode();
    void Corrosion_params_graph();
    void Corrosion_params_i_const();
    void Corrosion_params_get_Epr();
    void Corrosion_params_get_Erp();
    void Corrosion_params_get_Ia();
    void Corrosion_params_default_view();
    void Corrosion_params_print();
    void Corrosion_params_save();
    void Corrosion_params_quit();

  private:
    void drawCycle(int cycle);
    void placeCursors();
    void removePlot(int& id);
    AxisRanges axisRanges() const;

    CorrosionData data_;
    Prompts& prompts_;
    CursorLine a_, b_;
    int dataPlot_ = 0, lineAPlot_ = 0, lineBPlot_ = 0, constantPlot_ = 0;

    PlotView* graph_ = nullptr;
    QComboBox* cycle_ = nullptr;
    QCheckBox* mode_ = nullptr;
    NumberField* iConst_ = nullptr;
    NumberField* e_ = nullptr;
    NumberField* i_ = nullptr;
    QPushButton* getEpr_ = nullptr;
    QPushButton* getErp_ = nullptr;
    QPushButton* getIa_ = nullptr;
    NumberField* valueEpr_ = nullptr;
    NumberField* valueErp_ = nullptr;
    NumberField* valueIa_ = nullptr;
    QLineEdit* path_ = nullptr;
};

}  // namespace quellon::gui
