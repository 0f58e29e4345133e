// The About box (panel ABOUT).
#pragma once

#include <QDialog>

namespace quellon::gui {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);

  public slots:
    void Close_About();
};

}  // namespace quellon::gui
