// Reading and writing against an ordinary but unkind file system: files cut
// short while they load, things that are not files, files too large for
// memory, writers racing for one target, links, permissions, and what a
// killed writer leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/common/atomic_file.h"
#include "core/config/config_file.h"
#include "core/data/family.h"
#include "core/formats/exports.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"
#include "test_files.h"

using namespace quellon;
using namespace quellon::test;
namespace fs = std::filesystem;

namespace {

const std::string kHead =
    "VantorCorr05 ASCII\r\n"
    "index;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];Freq[Hz];ReZx[Ohm*cm2];ImZx[Ohm*"
    "cm2];Cycle;\r\n";

std::string rows(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += std::to_string(i) + ";1.0;2.0;3.0;0;25;0;0;0;0;0;1\r\n";
    return s;
}

// The names in a folder, sorted.
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

// A file cut short while it loads gives the rows that were there or a
// refusal, never a signal.
TEST(RobustIo, FileTruncatedWhileLoading) {
    TempDir dir;
    const std::string full = kHead + rows(100000);
    const std::string path = dir.write("run.txt", full);
    for (int round = 0; round < 6; ++round) {
        dir.write("run.txt", full);
        std::atomic<bool> go{false};
        std::thread cutter([&] {
            while (!go) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
            ::truncate(path.c_str(), static_cast<off_t>(full.size() / 3));
        });
        go = true;
        ReadResult r = readDataFile(path, FILE_VANTORCORR);
        cutter.join();
        if (r.data) {
            EXPECT_LE(r.data->table.rowCount(), 100000);
        }
    }
}

TEST(RobustIo, WhatIsNotARegularFileIsRefused) {
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir.path().string(), std::string("/dev/zero"), fifo}) {
        ReadResult r = readDataFile(path, FILE_VANTORCORR);  // returns at once, even for the FIFO
        ASSERT_FALSE(r.data) << path;
        EXPECT_EQ(r.message, (Message{"Error!", "\"" + path + "\" is not a regular file."}));
        EXPECT_FALSE(readWholeFile(path)) << path;
    }
    EXPECT_EQ(readDataFile(dir.file("none.txt"), FILE_VANTORCORR).message,
              (Message{"Error!", "File does not exist."}));
    if (::geteuid() != 0) {  // the superuser reads anything
        const std::string locked = dir.write("locked.txt", kHead);
        ::chmod(locked.c_str(), 0);
        EXPECT_EQ(readDataFile(locked, FILE_VANTORCORR).message,
                  (Message{"Error!", "Can't read from file."}));
    }
}

TEST(RobustIo, ConfigThatIsAFolderOrForeignLosesNothing) {
    TempDir dir;
    fs::create_directories(dir.path() / "config.ini");
    EXPECT_EQ(ensureConfigFile(dir.path().string()),
              EnsureResult::Failed);  // no exception, nothing replaced
    EXPECT_TRUE(fs::is_directory(dir.path() / "config.ini"));

    TempDir home;
    const std::string foreign = "\xFF\xFEm\0o\0d\0e\0l\0";  // UTF-16 text with the user's models
    home.write("config.ini", foreign);
    home.write("config.ini.bad", "an older one");
    std::string keptAs;
    EXPECT_EQ(ensureConfigFile(home.path().string(), &keptAs), EnsureResult::Written);
    EXPECT_EQ(keptAs, home.file("config.ini.bad.2"));
    EXPECT_EQ(readBytes(keptAs), foreign);
    EXPECT_EQ(readBytes(home.file("config.ini.bad")), "an older one");
    EXPECT_EQ(readBytes(home.file("config.ini")), defaultConfigText());
    EXPECT_EQ(keptConfigMessage(keptAs).text,
              "config.ini was not a configuration file of this program. It was kept as "
              "\"config.ini.bad.2\" and "
              "a new config.ini was written.");
}

TEST(RobustIo, LoadingIsBoundedAndRefusesEarly) {
    TempDir dir;
    // Empty lines are rows: a budget below what they need refuses the file.
    const std::string path = dir.write("empty_lines.txt", kHead + std::string(300000, '\n'));
    ReadResult r = readDataFile(path, FILE_VANTORCORR, nullptr, 4u << 20);
    ASSERT_FALSE(r.data);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->text.rfind("The file is too large to open: about ", 0), 0u)
        << r.message->text;
    EXPECT_NE(r.message->text.find(" GB would be needed."), std::string::npos);
    EXPECT_TRUE(readDataFile(path, FILE_VANTORCORR).data);  // within the real budget it loads

    // A file larger than the budget is refused before it is read.
    EXPECT_EQ(readDataFile(path, FILE_VANTORCORR, nullptr, 1000)
                  .message->text.rfind("The file is too large", 0),
              0u);

    // A first line that refuses the file: the rest is not read.
    const std::string big = dir.write("big.txt", "not a data file\n" + std::string(4u << 20, 'x'));
    FileRead declined = readRegularFile(big, memoryBudget(), [](std::string_view first) {
        EXPECT_EQ(first, "not a data file");
        return false;
    });
    EXPECT_EQ(declined.error, ReadError::Declined);
    EXPECT_LE(declined.length, 1u << 17);
    EXPECT_EQ(readDataFile(big, FILE_VANTORCORR).message, (Message{"Error!", "Bad file format."}));
}

