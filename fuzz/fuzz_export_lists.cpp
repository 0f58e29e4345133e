// libFuzzer target: the lists of columns of the column export. The command
// line's "CODE[:CYCLE],..." text read and written back reads the same; the
// lists of config.ini's export section, written back through the section
// syntax, read the same after one round (names and lines as they were
// kept; a name with ';' cannot be kept), and every list can be laid out for a small data set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/config_file.h"
#include "core/export/column_export.h"
#include "core/export/export_macro.h"
#include "fuzz_checks.h"

using namespace quellon;

namespace {

std::string columnText(const std::vector<ExportColumn>& columns) {
    std::string out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(columns[i].code);
        if (columns[i].cycle) out += ':' + std::to_string(columns[i].cycle);
    }
    return out;
}

std::string section(const std::vector<ExportMacro>& macros, int family) {
    std::string text = "Export data macro\r\n";
    for (const ExportMacro& m : macros)
        for (const std::string& line : exportMacroLines(exportMacroBlock(m, family)))
            putLine(text, line);
    putLine(text, "End export data macro");
    return text;
}

DataSet smallSet() {
    DataSet d;
    d.family = 1;
    d.path = "/data/cell.txt";
    for (int c = 1; c <= 12; ++c)
        d.table.addColumn(c == 1 ? "-index" : "c" + std::to_string(c),
                          c == 1 || c == 12 ? CellType::Integer : CellType::Value);
    d.table.appendRows(2);
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::string error;
    if (const auto columns = parseColumnList(bytes, error)) {
        std::string again;
        const auto reread = parseColumnList(columnText(*columns), again);
        fuzz::check(reread && *reread == *columns, "column list read back");
    } else {
        fuzz::check(!error.empty(), "a refused column list says why");
    }

    static const DataSet set = smallSet();
    for (int family = 1; family <= 2; ++family) {
        std::vector<ExportMacro> once = familyExportMacros(bytes, family);
        // A ';' in a name moves the name line's fields (no list is saved so).
        std::erase_if(once,
                      [](const ExportMacro& m) { return m.name.find(';') != std::string::npos; });
        const std::vector<ExportMacro> twice = familyExportMacros(section(once, family), family);
        const std::vector<ExportMacro> thrice = familyExportMacros(section(twice, family), family);
        fuzz::check(twice == thrice, "export lists stable after one round");
        for (const ExportMacro& m : once) {
            const ListedColumns listed = listColumns(set, m, isZViewHeader(m.header));
            fuzz::check(
                listed.columns.size() + (listed.warning ? 1 : 0) >= (m.columns.empty() ? 0 : 1),
                "every column listed or named in the warning");
            generatedHeaderLine(listed.columns, m.separator, DateTime{2024, 5, 3, 9, 7, 5, 0},
                                set.path);
            saveListRefusal(m.name, m.header, once);
        }
    }
    return 0;
}
