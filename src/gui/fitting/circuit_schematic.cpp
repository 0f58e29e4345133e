/*
 * Turns a model formula into a schematic image in three passes. Parser builds a tree of Node
 * values (elements, series groups and parallel groups) from the formula text. measure then fills
 * every node's width and height bottom-up, and draw walks the tree again, placing each node in its
 * box and drawing wires, bus bars and symbols. drawCircuit sizes and centres the image from the
 * root's measure and adds the two terminals, and saveCircuitPicture writes that image to a file.
 * measure must run over the whole tree before draw, because draw reads the size of each node and
 * of its children.
 */
#include "gui/fitting/circuit_schematic.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cctype>
#include <memory>
#include <vector>

#include "core/fitting/circuit.h"

namespace quellon::gui {

namespace {

// Every element takes the same 70 by 54 box, so a series grows by 70 per element and a parallel by
// 54 per single-element branch, plus gaps.
constexpr int kElementWidth = 70;
constexpr int kElementHeight = 54;
constexpr int kBusPad = 16;    // wire between a bus bar and its branches
constexpr int kBranchGap = 6;  // vertical room between stacked branches
constexpr int kMargin = 18;

// For Element only type and label are set; a Series or Parallel node built by Parser always holds
// at least two children, because a lone child is returned unwrapped. width and height stay zero
// until measure runs.
struct Node {
    enum Kind { Element, Series, Parallel } kind = Element;
    char type = 0;
    QString label;
    std::vector<std::unique_ptr<Node>> children;
    int width = 0, height = 0;
};

// Recursive descent over the formula: level := branch (',' branch)*,
// branch := item+, item := element | '(' level ')'.
class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {}

    // The whole text must be consumed. In "R1)" level stops at the stray ')' with pos_ at 2 of 3,
    // so the result is null.
    std::unique_ptr<Node> parse() {
        auto node = level();
        if (!node || pos_ != s_.size()) return nullptr;
        return node;
    }

  private:
    std::unique_ptr<Node> level() {
        auto first = branch();
        if (!first) return nullptr;
        // Without a comma the branch is returned as it is, so "R1C1" gives a Series node rather
        // than a one-child Parallel.
        if (pos_ >= s_.size() || s_[pos_] != ',') return first;
        auto par = std::make_unique<Node>();
        par->kind = Node::Parallel;
        par->children.push_back(std::move(first));
        while (pos_ < s_.size() && s_[pos_] == ',') {
            ++pos_;
            auto next = branch();
            // A trailing or doubled comma leaves an empty branch, as in "R1,", and the whole parse
            // fails.
            if (!next) return nullptr;
            par->children.push_back(std::move(next));
        }
        return par;
    }

    std::unique_ptr<Node> branch() {
        auto series = std::make_unique<Node>();
        series->kind = Node::Series;
        while (pos_ < s_.size() && s_[pos_] != ',' && s_[pos_] != ')') {
            auto it = item();
            if (!it) return nullptr;
            series->children.push_back(std::move(it));
        }
        // An empty branch, as in "()" or an empty formula, is refused. A single item comes back
        // unwrapped, so "((R1))" collapses to one element.
        if (series->children.empty()) return nullptr;
        if (series->children.size() == 1) return std::move(series->children.front());
        return series;
    }

