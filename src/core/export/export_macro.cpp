/*
 * Converts lists of columns for the column export between their in-memory form and config.ini
 * blocks, decides whether a list may be saved, and parses a typed column list. Reading goes
 * through parseExportMacros, after which familyExportMacros keeps one family's blocks whose
 * separator is known. Writing builds one block per list with exportMacroBlock and hands them all
 * to rewriteExportSection for the family. The separator helpers map the four fixed separators to
 * ring entries and back; any other text counts as Other.
 */
#include "core/export/export_macro.h"

#include <charconv>

#include "core/common/number.h"
#include "core/common/text.h"

namespace quellon {

namespace {

// Case-insensitive equality: equal lengths plus a match at position 0 mean the whole strings
// agree, so "ab" matches "AB" but not "abc".
bool sameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && findNoCase(a, b) == 0;
}

// Words that open or close a block or a section when config.ini is read back.
constexpr std::string_view kDelimiters[] = {"Begin macro", "End macro", "Export data macro",
                                            "Mean value macro", "Fitting models"};

// Matches in any case and anywhere in the line, so "my end macro list" counts.
bool holdsDelimiter(std::string_view line) {
    for (std::string_view word : kDelimiters)
        if (containsNoCase(line, word)) return true;
    return false;
}

// Strips only blanks and tabs; a CR or other whitespace stays in the text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A whole decimal integer, nothing else.
bool wholeInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    const char* first = s.data();
    // from_chars takes no leading '+', so it is skipped here; "+" alone leaves nothing to parse
    // and fails.
    if (*first == '+') ++first;
    const auto r = std::from_chars(first, s.data() + s.size(), out);
    // Out-of-range values fail through the error code; trailing characters fail through the end
    // check, e.g. "12x" or "1 2".
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && first != r.ptr;
}

}  // namespace

std::string separatorOf(int entry, std::string_view otherText) {
    switch (entry) {
        case SEPARATOR_SPACE:
            return " ";
        case SEPARATOR_TAB:
            return "\t";
        case SEPARATOR_SEMICOLON:
            return ";";
        case SEPARATOR_COMMA:
            return ",";
        default:
            return std::string(otherText);
    }
}

int separatorEntry(std::string_view separator) {
    if (separator == " ") return SEPARATOR_SPACE;
    if (separator == "\t") return SEPARATOR_TAB;
    if (separator == ";") return SEPARATOR_SEMICOLON;
    if (separator == ",") return SEPARATOR_COMMA;
    // Only exact one-character matches count, so "" or "  " are Other and need the text itself to
    // be restored.
    return SEPARATOR_OTHER;
}

std::vector<ExportMacro> familyExportMacros(std::string_view configBytes, int family) {
    std::vector<ExportMacro> out;
    for (ExportMacroBlock& block : parseExportMacros(configBytes)) {
        if (block.family != family || !block.separatorKnown) continue;
        ExportMacro m;
        m.name = std::move(block.name);
        m.separator = std::move(block.separator);
        // Each stored column row holds its line number, code and cycle; the line number is dropped
        // and the parsed row order becomes the list order.
        for (const auto& c : block.columns) m.columns.push_back({c[1], c[2]});
        for (std::size_t i = 0; i < block.header.size(); ++i) {
            if (i > 0) m.header += '\n';
            m.header += block.header[i];
        }
        out.push_back(std::move(m));
    }
    return out;
}

ExportMacroBlock exportMacroBlock(const ExportMacro& macro, int family) {
    ExportMacroBlock b;
    b.name = macro.name;
    b.family = family;
    b.separator = macro.separator;
    // Columns beyond kMaxExportColumns are dropped; rows are numbered from 0 in list order.
    for (std::size_t i = 0; i < macro.columns.size() && i < kMaxExportColumns; ++i)
        b.columns.push_back({static_cast<int>(i), macro.columns[i].code, macro.columns[i].cycle});
    // An empty header writes no lines; otherwise each '\n' starts a line, so "a\n" gives "a" and
    // "", which rejoin to the same text in familyExportMacros.
    if (!macro.header.empty()) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t nl = macro.header.find('\n', from);
            std::string_view line =
                std::string_view(macro.header)
                    .substr(from, nl == std::string::npos ? std::string::npos : nl - from);
            b.header.emplace_back(line);
            if (nl == std::string::npos) break;
            from = nl + 1;
        }
    }
    return b;
}

