// PlotView on its own: curves, axes, cursors driven by mouse and keys,
// settings, pictures.
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>
#include <vector>

#include "gui/services/scripted_prompts.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;

namespace {

// Builds a CurveStyle from a colour and an optional marker; every other field keeps its default.
CurveStyle style(QColor c, Marker m = Marker::None) {
    CurveStyle s;
    s.color = c;
    s.marker = m;
    return s;
}

// Whether any pixel of the canvas column `x` between rows y0 and y1 has the colour.
bool near(const AxisRange& r, const AxisRange& expected) {
    // The tolerance is relative to the larger magnitude of the expected bounds: for {-2.05, -0.95}
    // it is 2.05e-9. This absorbs binary round-off in margins such as 0.05 of a span. With both
    // expected bounds zero, the tolerance is zero and only exact equality passes.
    const double tol = 1e-9 * std::max(std::fabs(expected.lo), std::fabs(expected.hi));
    return std::fabs(r.lo - expected.lo) <= tol && std::fabs(r.hi - expected.hi) <= tol;
}

// The value a tick label reads: "10⁻³" (a power) or a plain number; NaN for
// anything else.
double labelValue(const QString& label, bool& isPower) {
    // The superscript digits are kept in order, so a character's index in this string is its digit
    // value.
    static const QString kRaised = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    // A power label starts with "10" followed by a non-digit. "100" therefore reads as the plain
    // number 100, and a bare "10" is plain ten.
    isPower = label.size() > 2 && label.startsWith("10") && !label.at(2).isDigit();
    if (isPower) {
        QString exp;
        for (QChar c : label.mid(2)) {
            // U+207B is the superscript minus.
            if (c == QChar(0x207B))
                exp += '-';
            else if (kRaised.contains(c))
                exp += QChar(static_cast<char16_t>(u'0' + kRaised.indexOf(c)));
            else
                return std::numeric_limits<double>::quiet_NaN();
        }
        // For "10⁻³" the loop builds exp "-3", and 10^-3 gives 0.001.
        return std::pow(10.0, exp.toInt());
    }
    // Anything that neither reads as a power nor parses as a number yields NaN, which the caller's
    // isfinite check rejects.
    bool ok = false;
    const double v = label.toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

// Scans rows y0 through y1 inclusive and needs an exact colour match, so smoothed pixels in other
// shades of the colour do not count.
bool columnHasColour(const QImage& image, int x, int y0, int y1, QColor c) {
    for (int y = y0; y <= y1; ++y)
        if (image.pixelColor(x, y) == c) return true;
    return false;
}

}  // namespace

// Each test gets a fresh view, 640 by 480 and shown. Pixel checks map data points with pixelOf and
// look at grabbed canvas images.
class PlotViewTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // A new view per test keeps ranges, cursors and settings from one test out of the next.
        view_ = std::make_unique<PlotView>();
        view_->resize(640, 480);
        view_->show();
        // Waiting for exposure makes the canvas geometry, plotArea and grabs reflect the real
        // window size.
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }
    void cleanup() { view_.reset(); }

    void curvesKeepTheirPointsInOrderAndTheirAxis() {
        const std::vector<float> x{3, 1, 2}, y{30, 10, 20};
        const std::vector<double> xd{0.5, 0.25}, yd{-1, -2};
        // Float spans are accepted, and the points are read back as doubles.
        const int a = view_->addCurve(std::span<const float>(x), std::span<const float>(y),
                                      GraphAxis::Y1, style(Qt::red), "a");
        const int b = view_->addCurve(std::span<const double>(xd), std::span<const double>(yd),
                                      GraphAxis::Y2, style(Qt::green, Marker::Cross), "b");
        // Ids are positive and distinct; elsewhere 0 from cursorCurve means no curve.
        QVERIFY(a > 0 && b > 0 && a != b);
        QCOMPARE(view_->curves(), (QList<int>{a, b}));
        QCOMPARE(view_->curveX(a), (std::vector<double>{3, 1, 2}));  // not sorted by X
        QCOMPARE(view_->curveY(a), (std::vector<double>{30, 10, 20}));
        QCOMPARE(view_->curveAxis(b), GraphAxis::Y2);
        QCOMPARE(view_->curveStyle(b).marker, Marker::Cross);
        QCOMPARE(view_->curveLegend(b), QString("b"));
        QVERIFY(view_->hasCurvesOn(GraphAxis::Y2) && view_->hasCurvesOn(GraphAxis::Y1));

        // Autoscaled axes follow their own curves only, 5 % of the span wider
        // on each side so that no point sits on the frame.
        view_->replot();
        QCOMPARE(view_->dataRange(GraphAxis::Y1), (AxisRange{10, 30}));
        // Y1 data spans 10 to 30, so 5 % of the span (1) on each side gives 9 to 31. Y2's curve
        // does not widen it.
        QCOMPARE(view_->range(GraphAxis::Y1), (AxisRange{9, 31}));
        QCOMPARE(view_->dataRange(GraphAxis::Y2), (AxisRange{-2, -1}));
        // Y2 spans 1, so the margin is 0.05. near is used because -2.05 and -0.95 are not exact in
        // binary.
        QVERIFY(near(view_->range(GraphAxis::Y2), {-2.05, -0.95}));
        QCOMPARE(view_->dataRange(GraphAxis::X), (AxisRange{0.25, 3}));
        // X takes both curves, 0.25 to 3: a span of 2.75, so the margin is 0.1375 and the range
        // 0.1125 to 3.1375.
        QVERIFY(near(view_->range(GraphAxis::X), {0.1125, 3.1375}));

        const std::vector<float> x2{5, 6}, y2{50, 60};
        // Replacing a curve's points keeps its id and its legend.
        QVERIFY(view_->setCurveData(a, std::span<const float>(x2), std::span<const float>(y2)));
        QCOMPARE(view_->pointCount(a), 2);
        QCOMPARE(view_->curveLegend(a), QString("a"));
        QVERIFY(view_->removeCurve(b));
        QVERIFY(!view_->hasCurve(b) && !view_->hasCurvesOn(GraphAxis::Y2));
        // A second removal of the same id finds nothing and returns false.
        QVERIFY(!view_->removeCurve(b));
    }

    void logarithmicAxesScaleToThePositivePart() {
        const std::vector<double> x{-1, 0, 1e-3, 1, 1e3}, y{1, 2, 3, 4, 5};
        view_->addCurve(std::span<const double>(x), std::span<const double>(y), GraphAxis::Y1,
                        style(Qt::red));
        view_->setLogarithmic(GraphAxis::X, true);
        view_->replot();  // points that a log axis cannot show are skipped, not drawn
        QVERIFY(view_->isLogarithmic(GraphAxis::X));
        // -1 and 0 cannot sit on a log axis, so the data range starts at the first positive value,
        // 1e-3.
        QCOMPARE(view_->dataRange(GraphAxis::X), (AxisRange{1e-3, 1e3}));
        // The margin is a fraction of the six decades: 0.3 decade each side.
        const double f = std::pow(10.0, 0.3);
        // 1e-3 to 1e3 is six decades; 5 % of that is 0.3 decade, a factor of 10^0.3 on each side.
        QVERIFY(near(view_->range(GraphAxis::X), {1e-3 / f, 1e3 * f}));

        // Setting a range switches autoscale off for that axis, and the next replot keeps the
        // range exactly, with no margin.
        view_->setRange(GraphAxis::Y1, 0, 8);
        QVERIFY(!view_->isAutoscale(GraphAxis::Y1));
        view_->replot();
        QCOMPARE(view_->range(GraphAxis::Y1), (AxisRange{0, 8}));
    }

    void spikesAmongAMillionPointsStayVisible() {
        // Dense data is reduced per pixel column; the extremes must survive.
        // Of two spikes 890 points apart (a column holds about 1,800 points)
        // at least one lies inside a column, neither its first nor its last point.
        const int n = 1000000;
        // The spikes sit near the middle, 890 apart. With about 1,800 points per column, they
        // cannot both be a column's first or last point.
        const int spikes[] = {n / 2 + 10, n / 2 + 900};
        std::vector<float> x(n), y(n, 0.0f);
        for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(i);
        for (int i : spikes) y[static_cast<std::size_t>(i)] = 1.0f;
        // A three-point curve with a NaN in the middle is plotted on Y2 alongside; only the green
        // spikes are checked.
        std::vector<float> gaps{0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
        const int id = view_->addCurve(std::span<const float>(x), std::span<const float>(y),
                                       GraphAxis::Y1, style(Qt::green));
        view_->addCurve(std::span<const float>(gaps), std::span<const float>(gaps), GraphAxis::Y2,
                        style(Qt::red));
        // A fixed Y1 range of -0.1 to 1.1 keeps both 0.1 and 0.9 inside the plot.
        view_->setRange(GraphAxis::Y1, -0.1, 1.1);
        view_->replot();
        QCOMPARE(view_->pointCount(id), n);
        const QImage image = view_->canvas()->grab().toImage();
        for (int i : spikes) {
            const QPoint top = view_->pixelOf(GraphAxis::Y1, i, 0.9);
            const QPoint base = view_->pixelOf(GraphAxis::Y1, i, 0.1);
            bool found = false;
            // Allows one column either side, for the rounding of x to a pixel column.
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = columnHasColour(image, top.x() + dx, top.y(), base.y(), Qt::green);
            QVERIFY2(found, qPrintable(QString("the spike at %1 is drawn").arg(i)));
        }
    }

    void denseSweepsKeepEveryExcursionAndGap() {
        // A sweep that runs back and forth along y = 0 many times (too many
        // points for the pixel columns to merge) with a few points of their
        // own between its passes: each shows where it lies, and a gap (NaN)
        // is never bridged.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        std::vector<float> x, y;
        auto sweep = [&] {
            // 20,000 points make 50 passes of 400. t from 0 to 199 runs x up from 0 to 99.5, and t
            // from 200 to 399 runs it back from 100 to 0.5, so the sweep covers x 0 to 100 on y =
            // 0.
            for (int k = 0; k < 20000; ++k) {
                const int t = k % 400;
                x.push_back(0.5f * static_cast<float>(t < 200 ? t : 400 - t));
                y.push_back(0.0f);
            }
        };
        sweep();
        // The spike is the point (30, 1) followed by (30.5, 0), entered between two sweeps.
        for (float v : {30.0f, 30.5f}) {  // a one-point spike up to 1.0
            x.push_back(v);
            y.push_back(v == 30.0f ? 1.0f : 0.0f);
        }
        sweep();
        // The NaN pair separates (20, 0.5) from (80, 0.5); a drawn line between them would cross
        // (50, 0.5).
        for (auto [px, py] : {std::pair{20.0f, 0.5f}, {nan, nan}, {80.0f, 0.5f}}) {
            x.push_back(px);  // two points with a gap between them
            y.push_back(py);
        }
        sweep();
        // The previous sweep ended at (0.5, 0). The line from there to (60, 5) crosses the top
        // edge y 1.05 at x = 0.5 + 59.5 × 1.05 / 5 ≈ 13, which is the edge case checked below. The
        // line back to the next sweep's start (0, 0) crosses it near x 12.6.
        x.push_back(60.0f);  // far above the view: the lines to it reach its edge
        y.push_back(5.0f);
        sweep();
        view_->addCurve(std::span<const float>(x), std::span<const float>(y), GraphAxis::Y1,
                        style(Qt::green));
        view_->setRange(GraphAxis::X, -5, 105);
        view_->setRange(GraphAxis::Y1, -0.1, 1.1);
        view_->replot();
        const QImage image = view_->canvas()->grab().toImage();
        // Looks in a 3 by 3 pixel neighbourhood for exact green.
        auto greenNear = [&](double cx, double cy) {
            const QPoint p = view_->pixelOf(GraphAxis::Y1, cx, cy);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (image.pixelColor(p + QPoint(dx, dy)) == QColor(Qt::green)) return true;
            return false;
        };
        const struct {
            double x, y;
            bool drawn;
            const char* what;
        } cases[] = {
            {50.0, 0.0, true, "the sweep"},
            {30.0, 0.95, true, "the tip of the spike"},
            {20.0, 0.5, true, "the point before the gap"},
            {80.0, 0.5, true, "the point after the gap"},
            {50.0, 0.5, false, "the middle of the gap"},
            {13.0, 1.05, true, "a line leaving the view, at its edge"},
            {90.0, 0.9, false, "empty plot area"},
        };
        for (const auto& c : cases) QVERIFY2(greenNear(c.x, c.y) == c.drawn, c.what);
    }

    void cursorsSnapToPointsWithMouseAndKeys() {
        const std::vector<double> x{0, 1, 2, 3, 4}, y{0, 10, 20, 30, 40};
        const std::vector<double> x2{0, 4}, y2{-5, -1};
        const int a = view_->addCurve(std::span<const double>(x), std::span<const double>(y),
                                      GraphAxis::Y1, style(Qt::red, Marker::Disc));
        const int b = view_->addCurve(std::span<const double>(x2), std::span<const double>(y2),
                                      GraphAxis::Y2, style(Qt::green, Marker::Cross));
        view_->setRange(GraphAxis::X, -1, 5);
        view_->setRange(GraphAxis::Y1, -10, 50);
        view_->setRange(GraphAxis::Y2, -6, 0);
        view_->replot();

        // Cursor 1 snaps to data points.
        view_->setCursorMode(1, PlotView::CursorMode::SnapToPoint);
        view_->setCursorVisible(1, true);
        QCOMPARE(view_->cursorCurve(1), a);  // a new cursor stands on the first curve
        QCOMPARE(view_->cursorIndex(1), 1);

        QSignalSpy moved(view_.get(), &PlotView::cursorMoved);
        QSignalSpy released(view_.get(), &PlotView::cursorReleased);
        QWidget* canvas = view_->canvas();
        // Click near point 3 of curve a: the cursor goes there.
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          view_->pixelOf(GraphAxis::Y1, 3, 30) + QPoint(3, -2));
        QCOMPARE(view_->cursorCurve(1), a);
        QCOMPARE(view_->cursorIndex(1), 3);
        QCOMPARE(view_->cursorPosition(1), QPointF(3, 30));
        // One click gives exactly one release; moves may be reported more than once.
        QCOMPARE(released.count(), 1);
        QVERIFY(moved.count() >= 1);

        // Keys step along the curve and stop at its end; up goes to the next curve.
        canvas->setFocus();
        // From index 3, the first Right reaches 4, the last point; the second Right stays there.
        QTest::keyClick(canvas, Qt::Key_Right);
        QTest::keyClick(canvas, Qt::Key_Right);
        QCOMPARE(view_->cursorIndex(1), 4);
        // Up goes to curve b, whose index 1 is (4, -1), at the same x as a's point 4.
        QTest::keyClick(canvas, Qt::Key_Up);
        QCOMPARE(view_->cursorCurve(1), b);
        QCOMPARE(view_->cursorIndex(1), 1);
        QCOMPARE(view_->cursorAxis(1), GraphAxis::Y2);  // it reads on its curve's axis
        QCOMPARE(view_->cursorPosition(1), QPointF(4, -1));
        // One click plus three key presses: each key step counts as a release.
        QCOMPARE(released.count(), 4);

        // Its curve removed, a snapping cursor moves to the nearest remaining point.
        view_->removeCurve(b);
        QCOMPARE(view_->cursorCurve(1), a);
        QCOMPARE(view_->cursorIndex(1), 4);
        view_->clearCurves();
        // With no curves left, the snapping cursor reports curve 0 and index -1.
        QCOMPARE(view_->cursorCurve(1), 0);
        QCOMPARE(view_->cursorIndex(1), -1);
    }

    void cursorOnACurveAddedSinceTheLastReplotShowsBoth() {
        // Moving a cursor redraws only the cursors, unless curves came or went
        // since the last replot: then the next paint shows the whole graph.
        const std::vector<double> x{0, 5, 10}, diagonal{0, 5, 10}, falling{9, 8, 7};
        view_->addCurve(std::span<const double>(x), std::span<const double>(diagonal),
                        GraphAxis::Y1, style(Qt::red));
        view_->setRange(GraphAxis::X, 0, 10);
        view_->setRange(GraphAxis::Y1, 0, 10);
        view_->replot();
        // This curve is added after the replot, so only its addition marks the graph as changed.
        const int added =
            view_->addCurve(std::span<const double>(x), std::span<const double>(falling),
                            GraphAxis::Y1, style(Qt::green));
        view_->setCursorMode(1, PlotView::CursorMode::SnapToPoint);
        view_->setCursorVisible(1, true);
        // Puts the cursor on point 1 of the new curve, (5, 8).
        QVERIFY(view_->setCursorPoint(1, added, 1));
        const QImage image = view_->canvas()->grab().toImage();
        // Whether a pixel next to the point has the colour's hue (lines are
        // smoothed, so their pixels are darker shades of it).
        auto near = [&](double cx, double cy, QColor c) {
            const QPoint p = view_->pixelOf(GraphAxis::Y1, cx, cy);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const QColor got = image.pixelColor(p + QPoint(dx, dy));
                    // The saturation and value floors reject grey, black and the dull plot
                    // background; only the hue is then compared.
                    if (got.hsvSaturation() > 150 && got.value() > 80 &&
                        std::abs(got.hsvHue() - c.hsvHue()) < 10)
                        return true;
                }
            return false;
        };
        QVERIFY2(near(2.5, 8.5, Qt::green), "the new curve");
        // (5, 2) is on the same vertical as the cursor's point (5, 8), away from both curves.
        QVERIFY2(near(5, 2, view_->cursorColor(1)), "the cursor on it");
        // (2.5, 2.5) lies on the red diagonal drawn before the new curve.
        QVERIFY2(near(2.5, 2.5, Qt::red), "the curve drawn before");
    }

    void freeCursorsAreDraggedAndReadOnEitherAxis() {
        view_->setRange(GraphAxis::X, 0, 10);
        view_->setRange(GraphAxis::Y1, 0, 100);
        view_->setRange(GraphAxis::Y2, -1, 1);
        view_->replot();
        // Cursor 3 is never given a curve or a snap mode here, and cursorCurve stays 0.
        view_->setCursorVisible(3, true);
        view_->setActiveCursor(3);
        // The press starts at the cursor's own pixel, so the drag picks it up.
        const QPoint from = view_->pixelOf(GraphAxis::Y1, view_->cursorPosition(3).x(),
                                           view_->cursorPosition(3).y());
        const QPoint to = view_->pixelOf(GraphAxis::Y1, 8, 25);
        QWidget* canvas = view_->canvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        const QPointF p = view_->cursorPosition(3);
        // The tolerances follow the scales: X has 10 units across several hundred pixels, Y1 has
        // 100.
        QVERIFY2(std::fabs(p.x() - 8) < 0.05 && std::fabs(p.y() - 25) < 0.5,
                 qPrintable(QString("%1 %2").arg(p.x()).arg(p.y())));
        // The same place on the right axis.
        QVERIFY(std::fabs(view_->cursorPosition(3, GraphAxis::Y2).y() - -0.5) < 0.01);
        QCOMPARE(view_->cursorCurve(3), 0);
    }

    void settingsReadAndApplied() {
        const std::vector<double> x{1, 10, 100}, y{-5, 0, 5};
        view_->addCurve(std::span<const double>(x), std::span<const double>(y), GraphAxis::Y1,
                        style(Qt::red));
        view_->replot();
        GraphSettings s = view_->settings();
        QVERIFY(!s.x.manualRange && !s.x.log);
        // Data -5 to 5 spans 10, so the 5 % margin is 0.5, giving -5.5.
        QCOMPARE(s.y1.min, -5.5);      // the autoscaled range, margin included
        // The range crosses zero, so the offered log bounds take 1e-12 as the low end and the
        // linear top, 5.5, as the high end.
        QCOMPARE(s.y1.logMin, 1e-12);  // offered for a range that crosses zero
        QCOMPARE(s.y1.logMax, 5.5);

        s.x.log = true;
        s.x.manualRange = true;
        s.x.logMin = 2;
        s.x.logMax = 200;
        s.x.grid = false;
        s.x.minorGrid = true;  // not shown without the grid
        s.y1.grid = true;
        s.y1.minorGrid = true;
        s.y2.titleOn = true;
        s.y2.title = "Right";
        s.plotColor = 0x102030;
        view_->applySettings(s);
        QVERIFY(view_->isLogarithmic(GraphAxis::X));
        // The manual log range 2 to 200 is applied as given.
        QCOMPARE(view_->range(GraphAxis::X), (AxisRange{2, 200}));
        QVERIFY(!view_->grid(GraphAxis::X));
        QVERIFY(view_->grid(GraphAxis::Y1) && view_->minorGrid(GraphAxis::Y1));
        QCOMPARE(view_->axisTitle(GraphAxis::Y2), QString("Right"));
        QCOMPARE(view_->plotAreaColor(), QColor(0x10, 0x20, 0x30));
        // Y1's manualRange was never set, so it stays autoscaled.
        QVERIFY(view_->isAutoscale(GraphAxis::Y1));

        // Without Y2 the right axis keeps what it had.
        GraphSettings t = view_->settings();
        t.y2.log = true;
        // The false argument leaves Y2's part of the settings unapplied.
        view_->applySettings(t, false);
        QVERIFY(!view_->isLogarithmic(GraphAxis::Y2));
    }

    void logAxisLabels_data() {
        QTest::addColumn<bool>("onX");  // else on Y1
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<QStringList>("expected");  // all labels, or empty: checks only
        QTest::addColumn<bool>("plain");            // plain numbers among the labels
        const QString ten = QStringLiteral("10");
        QTest::newRow("one decade: every value labelled")
            << true << 10.0 << 100.0
            << QStringList{ten + "¹", "20", "30", "40", "50", "60", "70", "80", "90", ten + "²"}
            << true;
        QTest::newRow("small values: powers only")
            << true << 1e-7 << 1e-3
            << QStringList{ten + "⁻⁷", ten + "⁻⁶", ten + "⁻⁵", ten + "⁻⁴", ten + "⁻³"} << false;
        QTest::newRow("fifteen decades: powers only, spaced")
            << true << 1e-12 << 1e3 << QStringList{} << false;
        QTest::newRow("three decades upright") << false << 1.0 << 1000.0 << QStringList{} << true;
        QTest::newRow("fourteen decades upright")
            << false << 1e-10 << 1e4 << QStringList{} << false;
        QTest::newRow("half a decade: plain tens")
            << true << 25.0 << 75.0 << QStringList{"30", "40", "50", "60", "70"} << true;
        QTest::newRow("a fifth of a decade: evenly spaced")
            << false << 0.0042 << 0.0061 << QStringList{"0.0045", "0.0050", "0.0055", "0.0060"}
            << true;
        QTest::newRow("within a decade: evenly spaced")
            << true << 42.0 << 58.0 << QStringList{"45", "50", "55"} << true;
    }

    void logAxisLabels() {
        QFETCH(bool, onX);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(QStringList, expected);
        QFETCH(bool, plain);
        const GraphAxis axis = onX ? GraphAxis::X : GraphAxis::Y1;
        view_->setLogarithmic(axis, true);
        view_->setRange(axis, lo, hi);
        view_->replot();
        const QStringList labels = view_->tickLabels(axis);
        // An empty expected list skips the exact comparison and runs only the general checks
        // below.
        if (!expected.isEmpty()) QCOMPARE(labels.join(' '), expected.join(' '));
        QVERIFY2(labels.size() >= 2, qPrintable(labels.join(' ')));

        // Decades read 10 with a raised exponent, the others plain numbers;
        // never a mantissa times a power ("3·10¹").
        const QFontMetricsF fm(view_->canvas()->font());
        double previousEdge = -std::numeric_limits<double>::infinity();
        bool sawPlain = false;
        for (const QString& label : labels) {
            QVERIFY2(!label.contains(QChar(0xB7)), qPrintable(label));
            bool isPower = false;
            const double value = labelValue(label, isPower);
            QVERIFY2(std::isfinite(value), qPrintable(label));
            sawPlain = sawPlain || !isPower;
            // Labels do not run into each other along the axis.
            const QPoint at = onX ? view_->pixelOf(GraphAxis::Y1, value, 1)
                                  : view_->pixelOf(GraphAxis::Y1, 1, value);
            // Pixel y grows downward, so it is negated to make the centre increase with the value
            // along either axis.
            const double centre = onX ? at.x() : -at.y();
            // Along X a label takes its text width; along Y it takes one line height.
            const double half = onX ? fm.horizontalAdvance(label) / 2.0 : fm.height() / 2.0;
            // Each label's near edge must not come before the previous label's far edge. This also
            // requires labels in increasing order.
            QVERIFY2(centre - half >= previousEdge,
                     qPrintable(QString("%1 collides in %2").arg(label, labels.join(' '))));
            previousEdge = centre + half;
        }
        QCOMPARE(sawPlain, plain);
    }

    // The ticks of a resized graph are chosen for its new size, not the old.
    void logLabelsFollowAResize() {
        // A narrow view leaves too little room to label all nine decades from 10⁻³ to 10⁵.
        view_->resize(260, 300);
        view_->setLogarithmic(GraphAxis::X, true);
        view_->setRange(GraphAxis::X, 1e-3, 1e5);
        view_->replot();
        const qsizetype narrow = view_->tickLabels(GraphAxis::X).size();
        QVERIFY2(narrow < 9, qPrintable(view_->tickLabels(GraphAxis::X).join(' ')));
        view_->resize(1400, 300);
        // The resize is applied through events, so the test waits until the plot area has the new
        // width.
        QTRY_VERIFY(view_->plotArea().width() > 1200);
        // Processing events without calling replot checks that the resize alone recomputes the
        // ticks.
        QCoreApplication::processEvents();
        // Room for every decade now.
        const QStringList wide = view_->tickLabels(GraphAxis::X);
        const QString ten = QStringLiteral("10");
        for (const char* exp : {"⁻³", "⁻²", "⁻¹", "⁰", "¹", "²", "³", "⁴", "⁵"})
            QVERIFY2(wide.contains(ten + QString::fromUtf8(exp)), qPrintable(wide.join(' ')));
    }

    void emptyRightAxisAndLegendDisappear() {
        const std::vector<double> x{0, 1}, y{2, 3};
        view_->setLegendVisible(true);
        const int left = view_->addCurve(std::span<const double>(x), std::span<const double>(y),
                                         GraphAxis::Y1, style(Qt::red), "left");
        const int right = view_->addCurve(std::span<const double>(x), std::span<const double>(y),
                                          GraphAxis::Y2, style(Qt::green), "right");
        view_->replot();
        QVERIFY(!view_->tickLabels(GraphAxis::Y2).isEmpty());
        QVERIFY(view_->legendShown());

        view_->removeCurve(right);
        view_->replot();
        QVERIFY(view_->tickLabels(GraphAxis::Y2).isEmpty());
        QVERIFY(!view_->tickLabels(GraphAxis::Y1).isEmpty());
        QVERIFY(view_->legendShown());

        // The last curve goes: no empty legend box, the axes back to their default range.
        view_->removeCurve(left);
        view_->replot();
        QVERIFY(!view_->legendShown());
        QVERIFY(view_->legendVisible());  // switched on still: shown again with a curve
        // With no curves, both autoscaled axes fall back to 0 to 10.
        QCOMPARE(view_->range(GraphAxis::Y1), (AxisRange{0, 10}));
        QCOMPARE(view_->range(GraphAxis::X), (AxisRange{0, 10}));
        const QImage image = view_->canvas()->grab().toImage();
        const QRect area = view_->plotArea();
        const QPoint corner = area.topRight() + QPoint(-20, 15);  // where the legend stood
        // An exact plot-area colour at that corner means nothing is drawn where the legend box
        // stood.
        QCOMPARE(image.pixelColor(corner), view_->plotAreaColor());
    }

    void equalScalesKeptOnResizeAndAutoscale() {
        // A semicircle 100 wide and 50 high stays round.
        std::vector<double> re, im;
        for (int i = 0; i <= 60; ++i) {
            // t runs from 0 to π, so re covers 0 to 100 and im covers 0 to 50.
            const double t = M_PI * i / 60.0;
            re.push_back(50.0 - 50.0 * std::cos(t));
            im.push_back(50.0 * std::sin(t));
        }
        view_->addCurve(std::span<const double>(re), std::span<const double>(im), GraphAxis::Y1,
                        style(Qt::red, Marker::Disc));
        view_->setEqualScales(true);
        auto check = [&](const char* when) {
            const QRect area = view_->plotArea();
            const AxisRange x = view_->range(GraphAxis::X), y = view_->range(GraphAxis::Y1);
            // Data units per pixel on each axis; equal scales means these agree within 1 %.
            const double sx = (x.hi - x.lo) / area.width(), sy = (y.hi - y.lo) / area.height();
            QVERIFY2(std::fabs(sx - sy) <= 0.01 * sx,
                     qPrintable(QString("%1: %2 against %3 per pixel").arg(when).arg(sx).arg(sy)));
            // Every point stays in view, off the frame.
            QVERIFY2(x.lo < 0 && x.hi > 100 && y.lo < 0 && y.hi > 50, when);
        };
        view_->replot();
        check("autoscaled");

        view_->resize(900, 300);
        QTRY_VERIFY(view_->plotArea().width() > 750);
        view_->replot();
        check("after a resize");
        view_->resize(400, 700);
        QTRY_VERIFY(view_->plotArea().height() > 550);
        // There is no replot here: the resize alone must keep the scales equal.
        QCoreApplication::processEvents();
        check("after a resize without replot");

        // With X fixed at -10 to 110, only Y can adapt to keep the scales equal.
        view_->setRange(GraphAxis::X, -10, 110);
        view_->replot();
        check("with a fixed range");

        // Off: each axis takes its own scale again.
        view_->setEqualScales(false);
        view_->setAutoscale(GraphAxis::X, true);
        view_->replot();
        // Autoscaled with 5 % margins: X 0 to 100 gives -5 to 105, and Y1 0 to 50 gives -2.5 to
        // 52.5.
        QCOMPARE(view_->range(GraphAxis::X), (AxisRange{-5, 105}));
        QCOMPARE(view_->range(GraphAxis::Y1), (AxisRange{-2.5, 52.5}));
    }

    void zoomCursorsContrastWithThePlotArea_data() {
        QTest::addColumn<QColor>("area");
        QTest::addColumn<QColor>("drawn");
        QTest::newRow("black area") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("white area") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("light yellow area") << QColor(255, 255, 200) << QColor(Qt::black);
        QTest::newRow("dark blue area") << QColor(0, 0, 80) << QColor(Qt::white);
    }

    void zoomCursorsContrastWithThePlotArea() {
        QFETCH(QColor, area);
        QFETCH(QColor, drawn);
        view_->setRange(GraphAxis::X, 0, 10);
        view_->setRange(GraphAxis::Y1, 0, 10);
        view_->setPlotAreaColor(area);
        // The cursor asks for white; the colour actually drawn is the one that contrasts with the
        // area, as in the data rows.
        view_->setCursorColor(3, Qt::white);
        view_->setCursorDashed(3, true);
        view_->setCursorVisible(3, true);
        view_->setCursorPosition(3, 5, 5);
        view_->replot();
        const QImage image = view_->canvas()->grab().toImage();
        const QRect plot = view_->plotArea();
        const int x = view_->pixelOf(GraphAxis::Y1, 5, 5).x();
        int count = 0;
        // Starting one row inside the top and stopping before the bottom keeps the frame's rows
        // out of the count.
        for (int y = plot.top() + 1; y < plot.bottom(); ++y)
            if (image.pixelColor(x, y) == drawn) ++count;
        // A dashed line: at least a third of the column.
        QVERIFY2(count > plot.height() / 3, qPrintable(QString::number(count)));
        // The drawn colour may differ, but cursorColor still returns the requested colour.
        QCOMPARE(view_->cursorColor(3), QColor(Qt::white));  // the colour asked for is kept
    }

    void picturesAndPrinting() {
        QTemporaryDir dir;
        const std::vector<double> x{0, 1}, y{0, 1};
        view_->addCurve(std::span<const double>(x), std::span<const double>(y), GraphAxis::Y1,
                        style(Qt::red));
        view_->replot();
        const QString path = dir.filePath("graph.jpg");
        QVERIFY(view_->saveJpeg(path, 100));
        QImage image;
        QVERIFY(image.load(path, "JPG"));
        QCOMPARE(image.size(), view_->canvas()->size());
        // A folder that does not exist makes saveJpeg return false.
        QVERIFY(!view_->saveJpeg(dir.filePath("missing/graph.jpg"), 100));

        ScriptedPrompts prompts;
        view_->canvas()->setObjectName("CANVAS");
        // ScriptedPrompts records the object name of each printed widget, which shows that the
        // canvas alone is printed.
        view_->print(prompts);
        QCOMPARE(prompts.printed, std::vector<QString>{"CANVAS"});
    }

  private:
    std::unique_ptr<PlotView> view_;
};

QTEST_MAIN(PlotViewTest)
#include "plot_view_test.moc"
