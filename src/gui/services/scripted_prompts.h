// Prompts answered from queues, for tests: every question takes the next
// answer of its queue (an empty queue cancels or says no), and every message
// and file dialog shown is recorded.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "gui/services/prompts.h"

namespace quellon::gui {

class ScriptedPrompts : public Prompts {
  public:
    struct Shown {
        QString title;
        QString text;
        bool operator==(const Shown&) const = default;
    };

    // Answers, taken from the front.
    std::deque<QString> files;  // open and save dialogs; "" cancels
    std::deque<bool> confirms;
    std::deque<std::optional<QString>> prompts;
    std::deque<int> choices;

    // What was shown, in order.
    std::vector<Shown> messages;
    std::vector<Shown> questions;           // confirm, prompt and choose boxes
    std::vector<Shown> fileDialogs;         // title and Qt name filter
    std::vector<QString> fileDialogStarts;  // where each save dialog started
    std::vector<QString> printed;           // object names of printed widgets
    std::vector<QString> pictureDialogs;    // titles of save dialogs that offered PDF too

    void message(const QString& title, const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;
    std::optional<QString> prompt(const QString& title, const QString& text) override;
    int choose(const QString& title, const QString& text, const QStringList& buttons) override;
    QString openFile(const FileDialogText& dialog) override;
    QString saveFile(const FileDialogText& dialog, const QString& start = {}) override;
    // Recorded as a save dialog, and in pictureDialogs.
    QString savePictureFile(const FileDialogText& dialog, const QString& start = {}) override;
    void print(QWidget& widget, bool fullPanel) override;
    using Prompts::message;

    // The last message shown, or an empty one.
    Shown lastMessage() const { return messages.empty() ? Shown{} : messages.back(); }

  private:
    QString nextFile(const FileDialogText& dialog);
};

}  // namespace quellon::gui
