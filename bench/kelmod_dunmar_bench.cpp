// KELMOD and DUNMAR: loading, exporting and saving a million points.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/dunmar.h"
#include "core/formats/exports.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"

using namespace quellon;

namespace {

constexpr int kRows = 1000000;

// Files made here stay in the temporary directory after the process ends, so the generators below
// find them on later runs and skip writing them again.
std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// The lambda runs once per process through the function-local static. If a file of that name
// already exists it is used as it is, since only its existence is checked and not its content.
const std::string& kelmodFile() {
    static const std::string path = [] {
        const std::string p = tempPath("quellon_bench_kelmod_1M.txt");
        if (std::filesystem::exists(p)) return p;
        std::string text =
            "01/31/2007 10:00:00;7;3% "
            "NaCl\r\n0.785;22.5;6.5;\r\n;op\r\nnotes\r\n0;1;1;1\r\n1.0;0.0\r\n"
            "No;Time;Frequency[Hz];ReZ[Ohm];ImZ[Ohm];ReZ[Ohm*cm2];ImZ[Ohm*cm2];STATUS\r\n";
        // Each row has eight fields, matching the eight header names: a 1-based number, a time,
        // five values and a final integer. Minutes are (i / 60) % 60 and seconds are i % 60, so
        // the time repeats every 3600 rows; for example, i = 3725 gives minute 2, second 5.
        for (int i = 0; i < kRows; ++i) {
            appendInt(text, i + 1);
            text += formatC(";01/31/2007 10:%02d:%02d", (i / 60) % 60, i % 60);
            // The first value steps through 61 levels, 1e5 / (1 + i % 61), from 1e5 down to about
            // 1639. The others follow the header order, cycling with i % 13 and i % 17, with the
            // third and fifth values negative.
            for (double v : {1e5 / (1 + i % 61), 10.5 + i % 13, -(3.3 + i % 17), 8.2 + i % 13,
                             -(2.6 + i % 17)}) {
                text.push_back(';');
                appendF(text, v);
            }
            text.push_back(';');
            // The last field is 1 + i / 61, so it goes up by one after each full pass of the 61
            // levels above: i = 60 gives 1, and i = 61 gives 2.
            appendInt(text, 1 + i / 61);
            text += "\r\n";
        }
        // The file is written in binary mode, so the "\r\n" line ends reach disk unchanged on
        // every platform.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }();
    return path;
}

const std::string& dunmarFile() {
    static const std::string path = [] {
        const std::string p = tempPath("quellon_bench_dunmar_1M.txt");
        if (std::filesystem::exists(p)) return p;
        std::string text =
            "DUNMAR version. 1.0\r\nFile saved 2024-05-06 07:08:09\r\n\r\nFilename "
            "x\r\nUser:\tme\r\n"
            "number of experiments:\t1\r\n\r\nRESULTS TABLE:\r\n";
        // The column head comes from the shared kDunmarColumnHead constant rather than a literal,
        // so the generated rows sit under the head the format code defines.
        text += std::string(kDunmarColumnHead) + "\r\n";
        for (int i = 0; i < kRows; ++i) {
            appendInt(text, i + 1);
            // The hour is (i / 3600) % 24, so the timestamps wrap after 86,400 rows.
            text += formatC(";\t2024-05-06 %02d:%02d:%02d.00;\t", (i / 3600) % 24, (i / 60) % 60,
                            i % 60);
            appendE(text, i * 0.5);
            // The three integers follow 1 + i / 50000, 1 + (i / 1000) % 5 and 1 + i / 2000; for
            // example, i = 123456 gives 3, 4 and 62.
            text += formatC(";\t%d;\t\t%d;\t\t%d;\t\t", 1 + i / 50000, 1 + (i / 1000) % 5,
                            1 + i / 2000);
            // Each row then carries 17 values that differ by column and drift slightly with i.
            for (int k = 0; k < 17; ++k) {
                appendE(text, 3.2 + k * 0.01 + i * 1e-7);
                text += ";\t";
            }
            text += "0;";
            text += "\r\n";
        }
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }();
    return path;
}

// The file is read once before timing so that the timed loop reads from the page cache. A null
// result or a row count other than kRows marks the benchmark as failed through SkipWithError.
void loadBench(benchmark::State& state, const std::string& path, int family) {
    readWholeFile(path);
    for (auto _ : state) {
        ReadResult r = readDataFile(path, family);
        if (!r.data || r.data->table.rowCount() != kRows) state.SkipWithError("load failed");
        // DoNotOptimize keeps the compiler from discarding the loaded data set.
        benchmark::DoNotOptimize(r.data);
    }
}

void BM_LoadKelmod1M(benchmark::State& state) { loadBench(state, kelmodFile(), FILE_KELMOD); }
void BM_LoadDunmar1M(benchmark::State& state) { loadBench(state, dunmarFile(), FILE_DUNMAR); }
BENCHMARK(BM_LoadKelmod1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadDunmar1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The source is loaded once outside the timed loop, so only saveFile is measured. Each iteration
// overwrites the same output file, which is deleted at the end.
void saveBench(benchmark::State& state, const std::string& path, int family) {
    ReadResult r = readDataFile(path, family);
    const std::string out = tempPath("quellon_bench_saved.txt");
    for (auto _ : state) {
        if (!saveFile(*r.data, path, out).ok) state.SkipWithError("save failed");
    }
    std::filesystem::remove(out);
}

void BM_SaveKelmod1M(benchmark::State& state) { saveBench(state, kelmodFile(), FILE_KELMOD); }
void BM_SaveDunmar1M(benchmark::State& state) { saveBench(state, dunmarFile(), FILE_DUNMAR); }
BENCHMARK(BM_SaveKelmod1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveDunmar1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void exportBench(benchmark::State& state, const std::string& path, int family, int target) {
    ReadResult r = readDataFile(path, family);
    const std::string out = tempPath("quellon_bench_exported.txt");
    for (auto _ : state) {
        // currentDateTime() is called inside the loop, so its cost is part of each timed export.
        if (!exportDataSet(target, *r.data, out, currentDateTime()).ok)
            state.SkipWithError("export failed");
    }
    std::filesystem::remove(out);
}

// VantorCorr is the source both of these targets accept.
const std::string& vantorCorrFile() {
    static const std::string path = [] {
        const std::string p = tempPath("quellon_bench_vc_for_export.txt");
        if (std::filesystem::exists(p)) return p;
        std::string text =
            "VantorCorr\r\nindex;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];Freq[Hz];"
            "ReZx[Ohm*cm2];"
            "ImZx[Ohm*cm2];Cycle;\r\n";
        // Each row is an index, ten values in exponent form and a constant last column of 1.
        for (int i = 0; i < kRows; ++i) {
            appendInt(text, i + 1);
            for (double v :
                 {i * 0.5, 1e-6 * i, -0.5, 1.0, 23.0, 0.0, 0.0, 1e5 / (1 + i % 61), 10.0, -3.0}) {
                text.push_back(';');
                appendE(text, v);
            }
            text += ";1\r\n";
        }
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }();
    return path;
}

// Both export benchmarks convert the same generated VantorCorr file and differ only in the target
// family.
void BM_ExportKelmod1M(benchmark::State& state) {
    exportBench(state, vantorCorrFile(), FILE_VANTORCORR, FILE_KELMOD);
}
void BM_ExportDunmar1M(benchmark::State& state) {
    exportBench(state, vantorCorrFile(), FILE_VANTORCORR, FILE_DUNMAR);
}
BENCHMARK(BM_ExportKelmod1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ExportDunmar1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
