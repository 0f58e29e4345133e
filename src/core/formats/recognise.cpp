#include "core/formats/recognise.h"

#include <filesystem>
#include <fstream>
#include <new>

#include "core/common/text.h"
#include "core/data/data_table.h"
#include "core/data/family.h"
#include "core/formats/family_format.h"

namespace quellon {

namespace {

// Heads are far shorter than this: recognition reads no more of a file
// unless a family's head runs beyond it.
constexpr std::size_t kStartBytes = 1 << 20;

enum class Verdict {
    Accepted,
    Refused,
    Unknown,  // the text ended inside the head, but it is only the file's start
};

// Walks the head as the loader does and tries the column-head line on a
// scratch table. `whole`: the bytes are the whole file.
Verdict judge(const FamilyFormat& format, std::string_view bytes, bool whole) {
    if (!format.signature || !format.makeReader) return Verdict::Refused;
    const Verdict ended = whole ? Verdict::Refused : Verdict::Unknown;
    LineCursor cursor(bytes);
    std::string_view line;
    if (!cursor.next(line)) return ended;
    if (!format.signature(line)) return Verdict::Refused;
    std::string_view columnHead;
    if (format.headLines > 0) {
        for (int i = 0; i < format.headLines; ++i)
            if (!cursor.next(line)) return ended;
    } else {
        while (!containsNoCase(line, format.headEnd))
            if (!cursor.next(line)) return ended;
        if (!format.columnHead.empty()) {
            do {
                if (!cursor.next(line)) return ended;
            } while (!containsNoCase(line, format.columnHead));
        }
        columnHead = line;
    }
    const std::unique_ptr<FamilyReader> reader = format.makeReader();
    DataTable scratch;
    return reader && reader->setupColumns(scratch, columnHead) ? Verdict::Accepted
                                                               : Verdict::Refused;
}

// The families of the text into `out`; false when a head runs past a start
// that is not the whole file.
bool judgeAll(std::string_view bytes, bool whole, std::vector<int>& out) {
    out.clear();
    for (int family = 1; family <= kFamilyCount; ++family) {
        const Verdict v = judge(familyFormat(family), bytes, whole);
        if (v == Verdict::Unknown) return false;
        if (v == Verdict::Accepted) out.push_back(family);
    }
    return true;
}

// Up to `limit` bytes from the start of a file, cut after the last complete
// line when the file goes on; nothing when it cannot be read.
std::optional<std::string> readStart(const std::string& path, std::size_t limit, bool& whole) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(limit + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    whole = bytes.size() <= limit;
    if (!whole) {
        const std::size_t lastEnd = limit == 0 ? std::string::npos : bytes.rfind('\n', limit - 1);
        bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    return bytes;
}

std::string familyList() {
    std::string out;
    for (int family = 1; family <= kFamilyCount; ++family) {
        if (family > 1) out += family == kFamilyCount ? " and " : ", ";
        out += familyFormat(family).displayName;
    }
    return out;
}

Message unrecognised(const std::string& path) {
    return Message{"Error!", "The family of \"" + std::string(fileNameOf(path)) +
                                 "\" was not recognised: it is none of " + familyList() +
                                 ". Files of other makers are read with File > Import."};
}

}  // namespace

std::vector<int> candidateFamilies(std::string_view bytes) {
    std::vector<int> out;
    judgeAll(bytes, true, out);
    return out;
}

Recognition recogniseFile(const std::string& path) { return recogniseFile(path, kStartBytes); }

Recognition recogniseFile(const std::string& path, std::size_t startBytes) {
    Recognition result;
    try {
        // The start of the file decides, unless a head runs beyond it.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            bool whole = false;
            const std::optional<std::string> start = readStart(path, startBytes, whole);
            if (start && judgeAll(*start, whole, result.families)) {
                if (result.families.empty()) result.message = unrecognised(path);
                return result;
            }
        }
        const FileRead read = readRegularFile(path);
        switch (read.error) {
            case ReadError::None:
                break;
            case ReadError::NotFound:
                result.message = Message{"Error!", "File does not exist."};
                return result;
            case ReadError::NotRegular:
                result.message = Message{"Error!", "\"" + path + "\" is not a regular file."};
                return result;
            case ReadError::TooLarge:
                result.message =
                    Message{"Error!", "The file is too large to open: " + gigabytesText(read.size) +
                                          " would be needed."};
                return result;
            case ReadError::Unreadable:
            case ReadError::Declined:
                result.message = Message{"Error!", "Can't read from file."};
                return result;
        }
        result.families = candidateFamilies(read.bytes());
    } catch (const std::bad_alloc&) {
        result.families.clear();
        result.message =
            Message{"Error!", "Not enough memory for this operation. Nothing was changed."};
        return result;
    }
    if (result.families.empty()) result.message = unrecognised(path);
    return result;
}

}  // namespace quellon
