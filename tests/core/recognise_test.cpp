/*
 * Checks family recognition from file bytes. candidateFamilies lists every family whose signature
 * and head fit the bytes, in family order. recogniseFile adds path checks and an error message. A
 * sweep over the fixtures checks that the candidates match exactly the families whose loader reads
 * the file. Another check confirms that reading only the start of a file gives the same answer as
 * reading the whole file.
 */
#include "core/formats/recognise.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/data/family.h"
#include "core/formats/loader.h"
#include "test_files.h"

using namespace quellon;
namespace fs = std::filesystem;

namespace {

// The smallest VantorCorr file: signature line, notes line, semicolon column head and one data
// row.
const std::string kVantorCorr =
    "Exported   VantorCorr05 ASCII\r\n"
    "Experiment notes\r\n"
    "index;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];Freq[Hz];ReZx[Ohm*cm2];"
    "ImZx[Ohm*cm2];Cycle;\r\n"
    "1;0;0;0;0;0;0;0;0;0;0;1\r\n";
// A KELMOD file: two header lines, the column head ending in STATUS, and one row.
const std::string kKelmod =
    "01/31/2007 10:00:00;7;3% NaCl\r\n0.785;22.5;6.5;\r\n"
    "No;Time;Frequency[Hz];ReZ[Ohm];ImZ[Ohm];ReZ[Ohm*cm2];ImZ[Ohm*cm2];STATUS\r\n"
    "1;01/31/2007 10:00:00;1.000000e+05;10.5;-0.5;8.2425;-0.3925;1\r\n";
// The head that follows a Vantor99 signature line; the cases prepend an IMP or POL first line to
// it.
const std::string kVantor99Head = "2024 3 12 *\r\n1 *\r\n0 0 0\r\n0 *\r\nnotes\r\n1 0\r\n1 2 3\r\n";

}  // namespace

TEST(Recognise, CandidatesFollowSignatureAndHead) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int> families;
    } cases[] = {
        {"VantorCorr", kVantorCorr, {FILE_VANTORCORR}},
        {"KELMOD", kKelmod, {FILE_KELMOD}},
        {"Vantor99 IMP", "IMP-SKV v.3.5\r\n" + kVantor99Head, {FILE_IMP99}},
        {"Vantor99 POL", "POL-SKV v.3.5\r\n" + kVantor99Head, {FILE_POL99}},
        // A first line that names both Vantor99 kinds fits both: ambiguous.
        {"both Vantor99 kinds", "IMP-SKV / POL-SKV\r\n" + kVantor99Head, {FILE_IMP99, FILE_POL99}},
        {"Vantor99 head cut short", "IMP-SKV v.3.5\r\n2024 3 12 *\r\n1 *\r\n", {}},
        // The signature alone does not make a VantorCorr file: its head must end.
        {"VantorCorr without column head", "Exported   VantorCorr05 ASCII\r\nnotes\r\n", {}},
        // KELMOD's signature takes any first line; its column head decides.
        {"other maker's text", "EXPLAIN\r\nTAG\tCV\r\nPt\tT\tVf\tIm\r\n1\t0\t0.1\t1e-6\r\n", {}},
        {"empty", "", {}},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), {}},
    };
    // An empty list means no family fits; two entries mean the bytes are ambiguous.
    for (const auto& c : cases) EXPECT_EQ(candidateFamilies(c.bytes), c.families) << c.name;
}

