#include "core/stats/x_equation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace quellon;

namespace {

constexpr double A = 3.0, B = 5.0, C = 2.0;

struct Case {
    const char* text;
    double value;  // when no message
    const Message* message = nullptr;
};

// Every text of the table through the rule and through the compiled program.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"A", 3.0},
        {"A+B*C", 16.0},  // (A+B)*C: no precedence
        {"C-A-B", -6.0},
        {"A/B/C", 0.3},
        {"B/A", 5.0 / 3.0},
        {"A+-B", -2.0},  // the second operator replaces the first
        {"-A+B", 8.0},   // the pending "-" is replaced before it ever applies
        {"(A+B)*(C-1)", 8.0},
        {"sqrt(A*B+1)", 4.0},
        {"sqrt(sqrt(16))*A", 6.0},
        {"1.5.2*2", 3.0},  // a run of digits and "." read as far as it is a number
        {"12.25", 12.25},
        {".5+.5", 1.0},
        {"", 0.0},
        {"()", 0.0},
        {"A*()", 0.0},
        {"-A", 0.0, &kXFormatError},  // no unary minus
        {"A+", 0.0, &kXFormatError},
        {"2(A)", 0.0, &kXFormatError},  // an operand without an operator
        {"AB", 0.0, &kXFormatError},
        {"1e3", 0.0, &kXFormatError},  // no exponents
        {"A + B", 0.0, &kXFormatError},
        {"a+b", 0.0, &kXFormatError},
        {"sqrt A", 0.0, &kXFormatError},
        {"A)", 0.0, &kXBracketsError},
        {"sqrt(A", 0.0, &kXBracketsError},
        {"((A)", 0.0, &kXBracketsError},
        {"A)+(", 0.0, &kXBracketsError},
        {"A/0", 0.0, &kXDivisionError},
        {"A/(B-5)", 0.0, &kXDivisionError},
        {"A/0x", 0.0, &kXDivisionError},    // the division comes before the bad character
        {"(A/0", 0.0, &kXDivisionError},    // and before the brackets check
        {"A(B/0)", 0.0, &kXDivisionError},  // the bracket is evaluated first
        {"A/0.0+", 0.0, &kXDivisionError},
        {"(A+)*B", 0.0, &kXFormatError},
    };
    return table;
}

bool sameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 1e-12 * std::fabs(b) + 1e-300;
}

}  // namespace

TEST(XEquation, RuleAndProgramAgreeOnEveryCase) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.text);
        const XValue rule = evaluateX(c.text, A, B, C);
        const XValue compiled = XProgram(c.text).evaluate(A, B, C);
        if (c.message) {
            EXPECT_EQ(rule.error, *c.message);
        } else {
            EXPECT_FALSE(rule.error) << rule.error->text;
            EXPECT_TRUE(sameDouble(rule.value, c.value)) << rule.value;
        }
        EXPECT_EQ(compiled.error, rule.error);
        if (!rule.error) {
            EXPECT_TRUE(sameDouble(compiled.value, rule.value));
        }
    }
}

TEST(XEquation, IndexAndDepthOfTheRule) {
    struct Step {
        const char* text;
        int start, index, depth;
        double value;
    };
    const Step steps[] = {
        {"A+B", 0, 3, 0, 8.0},
        {"A+B", 2, 3, 0, 5.0},                // from a start index
        {"A)+B", 0, 1, -1, 3.0},              // ")" ends the top level and leaves the depth at -1
        {"sqrt(A", 0, 6, 1, std::sqrt(3.0)},  // the text ends inside the bracket
        {"B)", 0, 1, -1, 5.0},
        {"", 0, 0, 0, 0.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        int depth = 0;
        double value = -1.0;
        std::optional<Message> error;
        EXPECT_EQ(Evaluate_X_equation(A, B, C, s.text, s.start, depth, value, error), s.index);
        EXPECT_FALSE(error);
        EXPECT_EQ(depth, s.depth);
        EXPECT_TRUE(sameDouble(value, s.value));
    }
    int depth = 0;
    double value = 0.0;
    std::optional<Message> error;
    EXPECT_EQ(Evaluate_X_equation(A, B, C, "A", 5, depth, value, error), -1);
    EXPECT_EQ(error, kXFormatError);
}

TEST(XEquation, DeepBracketsAreRefusedNotOverflowed) {
    auto nested = [](int n) { return std::string(n, '(') + "A" + std::string(n, ')'); };
    EXPECT_FALSE(evaluateX(nested(kMaxXNesting), A, B, C).error);
    EXPECT_EQ(evaluateX(nested(kMaxXNesting + 1), A, B, C).error, kXFormatError);
    EXPECT_EQ(XProgram(nested(kMaxXNesting + 1)).evaluate(A, B, C).error, kXFormatError);
    std::string roots;
    for (int i = 0; i < 200000; ++i) roots += "sqrt(";
    EXPECT_EQ(evaluateX(roots, A, B, C).error, kXFormatError);
    EXPECT_EQ(XProgram(roots).evaluate(A, B, C).error, kXFormatError);
}

TEST(XEquation, AllSamplesAtOnce) {
    // More samples than one block, with a zero divisor only in the last one.
    const std::size_t n = 1000;
    std::vector<double> a(n), b(n), c(n), x(n);
    for (std::size_t i = 0; i < n; ++i) {
        a[i] = static_cast<double>(i) + 1.0;
        b[i] = 0.5 * static_cast<double>(i);
        c[i] = -2.0;
    }
    const XProgram program("(A+B)/sqrt(A)*(C-1)+2");
    ASSERT_FALSE(program.evaluateAll(a, b, c, x));
    for (std::size_t i = 0; i < n; i += 97)
        EXPECT_TRUE(sameDouble(x[i], evaluateX("(A+B)/sqrt(A)*(C-1)+2", a[i], b[i], c[i]).value));

    c[n - 1] = 0.0;
    EXPECT_EQ(XProgram("A/C").evaluateAll(a, b, c, x), kXDivisionError);
    // A text that fails does so on the first sample, whatever the others hold.
    EXPECT_EQ(XProgram("A/(C+2)").evaluateAll(a, b, c, x), kXDivisionError);
    EXPECT_EQ(XProgram("A)").evaluateAll(a, b, c, x), kXBracketsError);
    EXPECT_EQ(XProgram("A+").evaluateAll(a, b, c, x), kXFormatError);
}
