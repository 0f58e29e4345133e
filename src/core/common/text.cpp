/*
 * Byte helpers for Windows-1252 text. They cover searching with ASCII case folded, walking lines
 * and counting LF bytes (sixteen bytes at a time under SSE2, with a scalar tail), loading files,
 * and converting to and from UTF-8. readRegularFile opens without blocking, refuses non-regular
 * files and sizes over the limit, then reads into a ByteBuffer it grows as needed, letting
 * `accept` judge the first line before the rest is read. ByteBuffer alone owns its memory and can
 * only be moved. It uses mmap for large sizes on Unix and new[] otherwise, and reset releases
 * whichever was used. One table of high bytes serves both conversion directions.
 */
#include "core/common/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__unix__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quellon {

namespace {
inline unsigned char foldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Unicode code points of the bytes 0x80-0x9F in Windows-1252 (0 = undefined).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, so it covers code points below 0x10000 only. The callers pass bytes
// 0xA0 to 0xFF, table entries or 0xFFFD. Example: 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

std::size_t findNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    // An empty needle matches at `from` itself, provided `from` is no further than the end.
    if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
    if (hay.size() < needle.size()) return std::string_view::npos;
    const unsigned char first = foldAscii(static_cast<unsigned char>(needle[0]));
    const std::size_t last = hay.size() - needle.size();
    // When `from` is past `last`, the loop does not run and the result is npos. Comparing the
    // first byte up front skips most positions without entering the inner loop.
    for (std::size_t i = from; i <= last; ++i) {
        if (foldAscii(static_cast<unsigned char>(hay[i])) != first) continue;
        std::size_t k = 1;
        while (k < needle.size() && foldAscii(static_cast<unsigned char>(hay[i + k])) ==
                                        foldAscii(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

namespace {

// The first CR or LF in [p, end), or end.
const char* findLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    // Each of the sixteen mask bits is set when its byte is CR or LF, so the count of trailing
    // zeros is the offset of the first line end in the block.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

}  // namespace

bool LineCursor::next(std::string_view& line) {
    if (pos_ >= data_.size()) return false;
    const char* begin = data_.data() + pos_;
    const char* end = data_.data() + data_.size();
    const char* stop = findLineEnd(begin, end);
    line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
    // LF, CR LF or a lone CR ends the line.
    if (stop < end) stop += (*stop == '\r' && stop + 1 < end && stop[1] == '\n') ? 2 : 1;
    pos_ = static_cast<std::size_t>(stop - data_.data());
    return true;
}

std::size_t countLineFeeds(std::string_view bytes) {
    std::size_t n = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
#if defined(__SSE2__)
    // Per-byte counters (each match subtracts -1), summed before they can overflow.
    const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i counts = zero;
        // A match compares as -1 (0xFF), so subtracting adds 1 to that byte lane. At most 255
        // rounds keep every lane within a byte. _mm_sad_epu8 then adds the eight lanes of each
        // half into two 64-bit sums.
        for (int k = 0; k < 255 && end - p >= 16; ++k, p += 16)
            counts = _mm_sub_epi8(
                counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf));
        const __m128i sums = _mm_sad_epu8(counts, zero);
        n += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; p < end; ++p) n += *p == '\n';
    return n;
}

ByteBuffer::ByteBuffer(std::size_t capacity) : capacity_(capacity) {
#if defined(__unix__)
    constexpr std::size_t kMapFrom = std::size_t{1} << 21;
    // Sizes from 2 MiB up are mapped anonymously. If the mapping fails, the buffer falls back to
    // new[], which throws bad_alloc when memory runs out.
    if (capacity >= kMapFrom) {
        void* p =
            ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
#if defined(MADV_HUGEPAGE)
            ::madvise(p, capacity, MADV_HUGEPAGE);
#endif
            data_ = static_cast<char*>(p);
            mapped_ = true;
            return;
        }
    }
#endif
    data_ = new char[capacity];
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(other.data_), capacity_(other.capacity_), mapped_(other.mapped_) {
    // The source is left empty, so its destructor releases nothing.
    other.data_ = nullptr;
    other.capacity_ = 0;
    other.mapped_ = false;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    // The self check keeps reset from freeing the memory that is about to be taken over.
    if (this != &other) {
        reset();
        data_ = other.data_;
        capacity_ = other.capacity_;
        mapped_ = other.mapped_;
        other.data_ = nullptr;
        other.capacity_ = 0;
        other.mapped_ = false;
    }
    return *this;
}

ByteBuffer::~ByteBuffer() { reset(); }

void ByteBuffer::reset() {
#if defined(__unix__)
    // munmap needs the length that was mapped, which is why capacity_ is cleared only after it.
    if (mapped_)
        ::munmap(data_, capacity_);
    else
#endif
        delete[] data_;
    data_ = nullptr;
    capacity_ = 0;
    mapped_ = false;
}

std::uint64_t memoryBudget() {
#if defined(__unix__)
    // Example: 16 GiB of physical memory gives 8 GiB. When sysconf reports nothing usable, or off
    // Unix, the budget is 2 GiB.
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
#endif
    return std::uint64_t{2} << 30;
}

std::string gigabytesText(std::uint64_t bytes) {
    const double gb = static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0);
    char text[32];
    // Example: 1.5 GiB gives "about 1.5 GB", and 12.4 GiB gives "about 12 GB".
    std::snprintf(text, sizeof text, gb < 10.0 ? "%.1f" : "%.0f", gb);
    return std::string("about ") + text + " GB";
}

FileRead readRegularFile(const std::string& path, std::uint64_t limit,
                         const std::function<bool(std::string_view)>& accept) {
    FileRead out;
#if defined(__unix__)
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Only a missing file or path component counts as NotFound, and opening a directory counts
        // as NotRegular. Every other open failure is Unreadable.
        out.error = (errno == ENOENT || errno == ENOTDIR) ? ReadError::NotFound
                    : errno == EISDIR                     ? ReadError::NotRegular
                                                          : ReadError::Unreadable;
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        out.error = ReadError::Unreadable;
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        out.error = ReadError::NotRegular;
        return out;
    }
    // The size from fstat is checked against the limit before any memory is taken. Later reads are
    // still checked against the limit, because the file may grow.
    out.size = static_cast<std::uint64_t>(st.st_size);
    if (out.size > limit) {
        ::close(fd);
        out.error = ReadError::TooLarge;
        return out;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking mode is restored once the file is known to be regular. A failing fcntl is ignored.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Every failure after open passes through here: it closes the descriptor, drops the partial
    // bytes and sets length to 0.
    auto fail = [&](ReadError e) {
        ::close(fd);
        out.buffer.reset();
        out.length = 0;
        out.error = e;
        return std::move(out);
    };
    try {
        // The size is a first guess only: the buffer follows what is read.
        std::size_t capacity =
            static_cast<std::size_t>(std::min<std::uint64_t>(out.size, limit)) + 1;
        out.buffer = ByteBuffer(capacity);
        if (!out.buffer.data()) return fail(ReadError::TooLarge);
        std::size_t& used = out.length;
        bool checked = !accept;
        for (;;) {
            if (used == capacity) {
                // Growth doubles the buffer, or makes it at least 64 KiB, capped at the limit.
                // Example: stated size 10, with 20 bytes actually present. The buffer starts at
                // 11, fills, and grows to 65536 (or to the limit if that is smaller). A buffer
                // already at the limit means the file is beyond it.
                if (used >= limit) return fail(ReadError::TooLarge);
                const std::size_t grown = static_cast<std::size_t>(
                    std::min<std::uint64_t>(limit, std::max<std::size_t>(used * 2, 1 << 16)));
                ByteBuffer bigger(grown);
                std::memcpy(bigger.data(), out.buffer.data(), used);
                out.buffer = std::move(bigger);
                capacity = grown;
            }
            // Until the first line has been judged, read no more than its first 64 KiB.
            const std::size_t room = capacity - used;
            const std::size_t want =
                checked ? room
                        : std::min<std::size_t>(room, used < (1u << 16) ? (1u << 16) - used : 1);
            const ssize_t n = ::read(fd, out.buffer.data() + used, want);
            if (n < 0) {
                // A read interrupted by a signal is simply retried.
                if (errno == EINTR) continue;
                return fail(ReadError::Unreadable);
            }
            used += static_cast<std::size_t>(n);
            if (!checked &&
                (n == 0 || used >= (1u << 16) || std::memchr(out.buffer.data(), '\n', used))) {
                checked = true;
                std::string_view first(out.buffer.data(), used);
                first = first.substr(0, std::min(first.find('\n'), first.find('\r')));
                if (!accept(first)) {
                    ::close(fd);
                    // On a decline the descriptor is closed, but the bytes read so far stay in the
                    // result.
                    out.error = ReadError::Declined;
                    return out;
                }
            }
            if (n == 0) break;
        }
    } catch (const std::bad_alloc&) {
        // A failed allocation, from ByteBuffer or its growth, is reported as TooLarge.
        return fail(ReadError::TooLarge);
    }
    ::close(fd);
#else
    // Without Unix calls, every open failure is reported as NotFound. The file is read in 64 KiB
    // chunks.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        out.error = ReadError::NotFound;
        return out;
    }
    std::string data;
    char buf[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        data.append(buf, n);
        if (data.size() > limit) {
            out.error = ReadError::TooLarge;
            break;
        }
        // A short chunk ends the loop. ferror then tells a read error apart from end of file.
        if (n < sizeof buf) {
            if (std::ferror(f)) out.error = ReadError::Unreadable;
            break;
        }
    }
    std::fclose(f);
    // The gathered bytes go into a buffer one byte larger. `accept` sees the first line only after
    // the whole file has been read.
    out.buffer = ByteBuffer(data.size() + 1);
    std::memcpy(out.buffer.data(), data.data(), data.size());
    out.length = data.size();
    if (out.ok() && accept) {
        std::string_view first = data;
        first = first.substr(0, std::min(first.find('\n'), first.find('\r')));
        if (!accept(first)) out.error = ReadError::Declined;
    }
#endif
    return out;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    // The read uses the default limit (memoryBudget) and copies the bytes into a string.
    FileRead read = readRegularFile(path);
    if (!read.ok()) return std::nullopt;
    return std::string(read.bytes());
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // The extra eighth is a guess at the growth from bytes that need several UTF-8 bytes.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0xA0) {
            char16_t cp = kCp1252High[c - 0x80];
            // Bytes with no Windows-1252 meaning (zero entries) become U+FFFD.
            appendUtf8(out, cp ? cp : 0xFFFD);
        } else {
            // Bytes 0xA0 to 0xFF have code points equal to their values.
            appendUtf8(out, c);
        }
    }
    return out;
}

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c, len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, len = 4;
        } else {
            // A byte that cannot start a sequence becomes '?', and reading resumes at the next
            // byte.
            out.push_back('?');
            ++i;
            continue;
        }
        if (i + len > utf8.size()) {
            // A sequence cut short by the end of the text gives one '?' and ends the conversion.
            out.push_back('?');
            break;
        }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // After a bad continuation byte only the lead is skipped, so the following bytes are
        // examined again as leads.
        i += ok ? len : 1;
        if (!ok) {
            out.push_back('?');
            continue;
        }
        // Code points below 0x80 and from 0xA0 to 0xFF are their own byte. All others are looked
        // up in the table, and '?' stands in when no entry matches.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] && kCp1252High[k] == cp) mapped = static_cast<char>(0x80 + k);
        out.push_back(mapped);
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t len = c < 0x80             ? 1
                          : (c & 0xE0) == 0xC0 ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
        // Besides the lead, the length and the continuation bits, a lead of 0xC0 or 0xC1 is
        // refused; these leads can only encode values below 0x80.
        if (len == 0 || i + len > bytes.size() || (len == 2 && c < 0xC2)) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

std::string_view fileNameOf(std::string_view path) {
    // Example: "dir\\a.txt" gives "a.txt". A path ending in a separator gives an empty name.
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace quellon
