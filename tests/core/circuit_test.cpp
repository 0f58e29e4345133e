/*
 * Tests the equivalent-circuit model: formulas parse into element tables with named, unit-tagged
 * parameters or are refused with one of four warning texts, and a refused formula or mismatched
 * table leaves the model invalid with zero impedance. Element and circuit impedances are compared
 * with independent std::complex formulas, the analytic parameter derivatives are compared with
 * numerical ones through JacobianCheck, each element's derivative must touch only its own
 * parameters, and the saturation guards and helpers of the complex arithmetic are pinned down.
 */
#include "core/fitting/circuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "../common/close.h"
#include "jacobian_check.h"

namespace quellon {
namespace {

using C = std::complex<double>;
// The expected formulas take the angular frequency w = kTwoPi * f, while the model is called with
// f itself.
constexpr double kTwoPi = 6.283185307179586;

// Turned into std::complex so that the complex IsClose overload compares by the modulus of the
// difference.
C toC(Cplx z) { return {z.re, z.im}; }

// Typical values by element kind, so every formula can be evaluated.
std::vector<double> typicalValues(const CircuitModel& m) {
    // Values are pushed in element order, one for R, C, L and W and two for T, H and every other
    // letter, matching the parameter order checked below (Rs, Y1, N1, R1).
    std::vector<double> v;
    for (const CircuitElement& e : m.elements()) {
        switch (e.type) {
            case 'R':
                // Resistors differ by position: in Rs(P1,R1), Rs gets 150 and R1 gets 150 + 10 * 3
                // = 180, since P1 has already pushed two values.
                v.push_back(150.0 + 10.0 * static_cast<double>(v.size()));
                break;
            case 'C':
                v.push_back(2e-5);
                break;
            case 'L':
                v.push_back(3e-3);
                break;
            case 'W':
                v.push_back(4e-3);
                break;
            case 'T':
            case 'H':
                v.insert(v.end(), {800.0, 0.7});
                break;
            default:
                v.insert(v.end(), {3e-5, 0.83});
                break;
        }
    }
    return v;
}

// Each case lists the element letters and every parameter's name and unit; an empty unit list
// skips the unit check.
TEST(CircuitFormula, CheckBuildsTheElementTable) {
    struct Case {
        const char* formula;
        std::string types;
        std::vector<std::string> names;
        std::vector<std::string> units;
    };
    // Two-value elements split into Y and N carrying the element's suffix, so Eab gives Yab and
    // Nab, I9 gives Y9 and N9, and T or H alone give Y and N.
    const Case cases[] = {
        {"Rs(P1,R1)", "RPR", {"Rs", "Y1", "N1", "R1"}, {"Ohm*cm2", "S/cm2", " ", "Ohm*cm2"}},
        {"R1T", "RT", {"R1", "Y", "N"}, {"Ohm*cm2", "S/cm2", " "}},
        {"Rs(P1R1)(P2,R2)", "RPRPR", {"Rs", "Y1", "N1", "R1", "Y2", "N2", "R2"}, {}},
        {"C1L2W", "CLW", {"C1", "L2", "W"}, {"F/cm2", "H*cm2", "S/cm2"}},
        {"Eab,I9(H)",
         "EIH",
         {"Yab", "Nab", "Y9", "N9", "Y", "N"},
         {"S/cm2", " ", "S/cm2", " ", "S/cm2", " "}},
        {"Rabcdefghijklmnopqr", "R", {"Rabcdefghijklmnopqr"}, {"Ohm*cm2"}},  // 19 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        CircuitModel m;
        // setFormula returns an empty optional on success and the refusal otherwise.
        ASSERT_FALSE(m.setFormula(c.formula).has_value());
        EXPECT_TRUE(m.valid());
        std::string types;
        for (const CircuitElement& e : m.elements()) {
            types += e.type;
            // A freshly parsed table holds zero in both values of each element.
            EXPECT_EQ(e.value1, 0.0);
            EXPECT_EQ(e.value2, 0.0);
        }
        EXPECT_EQ(types, c.types);
        const std::vector<ModelParameter> params = m.parameters();
        ASSERT_EQ(params.size(), c.names.size());
        EXPECT_EQ(m.parameterCount(), static_cast<int>(c.names.size()));
        for (std::size_t k = 0; k < params.size(); ++k) {
            EXPECT_EQ(params[k].name, c.names[k]);
            if (!c.units.empty()) {
                EXPECT_EQ(params[k].unit, c.units[k]);
            }
        }
    }
}

TEST(CircuitFormula, CheckRefusesWithTheFourWarnings) {
    const std::string bad = "Bad format of formula.";
    const std::string brackets = "Bad number of brackets.";
    struct Case {
        std::string formula;
        std::string text;
    };
    // The limits sit between these cases and the two accepted ones after the loop: 20 R pass and
    // 21 are too many elements; 15 P (30 parameters) pass and 16 (32) are too many parameters.
    // Bracket and count errors are reported even when a bad character follows them.
    const Case cases[] = {
        {"r1", bad},  // a suffix may not begin the formula
        {"1R", bad},
        {"R(1)", bad},  // nor follow a bracket
        {"R 1", bad},
        {"RX", bad},
        {"Rs(P1,R1", brackets},
        {")R(", brackets},   // the scan stops at the early ')'
        {"R1)x", brackets},  // ... before the bad character
        {std::string(21, 'R'), "Too many elements."},
        {std::string(16, 'P'), "Too many parameters."},
        {std::string(16, 'P') + "x", "Too many parameters."},  // stops before the 'x'
        {"R" + std::string(19, 'a'), bad},                     // a 20-character name
        {"R" + std::string(199, ','), bad},                    // longer than the formula field
        {"", bad},                                             // nothing to fit
        {"()", bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const FormulaCheck check = checkFormula(c.formula);
        // ASSERT rather than EXPECT, since message is dereferenced next and is present only on a
        // refused check.
        ASSERT_FALSE(check.ok());
        EXPECT_EQ(check.message->title, "Warning");
        EXPECT_EQ(check.message->text, c.text);
    }
    EXPECT_TRUE(checkFormula(std::string(20, 'R')).ok());
    EXPECT_TRUE(checkFormula(std::string(15, 'P')).ok());
}

TEST(CircuitModel, RefusedFormulaKeepsTheTableAndZeroesTheImpedance) {
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
    // Nonzero parameters, so the zeros below come from the refusal and not from empty values.
    m.setParameters(std::vector<double>{10, 1e-5, 0.9, 100});
    const auto before = m.elements();
    const auto refused = m.setFormula("Rs(P1,R1");
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(m.valid());
    // The refusal leaves the elements and the formula text as they were but marks the model
    // invalid.
    EXPECT_EQ(m.elements(), before);
    EXPECT_EQ(m.formula(), "Rs(P1,R1)");
    Cplx dz[kMaxParameters];
    for (double f : {1e-3, 1.0, 1e5}) {
        const Cplx z = m.impedance(f);
        EXPECT_EQ(z.re, 0.0);
        EXPECT_EQ(z.im, 0.0);
        m.impedance(f, dz);
        // The derivatives are zeroed along with the impedance, for every parameter slot.
        for (int k = 0; k < m.parameterCount(); ++k) EXPECT_EQ(dz[k].re, 0.0);
    }
}

TEST(CircuitModel, LoadNeedsATableThatMatchesTheFormula) {
    CircuitModel m;
    // A table taken from checkFormula already matches the formula; value1 of the first element
    // becomes parameter 0.
    std::vector<CircuitElement> table = checkFormula("Rs(P1,R1)").elements;
    table[0].value1 = 42.0;
    ASSERT_FALSE(m.load("Rs(P1,R1)", table));
    EXPECT_DOUBLE_EQ(m.parameterValues()[0], 42.0);

    // One changed element type breaks the match: the load is refused and the model left invalid.
    table[1].type = 'C';
    const auto refused = m.load("Rs(P1,R1)", table);
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(m.valid());
    // A table one element short is refused as well.
    table.pop_back();
    EXPECT_TRUE(m.load("Rs(P1,R1)", table).has_value());
}

TEST(CircuitModel, ElementImpedances) {
    // Independent values from std::complex.
    struct Case {
        const char* formula;
        std::vector<double> p;
        std::function<C(double w, const std::vector<double>& p)> z;
    };
    const C j(0, 1);
    // Each element alone is the whole circuit, so elementImpedance(0, f) and impedance(f) must
    // both equal the formula; T and H are expected to give the same Y * tanh(s) / s with s =
    // sqrt(j * w * N).
    const Case cases[] = {
        {"R", {123.0}, [](double, auto& p) { return C(p[0]); }},
        {"C", {2e-5}, [&](double w, auto& p) { return -j / (w * p[0]); }},
        {"L", {3e-3}, [&](double w, auto& p) { return j * w * p[0]; }},
        {"W", {4e-3}, [&](double w, auto& p) { return p[0] * (1.0 - j) / std::sqrt(w); }},
        {"E", {3e-5, 0.8}, [&](double w, auto& p) { return p[0] / std::pow(w, p[1]) * (1.0 - j); }},
        {"P", {3e-5, 0.8}, [&](double w, auto& p) { return std::pow(j * w, -p[1]) / p[0]; }},
        {"I", {3e-5, 0.8}, [&](double w, auto& p) { return p[0] * std::pow(j * w, p[1]); }},
        {"T",
         {800.0, 0.7},
         [&](double w, auto& p) {
             C s = std::sqrt(j * w * p[1]);
             return p[0] * std::tanh(s) / s;
         }},
        {"H",
         {800.0, 0.7},
         [&](double w, auto& p) {
             C s = std::sqrt(j * w * p[1]);
             return p[0] * std::tanh(s) / s;
         }},
    };
    for (const Case& c : cases) {
        CircuitModel m;
        ASSERT_FALSE(m.setFormula(c.formula));
        m.setParameters(c.p);
        // Eight decades of frequency exercise both ends of each formula at a relative 1e-12.
        for (double f : {1e-3, 0.37, 25.0, 4e3, 1e5}) {
            const C want = c.z(kTwoPi * f, c.p);
            EXPECT_PRED_FORMAT3(test::IsClose, toC(m.elementImpedance(0, f)), C(want), 1e-12)
                << std::string(c.formula) + " element";
            EXPECT_PRED_FORMAT3(test::IsClose, toC(m.impedance(f)), C(want), 1e-12)
                << std::string(c.formula) + " circuit";
        }
    }
}

TEST(CircuitModel, DiffusionElementBeyondTheTanhGuardIsYOverS) {
    // Re s >= 10 gives tanh(s) = 1 exactly, so Z = Y/s.
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("T"));
    m.setParameters(std::vector<double>{500.0, 10.0});
    const double f = 100.0;  // s = sqrt(j*628*10), Re s about 56
    const C s = std::sqrt(C(0, kTwoPi * f * 10.0));
    // Past the guard tanh contributes exactly 1 and only the square root and the division round,
    // which permits the tighter 1e-14.
    EXPECT_PRED_FORMAT3(test::IsClose, toC(m.impedance(f)), C(500.0 / s), 1e-14) << "T";
}

TEST(CircuitModel, SeriesAndParallelCombinations) {
    const C j(0, 1);
    auto par = [](C a, C b) { return a * b / (a + b); };
    auto cpe = [&](double w, double y, double n) { return std::pow(j * w, -n) / y; };
    auto diffusion = [&](double w, double y, double n) {
        C s = std::sqrt(j * w * n);
        return y * std::tanh(s) / s;
    };
    struct Case {
        const char* formula;
        std::vector<double> p;
        std::function<C(double, const std::vector<double>&)> z;
    };
    // The cases show the grammar: adjacent elements add in series, a comma puts branches in
    // parallel and binds looser than adjacency, and brackets nest, so Rs(P1,R1T,R2) is Rs + ((P1
    // parallel R1 + T) parallel R2).
    const Case cases[] = {
        {"P1R1", {1e-5, 0.9, 100}, [&](double w, auto& p) { return cpe(w, p[0], p[1]) + p[2]; }},
        {"P1,R1",
         {1e-5, 0.9, 100},
         [&](double w, auto& p) { return par(cpe(w, p[0], p[1]), p[2]); }},
        {"Rs(P1,R1T,R2)",
         {20, 1e-5, 0.9, 300, 2e3, 5, 2e4},
         [&](double w, auto& p) {
             return p[0] + par(par(cpe(w, p[1], p[2]), p[3] + diffusion(w, p[4], p[5])), p[6]);
         }},
        {"Rs(P1R1)(P2,R2)",
         {20, 1e-5, 0.9, 300, 1e-4, 0.8, 2e3},
         [&](double w, auto& p) {
             return p[0] + cpe(w, p[1], p[2]) + p[3] + par(cpe(w, p[4], p[5]), p[6]);
         }},
        {"Rs(P1,R1(P2,R2W))",
         {20, 1e-5, 0.9, 300, 1e-4, 0.8, 2e3, 5e-3},
         [&](double w, auto& p) {
             const C warburg = p[7] * (1.0 - j) / std::sqrt(w);
             return p[0] + par(cpe(w, p[1], p[2]), p[3] + par(cpe(w, p[4], p[5]), p[6] + warburg));
         }},
    };
    for (const Case& c : cases) {
        CircuitModel m;
        ASSERT_FALSE(m.setFormula(c.formula));
        m.setParameters(c.p);
        for (double f : {1e-3, 0.2, 50.0, 1e5})
            EXPECT_PRED_FORMAT3(test::IsClose, toC(m.impedance(f)), C(c.z(kTwoPi * f, c.p)), 1e-12)
                << c.formula;
    }
    // A parallel pair tends to its smaller branch at high frequency.
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("P1,R1"));
    m.setParameters(std::vector<double>{1e-3, 1.0, 1e4});
    // With Y = 1e-3 and N = 1, the P element at 1e7 Hz has a magnitude of about 1.6e-5 against R =
    // 1e4, so the parallel value a / (1 + a/b) differs from it by about 1.6e-9 relative, well
    // inside 1e-6.
    const Cplx high = m.impedance(1e7);
    EXPECT_PRED_FORMAT3(test::IsClose, toC(high), C(cpe(kTwoPi * 1e7, 1e-3, 1.0)), 1e-6)
        << "high-frequency limit";
}

TEST(CircuitModel, AnalyticDerivativesMatchCentralDifferences) {
    const char* formulas[] = {
        "R1C1",
        "L1W1",
        "E1,R2",
        "I1R",
        "Rs(P1,R1)",
        "Rs(P1,R1T)",
        "Rs(H1,R1W,R2)",
        "Rs(P1R1)(P2,R2)",
        "Rs(P1,R1(P2,R2(C3,L3W)))",
        "P1,R1,C1,I2",
        "Rs(P1,R1I,R2)",
    };
    const double frequencies[] = {1.3e-3, 0.05, 2.0, 170.0, 9e3, 1e5};
    for (const char* formula : formulas) {
        CircuitModel m;
        ASSERT_FALSE(m.setFormula(formula)) << formula;
        // Real and imaginary part at every frequency: one group of two each.
        test::JacobianCheck check;
        check.groupSize = 2;
        // Both lambdas set the model's parameters on every call, so afterwards m holds the last
        // vector tried.
        check.value = [&](const std::vector<double>& p) {
            m.setParameters(p);
            std::vector<double> out;
            for (double f : frequencies) {
                const Cplx z = m.impedance(f);
                out.insert(out.end(), {z.re, z.im});
            }
            return out;
        };
        check.valueWithDerivatives = [&](const std::vector<double>& p, std::vector<double>& jac) {
            m.setParameters(p);
            const std::size_t n = p.size();
            std::vector<double> out;
            // Row-major, one row per output and one column per parameter: row 2i holds the
            // real-part derivatives at frequency i and row 2i + 1 the imaginary ones; Rs(P1,R1)
            // with four parameters and six frequencies fills 12 x 4 = 48 entries.
            jac.assign(2 * n * std::size(frequencies), 0.0);
            for (std::size_t i = 0; i < std::size(frequencies); ++i) {
                Cplx dz[kMaxParameters];
                const Cplx z = m.impedance(frequencies[i], dz);
                out.insert(out.end(), {z.re, z.im});
                for (std::size_t k = 0; k < n; ++k) {
                    jac[(2 * i) * n + k] = dz[k].re;
                    jac[(2 * i + 1) * n + k] = dz[k].im;
                }
            }
            return out;
        };
        // The values are laid out in table order, one or two per element, as parameters() orders
        // them.
        EXPECT_TRUE(test::derivativesMatch(check, typicalValues(m))) << formula;
    }
}

TEST(CircuitModel, ElementDerivativeBelongsToItsOwnElement) {
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1T)"));
    m.setParameters(std::vector<double>{20, 1e-5, 0.9, 300, 2e3, 5});
    const double f = 3.0;
    // Rs, P1 (two values) and R1 take parameters 0 to 3, so T, element 3, starts at 4.
    EXPECT_EQ(m.firstParameter(3), 4);
    for (int element = 0; element < m.elementCount(); ++element) {
        const int first = m.firstParameter(element);
        const int count =
            elementParameterCount(m.elements()[static_cast<std::size_t>(element)].type);
        for (int k = 0; k < m.parameterCount(); ++k) {
            const Cplx d = m.elementDerivative(element, f, k);
            // Outside the element's own parameters the derivative must be exactly zero; inside, at
            // least one part must be nonzero.
            if (k < first || k >= first + count) {
                EXPECT_EQ(d.re, 0.0);
                EXPECT_EQ(d.im, 0.0);
            } else {
                EXPECT_TRUE(d.re != 0.0 || d.im != 0.0) << element << " " << k;
            }
        }
    }
    // A lone element's derivative is the circuit's.
    CircuitModel t;
    ASSERT_FALSE(t.setFormula("T"));
    t.setParameters(std::vector<double>{2e3, 5});
    Cplx dz[kMaxParameters];
    t.impedance(f, dz);
    for (int k = 0; k < 2; ++k) {
        const Cplx d = t.elementDerivative(0, f, k);
        EXPECT_PRED_FORMAT3(test::IsClose, toC(d), C(C(dz[k].re, dz[k].im)), 1e-15)
            << "T derivative";
    }
}

