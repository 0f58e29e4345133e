/*
 * Tests the data-file reader and the workspace loader. readDataFile parses a file of a given
 * family into a DataSet, which holds the table, the head fields, the head text and the series
 * list, and it reports progress to an optional sink. loadFile puts a parsed file into a Workspace
 * slot and refuses bad formats, missing files, duplicates and a file arriving when every slot is
 * full. Inputs come from shipped fixtures or from bytes written into a TempDir. Refusal cases also
 * check that nothing is reserved afterwards.
 */
#include "core/formats/loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/family.h"
#include "core/data/series.h"
#include "test_files.h"

using namespace quellon;
using namespace quellon::test;

namespace {
// Records every percentage in call order, so the huge-file test can count the calls and check that
// they never go down.
struct RecordingProgress : ProgressSink {
    std::vector<double> percents;
    void progress(double p) override { percents.push_back(p); }
};
// The message expected by every malformed-input case in the refusal table; only the missing file
// expects a different text.
const Message kBadFormat{"Error!", "Bad file format."};
}  // namespace

// Labels, types and columns are indexed from 1, and cell accessors take the row first, then the
// column. For example, intAt(5, 1) reads the index column of the fifth of the 5 rows.
TEST(Loader, ReadsVantorCorrTableHeadAndSeries) {
    ReadResult r = readDataFile(fixture("vantorcorr/two_cycles.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(r.data) << r.message->text;
    const DataSet& d = *r.data;
    const DataTable& t = d.table;
    ASSERT_EQ(t.columnCount(), 12);
    ASSERT_EQ(t.rowCount(), 5);
    EXPECT_EQ(t.label(1), "index");
    EXPECT_EQ(t.label(10), "ReZx[Ohm*cm2]");
    EXPECT_EQ(t.label(12), "Cycle");
    EXPECT_EQ(t.type(1), CellType::Integer);
    EXPECT_EQ(t.type(2), CellType::Value);
    EXPECT_EQ(t.type(12), CellType::Integer);
    EXPECT_EQ(t.column(5).width, 100);
    EXPECT_EQ(t.intAt(5, 1), 5);
    // Cells compare exactly with float literals, so a value cell holds the float nearest its text.
    EXPECT_EQ(t.valueAt(1, 3), -1.25e-6f);
    EXPECT_EQ(t.valueAt(4, 6), 23.6f);
    EXPECT_EQ(t.intAt(2, 12), 1);  // trailing ';' ignored
    EXPECT_EQ(d.columnHeadLine, 17);

    EXPECT_EQ(d.head.name, "Sample A-17 steel");
    EXPECT_EQ(d.head.idSign, "J. Nowak");
    EXPECT_EQ(d.head.dateTime, "12:03:2024  10:15:00");
    EXPECT_EQ(d.head.environment, "3.5% NaCl");
    EXPECT_EQ(d.head.material, "S235");
    EXPECT_EQ(d.head.referenceElectrode, "SCE");
    EXPECT_EQ(d.head.notes, "aerated, 1 mV/s");
    EXPECT_FLOAT_EQ(d.head.pH, 6.8f);
    EXPECT_FLOAT_EQ(d.head.exposedArea, 0.785f);
    EXPECT_FLOAT_EQ(d.head.temperature, 23.5f);

    // Besides the leading "ALL" entry, a new entry starts each time the series label changes. It
    // carries the 0-based offset of its first row, so "C: 1" appears again at offset 4 after "C:
    // 2" at offset 2.
    const std::vector<SeriesEntry> expected{{"ALL", 0}, {"C: 1", 0}, {"C: 2", 2}, {"C: 1", 4}};
    EXPECT_EQ(seriesEntries(d), expected);
}

// A column head with fewer labels than the family's 12 columns still gives 12 columns, and the
// rest have empty labels. Bad data is read leniently: an empty line becomes a row of zeros and
// unparsable or missing fields read as 0, so the file is not rejected.
TEST(Loader, ShortColumnHeadEmptyAndBadLines) {
    ReadResult r = readDataFile(fixture("vantorcorr/short_head.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(r.data);
    const DataTable& t = r.data->table;
    ASSERT_EQ(t.columnCount(), 12);
    EXPECT_EQ(t.label(3), "I[A]");
    EXPECT_EQ(t.label(4), "");
    EXPECT_EQ(t.label(12), "");
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.intAt(1, 1), 7);
    EXPECT_EQ(t.valueAt(1, 2), 1.5f);
    EXPECT_EQ(t.valueAt(1, 4), 0.0f);  // missing fields read as 0
    EXPECT_EQ(t.intAt(2, 1), 0);       // the empty line is a point
    EXPECT_EQ(t.valueAt(3, 2), 0.0f);  // "x" reads as 0
    EXPECT_EQ(t.valueAt(3, 3), 3.0f);
}

TEST(Loader, RefusalsLeaveNoSlot) {
    TempDir dir;
    const struct {
        std::string path;
        int family;
        Message message;
    } cases[] = {
        {fixture("vantorcorr/wrong_signature.txt"), FILE_VANTORCORR, kBadFormat},
        {fixture("vantorcorr/no_column_head.txt"), FILE_VANTORCORR, kBadFormat},
        {fixture("vantorcorr/two_cycles.txt"), FILE_KELMOD, kBadFormat},  // "VantorCorr" on line 1
        {dir.write("empty.txt", ""), FILE_VANTORCORR, kBadFormat},
        {dir.write("binary.txt", std::string("\0\x01\xff\xfe VantorCorr\0\0", 18)), FILE_VANTORCORR,
         kBadFormat},
        {dir.write("six.txi", "IMP-SKV\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"), FILE_IMP99, kBadFormat},
        {dir.write("dunmar.txt", "DUNMAR\r\nnumber of experiments: 1\r\nno table\r\n"), FILE_DUNMAR,
         kBadFormat},
        {dir.file("missing.txt"), FILE_VANTORCORR, {"Error!", "File does not exist."}},
    };
    // Each case gets a fresh Workspace, so the slot and open-list checks see only that one refused
    // attempt.
    for (const auto& c : cases) {
        Workspace ws;
        LoadResult r = loadFile(ws, c.path, c.family);
        EXPECT_EQ(r.status, LoadStatus::kUnreadable) << c.path;
        EXPECT_EQ(r.slot, -1) << c.path;
        ASSERT_TRUE(r.message) << c.path;
        EXPECT_EQ(*r.message, c.message) << c.path;
        // A refused load reserves nothing: the first free slot is still 0 and the open list is
        // empty.
        EXPECT_EQ(ws.firstFreeSlot(), 0);
        EXPECT_TRUE(ws.openList().empty());
    }
}

// Each text is just the header for its family, so zero rows shows that the reader stops taking
// header lines exactly where the layout ends. The same IMP-SKV header with only six lines is
// refused in the test above.
TEST(Loader, HeaderEndsOfEveryFamily) {
    // Each family's header ends where its layout says; nothing is left for rows.
    TempDir dir;
    const struct {
        int family;
        std::string text;
    } cases[] = {
        {FILE_KELMOD,
         "KELMOD\r\nx\r\nNo;Time;Frequency[Hz];ReZ[Ohm];ImZ[Ohm];ReZ[Ohm*cm2];ImZ[Ohm*cm2];"
         "STATUS\r\n"},
        {FILE_IMP99, "IMP-SKV\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"},
        {FILE_POL99, "pol-skv\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"},
        {FILE_VANTOR0961, "Operator: x\r\nuCell1 [V]\tuCell2 [V]\t\r\n"},
        {FILE_DUNMAR, "DUNMAR\r\nnumber of experiments: 1\r\nskipped\r\nGlobal time;\r\n"},
    };
    for (const auto& c : cases) {
        ReadResult r = readDataFile(dir.write("f.txt", c.text), c.family);
        ASSERT_TRUE(r.data) << c.family;
        EXPECT_EQ(r.data->table.rowCount(), 0) << c.family;
    }
}

TEST(Loader, EndsRightAfterColumnHeadWithZeroRows) {
    Workspace ws;
    LoadResult r = loadFile(ws, fixture("vantorcorr/no_rows.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(r.loaded());
    EXPECT_EQ(ws.dataSet(r.slot)->table.rowCount(), 0);
    // A file ending right after its column head still loads, with one series entry and no rows.
    EXPECT_EQ(seriesEntries(*ws.dataSet(r.slot)).size(), 1u);
}

// Ten loads take slots 0 to 9 in order, and that fills the workspace. Duplicates are recognised by
// path: f3.txt is opened again under the same name.
TEST(Loader, DuplicateAndEleventhFileAreRefused) {
    TempDir dir;
    Workspace ws;
    const std::string body = readBytes(fixture("vantorcorr/two_cycles.txt"));
    for (int i = 0; i < 10; ++i) {
        LoadResult r =
            loadFile(ws, dir.write("f" + std::to_string(i) + ".txt", body), FILE_VANTORCORR);
        ASSERT_TRUE(r.loaded());
        EXPECT_EQ(r.slot, i);
    }
    EXPECT_EQ(ws.filesLoaded, 10);
    // Every slot is full here, yet the result is kAlreadyOpen rather than kNoFreeSlot, so the
    // duplicate check comes before the search for a free slot.
    LoadResult dup = loadFile(ws, dir.file("f3.txt"), FILE_VANTORCORR);
    EXPECT_EQ(dup.status, LoadStatus::kAlreadyOpen);
    EXPECT_EQ(dup.message, (Message{"Error!", "This file is already open."}));
    LoadResult eleventh = loadFile(ws, dir.write("f10.txt", body), FILE_VANTORCORR);
    EXPECT_EQ(eleventh.status, LoadStatus::kNoFreeSlot);
    EXPECT_EQ(eleventh.message, (Message{"Error!", "Too many open files."}));

    // Closing slot 3 frees it for the next file, whose list entry goes last.
    ws.close(3);
    // The freed slot 3 is the one reused. Its entry is appended to the end of the open list, and
    // it becomes the current data set.
    LoadResult again = loadFile(ws, dir.file("f10.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(again.loaded());
    EXPECT_EQ(again.slot, 3);
    EXPECT_EQ(ws.openList().back(), 3);
    EXPECT_EQ(ws.current(), 3);
}

// The name line is cut to kHeadLineMax characters, and the name keeps what follows the
// 30-character key field "  name" plus padding. The whole head text is capped at kHeadTextMax.
// About 6 MB of rows make progress frequency measurable: it must be reported roughly per percent,
// never decrease and never pass 100.
TEST(Loader, HugeLinesLongHeadersAndProgress) {
    TempDir dir;
    std::string text =
        "VantorCorr\r\n  name                        " + std::string(500, 'n') + "\r\n";
    for (int i = 0; i < 3000; ++i)
        text += std::string(199, 'h') + "\r\n";  // > 500,000 characters of head
    // A column head with only two labels still gives the family's 12 columns.
    text += "index;time[s];\r\n";
    for (int i = 0; i < 20000; ++i) text += "1;2;3;4;5;6;7;8;9;10;11;12\r\n";
    // The last row's first field has 100000 digits; it saturates to 2147483647 instead of
    // wrapping, and the row still counts (20001 rows).
    text += std::string(100000, '7') + ";" + std::string(100000, '1') + "\r\n";
    RecordingProgress progress;
    ReadResult r = readDataFile(dir.write("big.txt", text), FILE_VANTORCORR, &progress);
    ASSERT_TRUE(r.data);
    EXPECT_EQ(r.data->table.rowCount(), 20001);
    EXPECT_EQ(r.data->table.intAt(20001, 1), 2147483647);
    EXPECT_EQ(r.data->headText.size(), kHeadTextMax);
    EXPECT_EQ(r.data->head.name.size(), kHeadLineMax - 30);  // the line was cut to 200 characters
    EXPECT_EQ(r.data->table.intAt(20000, 12), 12);
    ASSERT_GE(progress.percents.size(), 50u);
    EXPECT_LE(progress.percents.size(), 110u);  // about once per percent, not once per line
    for (std::size_t i = 1; i < progress.percents.size(); ++i)
        EXPECT_GE(progress.percents[i], progress.percents[i - 1]);
    EXPECT_LE(progress.percents.back(), 100.0);
}

// LF-only line ends are accepted, and a last line without a line end ("2;3") is still a row.
TEST(Loader, LineEndsLfOnlyAndNoFinalLineEnd) {
    TempDir dir;
    ReadResult r =
        readDataFile(dir.write("lf.txt", "VantorCorr\nindex;time[s];\n1;2\n2;3"), FILE_VANTORCORR);
    ASSERT_TRUE(r.data);
    ASSERT_EQ(r.data->table.rowCount(), 2);
    EXPECT_EQ(r.data->table.valueAt(2, 2), 3.0f);
}
