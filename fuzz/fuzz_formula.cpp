// libFuzzer target: the formula check and build on arbitrary text, then the
// impedance and its derivatives of every formula that passes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/fitting/circuit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    quellon::CircuitModel model;
    if (model.setFormula(text)) return 0;
    std::vector<double> values;
    for (int k = 0; k < model.parameterCount(); ++k) values.push_back(k % 2 ? 0.8 : 1e-3 * (k + 1));
    model.setParameters(values);
    quellon::Cplx dz[quellon::kMaxParameters];
    for (double f : {1e-3, 3.0, 1e5}) {
        model.impedance(f);
        model.impedance(f, dz);
        for (int e = 0; e < model.elementCount(); ++e)
            model.elementDerivative(e, f, model.firstParameter(e));
    }
    return 0;
}
