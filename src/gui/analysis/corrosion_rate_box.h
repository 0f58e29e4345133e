// The corrosion-rate group of the Tafel report and the polarisation-
// resistance window: the mass rate from a corrosion current by the
// electrochemical equivalent k or by M/(nF), its standard error, and the
// penetration rate (ASTM G102) from a density, typed or of a common metal.
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace quellon::gui {

class CorrosionRateBox : public QGroupBox {
    Q_OBJECT
  public:
    // Molar mass and valence proposed when the box opens (iron).
    static constexpr double kInitialMolarMass = 55.85;
    static constexpr int kInitialValence = 2;

    explicit CorrosionRateBox(QWidget* parent = nullptr);

    // The current the rate is taken from (A/cm2), its name in the formula
    // ("Jkor", "Ja", "Jcorr") and its standard error (negative: none).
    void setCurrent(double current, const QString& name, double stdError = -1.0);

    double k() const;                           // g/C, as used for the rate
    double rate() const;                        // g/(m^2*year)
    std::optional<double> penetration() const;  // mm/year; none without a density
    // The inputs and results as lines of a text report.
    QStringList reportLines() const;

  public slots:
    void Raport_change_calc_params();
    void Raport_calc_rkor();

  private:
    double current_ = 0.0;
    double currentError_ = -1.0;
    QString currentName_ = QStringLiteral("Jkor");

    QRadioButton* calcK_ = nullptr;
    QRadioButton* calcMn_ = nullptr;
    QLineEdit* k_ = nullptr;
    QLineEdit* m_ = nullptr;
    QLineEdit* n_ = nullptr;
    QLabel* kText_ = nullptr;
    QLabel* mText_ = nullptr;
    QLineEdit* rate_ = nullptr;
    QLabel* rateText_ = nullptr;
    QComboBox* metal_ = nullptr;
    QLineEdit* density_ = nullptr;
    QLineEdit* penetration_ = nullptr;
    QLabel* rateError_ = nullptr;
};

}  // namespace quellon::gui
