// The experiment description carried in a file's header.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace quellon {

struct HeadData {
    // Capacities of the text fields, the terminator included (so a field
    // holds at most capacity - 1 characters).
    static constexpr std::size_t kDateTimeCap = 50, kNameCap = 200, kIdSignCap = 100,
                                 kMaterialCap = 100, kEnvironmentCap = 100,
                                 kReferenceElectrodeCap = 100, kNotesCap = 300;

    std::string dateTime;
    std::string name;
    std::string idSign;
    std::string material;
    std::string environment;
    std::string referenceElectrode;
    float pH = 0.0f;
    float exposedArea = 0.0f;
    float temperature = 0.0f;
    std::string notes;

    void clear() { *this = HeadData{}; }
    bool operator==(const HeadData&) const = default;
};

// Assigns a text field, cut to its capacity.
inline void setHeadText(std::string& field, std::string_view value, std::size_t capacity) {
    field.assign(value.substr(0, std::min(value.size(), capacity - 1)));
}

}  // namespace quellon
