#include "core/common/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellon {

namespace {

constexpr std::string_view kTempSuffix = ".part";
constexpr std::size_t kRandomChars = 6;
// Seconds after which an unlocked temporary file is taken for a dead writer's.
constexpr long kOrphanAge = 10;

// The file a path names after following symbolic links; the path itself when
// it does not exist yet (its folder resolved).
std::string resolve(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    namespace fs = std::filesystem;
    std::error_code ec;
    // A link whose file is missing: write the file it names.
    fs::path p(path);
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path next = fs::read_symlink(p, ec);
        if (ec) break;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (::realpath(folder.c_str(), buf)) return (fs::path(buf) / p.filename()).string();
    return p.string();
}

std::pair<std::string, std::string> split(const std::string& path) {
    const std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) return {".", path};
    return {cut == 0 ? "/" : path.substr(0, cut), path.substr(cut + 1)};
}

// Removes the temporary files of `name` in `folder` that no live writer holds.
void removeOrphans(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        if (!isTemporaryOf(e->d_name, name)) continue;
        const std::string path = folder + "/" + e->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // A writer holds a lock on its file while it writes; one that died does
        // not. A file only just made may not be locked yet: left for later.
        const bool old = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         ::time(nullptr) - st.st_mtime > kOrphanAge;
        if (old && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

mode_t currentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

}  // namespace

bool isTemporaryOf(std::string_view fileName, std::string_view targetName) {
    const std::size_t fixed = 1 + targetName.size() + 1 + kRandomChars + kTempSuffix.size();
    return fileName.size() == fixed && fileName[0] == '.' &&
           fileName.substr(1, targetName.size()) == targetName &&
           fileName[1 + targetName.size()] == '.' &&
           fileName.substr(fixed - kTempSuffix.size()) == kTempSuffix;
}

WriteError writeRefusal(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return WriteError::None;
    if (!S_ISREG(st.st_mode)) return WriteError::NotRegular;
    // By the permission bits, not access(2): the superuser may write anything.
    if ((st.st_mode & 0222) == 0) return WriteError::ReadOnly;
    return WriteError::None;
}

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(resolve(target)) {
    error_ = writeRefusal(target_);
    if (error_ != WriteError::None) return;
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    const auto [folder, name] = split(target_);
    removeOrphans(folder, name);
    std::string pattern =
        folder + "/." + name + "." + std::string(kRandomChars, 'X') + std::string(kTempSuffix);
    fd_ = ::mkostemps(pattern.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = WriteError::Failed;
        return;
    }
    temp_ = pattern;
    ::flock(fd_, LOCK_EX | LOCK_NB);
    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(fd_, mode) != 0) error_ = WriteError::Failed;
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void AtomicFileWriter::writeLine(std::string_view line) {
    buffer_.append(line);
    buffer_.append("\r\n");
    flushIfLarge();
}

void AtomicFileWriter::flushIfLarge() {
    if (buffer_.size() >= (1u << 20)) flush();
}

bool AtomicFileWriter::flush() {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < buffer_.size() && error_ == WriteError::None) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = WriteError::Failed;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    buffer_.clear();
    return error_ == WriteError::None;
}

bool AtomicFileWriter::commit() {
    if (fd_ < 0 || error_ != WriteError::None) return false;
    flush();
    if (error_ == WriteError::None && ::fsync(fd_) != 0) error_ = WriteError::Failed;
    // The lock goes with the descriptor, after the rename: a writer that is
    // renaming is never taken for a dead one.
    if (error_ == WriteError::None && std::rename(temp_.c_str(), target_.c_str()) != 0)
        error_ = WriteError::Failed;
    if (::close(fd_) != 0 && error_ == WriteError::None) error_ = WriteError::Failed;
    fd_ = -1;
    if (error_ != WriteError::None) return false;
    committed_ = true;
    // The rename itself made durable.
    const int dir = ::open(split(target_).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace quellon
