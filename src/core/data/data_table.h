// The grid of one data set: typed columns stored column by column; rows and
// columns are numbered from 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quellon {

enum class CellType { Integer, Text, Value };

// Capacity of a text cell in characters (the terminator not counted).
constexpr std::size_t kTextCellMax = 99;

struct Column {
    std::string label;
    CellType type = CellType::Value;
    int width = 100;  // pixels
    std::vector<std::int32_t> ints;
    std::vector<float> values;
    std::vector<std::string> texts;
};

class DataTable {
  public:
    int rowCount() const { return rows_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }

    // Adds a column at the end; returns its number.
    int addColumn(std::string label, CellType type, int width = 100);
    Column& column(int c) { return columns_[static_cast<std::size_t>(c - 1)]; }
    const Column& column(int c) const { return columns_[static_cast<std::size_t>(c - 1)]; }
    const std::string& label(int c) const { return column(c).label; }
    CellType type(int c) const { return column(c).type; }

    // Cells (1-based). Reading a cell of another type gives its conversion.
    std::int32_t intAt(int row, int c) const;
    float valueAt(int row, int c) const;
    const std::string& textAt(int row, int c) const;
    void setInt(int row, int c, std::int32_t v);
    void setValue(int row, int c, float v);
    void setText(int row, int c, std::string_view v);

    // Whole columns, in row order.
    std::span<const std::int32_t> ints(int c) const { return column(c).ints; }
    std::span<const float> values(int c) const { return column(c).values; }
    // Any numeric column as floats (integers converted); text columns give 0.
    std::vector<float> columnAsFloats(int c) const;

    // Rows at the end (zero / empty cells), rows inserted before `row`, rows deleted.
    void appendRows(int n);
    void insertRows(int row, int n);
    void deleteRows(int row, int n);
    void reserveRows(std::size_t n);
    // Bytes one row takes in the columns (text cells counted without their text).
    std::size_t bytesPerRow() const;
    // Bytes the columns hold now, reserved room included.
    std::size_t memoryBytes() const;

    // For readers that fill columns directly: after pushing one cell onto
    // every column, commit the row.
    void commitRow() { ++rows_; }

  private:
    std::vector<Column> columns_;
    int rows_ = 0;
};

}  // namespace quellon
