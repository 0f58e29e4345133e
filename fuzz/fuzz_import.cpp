// libFuzzer target: every reader of other makers' files, detection, the
// delimited-text guess, preview and mapping texts, and the save of whatever
// was imported. An import either refuses with a reason or gives a whole
// table of its family with finite numbers; a saved import loads again with
// as many points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/data/family.h"
#include "core/formats/import/import_format.h"
#include "core/formats/loader.h"
#include "fuzz_checks.h"

using namespace quellon;
using namespace quellon::fuzz;

namespace {

void checkImported(const ImportResult& r) {
    if (!r.data) {
        check(r.message.has_value() && !r.message->text.empty(), "a refusal says why");
        return;
    }
    const DataTable& t = r.data->table;
    const int columns = r.data->family == FILE_VANTOR0961 ? 23 : 12;
    check(r.data->family == FILE_VANTORCORR || r.data->family == FILE_VANTOR0961,
          "a family's table");
    check(t.columnCount() == columns, "the family's columns");
    check(t.rowCount() > 0 && static_cast<std::size_t>(t.rowCount()) <= kImportMaxRows,
          "rows within bounds");
    for (int c = 1; c <= columns; ++c) {
        const Column& col = t.column(c);
        const std::size_t n = col.type == CellType::Value     ? col.values.size()
                              : col.type == CellType::Integer ? col.ints.size()
                                                              : col.texts.size();
        check(n == static_cast<std::size_t>(t.rowCount()), "every column holds every row");
        for (float v : col.values) check(std::isfinite(v), "finite values");
    }
    check(std::isfinite(r.data->head.exposedArea) && r.data->head.exposedArea > 0.0f,
          "a positive area");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    detectImportFormat(bytes);

    ImportResult saved;
    for (const ImportFormat* f : importFormats()) {
        f->detect(bytes);
        ImportResult r = importBytes(*f, bytes, "fuzz.dat");
        checkImported(r);
        if (r.data && !saved.data) saved = std::move(r);
    }

    // Delimited text with a mapping of every quantity, into either table.
    std::string error;
    ImportOptions options;
    options.mapping =
        parseColumnMapping("time=1:min,E=2:mV,I=3:uA,freq=4:kHz,ReZ=5,ImZ=6:kOhm,cycle=7", error);
    check(options.mapping.has_value(), "the mapping parses");
    checkImported(importBytes(*importFormat("csv"), bytes, "fuzz.csv", options));
    options.mapping = parseColumnMapping("time=1:h,E=2,I=3:mA,cycle=4", error);
    options.family = FILE_VANTOR0961;
    checkImported(importBytes(*importFormat("csv"), bytes, "fuzz.csv", options));

    // The guess, its preview and names; mapping and layout texts.
    const DelimitedGuess guess = guessDelimited(bytes);
    previewLines(bytes, guess.layout, 30);
    guessColumnMapping(delimitedNames(bytes, guess.layout));
    const std::string_view text = bytes.substr(0, std::min<std::size_t>(bytes.size(), 512));
    if (auto m = parseColumnMapping(text, error)) {
        checkColumnMapping(*m);
        std::string again;
        check(parseColumnMapping(formatColumnMapping(*m), again) == m, "a mapping reads back");
    }
    if (auto l = parseLayout(text))
        check(parseLayout(formatLayout(*l)) == l, "a layout reads back");

    // Saved as its family's file, it loads again with as many points.
    if (saved.data) {
        const std::string out = workDir() + "/imported.txt";
        check(writeImportedDataSet(*saved.data, out, {}).ok, "the import is saved");
        ReadResult back = readDataFile(out, saved.data->family);
        check(back.data && back.data->table.rowCount() == saved.data->table.rowCount(),
              "the saved import loads with its points");
    }
    return 0;
}
