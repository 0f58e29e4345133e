/*
 * Draws curves, bars and text labels on a QCustomPlot canvas, with up to kCursors crosshair
 * cursors over them. Each item is a CurvePlottable holding its own x and y vectors, mapped to
 * pixels through AxisMap and reduced to what the raster can show (ColumnReducer, LineRaster, one
 * marker per pixel); logarithmic axes get a LogTicker. PlotView::Private keeps the id-to-plottable
 * list, the autoscale flags, the wanted ranges and the cursor states. It rescales before each
 * replot, equalizes and redoes the layout after layout, and redraws only the buffered cursor layer
 * when a cursor moves. Mouse and key events on the canvas reach the cursors through
 * PlotView::eventFilter.
 */
#include "gui/widgets/plot_view.h"

#include <qcustomplot.h>

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPicture>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Beyond these sizes lines and markers are drawn without antialiasing.
constexpr std::size_t kSmoothLinePoints = 20000;
constexpr std::size_t kSmoothMarkers = 5000;
// How near (pixels) the mouse must come to a cursor's lines to take it.
constexpr double kCursorGrab = 5.0;

// Coordinates of one axis to pixels, with the arithmetic of QCPAxis but
// without its per-call branching. Non-positive values on a logarithmic axis
// give NaN (they cannot be drawn).
struct AxisMap {
    bool log = false;
    // lower is the range start in axis units (its natural log on a log axis), and scale is pixels
    // per such unit.
    double lower = 0.0, origin = 0.0, scale = 0.0;

    explicit AxisMap(const QCPAxis* axis) {
        const QCPAxisRect* r = axis->axisRect();
        const QCPRange range = axis->range();
        const bool horizontal = axis->orientation() == Qt::Horizontal;
        // Negative for a vertical axis: pixel rows grow downward, so values rise upward from
        // origin at the rect's bottom edge.
        const double length = horizontal ? r->width() : -r->height();
        origin = horizontal ? r->left() : r->bottom();
        log = axis->scaleType() == QCPAxis::stLogarithmic;
        if (log) {
            lower = std::log(range.lower);
            scale = length / std::log(range.upper / range.lower);
        } else {
            lower = range.lower;
            scale = length / range.size();
        }
    }
    double operator()(double v) const {
        // Log axis 1..100 over 200 px starting at x 50: v = 10 gives 50 + ln 10 · 200/ln 100 =
        // 150, halfway. Linear 0..10 over the same pixels: v = 2.5 gives 50 + 2.5 · 20 = 100.
        if (log) return v > 0.0 ? origin + (std::log(v) - lower) * scale : kNaN;
        return origin + (v - lower) * scale;
    }
};

bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Brightness from 0 to 1, using the Rec. 601 weights for red, green and blue.
double luma(const QColor& c) {
    return (0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue()) / 255.0;
}

// A cursor's colour as drawn: its own, unless that is too close in brightness
// to the plot area; then black on a light area and white on a dark one.
QColor contrasting(const QColor& color, const QColor& area) {
    constexpr double kMinContrast = 0.25;
    // Example: an orange cursor on the default black area differs enough and keeps its colour,
    // while a white cursor on a white area (difference 0) is drawn black because the area's luma
    // exceeds 0.5.
    if (std::fabs(luma(color) - luma(area)) >= kMinContrast) return color;
    return luma(area) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

// A tick label as the axis draws it when it raises powers: "1e-3" on a
// logarithmic axis reads 10⁻³, "2.5e+06" reads 2.5·10⁶.
QString shownLabel(const QString& label, bool log) {
    const qsizetype e = label.indexOf(QLatin1Char('e'));
    // Returns the label unchanged unless an 'e' follows a digit and something follows the 'e'.
    // Plain numbers and labels that end in 'e' therefore pass through.
    if (e <= 0 || !label.at(e - 1).isDigit() || e + 1 >= label.size()) return label;
    QString base = label.left(e);
    QString exp = label.mid(e + 1);
    // Drops a '+', records a '-' and strips leading zeros down to one digit: "+06" becomes 6, and
    // "-003" becomes 3 with a raised minus.
    if (exp.startsWith(QLatin1Char('+'))) exp.remove(0, 1);
    const bool negative = exp.startsWith(QLatin1Char('-'));
    if (negative) exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) exp.remove(0, 1);
    static const QString kSuperscript = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString raised = negative ? QStringLiteral("⁻") : QString();
    for (QChar c : exp) raised += c.isDigit() ? kSuperscript.at(c.digitValue()) : c;
    // Only a mantissa of exactly "1" on a log axis collapses to a bare 10. On a linear axis
    // "1e+06" keeps its mantissa and reads 1·10⁶.
    base = log && base == QLatin1String("1") ? QStringLiteral("10") : base + QStringLiteral("·10");
    return base + raised;
}

