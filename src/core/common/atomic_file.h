// Writing a file so that it is never left half-written: the text goes to
// "<target>.tmp", which is renamed over the target only when complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quellon {

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string target);
    ~AtomicFileWriter();  // removes the temporary file unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // Text to be written; appended by the caller, passed on in large blocks.
    std::string& buffer() { return buffer_; }
    // Appends one line and its CR LF end.
    void writeLine(std::string_view line);
    // Writes the buffer out once it is large.
    void flushIfLarge();
    // Writes what is left, closes and renames over the target. False when any
    // write, the close or the rename failed; the target is then untouched.
    bool commit();

    const std::string& target() const { return target_; }
    const std::string& tempPath() const { return temp_; }

private:
    bool flush();
    std::string target_;
    std::string temp_;
    std::string buffer_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool committed_ = false;
    bool opened_ = false;
};

}  // namespace quellon
