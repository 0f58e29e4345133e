// A line edit for one number in the C locale's notation ("1.5e-3"), for
// values whose magnitudes span many decades (currents, charges).
#pragma once

#include <QLineEdit>

namespace quellon::gui {

class NumberField : public QLineEdit {
    Q_OBJECT
  public:
    // `editable` false makes a read-only display.
    explicit NumberField(const char* name, bool editable = true, QWidget* parent = nullptr);

    double value() const;
    // Shows the value with `digits` significant digits; emits nothing.
    void setValue(double v);
    void setDigits(int digits) { digits_ = digits; }

  signals:
    // The user finished editing (Enter or leaving the field) with a new value.
    void committed(double value);

  private:
    int digits_ = 6;
    QString shown_;
};

}  // namespace quellon::gui
