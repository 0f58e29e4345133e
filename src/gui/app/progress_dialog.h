// The progress window of a file load (panel PROGRESS): gauge BAR and text PERCENT.
#pragma once

#include <QDialog>

#include "core/common/status.h"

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

// A progress sink that shows the progress window at its first report and
// closes it when it goes out of scope, so a refused file never flashes it.
class ProgressWindowSink : public ProgressSink {
  public:
    ProgressWindowSink(QWidget* parent, QString title)
        : parent_(parent), title_(std::move(title)) {}
    ~ProgressWindowSink() override { delete dialog_; }
    ProgressWindowSink(const ProgressWindowSink&) = delete;
    ProgressWindowSink& operator=(const ProgressWindowSink&) = delete;

    void progress(double percent) override {
        if (!dialog_) {
            dialog_ = new ProgressDialog(title_, parent_);
            dialog_->show();
        }
        dialog_->showProgress(percent);
    }

  private:
    QWidget* parent_;
    QString title_;
    ProgressDialog* dialog_ = nullptr;
};

}  // namespace quellon::gui
