// Byte-text helpers: files are Windows-1252 bytes; searches fold ASCII case only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quellon {

// Position of needle in hay at or after `from`, ignoring ASCII case; npos when absent.
std::size_t findNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0);
inline bool containsNoCase(std::string_view hay, std::string_view needle) {
    return findNoCase(hay, needle) != std::string_view::npos;
}

// The first `maxLen` bytes of s.
inline std::string_view cutTo(std::string_view s, std::size_t maxLen) {
    return s.size() > maxLen ? s.substr(0, maxLen) : s;
}

// Walks the lines of a byte buffer. A line ends at LF; a CR just before it (or
// at the very end of the buffer) belongs to the line end. The text after the
// last LF is a line when it is not empty.
class LineCursor {
public:
    explicit LineCursor(std::string_view data) : data_(data) {}
    bool next(std::string_view& line);
    // Bytes consumed so far, line ends included.
    std::size_t position() const { return pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

// The whole file as bytes, or nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

// The bytes of a file for reading once: mapped into memory where the system
// allows (no copy of a large file), else read.
class FileBytes {
public:
    // Nothing when the file cannot be opened or read.
    static std::optional<FileBytes> open(const std::string& path);
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&&) = delete;
    FileBytes(const FileBytes&) = delete;
    ~FileBytes();
    std::string_view view() const { return view_; }

private:
    FileBytes() = default;
    std::string copy_;
    void* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    std::string_view view_;
};

// Windows-1252 <-> UTF-8 at the edges of the program (JSON, Qt strings).
std::string cp1252ToUtf8(std::string_view bytes);
// Characters without a Windows-1252 byte become '?'.
std::string utf8ToCp1252(std::string_view utf8);

// The file name without its directory (either slash counts).
std::string_view fileNameOf(std::string_view path);

}  // namespace quellon
