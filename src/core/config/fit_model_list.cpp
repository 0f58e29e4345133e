/*
 * Reads and edits the model blocks of config.ini's "Fitting models" section. parseModels walks the
 * lines with a small state machine and turns each complete block into a FitModel with its formula,
 * picture and elements. modelBlockLines is its inverse and also serves defaultConfigText.
 * appendModel and deleteModel never edit in place: they copy the whole file line by line with one
 * block added or left out, then hand the text to replaceConfig. deleteModel finds its target by
 * index into a fresh readModels result.
 */
#include "core/config/fit_model_list.h"

#include <cstdio>
#include <filesystem>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/config/config_file.h"
#include "core/config/program_dir.h"

namespace quellon {

namespace {

// Drops the two-space indent of the formula and picture lines; a line of two characters or fewer
// gives an empty text.
std::string_view fromThird(std::string_view line) {
    return line.size() > 2 ? line.substr(2) : std::string_view{};
}

// The field up to the next ';' (or the rest), moving `rest` past it.
std::string_view field(std::string_view& rest, bool last = false) {
    // With `last`, the whole rest is the field, ';' included, so "S/cm2;x" read last stays one
    // unit.
    if (last) {
        const std::string_view f = rest;
        rest = {};
        return f;
    }
    // With no ';' left, the field is the rest and `rest` becomes empty, so any later fields read
    // as empty.
    const std::size_t semi = rest.find(';');
    const std::string_view f = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    return f;
}

// An element line "  <type>:<fields>"; false for an unknown type.
bool parseElement(std::string_view line, CircuitElement& e) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    // The type is the one character before the first ':', which skips the indent: "  R:Rs;..."
    // gives 'R'. A colon at position 0 has no character before it, hence the rejection above.
    e.type = line[colon - 1];
    std::string_view rest = line.substr(colon + 1);
    const int count = elementParameterCount(e.type);
    if (count == 0) return false;
    e.name1 = std::string(field(rest));
    e.value1 = parseDoublePrefix(field(rest));
    // A one-parameter element ends at its unit. For two parameters the second unit takes
    // everything left, e.g. the trailing " " in "...;N1;1.000000e+00; ".
    e.unit1 = std::string(field(rest, count == 1));
    if (count == 2) {
        e.name2 = std::string(field(rest));
        e.value2 = parseDoublePrefix(field(rest));
        e.unit2 = std::string(field(rest, true));
    }
    return true;
}

}  // namespace

int FitModel::parameterCount() const {
    int n = 0;
    for (const CircuitElement& e : elements) n += elementParameterCount(e.type);
    return n;
}

ModelList parseModels(std::string_view configBytes, const std::string& programDir) {
    ModelList out;
    LineCursor cursor(configBytes);
    std::string_view line;
    bool reading = false;
    bool open = false;
    int lineInBlock = 0;
    FitModel block;
    while (cursor.next(line)) {
        // The section's end line also closes any open block without keeping it.
        if (line.find("End fitting models") != std::string_view::npos) {
            reading = false;
            open = false;
            continue;
        }
        if (line.find("Fitting models") != std::string_view::npos) {
            reading = true;
            continue;
        }
        if (!reading) continue;
        // "End model" counts only inside an open block. At the thirtieth model reading stops, so
        // later blocks are ignored unless another "Fitting models" line turns it back on.
        if (open && line.find("End model") != std::string_view::npos) {
            out.models.push_back(std::move(block));
            open = false;
            if (static_cast<int>(out.models.size()) == kMaxModels) reading = false;
            continue;
        }
        // A "Model:" line starts a fresh block even when one is open, and the unfinished one is
        // dropped. The name is everything after the first ':'.
        if (line.find("Model:") != std::string_view::npos) {
            block = FitModel{};
            block.name = std::string(line.substr(line.find(':') + 1));
            open = true;
            lineInBlock = 0;
            continue;
        }
        if (!open) continue;
        ++lineInBlock;
        if (lineInBlock == 1) {
            block.formula = std::string(fromThird(line));
        } else if (lineInBlock == 2) {
            block.storedPicture = std::string(fromThird(line));
            // A refused picture path leaves `picture` empty and adds a warning, but the model is
            // still kept.
            PicturePath p = storedPicturePath(programDir, block.storedPicture, block.name);
            if (p.ok())
                block.picture = std::move(p.path);
            else
                out.warnings.push_back(*p.message);
        } else {
            CircuitElement e;
            // An unknown element, or one more after kMaxElements, closes the block without keeping
            // it; its remaining lines are ignored until the next "Model:" line. A block may hold
            // exactly kMaxElements elements.
            if (!parseElement(line, e) || block.elementCount() == kMaxElements) {
                open = false;  // a bad block is skipped
                continue;
            }
            block.elements.push_back(std::move(e));
        }
    }
    return out;
}

