// Importing a large delimited text file: one million rows of time, potential,
// current and cycle, read with a column mapping into the VantorCorr table.
// Target: at most 1 s. The file is made once in the temporary directory and
// then read from the page cache.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/formats/import/import_format.h"

using namespace quellon;

namespace {

constexpr int kRows = 1000000;

// "Time (s);Potential (mV);Current (mA);Cycle" and a million rows (about 45 MB).
const std::string& delimitedFile() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "quellon_bench_import_1M.csv").string();
        if (std::filesystem::exists(p)) return p;
        std::string text =
            "# polarisation, 1 million points\r\nTime (s);Potential (mV);Current (mA);Cycle\r\n";
        text.reserve(48u << 20);
        for (int i = 0; i < kRows; ++i) {
            const double e = -800.0 + (i % 20000) * 0.1;
            appendF(text, i * 0.5, 1);
            text.push_back(';');
            appendF(text, e, 2);
            text.push_back(';');
            appendE(text, 1e-3 * (e + 600.0) * 3.7, 5);
            text.push_back(';');
            appendInt(text, 1 + i / 20000);
            text += "\r\n";
        }
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }();
    return path;
}

void importDelimited(benchmark::State& state, bool withMapping) {
    const std::string& path = delimitedFile();
    readWholeFile(path);  // into the page cache
    ImportOptions options;
    if (withMapping) {
        std::string error;
        options.mapping = parseColumnMapping("time=1,E=2:mV,I=3:mA,cycle=4", error);
    }
    for (auto _ : state) {
        ImportResult r = importFile("csv", path, options);
        if (!r.data || r.data->table.rowCount() != kRows) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(r.data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

// The mapping given, as the command line and the dialog give it.
void BM_ImportDelimited1M(benchmark::State& state) { importDelimited(state, true); }
BENCHMARK(BM_ImportDelimited1M)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Layout and mapping guessed from the column names.
void BM_ImportDelimitedGuessed1M(benchmark::State& state) { importDelimited(state, false); }
BENCHMARK(BM_ImportDelimitedGuessed1M)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
