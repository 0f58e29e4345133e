// The help window (panel HELP): a topic selector and the topic's fixed text.
#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;

namespace quellon::gui {

class HelpDialog : public QDialog {
    Q_OBJECT
  public:
    explicit HelpDialog(QWidget* parent = nullptr);

    // The fixed text of topic 1 or 2.
    static QString topicText(int topic);

  public slots:
    void Select_help_topic();
    void Close_help();

  private:
    QComboBox* topic_;
    QPlainTextEdit* text_;
};

}  // namespace quellon::gui
