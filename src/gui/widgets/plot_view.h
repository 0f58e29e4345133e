// PlotView: the one graph widget of the program. An X axis and two Y axes
// (Y1 left, Y2 right) with linear or logarithmic mapping, autoscaled or fixed
// ranges, grids and titles; curves given as X/Y arrays and known by an id;
// up to four cursors that either snap to plotted points or move freely, driven
// by mouse and keyboard; JPEG pictures and printing.
//
// Curves are drawn in the order of their points (not sorted by X), so sweeps
// that turn back and impedance spectra draw as measured. Large curves are
// reduced to what the pixels can show before they are painted: a run of
// points inside one pixel column is drawn as its first, lowest, highest and
// last point, a long solid one-pixel line is set pixel by pixel into an image
// of the plot area (a sweep that turns back thousands of times), and a
// marker is drawn once per pixel. A million points replot in a few tens of
// milliseconds.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/quantities/graph_settings.h"
#include "core/quantities/graph_state.h"

class QPainter;

namespace quellon::gui {

class Prompts;

enum class Marker { None, Disc, Cross, Circle, Square, Plus };

struct CurveStyle {
    QColor color = Qt::red;
    bool line = true;  // points joined by a solid line
    Marker marker = Marker::None;
    int markerSize = 5;   // pixels
    int markerWidth = 1;  // pen width of the marker's strokes (2 for a bold cross)
    int lineWidth = 1;
    bool dotted = false;     // the joining line drawn dotted
    bool dashDot = false;    // the joining line drawn dash-dot
    bool snapTarget = true;  // snapping cursors may stand on its points
    bool operator==(const CurveStyle&) const = default;
};

class PlotView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCursors = 4;
    enum class CursorMode { SnapToPoint, Free };

    explicit PlotView(QWidget* parent = nullptr);
    ~PlotView() override;

    // ------------------------------------------------------------ curves
    // Adds a curve against `yAxis` (Y1 or Y2); x and y must be of the same
    // length. Returns its id (> 0). The view is not redrawn: call replot().
    int addCurve(std::span<const float> x, std::span<const float> y, GraphAxis yAxis,
                 const CurveStyle& style, const QString& legend = {});
    int addCurve(std::span<const double> x, std::span<const double> y, GraphAxis yAxis,
                 const CurveStyle& style, const QString& legend = {});
    // Replaces the points of a curve; its style, legend and axis stay.
    bool setCurveData(int id, std::span<const float> x, std::span<const float> y);
    bool setCurveData(int id, std::span<const double> x, std::span<const double> y);
    bool removeCurve(int id);
    void clearCurves();

    QList<int> curves() const;  // in the order they were added
    bool hasCurve(int id) const;
    bool hasCurvesOn(GraphAxis axis) const;  // X: any curve
    int pointCount(int id) const;
    QPointF point(int id, int index) const;
    const std::vector<double>& curveX(int id) const;
    const std::vector<double>& curveY(int id) const;
    GraphAxis curveAxis(int id) const;
    CurveStyle curveStyle(int id) const;
    void setCurveStyle(int id, const CurveStyle& style);
    QString curveLegend(int id) const;
    void setCurveLegend(int id, const QString& legend);
    // The legend is shown while it is switched on and has entries.
    void setLegendVisible(bool visible);
    bool legendVisible() const;  // switched on
    bool legendShown() const;    // on the screen at the last replot
    // The legend beside the plot area, on its right (for bar charts, whose
    // bars it would cover), or inside it at the top right (the default).
    void setLegendBeside(bool beside);

    // ------------------------------------------------------------ bars and texts
    // A bar: the rectangle from (x1, y1) to (x2, y2) outlined in `line`
    // (its curve style's colour) and filled with `fill`, with a legend entry.
    // A text: `text` at (x, y) in black on white, centred above the point or
    // below it, without a legend entry. Both are curves of the view (an id,
    // removeCurve, clearCurves, autoscale); cursors do not stand on them.
    int addBar(double x1, double y1, double x2, double y2, GraphAxis yAxis, const QColor& line,
               const QColor& fill, const QString& legend = {});
    bool isBar(int id) const;
    QColor barFill(int id) const;  // invalid for a curve that is not a bar
    void setBarColors(int id, const QColor& line, const QColor& fill);
    int addText(double x, double y, GraphAxis yAxis, const QString& text, bool below,
                int pointSize = 9);
    QString curveText(int id) const;  // empty for a curve that is not a text
    bool textBelow(int id) const;

