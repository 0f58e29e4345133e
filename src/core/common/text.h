// Byte-text helpers: files are Windows-1252 bytes; searches fold ASCII case only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

// Walks the lines of a byte buffer. A line ends at LF, CR LF or a lone CR.
// The text after the last line end is a line when it is not empty.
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

// The number of LF bytes.
std::size_t countLineFeeds(std::string_view bytes);

// Why a file could not be read.
enum class ReadError {
    None,
    NotFound,    // no such file
    NotRegular,  // a directory, device, FIFO or socket
    Unreadable,  // no permission, or the system failed to read it
    TooLarge,    // beyond the memory budget
    Declined,    // its first bytes were not what the caller reads
};

// Memory for file bytes, taken from the system in large pages where it can
// (a large file is read without a page fault per 4 KiB); not cleared.
class ByteBuffer {
  public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t capacity);
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer();
    char* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }
    void reset();

  private:
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};

struct FileRead {
    // What was read (all of it when `error` is None).
    ByteBuffer buffer;
    std::size_t length = 0;
    ReadError error = ReadError::None;
    std::uint64_t size = 0;  // the file's size when it was opened
    bool ok() const { return error == ReadError::None; }
    std::string_view bytes() const { return {buffer.data(), length}; }
};

// Half of the physical memory: what one load may use.
std::uint64_t memoryBudget();

// Reads a regular file whole with read(2) into an owned buffer; other kinds
// of file are refused before a byte is read (a FIFO does not block). The
// buffer grows with what is read, so a file that shrinks or grows meanwhile
// gives the bytes that were there. Refused beyond `limit` bytes. When given,
// `accept` sees the first line (or the first 64 KiB) and may decline the rest.
FileRead readRegularFile(const std::string& path, std::uint64_t limit = memoryBudget(),
                         const std::function<bool(std::string_view)>& accept = {});

// The whole file as bytes, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

// "about N GB" (one decimal below 10 GB) for messages.
std::string gigabytesText(std::uint64_t bytes);

// Windows-1252 <-> UTF-8 at the edges of the program (JSON, Qt strings).
std::string cp1252ToUtf8(std::string_view bytes);
// Characters without a Windows-1252 byte become '?'.
std::string utf8ToCp1252(std::string_view utf8);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);
// Control characters (CR, LF, tab, ...) turned into blanks, for a name that
// goes into one line of a file.
std::string oneLine(std::string_view text);

// The file name without its directory (either slash counts).
std::string_view fileNameOf(std::string_view path);

}  // namespace quellon
