/*
 * Tests the config.ini kept in the program directory. It covers the default text and how its
 * fitting model, export data macro and mean value macro sections parse, and when ensureConfigFile
 * keeps a file or replaces it. It also covers how appending or deleting a model, or rewriting one
 * family's export or mean value blocks, changes the file on disk. Most tests build a fresh
 * directory with Home, take a copy of its bytes, make one change, and compare whole files or
 * cut-out sections so that untouched parts can be checked byte for byte. The last test checks how
 * resolveProgramDir picks the program directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/common/text.h"
#include "core/config/config_file.h"
#include "core/config/fit_model_list.h"
#include "core/config/macro_sections.h"
#include "core/config/program_dir.h"
#include "core/data/family.h"
#include "core/fitting/fit_engine.h"
#include "test_files.h"

namespace quellon {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;

// Puts CRLF after every line, the last one included, so the result can be found as an exact run of
// whole lines inside the config text. An empty list gives an empty string.
std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// A program directory holding the default config.ini.
struct Home {
    // Declared before dir so that it is constructed first, because members are initialized in
    // declaration order and the initializer of dir calls tmp.path().
    TempDir tmp;
    std::string dir = (tmp.path() / "home").string();
    // Fails the test unless the file is newly written, so every Home starts from the default text
    // and not from a file left over from earlier.
    Home() { EXPECT_EQ(ensureConfigFile(dir), EnsureResult::Written); }
    // Reads raw bytes, so CRLF line ends and non-ASCII bytes are compared as stored.
    std::string config() const { return readBytes(configPath(dir)); }
};

TEST(ConfigFile, DefaultContent) {
    const std::string text = defaultConfigText();
    const std::vector<std::string> lines = test::linesOf(text);
    EXPECT_EQ(lines[0], "#Quellon config file ver. 2.24 - Base");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Fitting models");
    // The text ends with the 20-character closing line of the mean value section and one empty
    // line: 20 characters plus two CRLF pairs make the 24 characters taken.
    EXPECT_EQ(text.substr(text.size() - 24), "End mean value macro\r\n\r\n");

    // The third model block, line by line.
    EXPECT_NE(text.find(crlf({" Model:model Rs(P1,R1)", "  Rs(P1,R1)",
                              "  Models\\model Rs(P1,R1).jpg", "  R:Rs;1.000000e+02;Ohm*cm2",
                              "  P:Y1;1.000000e-06;S/cm2;N1;1.000000e+00; ",
                              "  R:R1;1.000000e+04;Ohm*cm2", " End model"})),
              std::string::npos);
    // The sections follow one another with one empty line between.
    EXPECT_NE(
        text.find(crlf({" End model", "End fitting models", "", "Export data macro", " Begin macro",
                        "  \"Bode data for VantorCorr05\";1;3", "   0;9;0", "   1;219;0",
                        "   2;220;0", " Begin header", " Freq[Hz]; | Z | [Ohm]; Zphase [\xB0];",
                        " End macro", " Begin macro", "  \"ZView for VantorCorr05\";1;\",  \""})),
        std::string::npos);
    EXPECT_NE(
        text.find(crlf({" End macro", "End export data macro", "", "Mean value macro",
                        " Begin macro", "  \"ASTM G69-97_60min\";1", "  1.800E+03;3.000E+02;7",
                        "  2;4;6;2;1", "  \"E corr [V]\"", "  \"B\"", "  1", " End macro",
                        " Begin macro", "  \"ASTM G69-12_60min\";1", "  3.000E+03;3.000E+02;3"})),
        std::string::npos);
    // A later mean value block in the same section, checked on its first two lines only.
    EXPECT_NE(text.find(crlf({"  \"ASTM G69-12_30min\";1", "  1.200E+03;3.000E+02;3"})),
              std::string::npos);
    // A ZView header: the quoted title, nine empty lines, the titles with the time stamp.
    EXPECT_NE(text.find(crlf({" Begin header", "\"ZView Calculated Data File: Version 1.1\"", "",
                              "", "", "", "", "", "", "", ""}) +
                        "Frequency[Hz],  ReZ[Ohm],  ImZ[Ohm],  No,  ReZ[Ohm*cm2],  ImZ[Ohm*cm2],  "
                        "Frequency[Hz],  "
                        "STATUS,  STATUS,   2008-3-31 11:44:26  "),
              std::string::npos);

    const ModelList models = parseModels(text, "/q");
    // The default text holds 16 model blocks and parses without any warning.
    ASSERT_EQ(models.models.size(), 16u);
    EXPECT_TRUE(models.warnings.empty());
    for (std::size_t i = 0; i < models.models.size(); ++i) {
        const FitModel& m = models.models[i];
        EXPECT_EQ(m.name, "model " + m.formula);
        EXPECT_EQ(m.storedPicture, "Models\\model " + m.formula + ".jpg");
        EXPECT_EQ(m.picture, "/q/Models/model " + m.formula + ".jpg");
        // Only the first kStartRuleCount models are compared with the kStartRuleFormulas table;
        // the later ones are checked through their formula alone.
        if (i < kStartRuleCount) {
            EXPECT_EQ(m.formula, kStartRuleFormulas[i]);
        }
        // Names and units are those of a freshly checked formula.
        std::vector<CircuitElement> fresh = checkFormula(m.formula).elements;
        // Checking the formula again gives the element list that a new model would get. Only
        // value1 and value2 are copied over from the stored model, so every other field of each
        // element must match.
        ASSERT_EQ(fresh.size(), m.elements.size());
        for (std::size_t e = 0; e < fresh.size(); ++e) {
            fresh[e].value1 = m.elements[e].value1;
            fresh[e].value2 = m.elements[e].value2;
            EXPECT_EQ(fresh[e], m.elements[e]) << m.formula;
        }
    }
    // Spot checks of parsed numbers: the second element of model 3 reads 1e-9 and the sixth
    // element of model 14 reads 1e5.
    EXPECT_EQ(models.models[15].formula, "Rs(R1,P2R2)");
    EXPECT_DOUBLE_EQ(models.models[3].elements[1].value1, 1e-9);
    EXPECT_DOUBLE_EQ(models.models[14].elements[5].value1, 1e5);

    // Six blocks, two for each of families 1 to 3. In each pair the even index uses a semicolon,
    // three columns and a one-line header, and the odd index uses a comma and two spaces, nine
    // columns and an 11-line header.
    const auto exports = parseExportMacros(text);
    ASSERT_EQ(exports.size(), 6u);
    const int families[] = {1, 1, 2, 2, 3, 3};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(exports[i].family, families[i]);
        EXPECT_EQ(exports[i].separator, i % 2 ? ",  " : ";");
        EXPECT_EQ(exports[i].columns.size(), i % 2 ? 9u : 3u);
        EXPECT_EQ(exports[i].header.size(), i % 2 ? 11u : 1u);
    }
    EXPECT_EQ(exports[3].name, "ZView for 0441 KEL");
    // Each column is a triple of integers, parsed from lines shaped like 7;8;0.
    EXPECT_EQ(exports[3].columns[7], (std::array<int, 3>{7, 8, 0}));
    // The mean value blocks parse into named fields; 3.000E+03 becomes firstPoint 3000 and the
    // point count is 3.
    const auto means = parseMeanValueMacros(text);
    ASSERT_EQ(means.size(), 3u);
    EXPECT_EQ(means[1].name, "ASTM G69-12_60min");
    EXPECT_DOUBLE_EQ(means[1].firstPoint, 3000.0);
    EXPECT_EQ(means[1].pointsNumber, 3);
    EXPECT_EQ(means[1].xName, "E corr [V]");
    EXPECT_EQ(means[1].equation, "B");
    EXPECT_EQ(means[1].columnC, 6);
}

// Writing each parsed model back through modelBlockLines, with its stored picture path, must
// rebuild the whole models section exactly, so parsing and writing match for all 16 default
// models.
TEST(ConfigFile, ModelBlocksWriteBackTheirOwnLines) {
    const std::string text = defaultConfigText();
    std::string models;
    for (const FitModel& m : parseModels(text, "/q").models)
        for (const std::string& l : modelBlockLines(m, m.storedPicture)) models += l + "\r\n";
    EXPECT_NE(text.find("Fitting models\r\n" + models + "End fitting models\r\n"),
              std::string::npos);
}

// A first line that starts with the banner, after any leading spaces and in any letter case, keeps
// the file. Otherwise the file is replaced by the default text, even when the banner appears on a
// later line or the file is empty.
TEST(ConfigFile, EnsureKeepsABannerInAnyCaseAndReplacesTheRest) {
    TempDir tmp;
    const std::string dir = tmp.path().string();
    struct Case {
        const char* content;
        EnsureResult result;
    };
    const Case cases[] = {
        {"#QUELLON CONFIG FILE ver. 1.0\r\nFitting models\r\nEnd fitting models\r\n",
         EnsureResult::Present},
        {"  #quellon config file\nmine\n", EnsureResult::Present},
        {"[settings]\r\n#Quellon config file ver. 2.24 - Base\r\n",
         EnsureResult::Written},  // not on line 1
        {"", EnsureResult::Written},
    };
    // Every case overwrites the same file, so a kept file must read back unchanged and a replaced
    // one must equal the default text.
    for (const Case& c : cases) {
        tmp.write("config.ini", c.content);
        EXPECT_EQ(ensureConfigFile(dir), c.result) << c.content;
        EXPECT_EQ(readBytes(configPath(dir)),
                  c.result == EnsureResult::Present ? std::string(c.content) : defaultConfigText());
    }
    // A missing file is created as well, and no config.tmp is left in the directory afterwards.
    fs::remove(configPath(dir));
    EXPECT_EQ(ensureConfigFile(dir), EnsureResult::Written);
    EXPECT_EQ(readBytes(configPath(dir)), defaultConfigText());
    EXPECT_FALSE(fs::exists(tmp.file("config.tmp")));
}

TEST(ConfigFile, ModelReaderRules) {
    // Builds one CRLF model block whose formula line is R followed by the name, with the given
    // single element line.
    auto model = [](const std::string& name, const std::string& element) {
        return " Model:" + name + "\r\n  R" + name + "\r\n  Models\\" + name + ".jpg\r\n  " +
               element + "\r\n End model\r\n";
    };
    const std::string goodR = "R:R" + std::string() + ";1.5e2;Ohm*cm2";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    };
    // 31 valid blocks, one more than the reader keeps, so only m0 to m29 come back.
    std::string many = "Fitting models\r\n";
    for (int i = 0; i < 31; ++i) many += model("m" + std::to_string(i), goodR);
    many += "End fitting models\r\n";
    std::vector<std::string> thirty;
    for (int i = 0; i < 30; ++i) thirty.push_back("m" + std::to_string(i));
    // Each case lists the model names the reader returns, in order. A block with an unknown
    // element type, or one cut off by the next Model line before End model, is dropped without
    // ending the section. A lower-case section title matches nothing.
    const Case cases[] = {
        {"an unknown element type skips the block",
         "Fitting models\r\n" + model("a", goodR) + model("b", "X:Q;1;u") + model("c", goodR) +
             "End fitting models\r\n",
         {"a", "c"}},
        {"matching is case-sensitive",
         "fitting models\r\n" + model("a", goodR) + "End fitting models\r\n",
         {}},
        {"blocks outside the section are not read",
         model("x", goodR) + "Fitting models\r\n" + model("a", goodR) + "End fitting models\r\n" +
             model("y", goodR),
         {"a"}},
        {"LF line ends",
         "Fitting models\n Model:a\n  Ra\n  Models\\a.jpg\n  R:Ra;1;Ohm\n End model\nEnd fitting "
         "models\n",
         {"a"}},
        {"a block without its end is not stored",
         "Fitting models\r\n Model:a\r\n  Ra\r\n" + model("b", goodR) + "End fitting models\r\n",
         {"b"}},
        {"at most 30 models", many, thirty},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const FitModel& m : parseModels(c.text, "/q").models) names.push_back(m.name);
        EXPECT_EQ(names, c.names) << c.what;
    }
    // Element fields: the name, the value as a number, the unit as the rest of the line.
    const ModelList two = parseModels(
        "Fitting models\r\n Model:name: with colon\r\n  R1T\r\n  Models\\t.jpg\r\n  "
        "R:R1;2.5e+01;Ohm*cm2\r\n"
        "  T:Y;3.0e-03;S/cm2;N;4.5e+00; \r\n End model\r\nEnd fitting models\r\n",
        "/q");
    ASSERT_EQ(two.models.size(), 1u);
    const FitModel& m = two.models[0];
    // The name is everything after the first colon of the Model line, so later colons stay part of
    // it.
    EXPECT_EQ(m.name, "name: with colon");
    EXPECT_EQ(m.formula, "R1T");
    ASSERT_EQ(m.elementCount(), 2);
    // Two elements give three parameters, because the T line carries a second name, value and unit
    // after the first.
    EXPECT_EQ(m.parameterCount(), 3);
    EXPECT_EQ(m.elements[1].type, 'T');
    EXPECT_EQ(m.elements[1].name2, "N");
    EXPECT_DOUBLE_EQ(m.elements[1].value2, 4.5);
    // The second unit of T is the single space before the line end, kept without trimming.
    EXPECT_EQ(m.elements[1].unit2, " ");
    EXPECT_EQ(m.elements[0].unit1, "Ohm*cm2");
}

// setFormula must return false for a formula it accepts. Parameter k gets 1.25*(k+1), so Rs(C1,R1)
// gets 1.25, 2.5 and 3.75. The picture path comes from modelPicturePath for this directory and
// name.
FitModel newModel(const std::string& dir, const std::string& name, const std::string& formula) {
    FitModel m;
    m.name = name;
    m.formula = formula;
    CircuitModel c;
    EXPECT_FALSE(c.setFormula(formula));
    std::vector<double> values;
    for (int k = 0; k < c.parameterCount(); ++k) values.push_back(1.25 * (k + 1));
    c.setParameters(values);
    m.elements = c.elements();
    m.picture = modelPicturePath(dir, name).path;
    return m;
}

// appendModel puts the new block just before End fitting models. Deleting that index must then
// remove the block and its picture and give back the exact bytes from before.
TEST(ConfigFile, AppendThenDeleteRestoresTheFileByteForByte) {
    Home home;
    const std::string before = home.config();
    const FitModel added = newModel(home.dir, "my model", "Rs(C1,R1)");
    fs::create_directories(modelsFolder(home.dir));
    // A picture file must exist so that the delete below has one to remove.
    std::ofstream(added.picture) << "jpeg";

    const ConfigEdit append = appendModel(home.dir, added);
    EXPECT_TRUE(append.done);
    EXPECT_FALSE(append.message);
    // Values are written in e-notation with six decimals, and each element line gets the unit that
    // matches its type.
    const std::string block = crlf({" Model:my model", "  Rs(C1,R1)", "  Models\\my model.jpg",
                                    "  R:Rs;1.250000e+00;Ohm*cm2", "  C:C1;2.500000e+00;F/cm2",
                                    "  R:R1;3.750000e+00;Ohm*cm2", " End model"});
    std::string expected = before;
    expected.insert(expected.find("End fitting models"), block);
    EXPECT_EQ(home.config(), expected);

    // The new model is read back as the 17th, after the 16 defaults, with the same picture path
    // and elements.
    const ModelList list = readModels(home.dir);
    ASSERT_EQ(list.models.size(), 17u);
    EXPECT_EQ(list.models[16].name, "my model");
    EXPECT_EQ(list.models[16].picture, added.picture);
    EXPECT_EQ(list.models[16].elements, added.elements);

    const ConfigEdit removed = deleteModel(home.dir, 16);
    EXPECT_TRUE(removed.done);
    EXPECT_FALSE(removed.message);
    EXPECT_EQ(home.config(), before);
    EXPECT_FALSE(fs::exists(added.picture));
    // Index 16 no longer exists, so a second delete reports that nothing was done.
    EXPECT_FALSE(deleteModel(home.dir, 16).done);
}

// The three added names all contain m. Deleting index 16, which is m, must leave m2 and xm in
// their order, which a match on part of a name would break.
TEST(ConfigFile, DeletingANameThatPrefixesAnotherKeepsTheOther) {
    Home home;
    ASSERT_TRUE(appendModel(home.dir, newModel(home.dir, "m", "R1")).done);
    ASSERT_TRUE(appendModel(home.dir, newModel(home.dir, "m2", "R1")).done);
    ASSERT_TRUE(appendModel(home.dir, newModel(home.dir, "xm", "R1")).done);
    ASSERT_TRUE(deleteModel(home.dir, 16).done);
    const ModelList list = readModels(home.dir);
    ASSERT_EQ(list.models.size(), 18u);
    EXPECT_EQ(list.models[16].name, "m2");
    EXPECT_EQ(list.models[17].name, "xm");
}

TEST(ConfigFile, ModelNamesAndPicturePathsStayInsideModels) {
    Home home;
    const std::string before = home.config();
    struct Case {
        std::string name;
        bool ok;
    };
    const Case names[] = {{"my model", true}, {"..", true},  // "...jpg" inside Models
                          {"../evil", false}, {"..\\evil", false},
                          {"a/b", false},     {"two\r\nlines", false}};
    for (const Case& c : names) {
        const PicturePath p = modelPicturePath(home.dir, c.name);
        EXPECT_EQ(p.ok(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(p.message->title, "Warning");
        }
        FitModel m = newModel(home.dir, c.name, "R1");
        // A refused name gets a valid picture, so appendModel must still refuse because of the
        // name itself.
        if (!c.ok) m.picture = modelPicturePath(home.dir, "fine").path;
        const ConfigEdit edit = appendModel(home.dir, m);
        EXPECT_EQ(edit.done, c.ok) << c.name;
        // An accepted model is deleted again, so that each case starts from the same bytes.
        if (c.ok) {
            ASSERT_TRUE(deleteModel(home.dir, 16).done);
        }
        EXPECT_EQ(home.config(), before) << c.name;
    }
    // A picture outside Models is not stored.
    FitModel outside = newModel(home.dir, "fine", "R1");
    // A picture in the temporary folder, one in the program directory next to Models, and an empty
    // path are each refused with a Warning and leave the file unchanged.
    for (const std::string& picture :
         {home.tmp.file("x.jpg"), (fs::path(home.dir) / "x.jpg").string(), std::string()}) {
        outside.picture = picture;
        const ConfigEdit edit = appendModel(home.dir, outside);
        EXPECT_FALSE(edit.done) << picture;
        ASSERT_TRUE(edit.message);
        EXPECT_EQ(edit.message->title, "Warning");
        EXPECT_EQ(home.config(), before);
    }
}

// The config.ini here is written by hand. Its picture paths leave Models through .., through an
// absolute path, or through a symlink inside Models, or they are empty. Reading must blank every
// picture with one warning per model. Deleting must succeed with a Warning and leave the outside
// files in place.
TEST(ConfigFile, StoredPicturesOutsideModelsAreNeitherUsedNorDeleted) {
    TempDir tmp;
    const std::string dir = (tmp.path() / "home").string();
    fs::create_directories(fs::path(dir) / "Models");
    fs::create_directories(tmp.path() / "elsewhere");
    // The link sits inside Models by name but points to a folder outside it, so a picture reached
    // through it counts as outside Models.
    fs::create_directory_symlink(tmp.path() / "elsewhere", fs::path(dir) / "Models" / "link");
    const std::string victim = tmp.write("victim.jpg", "keep");
    const std::string linked = tmp.write("elsewhere/linked.jpg", "keep");
    const std::string stored[] = {"..\\victim.jpg", "Models\\..\\..\\victim.jpg", victim,
                                  "Models\\link\\linked.jpg", ""};
    std::string text = "#Quellon config file\r\nFitting models\r\n";
    for (std::size_t i = 0; i < std::size(stored); ++i)
        text += " Model:bad" + std::to_string(i) + "\r\n  R1\r\n  " + stored[i] +
                "\r\n  R:R1;1;Ohm*cm2\r\n End model\r\n";
    text += "End fitting models\r\n";
    tmp.write("home/config.ini", text);

    const ModelList list = readModels(dir);
    ASSERT_EQ(list.models.size(), std::size(stored));
    EXPECT_EQ(list.warnings.size(), std::size(stored));
    for (const FitModel& m : list.models) EXPECT_EQ(m.picture, "");
    // The warning quotes the stored path as written in the file.
    EXPECT_NE(list.warnings[0].text.find("..\\victim.jpg"), std::string::npos);

    // Each delete takes index 0, because the remaining models move up after every removal.
    for (std::size_t i = 0; i < std::size(stored); ++i) {
        const ConfigEdit edit = deleteModel(dir, 0);
        EXPECT_TRUE(edit.done);
        ASSERT_TRUE(edit.message);
        EXPECT_EQ(edit.message->title, "Warning");
    }
    EXPECT_EQ(readModels(dir).models.size(), 0u);
    EXPECT_EQ(readBytes(victim), "keep");
    EXPECT_EQ(readBytes(linked), "keep");
}

// Rewriting for one family replaces only that family's blocks. The new block is stored under
// FILE_KELMOD although it was built with family 9. It comes first, and the blocks of the other
// families follow in their old order.
TEST(ConfigFile, ExportSectionRewriteForOneFamily) {
    Home home;
    const std::string before = home.config();
    ExportMacroBlock mine{"Mine", 9, "\t", {{0, 3, 0}, {1, 219, 2}}, {"first", "", "third"}};
    ASSERT_TRUE(
        rewriteExportSection(home.dir, FILE_KELMOD, std::vector<ExportMacroBlock>{mine}).done);

    // The other families' blocks, the models and the mean value section are untouched.
    mine.family = FILE_KELMOD;
    std::vector<ExportMacroBlock> expected{mine};
    for (const ExportMacroBlock& m : parseExportMacros(before))
        if (m.family != FILE_KELMOD) expected.push_back(m);
    const std::string after = home.config();
    EXPECT_EQ(parseExportMacros(after), expected);
    std::string section;
    for (const ExportMacroBlock& m : expected)
        for (const std::string& l : exportMacroLines(m)) section += l + "\r\n";
    // Returns the text from the first match of from up to the first match of to, with to left out.
    const auto cut = [](const std::string& t, const char* from, const char* to) {
        const std::size_t a = t.find(from);
        return t.substr(a, t.find(to) - a);
    };
    EXPECT_EQ(cut(after, "Export data macro", "End export data macro"),
              "Export data macro\r\n" + section);
    EXPECT_EQ(after.substr(0, after.find("Export data macro")),
              before.substr(0, before.find("Export data macro")));
    EXPECT_EQ(after.substr(after.find("End export data macro")),
              before.substr(before.find("End export data macro")));
    // Header lines are written as given, so the empty header line appears as an empty line.
    EXPECT_NE(after.find("  \"Mine\";2;2\r\n   0;3;0\r\n   1;219;2\r\n Begin "
                         "header\r\nfirst\r\n\r\nthird\r\n End macro"),
              std::string::npos);

    // No macros left for family 1.
    ASSERT_TRUE(rewriteExportSection(home.dir, FILE_VANTORCORR, {}).done);
    // After the first rewrite there are five blocks: one for family 2 and two each for families 1
    // and 3. Removing the two of family 1 leaves three.
    for (const ExportMacroBlock& m : parseExportMacros(home.config()))
        EXPECT_NE(m.family, FILE_VANTORCORR);
    EXPECT_EQ(parseExportMacros(home.config()).size(), 3u);
}

// Only 50 of the 51 macros are stored for family 2, ahead of the three default macros. firstPoint
// is 12.5*i, so macro 49 reads back as 612.5.
TEST(ConfigFile, MeanValueSectionRewrite) {
    Home home;
    const std::string before = home.config();
    std::vector<MeanValueMacroBlock> macros(51);
    for (std::size_t i = 0; i < macros.size(); ++i) {
        macros[i].name = "macro " + std::to_string(i);
        macros[i].firstPoint = 12.5 * static_cast<double>(i);
        macros[i].equation = "A*B";
    }
    ASSERT_TRUE(rewriteMeanValueSection(home.dir, FILE_KELMOD, macros).done);
    const auto read = parseMeanValueMacros(home.config());
    ASSERT_EQ(read.size(), 53u);  // at most 50 of family 2, then the 3 of family 1
    EXPECT_EQ(read[49].name, "macro 49");
    EXPECT_EQ(read[49].family, FILE_KELMOD);
    EXPECT_DOUBLE_EQ(read[49].firstPoint, 612.5);
    EXPECT_EQ(read[50].name, "ASTM G69-97_60min");
    EXPECT_EQ(home.config().substr(0, before.find("Mean value macro")),
              before.substr(0, before.find("Mean value macro")));

    // Without the section: the error, and an empty section for the next save.
    TempDir tmp;
    // The file has no mean value section. The first rewrite fails with an Error and appends an
    // empty line and an empty section, so the second rewrite finds that section and stores 50
    // macros.
    tmp.write("config.ini", "#Quellon config file\r\nFitting models\r\nEnd fitting models\r\n");
    const SectionRewrite first =
        rewriteMeanValueSection(tmp.path().string(), FILE_VANTORCORR, macros);
    EXPECT_FALSE(first.done);
    ASSERT_TRUE(first.message);
    EXPECT_EQ(*first.message, (Message{"Error", "Macro was not saved"}));
    EXPECT_EQ(
        readBytes(tmp.file("config.ini")),
        "#Quellon config file\r\nFitting models\r\nEnd fitting models\r\n\r\nMean value macro\r\n"
        "End mean value macro\r\n");
    const SectionRewrite second =
        rewriteMeanValueSection(tmp.path().string(), FILE_VANTORCORR, macros);
    EXPECT_TRUE(second.done);
    EXPECT_FALSE(second.message);
    EXPECT_EQ(parseMeanValueMacros(readBytes(tmp.file("config.ini"))).size(), 50u);
}

// Without a config.ini, appending, deleting and rewriting the export section all fail and create
// neither the file nor config.tmp.
TEST(ConfigFile, RewritesNeedAConfigFile) {
    TempDir tmp;
    const std::string dir = tmp.path().string();
    EXPECT_FALSE(appendModel(dir, newModel(dir, "a", "R1")).done);
    EXPECT_FALSE(deleteModel(dir, 0).done);
    EXPECT_FALSE(rewriteExportSection(dir, 1, {}).done);
    EXPECT_FALSE(fs::exists(configPath(dir)));
    EXPECT_FALSE(fs::exists(tmp.file("config.tmp")));
}

TEST(ProgramDir, HomeVariableThenWritableExecutableDirThenUserDir) {
    TempDir tmp;
    // The old value is kept so that it can be restored at the end.
    const char* saved = std::getenv("QUELLON_HOME");
    const std::string keep = saved ? saved : "";
    const std::string exe = tmp.path().string();
    const std::string user = (tmp.path() / "user" / "quellon").string();

    setenv("QUELLON_HOME", "/somewhere/else", 1);
    EXPECT_EQ(resolveProgramDir(exe, user), "/somewhere/else");
    setenv("QUELLON_HOME", "", 1);
    // An empty variable counts as unset, so the executable folder is used because it exists and
    // can be written.
    EXPECT_EQ(resolveProgramDir(exe, user), exe);
    unsetenv("QUELLON_HOME");
    EXPECT_EQ(resolveProgramDir(exe, user), exe);
    // A missing executable folder falls back to the user folder, which is created.
    EXPECT_EQ(resolveProgramDir((tmp.path() / "missing").string(), user), user);
    EXPECT_TRUE(fs::is_directory(user));
    // Only the user subfolder is left in the executable folder, so any file written to test
    // whether it can be written was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(exe), fs::directory_iterator()),
              1);  // no probe file left
    // An installed program keeps its files with the user, even when the
    // folder of programs could be written (as root).
    for (const char* installed : {"/usr/bin", "/usr/local/bin/", "/opt/quellon/bin", "/bin"})
        EXPECT_EQ(resolveProgramDir(installed, user), user) << installed;

    // A variable that was unset before is left unset by the unsetenv call above.
    if (saved) setenv("QUELLON_HOME", keep.c_str(), 1);
}

}  // namespace
}  // namespace quellon
