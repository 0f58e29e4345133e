// libFuzzer target: the cyclic charge of whatever the Vantor 0961 and DUNMAR
// readers make of the input (the first byte picks the family). Every
// sequence and plot type must give finite values within their bounds, and
// the report must list exactly the points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/analysis/cyclic_charge.h"
#include "core/data/family.h"
#include "core/formats/loader.h"
#include "fuzz_checks.h"

using namespace quellon;
using namespace quellon::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte's parity picks the family, and only the bytes after it are read as the file.
    const int family = data[0] % 2 == 0 ? FILE_VANTOR0961 : FILE_DUNMAR;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    ReadResult read = readDataBytes(bytes, "fuzz.txt", family);
    // Input that neither reader takes is no failure here.
    if (!read.data) return 0;
    const CyclicChargeData d = readCyclicCharge(*read.data);
    check(d.supported, "a battery family is supported");
    check(d.cycle.size() == d.charge.size(), "one cycle number per charge");
    // One choice past the sequences, and the loop runs one further still: with 2 sequences,
    // choices 0 to 3 are tried, and each must still give a range.
    const int choices = static_cast<int>(d.sequences.size()) + 1;
    for (int choice = 0; choice <= choices; ++choice) {
        const std::optional<RowRange> range = cyclicChargeRange(d, choice);
        check(range && range->begin <= range->end && range->end <= d.charge.size(),
              "range in the rows");
        const CycleWalk walk = walkCycles(d.cycle, d.charge, *range);
        check(walk.cycles.size() <= range->size(), "at most one cycle a row");
        // Whatever the range, the largest positive charge is never below zero and the most
        // negative never above it.
        check(walk.largestPositive >= 0.0f && walk.mostNegative <= 0.0f, "range extremes");
        // The loop also tries one plot type past kPlotTypes, which must still give bounded finite
        // values.
        for (int type = 0; type <= kPlotTypes + 1; ++type) {
            const CyclicSeries s = cyclicSeries(walk, type);
            check(s.cycle.size() == s.value.size() && s.size() <= walk.cycles.size(),
                  "series size");
            for (double v : s.value) {
                check(std::isfinite(v), "finite values");
                // Charge and ratio stay at or above zero, discharge at or below, and the relative
                // values within 0 and 1.
                if (type == 1 || type == 5) check(v >= 0.0, "charge and ratio not negative");
                if (type == 3) check(v <= 0.0, "discharge not positive");
                if (type == 2 || type == 4)
                    check(v >= 0.0 && v <= 1.0, "relative values within 0 and 1");
            }
            const std::string report = cyclicChargeReport(plotTypeLabel(type), s.cycle, s.value);
            std::size_t lines = 0;
            for (char c : report) lines += c == '\n';
            // The report carries six lines besides one per point: 4 points give 10 newlines.
            check(lines == s.size() + 6, "one report line a point");
        }
    }
    return 0;
}
