// Field splitting of the separated data lines: each call takes the text up to
// the next separator (which is consumed) or, when there is none, the rest.
#pragma once

#include <string_view>

namespace quellon {

class FieldSplitter {
  public:
    FieldSplitter(std::string_view line, char separator) : rest_(line), sep_(separator) {}
    std::string_view next() {
        const std::size_t at = rest_.find(sep_);
        std::string_view field;
        if (at == std::string_view::npos) {
            field = rest_;
            rest_ = {};
        } else {
            field = rest_.substr(0, at);
            rest_.remove_prefix(at + 1);
        }
        return field;
    }
    std::string_view rest() const { return rest_; }

  private:
    std::string_view rest_;
    char sep_;
};

}  // namespace quellon