// Two writers of one target: each stays whole, the last rename wins, and no
// temporary file is left.
TEST(RobustIo, ConcurrentSavesStayWhole) {
    TempDir dir;
    const std::string target = dir.file("out.txt");
    const std::string a(300000, 'a'), b(200000, 'b');
    for (int round = 0; round < 20; ++round) {
        auto write = [&](const std::string& text) {
            AtomicFileWriter w(target);
            for (std::size_t i = 0; i < text.size(); i += 1000) {
                w.buffer().append(text, i, 1000);
                w.flushIfLarge();
            }
            EXPECT_TRUE(w.commit());
        };
        std::thread t1(write, a), t2(write, b);
        t1.join();
        t2.join();
        const std::string got = readBytes(target);
        EXPECT_TRUE(got == a || got == b) << got.size();
    }
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(RobustIo, TemporaryFilesAreHiddenExclusiveAndCleanedUp) {
    TempDir dir;
    const std::string target = dir.write("run.txt", "old");
    // A user's own "run.txt.tmp" and a link of that name stay as they are.
    const std::string other = dir.write("unrelated.txt", "keep me");
    dir.write("run.txt.tmp", "mine");
    fs::create_symlink(other, dir.file("run.txt.part"));
    // The leftover of a killed writer of run.txt goes; another file's does not.
    dir.write(".run.txt.Ab12Cd.part", "223094 rows of a killed save");
    dir.write(".other.txt.Ab12Cd.part", "not ours");
    const auto minuteAgo = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (const char* name : {".run.txt.Ab12Cd.part", ".other.txt.Ab12Cd.part"})
        fs::last_write_time(dir.file(name), minuteAgo);
    dir.write(".run.txt.Xy34Zw.part", "a writer that has just begun");
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.isOpen());
        const std::string temp = fs::path(w.tempPath()).filename().string();
        EXPECT_TRUE(isTemporaryOf(temp, "run.txt")) << temp;
        w.writeLine("new");
        ASSERT_TRUE(w.commit());
    }
    EXPECT_EQ(readBytes(target), "new\r\n");
    EXPECT_EQ(readBytes(other), "keep me");
    EXPECT_EQ(readBytes(dir.file("run.txt.tmp")), "mine");
    EXPECT_EQ(names(dir.path()),
              (std::vector<std::string>{".other.txt.Ab12Cd.part", ".run.txt.Xy34Zw.part", "run.txt",
                                        "run.txt.part", "run.txt.tmp", "unrelated.txt"}));
    // A writer that gives up leaves nothing.
    { AtomicFileWriter w(dir.file("never.txt")); }
    EXPECT_FALSE(fs::exists(dir.file("never.txt")));
    EXPECT_EQ(names(dir.path()).size(), 6u);
}

TEST(RobustIo, SavingKeepsPermissionsLinksAndReadOnlyFiles) {
    TempDir dir;
    const std::string original = readBytes(fixture("vantorcorr/two_cycles.txt"));
    const std::string source = dir.write("run.txt", original);
    auto d = load(source, FILE_VANTORCORR);
    ASSERT_TRUE(d);
    d->table.deleteRows(1, 1);

    ::chmod(source.c_str(), 0600);
    ASSERT_TRUE(saveFile(*d, source, source).ok);
    EXPECT_EQ(modeOf(source), 0600u);
    EXPECT_EQ(load(source, FILE_VANTORCORR)->table.rowCount(), 4);

    // Saved through a link: the file it names gets the data, the link stays a link.
    const std::string link = dir.file("link.txt");
    fs::create_symlink(source, link);
    d->table.deleteRows(1, 1);
    ASSERT_TRUE(saveFile(*d, link, link).ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(load(source, FILE_VANTORCORR)->table.rowCount(), 3);

    const std::string before = readBytes(source);
    ::chmod(source.c_str(), 0444);
    EXPECT_EQ(saveFile(*d, source, source).message, (Message{"Error.", "The file is read-only."}));
    EXPECT_EQ(readBytes(source), before);
}

TEST(RobustIo, PathsInHeadersStayOnOneLine) {
    EXPECT_EQ(oneLine("C:\\lab\\run\r\nx\t1.txt"), "C:\\lab\\run  x 1.txt");
    EXPECT_TRUE(
        isValidUtf8("Pr\xC3\xB3"
                    "ba"));
    EXPECT_FALSE(
        isValidUtf8("Pr\xF3"
                    "ba"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));
}

TEST(RobustIo, ControlCharactersOfANameStayOutOfExportHeaders) {
    TempDir dir;
    auto d = load(fixture("vantorcorr/two_cycles.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(d);
    d->path = dir.file("run\r\n1;2;3\r\n.txt");
    const std::string out = dir.file("exported.txt");
    ASSERT_TRUE(exportDataSet(FILE_DUNMAR, *d, out, currentDateTime()).ok);
    auto back = load(out, FILE_DUNMAR);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->table.rowCount(), d->table.rowCount());
}