bool storeFamilyExportMacros(const std::string& programDir, int family,
                             const std::vector<ExportMacro>& macros) {
    std::vector<ExportMacroBlock> blocks;
    blocks.reserve(macros.size());
    for (const ExportMacro& m : macros) blocks.push_back(exportMacroBlock(m, family));
    return rewriteExportSection(programDir, family, blocks).done;
}

std::optional<Message> saveListRoomRefusal(const std::vector<ExportMacro>& saved) {
    // With 48 saved lists one more is allowed; at 49 the save is refused.
    if (static_cast<int>(saved.size()) < kMaxSavedExportLists) return std::nullopt;
    return Message{"Warning", formatC("At most %d lists of columns can be saved for one file "
                                      "family. Delete a list first.",
                                      kMaxSavedExportLists)};
}

std::optional<Message> saveListRefusal(std::string_view name, std::string_view header,
                                       const std::vector<ExportMacro>& saved) {
    // The checks run in this order and only the first failure is returned.
    if (auto full = saveListRoomRefusal(saved)) return full;
    if (name.empty()) return Message{"Warning", "Enter a name for the list of columns."};
    if (name.find_first_of("\";\r\n") != std::string_view::npos)
        return Message{"Warning", "The name of a list cannot contain a double quote or ';'."};
    // Compared without regard to case, so "Impedance" clashes with a saved "IMPEDANCE".
    for (const ExportMacro& m : saved)
        if (sameNoCase(m.name, name))
            return Message{"Warning", "This name exists already. Change it."};
    bool delimiter = holdsDelimiter(name);
    // Every '\n'-separated header line is tested (an empty header as one empty line), stopping at
    // the first line with a delimiter word.
    for (std::size_t from = 0; !delimiter && from <= header.size();) {
        const std::size_t nl = header.find('\n', from);
        delimiter =
            holdsDelimiter(header.substr(from, nl == std::string_view::npos ? nl : nl - from));
        if (nl == std::string_view::npos) break;
        from = nl + 1;
    }
    if (delimiter)
        return Message{"Warning",
                       "The name and the header lines cannot contain the words \"Begin macro\", "
                       "\"End macro\", \"Export data macro\", \"Mean value macro\" or \"Fitting "
                       "models\" (config.ini uses them to mark its parts)."};
    return std::nullopt;
}

std::optional<std::vector<ExportColumn>> parseColumnList(std::string_view text,
                                                         std::string& error) {
    std::vector<ExportColumn> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string_view item =
            trimmed(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
        const std::size_t colon = item.find(':');
        ExportColumn c;
        // Without a colon the whole item is the code and the cycle stays 0; "219:2" gives code
        // 219, cycle 2, while "219:" fails.
        const bool codeOk = wholeInt(trimmed(item.substr(0, colon)), c.code);
        const bool cycleOk = colon == std::string_view::npos ||
                             (wholeInt(trimmed(item.substr(colon + 1)), c.cycle) && c.cycle >= 0);
        if (!codeOk || !cycleOk) {
            error = "expected CODE or CODE:CYCLE (CYCLE from 0), got \"" + std::string(item) + "\"";
            return std::nullopt;
        }
        // Tested only after the item parsed, so the first item past the limit gives the count
        // error, but a malformed one there gives the format error.
        if (static_cast<int>(out.size()) == kMaxExportColumns) {
            error = formatC("at most %d columns", kMaxExportColumns);
            return std::nullopt;
        }
        out.push_back(c);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return out;
}

}  // namespace quellon