    std::unique_ptr<Node> item() {
        const char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            auto inner = level();
            if (!inner || pos_ >= s_.size() || s_[pos_] != ')') return nullptr;
            ++pos_;
            return inner;
        }
        // A character for which elementParameterCount gives zero is not an element, and the parse
        // fails.
        if (elementParameterCount(c) == 0) return nullptr;
        auto e = std::make_unique<Node>();
        e->type = c;
        std::size_t end = pos_ + 1;
        // The label is the type letter plus the run of lowercase letters and digits after it, so
        // "R1C2" splits into "R1" and "C2", while "Cdl" stays one label.
        while (end < s_.size() && (std::islower(static_cast<unsigned char>(s_[end])) ||
                                   std::isdigit(static_cast<unsigned char>(s_[end]))))
            ++end;
        e->label = QString::fromLatin1(s_.data() + pos_, static_cast<qsizetype>(end - pos_));
        pos_ = end;
        return e;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// For "R1(C1,R2)" the parallel measures 70+2*16=102 wide by 54+54+6=114 high, and the series
// around it 70+102=172 by max(54,114)=114.
void measure(Node& n) {
    switch (n.kind) {
        case Node::Element:
            n.width = kElementWidth;
            n.height = kElementHeight;
            break;
        case Node::Series:
            n.width = 0;
            n.height = 0;
            for (auto& c : n.children) {
                measure(*c);
                n.width += c->width;
                n.height = std::max(n.height, c->height);
            }
            break;
        case Node::Parallel:
            n.width = 0;
            n.height = 0;
            for (auto& c : n.children) {
                measure(*c);
                n.width = std::max(n.width, c->width);
                n.height += c->height;
            }
            n.width += 2 * kBusPad;
            n.height += kBranchGap * static_cast<int>(n.children.size() - 1);
            break;
    }
}

// Leads run from both box edges to a 36-wide body centred in the 70-wide box, the symbol sits on
// the wire at mid, and the label goes 13 pixels below the wire.
void drawSymbol(QPainter& p, const Node& n, int x, int mid) {
    const int cx = x + kElementWidth / 2;
    const int body = 36;  // width of the symbol between its leads
    const int left = cx - body / 2, right = cx + body / 2;
    p.drawLine(x, mid, left, mid);
    p.drawLine(right, mid, x + kElementWidth, mid);
    switch (n.type) {
        case 'R': {  // zigzag
            QPainterPath path(QPointF(left, mid));
            const double step = body / 8.0;
            // Seven inner corners alternate 7 pixels above and below the wire over eight equal
            // steps.
            for (int i = 1; i < 8; ++i) path.lineTo(left + i * step, mid + ((i % 2) ? -7 : 7));
            path.lineTo(right, mid);
            p.drawPath(path);
            break;
        }
        case 'C':  // two plates
            p.drawLine(left, mid, cx - 4, mid);
            p.drawLine(cx + 4, mid, right, mid);
            p.drawLine(cx - 4, mid - 12, cx - 4, mid + 12);
            p.drawLine(cx + 4, mid - 12, cx + 4, mid + 12);
            break;
        case 'L': {  // coil of four turns
            const double turn = body / 4.0;
            QPainterPath path(QPointF(left, mid));
            for (int i = 0; i < 4; ++i)
                path.arcTo(QRectF(left + i * turn, mid - turn / 2 - 2, turn, turn + 4), 180, -180);
            p.drawPath(path);
            break;
        }
        case 'W':  // Warburg: two slanted plates
            p.drawLine(left, mid, cx - 5, mid);
            p.drawLine(cx + 5, mid, right, mid);
            p.drawLine(cx - 9, mid - 12, cx - 1, mid + 12);
            p.drawLine(cx + 1, mid - 12, cx + 9, mid + 12);
            break;
        default: {  // constant-phase and diffusion elements: a box with the letter
            const QRect box(left, mid - 10, body, 20);
            p.drawLine(left, mid, left, mid);
            p.drawRect(box);
            QFont f = p.font();
            f.setBold(true);
            p.save();
            p.setFont(f);
            p.drawText(box, Qt::AlignCenter, QString(QLatin1Char(n.type)));
            p.restore();
            break;
        }
    }
    p.drawText(QRect(x, mid + 13, kElementWidth, 16), Qt::AlignHCenter | Qt::AlignTop, n.label);
}

// Draws `n` in the box starting at x whose wire runs at height `mid`;
// `top` is the upper edge of the box.
void draw(QPainter& p, const Node& n, int x, int top) {
    // The wire of every node runs through the vertical middle of its box, and each child's top is
    // chosen so that its own middle lies on that wire.
    const int mid = top + n.height / 2;
    switch (n.kind) {
        case Node::Element:
            drawSymbol(p, n, x, mid);
            break;
        case Node::Series: {
            int at = x;
            for (const auto& c : n.children) {
                // Each part sits on the series' wire.
                draw(p, *c, at, mid - c->height / 2);
                at += c->width;
            }
            break;
        }
        case Node::Parallel: {
            // The bus bars sit halfway into the pads. A branch narrower than the widest gets a
            // longer wire to the right bus, so every branch still meets it.
            const int leftBus = x + kBusPad / 2, rightBus = x + n.width - kBusPad / 2;
            p.drawLine(x, mid, leftBus, mid);
            p.drawLine(rightBus, mid, x + n.width, mid);
            int y = top;
            int firstMid = 0, lastMid = 0;
            for (std::size_t i = 0; i < n.children.size(); ++i) {
                const Node& c = *n.children[i];
                const int cm = y + c.height / 2;
                if (i == 0) firstMid = cm;
                lastMid = cm;
                p.drawLine(leftBus, cm, x + kBusPad, cm);
                draw(p, c, x + kBusPad, y);
                p.drawLine(x + kBusPad + c.width, cm, rightBus, cm);
                y += c.height + kBranchGap;
            }
            // For two element branches the bars run from top + 27 to top + 87, the middles of the
            // first branch and of the second, which starts at 54 + 6.
            p.drawLine(leftBus, firstMid, leftBus, lastMid);
            p.drawLine(rightBus, firstMid, rightBus, lastMid);
            break;
        }
    }
}

}  // namespace

QImage drawCircuit(std::string_view formula) {
    auto root = Parser(formula).parse();
    if (!root) return {};
    measure(*root);
    // Each side gets kMargin plus a 14-pixel lead. "R1(C1,R2)" gives 172+64=236 by 114+36=150,
    // with x0 at 32, top at 18 and the wire at 75. The 160 by 90 floor leaves room for a single
    // element.
    const int lead = 14;
    const int width = root->width + 2 * (kMargin + lead);
    const int height = root->height + 2 * kMargin;
    QImage image(std::max(width, 160), std::max(height, 90), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.6));
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const int x0 = (image.width() - root->width) / 2;
    const int top = (image.height() - root->height) / 2;
    const int mid = top + root->height / 2;
    draw(p, *root, x0, top);
    // Leads to the two terminals.
    p.drawLine(x0 - lead, mid, x0, mid);
    p.drawLine(x0 + root->width, mid, x0 + root->width + lead, mid);
    // The terminal circles are filled white and drawn after the leads, so they cover the lead
    // ends.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(x0 - lead, mid), 3.5, 3.5);
    p.drawEllipse(QPointF(x0 + root->width + lead, mid), 3.5, 3.5);
    return image;
}

bool saveCircuitPicture(std::string_view formula, const QString& path) {
    const QImage image = drawCircuit(formula);
    if (image.isNull()) return false;
    // Written as JPEG at quality 95, whatever extension path carries.
    return image.save(path, "JPG", 95);
}

}  // namespace quellon::gui
