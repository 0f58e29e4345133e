// What the readers share: encodings, head lines, and reading rows to the end.
#include <cmath>

#include "core/common/number.h"
#include "core/formats/import/readers.h"

namespace quellon {

std::string_view withoutBom(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return bytes;
}

std::string_view firstLine(std::string_view bytes) {
    LineCursor cursor(withoutBom(bytes));
    std::string_view line;
    if (!cursor.next(line)) return {};
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool looksUtf8(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return true;
    bool multibyte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte sets the length, 110xxxxx two, 1110xxxx three, 11110xxx four; a
        // continuation byte or any other byte as a lead gives 0 and rejects the text. A
        // Windows-1252 "é" followed by a blank fails, because its byte opens a three-byte sequence
        // whose next byte is not 10xxxxxx.
        std::size_t len = (c & 0xE0) == 0xC0   ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
        // A sequence cut off by the end of bytes also counts as not UTF-8.
        if (len == 0 || i + len > bytes.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        multibyte = true;
        i += len;
    }
    // Text of plain ASCII gives false: only a complete multibyte sequence counts as UTF-8.
    return multibyte;
}

std::string sourceText(std::string_view text, bool utf8) {
    std::string out = utf8 ? utf8ToCp1252(text) : std::string(text);
    // Control bytes, tabs and CRs among them, become blanks, and blanks at both ends are then
    // dropped.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    std::size_t lead = 0;
    while (lead < out.size() && out[lead] == ' ') ++lead;
    return out.substr(lead);
}

bool readRowsToEnd(LineCursor& cursor, std::size_t& lineNumber, RowReader& rows, std::size_t total,
                   ProgressSink* progress, std::string& error) {
    // Progress is reported about every 1% of the bytes: with a total of 5000 the step is 50 bytes.
    // Both the step and the divisor are at least 1, so a total of zero neither stalls nor divides
    // by zero.
    const std::size_t step = std::max<std::size_t>(1, total / 100);
    std::size_t next = cursor.position() + step;
    std::string_view line;
    while (cursor.next(line)) {
        ++lineNumber;
        // Blank lines still advance lineNumber, so the numbers in error reasons match the file's
        // lines.
        if (trimField(line).empty()) continue;
        if (!rows.read(line, lineNumber, error)) return false;
        if (progress && cursor.position() >= next) {
            progress->progress(100.0 * static_cast<double>(cursor.position()) /
                               static_cast<double>(std::max<std::size_t>(1, total)));
            next = cursor.position() + step;
        }
    }
    return true;
}

ImportRead readRecordsToEnd(LineCursor& cursor, std::size_t& lineNumber, RowReader& rows,
                            ImportRecords& records, std::size_t total, ProgressSink* progress,
                            std::string_view noRows) {
    ImportRead result;
    if (!readRowsToEnd(cursor, lineNumber, rows, total, progress, result.reason)) return result;
    // rows was built on these same records, so their row count is what it read; zero rows gives
    // the caller's noRows reason.
    if (records.rows == 0) {
        result.reason = std::string(noRows);
        return result;
    }
    result.records = std::move(records);
    return result;
}

std::optional<std::string_view> keyValue(std::string_view line, std::string_view key,
                                         char separator) {
    line = trimField(line);
    // The key must match the start of the trimmed line: with key "Area" and ':', "Area : 1" gives
    // "1", but "Areas: 1" gives nothing, because 's' is not the separator.
    if (line.size() < key.size() || findNoCase(line.substr(0, key.size()), key) != 0)
        return std::nullopt;
    std::string_view rest = trimField(line.substr(key.size()));
    if (rest.empty() || rest.front() != separator) return std::nullopt;
    return trimField(rest.substr(1));
}

std::optional<float> areaValue(std::string_view value) {
    std::size_t used = 0;
    const double v = parseDoublePrefix(value, used);
    if (used == 0 || !std::isfinite(v) || v <= 0.0) return std::nullopt;
    std::string_view unit = trimField(value.substr(used));
    double scale = 1.0;
    // A unit that starts with "mm" counts as mm2 (50 gives 0.5). The listed spellings of m2 are
    // multiplied by 1e4 (2 gives 20000). Any other unit, cm2 or none, is taken as cm2.
    if (unit.substr(0, 2) == "mm")
        scale = 0.01;
    else if (unit.substr(0, 2) == "m2" || unit.substr(0, 3) == "m\xB2" ||
             unit.substr(0, 4) == "m\xC2\xB2" || unit == "m^2")
        scale = 1e4;
    const double cm2 = v * scale;
    // The upper bound keeps the value well inside float's range before the cast.
    if (!(cm2 > 0.0) || cm2 > 1e30) return std::nullopt;
    return static_cast<float>(cm2);
}

}  // namespace quellon
