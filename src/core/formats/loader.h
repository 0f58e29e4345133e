// The common loader of all file families.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/common/status.h"
#include "core/common/text.h"
#include "core/data/data_set.h"
#include "core/data/workspace.h"

namespace quellon {

// Header lines are cut to this many characters in the head text, and the
// head text holds at most kHeadTextMax characters.
constexpr std::size_t kHeadLineMax = 200;
constexpr std::size_t kHeadTextMax = 500000;

struct ReadResult {
    std::unique_ptr<DataSet> data;   // null when refused
    std::optional<Message> message;  // why it was refused
};

// Reads a file of the given family into a new data set (no slot involved).
// Only regular files are read; the first line is checked before the rest is
// read; the file and its table together may take at most `budget` bytes.
ReadResult readDataFile(const std::string& path, int family, ProgressSink* progress = nullptr,
                        std::uint64_t budget = memoryBudget());
// The same for the bytes of a file already in memory.
ReadResult readDataBytes(std::string_view bytes, const std::string& path, int family,
                         ProgressSink* progress = nullptr, std::uint64_t budget = memoryBudget());

// How opening a file into the workspace ended.
enum class LoadStatus {
    kLoaded,       // the data set is in `slot`, selected in the list
    kAlreadyOpen,  // the path is open in a slot already; nothing changed
    kNoFreeSlot,   // every slot holds a file; nothing changed
    kUnreadable,   // the file could not be read (the message says why); nothing changed
};

struct LoadResult {
    LoadStatus status = LoadStatus::kUnreadable;
    int slot = -1;                   // the slot of a loaded file, else -1
    std::optional<Message> message;  // what the user is told, if anything
    bool loaded() const { return status == LoadStatus::kLoaded; }
};

// The refusal of a path that is already open or of a file beyond the last
// free slot, before anything is read; nothing when the file may be opened.
std::optional<LoadResult> slotRefusal(const Workspace& workspace, const std::string& path);

// Refuses a path that is already open and an eleventh file, then reads the
// file and puts it into the first free slot, selected in the list.
LoadResult loadFile(Workspace& workspace, const std::string& path, int family,
                    ProgressSink* progress = nullptr);

}  // namespace quellon
