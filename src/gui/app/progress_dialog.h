// The progress window of a file load (panel PROGRESS): gauge BAR and text PERCENT.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace quellon::gui {

class ProgressDialog : public QDialog {
    Q_OBJECT
  public:
    // `title`: the file name without its directory.
    explicit ProgressDialog(const QString& title, QWidget* parent = nullptr);

    // Sets the gauge, writes "42 %" and lets the window repaint (user input
    // stays queued until the work is done).
    void showProgress(double percent);

  private:
    QProgressBar* bar_;
    QLabel* percent_;
};

}  // namespace quellon::gui
