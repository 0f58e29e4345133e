// The Kramers-Kronig test of one series of an impedance data set (panel
// KRAMERS_KRONIG): the KK-compliant model over the data on Nyquist and Bode
// graphs, the relative residuals against frequency with the +-1 % band, M, mu
// and the verdict; picture, print and the residual table as text.
#pragma once

#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "core/data/data_set.h"
#include "core/fitting/fit_spectrum.h"
#include "core/fitting/kramers_kronig.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace quellon::gui {

class PlotView;
class Prompts;

// The spectra of the data set, copied when the window opens.
struct KkInput {
    std::string path;
    std::vector<int> cycles;
    std::map<int, Spectrum> spectra;
};

class KkWindow : public QWidget {
    Q_OBJECT
  public:
    // Opens the window on the data set's spectrum and runs the test on its
    // first series, or shows the refusal and returns null.
    static KkWindow* open(const DataSet& data, Prompts& prompts, QWidget* parent = nullptr);

    KkWindow(KkInput input, Prompts& prompts, QWidget* parent = nullptr);

    const KkResult& result() const { return result_; }
    int currentCycle() const;
    PlotView& nyquist() const { return *nyquist_; }
    PlotView& bode() const { return *bode_; }
    PlotView& residuals() const { return *residuals_; }
    QString verdictText() const;
    // Curve ids: 0 when not drawn.
    struct Curves {
        int data = 0, fit = 0;                             // Nyquist
        int mod = 0, modFit = 0, phase = 0, phaseFit = 0;  // Bode
        int band = 0, re = 0, im = 0;                      // residuals
    };
    const Curves& curves() const { return curves_; }

  public slots:
    void KK_select_cycle();
    void KK_test();
    void KK_save_picture();
    void KK_print();
    void KK_save_residuals();
    void KK_quit();

  private:
    void draw();

    KkInput input_;
    Prompts& prompts_;
    KkResult result_;
    Spectrum spectrum_;
    Curves curves_;

    QComboBox* cycle_ = nullptr;
    QComboBox* fit_ = nullptr;
    QCheckBox* capacitance_ = nullptr;
    QDoubleSpinBox* cutoff_ = nullptr;
    QSpinBox* maxM_ = nullptr;
    QLabel* m_ = nullptr;
    QLabel* mu_ = nullptr;
    QLabel* verdict_ = nullptr;
    PlotView* nyquist_ = nullptr;
    PlotView* bode_ = nullptr;
    PlotView* residuals_ = nullptr;
};

}  // namespace quellon::gui
