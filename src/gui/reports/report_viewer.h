// The viewer of saved reports (panel OPEN_REP): a text report or a picture.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace quellon::gui {

class Prompts;

class ReportViewer : public QDialog {
    Q_OBJECT
  public:
    ReportViewer(const QString& title, Prompts& prompts, QWidget* parent = nullptr);

    void showText(const QString& text);
    void showPicture(const QPixmap& picture);

  public slots:
    void Open_report_print();
    void Open_report_quit();
    void Open_report_quit_button();

  private:
    Prompts& prompts_;
    QPlainTextEdit* text_;
    QScrollArea* imageArea_;
    QLabel* image_;
};

}  // namespace quellon::gui
