/*
 * Builds a group box with two exclusive ways to get the electrochemical equivalent k (typed, or
 * derived from M and n), a read-only mass rate, an optional standard-error line, and a
 * metal/density pair that gives a read-only penetration rate. Every edit ends in Raport_calc_rkor,
 * which reads k() and fills the rate, penetration and error fields from the current stored by
 * setCurrent. setCurrent goes through Raport_change_calc_params, so the formula label and all
 * results refresh together. reportLines reads the same k(), rate() and penetration(), so the
 * report always matches the fields.
 */
#include "gui/analysis/corrosion_rate_box.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "core/analysis/polarisation_resistance.h"
#include "core/analysis/tafel_analysis.h"

namespace quellon::gui {

namespace {

QString number(double value) { return QString::number(value, 'g', 5); }

// A right-aligned, named line edit; result fields pass readOnly so they only display computed
// values.
QLineEdit* field(const char* name, double value, bool readOnly) {
    auto* f = new QLineEdit(number(value));
    f->setObjectName(QString::fromLatin1(name));
    f->setReadOnly(readOnly);
    f->setAlignment(Qt::AlignRight);
    f->setMinimumWidth(95);
    return f;
}

// A null name leaves the object name unset, for fixed captions that are never looked up.
QLabel* label(const char* name, const QString& text) {
    auto* l = new QLabel(text);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

CorrosionRateBox::CorrosionRateBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Corrosion rate"), parent) {
    setObjectName(QStringLiteral("RATE_BOX"));
    auto* rateGrid = new QGridLayout(this);
    calcK_ = new QRadioButton;
    calcK_->setObjectName(QStringLiteral("CALC_K"));
    calcMn_ = new QRadioButton;
    calcMn_->setObjectName(QStringLiteral("CALC_MN"));
    // A QButtonGroup is exclusive by default, so checking one method unchecks the other.
    auto* methods = new QButtonGroup(this);
    methods->addButton(calcK_);
    methods->addButton(calcMn_);
    kText_ = label("K_TXT", QStringLiteral("Electrochemical equivalent"));
    mText_ = label("M_TXT", QStringLiteral("Molar mass and valence"));
    k_ = field("K_VAL", 0.0, false);
    k_->setValidator(new QDoubleValidator(0.0, 1.0e6, 12, k_));
    m_ = field("M_VAL", kInitialMolarMass, false);
    m_->setValidator(new QDoubleValidator(0.0, 1.0e6, 6, m_));
    n_ = new QLineEdit(QString::number(kInitialValence));
    n_->setObjectName(QStringLiteral("N_VAL"));
    n_->setAlignment(Qt::AlignRight);
    n_->setValidator(new QIntValidator(1, 99, n_));
    rate_ = field("R_VAL", 0.0, true);
    // Its text is set by Raport_change_calc_params to the formula for the chosen method.
    rateText_ = label("R_TXT", QString());
    rateGrid->addWidget(calcK_, 0, 0);
    rateGrid->addWidget(kText_, 0, 1, 1, 3);
    rateGrid->addWidget(label(nullptr, QStringLiteral("k=")), 1, 1, Qt::AlignRight);
    rateGrid->addWidget(k_, 1, 2);
    rateGrid->addWidget(label(nullptr, QStringLiteral("g/C")), 1, 3);
    rateGrid->addWidget(calcMn_, 2, 0);
    rateGrid->addWidget(mText_, 2, 1, 1, 3);
    rateGrid->addWidget(label(nullptr, QStringLiteral("M=")), 3, 1, Qt::AlignRight);
    rateGrid->addWidget(m_, 3, 2);
    rateGrid->addWidget(label(nullptr, QStringLiteral("g/mol")), 3, 3);
    rateGrid->addWidget(label(nullptr, QStringLiteral("n=")), 4, 1, Qt::AlignRight);
    rateGrid->addWidget(n_, 4, 2);
    rateGrid->addWidget(label(nullptr, QStringLiteral("rkor =")), 5, 1, Qt::AlignRight);
    rateGrid->addWidget(rate_, 5, 2);
    rateGrid->addWidget(rateText_, 6, 1, 1, 3);
    rateError_ = label("RATE_SE_TXT", QString());
    // Stays hidden until setCurrent receives a non-negative standard error.
    rateError_->setVisible(false);
    rateGrid->addWidget(rateError_, 7, 1, 1, 3);
    // The penetration rate (ASTM G102) from the density: a common metal or typed.
    metal_ = new QComboBox;
    metal_->setObjectName(QStringLiteral("METAL"));
    // Each metal stores its density as item data; "other" stores 0.0, which the index handler
    // treats as "keep the typed density".
    for (const MetalDensity& m : metalDensities())
        metal_->addItem(QString::fromLatin1(m.name), m.density);
    metal_->addItem(QStringLiteral("other"), 0.0);
    // Starts at the first listed metal's density, matching the combo box's initial index 0.
    density_ = field("DENSITY_VAL", metalDensities().front().density, false);
    density_->setValidator(new QDoubleValidator(0.0, 1.0e3, 6, density_));
    penetration_ = field("PEN_VAL", 0.0, true);
    rateGrid->addWidget(label(nullptr, QStringLiteral("density")), 8, 1, Qt::AlignRight);
    rateGrid->addWidget(metal_, 8, 2);
    rateGrid->addWidget(density_, 9, 2);
    rateGrid->addWidget(label(nullptr, QStringLiteral("g/cm3")), 9, 3);
    rateGrid->addWidget(label(nullptr, QStringLiteral("CR =")), 10, 1, Qt::AlignRight);
    rateGrid->addWidget(penetration_, 10, 2);
    rateGrid->addWidget(label(nullptr, QStringLiteral("mm/year")), 10, 3);

    // Picking a listed metal copies its density into the field; picking "other" (data 0.0) leaves
    // the typed value and only recomputes.
    connect(metal_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const double d = metal_->itemData(index).toDouble();
        if (d > 0.0) density_->setText(number(d));
        Raport_calc_rkor();
    });
    connect(density_, &QLineEdit::editingFinished, this, [this] {
        // A typed density that is not the chosen metal's is "other".
        const double typed = density_->text().toDouble();
        const double listed = metal_->currentData().toDouble();
        // Switches to "other" only when a listed metal is chosen and the typed value differs
        // exactly; with "other" already chosen, listed is 0.0 and nothing changes.
        if (listed > 0.0 && typed != listed) {
            // Blocking signals keeps the index handler from running and recomputing a second time.
            const QSignalBlocker quiet(metal_);
            metal_->setCurrentIndex(metal_->count() - 1);
        }
        Raport_calc_rkor();
    });
    // clicked fires only on user clicks, not on programmatic setChecked.
    connect(calcK_, &QRadioButton::clicked, this, &CorrosionRateBox::Raport_change_calc_params);
    connect(calcMn_, &QRadioButton::clicked, this, &CorrosionRateBox::Raport_change_calc_params);
    for (QLineEdit* edit : {k_, m_, n_})
        connect(edit, &QLineEdit::editingFinished, this, &CorrosionRateBox::Raport_calc_rkor);

