/*
 * Evaluates the X equation for sample values A, B and C in two ways that must agree. The
 * interpreter walks the text once per sample: each bracket level recurses and folds each operand
 * into a running left value, and a depth counter shared by all levels counts brackets. XProgram
 * runs the same walk once at construction and emits loads and operations for a small stack
 * machine, with a Fail op where the walk stops. evaluate replays that program for one sample and
 * evaluateAll replays it over blocks of samples, so format errors, divisions by zero and the final
 * bracket check come out in the same order as in the interpreter.
 */
#include "core/stats/x_equation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "core/common/number.h"

namespace quellon {

namespace {

// Only these characters start a number run; a sign is never part of a number, so '-' is always
// read as an operator.
bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// A run of digits and "." read as a decimal number ("1.2.3" reads 1.2, "." 0).
double numberRun(std::string_view text, int& i) {
    const int n = static_cast<int>(text.size());
    int j = i;
    while (j < n && isNumberChar(text[static_cast<std::size_t>(j)])) ++j;
    const double v = parseDoublePrefix(
        text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(j - i)));
    i = j;
    return v;
}

// Length of the opening bracket at i: 1 for "(", 5 for "sqrt(", 0 for none.
int openingAt(std::string_view text, int i) {
    const char c = text[static_cast<std::size_t>(i)];
    if (c == '(') return 1;
    // substr clamps its count at the end of the text, so a text ending in "sqr" or "sqrt" compares
    // unequal here and falls through to the format error.
    if (c == 's' && text.substr(static_cast<std::size_t>(i), 5) == "sqrt(") return 5;
    return 0;
}

// Anything but '+', '-' or '*' divides; every caller rejects a zero divisor before reaching it.
double apply(char op, double left, double right) {
    switch (op) {
        case '+':
            return left + right;
        case '-':
            return left - right;
        case '*':
            return left * right;
        default:
            return left / right;
    }
}

// The state that one evaluation shares across all its recursive levels: the sample values, the
// text, and references to the caller's depth counter and message slot.
struct Interpreter {
    double A, B, C;
    std::string_view text;
    int& depth;
    std::optional<Message>& error;

    // Records a message only when none is set yet and returns -1, which each enclosing level
    // passes straight back.
    int fail(const Message& m) {
        if (!error) error = m;
        return -1;
    }

    // One level: left value, pending operator, operands folded from the left.
    int level(int i, int nesting, double& result) {
        const int n = static_cast<int>(text.size());
        bool hasLeft = false;
        char op = 0;
        double left = 0.0;
        int end = n;
        while (i < n) {
            const char c = text[static_cast<std::size_t>(i)];
            double operand = 0.0;
            if (c == 'A' || c == 'B' || c == 'C') {
                operand = c == 'A' ? A : c == 'B' ? B : C;
                ++i;
            } else if (isNumberChar(c)) {
                operand = numberRun(text, i);
            } else if (const int open = openingAt(text, i)) {
                // nesting counts the recursive calls in progress, so at most kMaxXNesting brackets
                // can be open at once; the next one is refused before depth is raised.
                if (nesting >= kMaxXNesting) return fail(kXFormatError);
                ++depth;
                double inner = 0.0;
                const int stop = level(i + open, nesting + 1, inner);
                if (stop < 0) return -1;
                operand = open == 5 ? std::sqrt(inner) : inner;
                // stop is the index of the closing ')', which is skipped; when the text ended
                // first, stop is n and the raised depth is left for the caller's bracket check, so
                // "(A" evaluates to A with depth 1.
                i = stop < n ? stop + 1 : n;
            } else if (isOperator(c)) {
                op = c;  // a second operator replaces the first
                ++i;
                continue;
            } else if (c == ')') {
                // A ')' ends the level even at the top: in "A)B" evaluation stops at index 1 with
                // depth -1, and B is never read.
                --depth;
                end = i;
                break;
            } else {
                return fail(kXFormatError);
            }
            // Operands fold from left to right as they arrive: with A=1, B=2, C=3, "A+B*C" makes
            // left 1, then 1+2=3, then 3*3=9.
            if (!hasLeft) {
                left = operand;
                hasLeft = true;
            } else if (op == 0) {
                return fail(kXFormatError);  // an operand without an operator
            } else {
                // The zero test runs at the moment of division, so "A/B" fails only for samples
                // where B is 0, and a format error later in the text is then not reached.
                if (op == '/' && operand == 0.0) return fail(kXDivisionError);
                left = apply(op, left, operand);
                op = 0;
            }
        }
        // A trailing operator with no right operand, as in "A+", is a format error; an empty level
        // such as "()" yields 0.
        if (op != 0) return fail(kXFormatError);
        result = hasLeft ? left : 0.0;
        return end;
    }
};

}  // namespace

