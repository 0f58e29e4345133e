// Everything a window asks of the person in front of it: message boxes,
// yes/no questions, a text prompt, a choice among buttons and the file
// dialogs. Windows talk only to this interface, so tests can answer in code.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/common/status.h"
#include "core/formats/family_format.h"

class QWidget;

namespace quellon::gui {

class Prompts {
  public:
    virtual ~Prompts() = default;

    virtual void message(const QString& title, const QString& text) = 0;
    // A yes/no box; true for yes.
    virtual bool confirm(const QString& title, const QString& text) = 0;
    // A line of text; nothing when cancelled.
    virtual std::optional<QString> prompt(const QString& title, const QString& text) = 0;
    // One of the buttons (index into `buttons`); -1 when the box is closed.
    virtual int choose(const QString& title, const QString& text, const QStringList& buttons) = 0;
    // An existing file to read, or an empty string when cancelled.
    virtual QString openFile(const FileDialogText& dialog) = 0;
    // A new or existing file to write, or an empty string when cancelled;
    // the dialog starts at `start` when given.
    virtual QString saveFile(const FileDialogText& dialog, const QString& start = {}) = 0;
    // A picture file to write: `dialog`'s JPEG filter with a PDF filter
    // beside it; the suffix of the answer says which (see isPdfPath).
    virtual QString savePictureFile(const FileDialogText& dialog, const QString& start = {}) = 0;

    // Prints `widget` scaled to the page, after the platform's print dialog
    // (which also prints to a PDF file without a printer); its whole area
    // when `fullPanel`, else what is visible.
    virtual void print(QWidget& widget, bool fullPanel) = 0;

    // A core message (Windows-1252 text).
    void message(const Message& m);
};

// The real dialogs. File dialogs start in the current directory.
class QtPrompts : public Prompts {
  public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const QString& title, const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;
    std::optional<QString> prompt(const QString& title, const QString& text) override;
    int choose(const QString& title, const QString& text, const QStringList& buttons) override;
    QString openFile(const FileDialogText& dialog) override;
    QString saveFile(const FileDialogText& dialog, const QString& start = {}) override;
    QString savePictureFile(const FileDialogText& dialog, const QString& start = {}) override;
    void print(QWidget& widget, bool fullPanel) override;
    using Prompts::message;

  private:
    QWidget* parent_;
};

// "(VantorCorr text file) *.txt" with pattern "*.txt" as a Qt name filter.
QString nameFilter(const FileDialogText& dialog);

// The name filter of PDF pictures offered beside JPEG.
inline constexpr const char* kPdfNameFilter = "PDF document (*.pdf)";

}  // namespace quellon::gui