    // setChecked emits no clicked signal, so the method switch is called directly to set the
    // enabled state, formula text and first results.
    calcMn_->setChecked(true);
    Raport_change_calc_params();
}

void CorrosionRateBox::setCurrent(double current, const QString& name, double stdError) {
    current_ = current;
    currentName_ = name;
    currentError_ = stdError;
    // A negative error means none and hides the label.
    rateError_->setVisible(stdError >= 0.0);
    Raport_change_calc_params();
}

void CorrosionRateBox::Raport_change_calc_params() {
    const bool byK = calcK_->isChecked();
    k_->setEnabled(byK);
    kText_->setEnabled(byK);
    m_->setEnabled(!byK);
    n_->setEnabled(!byK);
    mText_->setEnabled(!byK);
    // %1 is the current's name, e.g. "= k * Jkor  [g/(m^2*year)]".
    rateText_->setText(byK ? QStringLiteral("= k * %1  [g/(m^2*year)]").arg(currentName_)
                           : QStringLiteral("= (M/nF) * %1  [g/(m^2*year)]").arg(currentName_));
    Raport_calc_rkor();
}

// In M/n mode an empty or non-numeric n reads as 0 and yields k = 0, so the rate and penetration
// become 0 instead of dividing by zero.
double CorrosionRateBox::k() const {
    if (calcK_->isChecked()) return k_->text().toDouble();
    const int n = n_->text().toInt();
    return n != 0 ? equivalentFromMolarMass(m_->text().toDouble(), n) : 0.0;
}

double CorrosionRateBox::rate() const { return corrosionRate(k(), current_); }

std::optional<double> CorrosionRateBox::penetration() const {
    const double density = density_->text().toDouble();
    // Also rejects NaN and empty text (read as 0), so the penetration field is blanked and the
    // report omits its line.
    if (!(density > 0.0)) return std::nullopt;
    return penetrationRate(k(), current_, density);
}

void CorrosionRateBox::Raport_calc_rkor() {
    const double k = this->k();
    // Writes the derived k into the disabled k field, so switching to the k method starts from
    // that value.
    if (calcMn_->isChecked()) k_->setText(QString::number(k, 'g', 6));
    rate_->setText(number(rate()));
    const std::optional<double> p = penetration();
    penetration_->setText(p ? number(*p) : QString());
    // The rate is proportional to the current: its standard error is k times the current's.
    if (currentError_ >= 0.0)
        rateError_->setText(QStringLiteral("rkor standard error: %1 g/(m^2*year)")
                                .arg(number(corrosionRate(k, currentError_))));
}

// k and the rate are given with 6 significant digits, the standard error with 3; the penetration
// line appears only when a density above zero is set.
QStringList CorrosionRateBox::reportLines() const {
    QStringList lines;
    const double k = this->k();
    if (calcMn_->isChecked())
        lines << QStringLiteral("k = M/(nF) = %1 g/C (M = %2 g/mol, n = %3)")
                     .arg(k, 0, 'g', 6)
                     .arg(m_->text(), n_->text());
    else
        lines << QStringLiteral("k = %1 g/C").arg(k, 0, 'g', 6);
    QString rateLine = QStringLiteral("Corrosion rate = k * %1 = %2 g/(m^2*year)")
                           .arg(currentName_)
                           .arg(rate(), 0, 'g', 6);
    if (currentError_ >= 0.0)
        rateLine +=
            QStringLiteral(" (standard error %1)").arg(corrosionRate(k, currentError_), 0, 'g', 3);
    lines << rateLine;
    if (const std::optional<double> p = penetration())
        lines << QStringLiteral("Penetration rate = %1 mm/year (density %2 g/cm3, %3)")
                     .arg(*p, 0, 'g', 6)
                     .arg(density_->text(), metal_->currentText());
    return lines;
}

}  // namespace quellon::gui
