// libFuzzer target: the X equation on any text. The rule (Evaluate_X_equation)
// and the compiled program must give the same value (to the bit) and the
// same message, one sample at a time and for all samples at once; deep
// brackets must be refused, never overflow the stack.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "core/stats/x_equation.h"
#include "fuzz_checks.h"

using quellon::fuzz::check;

namespace {

bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first 24 bytes, when there are more, are A, B and C.
    double abc[3] = {3.0, 5.0, 0.0};
    if (size > sizeof abc) {
        std::memcpy(abc, data, sizeof abc);
        data += sizeof abc;
        size -= sizeof abc;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<double> a{abc[0], abc[1], abc[2], 1.0};
    const std::vector<double> b{abc[1], abc[2], abc[0], 2.0};
    const std::vector<double> c{abc[2], abc[0], abc[1], 0.5};

    const quellon::XProgram program(text);
    std::optional<quellon::Message> first;
    std::vector<double> expected(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const quellon::XValue rule = quellon::evaluateX(text, a[i], b[i], c[i]);
        const quellon::XValue compiled = program.evaluate(a[i], b[i], c[i]);
        check(rule.error == compiled.error, "rule and program disagree on the message");
        if (!rule.error) check(same(rule.value, compiled.value), "rule and program disagree");
        if (rule.error && !first) first = rule.error;
        expected[i] = rule.value;
    }
    std::vector<double> x(a.size());
    const std::optional<quellon::Message> all = program.evaluateAll(a, b, c, x);
    check(all == first, "all samples at once give another message");
    if (!all)
        for (std::size_t i = 0; i < x.size(); ++i)
            check(same(x[i], expected[i]), "all samples at once give another value");
    return 0;
}
