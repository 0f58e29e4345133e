#include "gui/services/panel_picture.h"

#include <QPixmap>
#include <QWidget>

#include "core/reports/report_files.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

bool savePanelPicture(QWidget& panel, Prompts& prompts, std::string_view pathText, std::string_view suffix,
                      int quality) {
    const PictureDefault proposed = pictureDefault(pathText, suffix);
    const QString start = fromPath(proposed.directory + proposed.name);
    // The picture is what the window shows now, taken before the dialog covers it.
    const QPixmap picture = panel.grab();
    const QString path = prompts.saveFile({"Save report file.", "*.jpg", "*.jpg"}, start);
    if (path.isEmpty()) return false;
    return picture.save(path, "JPG", quality);
}

}  // namespace quellon::gui
