/*
 * Checks the text helpers that the format readers use: search that ignores case only for ASCII
 * letters, a line cursor that accepts CRLF, LF and lone CR, conversion between Windows-1252 bytes
 * and UTF-8, file names from both path styles, and line-feed counting.
 */
#include "core/common/text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

using namespace quellon;

TEST(Text, FindIgnoresAsciiCaseOnly) {
    EXPECT_EQ(findNoCase("xx vantorcorr05", "VantorCorr"), 3u);
    EXPECT_EQ(findNoCase("abc", "abcd"), std::string_view::npos);
    EXPECT_EQ(findNoCase("Temp [\xB0"
                         "C]",
                         "temp [\xB0"
                         "c]"),
              0u);
    EXPECT_EQ(findNoCase("\xC0", "\xE0"), std::string_view::npos);  // no folding beyond ASCII
    // The third argument is a start offset, so the "a" at index 0 is skipped and the match found
    // is the one at index 2.
    EXPECT_EQ(findNoCase("aXa", "a", 1), 2u);
}

// A line end after the last line adds no empty line, and position() must equal the byte count once
// next() returns false.
TEST(Text, LineCursorLineEnds) {
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"", {}},
        {"x\r", {"x"}},
        {"a\rb\n", {"a", "b"}},  // a lone CR ends a line too
        {"a\rb", {"a", "b"}},
        {"a\r\rb\r\n", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        LineCursor cur(c.bytes);
        std::vector<std::string> got;
        std::string_view l;
        while (cur.next(l)) got.emplace_back(l);
        EXPECT_EQ(got, c.lines);
        EXPECT_EQ(cur.position(), c.bytes.size());
    }
}

TEST(Text, Cp1252RoundTrip) {
    const std::string bytes =
        "Temp [\xB0"
        "C] \x80 \x96 \x81";
    const std::string utf8 = cp1252ToUtf8(bytes);
    EXPECT_EQ(utf8, "Temp [\u00B0C] \u20AC \u2013 \uFFFD");
    EXPECT_EQ(utf8ToCp1252(utf8),
              "Temp [\xB0"
              "C] \x80 \x96 ?");
    EXPECT_EQ(utf8ToCp1252("\xE2\x82"), "?");  // truncated sequence
    EXPECT_EQ(fileNameOf("C:\\data\\run.txt"), "run.txt");
    EXPECT_EQ(fileNameOf("/home/u/run.txt"), "run.txt");
}

// There are 5000 three-byte chunks. The 1667 chunks where i is divisible by 3 hold two line feeds
// and the other 3333 hold one, so the full count is 6667. The cut at 17 ends partway through a
// chunk.
TEST(Text, CountLineFeeds) {
    std::string many;
    for (int i = 0; i < 5000; ++i) many += (i % 3 ? "ab\n" : "\r\n\n");
    std::size_t expected = 0;
    for (char c : many) expected += c == '\n';
    for (std::size_t cut :
         {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{17}, many.size()})
        EXPECT_EQ(countLineFeeds(std::string_view(many).substr(0, cut)),
                  static_cast<std::size_t>(
                      std::count(many.begin(), many.begin() + static_cast<long>(cut), '\n')));
    EXPECT_EQ(countLineFeeds(many), expected);
}
