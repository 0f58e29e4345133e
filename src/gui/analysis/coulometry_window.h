// The coulometry window (panel COULOMETRY): E against t of one cycle of a
// stripping record, three cursors on the potential step, the transition time,
// the charge, and the mass, thickness and coating of the dissolved layer.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/analysis/coulometry.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quellon::gui {

class NumberField;
class PlotView;
class Prompts;

class CoulometryWindow : public QWidget {
    Q_OBJECT
  public:
    // Checks the data set and opens the window, or shows the refusal and
    // returns null.
    static CoulometryWindow* open(const DataSet& data, Prompts& prompts, QWidget* parent = nullptr);

    CoulometryWindow(CoulometryData data, Prompts& prompts, QWidget* parent = nullptr);

    // Where the data set's file is now: its path, or nothing once it has been
    // closed (saving then proposes no folder and no name).
    void setPathSource(std::function<std::optional<std::string>()> source) {
        pathSource_ = std::move(source);
    }

    PlotView& graph() const { return *graph_; }
    const CoulometryCycle& cycle() const { return cycle_; }
    TimeRange timeRange() const { return range_; }
    float tStar() const { return tStar_; }
    float iStar() const { return iStar_; }
    const CoulometryResults& results() const { return results_; }
    int dataPlot() const { return dataPlot_; }
    int line1Plot() const { return line1Plot_; }
    int middlePlot() const { return middlePlot_; }
    int perpendicularPlot() const { return perpendicularPlot_; }

  public slots:
    void Coulometry_cycle();
    void Coulometry_time_range(QObject* control);
    void Coulometry_mode();
    void Coulometry_graph();
    void Coulometry_results();
    void Coulometry_change_param(QObject* control);
    void Coulometry_material_ring();
    void Coulometry_material();
    void Coulometry_default_view();
    void Coulometry_Background_color();
    void Coulometry_print();
    void Coulometry_save();
    void Coulometry_exit();

  private:
    bool manual() const;
    void drawRange();
    void removeLines();
    AxisRanges axisRanges() const;
    CoulometryReport report() const;

    CoulometryData data_;
    Prompts& prompts_;
    std::function<std::optional<std::string>()> pathSource_;
    CoulometryCycle cycle_;
    TimeRange range_;
    float tStar_ = 0.0f, iStar_ = 0.0f;
    CoulometryResults results_;
    std::string materialName_;
    int dataPlot_ = 0, line1Plot_ = 0, middlePlot_ = 0, perpendicularPlot_ = 0;

    PlotView* graph_ = nullptr;
    QComboBox* cycleRing_ = nullptr;
    NumberField* begin_ = nullptr;
    NumberField* end_ = nullptr;
    QComboBox* mode_ = nullptr;
    QComboBox* materialRing_ = nullptr;
    QLineEdit* material_ = nullptr;
    NumberField* area_ = nullptr;
    NumberField* density_ = nullptr;
    QCheckBox* kCheck_ = nullptr;
    NumberField* k_ = nullptr;
    QCheckBox* mnCheck_ = nullptr;
    NumberField* m_ = nullptr;
    NumberField* n_ = nullptr;
    NumberField* q_ = nullptr;
    NumberField* mass_ = nullptr;
    NumberField* thickness_ = nullptr;
    QLineEdit* date_ = nullptr;
    QLineEdit* id_ = nullptr;
    QLineEdit* sample_ = nullptr;
    QLineEdit* environment_ = nullptr;
    QLineEdit* electrode_ = nullptr;
    QLineEdit* notes_ = nullptr;
    QLineEdit* annSample_ = nullptr;
    QLineEdit* annDate_ = nullptr;
    QLineEdit* annThick_ = nullptr;
    QLineEdit* annCoating_ = nullptr;
    QLineEdit* annCurrent_ = nullptr;
    QPushButton* bgColor_ = nullptr;
    // Widgets dimmed outside the manual mode; K and M/N follow their checks.
    std::vector<QWidget*> manualControls_, kControls_, mnControls_;
};

}  // namespace quellon::gui