// Cuts the segment a-b to the rectangle (Liang-Barsky); false when it lies
// wholly outside.
bool clipSegment(const QRectF& r, QPointF& a, QPointF& b) {
    // t0 and t1 bound the visible part of a + t·(b − a); they start as the whole segment.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // Each edge narrows [t0, t1]. p < 0 marks where the line enters that half-plane and p > 0
    // where it leaves. p == 0 means the line runs parallel to the edge, and it is visible only if
    // a lies on the inner side.
    auto edge = [&](double p, double q) {  // p*t <= q
        if (p == 0.0) return q >= 0.0;
        const double t = q / p;
        if (p < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    // The tests are the left, right, top and bottom edges in turn. Example: r spans x 0..10, a =
    // (−5, 5) and b = (5, 5). The left edge gives t = 0.5, so a becomes (0, 5).
    if (!edge(-dx, a.x() - r.left()) || !edge(dx, r.right() - a.x()) ||
        !edge(-dy, a.y() - r.top()) || !edge(dy, r.bottom() - a.y()))
        return false;
    // start keeps the original a, so both new ends are computed from it, whichever end is moved
    // first.
    const QPointF start = a;
    if (t1 < 1.0) b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    if (t0 > 0.0) a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    return true;
}

// Reduces a polyline, point by point, to what a pixel raster shows: a run of
// consecutive points inside one pixel column becomes its first, lowest,
// highest and last point, in the order they came.
class ColumnReducer {
  public:
    // Appends to out and never clears it; out must outlive the reducer.
    explicit ColumnReducer(std::vector<QPointF>& out) : out_(out) {}

    void start(const QPointF& p) { open(p); }
    // A point in the open column updates last, and it replaces low or high only when its y is
    // strictly smaller or larger; its arrival number is kept for ordering. A point in another
    // column closes the run and opens a new one. Columns compare by floor(x), so a path that
    // returns to an earlier column starts a fresh run there. Example: y values 5, 2, 8, 4 in one
    // column come out as 5, 2, 8, 4; y values 5, 8, 2, 4 come out as 5, 8, 2, 4.
    void add(const QPointF& p) {
        if (std::floor(p.x()) == column_) {
            last_ = p;
            if (p.y() < low_.y()) {
                low_ = p;
                lowOrder_ = count_;
            }
            if (p.y() > high_.y()) {
                high_ = p;
                highOrder_ = count_;
            }
            ++count_;
        } else {
            close();
            open(p);
        }
    }
    // Pushes the run still open. It must be called before out_ is drawn, or the last column is
    // lost.
    void finish() {
        if (open_) close();
        open_ = false;
    }

  private:
    void open(const QPointF& p) {
        column_ = std::floor(p.x());
        first_ = last_ = low_ = high_ = p;
        lowOrder_ = highOrder_ = 0;
        count_ = 1;
        open_ = true;
    }
    // A run of one point pushes just that point. Otherwise low and high go out in the order they
    // arrived, so within a column the path keeps its up or down direction.
    void close() {
        push(first_);
        if (count_ > 1) {
            if (lowOrder_ < highOrder_) {
                push(low_);
                push(high_);
            } else {
                push(high_);
                push(low_);
            }
            push(last_);
        }
        open_ = false;
    }
    // Skips a point equal to the last one pushed, for example when the first point of a run is
    // also its lowest.
    void push(const QPointF& p) {
        if (out_.empty() || out_.back() != p) out_.push_back(p);
    }

    std::vector<QPointF>& out_;
    double column_ = 0.0;
    QPointF first_, last_, low_, high_;
    int lowOrder_ = 0, highOrder_ = 0, count_ = 0;
    // Tells finish whether a run holds points that have not yet been pushed.
    bool open_ = false;
};

// Sets the pixels of one-pixel lines in an image, as the paint engine draws
// them without antialiasing: a point covers the pixel it falls in, a segment
// the pixels a Bresenham walk between its ends visits.
class LineRaster {
  public:
    // Writes straight into the image's pixel buffer. The image must use 32 bits per pixel and must
    // outlive the raster without being reallocated. stride_ counts QRgb values per row, which can
    // exceed the width.
    LineRaster(QImage& image, QRgb color)
        : bits_(reinterpret_cast<QRgb*>(image.bits())),
          stride_(image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb))),
          w_(image.width()),
          h_(image.height()),
          // Points on the far edge still fall inside.
          box_(0.0, 0.0, image.width() - 1e-6, image.height() - 1e-6),
          color_(color) {}

    void segment(QPointF a, QPointF b) {
        // A segment with both ends inside skips clipping. Any other segment is cut to box_, and
        // one lying wholly outside draws nothing.
        if (!(inside(a) && inside(b)) && !clipSegment(box_, a, b)) return;
        // pixel() also clamps, so an end that rounds onto width or height lands in the last column
        // or row.
        int x0 = pixel(a.x(), w_), y0 = pixel(a.y(), h_);
        const int x1 = pixel(b.x(), w_), y1 = pixel(b.y(), h_);
        // Integer Bresenham with one error term. dy is kept negative so that a single err serves
        // both axes. Example: (0,0) to (3,1) gives dx 3, dy −1 and err 2, and visits (0,0), (1,0),
        // (2,1), (3,1): the second step moves both x and y because 2·err is 2, which is both ≥ −1
        // and ≤ 3.
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            // Each visited pixel, both ends included, is overwritten with color_; nothing is
            // blended.
            bits_[static_cast<qsizetype>(y0) * stride_ + x0] = color_;
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

  private:
    bool inside(const QPointF& p) const {
        return p.x() >= 0.0 && p.x() < w_ && p.y() >= 0.0 && p.y() < h_;
    }
    static int pixel(double v, int size) {
        return std::clamp(static_cast<int>(std::floor(v)), 0, size - 1);
    }

    QRgb* bits_;
    qsizetype stride_;
    int w_, h_;
    QRectF box_;
    QRgb color_;
};

Qt::PenStyle penStyleOf(const CurveStyle& s) {
    // dashDot wins over dotted when both are set.
    return s.dashDot ? Qt::DashDotLine : s.dotted ? Qt::DotLine : Qt::SolidLine;
}

QCPScatterStyle::ScatterShape shapeOf(Marker m) {
    switch (m) {
        case Marker::Disc:
            return QCPScatterStyle::ssDisc;
        case Marker::Cross:
            return QCPScatterStyle::ssCross;
        case Marker::Circle:
            return QCPScatterStyle::ssCircle;
        case Marker::Square:
            return QCPScatterStyle::ssSquare;
        case Marker::Plus:
            return QCPScatterStyle::ssPlus;
        case Marker::None:
            break;
    }
    return QCPScatterStyle::ssNone;
}

// Range of finite values by sign domain (both, positive, negative).
struct Ranges {
    // Index 0 holds every finite value, 1 only positive values and 2 only negative values,
    // matching QCP::SignDomain as get maps it.
    std::array<QCPRange, 3> range;
    std::array<bool, 3> found{false, false, false};

    // NaN and infinities are skipped; zero counts only toward the both-signs range.
    void add(double v) {
        if (!std::isfinite(v)) return;
        include(0, v);
        if (v > 0.0) include(1, v);
        if (v < 0.0) include(2, v);
    }
    // f reports whether any value fell in the domain; when f is false the returned range is not
    // meaningful.
    QCPRange get(QCP::SignDomain domain, bool& f) const {
        const int k = domain == QCP::sdPositive ? 1 : domain == QCP::sdNegative ? 2 : 0;
        f = found[k];
        return range[k];
    }

  private:
    void include(int k, double v) {
        if (!found[k]) {
            range[k] = QCPRange(v, v);
            found[k] = true;
        } else {
            range[k].lower = std::min(range[k].lower, v);
            range[k].upper = std::max(range[k].upper, v);
        }
    }
};

// One curve: points kept in their order, drawn reduced to the pixels.
class CurvePlottable : public QCPAbstractPlottable {
  public:
    CurvePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis)
        : QCPAbstractPlottable(keyAxis, valueAxis) {
        // Never selectable, and selectTest returns −1, so QCustomPlot's selection never picks it;
        // PlotView handles the mouse itself.
        setSelectable(QCP::stNone);
    }

    template <typename T>
    void setData(std::span<const T> xs, std::span<const T> ys) {
        // Pairs are cut to the shorter span, and float input is widened to double as it is copied.
        // Both range caches are rebuilt from scratch, so values from old data cannot widen them.
        const std::size_t n = std::min(xs.size(), ys.size());
        x.assign(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n));
        y.assign(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(n));
        keyRanges = {};
        valueRanges = {};
        for (std::size_t i = 0; i < n; ++i) {
            keyRanges.add(x[i]);
            valueRanges.add(y[i]);
        }
    }

    // The pen is what QCustomPlot and applyTo see. style keeps what a pen cannot hold, such as the
    // marker and the snap flag.
    void setStyle(const CurveStyle& s) {
        style = s;
        setPen(QPen(s.color, s.lineWidth, penStyleOf(s)));
    }

    // The marker outline width comes from markerWidth; only the disc is filled.
    QCPScatterStyle scatterStyle() const {
        QCPScatterStyle ss(shapeOf(style.marker), style.color, style.markerSize);
        ss.setPen(QPen(style.color, style.markerWidth));
        if (style.marker == Marker::Disc) ss.setBrush(style.color);
        return ss;
    }

    double selectTest(const QPointF&, bool, QVariant*) const override { return -1.0; }

    QCPRange getKeyRange(bool& found, QCP::SignDomain domain) const override {
        return keyRanges.get(domain, found);
    }

    // A key range equal to QCPRange() uses the cached ranges of the whole curve. Any other key
    // range rescans every point and keeps the values whose key lies inside.
    QCPRange getValueRange(bool& found, QCP::SignDomain domain,
                           const QCPRange& inKeyRange) const override {
        if (inKeyRange == QCPRange()) return valueRanges.get(domain, found);
        Ranges r;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (inKeyRange.contains(x[i])) r.add(y[i]);
        return r.get(domain, found);
    }

    // x and y have the same length at all times, because setData assigns both with the same count.
    std::vector<double> x, y;
    CurveStyle style;
    Ranges keyRanges, valueRanges;
    // A bar is drawn as the filled rectangle of its two points, a text as a
    // label at its one point.
    enum class Kind { Curve, Bar, Text } kind = Kind::Curve;
    // fill is used only by bars; text, below and pointSize only by text items.
    QColor fill;
    QString text;
    bool below = false;
    int pointSize = 9;

    // The rectangle of a bar on the canvas.
    QRectF barRect() const {
        // Empty for anything but a bar that has both points and both axes. It is also the hit area
        // for double clicks, and its corners can be NaN on a log axis.
        if (kind != Kind::Bar || x.size() < 2 || !keyAxis() || !valueAxis()) return {};
        const AxisMap mx(keyAxis()), my(valueAxis());
        // normalized() gives a positive size even when the second corner lies left of or above the
        // first.
        return QRectF(QPointF(mx(x[0]), my(y[0])), QPointF(mx(x[1]), my(y[1]))).normalized();
    }

  protected:
    // Bars and text take their own paths and ignore the line and marker settings; a curve draws
    // its markers over its line.
    void draw(QCPPainter* painter) override {
        const QCPAxis* kx = keyAxis();
        const QCPAxis* vy = valueAxis();
        if (!kx || !vy || x.empty()) return;
        const AxisMap mx(kx), my(vy);
        if (kind == Kind::Bar) return drawBar(painter);
        if (kind == Kind::Text) return drawText(painter, QPointF(mx(x[0]), my(y[0])));
        const QRectF clip = clipRect();
        if (style.line) drawLines(painter, mx, my, clip);
        if (style.marker != Marker::None) drawMarkers(painter, mx, my, clip);
    }

    // A bar's icon is its outline and fill inset within the icon rect. A curve's icon is a
    // horizontal line through the centre with one marker on it.
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override {
        if (kind == Kind::Bar) {
            painter->setPen(QPen(style.color, 1));
            painter->setBrush(fill);
            painter->drawRect(rect.adjusted(2, 1, -2, -1));
            return;
        }
        painter->setAntialiasing(true);
        if (style.line) {
            painter->setPen(QPen(style.color, style.lineWidth, penStyleOf(style)));
            painter->drawLine(
                QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
        }
        if (style.marker != Marker::None) {
            const QCPScatterStyle ss = scatterStyle();
            ss.applyTo(painter, pen());
            ss.drawShape(painter, rect.center());
        }
    }

  private:
    void drawBar(QCPPainter* painter) {
        const QRectF r = barRect();
        // A NaN corner, from a non-positive value on a log axis, skips the whole bar.
        if (!finite(r.topLeft()) || !finite(r.bottomRight())) return;
        // Without antialiasing, so the outline fills whole pixels.
        painter->setAntialiasing(false);
        painter->setPen(QPen(style.color, 1));
        painter->setBrush(fill);
        painter->drawRect(r);
    }

    void drawText(QCPPainter* painter, const QPointF& at) {
        if (!finite(at) || text.isEmpty()) return;
        QFont font = painter->font();
        font.setPointSize(pointSize);
        painter->setFont(font);
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(text) + 6.0, metrics.height() + 2.0);
        // With below set, the box sits 3 px under the point, otherwise 3 px above it. The box is
        // centred horizontally on the point and is 6 px wider and 2 px taller than the text.
        const double top = below ? at.y() + 3.0 : at.y() - 3.0 - size.height();
        const QRectF box(at.x() - size.width() / 2.0, top, size.width(), size.height());
        painter->setAntialiasing(true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawRect(box);
        painter->setPen(Qt::black);
        painter->drawText(box, Qt::AlignCenter, text);
    }

    void drawLines(QCPPainter* painter, const AxisMap& mx, const AxisMap& my, const QRectF& clip) {
        // Curves of up to kSmoothLinePoints points are drawn antialiased through the painter.
        // Longer curves go to rasterLines when rastersLines allows it; otherwise they use the
        // painter without antialiasing.
        const bool smooth = x.size() <= kSmoothLinePoints;
        if (!smooth && rastersLines(painter)) return rasterLines(painter, mx, my, clip);
        // Points are kept up to 4 px plus the pen width outside the clip, so the cut ends and
        // joins of a clipped polyline fall outside the visible area.
        const double margin = 4.0 + style.lineWidth;
        const QRectF bounds = clip.adjusted(-margin, -margin, margin, margin);
        painter->setPen(QPen(style.color, style.lineWidth, penStyleOf(style)));
        painter->setBrush(Qt::NoBrush);
        painter->setAntialiasing(smooth);

        // line_ is reused across draws to keep its allocation. Each continuous piece is reduced
        // into it and drawn as one polyline by flush.
        line_.clear();
        ColumnReducer reducer(line_);
        // Only pieces of two or more points are drawn; a lone point inside bounds leaves no mark.
        auto flush = [&] {
            reducer.finish();
            if (line_.size() >= 2)
                painter->drawPolyline(line_.data(), static_cast<int>(line_.size()));
            line_.clear();
        };
        // havePrevious means previous holds a finite mapped point. penDown means a piece is open
        // in the reducer and the previous point lay inside bounds.
        bool havePrevious = false, penDown = false;
        QPointF previous;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const QPointF p(mx(x[i]), my(y[i]));
            // A NaN point, a gap or a non-positive value on a log axis, ends the piece, so lines
            // never bridge it.
            if (!finite(p)) {
                if (penDown) flush();
                penDown = havePrevious = false;
                continue;
            }
            if (!havePrevious) {
                // The first point after a gap opens a piece only when it lies inside bounds.
                penDown = bounds.contains(p);
                if (penDown) reducer.start(p);
            } else if (penDown && bounds.contains(p)) {
                reducer.add(p);
            } else {
                // The segment leaves, enters or crosses bounds, or lies outside, and is clipped. A
                // piece opens at the entry point if none is open, and the clipped end is added.
                // The piece is then flushed if the current point lies outside bounds. Example:
                // previous inside and p outside adds the boundary crossing and closes the piece. A
                // segment wholly outside only ends an open piece.
                QPointF a = previous, b = p;
                if (clipSegment(bounds, a, b)) {
                    if (!penDown) reducer.start(a);
                    reducer.add(b);
                    penDown = bounds.contains(p);
                    if (!penDown) flush();
                } else if (penDown) {
                    flush();
                    penDown = false;
                }
            }
            previous = p;
            havePrevious = true;
        }
        if (penDown) flush();
    }

    // A long thin solid line painted on screen is set pixel by pixel into an
    // image of the plot area: a sweep that runs back and forth a thousand
    // times keeps nearly all its points after the column reduction, and the
    // paint engine's per-segment cost would dominate the replot. Printing and
    // vector output take the polyline.
    bool rastersLines(const QCPPainter* painter) const {
        // pmVectorized marks PDF and picture output. A painter with scaling or rotation also takes
        // the polyline, because the image is placed pixel for pixel.
        return style.lineWidth <= 1 && penStyleOf(style) == Qt::SolidLine &&
               !painter->modes().testFlag(QCPPainter::pmVectorized) &&
               painter->transform().type() <= QTransform::TxTranslate;
    }

    void rasterLines(QCPPainter* painter, const AxisMap& mx, const AxisMap& my,
                     const QRectF& clip) {
        // toAlignedRect rounds the clip outward to whole pixels; an empty area draws nothing.
        const QRect area = clip.toAlignedRect();
        if (area.isEmpty()) return;
        // raster_ is kept between replots and reallocated only when the area's size changes; it is
        // cleared to transparent on every draw.
        if (raster_.size() != area.size())
            raster_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        raster_.fill(Qt::transparent);
        // The image is premultiplied ARGB, so the curve colour is premultiplied to match.
        LineRaster lines(raster_, qPremultiply(style.color.rgba()));
        const double left = area.left(), top = area.top();
        bool havePrevious = false;
        QPointF previous;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Coordinates are shifted to the image's origin. There is no column reduction here;
            // each segment is walked directly in the image.
            const QPointF p(mx(x[i]) - left, my(y[i]) - top);
            if (!finite(p)) {
                havePrevious = false;
                continue;
            }
            // As in drawLines, a NaN point breaks the line.
            if (havePrevious) lines.segment(previous, p);
            previous = p;
            havePrevious = true;
        }
        painter->drawImage(area.topLeft(), raster_);
    }

    void drawMarkers(QCPPainter* painter, const AxisMap& mx, const AxisMap& my,
                     const QRectF& clip) {
        // half is how far a marker reaches beyond its centre. Markers centred just outside the
        // clip whose edge still shows are therefore kept.
        const double half = style.markerSize / 2.0 + style.markerWidth;
        const QRectF area = clip.adjusted(-half, -half, half, half);
        // One cell per pixel of the widened area, plus one in each direction, so a point on the
        // right or bottom edge still has a cell.
        const int w = static_cast<int>(std::ceil(area.width())) + 1;
        const int h = static_cast<int>(std::ceil(area.height())) + 1;
        if (w <= 0 || h <= 0) return;
        // One marker per pixel: markers on one pixel cover each other.
        seen_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        markers_.clear();
        const double left = area.left(), right = area.right(), top = area.top(),
                     bottom = area.bottom();
        for (std::size_t i = 0; i < x.size(); ++i) {
            const QPointF p(mx(x[i]), my(y[i]));
            // Written out (NaN fails every comparison): this runs for every point.
            if (!(p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom)) continue;
            // Row times width plus column, from truncated offsets. Example: area left 10, top 20,
            // w 300 and p (15.7, 22.2) give row 2, column 5, cell 605.
            const auto cell = static_cast<std::size_t>(static_cast<int>(p.y() - area.top())) *
                                  static_cast<std::size_t>(w) +
                              static_cast<std::size_t>(static_cast<int>(p.x() - area.left()));
            // Only the first point in data order that falls on a pixel gets a marker; the size
            // check covers offsets that round to the edge.
            if (cell >= seen_.size() || seen_[cell]) continue;
            seen_[cell] = 1;
            markers_.push_back(p);
        }
        const QCPScatterStyle ss = scatterStyle();
        // Antialiasing depends on how many markers remain after the per-pixel thinning, not on the
        // point count.
        painter->setAntialiasing(markers_.size() <= kSmoothMarkers);
        ss.applyTo(painter, pen());
        for (const QPointF& p : markers_) ss.drawShape(painter, p);
    }

    std::vector<QPointF> line_, markers_;
    std::vector<unsigned char> seen_;
    QImage raster_;
};

