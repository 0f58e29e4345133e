// The open-file slots, the list of open files and the plot slots of one run.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/data_set.h"

namespace quellon {

struct FileSlot {
    int table = 0;  // identity of the loaded data set; 0 = free slot
    std::unique_ptr<DataSet> data;
    bool isFree() const { return table == 0; }
};

struct PlotSlot {
    int plot = 0;   // identity of the drawn curve; 0 = free slot
    int yAxis = 0;  // 1 = Y1 (left), 2 = Y2 (right)
    int table = 0;  // `FileSlot::table` of the data set the curve comes from
    int xQuantity = 0;
    int yQuantity = 0;
    int seriesStart = 0;
    std::string seriesLabel;
    bool isFree() const { return plot == 0; }
};

class Workspace {
  public:
    static constexpr int kFileSlots = 10;
    static constexpr int kPlotSlots = 14;

    std::array<FileSlot, kFileSlots> fileSlots;
    std::array<PlotSlot, kPlotSlots> plotSlots;
    int plotCount = 0;
    int filesLoaded = 0;  // successful loads in this run

    // Slot holding the file of this path, -1 when none.
    int findOpen(std::string_view path) const;
    int firstFreeSlot() const;
    // Puts a loaded data set into the first free slot, appends it to the list
    // of open files and selects it. Returns the slot, -1 when all are in use.
    int open(std::unique_ptr<DataSet> data);
    // Releases the slot and its list entry; the entry now at the same list
    // position (or the last one) becomes selected.
    void close(int slot);

    // The list of open files in opening order (slot indices) and its selection.
    const std::vector<int>& openList() const { return openList_; }
    int selectedEntry() const { return selected_; }
    void selectEntry(int entry);
    bool selectSlot(int slot);
    // Slot of the current data set, -1 when no file is open.
    int current() const;
    DataSet* dataSet(int slot);
    const DataSet* dataSet(int slot) const;
    DataSet* currentDataSet() { return dataSet(current()); }
    // Slot whose data set has this table identity, -1 when it is closed.
    int slotOfTable(int table) const;

    // First free plot slot, -1 when all 14 are used.
    int firstFreePlotSlot() const;
    void takePlotSlot(int index, PlotSlot slot);
    void freePlotSlot(int index);
    void freeAllPlotSlots();

  private:
    std::vector<int> openList_;
    int selected_ = -1;
    int nextTable_ = 1;
};

}  // namespace quellon
