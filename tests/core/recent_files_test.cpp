/*
 * Checks the recent-files list: newest entry first, no repeated paths, at most RecentFiles::kMax
 * entries, and a stored list cleaned up when it is loaded.
 */
#include "core/config/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/family.h"

using namespace quellon;

namespace {
// Collects the paths of the entries, newest first.
std::vector<std::string> paths(const RecentFiles& r) {
    std::vector<std::string> out;
    for (const RecentFile& f : r.entries()) out.push_back(f.path);
    return out;
}
}  // namespace

TEST(RecentFiles, NewestFirstWithoutRepeatsAndAtMostTen) {
    RecentFiles recent;
    // Twelve adds leave the ten newest, so kMax is 10 here; files 1 and 2 drop off the end.
    for (int i = 1; i <= 12; ++i) recent.add("/d/" + std::to_string(i) + ".txt", FILE_VANTORCORR);
    EXPECT_EQ(paths(recent), (std::vector<std::string>{
                                 "/d/12.txt", "/d/11.txt", "/d/10.txt", "/d/9.txt", "/d/8.txt",
                                 "/d/7.txt", "/d/6.txt", "/d/5.txt", "/d/4.txt", "/d/3.txt"}));
    // Opening a listed file again moves it to the front, with its new family.
    recent.add("/d/5.txt", FILE_DUNMAR);
    EXPECT_EQ(recent.entries().front(), (RecentFile{"/d/5.txt", FILE_DUNMAR}));
    EXPECT_EQ(recent.entries().size(), RecentFiles::kMax);
    EXPECT_EQ(paths(recent), (std::vector<std::string>{
                                 "/d/5.txt", "/d/12.txt", "/d/11.txt", "/d/10.txt", "/d/9.txt",
                                 "/d/8.txt", "/d/7.txt", "/d/6.txt", "/d/4.txt", "/d/3.txt"}));

    // remove reports whether the path was listed, so a second removal of the same path returns
    // false.
    EXPECT_TRUE(recent.remove("/d/12.txt"));
    EXPECT_FALSE(recent.remove("/d/12.txt"));
    EXPECT_EQ(recent.entries().size(), RecentFiles::kMax - 1);
    // An empty path and family 0 are both ignored, and the size stays at kMax - 1.
    recent.add("", FILE_KELMOD);
    recent.add("/d/x.txt", 0);
    EXPECT_EQ(recent.entries().size(), RecentFiles::kMax - 1);
}

TEST(RecentFiles, StoredListIsCleanedOnReading) {
    std::vector<RecentFile> stored{{"/a.txt", FILE_KELMOD},
                                   {"", FILE_KELMOD},
                                   {"/b.txi", 9},
                                   {"/a.txt", FILE_DUNMAR},
                                   {"/c.txp", FILE_POL99}};
    for (int i = 0; i < 12; ++i) stored.push_back({"/n" + std::to_string(i), FILE_IMP99});
    // Loading drops the empty path, the unknown family 9 and the later "/a.txt", keeping the first
    // one with its family. It then keeps entries up to kMax, so the list ends at "/n7".
    const RecentFiles recent(stored);
    ASSERT_EQ(recent.entries().size(), RecentFiles::kMax);
    EXPECT_EQ(recent.entries()[0], (RecentFile{"/a.txt", FILE_KELMOD}));
    EXPECT_EQ(recent.entries()[1], (RecentFile{"/c.txp", FILE_POL99}));
    EXPECT_EQ(recent.entries()[9].path, "/n7");
}
