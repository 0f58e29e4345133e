// The operate dialog (panel OPERATE): a multiplier and an offset for a run of
// cells of one column. It only collects the two numbers; the main window
// applies them on OK.
#pragma once

#include <QDialog>

class QLineEdit;

namespace quellon::gui {

class OperateDialog : public QDialog {
    Q_OBJECT
  public:
    // `title`: "Column: <label> - Points: <count or ALL>".
    explicit OperateDialog(const QString& title, QWidget* parent = nullptr);

    double multiplier() const;
    double offset() const;

  public slots:
    void Display_modify_points_ok();
    void Display_modify_points_cancel();

  private:
    QLineEdit* multiplier_ = nullptr;
    QLineEdit* offset_ = nullptr;
};

}  // namespace quellon::gui
