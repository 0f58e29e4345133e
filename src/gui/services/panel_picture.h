// Pictures of windows: what a window shows, written as a JPEG picture or as a
// vector PDF page (chosen by the file's suffix), and printed. One writer
// serves every window.
#pragma once

#include <QSize>
#include <QString>
#include <string_view>

class QPainter;
class QPrinter;
class QWidget;

namespace quellon {
struct FileDialogText;
}

namespace quellon::gui {

class Prompts;

struct PictureOptions {
    int quality = 90;        // JPEG quality, 0 to 100
    bool fullPanel = false;  // the window's whole area, not only what is visible
    QSize jpegSize;          // when valid, the JPEG picture is scaled to this size
};

// Whether `path` names a PDF file (suffix ".pdf", any case); else it is JPEG.
bool isPdfPath(const QString& path);

// Draws `widget` onto `painter` at its origin: widgets as the style paints
// them, graphs as lines and text. `fullPanel` as in PictureOptions.
void paintWidget(QPainter& painter, QWidget& widget, bool fullPanel);

// Writes a picture of `widget` to `path`: a one-page PDF the size of the
// window when the suffix is ".pdf", else a JPEG picture. The file is written
// whole or not at all (an existing file is kept when writing fails).
bool writeWidgetPicture(QWidget& widget, const QString& path, const PictureOptions& options = {});

// Prints `widget` on `printer`, scaled to the page with its proportions kept.
// A PDF printer gets the same vector drawing as a PDF picture.
void printWidget(QPrinter& printer, QWidget& widget, bool fullPanel);

// Asks for a picture file with `dialog` (JPEG, PDF offered beside it) starting
// at `start`, and writes the picture there. Returns the path written; empty
// when cancelled, or when writing failed (then "Error." / "Can't write to
// file." was shown).
QString saveWidgetPicture(QWidget& widget, Prompts& prompts, const FileDialogText& dialog,
                          const QString& start, const PictureOptions& options = {});

// Asks for the file ("Save report file.", proposed in the directory of
// `pathText` under its name cut at the first "." + `suffix` + ".jpg") and
// writes what `panel` shows as a JPEG picture of the given quality, or as a
// PDF when a ".pdf" name is chosen. Returns false when cancelled or the
// picture could not be written.
bool savePanelPicture(QWidget& panel, Prompts& prompts, std::string_view pathText,
                      std::string_view suffix, int quality = 90);

}  // namespace quellon::gui
