/*
 * Builds and updates the modal progress window of a file load: a gauge that takes the spare width
 * and a right-aligned percentage label beside it. Each update sets both widgets and then runs
 * pending events, so the window repaints while the load keeps the thread busy.
 */
#include "gui/app/progress_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace quellon::gui {

// CustomizeWindowHint with only WindowTitleHint asks for a title bar that shows the title without
// the default window buttons.
ProgressDialog::ProgressDialog(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("PROGRESS");
    setWindowTitle(title);
    setModal(true);

    bar_ = new QProgressBar;
    bar_->setObjectName("BAR");
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    percent_ = new QLabel;
    percent_->setObjectName("PERCENT");
    // The label is made wide enough for "100 %" plus 8 pixels, so it does not change width as the
    // number grows.
    percent_->setMinimumWidth(percent_->fontMetrics().horizontalAdvance("100 %") + 8);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(bar_, 1);
    layout->addWidget(percent_);
    setMinimumWidth(360);
    bar_->setValue(0);
    percent_->setText(QStringLiteral("0 %"));
}

void ProgressDialog::showProgress(double percent) {
    // The cast truncates toward zero: 42.7 gives gauge 42 and text "42 %". Only the gauge is held
    // to 0..100; the text shows the truncated value as given.
    const int value = static_cast<int>(percent);
    bar_->setValue(std::clamp(value, 0, 100));
    percent_->setText(QString::asprintf("%d %%", value));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quellon::gui