// Ticks of a logarithmic axis. Decades are labelled as powers of ten (the
// axis draws the exponent raised); 2..9 times a decade are labelled as plain
// numbers (30, 40, 50) while the axis has room for them, and are unlabelled
// minor ticks otherwise. Labels never come closer than a small gap. An axis
// that spans too little for two such labels gets evenly spaced plain ticks.
class LogTicker : public QCPAxisTicker {
  public:
    // Reads the axis's length and tick-label font on every generate, so the axis must outlive the
    // ticker.
    explicit LogTicker(const QCPAxis* axis) : axis_(axis) {}

    // The axis's format character and precision are ignored; labels come from label() or
    // linearTicks. All outputs are cleared first, and a range that is not strictly positive and
    // finite gets no ticks.
    void generate(const QCPRange& range, const QLocale& locale, QChar, int, QVector<double>& ticks,
                  QVector<double>* subTicks, QVector<QString>* tickLabels) override {
        ticks.clear();
        if (subTicks) subTicks->clear();
        if (tickLabels) tickLabels->clear();
        locale_ = locale;
        // Without group separators, 1000 reads 1000 rather than 1,000.
        locale_.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        if (!(range.lower > 0.0) || !(range.upper > range.lower) || !std::isfinite(range.upper))
            return;
        measure();
        const double lo = std::log10(range.lower), hi = std::log10(range.upper);
        // Pixels per factor of ten. Example: 400 px over 1e-3..1e2, which is 5 decades, gives 80.
        perDecade_ = length_ / (hi - lo);
        lo_ = lo;

        // Every k-th decade is labelled, k as small as the labels allow.
        const int first = static_cast<int>(std::floor(lo + 1e-9));
        // The 1e-9 tolerances keep a bound that is a power of ten only up to rounding from adding
        // a decade. A log10 of 1000 that comes out slightly above or below 3 still gives 3.
        const int last = static_cast<int>(std::ceil(hi - 1e-9));
        // Labels are sized for the exponent of largest magnitude among the two bounds.
        const double decadeSize = extentOfPower(std::max(std::abs(first), std::abs(last)));
        int step = 1;
        // The steps are tried in order, and the first whose span of decades clears one label plus
        // the gap wins; if none does, 100 stays. Example: perDecade_ 30, decade label 25 and gap
        // 7: 30 < 32, but 60 ≥ 32, so every second decade is labelled.
        for (int k : {1, 2, 3, 5, 10, 20, 50, 100}) {
            step = k;
            if (k * perDecade_ >= decadeSize + gap_) break;
        }
        // The richest set of labelled mantissas that fits in every decade shown.
        static const std::vector<std::vector<int>> kSets = {
            {2, 3, 4, 5, 6, 7, 8, 9}, {2, 3, 4, 5, 6, 8}, {2, 3, 5}, {2, 5}, {3}, {}};
        // Unless the search below finds a set, no multiple is labelled.
        const std::vector<int>* labelled = &kSets.back();
        // Intermediate labels are tried only when every decade is labelled and the shown decades
        // lie between kPlainFrom and kPlainTo + 1. With a step above 1 the multiples 2..9 are not
        // emitted at all.
        if (step == 1 && first >= kPlainFrom && last <= kPlainTo + 1) {
            // Sets run from richest to empty, and the first that fits is used.
            for (const auto& set : kSets) {
                if (fits(set, first, last, range)) {
                    labelled = &set;
                    break;
                }
            }
        }

        auto inside = [&](double v) {
            // The relative tolerance lets a tick equal to a bound up to rounding count as inside.
            return v >= range.lower * (1 - 1e-9) && v <= range.upper * (1 + 1e-9);
        };
        for (int n = first; n <= last; ++n) {
            const double decade = std::pow(10.0, n);
            if (inside(decade)) {
                // Decades that are off the step become unlabelled sub ticks.
                if (n % step == 0)
                    ticks.append(decade);
                else if (subTicks)
                    subTicks->append(decade);
            }
            if (step != 1) continue;
            for (int m = 2; m <= 9; ++m) {
                const double v = m * decade;
                if (!inside(v)) continue;
                if (std::find(labelled->begin(), labelled->end(), m) != labelled->end())
                    ticks.append(v);
                else if (subTicks)
                    subTicks->append(v);
            }
        }
        // Fewer than three labels on less than a decade: even steps say more.
        if (ticks.size() < 2 || (ticks.size() < 3 && hi - lo < 1.0))
            return linearTicks(range, ticks, subTicks, tickLabels);
        if (tickLabels)
            for (double v : ticks) tickLabels->append(label(v));
    }

    // Whether the ticks were chosen for another axis length than the present
    // one: during a resize they are made before the axis has its new size.
    bool stale() const {
        // Compared with length_ from the last generate. A change of more than 2 px on an axis at
        // least 20 px long asks for another layout pass; before any generate it is never stale.
        const QRect r = axis_->axisRect() ? axis_->axisRect()->rect() : QRect();
        const double now = axis_->orientation() == Qt::Horizontal ? r.width() : r.height();
        return measured_ && now >= 20 && std::fabs(now - length_) > 2.0;
    }

  private:
    // Intermediate values get plain labels only between these decades; beyond
    // them plain numbers grow too long to read.
    static constexpr int kPlainFrom = -3, kPlainTo = 4;

