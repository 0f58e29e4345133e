// The Tafel window (panel TAFEL): one polarisation curve of a data set, its
// fitting range, the automatic fits of the activation and activation +
// diffusion models with their iteration listing, the manual construction
// from four cursors, and the road to the Tafel report.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "core/analysis/tafel_analysis.h"
#include "core/analysis/tafel_fit.h"
#include "gui/analysis/tafel_report.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quellon::gui {

class PlotView;
class Prompts;

// The three small model pictures (value 0: none).
class ModelPicture : public QWidget {
    Q_OBJECT
  public:
    explicit ModelPicture(QWidget* parent = nullptr);
    void setPicture(int picture);
    int picture() const { return picture_; }
    QSize sizeHint() const override { return {230, 120}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int picture_ = 0;
};

class TafelWindow : public QWidget {
    Q_OBJECT
  public:
    // Checks the data set and opens the window on a snapshot of it, or shows
    // the refusal and returns null.
    // `pacing`: factor of the listing's waits (1: as paced for the user, 0: none).
    static TafelWindow* open(const DataSet& data, Prompts& prompts, double pacing = 1.0,
                             QWidget* parent = nullptr);

    TafelWindow(TafelData data, Prompts& prompts, double pacing = 1.0, QWidget* parent = nullptr);
    ~TafelWindow() override;

    void setPacing(double factor) { pacing_ = factor; }
    double pacing() const { return pacing_; }

    PlotView& graph() const { return *graph_; }
    const TafelData& data() const { return data_; }
    const TafelRange& range() const { return range_; }
    const TafelResult& result() const { return result_; }
    // The report while it is open.
    TafelReport* report() const { return report_; }
    // Curve ids on the graph (0: none).
    int dataPlot() const { return dataPlot_; }
    int fitPlot() const { return fitPlot_; }
    int corrosionPoint() const { return corrosionPoint_; }
    int anodicLine() const { return anodicLine_; }
    int cathodicLine() const { return cathodicLine_; }

  signals:
    // The Tafel slopes (V/decade) of a fit or manual construction just shown.
    void slopesFound(double Ba, double Bc);

  public slots:
    void Tafel_change_analysis();
    void Tafel_update_graph();
    void Tafel_graph_cursor();
    void Tafel_graph_color();
    void Tafel_analyse();
    void Tafel_generate_report();
    void Tafel_Quit();
    void Tafel_clear_results();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    class Listing;
    friend class Listing;

    int analysisType() const;
    int graphType() const;
    void showResults();
    void setDisplay(QLineEdit* field, double value);
    void removePlot(int& id);
    AxisRanges axisRanges() const;
    void drawCorrosionPoint();
    void placeManualCursors();
    // The listing in TEXT.
    void appendText(const QString& text);
    void replaceLastText(const QString& text);
    void wait(double seconds);

    TafelData data_;
    Prompts& prompts_;
    double pacing_;
    bool busy_ = false;

    TafelRange range_;
    std::vector<double> fitJ_;
    TafelResult result_;
    TafelFitSummary outcome_;  // of the last fit; no result after a manual construction
    int dataPlot_ = 0, fitPlot_ = 0, corrosionPoint_ = 0, anodicLine_ = 0, cathodicLine_ = 0;
    ManualLine anodic_, cathodic_;
    QStringList lines_;

    QComboBox* analysisType_ = nullptr;
    QComboBox* weighting_ = nullptr;
    QPushButton* analyse_ = nullptr;
    QPushButton* report_button_ = nullptr;
    QLineEdit* ja_ = nullptr;
    QLineEdit* ba_ = nullptr;
    QLineEdit* bc_ = nullptr;
    QLineEdit* eo_ = nullptr;
    QLineEdit* jc_ = nullptr;
    QLineEdit* jlc_ = nullptr;
    QLineEdit* rpol_ = nullptr;
    QLabel* jaLabel_ = nullptr;
    std::vector<QWidget*> jcRow_, jlcRow_, allRows_;
    ModelPicture* pictures_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    PlotView* graph_ = nullptr;
    QDoubleSpinBox* emin_ = nullptr;
    QDoubleSpinBox* emax_ = nullptr;
    QComboBox* cycle_ = nullptr;
    QComboBox* graphType_ = nullptr;
    QPushButton* graphColor_ = nullptr;
    QPushButton* quit_ = nullptr;
    QPointer<TafelReport> report_;
};

}  // namespace quellon::gui
