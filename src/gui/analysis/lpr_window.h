// The polarisation-resistance window (LPR): a cycle and a window +-dE around
// the corrosion potential; the straight line through its points, Rp with its
// standard error, and with Tafel slopes Stern-Geary's B and Jcorr.
#pragma once

#include <QWidget>

#include "core/analysis/polarisation_resistance.h"
#include "core/analysis/tafel_analysis.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace quellon {
struct DataSet;
}

namespace quellon::gui {

class PlotView;
class Prompts;

class LprWindow : public QWidget {
    Q_OBJECT
  public:
    // Refused data sets get the program's message and no window.
    static LprWindow* open(const DataSet& data, Prompts& prompts, QWidget* parent = nullptr);
    LprWindow(TafelData data, Prompts& prompts, QWidget* parent = nullptr);

    PlotView& graph() const { return *graph_; }

  public slots:
    void Lpr_analyse();
    void Lpr_quit();

  private:
    void clearResults();

    TafelData data_;
    Prompts& prompts_;
    QComboBox* cycle_ = nullptr;
    QDoubleSpinBox* window_ = nullptr;
    QLineEdit* ba_ = nullptr;
    QLineEdit* bc_ = nullptr;
    QLineEdit* ecorr_ = nullptr;
    QLineEdit* rp_ = nullptr;
    QLineEdit* rpError_ = nullptr;
    QLineEdit* points_ = nullptr;
    QLineEdit* b_ = nullptr;
    QLineEdit* jcorr_ = nullptr;
    PlotView* graph_ = nullptr;
};

}  // namespace quellon::gui