    void measure() {
        const QFont font = axis_->tickLabelFont();
        // Font metrics are rebuilt only when the tick font changes; the orientation and length are
        // read on every call.
        if (!measured_ || font != font_) {
            // The exponent is drawn at three quarters of the label's size.
            QFont small = font;
            if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.75);
            font_ = font;
            fm_ = QFontMetricsF(font);
            small_ = QFontMetricsF(small);
            measured_ = true;
        }
        horizontal_ = axis_->orientation() == Qt::Horizontal;
        const QRect r = axis_->axisRect() ? axis_->axisRect()->rect() : QRect();
        length_ = horizontal_ ? r.width() : r.height();
        if (length_ < 20) length_ = 400;  // not laid out yet
        // The gap is one digit wide along a horizontal axis and 0.3 line heights along a vertical
        // one.
        gap_ = horizontal_ ? fm_.horizontalAdvance(QLatin1Char('0')) : fm_.height() * 0.3;
    }

    // True when log10 is within 1e-9 of an integer: 1000 and 0.001, but not 2000.
    static bool isDecade(double v) {
        const double e = std::log10(v);
        return std::fabs(e - std::round(e)) < 1e-9;
    }

    // Size of a label along the axis.
    double extentOfPower(int exponent) const {
        // Along a vertical axis labels stack by height, allowing 1.2 lines for the raised
        // exponent. Along a horizontal axis a label is "10" plus the exponent in the smaller font.
        if (!horizontal_) return fm_.height() * 1.2;
        const QString exp = QString::number(exponent);
        return fm_.horizontalAdvance(QStringLiteral("10")) + small_.horizontalAdvance(exp);
    }
    double extentOf(double v) const {
        if (isDecade(v)) return extentOfPower(static_cast<int>(std::round(std::log10(v))));
        return horizontal_ ? fm_.horizontalAdvance(plain(v)) : fm_.height();
    }
    // Pixel offset from the range's lower end, using lo_ and perDecade_ from the latest generate.
    double pixel(double v) const { return (std::log10(v) - lo_) * perDecade_; }

    // Walks the candidate labels in increasing order, from the decade below first up to the decade
    // above last. It fails when two neighbours, at least one of them reaching the range, are
    // closer than half their summed extents plus the gap.
    bool fits(const std::vector<int>& set, int first, int last, const QCPRange& range) const {
        std::vector<double> values;
        for (int n = first - 1; n <= last; ++n) {
            const double decade = std::pow(10.0, n);
            values.push_back(decade);
            for (int m : set) values.push_back(m * decade);
        }
        values.push_back(std::pow(10.0, last + 1));
        for (std::size_t i = 1; i < values.size(); ++i) {
            const double a = values[i - 1], b = values[i];
            if (b < range.lower || a > range.upper) continue;
            if (pixel(b) - pixel(a) < (extentOf(a) + extentOf(b)) / 2.0 + gap_) return false;
        }
        return true;
    }

    // A power of ten in the form the axis raises: "1e-3" shows as 10 with a
    // raised -3.
    QString label(double v) const {
        if (!isDecade(v)) return plain(v);
        const int n = static_cast<int>(std::round(std::log10(v)));
        // Uses the locale's exponent character and an explicit sign: 0.001 gives "1e-3" and 100
        // gives "1e+2".
        return QStringLiteral("1") + locale_.exponential() +
               (n < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(n));
    }
    QString plain(double v) const {
        // Decimals follow the value's own decade: 0.02 (n = −2) prints with two decimals, 300 with
        // none.
        const int n = static_cast<int>(std::floor(std::log10(v) + 1e-9));
        return locale_.toString(v, 'f', std::max(0, -n));
    }

    // Evenly spaced ticks for an axis spanning less than about a decade: a
    // step of 1, 2 or 5 times a power of ten, about five labels.
    void linearTicks(const QCPRange& range, QVector<double>& ticks, QVector<double>* subTicks,
                     QVector<QString>* tickLabels) {
        ticks.clear();
        if (subTicks) subTicks->clear();
        // About five steps across the range. Example: 1.1..1.9 gives raw 0.16, unit 0.1, mantissa
        // 1.6, hence m 2, step 0.2, sub step 0.05 and labels "1.2".."1.8".
        const double raw = range.size() / 5.0;
        const int power = static_cast<int>(std::floor(std::log10(raw)));
        const double unit = std::pow(10.0, power);
        const double mantissa = raw / unit;
        // Rounds the raw step up to 1, 2, 5 or 10 times unit.
        const int m = mantissa <= 1.0 ? 1 : mantissa <= 2.0 ? 2 : mantissa <= 5.0 ? 5 : 10;
        const double step = m * unit;
        // The sub step is a quarter of a step of 2 and a fifth of any other step.
        const double subStep = step / (m == 2 ? 4 : 5);
        // Index of the first sub tick at or above the lower bound. Ticks are computed as index
        // times subStep, so rounding errors do not accumulate.
        const double first = std::ceil(range.lower / subStep - 1e-9);
        // About 25 steps; the bound guards ranges too narrow for the precision.
        for (int i = 0; i < 100; ++i) {
            const double v = (first + i) * subStep;
            if (v > range.upper * (1 + 1e-12)) break;
            const double onStep = v / step;
            // Positions within 1e-6 of a step multiple become major ticks, snapped to that exact
            // multiple.
            if (std::fabs(onStep - std::round(onStep)) < 1e-6)
                ticks.append(std::round(onStep) * step);
            else if (subTicks)
                subTicks->append(v);
        }
        if (!tickLabels) return;
        // Decimals show the step's last digit: a step of 0.2 (power −1) gets one decimal. For m =
        // 10 the step is a whole power higher, so it gets one decimal fewer.
        const int decimals = std::max(0, -(m == 10 ? power + 1 : power));
        const double top = std::max(std::fabs(range.lower), std::fabs(range.upper));
        // Plain digits are used when the larger bound's magnitude lies in [1e-3, 1e6).
        const bool plainReadable = top >= 1e-3 && top < 1e6;
        for (double v : ticks) {
            if (plainReadable) {
                tickLabels->append(locale_.toString(v, 'f', decimals));
            } else {
                // Too small or too large for plain digits: mantissa and power.
                const int e = static_cast<int>(std::floor(std::log10(std::fabs(v)) + 1e-9));
                tickLabels->append(locale_.toString(v, 'e', std::max(0, e - power)));
            }
        }
    }

    const QCPAxis* axis_;
    QLocale locale_;
    QFont font_;
    bool measured_ = false;
    QFontMetricsF fm_{QFont()}, small_{QFont()};
    bool horizontal_ = true;
    double length_ = 400.0, gap_ = 6.0, perDecade_ = 1.0, lo_ = 0.0;
};

// One cursor, placed in data units on X and on its own Y axis.
struct Cursor {
    bool visible = false;
    PlotView::CursorMode mode = PlotView::CursorMode::Free;
    QColor color = Qt::white;
    bool dashed = false;
    GraphAxis axis = GraphAxis::Y1;
    double x = 0.0, y = 0.0;
    // curve is the id of the point's curve and index its point number; 0 and −1 mean attached to
    // none.
    int curve = 0, index = -1;
    bool placed = false;  // given a place yet
};

}  // namespace

namespace {
// Whether a layer of the plot lost its picture (a curve added or removed)
// since the last replot; QCustomPlot keeps this to itself.
struct PlotAccess : QCustomPlot {
    // Reaches QCustomPlot's protected hasInvalidatedPaintBuffers through a member pointer taken in
    // a derived class. The call is made on p, and no PlotAccess object is created.
    static bool layersStale(QCustomPlot* p) {
        return (p->*(&PlotAccess::hasInvalidatedPaintBuffers))();
    }
};
}  // namespace

// ---------------------------------------------------------------- private

struct PlotView::Private {
    // Back pointer to the widget that owns this part.
    PlotView* q = nullptr;
    QCustomPlot* plot = nullptr;
    QCPLayer* cursorLayer = nullptr;
    // This order picks the first curve for a new snapping cursor and sets the Up/Down cycle;
    // double clicks search it from the newest item.
    std::vector<std::pair<int, CurvePlottable*>> curves;  // in the order added
    // Ids start at 1 and are never reused, so 0 can mean no curve.
    int nextId = 1;
    // Indexed through index(): 0 is X, 1 is Y1, 2 is Y2.
    std::array<bool, 3> autoscale{true, true, true};
    // The ranges asked for (set, or found by autoscaling); with equal scales
    // the axes show ranges widened from these to one scale.
    std::array<QCPRange, 3> wanted{QCPRange(0.0, 10.0), QCPRange(0.0, 10.0), QCPRange(0.0, 10.0)};
    bool equalScales = false;
    bool legendWanted = false;
    // Kept for choosing contrasting cursor colours.
    QColor plotColor = Qt::black;
    std::array<Cursor, kCursors> cursors;
    // active is the cursor, numbered from 1, that gets key presses and clicks away from any
    // cursor. dragging is the cursor held by the mouse, 0 for none.
    int active = 1;
    int dragging = 0;

    QCPAxis* axis(GraphAxis a) const {
        return a == GraphAxis::X ? plot->xAxis : a == GraphAxis::Y1 ? plot->yAxis : plot->yAxis2;
    }
    static int index(GraphAxis a) { return a == GraphAxis::X ? 0 : a == GraphAxis::Y1 ? 1 : 2; }
    // Linear search by id; null for an unknown or removed id.
    CurvePlottable* curve(int id) const {
        for (const auto& [cid, c] : curves)
            if (cid == id) return c;
        return nullptr;
    }
    // Any curve not on yAxis2 counts as Y1.
    GraphAxis axisOf(const CurvePlottable* c) const {
        return c->valueAxis() == plot->yAxis2 ? GraphAxis::Y2 : GraphAxis::Y1;
    }
    // Cursors are numbered from 1 to kCursors; any other number gives null.
    Cursor* cursor(int c) {
        return c >= 1 && c <= kCursors ? &cursors[static_cast<std::size_t>(c - 1)] : nullptr;
    }
    const Cursor* cursor(int c) const {
        return c >= 1 && c <= kCursors ? &cursors[static_cast<std::size_t>(c - 1)] : nullptr;
    }

    // wanted records the range the axis took, which may be r as adjusted by setRange.
    void setAxisRange(GraphAxis a, const QCPRange& r) {
        QCPAxis* x = axis(a);
        x->setRange(r);
        wanted[static_cast<std::size_t>(index(a))] = x->range();
    }

    // The range of the curves on an axis, as the axis can show it (the
    // positive part on a logarithmic axis); a single value is centred in a
    // range of the axis's present size. Nothing when no curve has a value.
    std::optional<QCPRange> dataRange(GraphAxis a) const {
        const QCPAxis* x = axis(a);
        const bool log = x->scaleType() == QCPAxis::stLogarithmic;
        // On a log axis whose range lies below zero the negative values are gathered; otherwise
        // only the positive ones.
        const QCP::SignDomain domain = !log                   ? QCP::sdBoth
                                       : x->range().upper < 0 ? QCP::sdNegative
                                                              : QCP::sdPositive;
        std::optional<QCPRange> out;
        for (const auto& [id, c] : curves) {
            bool found = false;
            QCPRange r;
            // X takes the key range of every curve, while Y1 or Y2 takes the values, over all
            // keys, of the curves on that axis.
            if (a == GraphAxis::X)
                r = c->getKeyRange(found, domain);
            else if (c->valueAxis() == x)
                r = c->getValueRange(found, domain, QCPRange());
            if (!found) continue;
            if (out)
                out->expand(r);
            else
                out = r;
        }
        // validRange rejects, among other cases, a range of zero size (one value, or all values
        // equal). Such a range is centred in a span as wide as the axis shows now. Example: value
        // 5 with 0..10 shown gives 0..10; on a log axis, value 100 with 1..100 shown gives
        // 10..1000.
        if (out && !QCPRange::validRange(*out)) {
            const QCPRange now = x->range();
            const double centre = (out->lower + out->upper) / 2.0;
            if (log) {
                const double f = std::sqrt(now.upper / now.lower);
                *out = QCPRange(centre / f, centre * f);
            } else {
                *out = QCPRange(centre - now.size() / 2.0, centre + now.size() / 2.0);
            }
        }
        return out;
    }

