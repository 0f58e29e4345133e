// The polarisation-resistance window (LPR): a cycle and a window +-dE around
// the corrosion potential; the straight line through its points, Rp with its
// standard error, and with Tafel slopes (typed or from the last Tafel
// analysis of the data set) Stern-Geary's B, Jcorr and the corrosion rate.
// Its menu saves a picture or a text report and prints.
#pragma once

#include <QWidget>
#include <optional>

#include "core/analysis/polarisation_resistance.h"
#include "core/analysis/tafel_analysis.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace quellon {
struct DataSet;
}

namespace quellon::gui {

class CorrosionRateBox;
class PlotView;
class Prompts;

class LprWindow : public QWidget {
    Q_OBJECT
  public:
    // Refused data sets get the program's message and no window.
    static LprWindow* open(const DataSet& data, Prompts& prompts, QWidget* parent = nullptr);
    LprWindow(TafelData data, Prompts& prompts, QWidget* parent = nullptr);

    PlotView& graph() const { return *graph_; }
    QMenuBar* menu() const { return menu_; }
    // The slopes (V/decade) of the last Tafel analysis of the same data set;
    // nothing while there is none.
    void setTafelSlopes(std::optional<std::pair<double, double>> slopes);
    const std::optional<LprResult>& result() const { return result_; }

  public slots:
    void Lpr_analyse();
    void Lpr_tafel_slopes();
    void Lpr_save_picture();
    void Lpr_save_report();
    void Lpr_print();
    void Lpr_quit();

  private:
    void clearResults();

    TafelData data_;
    Prompts& prompts_;
    std::optional<std::pair<double, double>> tafelSlopes_;
    bool slopesFromTafel_ = false;  // the slope fields hold the Tafel analysis' slopes
    std::optional<LprResult> result_;
    int resultCycle_ = 0;
    double resultWindow_ = 0.0;

    QMenuBar* menu_ = nullptr;
    QComboBox* cycle_ = nullptr;
    QDoubleSpinBox* window_ = nullptr;
    QLineEdit* ba_ = nullptr;
    QLineEdit* bc_ = nullptr;
    QPushButton* tafelButton_ = nullptr;
    QLineEdit* ecorr_ = nullptr;
    QLineEdit* rp_ = nullptr;
    QLineEdit* rpError_ = nullptr;
    QLineEdit* points_ = nullptr;
    QLineEdit* b_ = nullptr;
    QLineEdit* jcorr_ = nullptr;
    QLineEdit* jcorrError_ = nullptr;
    CorrosionRateBox* rate_ = nullptr;
    PlotView* graph_ = nullptr;
};

}  // namespace quellon::gui
