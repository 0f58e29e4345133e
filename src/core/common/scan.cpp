/*
 * Scanner methods share one position in a string_view. On success each consumes what it matched
 * and returns true. On failure the position stays put, apart from white space that integer, number
 * and word have already skipped.
 */
#include "core/common/scan.h"

#include "core/common/number.h"

namespace quellon {

namespace {
inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

void Scanner::skipSpace() {
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
}

bool Scanner::literal(std::string_view word) {
    // With fewer characters left than the word has, it fails without reading past the end.
    if (text_.size() - pos_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text_[pos_ + i]) != lower(word[i])) return false;
    pos_ += word.size();
    return true;
}

bool Scanner::integer(int& out) {
    skipSpace();
    std::size_t p = pos_;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
    const std::size_t digits = p;
    while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') ++p;
    // A sign alone, or no digits, fails with nothing consumed. "-12x" gives -12 and leaves the
    // position on 'x'.
    if (p == digits) return false;
    out = parseIntPrefix(text_.substr(pos_, p - pos_));
    pos_ = p;
    return true;
}

bool Scanner::number(float& out) {
    skipSpace();
    std::size_t consumed = 0;
    // The count of characters reports whether a number was read, because a result of 0.0 cannot
    // tell "0" apart from no number at all.
    const double v = parseDoublePrefix(text_.substr(pos_), consumed);
    if (consumed == 0) return false;
    out = static_cast<float>(v);
    pos_ += consumed;
    return true;
}

bool Scanner::until(char stop, std::string_view& out) {
    std::size_t p = pos_;
    while (p < text_.size() && text_[p] != stop) ++p;
    // An empty field fails, as it does with "%[^c]". The stop character itself is left unread for
    // the next step.
    if (p == pos_) return false;
    out = text_.substr(pos_, p - pos_);
    pos_ = p;
    return true;
}

bool Scanner::word(std::string_view& out) {
    skipSpace();
    std::size_t p = pos_;
    while (p < text_.size() && !isSpace(text_[p])) ++p;
    if (p == pos_) return false;
    out = text_.substr(pos_, p - pos_);
    pos_ = p;
    return true;
}

}  // namespace quellon