int Evaluate_X_equation(double A, double B, double C, std::string_view text, int start, int& depth,
                        double& result, std::optional<Message>& error) {
    // Cleared first, so a message from an earlier call cannot outlive a successful evaluation.
    error.reset();
    // Indices are int, so longer texts and starts outside 0..size are refused; a start equal to
    // the size is an empty text and yields 0.
    if (text.size() > static_cast<std::size_t>(INT_MAX) || start < 0 ||
        static_cast<std::size_t>(start) > text.size()) {
        error = kXFormatError;
        return -1;
    }
    Interpreter interpreter{A, B, C, text, depth, error};
    return interpreter.level(start, 0, result);
}

XValue evaluateX(std::string_view text, double A, double B, double C) {
    XValue out;
    int depth = 0;
    double value = 0.0;
    if (Evaluate_X_equation(A, B, C, text, 0, depth, value, out.error) < 0) return out;
    // Checked only after a successful walk, so a format or division message takes precedence over
    // unmatched brackets.
    if (depth != 0) {
        out.error = kXBracketsError;
        return out;
    }
    out.value = value;
    return out;
}

// ---------------------------------------------------------------- compiled

// The program works on a stack: each level keeps its left value in one
// entry; a bracketed operand is computed in the entry above it.
XProgram::XProgram(std::string_view text) {
    // A single Fail op makes every evaluation report the format message, as Evaluate_X_equation
    // does for such a text.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        emit(Code::Fail, 0, Source::None, 0.0, 0);
        return;
    }
    compileLevel(text, 0, 0, 0);
}

void XProgram::emit(Code code, char op, Source source, double constant, int stack) {
    ops_.push_back(Op{code, op, source, constant});
    if (code == Code::Fail) fails_ = true;
    // stack is the deepest entry index the op touches; maxStack_ grows to cover it and sizes the
    // block buffers of evaluateAll.
    maxStack_ = std::max(maxStack_, stack + 1);
}

// Returns the index where the level ended, -1 once the program fails.
int XProgram::compileLevel(std::string_view text, int i, int nesting, int stack) {
    const int n = static_cast<int>(text.size());
    bool hasLeft = false;
    char op = 0;
    int end = n;
    while (i < n) {
        const char c = text[static_cast<std::size_t>(i)];
        Source source = Source::None;
        double constant = 0.0;
        if (c == 'A' || c == 'B' || c == 'C') {
            source = c == 'A' ? Source::A : c == 'B' ? Source::B : Source::C;
            ++i;
        } else if (isNumberChar(c)) {
            source = Source::Constant;
            constant = numberRun(text, i);
        } else if (const int open = openingAt(text, i)) {
            if (nesting >= kMaxXNesting) {
                emit(Code::Fail, 0, Source::None, 0.0, stack);
                return -1;
            }
            ++depth_;
            // A bracket at the start of a level computes straight into this level's entry, which
            // then serves as the left value; after an operator it computes into the entry above.
            // For "A*(B+C)": Load A at 0, Load B at 1, Apply + C at 1, then ApplyTop * pops entry
            // 1 onto entry 0.
            const int at = stack + (hasLeft ? 1 : 0);
            const int stop = compileLevel(text, i + open, nesting + 1, at);
            if (stop < 0) return -1;
            // Sqrt works on the entry that holds the bracket's value, before that value is used as
            // a left value or folded down.
            if (open == 5) emit(Code::Sqrt, 0, Source::None, 0.0, at);
            i = stop < n ? stop + 1 : n;
        } else if (isOperator(c)) {
            op = c;
            ++i;
            continue;
        } else if (c == ')') {
            --depth_;
            end = i;
            break;
        } else {
            emit(Code::Fail, 0, Source::None, 0.0, stack);
            return -1;
        }
        if (!hasLeft) {
            // A bracketed first operand has source None: its value already sits in this level's
            // entry, so nothing is loaded.
            if (source != Source::None) emit(Code::Load, 0, source, constant, stack);
            hasLeft = true;
        } else if (op == 0) {
            emit(Code::Fail, 0, Source::None, 0.0, stack);
            return -1;
        } else {
            // A plain operand is combined straight from A, B, C or the constant; a bracketed one
            // pops the entry above, reported as stack + 1 so maxStack_ covers it.
            if (source != Source::None)
                emit(Code::Apply, op, source, constant, stack);
            else
                emit(Code::ApplyTop, op, Source::None, 0.0, stack + 1);
            op = 0;
        }
    }
    // Compiling stops at the first failure, with Fail emitted where the interpreter would fail;
    // the ops before it still run first, so a division by zero among them is reported ahead of the
    // format message.
    if (op != 0) {
        emit(Code::Fail, 0, Source::None, 0.0, stack);
        return -1;
    }
    // An empty level loads 0, matching the interpreter's result for "" or "()".
    if (!hasLeft) emit(Code::Load, 0, Source::Constant, 0.0, stack);
    return end;
}