TEST(Recognise, AgreesWithTheLoaderOnEveryFixture) {
    // A family is a candidate exactly when its loader reads the file; every
    // fixture that its own family reads is recognised as that family alone.
    const struct {
        const char* folder;
        int family;
    } folders[] = {{"vantorcorr", FILE_VANTORCORR}, {"kelmod", FILE_KELMOD}, {"vantor99", 0},
                   {"vantor0961", FILE_VANTOR0961}, {"dunmar", FILE_DUNMAR}, {"import", 0}};
    int recognised = 0;
    for (const auto& folder : folders) {
        for (const auto& entry : fs::directory_iterator(test::fixture(folder.folder))) {
            const std::string path = entry.path().string();
            // Notes and licence texts in the fixture folders are not data files.
            if (entry.path().extension() == ".md" || path.find("LICENSE") != std::string::npos)
                continue;
            const std::string bytes = test::readBytes(path);
            const std::vector<int> candidates = candidateFamilies(bytes);
            std::vector<int> loading;
            // Every family's loader is tried on the same bytes and path, to compare against the
            // candidates.
            for (int family = 1; family <= kFamilyCount; ++family)
                if (readDataBytes(bytes, path, family).data) loading.push_back(family);
            EXPECT_EQ(candidates, loading) << path;
            const int own = folder.family != 0                   ? folder.family
                            : entry.path().extension() == ".txi" ? FILE_IMP99
                            : entry.path().extension() == ".txp" ? FILE_POL99
                                                                 : 0;
            // Only files that their own family can read must be recognised as that family alone.
            if (own != 0 && readDataBytes(bytes, path, own).data) {
                EXPECT_EQ(candidates, std::vector<int>{own}) << path;
                ++recognised;
            }
        }
    }
    // This guards against an empty sweep, for example if the fixture folders are not found.
    EXPECT_GT(recognised, 20);  // the sweep saw the fixtures
}

TEST(Recognise, FilesThatCannotBeRecognisedSaySo) {
    test::TempDir dir;
    const std::string gamry = dir.write("scan.dta", "EXPLAIN\r\nTAG\tCV\r\n");
    fs::create_directories(dir.file("folder"));
    const struct {
        std::string path;
        std::string text;
    } cases[] = {
        {dir.file("missing.txt"), "File does not exist."},
        {dir.file("folder"), "\"" + dir.file("folder") + "\" is not a regular file."},
        {gamry,
         "The family of \"scan.dta\" was not recognised: it is none of VantorCorr, KELMOD, Vantor "
         "99 IMP, "
         "Vantor 99 POL, Vantor 0961 and DUNMAR. Files of other makers are read with File > "
         "Import."},
    };
    // Each failure gives no families and a message titled "Error!": a missing path, a directory,
    // or bytes that fit no family.
    for (const auto& c : cases) {
        const Recognition r = recogniseFile(c.path);
        EXPECT_TRUE(r.families.empty()) << c.path;
        ASSERT_TRUE(r.message) << c.path;
        EXPECT_EQ(r.message->title, "Error!");
        EXPECT_EQ(r.message->text, c.text);
    }
    const Recognition ok = recogniseFile(dir.write("run.txt", kVantorCorr));
    EXPECT_EQ(ok.families, std::vector<int>{FILE_VANTORCORR});
    EXPECT_FALSE(ok.message);
}

TEST(Recognise, ReadingTheStartOnlyGivesWhatTheWholeFileGives) {
    // However short the start that is read, a head cut by it is read whole:
    // cut inside the first line, inside a head line, after the head.
    const std::size_t starts[] = {0, 1, 20, 90, 300, 1 << 20};
    test::TempDir dir;
    // The 400-character first line pushes the KELMOD head past short starts. The ambiguous
    // Vantor99 file and the empty file cover the other edge answers.
    std::vector<std::string> paths{
        dir.write("long_kelmod_head.txt", std::string(400, 'x') + "\r\n" + kKelmod),
        dir.write("both.txt", "IMP-SKV / POL-SKV\r\n" + kVantor99Head), dir.write("empty.txt", "")};
    for (const char* folder :
         {"vantorcorr", "kelmod", "vantor99", "vantor0961", "dunmar", "import"})
        for (const auto& entry : fs::directory_iterator(test::fixture(folder)))
            if (entry.path().extension() != ".md") paths.push_back(entry.path().string());
    for (const std::string& path : paths) {
        const std::vector<int> whole = candidateFamilies(test::readBytes(path));
        for (std::size_t start : starts) {
            const Recognition r = recogniseFile(path, start);
            EXPECT_EQ(r.families, whole) << path << " start " << start;
            // A message is expected exactly when the whole file gives no candidates.
            EXPECT_EQ(r.message.has_value(), whole.empty()) << path << " start " << start;
        }
    }
    // A 90-byte start ends inside the long first line, yet the KELMOD head after it is still read.
    EXPECT_EQ(recogniseFile(paths[0], 90).families, std::vector<int>{FILE_KELMOD});
}
