// What core operations hand back to the shell: a message to show, and the
// sinks through which long computations report.
#pragma once

#include <string>

namespace quellon {

// A message box: exact title and text.
struct Message {
    std::string title;
    std::string text;
    bool operator==(const Message&) const = default;
};

// Progress of a long operation in percent (0 to 100).
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void progress(double percent) = 0;
};

// Progress lines of a computation.
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void line(const std::string& text) = 0;
};

}  // namespace quellon
