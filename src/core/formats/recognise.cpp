#include "core/formats/recognise.h"

#include <new>

#include "core/common/text.h"
#include "core/data/data_table.h"
#include "core/data/family.h"
#include "core/formats/family_format.h"

namespace quellon {

namespace {

// Walks the head as the loader does and tries the column-head line on a
// scratch table.
bool accepts(const FamilyFormat& format, std::string_view bytes) {
    if (!format.signature || !format.makeReader) return false;
    LineCursor cursor(bytes);
    std::string_view line;
    if (!cursor.next(line) || !format.signature(line)) return false;
    std::string_view columnHead;
    if (format.headLines > 0) {
        for (int i = 0; i < format.headLines; ++i)
            if (!cursor.next(line)) return false;
    } else {
        while (!containsNoCase(line, format.headEnd))
            if (!cursor.next(line)) return false;
        if (!format.columnHead.empty()) {
            do {
                if (!cursor.next(line)) return false;
            } while (!containsNoCase(line, format.columnHead));
        }
        columnHead = line;
    }
    const std::unique_ptr<FamilyReader> reader = format.makeReader();
    DataTable scratch;
    return reader && reader->setupColumns(scratch, columnHead);
}

std::string familyList() {
    std::string out;
    for (int family = 1; family <= kFamilyCount; ++family) {
        if (family > 1) out += family == kFamilyCount ? " and " : ", ";
        out += familyFormat(family).displayName;
    }
    return out;
}

}  // namespace

std::vector<int> candidateFamilies(std::string_view bytes) {
    std::vector<int> out;
    for (int family = 1; family <= kFamilyCount; ++family)
        if (accepts(familyFormat(family), bytes)) out.push_back(family);
    return out;
}

Recognition recogniseFile(const std::string& path) {
    Recognition result;
    try {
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
        result.message =
            Message{"Error!", "Not enough memory for this operation. Nothing was changed."};
        return result;
    }
    if (result.families.empty())
        result.message =
            Message{"Error!", "The family of \"" + std::string(fileNameOf(path)) +
                                  "\" was not recognised: it is none of " + familyList() +
                                  ". Files of other makers are read with File > Import."};
    return result;
}

}  // namespace quellon
