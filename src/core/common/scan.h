// Reading a header by a pattern, the way the file layouts describe it in
// scanf terms: each step consumes text or fails, and parsing stops at the
// first step that fails (what was read so far stays).
#pragma once

#include <cstddef>
#include <string_view>

namespace quellon {

class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // " " and "\n" in a pattern: any run of white space, line ends included.
    void skipSpace();
    // A literal word; ASCII case is ignored.
    bool literal(std::string_view word);
    // "%d" and "%f": white space skipped first, then a number.
    bool integer(int& out);
    bool number(float& out);
    // "%[^\n]" / "%[^c]": one or more characters up to (not including) `stop`.
    bool until(char stop, std::string_view& out);
    bool restOfLine(std::string_view& out) { return until('\n', out); }
    // "%s": white space skipped, then one word.
    bool word(std::string_view& out);

    std::size_t position() const { return pos_; }
    bool atEnd() const { return pos_ >= text_.size(); }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace quellon
