/*
 * Writes and reads the "Export data macro" and "Mean value macro" sections of config.ini. Each
 * macro is a block from " Begin macro" to " End macro"; its first inner line holds the quoted name
 * and, after the first ';', the family code. Reading goes through sectionLines, then blocksOf,
 * then a fixed-position parse of each block, and the line writers produce the shape these parsers
 * expect. Saving replaces all blocks of one family in a section: rewriteSection copies the file,
 * puts the new blocks right after the start line, drops the family's old ones and calls
 * replaceConfig.
 */
#include "core/config/macro_sections.h"

#include <algorithm>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/config/config_file.h"

namespace quellon {

namespace {

// These are matched as substrings in any case. Each end line also contains its start words, so
// code already inside a section tests for the end first.
constexpr std::string_view kExportStart = "Export data macro";
constexpr std::string_view kExportEnd = "End export data macro";
constexpr std::string_view kMeanStart = "Mean value macro";
constexpr std::string_view kMeanEnd = "End mean value macro";

// Four separators get a code and any other text is quoted: ",  " is written as "\",  \"".
// separatorFromField reads either form back to the same text.
std::string separatorField(std::string_view sep) {
    if (sep == " ") return "1";
    if (sep == "\t") return "2";
    if (sep == ";") return "3";
    if (sep == ",") return "4";
    return "\"" + std::string(sep) + "\"";
}

// The separator of a name line's third field: a code 1 to 4, or any text in
// double quotes. Nothing for anything else.
std::optional<std::string> separatorFromField(std::string_view field) {
    // Quotes are tried first, so a quoted "3" is the separator text 3, not ';'. Requiring at least
    // two characters keeps a lone '"' from counting as both ends.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        return std::string(field.substr(1, field.size() - 2));
    switch (parseIntPrefix(field)) {
        case 1:
            return " ";
        case 2:
            return "\t";
        case 3:
            return ";";
        case 4:
            return ",";
        default:
            return std::nullopt;
    }
}

// The text between the first and the last double quote of a line.
std::string quoted(std::string_view line) {
    const std::size_t a = line.find('"');
    const std::size_t b = line.rfind('"');
    // One quote or none gives an empty result; quotes inside the text survive because the last
    // quote ends it.
    if (a == std::string_view::npos || b == a) return {};
    return std::string(line.substr(a + 1, b - a - 1));
}

// The name between the first two double quotes of a name line.
std::string quotedName(std::string_view line) {
    const std::size_t a = line.find('"');
    if (a == std::string_view::npos) return {};
    const std::size_t b = line.find('"', a + 1);
    if (b == std::string_view::npos) return {};
    return std::string(line.substr(a + 1, b - a - 1));
}

// The family code of a name line: the number after its first ';'.
int familyOf(std::string_view nameLine) {
    // For `  "x";5;3` this gives 5; a line without ';' gives 0.
    const std::size_t semi = nameLine.find(';');
    return semi == std::string_view::npos ? 0 : parseIntPrefix(nameLine.substr(semi + 1));
}

// The lines of a section: from the line after its start line (any case) to
// the line before its end line.
std::vector<std::string_view> sectionLines(std::string_view bytes, std::string_view start,
                                           std::string_view end) {
    // Only the first section is taken, and without an end line it runs to the end of the bytes.
    std::vector<std::string_view> out;
    LineCursor cursor(bytes);
    std::string_view line;
    bool in = false;
    while (cursor.next(line)) {
        if (!in) {
            in = containsNoCase(line, start);
            continue;
        }
        if (containsNoCase(line, end)) break;
        out.push_back(line);
    }
    return out;
}

// Splits the section into blocks from " Begin macro" to " End macro"; lines
// outside blocks and blocks without their end are dropped.
std::vector<std::vector<std::string_view>> blocksOf(const std::vector<std::string_view>& lines) {
    std::vector<std::vector<std::string_view>> blocks;
    std::vector<std::string_view> current;
    bool open = false;
    for (std::string_view line : lines) {
        // A second "Begin macro" before "End macro" discards the partial block. A block with
        // nothing inside is kept as empty, and the parsers skip it.
        if (containsNoCase(line, "Begin macro")) {
            current.clear();
            open = true;
            continue;
        }
        if (!open) continue;
        if (containsNoCase(line, "End macro")) {
            blocks.push_back(current);
            open = false;
            continue;
        }
        current.push_back(line);
    }
    return blocks;
}

// Copies config.ini with the blocks of `family` in one section replaced by `fresh`.
SectionRewrite rewriteSection(const std::string& programDir, int family, std::string_view start,
                              std::string_view end, const std::vector<std::string>& fresh,
                              bool& found) {
    SectionRewrite out;
    found = false;
    const auto bytes = readConfig(programDir);
    if (!bytes) return out;
    std::string text;
    LineCursor cursor(*bytes);
    std::string_view line;
    // Before copies lines up to and including the start line, then writes `fresh`. Inside judges
    // each old block by its name line. InBlockKeep copies and InBlockDrop skips until "End macro".
    // After copies the rest. Inside itself copies only kept blocks and the end line, so stray
    // lines between blocks vanish.
    enum { Before, Inside, InBlockKeep, InBlockDrop, After } state = Before;
    bool expectName = false;
    std::string_view beginLine;
    while (cursor.next(line)) {
        switch (state) {
            case Before:
                putLine(text, line);
                if (containsNoCase(line, start)) {
                    found = true;
                    for (const std::string& l : fresh) putLine(text, l);
                    state = Inside;
                }
                break;
            case Inside:
                if (containsNoCase(line, end)) {
                    putLine(text, line);
                    state = After;
                } else if (expectName) {
                    expectName = false;
                    if (familyOf(line) == family) {
                        state = InBlockDrop;
                    } else {
                        putLine(text, beginLine);
                        putLine(text, line);
                        state = InBlockKeep;
                    }
                } else if (containsNoCase(line, "Begin macro")) {
                    // The Begin line is held back until the name line shows the family; a dropped
                    // block loses both.
                    beginLine = line;
                    expectName = true;
                }
                break;
            case InBlockKeep:
            case InBlockDrop:
                if (containsNoCase(line, end)) {  // a block left open ends with its section
                    putLine(text, line);
                    state = After;
                    break;
                }
                if (state == InBlockKeep) putLine(text, line);
                if (containsNoCase(line, "End macro")) state = Inside;
                break;
            case After:
                putLine(text, line);
                break;
        }
    }
    // Without the start line nothing is written; `found` lets a caller tell this case from a
    // failed write.
    if (!found) return out;
    out.done = replaceConfig(programDir, text);
    return out;
}

}  // namespace

// Columns past kMaxExportColumns are not written. Header lines go out unchanged after " Begin
// header", and readers end the block at the first line holding "End macro" in any case.
std::vector<std::string> exportMacroLines(const ExportMacroBlock& macro) {
    std::vector<std::string> lines{" Begin macro"};
    // Name "N", family 5 and separator ";" give `  "N";5;3`.
    lines.push_back(formatC("  \"%s\";%d;", macro.name.c_str(), macro.family) +
                    separatorField(macro.separator));
    for (std::size_t i = 0; i < macro.columns.size() && i < kMaxExportColumns; ++i) {
        const auto& c = macro.columns[i];
        lines.push_back(formatC("   %d;%d;%d", c[0], c[1], c[2]));
    }
    lines.push_back(" Begin header");
    for (const std::string& h : macro.header) lines.push_back(h);
    lines.push_back(" End macro");
    return lines;
}

std::vector<std::string> meanValueMacroLines(const MeanValueMacroBlock& m) {
    // There are always six inner lines, the minimum parseMeanValueMacros accepts. %.3E keeps four
    // significant digits, so 1800.0 becomes "1.800E+03" and finer values are rounded on saving.
    return {
        " Begin macro",
        formatC("  \"%s\";%d", m.name.c_str(), m.family),
        formatC("  %.3E;%.3E;%d", m.firstPoint, m.pointsTime, m.pointsNumber),
        formatC("  %d;%d;%d;%d;%d", m.columnA, m.columnB, m.columnC, m.xChoice, m.yChoice),
        "  \"" + m.xName + "\"",
        "  \"" + m.equation + "\"",
        formatC("  %d", m.bottomAxis),
        " End macro",
    };
}

std::vector<ExportMacroBlock> parseExportMacros(std::string_view configBytes) {
    std::vector<ExportMacroBlock> out;
    for (const auto& block : blocksOf(sectionLines(configBytes, kExportStart, kExportEnd))) {
        if (block.empty()) continue;
        ExportMacroBlock m;
        const std::string_view nameLine = block[0];
        m.name = quotedName(nameLine);
        m.family = familyOf(nameLine);
        // The separator field is everything after the second ';'. Without that ';', or with an
        // unreadable field, the separator is empty and separatorKnown is false.
        const std::size_t first = nameLine.find(';');
        const std::size_t second =
            first == std::string_view::npos ? first : nameLine.find(';', first + 1);
        const auto separator = second == std::string_view::npos
                                   ? std::nullopt
                                   : separatorFromField(nameLine.substr(second + 1));
        m.separator = separator.value_or(std::string());
        m.separatorKnown = separator.has_value();
        std::size_t i = 1;
        // Column lines run until " Begin header". A line that is not three integers, or one past
        // kMaxExportColumns, is passed over and the scan goes on.
        for (; i < block.size() && !containsNoCase(block[i], "Begin header"); ++i) {
            int v[3] = {0, 0, 0};
            if (static_cast<int>(m.columns.size()) < kMaxExportColumns &&
                scanInts(block[i], " %d;%d;%d", v, 3) == 3)
                m.columns.push_back({v[0], v[1], v[2]});
        }
        // ++i steps over the " Begin header" line. When there is none, i is already past the end
        // and the header stays empty.
        for (++i; i < block.size(); ++i) m.header.emplace_back(block[i]);
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<MeanValueMacroBlock> parseMeanValueMacros(std::string_view configBytes) {
    std::vector<MeanValueMacroBlock> out;
    for (const auto& block : blocksOf(sectionLines(configBytes, kMeanStart, kMeanEnd))) {
        // Blocks under six lines are skipped; the fields sit at fixed line positions, starting
        // with the name line.
        if (block.size() < 6) continue;
        MeanValueMacroBlock m;
        m.name = quotedName(block[0]);
        m.family = familyOf(block[0]);
        // The point line splits at ';': "  1.800E+03;3.000E+02;7" gives the parts for firstPoint,
        // pointsTime and pointsNumber. A missing ';' leaves the later parts empty.
        std::string_view rest = block[1];
        m.firstPoint = parseDoublePrefix(rest);
        std::size_t semi = rest.find(';');
        rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        m.pointsTime = parseDoublePrefix(rest);
        semi = rest.find(';');
        rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        m.pointsNumber = parseIntPrefix(rest);
        // The scan's count is not checked, and the entries start at 0.
        int v[5] = {0, 0, 0, 0, 0};
        scanInts(block[2], " %d;%d;%d;%d;%d", v, 5);
        m.columnA = v[0];
        m.columnB = v[1];
        m.columnC = v[2];
        m.xChoice = v[3];
        m.yChoice = v[4];
        m.xName = quoted(block[3]);
        m.equation = quoted(block[4]);
        m.bottomAxis = parseIntPrefix(block[5]);
        out.push_back(std::move(m));
    }
    return out;
}

SectionRewrite rewriteExportSection(const std::string& programDir, int family,
                                    std::span<const ExportMacroBlock> macros) {
    std::vector<std::string> fresh;
    // Each macro is a copy, so setting its family leaves the caller's data alone; no limit on the
    // macro count is applied here.
    for (ExportMacroBlock m : macros) {
        m.family = family;
        for (std::string& l : exportMacroLines(m)) fresh.push_back(std::move(l));
    }
    bool found = false;
    // `found` is not used, so a missing section gives done false with no message.
    return rewriteSection(programDir, family, kExportStart, kExportEnd, fresh, found);
}

SectionRewrite rewriteMeanValueSection(const std::string& programDir, int family,
                                       std::span<const MeanValueMacroBlock> macros) {
    std::vector<std::string> fresh;
    // Macros past kMaxMeanValueMacros are dropped.
    for (std::size_t i = 0; i < macros.size() && i < kMaxMeanValueMacros; ++i) {
        MeanValueMacroBlock m = macros[i];
        m.family = family;
        for (std::string& l : meanValueMacroLines(m)) fresh.push_back(std::move(l));
    }
    bool found = false;
    SectionRewrite out = rewriteSection(programDir, family, kMeanStart, kMeanEnd, fresh, found);
    if (found) return out;
    // No section: say so and append an empty one, so that the next save succeeds.
    out.message = Message{"Error", "Macro was not saved"};
    if (const auto bytes = readConfig(programDir)) {
        std::string text = *bytes;
        // A last line without its end gets CR LF first, so the new section follows one blank line
        // on its own lines.
        if (!text.empty() && text.back() != '\n') text += "\r\n";
        putLine(text, "");
        putLine(text, kMeanStart);
        putLine(text, kMeanEnd);
        replaceConfig(programDir, text);
    }
    return out;
}

}  // namespace quellon
