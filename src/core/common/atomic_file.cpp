#include "core/common/atomic_file.h"

#include <cstdio>

namespace quellon {

AtomicFileWriter::AtomicFileWriter(std::string target)
    : target_(std::move(target)), temp_(target_ + ".tmp") {
    file_ = std::fopen(temp_.c_str(), "wb");
    opened_ = file_ != nullptr;
    if (!file_) failed_ = true;
}

AtomicFileWriter::~AtomicFileWriter() {
    if (file_) std::fclose(file_);
    if (!committed_ && opened_) std::remove(temp_.c_str());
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
    if (!file_) return false;
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool AtomicFileWriter::commit() {
    if (!file_ || failed_) return false;
    flush();
    if (std::fflush(file_) != 0) failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    if (failed_) return false;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        failed_ = true;
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace quellon
