/*
 * Keeps ten file slots, fourteen plot slots, and the list of occupied file slots in opening order
 * with a selected list position. A file slot is in use when its table identity is nonzero. open
 * hands out identities from a counter that starts at 1 and only grows, so a closed data set's
 * identity is never given out again and slotOfTable no longer finds it. selected_ indexes
 * openList_, not fileSlots; current translates it to a slot index. plotCount changes only in the
 * three plot-slot methods.
 */
#include "core/data/workspace.h"

#include <algorithm>

namespace quellon {

int Workspace::findOpen(std::string_view path) const {
    for (int i = 0; i < kFileSlots; ++i)
        if (!fileSlots[i].isFree() && fileSlots[i].data->path == path) return i;
    return -1;
}

int Workspace::firstFreeSlot() const {
    for (int i = 0; i < kFileSlots; ++i)
        if (fileSlots[i].isFree()) return i;
    return -1;
}

int Workspace::open(std::unique_ptr<DataSet> data) {
    const int slot = firstFreeSlot();
    // A full workspace and a null data set both return -1 with nothing changed.
    if (slot < 0 || !data) return -1;
    fileSlots[slot].table = nextTable_++;
    fileSlots[slot].data = std::move(data);
    openList_.push_back(slot);
    // The new entry is the last in the list, so it becomes selected.
    selected_ = static_cast<int>(openList_.size()) - 1;
    return slot;
}

void Workspace::close(int slot) {
    if (slot < 0 || slot >= kFileSlots || fileSlots[slot].isFree()) return;
    // This sets the identity back to 0, marking the slot free, and destroys the data set it owned.
    fileSlots[slot] = FileSlot{};
    auto it = std::find(openList_.begin(), openList_.end(), slot);
    if (it != openList_.end()) openList_.erase(it);
    // The selection keeps its list position, so the next entry moves into it, and it clamps when
    // the last entry was removed. For example, list [3, 0, 5] with 2 selected becomes [3, 0] with
    // 1 selected after closing slot 5.
    if (openList_.empty())
        selected_ = -1;
    else
        selected_ = std::min(selected_, static_cast<int>(openList_.size()) - 1);
}

void Workspace::selectEntry(int entry) {
    if (entry >= 0 && entry < static_cast<int>(openList_.size())) selected_ = entry;
}

bool Workspace::selectSlot(int slot) {
    auto it = std::find(openList_.begin(), openList_.end(), slot);
    if (it == openList_.end()) return false;
    selected_ = static_cast<int>(it - openList_.begin());
    return true;
}

int Workspace::current() const {
    return selected_ >= 0 && selected_ < static_cast<int>(openList_.size()) ? openList_[selected_]
                                                                            : -1;
}

DataSet* Workspace::dataSet(int slot) {
    return slot >= 0 && slot < kFileSlots ? fileSlots[slot].data.get() : nullptr;
}

const DataSet* Workspace::dataSet(int slot) const {
    return slot >= 0 && slot < kFileSlots ? fileSlots[slot].data.get() : nullptr;
}

int Workspace::slotOfTable(int table) const {
    for (int i = 0; i < kFileSlots; ++i)
        if (table != 0 && fileSlots[i].table == table) return i;
    return -1;
}

int Workspace::firstFreePlotSlot() const {
    for (int i = 0; i < kPlotSlots; ++i)
        if (plotSlots[i].isFree()) return i;
    return -1;
}

void Workspace::takePlotSlot(int index, PlotSlot slot) {
    // An occupied index is refused, and so is a plot identity of 0, which would look free. Only an
    // actual take raises plotCount.
    if (index < 0 || index >= kPlotSlots || !plotSlots[index].isFree() || slot.plot == 0) return;
    plotSlots[index] = std::move(slot);
    ++plotCount;
}

void Workspace::freePlotSlot(int index) {
    // Freeing an already free slot is ignored, so plotCount never drops twice for one slot.
    if (index < 0 || index >= kPlotSlots || plotSlots[index].isFree()) return;
    plotSlots[index] = PlotSlot{};
    --plotCount;
}

void Workspace::freeAllPlotSlots() {
    // All fourteen slots are value-initialized, which makes them free.
    plotSlots = {};
    plotCount = 0;
}

}  // namespace quellon
