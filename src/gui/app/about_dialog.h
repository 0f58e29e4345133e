// The About box (panel ABOUT).
#pragma once

#include <QDialog>

namespace quellon::gui {

// The version text of this build, as the About box and the reports show it.
inline constexpr const char* kVersionText = "2.24 - Base";

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);

  public slots:
    void Close_About();
};

}  // namespace quellon::gui
