/*
 * Clears the head data, then applies the family's head parser when its format has one.
 */
#include "core/formats/head_data_parse.h"

#include "core/formats/family_format.h"

namespace quellon {

void parseHeadData(int family, std::string_view headText, HeadData& head) {
    head.clear();
    if (auto parse = familyFormat(family).parseHead) parse(headText, head);
}

}  // namespace quellon
