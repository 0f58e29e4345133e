/*
 * Keeps the export window's state for one data set and runs the export. The constructor computes
 * the offered quantities and cycles once and reads the family's saved lists. show() selects the
 * working list (entry 0) or a saved list and rebuilds listed_; addColumn and removeLastColumn keep
 * listed_ in step with the working columns. saveList and deleteList change only memory; config.ini
 * is rewritten by storeLists, which exportTo also calls.
 */
#include "core/export/export_session.h"

#include <algorithm>

#include "core/common/number.h"
#include "core/config/config_file.h"

namespace quellon {

ExportSession::ExportSession(const DataSet& data, std::string programDir)
    : data_(data),
      programDir_(std::move(programDir)),
      quantities_(exportQuantities(data)),
      cycles_(exportCycles(data)) {
    // An unreadable config.ini just leaves saved_ empty, with no error reported.
    if (const auto bytes = readConfig(programDir_))
        saved_ = familyExportMacros(*bytes, data.family);
}

ExportSession::View ExportSession::show(int entry) {
    View view;
    // Out-of-range entries are clamped: -1 shows the working list, and an entry past the end shows
    // the last saved list.
    shown_ = std::clamp(entry, 0, static_cast<int>(saved_.size()));
    listed_.clear();
    if (shown_ == 0) {
        // Entry 0 always starts a fresh, empty working list, discarding columns built earlier.
        working_ = ExportMacro{};
        view.header = " ";
        return view;
    }
    const ExportMacro& m = saved_[static_cast<std::size_t>(shown_ - 1)];
    const bool zview = isZViewHeader(m.header);
    ListedColumns l = listColumns(data_, m, zview);
    listed_ = std::move(l.columns);
    view.warning = std::move(l.warning);
    view.header = m.header;
    view.separatorEntry = separatorEntry(m.separator);
    view.separatorText = m.separator;
    // An empty string rather than nothing, so the target box is emptied for a non-ZView list.
    view.target = zview ? zviewTarget(data_.path) : std::string();
    return view;
}

std::optional<Message> ExportSession::addColumn(int code, int cycle) {
    if (shown_ != 0)
        return Message{"Warning",
                       "A saved list is not changed. Build a new list under \"New "
                       "list of columns\"."};
    if (static_cast<int>(working_.columns.size()) >= kMaxExportColumns)
        return Message{"Warning", formatC("A list holds at most %d columns.", kMaxExportColumns)};
    const auto item = std::find_if(quantities_.begin(), quantities_.end(),
                                   [code](const QuantityItem& q) { return q.code == code; });
    if (item == quantities_.end())
        return Message{"Warning", formatC("This data set has no quantity %d.", code)};
    // A negative cycle, or one the data set lacks, becomes 0; with cycles {1, 2}, cycle 5 becomes
    // 0.
    if (cycle < 0 ||
        (cycle > 0 && std::find(cycles_.begin(), cycles_.end(), cycle) == cycles_.end()))
        cycle = 0;
    working_.columns.push_back({code, cycle});
    listed_.push_back({{code, cycle}, columnEntryLabel(item->name, cycle), false});
    return std::nullopt;
}

bool ExportSession::removeLastColumn() {
    if (shown_ != 0 || working_.columns.empty()) return false;
    working_.columns.pop_back();
    listed_.pop_back();
    return true;
}

std::optional<Message> ExportSession::saveList(const std::string& name, const std::string& header,
                                               const std::string& separator) {
    if (auto refusal = saveListRefusal(name, header, saved_)) return refusal;
    ExportMacro m = working_;
    m.name = name;
    m.header = header;
    m.separator = separator;
    saved_.push_back(std::move(m));
    return std::nullopt;
}

int ExportSession::deleteList(int entry) {
    if (entry < 1 || entry > static_cast<int>(saved_.size())) return shown_;
    saved_.erase(saved_.begin() + (entry - 1));
    // Returns the entry to show next: with three lists, deleting 2 or 3 returns 2, and deleting
    // the only list returns 0.
    return std::min(entry, static_cast<int>(saved_.size()));
}

std::string ExportSession::headerLine(std::string_view separator, const DateTime& now) const {
    return generatedHeaderLine(listed_, separator, now, data_.path);
}

ExportOutcome ExportSession::exportTo(const std::string& target, const std::string& header,
                                      const std::string& separator, int cycle) {
    const ExportMacro& m = shown_ == 0 ? working_ : saved_[static_cast<std::size_t>(shown_ - 1)];
    ExportJob job;
    // ZView mode is judged from the header passed in, not the list's saved header; the left-out
    // warning is dropped.
    job.columns = listColumns(data_, m, isZViewHeader(header)).columns;
    job.header = header;
    job.separator = separator;
    job.cycle = cycle;
    job.target = target;
    ExportOutcome out = writeColumnExport(data_, job);
    // Runs even when the export failed; its result is ignored.
    storeLists();
    return out;
}

bool ExportSession::storeLists() const {
    return storeFamilyExportMacros(programDir_, data_.family, saved_);
}

}  // namespace quellon
