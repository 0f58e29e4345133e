// The fit of one impedance spectrum against the chosen model (panel FITTING,
// "Fitting"): cycle choice, automatic or manual mode, the fit button with its
// two states, the 30 parameter rows, the Nyquist and Bode graphs with their
// cursor read-outs, graph settings and the report.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config/fit_model_list.h"
#include "core/fitting/circuit.h"
#include "core/fitting/fit_engine.h"
#include "core/fitting/fit_spectrum.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace quellon::gui {

class FitModelWindow;
class FitReport;
class PlotView;
class Prompts;

// What the fit window takes from the data set when it opens: the data set may
// change or close while the window is open, so the spectra are copied.
struct FitInput {
    std::string path;
    int family = 0;
    std::vector<int> cycles;          // the SELECT_CYCLE entries
    std::map<int, Spectrum> spectra;  // by series number
    std::string reLabel, imLabel, frequencyLabel;
    FitModel model;
    int startRule = -1;
};

class FittingWindow : public QDialog {
    Q_OBJECT
  public:
    FittingWindow(FitModelWindow& owner, FitInput input);
    ~FittingWindow() override;

    CircuitModel& model() { return model_; }
    int currentCycle() const;
    PlotView& nyquist() { return *nyquist_; }
    PlotView& bode() { return *bode_; }
    PlotView& graphInFront();
    FitReport* report() const { return report_; }

    // Curve ids: 0 when not drawn.
    struct Curves {
        int data = 0, estimate = 0;                                // Nyquist
        int modData = 0, phaseData = 0, modEst = 0, phaseEst = 0;  // Bode
    };
    const Curves& curves() const { return curves_; }

  public slots:
    void Fitting_select_cycle();
    void Fitting();
    void Fitting_update_param();
    void Fitting_graph_switch();
    void Fitting_graphs_cursor();
    void Fitting_default_view();
    void Fitting_graph_settings();
    void Fitting_generate_report();
    void Fitting_analyse_quit();
    void Fitting_simulate();

  private:
    // The cycle arrays: points of the chosen series, stored imaginary part
    // (-Im Z), |Z| and phase in degrees.
    struct CycleArrays {
        std::vector<double> f, re, im, mod, phase;
    };
    // The parameter rows from the model; with errors after a fit.
    void showParameterRows(bool withErrors);
    // The parameter list in the log and the estimate curves.
    void showParameterList();
    void drawEstimate();
    void setParamsEditable(bool editable);
    // Values of the first `count` parameter rows; nothing (and a message)
    // when one is not a positive number.
    std::optional<std::vector<double>> readParameterRows(int count);
    // The Fixed boxes and bound fields as fit limits; nothing (and a message)
    // when one cannot be used.
    std::optional<std::vector<ParameterLimit>> readLimits();
    void showDefaultLimits();
    void updateEditable();
    // Chi-square, intervals, correlations and warnings of the engine's result
    // into the log and the report's notes.
    void describeResult();

    FitModelWindow& owner_;
    FitInput input_;
    CircuitModel model_;
    std::unique_ptr<FitEngine> engine_;
    CycleArrays cycle_;
    std::vector<double> errors_;
    std::vector<double> estimateF_;  // frequencies of the estimate points
    Curves curves_;

    QComboBox* selectCycle_ = nullptr;
    QCheckBox* autoMode_ = nullptr;
    QLabel* modelFormula_ = nullptr;
    QPushButton* fitting_ = nullptr;
    QPushButton* report_button_ = nullptr;
    QPushButton* defaultView_ = nullptr;
    QPushButton* graphSettings_ = nullptr;
    QPushButton* quit_ = nullptr;
    QComboBox* graphSwitch_ = nullptr;
    QStackedWidget* graphs_ = nullptr;
    PlotView* nyquist_ = nullptr;
    PlotView* bode_ = nullptr;
    QLabel* reModLabel_ = nullptr;
    QLabel* imArgLabel_ = nullptr;
    QLineEdit* cursorFreq_ = nullptr;
    QLineEdit* cursorReMod_ = nullptr;
    QLineEdit* cursorImArg_ = nullptr;
    std::array<QLabel*, kMaxParameters> names_{};
    std::array<QLineEdit*, kMaxParameters> params_{};
    std::array<QLabel*, kMaxParameters> units_{};
    std::array<QCheckBox*, kMaxParameters> fixed_{};
    std::array<QLineEdit*, kMaxParameters> lower_{};
    std::array<QLineEdit*, kMaxParameters> upper_{};
    QComboBox* weighting_ = nullptr;
    QCheckBox* searchStarts_ = nullptr;
    QPushButton* simulate_ = nullptr;
    bool editable_ = true;        // rows open for typing (no fit result on show)
    std::vector<QString> marks_;  // per parameter after a fit: "", "  fixed", "  at bound"
    QString quality_;
    QStringList notes_;
    QPointer<FitReport> report_;
};

// The picture report of a fit (panel FIT_RAPORT, "Fitting report").
class FitReport : public QDialog {
    Q_OBJECT
  public:
    struct Row {
        QString name, value, error;
    };
    struct Content {
        QString title, file, picture, formula, mode, cycle;
        std::vector<Row> rows;
        QString quality;    // chi-square line; empty before any fit
        QStringList notes;  // correlation rows and warnings
    };
    FitReport(const Content& content, const PlotView& graph, Prompts& prompts,
              QWidget* parent = nullptr);

  public slots:
    void Fitting_raport_save();
    void Fitting_raport_print();
    void Fitting_raport_quit();

  private:
    Prompts& prompts_;
    QWidget* buttons_ = nullptr;
};

}  // namespace quellon::gui
