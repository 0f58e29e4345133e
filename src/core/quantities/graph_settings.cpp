/*
 * Derives an axis's logarithmic range from its linear one and checks the dialog's settings axis by
 * axis, returning the first refusal.
 */
#include "core/quantities/graph_settings.h"

namespace quellon {

void deriveLogRange(AxisSettings& axis) {
    if (axis.min > 0.0)
        axis.logMin = axis.min;
    else if (axis.max > 0.0 && axis.max <= 1.0e-12)
        axis.logMin = axis.max / 1000.0;
    else
        axis.logMin = 1.0e-12;
    // Examples: min 0 and max 5e-13 give logMin 5e-16 and logMax 5e-13, while min -3 and max -1
    // give 1e-12 and 1e-9.
    axis.logMax = axis.logMin < axis.max ? axis.max : axis.logMin * 1000.0;
}

namespace {

// Checks the pair of the active mapping. A log axis needs both ends positive, and only a manual
// range must have max above min. The name prefixes each message, as in "Xmin value…".
std::optional<Message> validateAxis(const AxisSettings& axis, const char* name) {
    const std::string n = name;
    if (axis.log) {
        if (axis.rangeMin() <= 0.0)
            return Message{"Error!", n + "min value must be greater than 0."};
        if (axis.rangeMax() <= 0.0)
            return Message{"Error!", n + "max value must be greater than 0."};
    }
    if (axis.manualRange && axis.rangeMax() <= axis.rangeMin())
        return Message{"Error!", n + "max value must be greater than " + n + "min value."};
    return std::nullopt;
}

}  // namespace

std::optional<Message> validateGraphSettings(const GraphSettings& s, bool withY2) {
    if (auto m = validateAxis(s.x, "X")) return m;
    if (auto m = validateAxis(s.y1, "Y1")) return m;
    // Y2 is checked only when withY2 is set, after X and Y1 have both passed.
    if (withY2) return validateAxis(s.y2, "Y2");
    return std::nullopt;
}

}  // namespace quellon
