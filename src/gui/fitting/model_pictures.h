// The pictures of the shipped circuit models in the folder Models, drawn
// from their formulas when missing.
#pragma once

#include <string>

namespace quellon {
struct ModelList;
}

namespace quellon::gui {

// The first models of a new config.ini are the shipped ones; they cannot be
// deleted and their pictures are drawn by the program.
constexpr int kDefaultModelCount = 16;

// Creates the folder Models in `programDir` when missing and draws the
// picture of each of the first `count` models of `list` whose picture file
// does not exist yet. An existing file is never replaced, a refused picture
// path is skipped, and a picture is written whole or not at all. Returns how
// many pictures were written.
int provideModelPictures(const std::string& programDir, const ModelList& list,
                         int count = kDefaultModelCount);

// The same for the models of the config.ini in `programDir`.
int provideModelPictures(const std::string& programDir);

}  // namespace quellon::gui
