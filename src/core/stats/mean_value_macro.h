// Mean value macros: named settings of the mean value window, kept per file
// family in the "Mean value macro" section of config.ini. The window holds
// the macros of its data set's family in 50 slots; every change rewrites the
// family's blocks of the section at once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/common/status.h"
#include "core/config/macro_sections.h"

namespace quellon {

// name, family, firstPoint, pointsTime, pointsNumber, columnA, columnB,
// columnC, xChoice, yChoice, xName, equation, bottomAxis.
using MeanValueMacro = MeanValueMacroBlock;

// Ranges of the window's controls, which a macro must respect.
constexpr double kMaxSampleTime = 1.0e10;  // |first point| and step, s
constexpr std::size_t kMaxMacroName = 99;
constexpr std::size_t kMaxXName = 49;
constexpr std::size_t kMaxEquation = 249;

// What is out of range in a macro for a data set offering `columns` ("column
// A 57"); nothing when the window can show it.
std::optional<std::string> macroProblem(const MeanValueMacro& macro,
                                        const std::vector<int>& columns);

class MeanValueMacroList {
  public:
    static constexpr int kSlots = kMaxMeanValueMacros;

    MeanValueMacroList(std::string programDir, int family, std::vector<int> columns);

    // Empties the slots and reads the section: each complete block of the
    // family goes into the next slot; a missing X name becomes "Name
    // [unit]". Blocks out of range are not offered: they are kept aside (and
    // written back unchanged by every rewrite), and the returned warning
    // names them.
    std::optional<Message> load();

    const std::array<std::optional<MeanValueMacro>, kSlots>& held() const { return slots_; }
    // Used slots in order.
    std::vector<int> used() const;
    int firstFree() const;  // -1 when all are used
    // The slot of a loaded macro by name, -1 when none.
    int find(const std::string& name) const;
    // Why a macro of this family named `name` is not offered (out of range);
    // nothing when there is no such macro.
    std::optional<std::string> refusedProblem(const std::string& name) const;

    struct Added {
        int slot = -1;  // the slot filled, -1 when nothing was saved
        std::optional<Message> message;
    };
    // Checks the name (empty, taken, or with a character that breaks the
    // section's syntax), fills the first free slot and rewrites the section;
    // a failed rewrite frees the slot again. All slots used: nothing happens.
    Added add(MeanValueMacro macro);
    // Empties a slot and rewrites the section.
    std::optional<Message> remove(int slot);

  private:
    std::optional<Message> rewrite();

    std::string programDir_;
    int family_;
    std::vector<int> columns_;
    std::array<std::optional<MeanValueMacro>, kSlots> slots_;
    std::vector<MeanValueMacro> aside_;
    std::vector<std::string> asideProblems_;
};

}  // namespace quellon
