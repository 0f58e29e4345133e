/*
 * Holds the mean value macros of one file family for the window. load reads config.ini, checks
 * each block of the family with macroProblem, and splits the blocks into the 50 offered slots and
 * an aside list of refused or surplus blocks. Each aside block has its reason at the same index in
 * asideProblems_. add and remove change a slot first and then call rewrite, which writes the used
 * slots and every aside block. When the rewrite fails, the slot is set back, so the slots keep
 * matching the file.
 */
#include "core/stats/mean_value_macro.h"

#include <algorithm>
#include <cmath>

#include "core/common/number.h"
#include "core/config/config_file.h"
#include "core/stats/mean_value.h"

namespace quellon {

namespace {

// Returned by rewrite when the section rewrite fails without a message of its own.
const Message kNotSaved{"Error", "Macro was not saved"};

// A time passes when it is finite and within ±kMaxSampleTime. A step must also not be negative,
// but a first point may be: -5.0 passes as a first point and fails as a step.
bool validTime(double v, bool step) {
    return std::isfinite(v) && std::fabs(v) <= kMaxSampleTime && (!step || v >= 0.0);
}

}  // namespace

std::optional<std::string> macroProblem(const MeanValueMacro& m, const std::vector<int>& columns) {
    // Every problem is collected rather than stopping at the first, so one text names them all,
    // joined by ", ". For example, an empty name with 0 points gives "no name, number of points
    // 0".
    std::vector<std::string> problems;
    if (m.name.empty()) problems.push_back("no name");
    if (m.name.size() > kMaxMacroName) problems.push_back("name longer than 99 characters");
    if (!validTime(m.firstPoint, false)) problems.push_back("first point time");
    if (!validTime(m.pointsTime, true)) problems.push_back("time between points");
    if (m.pointsNumber < 1) problems.push_back(formatC("number of points %d", m.pointsNumber));
    const std::pair<const char*, int> abc[] = {
        {"A", m.columnA}, {"B", m.columnB}, {"C", m.columnC}};
    for (const auto& [letter, column] : abc)
        if (std::find(columns.begin(), columns.end(), column) == columns.end())
            problems.push_back(formatC("column %s %d", letter, column));
    if (!isXChoice(m.xChoice)) problems.push_back(formatC("X choice %d", m.xChoice));
    if (m.yChoice != Y_CHOICE_DEVIATION) problems.push_back(formatC("Y choice %d", m.yChoice));
    if (m.bottomAxis < 1 || m.bottomAxis > 3)
        problems.push_back(formatC("graph axis %d", m.bottomAxis));
    if (m.xName.size() > kMaxXName) problems.push_back("X name longer than 49 characters");
    if (m.xChoice == X_CHOICE_EQUATION && m.equation.size() > kMaxEquation)
        problems.push_back("equation longer than 249 characters");
    if (problems.empty()) return std::nullopt;
    std::string text;
    for (const std::string& p : problems) text += (text.empty() ? "" : ", ") + p;
    return text;
}

MeanValueMacroList::MeanValueMacroList(std::string programDir, int family, std::vector<int> columns)
    : programDir_(std::move(programDir)), family_(family), columns_(std::move(columns)) {}

std::optional<Message> MeanValueMacroList::load() {
    // Everything from an earlier load is dropped first, so loading twice does not duplicate
    // blocks.
    slots_ = {};
    aside_.clear();
    asideProblems_.clear();
    const std::optional<std::string> bytes = readConfig(programDir_);
    // With no readable config.ini the slots stay empty and there is nothing to warn about.
    if (!bytes) return std::nullopt;
    std::string refused;
    std::size_t next = 0;
    for (MeanValueMacro& m : parseMeanValueMacros(*bytes)) {
        // Blocks of other families are neither offered nor kept aside.
        if (m.family != family_) continue;
        if (auto problem = macroProblem(m, columns_)) {
            refused += formatC("\n\"%s\": %s", m.name.c_str(), problem->c_str());
            asideProblems_.push_back(*problem);
            aside_.push_back(std::move(m));
            continue;
        }
        // Valid blocks beyond the last slot are kept aside with their own reason, but the returned
        // warning does not name them, since it lists only blocks with a range problem.
        if (next >= slots_.size()) {  // beyond the slots: kept, not offered
            asideProblems_.push_back("more than 50 macros");
            aside_.push_back(std::move(m));
            continue;
        }
        if (m.xName.empty()) m.xName = std::string(kXNamePlaceholder);
        slots_[next++] = std::move(m);
    }
    if (refused.empty()) return std::nullopt;
    return Message{"Warning",
                   "These mean value macros of config.ini hold values out of range and are not "
                   "offered; config.ini keeps them as they are:" +
                       refused};
}

std::vector<int> MeanValueMacroList::used() const {
    std::vector<int> out;
    for (int i = 0; i < kSlots; ++i)
        if (slots_[static_cast<std::size_t>(i)]) out.push_back(i);
    return out;
}

int MeanValueMacroList::firstFree() const {
    for (int i = 0; i < kSlots; ++i)
        if (!slots_[static_cast<std::size_t>(i)]) return i;
    return -1;
}

int MeanValueMacroList::find(const std::string& name) const {
    for (int i = 0; i < kSlots; ++i)
        if (slots_[static_cast<std::size_t>(i)] &&
            slots_[static_cast<std::size_t>(i)]->name == name)
            return i;
    return -1;
}

std::optional<std::string> MeanValueMacroList::refusedProblem(const std::string& name) const {
    for (std::size_t i = 0; i < aside_.size(); ++i)
        if (aside_[i].name == name) return asideProblems_[i];
    return std::nullopt;
}

MeanValueMacroList::Added MeanValueMacroList::add(MeanValueMacro macro) {
    Added out;
    // A long name is cut to 99 characters before the checks, so the taken check compares the cut
    // name.
    if (macro.name.size() > kMaxMacroName) macro.name.resize(kMaxMacroName);
    if (macro.name.empty()) {
        out.message = Message{"Error.", "Enter the name."};
        return out;
    }
    // A name also counts as taken when an aside block uses it, so a new macro cannot share a name
    // with a refused block that config.ini still holds.
    const bool taken = find(macro.name) >= 0 ||
                       std::any_of(aside_.begin(), aside_.end(),
                                   [&](const MeanValueMacro& m) { return m.name == macro.name; });
    if (taken) {
        out.message = Message{"Error.", formatC("\"%s\" name already exists", macro.name.c_str())};
        return out;
    }
    // The name is written between double quotes and ended by ';' on its own line.
    if (macro.name.find_first_of("\";\r\n") != std::string::npos) {
        out.message = Message{"Error.", "A macro name may not contain \" or ;."};
        return out;
    }
    const int slot = firstFree();
    // With all slots used, out keeps slot -1 and no message.
    if (slot < 0) return out;
    macro.family = family_;
    slots_[static_cast<std::size_t>(slot)] = std::move(macro);
    // The rewrite includes the new macro. On failure the slot is emptied again and the rewrite's
    // message is returned.
    if (auto failed = rewrite()) {
        slots_[static_cast<std::size_t>(slot)].reset();
        out.message = std::move(failed);
        return out;
    }
    out.slot = slot;
    return out;
}

std::optional<Message> MeanValueMacroList::remove(int slot) {
    // A slot out of range or already empty is ignored without a message.
    if (slot < 0 || slot >= kSlots || !slots_[static_cast<std::size_t>(slot)]) return std::nullopt;
    // The macro is kept so that a failed rewrite can put it back in the same slot.
    std::optional<MeanValueMacro> removed = std::move(slots_[static_cast<std::size_t>(slot)]);
    slots_[static_cast<std::size_t>(slot)].reset();
    if (rewrite()) {
        slots_[static_cast<std::size_t>(slot)] = std::move(removed);
        return Message{"Error", "Macro was not deleted"};
    }
    return std::nullopt;
}

std::optional<Message> MeanValueMacroList::rewrite() {
    std::vector<MeanValueMacroBlock> macros;
    // Used slots go first in slot order, then the aside blocks unchanged, so refused and surplus
    // blocks survive every rewrite.
    for (const auto& m : slots_)
        if (m) macros.push_back(*m);
    macros.insert(macros.end(), aside_.begin(), aside_.end());
    const SectionRewrite r = rewriteMeanValueSection(programDir_, family_, macros);
    if (r.done) return std::nullopt;
    return r.message.value_or(kNotSaved);
}

}  // namespace quellon