// An unreadable file gives an empty list with no warnings.
ModelList readModels(const std::string& programDir) {
    const auto bytes = readConfig(programDir);
    if (!bytes) return {};
    return parseModels(*bytes, programDir);
}

// The layout matches what parseModels expects: the "Model:" line, formula and picture as inner
// lines one and two, then one element line each. The second name, value and unit appear only for
// two-parameter types.
std::vector<std::string> modelBlockLines(const FitModel& model, std::string_view storedPicture) {
    std::vector<std::string> lines;
    lines.push_back(" Model:" + model.name);
    lines.push_back("  " + model.formula);
    lines.push_back("  " + std::string(storedPicture));
    for (const CircuitElement& e : model.elements) {
        std::string line = "  ";
        line += e.type;
        line += ':' + e.name1 + ';';
        appendE(line, e.value1);
        line += ';' + e.unit1;
        if (elementParameterCount(e.type) == 2) {
            line += ';' + e.name2 + ';';
            appendE(line, e.value2);
            line += ';' + e.unit2;
        }
        lines.push_back(std::move(line));
    }
    lines.push_back(" End model");
    return lines;
}

// The checks run before the file is read: the picture path built from the name, the model's own
// picture lying inside Models, then the formula. The first failure becomes the message and done
// stays false.
ConfigEdit appendModel(const std::string& programDir, const FitModel& model) {
    ConfigEdit out;
    const PicturePath byName = modelPicturePath(programDir, model.name);
    if (!byName.ok()) {
        out.message = byName.message;
        return out;
    }
    const std::optional<std::string> stored = storedPictureForm(programDir, model.picture);
    if (!stored) {
        out.message =
            Message{"Warning", "The picture of model \"" + model.name +
                                   "\" must lie in the folder Models. The model was not saved."};
        return out;
    }
    if (FormulaCheck check = checkFormula(model.formula); !check.ok()) {
        out.message = check.message;
        return out;
    }
    const auto bytes = readConfig(programDir);
    // An unreadable config gives done false with no message.
    if (!bytes) return out;
    std::string text;
    LineCursor cursor(*bytes);
    std::string_view line;
    bool written = false;
    while (cursor.next(line)) {
        // The block goes before the first line holding "End fitting models" in any case. Without
        // such a line nothing is written and done stays false.
        if (!written && containsNoCase(line, "End fitting models")) {
            for (const std::string& l : modelBlockLines(model, *stored)) putLine(text, l);
            written = true;
        }
        putLine(text, line);
    }
    out.done = written && replaceConfig(programDir, text);
    return out;
}

ConfigEdit deleteModel(const std::string& programDir, int index) {
    ConfigEdit out;
    // The index counts the models parseModels returned, so skipped bad blocks do not count.
    const ModelList list = readModels(programDir);
    if (index < 0 || index >= static_cast<int>(list.models.size())) return out;
    const FitModel& model = list.models[static_cast<std::size_t>(index)];
    const std::string key = "Model:" + model.name;
    const auto bytes = readConfig(programDir);
    if (!bytes) return out;
    std::string text;
    LineCursor cursor(*bytes);
    std::string_view line;
    bool inModels = false;
    bool dropping = false;
    bool dropped = false;
    while (cursor.next(line)) {
        if (dropping) {
            if (line.find("End model") != std::string_view::npos) dropping = false;
            continue;
        }
        if (line.find("End fitting models") != std::string_view::npos)
            inModels = false;
        else if (line.find("Fitting models") != std::string_view::npos)
            inModels = true;
        // Any line in the section that ends with the key starts a drop running through the next
        // "End model" line. Every match is dropped, so two models with the same name both go.
        if (inModels && line.size() >= key.size() && line.substr(line.size() - key.size()) == key) {
            dropping = dropped = true;
            continue;
        }
        putLine(text, line);
    }
    if (!dropped || !replaceConfig(programDir, text)) return out;
    out.done = true;
    // The picture is deleted only after the new file is written and only when it lies inside
    // Models; a failed delete is ignored. Otherwise the message is the one storedPicturePath gives
    // for the stored path.
    if (insideModelsFolder(programDir, model.picture)) {
        std::error_code ec;
        std::filesystem::remove(model.picture, ec);
    } else {
        out.message = storedPicturePath(programDir, model.storedPicture, model.name).message;
    }
    return out;
}

}  // namespace quellon
