/*
 * Checks two report-file helpers: pictureDefault, which turns an input path into a directory and a
 * ".jpg" picture name with an optional suffix, and readTextReport, which reads a text file into
 * lines while reporting progress to a sink.
 */
#include "core/reports/report_files.h"

#include <gtest/gtest.h>

#include "test_files.h"

using namespace quellon;
using namespace quellon::test;

namespace {
// Records how often progress is reported and the last value, so the test can bound the call count
// and see the read finish at 100.
struct Counting : ProgressSink {
    int calls = 0;
    double last = 0.0;
    void progress(double p) override {
        ++calls;
        last = p;
    }
};
}  // namespace

TEST(ReportFiles, PictureDefaults) {
    const struct {
        const char* path;
        const char* suffix;
        const char* directory;
        const char* name;
    } cases[] = {
        {"C:\\lab\\run.01.txt", "", "C:\\lab\\", "run.jpg"},
        {"/home/lab/run.01.txt", "_cyclic_charge", "/home/lab/", "run_cyclic_charge.jpg"},
        {"run.01.txt", "", "", "run.jpg"},  // a file name alone: no directory
        {"/data/noext", "", "/data/", "noext.jpg"},
    };
    for (const auto& c : cases) {
        // Backslash and slash both end the directory, and the name keeps the file name only up to
        // its first dot: "run.01.txt" gives "run.jpg".
        const PictureDefault d = pictureDefault(c.path, c.suffix);
        EXPECT_EQ(d.directory, c.directory) << c.path;
        EXPECT_EQ(d.name, c.name) << c.path;
    }
}

TEST(ReportFiles, TextReportWithProgress) {
    TempDir dir;
    std::string text;
    // 1000 CRLF-terminated lines plus one unterminated line must give 1001 lines, with no line end
    // kept in any of them.
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\r\n";
    text += std::string(5000, 'x');  // a long last line without a line end
    Counting progress;
    auto lines = readTextReport(dir.write("r.txt", text), &progress);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1001u);
    EXPECT_EQ((*lines)[999], "line 999");
    EXPECT_EQ(lines->back().size(), 5000u);
    EXPECT_GE(progress.calls, 50);
    EXPECT_LE(progress.calls, 102);
    EXPECT_DOUBLE_EQ(progress.last, 100.0);

    EXPECT_EQ(readTextReport(dir.write("empty.txt", ""))->size(), 0u);
    EXPECT_FALSE(readTextReport(dir.file("missing.txt")));
}
