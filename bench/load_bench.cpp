// Loading and exporting large files. The input is made once in the temporary
// directory and then read from the page cache.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/exports.h"
#include "core/formats/loader.h"

using namespace quellon;

namespace {

constexpr int kRows = 1000000;

// A VantorCorr file of one million points (about 140 MB) with realistic values.
const std::string& vantorCorrFile() {
    // The file is made once per process and reused from disk if it already exists, whatever its
    // content.
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "quellon_bench_1M.txt").string();
        if (std::filesystem::exists(p)) return p;
        std::string text = "VantorCorr05 ASCII\r\nExperiment notes\r\n";
        text +=
            "index;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];Freq[Hz];ReZx[Ohm*cm2];"
            "ImZx[Ohm*cm2];Cycle;\r\n";
        // Reserving 150 MiB up front (150 << 20) keeps the roughly 140 MB string from reallocating
        // as it grows.
        text.reserve(150u << 20);
        for (int i = 0; i < kRows; ++i) {
            const double t = i * 0.5;
            // The potential ramps up by 1e-4 per row and restarts every 20000 rows; i = 19999
            // gives -0.8 + 1.9999 = 1.1999.
            const double e = -0.8 + (i % 20000) * 1e-4;
            const double values[10] = {t,
                                       1e-6 * (e + 0.6) * 3.7,
                                       e,
                                       1.1 + e,
                                       23.4 + (i % 7) * 0.01,
                                       0.0,
                                       0.0,
                                       1e5 / (1 + i % 61),
                                       12.5 + i % 13,
                                       -(3.3 + i % 17)};
            appendInt(text, i + 1);
            for (double v : values) {
                text.push_back(';');
                appendE(text, v);
            }
            text.push_back(';');
            // The cycle is 1 + i / 20000, so it goes up exactly when the potential ramp restarts,
            // giving 50 cycles.
            appendInt(text, 1 + i / 20000);
            text += "\r\n";
        }
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }();
    return path;
}

// The sink counts progress callbacks, so the timed load includes the cost of reporting progress.
struct PercentSink : ProgressSink {
    int calls = 0;
    void progress(double) override { ++calls; }
};

void BM_LoadVantorCorr1M(benchmark::State& state) {
    const std::string& path = vantorCorrFile();
    readWholeFile(path);  // into the page cache
    for (auto _ : state) {
        // A fresh sink is made in each iteration, so calls starts at zero for every load.
        PercentSink sink;
        ReadResult r = readDataFile(path, FILE_VANTORCORR, &sink);
        if (!r.data || r.data->table.rowCount() != kRows) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(r.data);
    }
    // Reporting bytes as iterations times the file size lets the framework show throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadVantorCorr1M)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The parts of a load: the bytes read from the page cache, and the walk over their lines.
void BM_ReadBytesVantorCorr1M(benchmark::State& state) {
    const std::string& path = vantorCorrFile();
    for (auto _ : state) {
        // Only the raw read is timed here, without any parsing.
        FileRead r = readRegularFile(path);
        if (!r.ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.length);
    }
}
BENCHMARK(BM_ReadBytesVantorCorr1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LinesVantorCorr1M(benchmark::State& state) {
    // The bytes are read once before timing. If the read fails, value_or gives an empty string and
    // the loop walks no lines.
    const std::string bytes = readWholeFile(vantorCorrFile()).value_or("");
    for (auto _ : state) {
        LineCursor cursor(bytes);
        std::string_view line;
        std::size_t n = 0;
        while (cursor.next(line)) n += line.size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_LinesVantorCorr1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The plain baseline: the same file through a bare from_chars loop.
void BM_FromCharsBaseline1M(benchmark::State& state) {
    const std::string& path = vantorCorrFile();
    for (auto _ : state) {
        // Unlike the line walk, this baseline rereads the file inside the timed loop.
        std::string bytes = readWholeFile(path).value_or("");
        double sum = 0.0;
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        while (p < end) {
            double v = 0.0;
            // Every run of digits, including the integer fields, is parsed as a double and added
            // to sum.
            auto r = std::from_chars(p, end, v);
            if (r.ec == std::errc()) {
                sum += v;
                p = r.ptr;
            } else {
                // Any byte that does not start a number, such as a separator, a line end or header
                // text, is skipped one at a time.
                ++p;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FromCharsBaseline1M)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ExportVantorCorr1M(benchmark::State& state) {
    // A DUNMAR-shaped table of one million rows exported to VantorCorr.
    DataSet src;
    src.family = FILE_DUNMAR;
    src.path = "bench";
    // Columns 1, 4–6 and 25 are integers, column 2 is text and the rest are values. Only columns
    // 1, 3, 8 and 9 are filled below.
    for (int c = 1; c <= 25; ++c)
        src.table.addColumn("c", (c == 1 || (c >= 4 && c <= 6) || c == 25) ? CellType::Integer
                                 : c == 2                                  ? CellType::Text
                                                                           : CellType::Value);
    src.table.appendRows(kRows);
    // Rows and columns are addressed from 1 up to kRows.
    for (int r = 1; r <= kRows; ++r) {
        src.table.setInt(r, 1, r);
        src.table.setValue(r, 3, static_cast<float>(r) * 0.5f);
        src.table.setValue(r, 8, 3.7f + static_cast<float>(r) * 1e-6f);
        src.table.setValue(r, 9, 1e-3f / static_cast<float>(r));
    }
    const std::string out =
        (std::filesystem::temp_directory_path() / "quellon_bench_export.txt").string();
    for (auto _ : state) {
        // The same output file is rewritten in each iteration and removed after the loop.
        ExportResult r = exportDataSet(FILE_VANTORCORR, src, out, currentDateTime());
        if (!r.ok) state.SkipWithError("export failed");
    }
    std::filesystem::remove(out);
}
BENCHMARK(BM_ExportVantorCorr1M)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
