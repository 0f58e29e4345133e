// Writing a file so that it is never left half-written: the text goes to a
// hidden temporary file beside the target (".<name>.XXXXXX.part", created
// exclusively, never through a symbolic link), which gets the target's
// permissions, is synced and is renamed over the target only when complete.
// A symbolic link as target is written through to the file it names; a
// read-only target is refused. Two writers of one target never mix: each has
// its own temporary file and the last rename wins. Temporary files that an
// earlier, killed writer of the same target left behind are removed.
#pragma once

#include <string>
#include <string_view>

namespace quellon {

enum class WriteError {
    None,
    ReadOnly,    // the target exists and nobody may write it
    NotRegular,  // the target is a directory, device or the like
    Failed,      // creating, writing, syncing or renaming failed
};

class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(std::string target);
    ~AtomicFileWriter();  // removes the temporary file unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    WriteError error() const { return error_; }
    // Text to be written; appended by the caller, passed on in large blocks.
    std::string& buffer() { return buffer_; }
    // Appends one line and its CR LF end.
    void writeLine(std::string_view line);
    // Writes the buffer out once it is large.
    void flushIfLarge();
    // Writes what is left, syncs, closes and renames over the target. False
    // when anything failed; the target is then untouched.
    bool commit();

    // The file finally written (the target, or the file its link names).
    const std::string& target() const { return target_; }
    const std::string& tempPath() const { return temp_; }

  private:
    bool flush();
    std::string target_;
    std::string temp_;
    std::string buffer_;
    int fd_ = -1;
    WriteError error_ = WriteError::None;
    bool committed_ = false;
};

// What would refuse a write of `target` before anything is written: a
// read-only or non-regular existing file (None when it may be written).
WriteError writeRefusal(const std::string& target);
inline constexpr const char* kReadOnlyText = "The file is read-only.";

// The temporary files of `target`'s writers: ".<name>." + 6 characters + ".part".
bool isTemporaryOf(std::string_view fileName, std::string_view targetName);

}  // namespace quellon
