/*
 * Shows one saved report in a modal dialog, either as fixed-width, read-only text or as a picture
 * inside a scroll area. The constructor builds both views hidden, and showText or showPicture then
 * makes one of them visible. The vertical layout gives both views the same stretch, so the one
 * shown takes the free space. Print hands the dialog to the Prompts service. The menu's Quit, its
 * shortcut and the Quit button all end in close().
 */
#include "gui/reports/report_viewer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "gui/services/menu_keys.h"
#include "gui/services/prompts.h"

namespace quellon::gui {

ReportViewer::ReportViewer(const QString& title, Prompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts) {
    setObjectName(QStringLiteral("OPEN_REP"));
    setWindowTitle(title);
    setModal(true);

    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("RAP_OPEN"));
    QAction* print = menu->addAction(QStringLiteral("Print"));
    print->setObjectName(QStringLiteral("PRINT"));
    connect(print, &QAction::triggered, this, &ReportViewer::Open_report_print);
    QAction* quit = menu->addAction(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("QUIT1"));
    connect(quit, &QAction::triggered, this, &ReportViewer::Open_report_quit);
    // The shortcuts are set before addMnemonics, which only inserts an "&" into labels that have
    // none; with nothing taken yet, "Print" and "Quit" get their initials P and Q.
    print->setShortcut(kPrintKey);
    quit->setShortcut(kCloseKey);
    addMnemonics(*menu);

    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("TEXT"));
    text_->setReadOnly(true);
    // Without wrapping, the columns of a fixed-width report stay aligned; long lines scroll
    // sideways instead.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Both views start hidden so that only the one chosen by the later show call takes room in the
    // layout.
    text_->hide();

    image_ = new QLabel;
    image_->setObjectName(QStringLiteral("IMAGE"));
    imageArea_ = new QScrollArea;
    imageArea_->setWidget(image_);
    imageArea_->setAlignment(Qt::AlignCenter);
    imageArea_->hide();

    auto* close = new QPushButton(QStringLiteral("Quit"));
    close->setObjectName(QStringLiteral("QUIT"));
    connect(close, &QPushButton::clicked, this, &ReportViewer::Open_report_quit_button);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(text_, 1);
    layout->addWidget(imageArea_, 1);
    layout->addLayout(buttons);
    resize(820, 640);
}

void ReportViewer::showText(const QString& text) {
    text_->setPlainText(text);
    text_->show();
}

void ReportViewer::showPicture(const QPixmap& picture) {
    image_->setPixmap(picture);
    // The scroll area keeps its widget at the widget's own size, so the label is given the
    // picture's size for the scroll bars to reach all of it.
    image_->resize(picture.size());
    imageArea_->show();
    // The window takes the picture's size, as far as the screen allows.
    QSize wanted = picture.size() + QSize(40, 90);
    // Without a primary screen the unbounded size is used.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() * 0.9);
    resize(wanted);
}

// false: only the visible part of the dialog is printed, not an area grown to its size hint.
void ReportViewer::Open_report_print() { prompts_.print(*this, false); }
void ReportViewer::Open_report_quit() { close(); }
void ReportViewer::Open_report_quit_button() { close(); }

}  // namespace quellon::gui
