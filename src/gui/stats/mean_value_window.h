// The mean value window (panel MEAN): samples the current data set at
// regular times, evaluates X of three chosen columns A, B, C and shows its
// mean, standard deviation, minimum and maximum with a table and a graph;
// named settings (macros) in config.ini; an authorization block; the text or
// picture report and printing.
#pragma once

#include <QDialog>
#include <string>

#include "core/stats/mean_value.h"
#include "core/stats/mean_value_macro.h"
#include "core/stats/mean_value_report.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace quellon::gui {

class PlotView;
class Prompts;
class ValueColumnsModel;

class MeanValueWindow : public QDialog {
    Q_OBJECT
  public:
    // Opens on a data set that must outlive the window (the window is modal).
    // Reads the macros of its family from config.ini in `programDir`.
    MeanValueWindow(const DataSet& data, std::string programDir, Prompts& prompts,
                    QWidget* parent = nullptr);
    ~MeanValueWindow() override;

    const MeanValueResult& result() const { return result_; }
    const MeanValueMacroList& macros() const { return macros_; }
    PlotView& graph() const { return *graph_; }
    // Curve ids on the graph (0: none).
    int dataPlot() const { return dataPlot_; }
    int meanPlot() const { return meanPlot_; }
    // The settings and report texts as the controls hold them.
    MeanValueSettings settings() const;
    MeanValueReport report() const;

  public slots:
    void Mean_value_calculate_data();
    void Mean_value_change_graph_x_axis();
    void Mean_value_set_x_unit();
    void Mean_value_select_macro();
    void Mean_value_new_macro();
    void Mean_value_delete_macro();
    void Mean_value_autorization();
    void Mean_value_save();
    void Mean_value_print();
    void Mean_value_exit();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void connectControls();
    void fillColumnLists();
    void fillMacroList(int select);
    // X_EQUATION is editable only for the choice "X equation".
    void updateEquationState();
    void showStatistics();
    int comboValue(const QComboBox* box) const;
    void selectByValue(QComboBox* box, int value);
    QString xTitle() const;

    MeanValueSource source_;
    Prompts& prompts_;
    MeanValueMacroList macros_;
    MeanValueResult result_;
    bool applying_ = false;  // controls set by code: no recomputing per control
    int dataPlot_ = 0, meanPlot_ = 0;

    QLineEdit* sampleFile_ = nullptr;
    QLineEdit* sampleDate_ = nullptr;
    QLineEdit* sampleMaterial_ = nullptr;
    QLineEdit* sampleEnvironment_ = nullptr;
    QLineEdit* sampleArea_ = nullptr;
    QLineEdit* sampleTemp_ = nullptr;
    QLineEdit* sampleElectrode_ = nullptr;
    QLineEdit* samplePh_ = nullptr;
    QLineEdit* sampleNotes_ = nullptr;
    QComboBox* selectMacro_ = nullptr;
    QPushButton* macroNew_ = nullptr;
    QPushButton* macroDelete_ = nullptr;
    QDoubleSpinBox* firstPoint_ = nullptr;
    QDoubleSpinBox* pointsTime_ = nullptr;
    QSpinBox* pointsNumber_ = nullptr;
    QComboBox* columnA_ = nullptr;
    QComboBox* columnB_ = nullptr;
    QComboBox* columnC_ = nullptr;
    QComboBox* columnX_ = nullptr;
    QLineEdit* xEquation_ = nullptr;
    QLineEdit* xName_ = nullptr;
    QComboBox* columnY_ = nullptr;
    QLineEdit* xMean_ = nullptr;
    QLineEdit* xStdDev_ = nullptr;
    QLineEdit* xMin_ = nullptr;
    QLineEdit* xMax_ = nullptr;
    QTableView* table_ = nullptr;
    ValueColumnsModel* model_ = nullptr;
    PlotView* graph_ = nullptr;
    QComboBox* bottomAxis_ = nullptr;
    QCheckBox* authorization_ = nullptr;
    QCheckBox* dataValid_ = nullptr;
    QPlainTextEdit* annotation_ = nullptr;
    QLineEdit* signDate_ = nullptr;
    QLineEdit* signName_ = nullptr;
    QLineEdit* signSignature_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* exit_ = nullptr;
};

}  // namespace quellon::gui
