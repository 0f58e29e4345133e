// Writing data lines: printf-exact appenders for the formats the layouts use,
// and cell reads of a source table that tolerate any table shape (a missing
// column reads as 0 or empty text, a huge value as a saturated integer).
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/number.h"
#include "core/data/data_table.h"

namespace quellon {

// printf's "%*.*f": right-aligned in a field of `width` characters.
inline void appendFixedRight(std::string& out, double v, int precision, std::size_t width) {
    const std::size_t start = out.size();
    appendF(out, v, precision);
    const std::size_t len = out.size() - start;
    if (len < width) out.insert(start, width - len, ' ');
}

// printf's "%.3e" ("%.3E" with `upper`).
inline void appendE3(std::string& out, double v, bool upper = false) {
    const std::size_t start = out.size();
    appendE(out, v, 3);
    if (upper)
        for (std::size_t i = start; i < out.size(); ++i)
            if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
}

// printf's "%0*d".
inline void appendZeroPadded(std::string& out, int v, int width) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    const char* digits = buf;
    int len = static_cast<int>(r.ptr - buf);
    if (v < 0) {
        out.push_back('-');
        ++digits;
        --len;
        --width;
    }
    if (len < width) out.append(static_cast<std::size_t>(width - len), '0');
    out.append(digits, static_cast<std::size_t>(len));
}

// Cells of a source table by row and column (from 1), read in place (the
// writers call these for every cell of a million rows).
class SourceCells {
  public:
    explicit SourceCells(const DataTable& t) : t_(t) {}
    bool has(int c) const { return c >= 1 && c <= t_.columnCount(); }
    std::int32_t integer(int r, int c) const {
        if (!has(c)) return 0;
        const Column& col = t_.column(c);
        const auto i = static_cast<std::size_t>(r - 1);
        switch (col.type) {
            case CellType::Integer:
                return col.ints[i];
            case CellType::Value:
                return cutToInt(col.values[i]);
            case CellType::Text:
                return parseIntPrefix(col.texts[i]);
        }
        return 0;
    }
    double value(int r, int c) const {
        if (!has(c)) return 0.0;
        const Column& col = t_.column(c);
        const auto i = static_cast<std::size_t>(r - 1);
        switch (col.type) {
            case CellType::Value:
                return col.values[i];
            case CellType::Integer:
                return col.ints[i];
            case CellType::Text:
                return parseFloatPrefix(col.texts[i]);
        }
        return 0.0;
    }
    std::string_view text(int r, int c) const {
        if (!has(c) || t_.type(c) != CellType::Text) return {};
        return t_.column(c).texts[static_cast<std::size_t>(r - 1)];
    }

  private:
    const DataTable& t_;
};

}  // namespace quellon
