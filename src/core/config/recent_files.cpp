/*
 * Keeps a newest-first list of at most kMax distinct paths with a known family. The constructor
 * filters a stored list; add moves a path to the front by removing its old entry and then trimming
 * the tail.
 */
#include "core/config/recent_files.h"

#include <algorithm>

#include "core/data/family.h"

namespace quellon {

RecentFiles::RecentFiles(const std::vector<RecentFile>& stored) {
    for (const RecentFile& f : stored) {
        // Stored entries are taken newest first, so once ten are kept, every older one is ignored.
        if (entries_.size() == kMax) break;
        if (f.path.empty() || !isFamily(f.family)) continue;
        // For a repeated path, the first (newest) occurrence wins.
        if (std::any_of(entries_.begin(), entries_.end(),
                        [&](const RecentFile& e) { return e.path == f.path; }))
            continue;
        entries_.push_back(f);
    }
}

void RecentFiles::add(const std::string& path, int family) {
    if (path.empty() || !isFamily(family)) return;
    remove(path);
    entries_.insert(entries_.begin(), RecentFile{path, family});
    // With ten entries, a new path makes eleven, and the oldest is dropped. A path already listed
    // was removed first, so the count stays the same.
    if (entries_.size() > kMax) entries_.resize(kMax);
}

bool RecentFiles::remove(std::string_view path) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const RecentFile& e) { return e.path == path; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

Message recentFileMissing(std::string_view path) {
    return Message{"Error!", "\"" + std::string(path) +
                                 "\" no longer exists. It was removed from the recent files."};
}

}  // namespace quellon
