// Temporary files for tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/common/text.h"
#include "core/data/data_set.h"
#include "core/formats/loader.h"

namespace quellon::test {

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("quellon-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string p = file(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::string& path) { return readWholeFile(path).value_or(""); }

inline std::string fixture(const std::string& relative) {
    return std::string(QUELLON_TEST_DATA) + "/" + relative;
}

// The lines of a file's bytes, line ends removed.
inline std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> out;
    LineCursor c(bytes);
    std::string_view l;
    while (c.next(l)) out.emplace_back(l);
    return out;
}

// A file read as the program reads it; a refusal fails the test.
inline std::unique_ptr<DataSet> load(const std::string& path, int family) {
    ReadResult r = readDataFile(path, family);
    EXPECT_TRUE(r.data) << path << ": " << (r.message ? r.message->text : "");
    return std::move(r.data);
}

// A data set of a family built in code: value columns "c1".."cN" except the
// listed integer and text columns, `rows` zero rows.
inline DataSet makeDataSet(int family, int columns, int rows, const std::vector<int>& intColumns,
                           const std::vector<int>& textColumns) {
    DataSet d;
    d.family = family;
    d.path = "/data/source.txt";
    for (int c = 1; c <= columns; ++c) {
        CellType t = CellType::Value;
        for (int i : intColumns)
            if (i == c) t = CellType::Integer;
        for (int i : textColumns)
            if (i == c) t = CellType::Text;
        d.table.addColumn("c" + std::to_string(c), t);
    }
    d.table.appendRows(rows);
    return d;
}

}  // namespace quellon::test
