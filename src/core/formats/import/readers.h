// The readers of the other makers' formats, one unit each, and what they share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/common/text.h"
#include "core/formats/import/import_format.h"

namespace quellon {

const ImportFormat& gamryFormat();
const ImportFormat& biologicFormat();
const ImportFormat& zplotFormat();
const ImportFormat& autolabFormat();
const ImportFormat& chiFormat();
const ImportFormat& parstatFormat();
const ImportFormat& versaStudioFormat();
const ImportFormat& powerSuiteFormat();
const ImportFormat& maccorFormat();
const ImportFormat& newareFormat();
const ImportFormat& delimitedFormat();

// The ZView text layout (ZPlotW and Autolab's Z60W files): its nine columns
// after a quoted line of column names.
ImportRead readZViewText(std::string_view bytes, ProgressSink* progress);

// The first line of `bytes` (a UTF-8 byte-order mark skipped).
std::string_view firstLine(std::string_view bytes);
// The bytes after a UTF-8 byte-order mark.
std::string_view withoutBom(std::string_view bytes);
// True when the text's high bytes form UTF-8 sequences (the makers' newer
// programs write UTF-8, the files of this program are Windows-1252).
bool looksUtf8(std::string_view bytes);
// A head field in the program's Windows-1252, from a source of either encoding.
std::string sourceText(std::string_view text, bool utf8);

// Reads data lines from `cursor` with `rows` until the end of the bytes,
// passing over blank lines; `lineNumber` counts the lines read so far. The
// progress is the cursor's share of `total` bytes.
bool readRowsToEnd(LineCursor& cursor, std::size_t& lineNumber, RowReader& rows, std::size_t total,
                   ProgressSink* progress, std::string& error);

// readRowsToEnd, then the records read; or the reason: the bad line's, or
// `noRows` when there were no data lines.
ImportRead readRecordsToEnd(LineCursor& cursor, std::size_t& lineNumber, RowReader& rows,
                            ImportRecords& records, std::size_t total, ProgressSink* progress,
                            std::string_view noRows);

// The "value" of a "Key: value" or "Key = value" head line when the line
// starts with the key (ASCII case ignored).
std::optional<std::string_view> keyValue(std::string_view line, std::string_view key,
                                         char separator = ':');

// The area of a head line's value "0.785 cm2" in cm2 (m2 and mm2 converted);
// nothing when the value is not a positive number.
std::optional<float> areaValue(std::string_view value);

}  // namespace quellon
