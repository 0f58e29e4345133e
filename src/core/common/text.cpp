#include "core/common/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__unix__)
#include <fcntl.h>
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
    if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
    if (hay.size() < needle.size()) return std::string_view::npos;
    const unsigned char first = foldAscii(static_cast<unsigned char>(needle[0]));
    const std::size_t last = hay.size() - needle.size();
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

bool LineCursor::next(std::string_view& line) {
    if (pos_ >= data_.size()) return false;
    const char* begin = data_.data() + pos_;
    const std::size_t rest = data_.size() - pos_;
    const void* lf = std::memchr(begin, '\n', rest);
    std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : rest;
    // A CR before the LF ends the line there unless it is the CR of CR LF.
    if (const void* cr = std::memchr(begin, '\r', len)) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
        if (at + 1 < len || !lf) {
            line = std::string_view(begin, at);
            pos_ += at + 1;
            if (!lf && at + 1 == len) pos_ = data_.size();
            return true;
        }
    }
    pos_ += lf ? len + 1 : len;
    if (len > 0 && begin[len - 1] == '\r') --len;
    line = std::string_view(begin, len);
    return true;
}

std::uint64_t memoryBudget() {
#if defined(__unix__)
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
#endif
    return std::uint64_t{2} << 30;
}

std::string gigabytesText(std::uint64_t bytes) {
    const double gb = static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0);
    char text[32];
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
    out.size = static_cast<std::uint64_t>(st.st_size);
    if (out.size > limit) {
        ::close(fd);
        out.error = ReadError::TooLarge;
        return out;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto fail = [&](ReadError e) {
        ::close(fd);
        out.buffer.reset();
        out.length = 0;
        out.error = e;
        return std::move(out);
    };
    try {
        // The size is a first guess only: the buffer follows what is read.
        std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(out.size, limit)) + 1;
        out.buffer.reset(new char[capacity]);
        std::size_t& used = out.length;
        bool checked = !accept;
        for (;;) {
            if (used == capacity) {
                if (used >= limit) return fail(ReadError::TooLarge);
                const std::size_t grown =
                    static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::max<std::size_t>(used * 2, 1 << 16)));
                std::unique_ptr<char[]> bigger(new char[grown]);
                std::memcpy(bigger.get(), out.buffer.get(), used);
                out.buffer = std::move(bigger);
                capacity = grown;
            }
            // Until the first line has been judged, read no more than its first 64 KiB.
            const std::size_t room = capacity - used;
            const std::size_t want =
                checked ? room : std::min<std::size_t>(room, used < (1u << 16) ? (1u << 16) - used : 1);
            const ssize_t n = ::read(fd, out.buffer.get() + used, want);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(ReadError::Unreadable);
            }
            used += static_cast<std::size_t>(n);
            if (!checked && (n == 0 || used >= (1u << 16) || std::memchr(out.buffer.get(), '\n', used))) {
                checked = true;
                std::string_view first(out.buffer.get(), used);
                first = first.substr(0, std::min(first.find('\n'), first.find('\r')));
                if (!accept(first)) {
                    ::close(fd);
                    out.error = ReadError::Declined;
                    return out;
                }
            }
            if (n == 0) break;
        }
    } catch (const std::bad_alloc&) {
        return fail(ReadError::TooLarge);
    }
    ::close(fd);
#else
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
        if (n < sizeof buf) {
            if (std::ferror(f)) out.error = ReadError::Unreadable;
            break;
        }
    }
    std::fclose(f);
    out.buffer.reset(new char[data.size() + 1]);
    std::memcpy(out.buffer.get(), data.data(), data.size());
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
    FileRead read = readRegularFile(path);
    if (!read.ok()) return std::nullopt;
    return std::string(read.bytes());
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0xA0) {
            char16_t cp = kCp1252High[c - 0x80];
            appendUtf8(out, cp ? cp : 0xFFFD);
        } else {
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
            out.push_back('?');
            ++i;
            continue;
        }
        if (i + len > utf8.size()) {
            out.push_back('?');
            break;
        }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += ok ? len : 1;
        if (!ok) {
            out.push_back('?');
            continue;
        }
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
        std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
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
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace quellon
