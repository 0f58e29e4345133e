// Pictures of windows: a window saved as a JPEG file where the user says.
#pragma once

#include <string_view>

class QWidget;

namespace quellon::gui {

class Prompts;

// Asks for the file ("Save report file.", proposed in the directory of
// `pathText` under its name cut at the first "." + `suffix` + ".jpg") and
// writes what `panel` shows as a JPEG picture of the given quality.
// Returns false when cancelled or the picture could not be written.
bool savePanelPicture(QWidget& panel, Prompts& prompts, std::string_view pathText, std::string_view suffix,
                      int quality = 90);

}  // namespace quellon::gui
