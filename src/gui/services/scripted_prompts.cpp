/*
 * A test double for Prompts. Each question records what was asked and then pops the next scripted
 * answer. An exhausted queue gives the refusing answer: false, nothing, -1 or an empty path.
 * savePictureFile records its title and then goes through saveFile, so it also records a start and
 * a file dialog and takes an answer from files.
 */
#include "gui/services/scripted_prompts.h"

#include <QWidget>

namespace quellon::gui {

namespace {
template <typename T>
std::optional<T> takeFront(std::deque<T>& queue) {
    // An empty queue gives nullopt, which each caller turns into its refusing answer.
    if (queue.empty()) return std::nullopt;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
}  // namespace

void ScriptedPrompts::message(const QString& title, const QString& text) {
    messages.push_back({title, text});
}

bool ScriptedPrompts::confirm(const QString& title, const QString& text) {
    questions.push_back({title, text});
    return takeFront(confirms).value_or(false);
}

std::optional<QString> ScriptedPrompts::prompt(const QString& title, const QString& text) {
    questions.push_back({title, text});
    // Two levels of optional: an empty queue and a queued nullopt both mean cancelled.
    return takeFront(prompts).value_or(std::nullopt);
}

int ScriptedPrompts::choose(const QString& title, const QString& text, const QStringList& buttons) {
    questions.push_back({title, text});
    const int choice = takeFront(choices).value_or(-1);
    // A queued index past the last button becomes -1: with choices {3} and three buttons the
    // answer is -1, as if the box was closed.
    return choice < buttons.size() ? choice : -1;
}

QString ScriptedPrompts::nextFile(const FileDialogText& dialog) {
    fileDialogs.push_back(
        {QString::fromUtf8(dialog.title.data(), static_cast<qsizetype>(dialog.title.size())),
         nameFilter(dialog)});
    return takeFront(files).value_or(QString());
}

QString ScriptedPrompts::openFile(const FileDialogText& dialog) { return nextFile(dialog); }

QString ScriptedPrompts::saveFile(const FileDialogText& dialog, const QString& start) {
    fileDialogStarts.push_back(start);
    return nextFile(dialog);
}

QString ScriptedPrompts::savePictureFile(const FileDialogText& dialog, const QString& start) {
    pictureDialogs.push_back(
        QString::fromUtf8(dialog.title.data(), static_cast<qsizetype>(dialog.title.size())));
    return saveFile(dialog, start);
}

void ScriptedPrompts::print(QWidget& widget, bool fullPanel) {
    // Example: a widget named MEAN printed with fullPanel is recorded as "MEAN (full)".
    printed.push_back(widget.objectName() + (fullPanel ? QStringLiteral(" (full)") : QString()));
}

}  // namespace quellon::gui
