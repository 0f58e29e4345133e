// The X equation of the mean value: an expression of the three sample values
// A, B and C, the digits and ".", the operators + - * /, brackets and
// "sqrt(". It is evaluated strictly from left to right: no operator
// precedence (A+B*C is (A+B)*C), no unary minus (-A is a format error), no
// blanks and no exponent in numbers (1e3 is a format error).
//
// Evaluate_X_equation is the rule itself, one character after the other.
// XProgram is the same rule compiled once, for the many samples of a data
// set; both give the same value and the same message for every text (the
// fuzz target fuzz_x_equation compares them).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/common/status.h"

namespace quellon {

inline const Message kXFormatError{"Error!", "Wrong format of X equation"};
inline const Message kXDivisionError{"Error!", "Illegal division by zero operation"};
inline const Message kXBracketsError{"Error.", "Wrong number of opening and closing brackets"};

// Brackets nested deeper than this are refused with the format message (the
// evaluation recurses once per bracket).
constexpr int kMaxXNesting = 100;

// Evaluates `text` from index `start` up to its end or up to the ")" that
// closes the current level. Every "(" and "sqrt(" increments `depth` and
// every ")" decrements it. Returns the index where the evaluation stopped
// (the text's length, or the index of the ")"), or -1 on error with `error`
// set to the format or the division message. The caller checks that the
// depth returned to its start value (else the brackets message).
int Evaluate_X_equation(double A, double B, double C, std::string_view text, int start, int& depth,
                        double& result, std::optional<Message>& error);

// The whole text as the mean value evaluates it for one sample: start 0,
// depth 0, and the brackets message when the depth does not come back to 0.
struct XValue {
    double value = 0.0;
    std::optional<Message> error;
};
XValue evaluateX(std::string_view text, double A, double B, double C);

// The text compiled once into a short program of loads and operations.
class XProgram {
  public:
    explicit XProgram(std::string_view text);

    // One sample: the same value and message as evaluateX.
    XValue evaluate(double A, double B, double C) const;

    // All samples: x[i] from a[i], b[i], c[i] (spans of the same length as
    // x). On the first message the evaluation stops and returns it; the
    // values of x are then unspecified.
    std::optional<Message> evaluateAll(std::span<const double> a, std::span<const double> b,
                                       std::span<const double> c, std::span<double> x) const;

    // The text has a format error wherever it is reached (a division by zero
    // before it may come first).
    bool failsFormat() const { return fails_; }
    // Depth after the whole text (0 when the brackets match).
    int depth() const { return depth_; }

  private:
    enum class Code : std::uint8_t { Load, Apply, ApplyTop, Sqrt, Fail };
    enum class Source : std::uint8_t { A, B, C, Constant, None };
    struct Op {
        Code code;
        char op;  // '+', '-', '*', '/' for Apply and ApplyTop
        Source source;
        double constant;
    };
    int compileLevel(std::string_view text, int i, int nesting, int stack);
    void emit(Code code, char op, Source source, double constant, int stack);

    std::vector<Op> ops_;
    bool fails_ = false;
    int depth_ = 0;
    int maxStack_ = 1;
};

}  // namespace quellon
