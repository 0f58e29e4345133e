// libFuzzer target: the config.ini readers (models and both macro sections)
// on arbitrary bytes, and the model blocks written back from what was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/config/fit_model_list.h"
#include "core/config/macro_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const quellon::ModelList list = quellon::parseModels(bytes, "/nonexistent/quellon");
    for (const quellon::FitModel& m : list.models) {
        quellon::modelBlockLines(m, m.storedPicture);
        quellon::CircuitModel model;
        if (!model.load(m.formula, m.elements)) model.impedance(1.0);
    }
    for (const auto& m : quellon::parseExportMacros(bytes)) quellon::exportMacroLines(m);
    for (const auto& m : quellon::parseMeanValueMacros(bytes)) quellon::meanValueMacroLines(m);
    return 0;
}