    // Fraction of the span added on each side of autoscaled data, so that
    // the extreme points stand off the frame (on a logarithmic axis, of the
    // span in decades).
    static constexpr double kAutoscaleMargin = 0.05;

    void autoscaleAxis(GraphAxis a) {
        // An axis with no curves goes back to 0..10 even while autoscaled.
        if (!hasCurvesOn(a)) {
            setAxisRange(a, QCPRange(0.0, 10.0));  // the default view of an empty axis
            return;
        }
        std::optional<QCPRange> r = dataRange(a);
        // If there are curves but no usable value (all NaN, or no positive value on a log axis),
        // the range is left as it is.
        if (!r) return;
        if (axis(a)->scaleType() == QCPAxis::stLogarithmic) {
            // On a log axis the margin is a ratio: 1..1000 gives f = 1000^0.05 ≈ 1.41, so about
            // 0.71..1413.
            const double f = std::pow(r->upper / r->lower, kAutoscaleMargin);
            if (std::isfinite(f) && f > 1.0) *r = QCPRange(r->lower / f, r->upper * f);
        } else {
            // On a linear axis 0..10 becomes −0.5..10.5. A range of zero size gets no margin.
            const double m = r->size() * kAutoscaleMargin;
            if (std::isfinite(m) && m > 0.0) *r = QCPRange(r->lower - m, r->upper + m);
        }
        setAxisRange(a, *r);
    }

    bool hasCurvesOn(GraphAxis a) const {
        if (a == GraphAxis::X) return !curves.empty();
        return std::any_of(curves.begin(), curves.end(),
                           [&](const auto& e) { return axisOf(e.second) == a; });
    }

    // Called by replot before QCustomPlot draws, so each replot fits the autoscaled axes to the
    // present data.
    void rescaleAutoscaled() {
        for (GraphAxis a : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2})
            if (autoscale[static_cast<std::size_t>(index(a))]) autoscaleAxis(a);
    }

    // With equal scales, X and Y1 (both linear) show one unit per the same
    // number of pixels: the wanted ranges, the one of the finer scale widened
    // about its centre. Returns whether a range changed.
    bool equalize() {
        QCPAxis* x = plot->xAxis;
        QCPAxis* y = plot->yAxis;
        // Y2 is never equalized, and a log scale on X or Y1 turns the feature off.
        if (!equalScales || x->scaleType() != QCPAxis::stLinear ||
            y->scaleType() != QCPAxis::stLinear)
            return false;
        const QRect r = plot->axisRect()->rect();
        if (r.width() <= 0 || r.height() <= 0) return false;
        const QCPRange wx = wanted[0], wy = wanted[1];
        // The coarser units-per-pixel of the two wins, so both wanted ranges stay fully visible.
        // Example: 0..10 on both axes over a 400 × 200 area gives scale max(0.025, 0.05) = 0.05,
        // so X becomes −5..15 and Y stays 0..10.
        const double scale = std::max(wx.size() / r.width(), wy.size() / r.height());
        if (!(scale > 0.0) || !std::isfinite(scale)) return false;
        const QCPRange nx(wx.center() - scale * r.width() / 2.0,
                          wx.center() + scale * r.width() / 2.0);
        const QCPRange ny(wy.center() - scale * r.height() / 2.0,
                          wy.center() + scale * r.height() / 2.0);
        // A tolerance relative to the range size absorbs rounding.
        auto same = [](const QCPRange& a, const QCPRange& b) {
            const double tol = 1e-9 * std::max(a.size(), b.size());
            return std::fabs(a.lower - b.lower) <= tol && std::fabs(a.upper - b.upper) <= tol;
        };
        // Returns false when nothing would change, which ends afterLayout's loop.
        if (same(nx, x->range()) && same(ny, y->range())) return false;
        x->setRange(nx);
        y->setRange(ny);
        return true;
    }

    // Before each replot: the right axis shows ticks only with curves on it,
    // and the legend only with entries.
    void prepareReplot() {
        const bool y2 = hasCurvesOn(GraphAxis::Y2);
        plot->yAxis2->setTicks(y2);
        plot->yAxis2->setTickLabels(y2);
        // legendWanted is what was asked for. The legend shows only with at least one entry, and
        // text items have none.
        plot->legend->setVisible(legendWanted && plot->legend->itemCount() > 0);
    }

    bool logTicksStale() const {
        for (GraphAxis a : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2}) {
            // Only visible axes that carry a LogTicker are checked.
            const auto ticker = axis(a)->ticker().dynamicCast<LogTicker>();
            if (ticker && axis(a)->visible() && ticker->stale()) return true;
        }
        return false;
    }

    // After the layout of each replot (a resize included): equal scales are
    // restored for the new size, and the layout is redone for the new ranges
    // or for logarithmic ticks chosen before the axes had their new size.
    void afterLayout() {
        // At most two extra passes. New ranges change tick labels and so margins, and new margins
        // change the area size, which can change the equal scale again.
        for (int pass = 0; pass < 2; ++pass) {
            const bool rescaled = equalize();
            if (!rescaled && !logTicksStale()) break;
            QCPLayoutGrid* layout = plot->plotLayout();
            // Preparation regenerates the ticks for the new ranges and size, and margins and rects
            // are then laid out from them before drawing.
            layout->update(QCPLayoutElement::upPreparation);
            layout->update(QCPLayoutElement::upMargins);
            layout->update(QCPLayoutElement::upLayout);
        }
    }

    // The point nearest to a canvas position among all curves: {curve, index}, {0, -1} for none.
    std::pair<int, int> nearestPoint(const QPointF& pos) const {
        double best = std::numeric_limits<double>::infinity();
        std::pair<int, int> found{0, -1};
        for (const auto& [id, c] : curves) {
            // Only curves, not bars or texts, that are marked snapTarget are candidates.
            if (c->kind != CurvePlottable::Kind::Curve || !c->style.snapTarget) continue;
            const AxisMap mx(c->keyAxis()), my(c->valueAxis());
            for (std::size_t i = 0; i < c->x.size(); ++i) {
                // Distances are in screen pixels. A NaN from a log axis never compares below best,
                // so such points drop out.
                const double dx = mx(c->x[i]) - pos.x(), dy = my(c->y[i]) - pos.y();
                const double d2 = dx * dx + dy * dy;
                // Strictly smaller, so a tie keeps the earlier curve and the lower index.
                if (d2 < best) {
                    best = d2;
                    found = {id, static_cast<int>(i)};
                }
            }
        }
        return found;
    }

    QPointF cursorPixel(const Cursor& k) const {
        // Y goes through the cursor's own axis.
        return {plot->xAxis->coordToPixel(k.x), axis(k.axis)->coordToPixel(k.y)};
    }

    void attach(Cursor& k, int id, int index) {
        const CurvePlottable* c = curve(id);
        // An unknown curve or an out-of-range index leaves the cursor unchanged.
        if (!c || index < 0 || index >= static_cast<int>(c->x.size())) return;
        k.curve = id;
        k.index = index;
        // The point's values are stored in the cursor, so after new data setCurveData attaches
        // again to refresh them.
        k.x = c->x[static_cast<std::size_t>(index)];
        k.y = c->y[static_cast<std::size_t>(index)];
        // The cursor's Y axis follows the curve it sits on.
        k.axis = axisOf(c);
        k.placed = true;
    }

    // Keeps x, y and placed, so the cursor stays where it was.
    void detach(Cursor& k) {
        k.curve = 0;
        k.index = -1;
    }

    // Fraction of the view or of a curve where a cursor that has no place yet
    // appears: 1/3 for cursors 1 and 3, 2/3 for cursors 2 and 4.
    static double startFraction(int c) { return ((c - 1) % 2 + 1) / 3.0; }

    // Puts a snapping cursor on the point nearest to it (or, before it ever
    // had a place, on a point of the first curve).
    void snap(int c) {
        // c must be a valid cursor number, because the pointer is not checked.
        Cursor& k = *cursor(c);
        if (curves.empty()) {
            detach(k);
            return;
        }
        // The first time, the cursor goes to its start fraction along the first snap-target curve.
        // Example: cursor 2 on 301 points gets index lround(300 · 2/3) = 200.
        if (!k.placed) {
            const auto target = std::find_if(curves.begin(), curves.end(), [](const auto& entry) {
                return entry.second->kind == CurvePlottable::Kind::Curve &&
                       entry.second->style.snapTarget;
            });
            if (target == curves.end()) {
                detach(k);
                return;
            }
            const CurvePlottable* first = target->second;
            const int n = static_cast<int>(first->x.size());
            attach(k, target->first, static_cast<int>(std::lround((n - 1) * startFraction(c))));
            return;
        }
        // Afterwards the nearest snap point to the cursor's present pixel is used; with none found
        // the cursor detaches but keeps its position.
        const auto [id, i] = nearestPoint(cursorPixel(k));
        if (id)
            attach(k, id, i);
        else
            detach(k);
    }

    void placeFree(int c) {
        Cursor& k = *cursor(c);
        const double f = startFraction(c);
        // Log axes place by ratio: cursor 1 on 1..1000 sits at 1000^(1/3) = 10, and on linear
        // 0..30 also at 10.
        auto at = [f](const QCPAxis* a) {
            const QCPRange r = a->range();
            return a->scaleType() == QCPAxis::stLogarithmic
                       ? r.lower * std::pow(r.upper / r.lower, f)
                       : r.lower + f * r.size();
        };
        k.x = at(plot->xAxis);
        k.y = at(axis(k.axis));
        k.placed = true;
    }

    void moveToPixel(int c, const QPointF& pos) {
        Cursor& k = *cursor(c);
        // In snap mode, a position where no candidate point is found leaves the cursor as it was.
        // In free mode the pixel is converted back through X and the cursor's own Y axis.
        if (k.mode == CursorMode::SnapToPoint) {
            const auto [id, i] = nearestPoint(pos);
            if (id) attach(k, id, i);
        } else {
            k.x = plot->xAxis->pixelToCoord(pos.x());
            k.y = axis(k.axis)->pixelToCoord(pos.y());
            k.placed = true;
        }
    }

    // The visible cursor whose lines pass nearest to the position, 0 for none.
    int cursorAt(const QPointF& pos) const {
        int found = 0;
        double best = kCursorGrab;
        for (int c = 1; c <= kCursors; ++c) {
            const Cursor& k = *cursor(c);
            if (!k.visible || !k.placed) continue;
            const QPointF p = cursorPixel(k);
            // Measures the distance to the nearer of the cursor's two lines, so anywhere along
            // either line grabs it. With <=, ties go to the higher-numbered cursor.
            const double d = std::min(std::fabs(p.x() - pos.x()), std::fabs(p.y() - pos.y()));
            if (d <= best) {
                best = d;
                found = c;
            }
        }
        return found;
    }

    void drawCursors(QCPPainter* painter) const {
        const QRect area = plot->axisRect()->rect();
        painter->setAntialiasing(false);
        for (int c = 1; c <= kCursors; ++c) {
            const Cursor& k = *cursor(c);
            if (!k.visible || !k.placed) continue;
            const QPointF p = cursorPixel(k);
            // Skips a cursor whose values cannot be mapped, such as a non-positive value on a log
            // axis.
            if (!finite(p)) continue;
            painter->setPen(
                QPen(contrasting(k.color, plotColor), 1, k.dashed ? Qt::DashLine : Qt::SolidLine));
            painter->setBrush(Qt::NoBrush);
            // Each line is drawn only when its position lies within the plot area, so a cursor
            // outside on one axis still shows its other line.
            if (p.x() >= area.left() && p.x() <= area.right())
                painter->drawLine(QLineF(p.x(), area.top(), p.x(), area.bottom()));
            if (p.y() >= area.top() && p.y() <= area.bottom())
                painter->drawLine(QLineF(area.left(), p.y(), area.right(), p.y()));
            // An attached snapping cursor also gets an 8 px square on its point.
            if (k.mode == CursorMode::SnapToPoint && k.curve)
                painter->drawRect(QRectF(p.x() - 4, p.y() - 4, 8, 8));
        }
    }

    // Redraws the cursors' layer alone. When curves were added or removed
    // since the last replot the whole graph must be drawn again (the layer
    // alone cannot be): that is left to the replot that usually follows at
    // once, or done before the canvas is next painted, so a new curve with
    // its cursors costs one replot, not two.
    bool replotPending = false;
    void cursorsChanged() {
        if (!cursorLayer) return;
        if (!PlotAccess::layersStale(plot)) {
            cursorLayer->replot();
            return;
        }
        replotPending = true;
        // update() schedules a paint. eventFilter sees replotPending there and replots, unless a
        // replot in the meantime has already cleared the flag.
        plot->update();
    }
};

