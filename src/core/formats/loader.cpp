/*
 * Reads a data file of a given family: readDataFile opens the file, refusing it from its first
 * line or size, and hands the bytes to readDataBytes, which turns an allocation failure in the
 * actual parse into a "too large" message. The parse checks the signature, walks the head either
 * by a fixed line count or up to a head-end marker and column-head line, lets the family's reader
 * set up columns, parses head data, reserves rows within the memory budget and reads rows with
 * progress and periodic budget checks. loadFile first asks slotRefusal, then reads, and only a
 * successful read touches the workspace.
 */
#include "core/formats/loader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/family_format.h"
#include "core/formats/head_data_parse.h"

namespace quellon {

namespace {

const Message kBadFormat{"Error!", "Bad file format."};
const Message kNoFile{"Error!", "File does not exist."};
const Message kUnreadable{"Error!", "Can't read from file."};

Message tooLarge(std::uint64_t needed) {
    return Message{"Error!",
                   "The file is too large to open: " + gigabytesText(needed) + " would be needed."};
}

// Rows are checked against the budget this often while they are read.
constexpr int kBudgetCheckRows = 1 << 16;

// Each line is cut to kHeadLineMax and the whole text to kHeadTextMax: with 10 characters of room
// left, a 200-character line adds 10 and no newline.
void appendHeadLine(std::string& head, std::string_view line) {
    if (head.size() >= kHeadTextMax) return;
    std::string_view part = cutTo(line, kHeadLineMax);
    head.append(part.substr(0, std::min(part.size(), kHeadTextMax - head.size())));
    if (head.size() < kHeadTextMax) head.push_back('\n');
}

}  // namespace

ReadResult readDataFile(const std::string& path, int family, ProgressSink* progress,
                        std::uint64_t budget) {
    ReadResult result;
    const FamilyFormat& format = familyFormat(family);
    // The first line decides before the rest of the file is read.
    FileRead read = readRegularFile(path, budget, [&](std::string_view first) {
        // A family without a signature declines every file.
        return format.signature && format.signature(first);
    });
    switch (read.error) {
        case ReadError::None:
            break;
        case ReadError::NotFound:
            result.message = kNoFile;
            return result;
        case ReadError::NotRegular:
            result.message = Message{"Error!", "\"" + path + "\" is not a regular file."};
            return result;
        case ReadError::Unreadable:
            result.message = kUnreadable;
            return result;
        case ReadError::TooLarge:
            result.message = tooLarge(read.size);
            return result;
        case ReadError::Declined:
            result.message = kBadFormat;
            return result;
    }
    // The first line is checked again in readDataBytes, which also serves bytes already in memory.
    return readDataBytes(read.bytes(), path, family, progress, budget);
}

namespace {

ReadResult readDataBytesUnguarded(std::string_view bytes, const std::string& path, int family,
                                  ProgressSink* progress, std::uint64_t budget) {
    ReadResult result;
    const FamilyFormat& format = familyFormat(family);
    if (!format.signature) {
        result.message = kBadFormat;
        return result;
    }
    LineCursor cursor(bytes);
    std::string_view line;
    if (!cursor.next(line) || !format.signature(line)) {
        result.message = kBadFormat;
        return result;
    }

    auto data = std::make_unique<DataSet>();
    data->family = family;
    data->path = path;
    int lineNumber = 1;
    std::string_view columnHead;
    // With a fixed head count, that many lines go into the head text; the line after them is read
    // but is neither head text nor a row, and the reader gets an empty column head.
    if (format.headLines > 0) {
        for (int appended = 0; appended < format.headLines; ++appended) {
            appendHeadLine(data->headText, line);
            if (!cursor.next(line)) {
                result.message = kBadFormat;
                return result;
            }
            ++lineNumber;
        }
    } else {
        // The head-end line itself, found ignoring case, is not appended to the head text.
        while (!containsNoCase(line, format.headEnd)) {
            appendHeadLine(data->headText, line);
            if (!cursor.next(line)) {
                result.message = kBadFormat;
                return result;
            }
            ++lineNumber;
        }
        // Without a column-head marker the head-end line itself is the column head.
        if (!format.columnHead.empty()) {
            do {
                if (!cursor.next(line)) {
                    result.message = kBadFormat;
                    return result;
                }
                ++lineNumber;
            } while (!containsNoCase(line, format.columnHead));
        }
        columnHead = line;
        // The 1-based line number of the column head is kept so that saving can copy the header
        // through this line.
        data->columnHeadLine = lineNumber;
    }

    std::unique_ptr<FamilyReader> reader = format.makeReader ? format.makeReader() : nullptr;
    if (!reader) {
        result.message = Message{"Error!", "This file family cannot be read yet."};
        return result;
    }
    if (!reader->setupColumns(data->table, columnHead)) {
        result.message = kBadFormat;
        return result;
    }
    // Head data are parsed only once the column head has been accepted.
    parseHeadData(family, data->headText, data->head);

    // Data lines. Room for as many rows as the text has line ends, so that a
    // large file is not copied while its columns grow; refused beyond the budget.
    const std::size_t bodyStart = cursor.position();
    const std::size_t remaining = bytes.size() - bodyStart;
    const std::size_t rowBytes = std::max<std::size_t>(1, data->table.bytesPerRow());
    {
        const std::size_t lineEnds = countLineFeeds(bytes.substr(bodyStart));
        // The need counts one row per line end plus one, and the file itself: 1,000,000 line ends
        // at 80 bytes per row with a 50,000,000-byte file need 80,000,080 + 50,000,000 bytes.
        const std::uint64_t needed =
            static_cast<std::uint64_t>(lineEnds + 1) * rowBytes + bytes.size();
        if (needed > budget) {
            result.message = tooLarge(needed);
            return result;
        }
        // Reserving up front keeps the columns from reallocating and copying while a large file is
        // read.
        data->table.reserveRows(lineEnds + 1);
    }
    const std::size_t step = std::max<std::size_t>(1, remaining / 100);
    std::size_t consumed = 0;
    std::size_t threshold = step;
    int sinceCheck = 0;
    if (progress) progress->progress(0.0);
    while (cursor.next(line)) {
        // Two bytes are counted per line end, so the fraction may run past 100 and is capped
        // below.
        consumed += line.size() + 2;
        if (progress && consumed >= threshold) {
            progress->progress(std::min(
                100.0, static_cast<double>(consumed) * 100.0 / static_cast<double>(remaining)));
            while (threshold <= consumed) threshold += step;
        }
        reader->readRow(data->table, line);
        if (++sinceCheck == kBudgetCheckRows) {
            sinceCheck = 0;
            const std::uint64_t used = data->table.memoryBytes() + bytes.size();
            // The final need is extrapolated from the part read: 3 GB used after a quarter of the
            // body is reported as 12 GB; `done` is at least 1 so it never divides by zero.
            if (used > budget) {
                const double done =
                    std::max(1.0, static_cast<double>(cursor.position() - bodyStart));
                result.message = tooLarge(static_cast<std::uint64_t>(
                    static_cast<double>(used) * static_cast<double>(remaining) / done));
                return result;
            }
        }
    }
    result.data = std::move(data);
    return result;
}

}  // namespace

ReadResult readDataBytes(std::string_view bytes, const std::string& path, int family,
                         ProgressSink* progress, std::uint64_t budget) {
    try {
        return readDataBytesUnguarded(bytes, path, family, progress, budget);
    } catch (const std::bad_alloc&) {
        ReadResult result;
        // Twice the file size is only an estimate of the need, since the point of failure is not
        // known.
        result.message = tooLarge(bytes.size() * 2);
        return result;
    }
}

std::optional<LoadResult> slotRefusal(const Workspace& workspace, const std::string& path) {
    LoadResult result;
    // An open path is refused before the slot count is checked, so it reports "already open" even
    // when no slot is free.
    if (workspace.findOpen(path) >= 0) {
        result.status = LoadStatus::kAlreadyOpen;
        result.message = Message{"Error!", "This file is already open."};
        return result;
    }
    if (workspace.firstFreeSlot() < 0) {
        result.status = LoadStatus::kNoFreeSlot;
        result.message = Message{"Error!", "Too many open files."};
        return result;
    }
    return std::nullopt;
}

LoadResult loadFile(Workspace& workspace, const std::string& path, int family,
                    ProgressSink* progress) {
    if (std::optional<LoadResult> refused = slotRefusal(workspace, path)) return *refused;
    LoadResult result;
    ReadResult read = readDataFile(path, family, progress);
    // A failed read keeps the default status kUnreadable and slot -1.
    if (!read.data) {
        result.message = read.message;
        return result;
    }
    result.slot = workspace.open(std::move(read.data));
    ++workspace.filesLoaded;
    result.status = LoadStatus::kLoaded;
    return result;
}

}  // namespace quellon
