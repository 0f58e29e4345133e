/*
 * Checks saveFile, which writes an edited data set by copying the header of its source file and
 * writing the table after it, using load to read the result back. The tests cover round trips in
 * three file families, saving in place against saving to another path, failures that must leave
 * the source unchanged, and the save-as dialog settings of each family.
 */
#include "core/formats/save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/data/family.h"
#include "core/formats/loader.h"
#include "test_files.h"

using namespace quellon;
using namespace quellon::test;

namespace {

// Text cells must match exactly, numbers within a tolerance; labels are compared per column, types
// are not.
void expectSameTables(const DataTable& a, const DataTable& b) {
    ASSERT_EQ(a.rowCount(), b.rowCount());
    ASSERT_EQ(a.columnCount(), b.columnCount());
    for (int c = 1; c <= a.columnCount(); ++c) {
        EXPECT_EQ(a.label(c), b.label(c));
        for (int r = 1; r <= a.rowCount(); ++r) {
            if (a.type(c) == CellType::Text) {
                EXPECT_EQ(a.textAt(r, c), b.textAt(r, c));
            } else {
                // "%f" keeps six decimals, "%e" seven digits: compare at that precision.
                const float x = a.valueAt(r, c), y = b.valueAt(r, c);
                // The bound grows with the value: for 42.25 it is 1e-6 + 42.25 * 2e-6, about
                // 8.55e-5.
                EXPECT_NEAR(x, y, 1e-6f + std::abs(x) * 2e-6f) << "row " << r << " column " << c;
            }
        }
    }
}

}  // namespace

TEST(Save, EditedDataRoundTripsInEveryLayout) {
    const struct {
        const char* fixture;
        int family;
    } cases[] = {
        {"vantorcorr/two_cycles.txt", FILE_VANTORCORR},
        {"kelmod/spectrum.txt", FILE_KELMOD},
        {"dunmar/two_repeats.txt", FILE_DUNMAR},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string source = dir.write("source.txt", readBytes(fixture(c.fixture)));
        auto d = load(source, c.family);
        ASSERT_TRUE(d);
        // Deleting row 1 and setting row 1, column 3 makes the table differ from the source, so
        // the round trip shows that the edit was written and not merely a copy.
        d->table.deleteRows(1, 1);
        d->table.setValue(1, 3, 42.25f);
        const std::string target = dir.file("saved.txt");
        SaveResult r = saveFile(*d, source, target);
        ASSERT_TRUE(r.ok) << c.fixture;
        EXPECT_EQ(readBytes(source), readBytes(fixture(c.fixture)));  // the source is untouched
        auto back = load(target, c.family);
        ASSERT_TRUE(back);
        expectSameTables(d->table, back->table);
        // The header is copied from the source, so the header lines read back must equal those
        // loaded.
        EXPECT_EQ(back->head, d->head);
        EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    }
}

TEST(Save, InPlaceReplacesOnlyTheOwnFile) {
    TempDir dir;
    const std::string source =
        dir.write("run.txt", readBytes(fixture("vantorcorr/two_cycles.txt")));
    auto d = load(source, FILE_VANTORCORR);
    ASSERT_TRUE(d);
    d->table.deleteRows(5, 1);

    // A name that merely contains the source's path is another file.
    const std::string bak = source + ".bak";
    // Saving to "run.txt.bak" creates a new four-row file while run.txt keeps its five rows.
    ASSERT_TRUE(saveFile(*d, source, bak).ok);
    EXPECT_EQ(load(bak, FILE_VANTORCORR)->table.rowCount(), 4);
    EXPECT_EQ(load(source, FILE_VANTORCORR)->table.rowCount(), 5);

    // The same file under another spelling of its path is saved in place.
    const std::string spelled = dir.path().string() + "/./run.txt";
    // isSameFile compares the files, not the strings, so the "/./" spelling is recognised as the
    // source and the save replaces it.
    ASSERT_TRUE(isSameFile(spelled, source));
    ASSERT_TRUE(saveFile(*d, source, spelled).ok);
    EXPECT_EQ(load(source, FILE_VANTORCORR)->table.rowCount(), 4);
    EXPECT_FALSE(std::filesystem::exists(source + ".tmp"));
}

TEST(Save, FailuresLeaveTheSourceByteForByte) {
    TempDir dir;
    const std::string original = readBytes(fixture("vantorcorr/two_cycles.txt"));
    const std::string source = dir.write("run.txt", original);
    auto d = load(source, FILE_VANTORCORR);
    ASSERT_TRUE(d);

    // The source was cut short after loading: the header copy cannot reach the column-head line.
    dir.write("run.txt", original.substr(0, original.find("index;")));
    SaveResult cut = saveFile(*d, source, source);
    EXPECT_FALSE(cut.ok);
    ASSERT_TRUE(cut.message);
    EXPECT_EQ(cut.message->title, "Error.");
    EXPECT_EQ(readBytes(source), original.substr(0, original.find("index;")));
    EXPECT_FALSE(std::filesystem::exists(source + ".tmp"));

    dir.write("run.txt", original);
    // A missing source gives a read error and a target in a missing folder a write error; neither
    // touches run.txt.
    EXPECT_EQ(saveFile(*d, dir.file("gone.txt"), dir.file("x.txt")).message,
              (Message{"Error.", "Can't read from file."}));
    EXPECT_EQ(saveFile(*d, source, dir.file("no/dir/x.txt")).message,
              (Message{"Error.", "Can't write to file."}));
    EXPECT_EQ(readBytes(source), original);

    // DUNMAR: the header ends at "RESULTS TABLE:"; a file without it is not saved.
    const std::string dun = dir.write("d.txt", readBytes(fixture("dunmar/no_results_table.txt")));
    auto dd = load(dun, FILE_DUNMAR);
    ASSERT_TRUE(dd);
    // This file loads, yet the save is refused and no partial target appears.
    EXPECT_FALSE(saveFile(*dd, dun, dir.file("d2.txt")).ok);
    EXPECT_FALSE(std::filesystem::exists(dir.file("d2.txt")));
}

TEST(Save, ShortVantorCorrColumnHeadIsNotCopiedTwice) {
    // A column-head line with fewer than 12 fields still ends the copied header.
    TempDir dir;
    const std::string source = dir.write("s.txt", readBytes(fixture("vantorcorr/short_head.txt")));
    auto d = load(source, FILE_VANTORCORR);
    ASSERT_TRUE(d);
    const std::string target = dir.file("t.txt");
    ASSERT_TRUE(saveFile(*d, source, target).ok);
    auto back = load(target, FILE_VANTORCORR);
    ASSERT_TRUE(back);
    // Three rows and "I[A]" as third label show that the short column-head line appears once in
    // the saved file.
    EXPECT_EQ(back->table.rowCount(), 3);
    EXPECT_EQ(back->table.label(3), "I[A]");
}

TEST(Save, SaveAsDialogPerFamily) {
    // Each family gets its own filter and title; family 0 falls back to all files.
    EXPECT_EQ(saveAsDialog(FILE_POL99).filter, "(Vantor99 POL text file) *.txp");
    EXPECT_EQ(saveAsDialog(FILE_DUNMAR).title, "Save file as...");
    EXPECT_EQ(saveAsDialog(0).filter, "(All files) *.*");
}
