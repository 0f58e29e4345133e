/*
 * Stores each column in the one vector that matches its CellType; only that vector holds rows_
 * cells, and the other two stay empty. rows_ changes only through insertRows, deleteRows and
 * commitRow. Row and column numbers start at 1 and become indexes by subtracting 1; nothing is
 * bounds-checked. Reading across types converts the cell. Writing across types converts between
 * the numeric types and is ignored for text.
 */
#include "core/data/data_table.h"

#include <algorithm>

#include "core/common/number.h"

namespace quellon {

namespace {
// textAt returns a reference, so non-text columns need an empty string that outlives the call.
const std::string kEmpty;

template <typename V>
void insertAt(V& v, int row, int n) {
    // Row r (counted from 1) means "before element r-1". value_type{} fills the new cells with 0,
    // 0.0f or "".
    v.insert(v.begin() + (row - 1), static_cast<std::size_t>(n), typename V::value_type{});
}
template <typename V>
void eraseAt(V& v, int row, int n) {
    v.erase(v.begin() + (row - 1), v.begin() + (row - 1 + n));
}
}  // namespace

// The new column gets rows_ default cells, so it has as many rows as the others. Its number is the
// new column count.
int DataTable::addColumn(std::string label, CellType type, int width) {
    Column col;
    col.label = std::move(label);
    col.type = type;
    col.width = width;
    switch (type) {
        case CellType::Integer:
            col.ints.assign(static_cast<std::size_t>(rows_), 0);
            break;
        case CellType::Value:
            col.values.assign(static_cast<std::size_t>(rows_), 0.0f);
            break;
        case CellType::Text:
            col.texts.assign(static_cast<std::size_t>(rows_), std::string{});
            break;
    }
    columns_.push_back(std::move(col));
    return columnCount();
}

std::int32_t DataTable::intAt(int row, int c) const {
    const Column& col = column(c);
    const auto i = static_cast<std::size_t>(row - 1);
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

float DataTable::valueAt(int row, int c) const {
    const Column& col = column(c);
    const auto i = static_cast<std::size_t>(row - 1);
    switch (col.type) {
        case CellType::Integer:
            // Integers above 16777216 in magnitude may be rounded by the conversion to float.
            return static_cast<float>(col.ints[i]);
        case CellType::Value:
            return col.values[i];
        case CellType::Text:
            return parseFloatPrefix(col.texts[i]);
    }
    return 0.0f;
}

const std::string& DataTable::textAt(int row, int c) const {
    const Column& col = column(c);
    // Numeric columns read as the shared empty string; they are not formatted.
    return col.type == CellType::Text ? col.texts[static_cast<std::size_t>(row - 1)] : kEmpty;
}

void DataTable::setInt(int row, int c, std::int32_t v) {
    Column& col = column(c);
    const auto i = static_cast<std::size_t>(row - 1);
    // Writing a number to a text column does nothing.
    if (col.type == CellType::Integer)
        col.ints[i] = v;
    else if (col.type == CellType::Value)
        col.values[i] = static_cast<float>(v);
}

void DataTable::setValue(int row, int c, float v) {
    Column& col = column(c);
    const auto i = static_cast<std::size_t>(row - 1);
    if (col.type == CellType::Value)
        col.values[i] = v;
    else if (col.type == CellType::Integer)
        col.ints[i] = cutToInt(v);
}

void DataTable::setText(int row, int c, std::string_view v) {
    Column& col = column(c);
    // Writes to numeric columns are ignored. The cut counts bytes: a 150-byte text keeps its first
    // 99.
    if (col.type == CellType::Text)
        col.texts[static_cast<std::size_t>(row - 1)] =
            std::string(v.substr(0, std::min(v.size(), kTextCellMax)));
}

std::vector<float> DataTable::columnAsFloats(int c) const {
    const Column& col = column(c);
    // The result always has rows_ entries; a text column leaves them all 0.
    std::vector<float> out(static_cast<std::size_t>(rows_), 0.0f);
    if (col.type == CellType::Value)
        std::copy(col.values.begin(), col.values.end(), out.begin());
    else if (col.type == CellType::Integer)
        std::transform(col.ints.begin(), col.ints.end(), out.begin(),
                       [](std::int32_t v) { return static_cast<float>(v); });
    return out;
}

void DataTable::appendRows(int n) { insertRows(rows_ + 1, n); }

void DataTable::insertRows(int row, int n) {
    // row may be rows_+1, which appends. With 5 rows, rows 1 to 6 are accepted. A bad row or n <=
    // 0 is ignored without a sign.
    if (n <= 0 || row < 1 || row > rows_ + 1) return;
    for (Column& col : columns_) {
        if (col.type == CellType::Integer)
            insertAt(col.ints, row, n);
        else if (col.type == CellType::Value)
            insertAt(col.values, row, n);
        else
            insertAt(col.texts, row, n);
    }
    rows_ += n;
}

void DataTable::deleteRows(int row, int n) {
    // The run must end by the last row. With 5 rows, row 4 and n 2 deletes rows 4 and 5; n 3
    // deletes nothing.
    if (n <= 0 || row < 1 || row + n - 1 > rows_) return;
    for (Column& col : columns_) {
        if (col.type == CellType::Integer)
            eraseAt(col.ints, row, n);
        else if (col.type == CellType::Value)
            eraseAt(col.values, row, n);
        else
            eraseAt(col.texts, row, n);
    }
    rows_ -= n;
}

void DataTable::reserveRows(std::size_t n) {
    for (Column& col : columns_) {
        if (col.type == CellType::Integer)
            col.ints.reserve(n);
        else if (col.type == CellType::Value)
            col.values.reserve(n);
        else
            col.texts.reserve(n);
    }
}

// Value cells are counted at the size of int32. Text cells count only their string object.
std::size_t DataTable::bytesPerRow() const {
    std::size_t n = 0;
    for (const Column& col : columns_)
        n += col.type == CellType::Text ? sizeof(std::string) : sizeof(std::int32_t);
    return n;
}

// Counts capacity, not size, in all three vectors. The characters that text cells keep on the heap
// are not counted.
std::size_t DataTable::memoryBytes() const {
    std::size_t n = 0;
    for (const Column& col : columns_)
        n += col.ints.capacity() * sizeof(std::int32_t) + col.values.capacity() * sizeof(float) +
             col.texts.capacity() * sizeof(std::string);
    return n;
}

}  // namespace quellon
