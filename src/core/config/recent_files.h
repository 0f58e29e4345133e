// The files a person opened lately, newest first, for File > Open recent.
// Kept by the desktop program in the user's own settings, not in config.ini.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"

namespace quellon {

struct RecentFile {
    std::string path;
    int family = 0;  // the family it was opened as
    bool operator==(const RecentFile&) const = default;
};

class RecentFiles {
  public:
    static constexpr std::size_t kMax = 10;

    RecentFiles() = default;
    // Entries as stored, newest first; repeats, empty paths and unknown
    // families are dropped, and only the ten newest kept.
    explicit RecentFiles(const std::vector<RecentFile>& stored);

    // The file becomes the newest entry (an older entry of the same path goes).
    void add(const std::string& path, int family);
    // False when the path was not listed.
    bool remove(std::string_view path);
    void clear() { entries_.clear(); }

    const std::vector<RecentFile>& entries() const { return entries_; }

  private:
    std::vector<RecentFile> entries_;
};

// Told when an entry's file is gone; the entry is then removed.
Message recentFileMissing(std::string_view path);

}  // namespace quellon
