// A new circuit model (panel NEW_MODEL, "New model"): name, formula with its
// check, a picture (picked from a file or drawn from the formula) and the
// starting values of the parameters.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "core/fitting/circuit.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quellon::gui {

class FitModelWindow;

class NewModelDialog : public QDialog {
    Q_OBJECT
  public:
    explicit NewModelDialog(FitModelWindow& owner);

    // The working picture "Models/default.jpg" in the program directory.
    QString workingPicture() const;
    bool modelValid() const { return valid_; }

  public slots:
    void Fitting_new_model_get_picture();
    void Fitting_new_model_draw_picture();
    void Fitting_new_model_check_formula();
    void Fitting_new_model_save();
    void Fitting_new_model_cancel();
    void Fitting_new_model_help();

  private:
    // Shows `image` and writes it as the working picture.
    bool takePicture(const QImage& image, const QString& source);
    void showParameters();

    FitModelWindow& owner_;
    std::vector<CircuitElement> elements_;
    int parameterCount_ = 0;
    bool valid_ = false;  // the formula passed its check
    bool hasPicture_ = false;

    QLineEdit* name_ = nullptr;
    QLineEdit* formula_ = nullptr;
    QLabel* picture_ = nullptr;
    std::array<QLabel*, kMaxParameters> names_{};
    std::array<QLineEdit*, kMaxParameters> params_{};
    std::array<QLabel*, kMaxParameters> units_{};
};

}  // namespace quellon::gui