namespace {

// Draws the cursors on a layer of their own, so that moving one repaints
// only that layer.
class CursorLayerable : public QCPLayerable {
  public:
    // Adds itself to the layer named "cursors", which must exist first; d must outlive it.
    CursorLayerable(QCustomPlot* plot, const PlotView::Private* d)
        : QCPLayerable(plot, QStringLiteral("cursors")), d_(d) {}

  protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        painter->setAntialiasing(false);
    }
    // Clips to the axis rect, so cursor lines stop at the frame.
    QRect clipRect() const override { return mParentPlot->axisRect()->rect(); }
    void draw(QCPPainter* painter) override { d_->drawCursors(painter); }

  private:
    const PlotView::Private* d_;
};

}  // namespace

// ---------------------------------------------------------------- widget

PlotView::PlotView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    d->q = this;
    d->plot = new QCustomPlot(this);
    d->plot->setObjectName(QStringLiteral("CANVAS"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->plot);

    QCustomPlot* p = d->plot;
    // With no built-in drag or zoom, the mouse is left to eventFilter.
    p->setInteractions({});
    p->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(p);
    // The canvas's events pass through eventFilter first.
    p->installEventFilter(this);
    p->setMinimumSize(200, 150);

    // Y2 on the right; the top axis closes the frame.
    p->yAxis2->setVisible(true);
    p->xAxis2->setVisible(true);
    p->xAxis2->setTicks(false);
    p->xAxis2->setTickLabels(false);
    for (GraphAxis a : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2}) {
        QCPAxis* axis = d->axis(a);
        axis->grid()->setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
        axis->grid()->setSubGridPen(QPen(QColor(95, 95, 95), 1, Qt::DotLine));
        axis->grid()->setZeroLinePen(Qt::NoPen);
        axis->setRange(0.0, 10.0);
    }
    // Only X and Y1 draw grid lines.
    p->yAxis2->grid()->setVisible(false);
    setPlotAreaColor(Qt::black);

    p->legend->setVisible(false);
    p->legend->setBrush(QColor(255, 255, 255, 220));
    p->legend->setFont(font());
    // Inset 0 holds the legend; setLegendBeside moves it out and back in.
    p->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

    // Any completed replot, whatever started it, clears the pending flag.
    connect(p, &QCustomPlot::afterReplot, this, [this] { d->replotPending = false; });
    // The cursors layer sits above the axes layer. Buffered mode gives it its own paint buffer,
    // which cursorLayer->replot() redraws alone.
    p->addLayer(QStringLiteral("cursors"), p->layer(QStringLiteral("axes")), QCustomPlot::limAbove);
    d->cursorLayer = p->layer(QStringLiteral("cursors"));
    d->cursorLayer->setMode(QCPLayer::lmBuffered);
    // Not stored here; it reaches the cursor states through the pointer to Private.
    new CursorLayerable(p, d.get());
    // These fire on every replot, including ones PlotView::replot did not start, so Y2 ticks, the
    // legend and equal scales stay in step.
    connect(p, &QCustomPlot::beforeReplot, this, [this] { d->prepareReplot(); });
    connect(p, &QCustomPlot::afterLayout, this, [this] { d->afterLayout(); });

    const QColor defaults[kCursors] = {QColor(255, 160, 0), QColor(0, 170, 255), Qt::white,
                                       Qt::white};
    for (int c = 1; c <= kCursors; ++c) d->cursor(c)->color = defaults[c - 1];
}

PlotView::~PlotView() {
    // The canvas outlives the private part by a moment; it must not call back.
    d->plot->disconnect(this);
}

QWidget* PlotView::canvas() const { return d->plot; }

// ---------------------------------------------------------------- curves

namespace {
template <typename T>
int addCurveImpl(PlotView::Private& d, std::span<const T> x, std::span<const T> y, GraphAxis yAxis,
                 const CurveStyle& style, const QString& legend) {
    // The plottable belongs to the plot whose axes it gets; curves keeps only a pointer for lookup
    // by id.
    auto* c =
        new CurvePlottable(d.plot->xAxis, yAxis == GraphAxis::Y2 ? d.plot->yAxis2 : d.plot->yAxis);
    c->setData(x, y);
    c->setStyle(style);
    c->setName(legend);
    // Every new item enters the legend; addText takes texts out again.
    c->addToLegend();
    const int id = d.nextId++;
    d.curves.emplace_back(id, c);
    return id;
}

template <typename T>
bool setCurveDataImpl(PlotView::Private& d, int id, std::span<const T> x, std::span<const T> y) {
    CurvePlottable* c = d.curve(id);
    if (!c) return false;
    c->setData(x, y);
    const int n = static_cast<int>(c->x.size());
    // Cursors on this curve keep their point number, clamped to the new last point, and take its
    // new values; for example index 500 with 300 new points becomes 299. If there are no points,
    // they detach and keep their position.
    for (Cursor& k : d.cursors) {
        if (k.curve != id) continue;
        if (n == 0)
            d.detach(k);
        else
            d.attach(k, id, std::min(k.index, n - 1));
    }
    return true;
}
}  // namespace

int PlotView::addCurve(std::span<const float> x, std::span<const float> y, GraphAxis yAxis,
                       const CurveStyle& style, const QString& legend) {
    return addCurveImpl(*d, x, y, yAxis, style, legend);
}

int PlotView::addCurve(std::span<const double> x, std::span<const double> y, GraphAxis yAxis,
                       const CurveStyle& style, const QString& legend) {
    return addCurveImpl(*d, x, y, yAxis, style, legend);
}

int PlotView::addBar(double x1, double y1, double x2, double y2, GraphAxis yAxis,
                     const QColor& line, const QColor& fill, const QString& legend) {
    // The corners are stored as a two-point curve with no line; setting the kind to Bar right
    // after makes drawing and hit tests treat it as a rectangle.
    const double x[2] = {x1, x2}, y[2] = {y1, y2};
    CurveStyle style;
    style.color = line;
    style.line = false;
    const int id =
        addCurve(std::span<const double>(x), std::span<const double>(y), yAxis, style, legend);
    CurvePlottable* c = d->curve(id);
    c->kind = CurvePlottable::Kind::Bar;
    c->fill = fill;
    return id;
}

bool PlotView::isBar(int id) const {
    const CurvePlottable* c = d->curve(id);
    return c && c->kind == CurvePlottable::Kind::Bar;
}

QColor PlotView::barFill(int id) const { return isBar(id) ? d->curve(id)->fill : QColor(); }

void PlotView::setBarColors(int id, const QColor& line, const QColor& fill) {
    if (!isBar(id)) return;
    CurvePlottable* c = d->curve(id);
    c->fill = fill;
    CurveStyle style = c->style;
    style.color = line;
    c->setStyle(style);
}

int PlotView::addText(double x, double y, GraphAxis yAxis, const QString& text, bool below,
                      int pointSize) {
    CurveStyle style;
    style.color = Qt::black;
    style.line = false;
    // A one-point item; because its kind is Text, snapping skips it, and it leaves the legend.
    const int id =
        addCurve(std::span<const double>(&x, 1), std::span<const double>(&y, 1), yAxis, style);
    CurvePlottable* c = d->curve(id);
    c->kind = CurvePlottable::Kind::Text;
    c->text = text;
    c->below = below;
    c->pointSize = pointSize;
    c->removeFromLegend();
    return id;
}

QString PlotView::curveText(int id) const {
    const CurvePlottable* c = d->curve(id);
    return c && c->kind == CurvePlottable::Kind::Text ? c->text : QString();
}

bool PlotView::textBelow(int id) const {
    const CurvePlottable* c = d->curve(id);
    return c && c->kind == CurvePlottable::Kind::Text && c->below;
}

bool PlotView::setCurveData(int id, std::span<const float> x, std::span<const float> y) {
    return setCurveDataImpl(*d, id, x, y);
}

