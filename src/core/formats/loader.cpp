#include "core/formats/loader.h"

#include <algorithm>

#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/family_format.h"
#include "core/formats/head_data_parse.h"

namespace quellon {

namespace {

const Message kBadFormat{"Error!", "Bad file format."};
const Message kNoFile{"Error!", "File does not exist."};

void appendHeadLine(std::string& head, std::string_view line) {
    if (head.size() >= kHeadTextMax) return;
    std::string_view part = cutTo(line, kHeadLineMax);
    head.append(part.substr(0, std::min(part.size(), kHeadTextMax - head.size())));
    if (head.size() < kHeadTextMax) head.push_back('\n');
}

}  // namespace

ReadResult readDataFile(const std::string& path, int family, ProgressSink* progress) {
    std::optional<FileBytes> bytes = FileBytes::open(path);
    if (!bytes) {
        ReadResult result;
        result.message = kNoFile;
        return result;
    }
    return readDataBytes(bytes->view(), path, family, progress);
}

ReadResult readDataBytes(std::string_view bytes, const std::string& path, int family, ProgressSink* progress) {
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
        while (!containsNoCase(line, format.headEnd)) {
            appendHeadLine(data->headText, line);
            if (!cursor.next(line)) {
                result.message = kBadFormat;
                return result;
            }
            ++lineNumber;
        }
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
    parseHeadData(family, data->headText, data->head);

    // Data lines. Reserve from the length of the first lines so that a large
    // file is not copied while its columns grow.
    const std::size_t bodyStart = cursor.position();
    const std::size_t remaining = bytes.size() - bodyStart;
    {
        LineCursor probe(bytes.substr(bodyStart));
        std::string_view l;
        std::size_t sampled = 0, count = 0;
        while (count < 16 && probe.next(l)) sampled += l.size() + 2, ++count;
        if (count > 0) data->table.reserveRows(remaining / std::max<std::size_t>(16, sampled / count) + 1);
    }
    const std::size_t step = std::max<std::size_t>(1, remaining / 100);
    std::size_t consumed = 0;
    std::size_t threshold = step;
    if (progress) progress->progress(0.0);
    while (cursor.next(line)) {
        consumed += line.size() + 2;
        if (progress && consumed >= threshold) {
            progress->progress(std::min(100.0, static_cast<double>(consumed) * 100.0 / static_cast<double>(remaining)));
            while (threshold <= consumed) threshold += step;
        }
        reader->readRow(data->table, line);
    }
    result.data = std::move(data);
    return result;
}

LoadResult loadFile(Workspace& workspace, const std::string& path, int family, ProgressSink* progress) {
    LoadResult result;
    if (workspace.findOpen(path) >= 0) {
        result.message = Message{"Error!", "This file is already open."};
        return result;
    }
    if (workspace.firstFreeSlot() < 0) {
        result.message = Message{"Error!", "Too many open files."};
        return result;
    }
    ReadResult read = readDataFile(path, family, progress);
    if (!read.data) {
        result.message = read.message;
        return result;
    }
    result.slot = workspace.open(std::move(read.data));
    ++workspace.filesLoaded;
    result.status = 1;
    return result;
}

}  // namespace quellon
