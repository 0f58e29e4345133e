// The Tafel report (panel REPORT, "Tafel report"): a copy of the Tafel
// graph, the fitting range, the model and its parameters, and the corrosion
// rate from the corrosion current by k or by M/(nF). Modal; its menu bar
// MENU_RAP saves it as a picture, prints it and closes it.
#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "core/analysis/tafel_analysis.h"
#include "core/analysis/tafel_fit.h"

class QLabel;
class QMenuBar;

namespace quellon::gui {

class CorrosionRateBox;
class PlotView;
class Prompts;

// Copies the curves, axes, ranges, plot-area colour and shown cursors of
// `from` into `to`.
void copyGraph(const PlotView& from, PlotView& to);

class TafelReport : public QDialog {
    Q_OBJECT
  public:
    TafelReport(const TafelResult& result, const TafelRange& range, const std::string& fileName,
                const PlotView& graph, Prompts& prompts, QWidget* parent = nullptr);

    PlotView& graph() const { return *graph_; }
    // The standard errors of a fit (base units: Jkor, Ba, Bc, Ekor, Jc, JLc;
    // negative: none) and its warnings: shown beside the parameters, and the
    // rate's uncertainty propagated from Jkor's.
    void setUncertainty(const std::array<double, 6>& stdErrors,
                        const std::vector<std::string>& warnings);
    QMenuBar* menu() const { return menu_; }

  public slots:
    void Raport_change_calc_params();
    void Raport_calc_rkor();
    void Report_save();
    void Report_print();
    void Report_quit();
    void Report_quit_button();

  private:
    TafelResult result_;
    std::string fileName_;
    Prompts& prompts_;

    QMenuBar* menu_ = nullptr;
    PlotView* graph_ = nullptr;
    CorrosionRateBox* rateBox_ = nullptr;
    QLabel* errors_ = nullptr;
};

}  // namespace quellon::gui