bool PlotView::setCurveData(int id, std::span<const double> x, std::span<const double> y) {
    return setCurveDataImpl(*d, id, x, y);
}

bool PlotView::removeCurve(int id) {
    auto it = std::find_if(d->curves.begin(), d->curves.end(),
                           [id](const auto& e) { return e.first == id; });
    if (it == d->curves.end()) return false;
    // removePlottable deletes the plottable, so its pointer is erased from curves at once and not
    // used again.
    d->plot->removePlottable(it->second);
    d->curves.erase(it);
    for (int c = 1; c <= kCursors; ++c) {
        Cursor& k = *d->cursor(c);
        if (k.curve != id) continue;
        d->detach(k);
        // A free cursor on the removed curve just detaches. A snapping one moves to the nearest
        // remaining snap point, or detaches if none remains.
        if (k.mode == CursorMode::SnapToPoint) d->snap(c);
    }
    return true;
}

void PlotView::clearCurves() {
    while (!d->curves.empty()) removeCurve(d->curves.back().first);
}

QList<int> PlotView::curves() const {
    QList<int> ids;
    for (const auto& e : d->curves) ids.append(e.first);
    return ids;
}

bool PlotView::hasCurve(int id) const { return d->curve(id) != nullptr; }

bool PlotView::hasCurvesOn(GraphAxis axis) const { return d->hasCurvesOn(axis); }

int PlotView::pointCount(int id) const {
    const CurvePlottable* c = d->curve(id);
    return c ? static_cast<int>(c->x.size()) : 0;
}

QPointF PlotView::point(int id, int index) const {
    const CurvePlottable* c = d->curve(id);
    if (!c || index < 0 || index >= static_cast<int>(c->x.size())) return {};
    return {c->x[static_cast<std::size_t>(index)], c->y[static_cast<std::size_t>(index)]};
}

const std::vector<double>& PlotView::curveX(int id) const {
    // A static empty vector answers unknown ids. A real curve's reference is valid only while the
    // curve exists.
    static const std::vector<double> none;
    const CurvePlottable* c = d->curve(id);
    return c ? c->x : none;
}

const std::vector<double>& PlotView::curveY(int id) const {
    static const std::vector<double> none;
    const CurvePlottable* c = d->curve(id);
    return c ? c->y : none;
}

GraphAxis PlotView::curveAxis(int id) const {
    const CurvePlottable* c = d->curve(id);
    return c ? d->axisOf(c) : GraphAxis::Y1;
}

CurveStyle PlotView::curveStyle(int id) const {
    const CurvePlottable* c = d->curve(id);
    return c ? c->style : CurveStyle{};
}

void PlotView::setCurveStyle(int id, const CurveStyle& style) {
    if (CurvePlottable* c = d->curve(id)) c->setStyle(style);
}

QString PlotView::curveLegend(int id) const {
    const CurvePlottable* c = d->curve(id);
    return c ? c->name() : QString();
}

void PlotView::setCurveLegend(int id, const QString& legend) {
    if (CurvePlottable* c = d->curve(id)) c->setName(legend);
}

void PlotView::setLegendVisible(bool visible) {
    d->legendWanted = visible;
    // Applied at once, so legendShown reflects it before the next replot.
    d->prepareReplot();
}
bool PlotView::legendVisible() const { return d->legendWanted; }
bool PlotView::legendShown() const { return d->plot->legend->visible(); }

void PlotView::setLegendBeside(bool beside) {
    QCustomPlot* p = d->plot;
    QCPLayoutGrid* layout = p->plotLayout();
    // Nothing changes when the layout already has the second column, or already lacks it.
    if (beside == (layout->columnCount() > 1)) return;
    if (beside) {
        // A column of its own: the legend at the top, empty space below.
        p->axisRect()->insetLayout()->take(p->legend);
        auto* column = new QCPLayoutGrid;
        layout->addElement(0, 1, column);
        column->addElement(0, 0, p->legend);
        column->addElement(1, 0, new QCPLayoutElement(p));
        // Tiny stretch factors let the legend row and the new column keep their minimum size while
        // the axis rect takes the rest.
        column->setRowStretchFactor(0, 0.001);
        column->setMargins(QMargins(8, 10, 8, 8));
        layout->setColumnStretchFactor(1, 0.001);
    } else {
        // The grid at row 0, column 1 is the column made above. The legend is taken out first
        // because remove deletes the column with its contents; simplify then drops the empty
        // column.
        auto* column = static_cast<QCPLayoutGrid*>(layout->element(0, 1));
        column->take(p->legend);
        layout->remove(column);
        layout->simplify();
        p->axisRect()->insetLayout()->addElement(p->legend, Qt::AlignTop | Qt::AlignRight);
    }
}

// ---------------------------------------------------------------- axes

void PlotView::setAxisVisible(GraphAxis axis, bool visible) { d->axis(axis)->setVisible(visible); }
bool PlotView::axisVisible(GraphAxis axis) const { return d->axis(axis)->visible(); }

void PlotView::setAxisTitle(GraphAxis axis, const QString& title) {
    d->axis(axis)->setLabel(title);
}
QString PlotView::axisTitle(GraphAxis axis) const { return d->axis(axis)->label(); }

void PlotView::setLogarithmic(GraphAxis axis, bool log) {
    QCPAxis* a = d->axis(axis);
    // Asking for the present scale changes nothing, so the ticker and ranges are kept.
    if ((a->scaleType() == QCPAxis::stLogarithmic) == log) return;
    a->setScaleType(log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (log) {
        // "eb": a label of the form 1e-3 is drawn as 10 with a raised -3.
        a->setTicker(QSharedPointer<LogTicker>::create(a));
        a->setNumberFormat(QStringLiteral("eb"));
        a->setNumberPrecision(0);
    } else {
        a->setTicker(QSharedPointer<QCPAxisTicker>::create());
        a->setNumberFormat(QStringLiteral("gb"));
        a->setNumberPrecision(6);
    }
    // wanted takes the range the axis has after the switch, so equal scales do not bring back a
    // range meant for the other scale.
    d->wanted[static_cast<std::size_t>(Private::index(axis))] = a->range();
    if (isAutoscale(axis)) d->autoscaleAxis(axis);
}

bool PlotView::isLogarithmic(GraphAxis axis) const {
    return d->axis(axis)->scaleType() == QCPAxis::stLogarithmic;
}

void PlotView::setAutoscale(GraphAxis axis, bool on) {
    d->autoscale[static_cast<std::size_t>(Private::index(axis))] = on;
    // Turning autoscale on refits at once; turning it off keeps the present range.
    if (on) d->autoscaleAxis(axis);
}

bool PlotView::isAutoscale(GraphAxis axis) const {
    return d->autoscale[static_cast<std::size_t>(Private::index(axis))];
}

void PlotView::setRange(GraphAxis axis, double lo, double hi) {
    // Any explicit range ends autoscaling for that axis.
    d->autoscale[static_cast<std::size_t>(Private::index(axis))] = false;
    d->setAxisRange(axis, QCPRange(lo, hi));
}

AxisRange PlotView::range(GraphAxis axis) const {
    const QCPRange r = d->axis(axis)->range();
    return {r.lower, r.upper};
}

AxisRange PlotView::dataRange(GraphAxis axis) const {
    // With no usable data on the axis, the axis's present range is returned.
    const QCPRange r = d->dataRange(axis).value_or(d->axis(axis)->range());
    return {r.lower, r.upper};
}

// Takes effect at the next layout, in afterLayout.
void PlotView::setEqualScales(bool on) { d->equalScales = on; }
bool PlotView::equalScales() const { return d->equalScales; }

QStringList PlotView::tickLabels(GraphAxis axis) const {
    const QCPAxis* a = d->axis(axis);
    QStringList out;
    if (!a->visible() || !a->tickLabels()) return out;
    // A 'b' in the number format means the axis raises powers, so the labels are returned as
    // drawn; otherwise they are returned as generated.
    const bool raise = a->numberFormat().contains(QLatin1Char('b'));
    const bool log = a->scaleType() == QCPAxis::stLogarithmic;
    for (const QString& label : a->tickVectorLabels())
        out << (raise ? shownLabel(label, log) : label);
    return out;
}

void PlotView::setGrid(GraphAxis axis, bool on) { d->axis(axis)->grid()->setVisible(on); }
bool PlotView::grid(GraphAxis axis) const { return d->axis(axis)->grid()->visible(); }
void PlotView::setMinorGrid(GraphAxis axis, bool on) {
    d->axis(axis)->grid()->setSubGridVisible(on);
}
bool PlotView::minorGrid(GraphAxis axis) const { return d->axis(axis)->grid()->subGridVisible(); }

void PlotView::setPlotAreaColor(const QColor& color) {
    d->plotColor = color;
    d->plot->axisRect()->setBackground(QBrush(color));
}

QColor PlotView::plotAreaColor() const { return d->plotColor; }

void PlotView::replot() {
    d->rescaleAutoscaled();
    d->prepareReplot();
    d->plot->replot(QCustomPlot::rpImmediateRefresh);
}

GraphSettings PlotView::settings() const {
    GraphSettings s;
    for (GraphAxis a : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2}) {
        AxisSettings& axis = s.axis(a);
        axis.log = isLogarithmic(a);
        axis.grid = grid(a);
        axis.minorGrid = minorGrid(a);
        axis.manualRange = !isAutoscale(a);
        const AxisRange r = range(a);
        axis.min = r.lo;
        axis.max = r.hi;
        deriveLogRange(axis);
        axis.title = toCp1252(axisTitle(a));
    }
    s.equalScales = d->equalScales;
    // Only the red, green and blue bytes are kept; alpha is dropped.
    s.plotColor = static_cast<std::uint32_t>(d->plotColor.rgb() & 0xFFFFFFu);
    return s;
}

void PlotView::applySettings(const GraphSettings& s, bool withY2) {
    for (GraphAxis a : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2}) {
        // Y2 is left as it is unless withY2 is set.
        if (a == GraphAxis::Y2 && !withY2) continue;
        const AxisSettings& axis = s.axis(a);
        // The scale is set first, so a manual range lands on the right scale type and autoscaling
        // fits that type.
        setLogarithmic(a, axis.log);
        setGrid(a, axis.grid);
        // The minor-grid flag is applied only with the major grid on; otherwise it keeps its last
        // state.
        if (axis.grid) setMinorGrid(a, axis.minorGrid);
        if (axis.manualRange)
            setRange(a, axis.rangeMin(), axis.rangeMax());
        else
            setAutoscale(a, true);
        // A title is set only when titleOn is set; otherwise the present title stays.
        if (axis.titleOn) setAxisTitle(a, fromCp1252(axis.title));
    }
    setPlotAreaColor(QColor::fromRgb(static_cast<QRgb>(s.plotColor)));
    // One replot at the end, which also autoscales.
    replot();
}