XValue XProgram::evaluate(double A, double B, double C) const {
    XValue out;
    // A level at nesting k uses entry indices of at most k, and nesting stops at kMaxXNesting, so
    // this array holds every entry the program can touch.
    std::array<double, kMaxXNesting + 2> s{};
    int sp = -1;
    auto value = [&](const Op& op) {
        switch (op.source) {
            case Source::A:
                return A;
            case Source::B:
                return B;
            case Source::C:
                return C;
            default:
                return op.constant;
        }
    };
    for (const Op& op : ops_) {
        switch (op.code) {
            case Code::Load:
                s[static_cast<std::size_t>(++sp)] = value(op);
                break;
            case Code::Apply:
            case Code::ApplyTop: {
                const double right =
                    op.code == Code::Apply ? value(op) : s[static_cast<std::size_t>(sp--)];
                if (op.op == '/' && right == 0.0) {
                    out.error = kXDivisionError;
                    return out;
                }
                double& left = s[static_cast<std::size_t>(sp)];
                left = apply(op.op, left, right);
                break;
            }
            case Code::Sqrt:
                s[static_cast<std::size_t>(sp)] = std::sqrt(s[static_cast<std::size_t>(sp)]);
                break;
            case Code::Fail:
                out.error = kXFormatError;
                return out;
        }
    }
    // Tested after all ops, as in evaluateX, so a division or format message is returned before
    // the brackets message.
    if (depth_ != 0) {
        out.error = kXBracketsError;
        return out;
    }
    // The bottom entry holds the value of the whole text.
    out.value = s[0];
    return out;
}

namespace {

// Applies f to each of m samples, with right either a block of sample values or, when it is null,
// the one constant.
template <typename F>
void combine(double* left, const double* right, double constant, std::size_t m, F f) {
    if (right) {
        for (std::size_t k = 0; k < m; ++k) left[k] = f(left[k], right[k]);
    } else {
        for (std::size_t k = 0; k < m; ++k) left[k] = f(left[k], constant);
    }
}

// Scans the whole block; one zero divisor anywhere in it makes evaluateAll return the division
// message before any of the block is divided.
bool anyZero(const double* right, double constant, std::size_t m) {
    if (!right) return constant == 0.0;
    bool zero = false;
    for (std::size_t k = 0; k < m; ++k) zero |= right[k] == 0.0;
    return zero;
}

}  // namespace

// Blocks of samples run through the program together, so that every
// operation is a short loop over values that stay in the cache.
std::optional<Message> XProgram::evaluateAll(std::span<const double> a, std::span<const double> b,
                                             std::span<const double> c, std::span<double> x) const {
    const std::size_t n = x.size();
    if (n == 0) return std::nullopt;
    // A text that fails or leaves brackets open fails on the first sample.
    if (fails_ || depth_ != 0) return evaluate(a[0], b[0], c[0]).error;

    constexpr std::size_t kBlock = 256;
    // kBlock values for each stack entry the program uses; the first block stays unused, since
    // entry 0 is written into x.
    std::vector<double> stack(static_cast<std::size_t>(maxStack_) * kBlock);
    for (std::size_t start = 0; start < n; start += kBlock) {
        // The last block may be short: with n = 600, the blocks cover 256, 256 and 88 samples.
        const std::size_t m = std::min(kBlock, n - start);
        // Each block replays the whole program from its first op, so the stack pointer restarts
        // here.
        int sp = -1;
        // The bottom entry, the value of X, is computed in place.
        auto level = [&](int k) {
            return k == 0 ? x.data() + start : stack.data() + static_cast<std::size_t>(k) * kBlock;
        };
        // Constants have no array, so Load and combine fall back to op.constant when this is null.
        auto sourceOf = [&](const Op& op) -> const double* {
            switch (op.source) {
                case Source::A:
                    return a.data() + start;
                case Source::B:
                    return b.data() + start;
                case Source::C:
                    return c.data() + start;
                default:
                    return nullptr;
            }
        };
        for (const Op& op : ops_) {
            switch (op.code) {
                case Code::Load: {
                    double* d = level(++sp);
                    if (const double* s = sourceOf(op))
                        std::copy(s, s + m, d);
                    else
                        std::fill(d, d + m, op.constant);
                    break;
                }
                case Code::Apply:
                case Code::ApplyTop: {
                    // For ApplyTop the right operand is the popped block of bracket values.
                    const double* right = op.code == Code::Apply ? sourceOf(op) : level(sp--);
                    double* left = level(sp);
                    switch (op.op) {
                        case '+':
                            combine(left, right, op.constant, m,
                                    [](double l, double r) { return l + r; });
                            break;
                        case '-':
                            combine(left, right, op.constant, m,
                                    [](double l, double r) { return l - r; });
                            break;
                        case '*':
                            combine(left, right, op.constant, m,
                                    [](double l, double r) { return l * r; });
                            break;
                        default:
                            if (anyZero(right, op.constant, m)) return kXDivisionError;
                            combine(left, right, op.constant, m,
                                    [](double l, double r) { return l / r; });
                            break;
                    }
                    break;
                }
                case Code::Sqrt: {
                    double* d = level(sp);
                    // Square root in place on the top block, sample by sample, as evaluate does
                    // for one sample.
                    for (std::size_t k = 0; k < m; ++k) d[k] = std::sqrt(d[k]);
                    break;
                }
                case Code::Fail:
                    return kXFormatError;
            }
        }
    }
    return std::nullopt;
}

}  // namespace quellon
