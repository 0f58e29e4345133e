// Where a report file is proposed: a folder and a file name.
#pragma once

#include <string>

namespace quellon {

struct ReportDefault {
    std::string directory;  // with its trailing separator, empty for none
    std::string name;
};

}  // namespace quellon