// ---------------------------------------------------------------- cursors

void PlotView::setCursorVisible(int cursor, bool visible) {
    Cursor* k = d->cursor(cursor);
    if (!k) return;
    k->visible = visible;
    // Showing a cursor that has never had a place puts it at its start fraction: on a curve in
    // snap mode, in the view otherwise. Hiding a cursor keeps its place.
    if (visible && !k->placed) {
        if (k->mode == CursorMode::SnapToPoint)
            d->snap(cursor);
        else
            d->placeFree(cursor);
    }
    d->cursorsChanged();
}

void PlotView::placeCursorInView(int cursor) {
    Cursor* k = d->cursor(cursor);
    // Snapping cursors are left alone, because their place comes from a point.
    if (!k || k->mode == CursorMode::SnapToPoint) return;
    d->placeFree(cursor);
    d->cursorsChanged();
}

bool PlotView::cursorVisible(int cursor) const {
    const Cursor* k = d->cursor(cursor);
    return k && k->visible;
}

void PlotView::setCursorMode(int cursor, CursorMode mode) {
    Cursor* k = d->cursor(cursor);
    if (!k) return;
    k->mode = mode;
    if (mode == CursorMode::SnapToPoint) {
        // Switching to snap attaches only a cursor that has no curve. Switching to free detaches
        // it but keeps its position.
        if (!k->curve) d->snap(cursor);
    } else {
        d->detach(*k);
    }
    d->cursorsChanged();
}

PlotView::CursorMode PlotView::cursorMode(int cursor) const {
    const Cursor* k = d->cursor(cursor);
    return k ? k->mode : CursorMode::Free;
}

void PlotView::setCursorColor(int cursor, const QColor& color) {
    if (Cursor* k = d->cursor(cursor)) k->color = color;
    d->cursorsChanged();
}

QColor PlotView::cursorColor(int cursor) const {
    const Cursor* k = d->cursor(cursor);
    return k ? k->color : QColor();
}

void PlotView::setCursorDashed(int cursor, bool dashed) {
    if (Cursor* k = d->cursor(cursor)) k->dashed = dashed;
    d->cursorsChanged();
}

void PlotView::setCursorAxis(int cursor, GraphAxis yAxis) {
    Cursor* k = d->cursor(cursor);
    if (!k || yAxis == GraphAxis::X || k->axis == yAxis) return;
    // The cursor stays where it is on the screen.
    const QPointF p = cursorPosition(cursor, yAxis);
    // The new y is read off the new axis at the same pixel row.
    k->axis = yAxis;
    k->y = p.y();
}

GraphAxis PlotView::cursorAxis(int cursor) const {
    const Cursor* k = d->cursor(cursor);
    return k ? k->axis : GraphAxis::Y1;
}

void PlotView::setCursorPosition(int cursor, double x, double y) {
    Cursor* k = d->cursor(cursor);
    if (!k) return;
    if (k->mode == CursorMode::SnapToPoint) {
        // A snapping cursor goes to the point nearest that screen position, not to the exact
        // values; a free cursor takes them as given.
        const QPointF pixel(d->plot->xAxis->coordToPixel(x), d->axis(k->axis)->coordToPixel(y));
        d->moveToPixel(cursor, pixel);
    } else {
        k->x = x;
        k->y = y;
        k->placed = true;
    }
    d->cursorsChanged();
}

bool PlotView::setCursorPoint(int cursor, int curve, int index) {
    Cursor* k = d->cursor(cursor);
    // Attaches in either mode. pointCount is 0 for an unknown curve, so that case fails too.
    if (!k || index < 0 || index >= pointCount(curve)) return false;
    d->attach(*k, curve, index);
    d->cursorsChanged();
    return true;
}

QPointF PlotView::cursorPosition(int cursor) const {
    const Cursor* k = d->cursor(cursor);
    return k ? QPointF(k->x, k->y) : QPointF();
}

QPointF PlotView::cursorPosition(int cursor, GraphAxis yAxis) const {
    const Cursor* k = d->cursor(cursor);
    if (!k) return {};
    // On the cursor's own axis, or when X is asked for, the stored values are returned; otherwise
    // y is read off yAxis at the cursor's pixel row.
    if (yAxis == k->axis || yAxis == GraphAxis::X) return {k->x, k->y};
    const double pixel = d->axis(k->axis)->coordToPixel(k->y);
    return {k->x, d->axis(yAxis)->pixelToCoord(pixel)};
}

int PlotView::cursorCurve(int cursor) const {
    const Cursor* k = d->cursor(cursor);
    return k ? k->curve : 0;
}

int PlotView::cursorIndex(int cursor) const {
    const Cursor* k = d->cursor(cursor);
    return k ? k->index : -1;
}

int PlotView::activeCursor() const { return d->active; }

void PlotView::setActiveCursor(int cursor) {
    // Numbers outside 1..kCursors are ignored.
    if (d->cursor(cursor)) d->active = cursor;
}

QPoint PlotView::pixelOf(GraphAxis yAxis, double x, double y) const {
    // Rounded to whole pixels and not clamped to the plot area.
    return QPointF(d->plot->xAxis->coordToPixel(x), d->axis(yAxis)->coordToPixel(y)).toPoint();
}

QRect PlotView::plotArea() const { return d->plot->axisRect()->rect(); }

bool PlotView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != d->plot) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Paint:
            // The deferred full replot from cursorsChanged. rpQueuedRefresh asks for a later
            // repaint instead of repainting inside this paint event.
            if (d->replotPending) {
                d->replotPending = false;
                d->plot->replot(QCustomPlot::rpQueuedRefresh);
            }
            // The paint event still goes on to QCustomPlot.
            return false;
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Only a left press inside the plot area starts a drag.
            if (e->button() != Qt::LeftButton || !plotArea().contains(e->position().toPoint()))
                return false;
            // A press near a cursor's line takes that cursor.
            int c = d->cursorAt(e->position());
            if (!c) {
                // A click elsewhere brings the active cursor (or the first shown one).
                c = cursorVisible(d->active) ? d->active : 0;
                for (int k = 1; !c && k <= kCursors; ++k)
                    if (cursorVisible(k)) c = k;
            }
            if (!c) return false;
            d->plot->setFocus(Qt::MouseFocusReason);
            d->active = c;
            d->dragging = c;
            d->moveToPixel(c, e->position());
            d->cursorsChanged();
            emit cursorMoved(c);
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) return false;
            // Searched from the newest item; barRect is empty for anything but a bar, so other
            // items never match.
            for (auto it = d->curves.rbegin(); it != d->curves.rend(); ++it) {
                if (!it->second->barRect().contains(e->position())) continue;
                emit barDoubleClicked(it->first);
                return true;
            }
            return false;
        }
        case QEvent::MouseMove: {
            // Moves act only during a drag; hovering does nothing.
            if (!d->dragging) return false;
            auto* e = static_cast<QMouseEvent*>(event);
            d->moveToPixel(d->dragging, e->position());
            d->cursorsChanged();
            emit cursorMoved(d->dragging);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!d->dragging) return false;
            const int c = d->dragging;
            // Any button's release ends the drag.
            d->dragging = 0;
            emit cursorReleased(c);
            return true;
        }
        case QEvent::KeyPress: {
            auto* e = static_cast<QKeyEvent*>(event);
            const int c = d->active;
            Cursor* k = d->cursor(c);
            // Keys act on the active cursor only while it is shown and placed; other keys go on to
            // the canvas.
            if (!k || !k->visible || !k->placed) return false;
            const int key = e->key();
            if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up &&
                key != Qt::Key_Down)
                return false;
            // Left and Down step back; Right and Up step forward.
            const int step = key == Qt::Key_Left || key == Qt::Key_Down ? -1 : 1;
            if (k->mode == CursorMode::SnapToPoint) {
                // An unattached snapping cursor swallows the arrow keys without moving.
                if (!k->curve) return true;
                if (key == Qt::Key_Left || key == Qt::Key_Right) {
                    // One point along the curve, stopping at either end.
                    d->attach(*k, k->curve,
                              std::clamp(k->index + step, 0, pointCount(k->curve) - 1));
                } else {
                    // Up and down go to the next or previous curve, at the same point number.
                    QList<int> ids;
                    for (int id : curves())
                        if (curveStyle(id).snapTarget) ids << id;
                    const qsizetype n = ids.size();
                    const qsizetype at = ids.indexOf(k->curve);
                    if (n == 0 || at < 0) return true;
                    // Wraps around: with at 0 and step −1, ((−1) % n + n) % n gives n − 1.
                    const int next = ids[((at + step) % n + n) % n];
                    d->attach(*k, next, std::min(k->index, pointCount(next) - 1));
                }
            } else {
                // A free cursor moves one screen pixel. Up subtracts from the pixel y because
                // pixel rows grow downward.
                QPointF p = d->cursorPixel(*k);
                if (key == Qt::Key_Left || key == Qt::Key_Right)
                    p.rx() += step;
                else
                    p.ry() -= step;
                d->moveToPixel(c, p);
            }
            d->cursorsChanged();
            emit cursorMoved(c);
            // One key step counts as both a move and a release.
            emit cursorReleased(c);
            return true;
        }
        default:
            return false;
    }
}

// ---------------------------------------------------------------- output

bool PlotView::saveJpeg(const QString& path, int quality) {
    // Grabs the canvas as it is now on screen; nothing is replotted first.
    return d->plot->grab().save(path, "JPG", quality);
}

void PlotView::print(Prompts& prompts) { prompts.print(*d->plot, false); }

void PlotView::paintVector(QPainter& painter) {
    // The graph is recorded as a picture of drawing commands, the way
    // QCustomPlot writes its own PDF files, then played onto the painter.
    QPicture commands;
    {
        // The recorder's scope closes before drawPicture, so the recording is complete when it is
        // played.
        QCPPainter recorder(&commands);
        // pmVectorized also makes curves draw their lines as polylines instead of raster images.
        // pmNoCaching keeps QCustomPlot from recording cached pixmaps.
        recorder.setMode(QCPPainter::pmVectorized);
        recorder.setMode(QCPPainter::pmNoCaching);
        d->plot->toPainter(&recorder, d->plot->width(), d->plot->height());
    }
    // Played at the canvas's offset within this widget, so the painter must use PlotView
    // coordinates.
    painter.drawPicture(d->plot->geometry().topLeft(), commands);
}

}  // namespace quellon::gui