TEST(ComplexRules, GuardsAndPower) {
    // sinh and cosh saturate from a real part of 150, tanh is 1 from 10.
    const Cplx big = csinh({150.0, 0.3});
    // Both parts become 1e150 whatever the imaginary argument, so the results stay finite for
    // large real parts.
    EXPECT_EQ(big.re, 1e150);
    EXPECT_EQ(big.im, 1e150);
    const Cplx bigc = ccosh({200.0, -1.0});
    EXPECT_EQ(bigc.re, 1e150);
    EXPECT_EQ(bigc.im, 1e150);
    // At a real part of 10 tanh is returned as exactly 1 + 0j; at 9.5, just under, it is still
    // computed and matches std::tanh.
    const Cplx one = ctanh({10.0, 2.0});
    EXPECT_EQ(one.re, 1.0);
    EXPECT_EQ(one.im, 0.0);
    const Cplx below = ctanh({9.5, 2.0});
    EXPECT_PRED_FORMAT3(test::IsClose, toC(below), C(std::tanh(C(9.5, 2.0))), 1e-14)
        << "tanh below the guard";
    // Power with a real exponent.
    EXPECT_PRED_FORMAT3(test::IsClose, toC(cpow({-3.0, 4.0}, 0.5)), C(std::sqrt(C(-3.0, 4.0))),
                        1e-14)
        << "sqrt";
    // cpow takes a real exponent and follows the principal branch of std::pow and std::sqrt, so
    // (-3 + 4j)^0.5 gives 1 + 2j.
    EXPECT_PRED_FORMAT3(test::IsClose, toC(cpow({0.0, 7.0}, -0.8)), C(std::pow(C(0.0, 7.0), -0.8)),
                        1e-14)
        << "power";
    // Zero raised to -1 comes out with an infinite real part, which the test expects.
    const Cplx inf = cpow({0.0, 0.0}, -1.0);
    EXPECT_TRUE(std::isinf(inf.re));
    EXPECT_PRED_FORMAT3(test::IsClose, toC(cdiv({1.0, 2.0}, {3.0, -4.0})),
                        C(C(1.0, 2.0) / C(3.0, -4.0)), 1e-15)
        << "division";
}

}  // namespace
}  // namespace quellon
