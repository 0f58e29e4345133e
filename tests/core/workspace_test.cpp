/*
 * Tests the Workspace bookkeeping for open file slots, current selection, table identities and
 * plot slots. It also covers how seriesEntries splits a data set into selectable entries per
 * family, and which menu actions familyMenuState enables for each family.
 */
#include "core/data/workspace.h"

#include <gtest/gtest.h>

#include "core/data/family.h"
#include "core/data/series.h"

using namespace quellon;

namespace {
// The family defaults to VantorCorr because the workspace tests only need a path to identify the
// entry.
std::unique_ptr<DataSet> dataSet(const std::string& path, int family = FILE_VANTORCORR) {
    auto d = std::make_unique<DataSet>();
    d->path = path;
    d->family = family;
    return d;
}
}  // namespace

TEST(Workspace, SlotsListOrderAndSelectionAfterClose) {
    Workspace ws;
    EXPECT_EQ(ws.current(), -1);
    // Each open takes the lowest free slot and becomes current, so four opens fill slots 0 to 3
    // and leave slot 3 selected.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ws.open(dataSet("f" + std::to_string(i))), i);
    EXPECT_EQ(ws.current(), 3);
    EXPECT_EQ(ws.findOpen("f2"), 2);

    ws.selectSlot(1);
    ws.close(1);  // the entry that moved into its place becomes selected
    EXPECT_EQ(ws.current(), 2);
    EXPECT_EQ(ws.findOpen("f1"), -1);
    // The reopened file takes freed slot 1 but joins the end of openList, which keeps opening
    // order rather than slot order.
    EXPECT_EQ(ws.open(dataSet("g")), 1);
    EXPECT_EQ((std::vector<int>{0, 2, 3, 1}), ws.openList());

    // selectEntry picks by list position. Position 3 of {0, 2, 3, 1} is slot 1, so close(1) below
    // closes the last entry.
    ws.selectEntry(3);
    ws.close(1);  // last entry closed: the new last one is selected
    EXPECT_EQ(ws.current(), 3);
    ws.close(0);
    ws.close(2);
    ws.close(3);
    EXPECT_EQ(ws.current(), -1);
    EXPECT_TRUE(ws.openList().empty());
}

TEST(Workspace, TableIdentityIsNotReusedAfterClose) {
    Workspace ws;
    ws.open(dataSet("a"));
    // Table identities are compared, not slot numbers, because the new file lands in the same slot
    // 0.
    const int first = ws.fileSlots[0].table;
    ws.close(0);
    ws.open(dataSet("b"));
    EXPECT_NE(ws.fileSlots[0].table,
              first);  // a curve of the closed file never points at the new one
    EXPECT_EQ(ws.slotOfTable(first), -1);
    EXPECT_EQ(ws.slotOfTable(ws.fileSlots[0].table), 0);
}

TEST(Workspace, PlotSlotBookkeeping) {
    Workspace ws;
    // Filling every slot returns 0, 1, 2 and so on in order. After that firstFreePlotSlot reports
    // -1.
    for (int i = 0; i < Workspace::kPlotSlots; ++i) {
        const int s = ws.firstFreePlotSlot();
        ASSERT_EQ(s, i);
        ws.takePlotSlot(s, PlotSlot{100 + i, 1, 1, 101, 102, 0, "ALL"});
    }
    EXPECT_EQ(ws.plotCount, 14);
    EXPECT_EQ(ws.firstFreePlotSlot(), -1);
    ws.freePlotSlot(5);
    ws.freePlotSlot(5);  // freeing twice counts once
    EXPECT_EQ(ws.plotCount, 13);
    // The lowest free slot is returned, so the single freed slot 5 is found again.
    EXPECT_EQ(ws.firstFreePlotSlot(), 5);
    ws.freeAllPlotSlots();
    EXPECT_EQ(ws.plotCount, 0);
}

TEST(Series, RulesPerFamily) {
    DataSet imp;
    imp.family = FILE_IMP99;
    for (int c = 0; c < 4; ++c) imp.table.addColumn("x", CellType::Value);
    imp.table.appendRows(3);
    // With no series column, an IMP99 set gets "ALL" plus one "C: 0" entry, both starting at row
    // 0.
    EXPECT_EQ(seriesEntries(imp), (std::vector<SeriesEntry>{{"ALL", 0}, {"C: 0", 0}}));

    DataSet same;
    same.family = FILE_POL99;
    for (int c = 0; c < 5; ++c) same.table.addColumn("x", CellType::Integer);
    same.table.appendRows(4);
    for (int r = 1; r <= 4; ++r) same.table.setInt(r, 5, 7);
    // All four rows hold 7 in column 5, giving a single "C: 7" entry.
    EXPECT_EQ(seriesEntries(same), (std::vector<SeriesEntry>{{"ALL", 0}, {"C: 7", 0}}));

    // DUNMAR: a new entry only when the repetition changes, labelled with the step of that row.
    DataSet dun;
    dun.family = FILE_DUNMAR;
    for (int c = 0; c < 25; ++c) dun.table.addColumn("x", CellType::Integer);
    dun.table.appendRows(5);
    // The repetition in column 4 changes at rows 3 and 5. Each new entry takes the step from
    // column 5 of that row (1 and 4) and starts at that 0-based row (2 and 4).
    const int rep[] = {1, 1, 2, 2, 1}, step[] = {1, 2, 1, 3, 4};
    for (int r = 1; r <= 5; ++r) {
        dun.table.setInt(r, 4, rep[r - 1]);
        dun.table.setInt(r, 5, step[r - 1]);
    }
    EXPECT_EQ(seriesEntries(dun),
              (std::vector<SeriesEntry>{
                  {"ALL", 0}, {"R: 1  S: 1", 0}, {"R: 2  S: 1", 2}, {"R: 1  S: 4", 4}}));
}

TEST(FamilyMenu, EnablingTable) {
    EXPECT_FALSE(familyMenuState(FILE_VANTORCORR).exportVantorCorr);
    EXPECT_TRUE(familyMenuState(FILE_KELMOD).exportImp99);
    EXPECT_FALSE(familyMenuState(FILE_KELMOD).exportPol99);
    EXPECT_TRUE(familyMenuState(FILE_IMP99).exportKelmod);
    EXPECT_FALSE(familyMenuState(FILE_IMP99).exportVantor99);
    EXPECT_TRUE(familyMenuState(FILE_VANTOR0961).cyclicCharge);
    EXPECT_FALSE(familyMenuState(FILE_VANTOR0961).tafel);
    EXPECT_TRUE(familyMenuState(FILE_DUNMAR).exportPol99);
    EXPECT_FALSE(familyMenuState(FILE_POL99).fitting);
    EXPECT_TRUE(familyMenuState(FILE_POL99).mean);
    // A lowercase key resolves to its family, while the key "VantorCorr" yields no value.
    EXPECT_EQ(familyFromKey("vantor0961"), FILE_VANTOR0961);
    EXPECT_FALSE(familyFromKey("VantorCorr").has_value());
}
