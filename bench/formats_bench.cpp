// Loading, exporting and saving one million rows of the Vantor 0961 and
// Vantor99 families. The inputs are made once in the temporary directory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/exports.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"

using namespace quellon;

namespace {

constexpr int kRows = 1000000;

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Writes the file once; `row(i, text)` appends row i without its line end.
const std::string& makeFile(const std::string& name, const std::string& header,
                            const std::function<void(int, std::string&)>& row) {
    // Paths already made in this process are cached by name. A file already present in the
    // temporary directory is reused without checking its content.
    static std::map<std::string, std::string> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    const std::string p = tempPath(name);
    if (!std::filesystem::exists(p)) {
        std::string text = header;
        // 200 << 20 bytes (200 MiB) is reserved up front, so appending a million rows does not
        // repeatedly regrow the buffer.
        text.reserve(200u << 20);
        for (int i = 0; i < kRows; ++i) {
            row(i, text);
            text += "\r\n";
        }
        // The text is written under a ".part" name and then renamed. An interrupted write
        // therefore never leaves a partial file under the final name, which later runs would
        // otherwise reuse.
        std::ofstream(p + ".part", std::ios::binary) << text;
        std::filesystem::rename(p + ".part", p);
    }
    return made.emplace(name, p).first->second;
}

// Appends v as exactly two digits, for example 7 as "07". It expects v in 0..99; a larger v would
// not give two digits.
void two(std::string& out, int v) {
    out.push_back(static_cast<char>('0' + v / 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

// One sample per second from 24-03-01 00:00:00, 23 fields.
const std::string& vantor0961File() {
    return makeFile(
        "quellon_bench_0961_1M.txt",
        "KORVAN 0961 v 1 ASCII data file\r\n\r\nOperator: bench\r\nBattery: B1\r\nDescription: "
        "d\r\nAnnotation: a\r\n\r\n"
        "date [yy-mm-dd]\ttime [hh:mm:ss]\tsumTime [s]\tcycle\tstep\tstepTime [s]\tuBat [V]\tiBat "
        "[A]\tQstep [Ah]\t"
        "Qsum [Ah]\tuCell1 [V]\tuCell2 [V]\tuCell3 [V]\tuCell4 [V]\tuCell5 [V]\tuCell6 [V]\tuCell7 "
        "[V]\tuCell8 [V]\t"
        "Temp [\xB0"
        "C]\tovt\toct\text [V]\tove\r\n",
        [](int i, std::string& t) {
            // Each row is one second: i = 90061 gives day 2 and s = 3661, which prints as
            // 01:01:01. A million rows span days 1 to 12.
            const int day = 1 + i / 86400, s = i % 86400;
            t += "24-03-";
            two(t, day);
            t.push_back('\t');
            two(t, s / 3600);
            t.push_back(':');
            two(t, s / 60 % 60);
            t.push_back(':');
            two(t, s % 60);
            t.push_back('\t');
            appendInt(t, i);
            t += "\t";
            // The cycle advances every 20000 rows, the step runs 1 to 4 and changes every 5000
            // rows, and the step time restarts every 5000 rows.
            appendInt(t, 1 + i / 20000);
            t += "\t";
            appendInt(t, 1 + i / 5000 % 4);
            t += "\t";
            appendInt(t, i % 5000);
            const double uBat = 11.0 + (i % 5000) * 3e-4;
            // Twelve values follow the six leading fields, and five fixed fields close the row,
            // giving 23 in all. The current's sign flips with each 5000-row step.
            for (double v : {uBat, (i / 5000 % 2 ? -2.5 : 2.5), (i % 5000) * 6.9e-4, i * 1e-5,
                             uBat / 8, uBat / 8 + 1e-3, uBat / 8 - 1e-3, uBat / 8, uBat / 8 + 2e-3,
                             uBat / 8, uBat / 8 - 2e-3, uBat / 8}) {
                t.push_back('\t');
                appendE(t, v, 3);
                // The exponent letter is four characters from the end only when the exponent is a
                // sign plus two digits. Every value in this list stays in that exponent range.
                t[t.size() - 4] = 'E';  // "%.3E": two-digit exponents here
            }
            t += "\t20.5\t0\t0\t1.000E-03\t0";
        });
}

const std::string& imp99File() {
    return makeFile(
        "quellon_bench_1M.txi",
        "IMP-SKV v.3.5 impedance spectrum ASCII data file\r\n2024 3 12 *\r\n1 *\r\n0 0 0\r\n0 *\r\n"
        "Data from bench\r\n1000000 0\r\n",
        [](int i, std::string& t) {
            // Frequency is 1e5/(1 + i%1000), falling from 1e5 to 100 within each block of 1000
            // rows. The other two values repeat with periods 13 and 17.
            for (double v : {1e5 / (1 + i % 1000), 12.5 + i % 13, 3.3 + i % 17 * 0.25}) {
                t.push_back('\t');
                appendE(t, v);
            }
            t += "\t0\t0\t0";
        });
}

const std::string& pol99File() {
    return makeFile(
        "quellon_bench_1M.txp",
        "POL-SKV v.3.5 Polarisation curve ASCII data file\r\n2024 3 12 *\r\n1 *\r\n0 0\r\n0 *\r\n"
        "Data from bench\r\n1000000 0\r\n",
        [](int i, std::string& t) {
            const int s = i % 86400;
            // Day, month and year come first, then hour, minute and second unpadded, then two
            // floats and a flag that alternates 0 and 1.
            t += std::to_string(1 + i / 86400) + " 3 2024 ";
            appendInt(t, s / 3600);
            t.push_back(' ');
            appendInt(t, s / 60 % 60);
            t.push_back(' ');
            appendInt(t, s % 60);
            t += "    " + formatC("%f %f %d", -12.5 + (i % 20000) * 1e-3,
                                  -800.0 + (i % 20000) * 0.05, i % 2);
        });
}

void loadBench(benchmark::State& state, const std::string& path, int family) {
    readWholeFile(path);  // into the page cache
    for (auto _ : state) {
        ReadResult r = readDataFile(path, family);
        // A null data set and a wrong row count both mark the run as failed.
        if (!r.data || r.data->table.rowCount() != kRows) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(r.data);
    }
    // Bytes processed are iterations times the file size, so the report shows a read throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

void saveBench(benchmark::State& state, const std::string& path, int family) {
    // Loaded once outside the loop, so only saveFile, given the source path and an output path, is
    // timed.
    std::unique_ptr<DataSet> d = readDataFile(path, family).data;
    if (!d) {
        state.SkipWithError("load failed");
        return;
    }
    // All save benchmarks share one output name, which is removed when each finishes.
    const std::string out = tempPath("quellon_bench_saved");
    for (auto _ : state) {
        if (!saveFile(*d, path, out).ok) state.SkipWithError("save failed");
    }
    std::filesystem::remove(out);
}

void BM_LoadVantor0961_1M(benchmark::State& state) {
    loadBench(state, vantor0961File(), FILE_VANTOR0961);
}
void BM_LoadImp99_1M(benchmark::State& state) { loadBench(state, imp99File(), FILE_IMP99); }
void BM_LoadPol99_1M(benchmark::State& state) { loadBench(state, pol99File(), FILE_POL99); }
void BM_SaveVantor0961_1M(benchmark::State& state) {
    saveBench(state, vantor0961File(), FILE_VANTOR0961);
}
void BM_SaveImp99_1M(benchmark::State& state) { saveBench(state, imp99File(), FILE_IMP99); }
void BM_SavePol99_1M(benchmark::State& state) { saveBench(state, pol99File(), FILE_POL99); }

// Exports to Vantor 0961 from each allowed source family: VantorCorr seconds
// through dateFromSeconds, POL99 date texts through secondsBetween, DUNMAR texts cut.
void BM_ExportVantor0961_1M(benchmark::State& state) {
    // The source family comes from the benchmark argument, one of the three Arg values registered
    // below.
    const int family = static_cast<int>(state.range(0));
    DataSet src;
    src.family = family;
    src.path = "bench";
    // Column types per family: VantorCorr has integers at 1 and 12; POL99 has text at 2 and
    // integers at 1 and 5; otherwise, which here means DUNMAR, there is text at 2 and integers at
    // 1, 4 to 6 and 25.
    auto type = [family](int c) {
        if (family == FILE_VANTORCORR)
            return c == 1 || c == 12 ? CellType::Integer : CellType::Value;
        if (family == FILE_POL99)
            return c == 2 ? CellType::Text : c == 1 || c == 5 ? CellType::Integer : CellType::Value;
        return c == 2                                      ? CellType::Text
               : (c == 1 || (c >= 4 && c <= 6) || c == 25) ? CellType::Integer
                                                           : CellType::Value;
    };
    const int columns = family == FILE_VANTORCORR ? 12 : family == FILE_POL99 ? 5 : 25;
    for (int c = 1; c <= columns; ++c) src.table.addColumn("c", type(c));
    src.table.appendRows(kRows);
    // Only the time column (2) and columns 3 and 4 are filled; since r starts at 1, the division
    // at column 3 never divides by zero.
    for (int r = 1; r <= kRows; ++r) {
        // s is the second of the day and 1 + r/86400 the day, formatted as each family's date
        // text.
        const int s = r % 86400;
        if (family == FILE_VANTORCORR) src.table.setValue(r, 2, static_cast<float>(r) * 0.5f);
        if (family == FILE_POL99)
            src.table.setText(
                r, 2, formatC("%d 3 2024 %d %d %d", 1 + r / 86400, s / 3600, s / 60 % 60, s % 60));
        if (family == FILE_DUNMAR)
            src.table.setText(r, 2,
                              formatC("2024-03-%02d %02d:%02d:%02d.00", 1 + r / 86400, s / 3600,
                                      s / 60 % 60, s % 60));
        src.table.setValue(r, 3, 1e-3f / static_cast<float>(r));
        src.table.setValue(r, 4, 3.7f + static_cast<float>(r) * 1e-6f);
    }
    const std::string out = tempPath("quellon_bench_export_0961.txt");
    for (auto _ : state) {
        // Each iteration overwrites the same output with the current date and time.
        ExportResult r = exportDataSet(FILE_VANTOR0961, src, out, currentDateTime());
        if (!r.ok) state.SkipWithError("export failed");
    }
    std::filesystem::remove(out);
}

}  // namespace

// MinTime(2.0) keeps each benchmark running for at least two seconds, so these slow million-row
// runs still repeat.
BENCHMARK(BM_LoadVantor0961_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadImp99_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadPol99_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveVantor0961_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveImp99_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SavePol99_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ExportVantor0961_1M)
    ->Arg(FILE_VANTORCORR)
    ->Arg(FILE_POL99)
    ->Arg(FILE_DUNMAR)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