    // ------------------------------------------------------------ axes
    void setAxisVisible(GraphAxis axis, bool visible);
    bool axisVisible(GraphAxis axis) const;
    void setAxisTitle(GraphAxis axis, const QString& title);
    QString axisTitle(GraphAxis axis) const;
    void setLogarithmic(GraphAxis axis, bool log);
    bool isLogarithmic(GraphAxis axis) const;
    // An autoscaled axis follows the curves on it, with a margin of 5 % of
    // the span on each side (on a logarithmic axis, of the span in decades)
    // so that the extreme points stand off the frame; without curves it shows
    // its default range [0, 10]. Setting it rescales at once.
    void setAutoscale(GraphAxis axis, bool on);
    bool isAutoscale(GraphAxis axis) const;
    // Fixes the range (autoscale off).
    void setRange(GraphAxis axis, double lo, double hi);
    AxisRange range(GraphAxis axis) const;
    // The range the curves on the axis span, without the autoscale margin (on
    // a logarithmic axis their positive part); a single value is centred in
    // a range of the axis's present size. The present range without curves.
    AxisRange dataRange(GraphAxis axis) const;
    // Equal scales: X and Y1 show one unit per the same number of pixels (for
    // a Nyquist graph). The ranges asked for, set or autoscaled, are widened
    // about their centres to the coarser of the two scales; kept on resizing.
    // Applies while both axes are linear.
    void setEqualScales(bool on);
    bool equalScales() const;
    // The labels of the axis's ticks as the last replot drew them, powers of
    // ten written with raised digits (10⁻³); empty while the axis shows no
    // labels. A right axis without curves shows neither ticks nor labels.
    QStringList tickLabels(GraphAxis axis) const;
    void setGrid(GraphAxis axis, bool on);
    bool grid(GraphAxis axis) const;
    void setMinorGrid(GraphAxis axis, bool on);
    bool minorGrid(GraphAxis axis) const;
    void setPlotAreaColor(const QColor& color);
    QColor plotAreaColor() const;

    // Rescales the autoscaled axes and redraws everything.
    void replot();

    // The settings as the dialog shows them (title overrides off), and
    // applying them (equal scales aside). `withY2` false leaves Y2 as it is.
    GraphSettings settings() const;
    void applySettings(const GraphSettings& settings, bool withY2 = true);

    // ------------------------------------------------------------ cursors 1..4
    // A cursor is a cross-hair. A snapping cursor stands on a point of a
    // curve and takes that curve's Y axis; a free cursor stands anywhere.
    void setCursorVisible(int cursor, bool visible);
    bool cursorVisible(int cursor) const;
    // Switching to snapping puts the cursor on the point nearest to it.
    void setCursorMode(int cursor, CursorMode mode);
    CursorMode cursorMode(int cursor) const;
    // A cursor too close in brightness to the plot area is drawn in black
    // (on a light area) or white (on a dark one).
    void setCursorColor(int cursor, const QColor& color);
    QColor cursorColor(int cursor) const;
    void setCursorDashed(int cursor, bool dashed);
    // The Y axis a free cursor's position is read on.
    void setCursorAxis(int cursor, GraphAxis yAxis);
    GraphAxis cursorAxis(int cursor) const;
    // Moves a cursor to (x, y) on its axis; a snapping cursor goes to the
    // point nearest on the screen.
    void setCursorPosition(int cursor, double x, double y);
    bool setCursorPoint(int cursor, int curve, int index);
    // Puts a free cursor inside the present view, where a new one appears: at
    // a third of each range (cursors 1 and 3) or two thirds (2 and 4).
    void placeCursorInView(int cursor);
    QPointF cursorPosition(int cursor) const;
    // The cursor's place read on another Y axis.
    QPointF cursorPosition(int cursor, GraphAxis yAxis) const;
    int cursorCurve(int cursor) const;  // 0 when on no curve
    int cursorIndex(int cursor) const;  // -1 when on no curve
    int activeCursor() const;
    void setActiveCursor(int cursor);

    // The widget that draws the graph and takes the mouse and the keys; it
    // fills the PlotView.
    QWidget* canvas() const;
    // Position on the canvas of a point given on a Y axis.
    QPoint pixelOf(GraphAxis yAxis, double x, double y) const;
    // The area inside the axes, in canvas coordinates.
    QRect plotArea() const;

    // ------------------------------------------------------------ output
    // The graph as a JPEG picture of the given quality.
    bool saveJpeg(const QString& path, int quality = 100);
    // The graph printed through the platform's print dialog, scaled to the page.
    void print(Prompts& prompts);
    // The graph as drawing commands (lines, text; no bitmap) onto `painter`,
    // with the view's top left corner at the painter's origin: what PDF
    // pictures and printouts are made of.
    void paintVector(QPainter& painter);

  signals:
    // A cursor moved (dragged, clicked to, or stepped with the keys).
    void cursorMoved(int cursor);
    // The user finished moving a cursor: mouse released, or a key step.
    void cursorReleased(int cursor);
    // A bar was double-clicked.
    void barDoubleClicked(int id);

  public:
    struct Private;  // the QCustomPlot side, in the .cpp

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<Private> d;
};

}  // namespace quellon::gui
