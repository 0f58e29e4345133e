// What the readers of other makers' files produce: the measured quantities of
// every point in the source's order, converted to V, A, s, Hz, Ohm and Ah, and
// the source's head data. A family table is built from these afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/calendar.h"
#include "core/data/head_data.h"

namespace quellon {

// The quantities a point may carry. The imaginary part is kept in the minus
// form (-Im Z) that the families store; a source's Im Z is read negated.
enum class Quantity : int {
    Time,       // s since the start
    E,          // V
    I,          // A
    Frequency,  // Hz
    ReZ,        // Ohm
    MinusImZ,   // Ohm
    Cycle,      // series number
    Step,       // step number of a battery tester
    StepTime,   // s since the start of the step
    Charge,     // Ah within the step
};
constexpr int kQuantityCount = 10;

// At most this many points are imported; a larger file is refused before
// anything is built (every point costs about 100 bytes on its way to the table).
constexpr std::size_t kImportMaxRows = 5000000;

struct ImportRecords {
    bool battery = false;  // a battery tester's records (their table is Vantor 0961's)
    std::size_t rows = 0;
    // One vector per quantity; empty when the source has no such column.
    std::array<std::vector<double>, kQuantityCount> values;
    std::array<bool, kQuantityCount> present{};
    // Date and time of every point, when the source stamps its points.
    std::vector<DateTime> stamps;
    bool stamped = false;
    // Head data as the source states them; exposedArea is 0 when it states none.
    HeadData head;
    std::string headText;

    bool has(Quantity q) const { return present[static_cast<int>(q)]; }
    std::vector<double>& column(Quantity q) { return values[static_cast<int>(q)]; }
    const std::vector<double>& column(Quantity q) const { return values[static_cast<int>(q)]; }
};

// A header line for the head text: cut as the loader cuts it, bounded in total.
void appendHeadText(std::string& headText, std::string_view line);
// Appends "; text" (or the text alone) to the notes, within their capacity.
void appendNote(HeadData& head, std::string_view text);

// ------------------------------------------------------------------ fields

// How a field is read.
enum class FieldKind {
    Number,    // a decimal number, multiplied by the scale
    Duration,  // "h:mm:ss" or "h:mm:ss.fff" (or a plain number of seconds)
    StampMdy,  // "MM/DD/YYYY hh:mm:ss"
    StampYmd,  // "YYYY-MM-DD hh:mm:ss"
};

struct SourceField {
    Quantity quantity = Quantity::Time;
    std::size_t column = 0;  // from 0
    double scale = 1.0;      // unit conversion (-1 for a source's Im Z)
    FieldKind kind = FieldKind::Number;
};

// A stamp column is not a quantity: it goes into the stamps.
struct StampSpec {
    std::size_t column = 0;
    FieldKind kind = FieldKind::StampYmd;
};

// Blanks, a line end's CR and surrounding double quotes removed.
std::string_view trimField(std::string_view field);

// A whole field as a finite number (the field must be nothing but the number);
// `decimal` is the decimal mark ('.' or ',').
std::optional<double> fieldNumber(std::string_view field, char decimal = '.');
// "h:mm:ss", "h:mm:ss.fff", "d.hh:mm:ss" or a plain number, in seconds.
std::optional<double> fieldDuration(std::string_view field, char decimal = '.');
std::optional<DateTime> fieldStamp(std::string_view field, FieldKind kind);

// Reads the data lines of one table into the records: every line is one
// point with the listed fields. A missing or unreadable field refuses the
// line (and so the file) with the line number, column and field text.
class RowReader {
  public:
    // `delimiter` 0 splits at runs of blanks and tabs.
    RowReader(ImportRecords& out, std::vector<SourceField> fields, char delimiter,
              char decimal = '.');
    // Every point of this table gets this cycle (unless a field gives it).
    void setCycle(int cycle);
    void setStamp(StampSpec stamp);

    // One data line; false with `error` set when it cannot be read.
    bool read(std::string_view line, std::size_t lineNumber, std::string& error);

  private:
    static double padding(Quantity q);
    ImportRecords& out_;
    std::vector<SourceField> fields_;
    std::optional<StampSpec> stamp_;
    std::optional<int> cycle_;
    bool cycleField_ = false;
    char delimiter_;
    char decimal_;
    std::size_t needed_ = 0;  // fields a line must have
    std::vector<std::string_view> parts_;
};

// Splits a line into at most `maxFields` fields (the rest stays in the last
// one); delimiter 0 splits at runs of blanks and tabs. Fields are trimmed.
void splitFields(std::string_view line, char delimiter, std::size_t maxFields,
                 std::vector<std::string_view>& out);

// ------------------------------------------------------------------ columns by name

// A unit's factor to the table's unit of `q`: "mV" 1e-3 for E, "min" 60 for
// Time... Nothing when the unit does not belong to the quantity. The empty
// unit is the base unit.
std::optional<double> unitScale(Quantity q, std::string_view unit);

// A column name as the makers write them: a candidate name followed by an
// optional unit, "(unit)", "[unit]" or "/unit" (ASCII case of the name
// ignored). Gives the unit text ("" for none), or nothing when the name is
// not the candidate.
std::optional<std::string_view> nameUnit(std::string_view name, std::string_view candidate);

// The first column (from 0) whose name is one of the candidates (tried in
// their order) with a unit of the quantity; the SourceField with the unit's
// factor times `sign`.
std::optional<SourceField> findColumn(const std::vector<std::string_view>& names,
                                      std::initializer_list<std::string_view> candidates,
                                      Quantity q, double sign = 1.0);

}  // namespace quellon
