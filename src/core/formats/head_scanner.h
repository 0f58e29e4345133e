// A cursor over a head text for the head-data patterns, with the matching
// rules of the C library's scanf: "%d", "%f" and "%s" skip white space
// (line ends included) first; "%[^\n]" takes at least one character up to the
// line end; literal text must match exactly. Each step returns false when its
// element does not match, and the caller stops there.
#pragma once

#include <algorithm>
#include <charconv>
#include <string_view>

#include "core/common/number.h"

namespace quellon {

class HeadScanner {
  public:
    explicit HeadScanner(std::string_view text) : s_(text) {}

    // A blank in a pattern: any white space, line ends included.
    void skipSpace() {
        while (p_ < s_.size() && isSpace(s_[p_])) ++p_;
    }
    // White space up to the line end, which stays.
    void skipBlanks() {
        while (p_ < s_.size() && s_[p_] != '\n' && isSpace(s_[p_])) ++p_;
    }
    bool literal(std::string_view word) {
        if (s_.substr(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }
    // The rest of the current line, possibly empty; the line end stays.
    std::string_view restOfLine() {
        const std::size_t end = std::min(s_.find('\n', p_), s_.size());
        std::string_view out = s_.substr(p_, end - p_);
        p_ = end;
        return out;
    }
    // "%[^\n]".
    bool line(std::string_view& out) {
        out = restOfLine();
        return !out.empty();
    }
    // "%s".
    bool word(std::string_view& out) {
        skipSpace();
        const std::size_t start = p_;
        while (p_ < s_.size() && !isSpace(s_[p_])) ++p_;
        out = s_.substr(start, p_ - start);
        return !out.empty();
    }
    // "%d".
    bool integer(int& out) {
        skipSpace();
        std::size_t q = p_;
        if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
        const std::size_t digits = q;
        while (q < s_.size() && s_[q] >= '0' && s_[q] <= '9') ++q;
        if (q == digits) return false;
        out = parseIntPrefix(s_.substr(p_, q - p_));
        p_ = q;
        return true;
    }
    // "%f".
    bool number(float& out) {
        skipSpace();
        std::size_t q = p_;
        if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
        double ignored = 0.0;
        auto r = std::from_chars(s_.data() + q, s_.data() + s_.size(), ignored,
                                 std::chars_format::general);
        if (r.ec == std::errc::invalid_argument) return false;
        q = static_cast<std::size_t>(r.ptr - s_.data());
        out = parseFloatPrefix(s_.substr(p_, q - p_));
        p_ = q;
        return true;
    }

  private:
    static bool isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    std::string_view s_;
    std::size_t p_ = 0;
};

}  // namespace quellon
