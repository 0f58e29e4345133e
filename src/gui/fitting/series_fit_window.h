// One circuit model fitted to every series of an impedance data set (panel
// SERIES_FIT, "Fit all series"): the model of the list, each series started
// from the previous result, a table of the parameters and their standard
// errors per series (rows that did not converge marked), a graph of one
// parameter against the series or its elapsed time, the table as text and
// the window as a picture.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "core/config/fit_model_list.h"
#include "core/data/data_set.h"
#include "core/fitting/circuit.h"
#include "core/fitting/series_fit.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace quellon::gui {

class PlotView;
class Prompts;

class SeriesFitWindow : public QWidget {
    Q_OBJECT
  public:
    // Opens the window on the data set's series with the model list, the
    // model at `modelIndex` chosen, or shows the refusal and returns null.
    static SeriesFitWindow* open(const DataSet& data, ModelList models, int modelIndex,
                                 Prompts& prompts, QWidget* parent = nullptr);

    SeriesFitWindow(std::string path, std::vector<SeriesSpectrum> spectra, ModelList models,
                    int modelIndex, Prompts& prompts, QWidget* parent = nullptr);

    const std::vector<SeriesFitRow>& rows() const { return rows_; }
    const CircuitModel& model() const { return model_; }
    PlotView& graph() const { return *graph_; }
    int valuesCurve() const { return valuesCurve_; }
    int failedCurve() const { return failedCurve_; }

  public slots:
    void Series_fit();
    void Series_select_parameter();
    void Series_save_table();
    void Series_save_picture();
    void Series_quit();

  private:
    void fillTable();

    std::string path_;
    std::vector<SeriesSpectrum> spectra_;
    ModelList models_;
    Prompts& prompts_;
    CircuitModel model_;
    std::vector<SeriesFitRow> rows_;
    int valuesCurve_ = 0, failedCurve_ = 0;

    QComboBox* modelChoice_ = nullptr;
    QSpinBox* maxIterations_ = nullptr;
    QComboBox* parameter_ = nullptr;
    QComboBox* xAxis_ = nullptr;
    QLabel* summary_ = nullptr;
    QTableWidget* table_ = nullptr;
    PlotView* graph_ = nullptr;
};

}  // namespace quellon::gui
