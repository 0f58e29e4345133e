/*
 * A modal dialog that builds a new circuit model and appends it to the configuration of the owning
 * FitModelWindow. A picked or drawn picture is first written to the working file default.jpg. When
 * formula editing finishes, the formula is checked; a pass fills elements_, parameterCount_ and
 * the rows of starting values. Save checks everything again, moves the working picture to the
 * model's own path and appends the model. On success it reloads the owner's models and closes.
 * valid_ and hasPicture_ gate saving, so a passed check and a picture must come first.
 */
#include "gui/fitting/new_model_dialog.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "core/common/text.h"
#include "core/config/fit_model_list.h"
#include "core/config/program_dir.h"
#include "gui/fitting/circuit_schematic.h"
#include "gui/fitting/fit_model_window.h"
#include "gui/fitting/parameter_rows.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace fs = std::filesystem;

namespace {
const QString kWarning = QStringLiteral("Warning");

// Six significant digits; for example, 1234567 is shown as "1.23457e+06".
QString formatValue(double v) { return QString::number(v, 'g', 6); }

// Compares bytes without regard to case; the cast to unsigned char keeps tolower defined for bytes
// above 127.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

NewModelDialog::NewModelDialog(FitModelWindow& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("NEW_MODEL"));
    setWindowTitle(QStringLiteral("New model"));
    setModal(true);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("NAME"));
    // Model names are limited to 99 characters.
    name_->setMaxLength(99);
    formula_ = new QLineEdit(this);
    formula_->setObjectName(QStringLiteral("FORMULA"));
    formula_->setMaxLength(static_cast<int>(kMaxFormulaLength));
    formula_->setPlaceholderText(QStringLiteral("e.g. Rs(P1,R1)"));
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("PICTURE"));
    picture_->setFixedSize(400, 200);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setStyleSheet(QStringLiteral("background: white;"));
    auto* getPicture = new QPushButton(QStringLiteral("Pick a picture file..."), this);
    getPicture->setObjectName(QStringLiteral("GET_PICTURE"));
    auto* drawPicture = new QPushButton(QStringLiteral("Draw from formula"), this);
    drawPicture->setObjectName(QStringLiteral("DRAW_PICTURE"));
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("SAVE"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HELP"));
    // With auto-default off, pressing Enter in the formula field only triggers editingFinished
    // (the check) and never also clicks Save.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    help->setAutoDefault(false);
    getPicture->setAutoDefault(false);
    drawPicture->setAutoDefault(false);

    // buildParameterRows fills the three arrays. The rows stay hidden until a formula passes its
    // check.
    QScrollArea* scroll = buildParameterRows(this, names_, params_, units_, 110, 280);
    for (int k = 0; k < kMaxParameters; ++k) {
        names_[k]->hide();
        params_[k]->hide();
        units_[k]->hide();
    }

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    form->addWidget(name_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Formula:"), this), 1, 0);
    form->addWidget(formula_, 1, 1);
    form->addWidget(picture_, 2, 0, 1, 2);
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(getPicture);
    pictureButtons->addWidget(drawPicture);
    form->addLayout(pictureButtons, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    form->addLayout(buttons, 4, 0, 1, 2);
    form->setRowStretch(5, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Starting values:"), this));
    right->addWidget(scroll);
    auto* top = new QHBoxLayout(this);
    top->addLayout(form);
    top->addLayout(right, 1);
    resize(760, 400);

    connect(getPicture, &QPushButton::clicked, this,
            &NewModelDialog::Fitting_new_model_get_picture);
    connect(drawPicture, &QPushButton::clicked, this,
            &NewModelDialog::Fitting_new_model_draw_picture);
    connect(formula_, &QLineEdit::editingFinished, this,
            &NewModelDialog::Fitting_new_model_check_formula);
    connect(save, &QPushButton::clicked, this, &NewModelDialog::Fitting_new_model_save);
    connect(cancel, &QPushButton::clicked, this, &NewModelDialog::Fitting_new_model_cancel);
    connect(help, &QPushButton::clicked, this, &NewModelDialog::Fitting_new_model_help);
}

QString NewModelDialog::workingPicture() const {
    // Each picked or drawn picture overwrites this file until save moves it.
    return fromPath((fs::path(modelsFolder(owner_.programDir())) / "default.jpg").string());
}

bool NewModelDialog::takePicture(const QImage& image, const QString& source) {
    std::error_code ec;
    // Errors are ignored; a missing folder shows up as a failed write below.
    fs::create_directories(modelsFolder(owner_.programDir()), ec);
    const QString target = workingPicture();
    bool written = false;
    // An empty source means a drawn image, saved as JPEG at quality 95. Otherwise the file is
    // copied as is, after removing the old target, because QFile::copy does not overwrite.
    if (source.isEmpty()) {
        written = image.save(target, "JPG", 95);
    } else {
        QFile::remove(target);
        written = QFile::copy(source, target);
    }
    if (!written) {
        owner_.prompts().message(
            kWarning, QStringLiteral("The picture cannot be written to the folder Models."));
        return false;
    }
    // The preview is 8 px smaller than the label on each axis, keeping the aspect ratio.
    picture_->setPixmap(QPixmap::fromImage(image).scaled(
        picture_->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    hasPicture_ = true;
    return true;
}

void NewModelDialog::Fitting_new_model_get_picture() {
    const QString path = owner_.prompts().openFile({"Open a picture of model", "*.jpg", "*.jpg"});
    if (path.isEmpty()) return;
    // The file is decoded first, so an unreadable picture is refused before anything is copied.
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        owner_.prompts().message(kWarning, QStringLiteral("The picture cannot be read: ") + path);
        return;
    }
    takePicture(image, path);
}

void NewModelDialog::Fitting_new_model_draw_picture() {
    const std::string formula = toCp1252(formula_->text());
    // Drawing runs only on a formula that passes the same check as the formula field. A null image
    // leaves the current picture unchanged, with no message.
    const FormulaCheck check = checkFormula(formula);
    if (!check.ok()) {
        owner_.prompts().message(*check.message);
        return;
    }
    const QImage image = drawCircuit(formula);
    if (image.isNull()) return;
    takePicture(image, QString());
}

void NewModelDialog::Fitting_new_model_check_formula() {
    const FormulaCheck check = checkFormula(toCp1252(formula_->text()));
    if (!check.ok()) {
        // Clearing valid_ makes save refuse until the formula passes again.
        valid_ = false;
        owner_.prompts().message(*check.message);
        return;
    }
    // The rows keep the values already typed for a formula that did not change.
    const bool same = valid_ && check.elements.size() == elements_.size() &&
                      std::equal(check.elements.begin(), check.elements.end(), elements_.begin(),
                                 [](const CircuitElement& a, const CircuitElement& b) {
                                     // Elements match when type and name1 agree in order. Retyping
                                     // Rs(P1,R1) keeps the typed values; renaming R1 to R2
                                     // rebuilds the rows.
                                     return a.type == b.type && a.name1 == b.name1;
                                 });
    if (same) return;
    elements_ = check.elements;
    parameterCount_ = check.parameterCount;
    valid_ = true;
    showParameters();
}

void NewModelDialog::showParameters() {
    CircuitModel model;
    // The rows show the names, units and values that the model reports for the checked elements;
    // rows past its parameter count are hidden.
    model.load(toCp1252(formula_->text()), elements_);
    const std::vector<ModelParameter> params = model.parameters();
    for (int k = 0; k < kMaxParameters; ++k) {
        const bool shown = k < static_cast<int>(params.size());
        names_[k]->setVisible(shown);
        params_[k]->setVisible(shown);
        units_[k]->setVisible(shown);
        if (!shown) continue;
        const ModelParameter& p = params[static_cast<std::size_t>(k)];
        names_[k]->setText(fromCp1252(p.name));
        params_[k]->setText(formatValue(p.value));
        units_[k]->setText(fromCp1252(p.unit));
    }
}

// The checks run in order: name, duplicate name, picture, formula, its check, picture path,
// starting values, then model load. The first failure shows a warning and stops.
void NewModelDialog::Fitting_new_model_save() {
    Prompts& prompts = owner_.prompts();
    const std::string name = toCp1252(name_->text());
    if (name.empty()) {
        prompts.message(kWarning, QStringLiteral("Insert the name of model"));
        return;
    }
    for (const FitModel& m : owner_.models().models) {
        // Case is ignored, so "rs" clashes with an existing "RS".
        if (sameIgnoringCase(m.name, name)) {
            prompts.message(kWarning,
                            QStringLiteral("The name of model is allready exist. Change it."));
            return;
        }
    }
    if (!hasPicture_) {
        prompts.message(kWarning, QStringLiteral("Insert the picture of model"));
        return;
    }
    const std::string formula = toCp1252(formula_->text());
    if (formula.empty()) {
        prompts.message(kWarning, QStringLiteral("Insert the formula of model"));
        return;
    }
    // The formula shown must be the one that was checked.
    if (!valid_ || !checkFormula(formula).ok() ||
        checkFormula(formula).elements.size() != elements_.size()) {
        // The element count is compared too, so a formula edited to another shape since the last
        // check is refused.
        prompts.message(kWarning, QStringLiteral("Bad format of formula"));
        return;
    }
    // The model's own picture path is derived from its name, and a refused path shows the returned
    // message.
    const PicturePath target = modelPicturePath(owner_.programDir(), name);
    if (!target.ok()) {
        prompts.message(*target.message);
        return;
    }
    // The starting values: numbers, and a zero or negative one would give a
    // model that cannot be evaluated (a zero in a denominator).
    std::vector<double> values;
    for (int k = 0; k < parameterCount_; ++k) {
        bool ok = false;
        // Each of the first parameterCount_ rows must parse, after trimming, as a finite number;
        // for example, " 1e3 " gives 1000.
        const double v = params_[k]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            prompts.message(
                kWarning,
                QStringLiteral("The starting value of %1 is not a number.").arg(names_[k]->text()));
            return;
        }
        values.push_back(v);
    }
    CircuitModel model;
    // load returns a message only on failure.
    if (auto m = model.load(formula, elements_)) {
        prompts.message(*m);
        return;
    }
    model.setParameters(values);

    FitModel fresh;
    fresh.name = name;
    fresh.formula = formula;
    fresh.elements = model.elements();
    fresh.picture = target.path;
    // The stored form exists only for a path inside the folder Models.
    const auto stored = storedPictureForm(owner_.programDir(), target.path);
    if (!stored) {
        prompts.message(kWarning,
                        QStringLiteral("The picture of model must lie in the folder Models."));
        return;
    }
    fresh.storedPicture = *stored;

    const std::string working = toPath(workingPicture());
    std::error_code ec;
    // When the name maps onto the working file itself, nothing is moved.
    const bool moved = target.path != working;
    if (moved) {
        // The old file is removed so rename can take its place. The remove's error is overwritten
        // by rename's, so only a failed rename stops the save.
        fs::remove(target.path, ec);
        fs::rename(working, target.path, ec);
        if (ec) {
            prompts.message(kWarning, QStringLiteral("The picture of model cannot be moved to ") +
                                          fromPath(target.path));
            return;
        }
    }
    // appendModel may report a message even when it succeeds, so the message is shown before done
    // is tested.
    const ConfigEdit edit = appendModel(owner_.programDir(), fresh);
    if (edit.message) prompts.message(*edit.message);
    if (!edit.done) {
        // Nothing was stored: the picture goes back to the working file.
        if (moved) fs::rename(target.path, working, ec);
        return;
    }
    owner_.reloadModels(kMaxModels);  // the new model is the last entry
    owner_.clearLog();
    // Closing happens only after the model is stored and the owner reloaded; every failure above
    // leaves the dialog open with its fields intact.
    close();
}

void NewModelDialog::Fitting_new_model_cancel() { close(); }

void NewModelDialog::Fitting_new_model_help() {
    // One line per paragraph: the box wraps them by words at its own width.
    owner_.prompts().message(
        QStringLiteral("Help"),
        QStringLiteral(
            "A model formula is a row of elements.\n\n"
            "One parameter: R resistance, C capacitance, L inductance, W Warburg impedance.\n"
            "Two parameters: P constant-phase element; E, I, T and H diffusion elements.\n\n"
            "Each letter may be followed by lowercase letters or digits that name it (Rs, P1).\n\n"
            "Elements written one after another are in series; branches separated by commas are "
            "in parallel; brackets group. Example: Rs(P1,R1) is Rs in series with P1 parallel "
            "to R1.\n\n"
            "Press Enter in the formula field to check it; then type the starting values."));
}

}  // namespace quellon::gui
