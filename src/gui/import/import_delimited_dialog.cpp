/*
 * A modal dialog in which the user describes a delimited text file before MainWindow imports it.
 * The constructor reads the start of the file into start_ and guesses a layout and column mapping
 * from it. It replaces the guess with the settings stored for the file's extension pattern when
 * those still fit, and shows the result. Any change of delimiter, decimal mark, header lines or
 * names line runs refresh, which re-splits start_ into the preview and rebuilds the column
 * choices. Import_delimited_ok checks the mapping and area and passes the options to
 * owner_.importPath; only when that succeeds are the layout, mapping and family stored under the
 * same pattern.
 */
#include "gui/import/import_delimited_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/import/import_format.h"
#include "gui/app/main_window.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace {

const QString kTitle = QStringLiteral("Import delimited text");
// The preview shows at most this many lines of start_.
constexpr int kPreviewLines = 30;

// Delimiters and decimal marks as the boxes list them.
constexpr char kDelimiters[] = {'\t', ',', ';', ' '};
// A mark's position in these arrays is its combo box index; layout() and showLayout convert
// through them, so the order must match the items added to delimiter_ and decimal_.
constexpr char kDecimals[] = {'.', ','};

// A unit as it is shown ("uA" is "µA", "Ohm" is "Ω").
QString unitLabel(std::string_view unit) {
    if (unit == "uA") return QStringLiteral("\u00B5A");
    if (unit == "Ohm") return QStringLiteral("\u03A9");
    if (unit == "kOhm") return QStringLiteral("k\u03A9");
    if (unit == "mOhm") return QStringLiteral("m\u03A9");
    return QString::fromLatin1(unit.data(), static_cast<qsizetype>(unit.size()));
}

// Object names come from the target key with letters upper-cased and '-' spelled MINUS, so prefix
// "MAP_" with key "a-b" gives "MAP_AMINUSB".
QString controlName(const char* prefix, std::string_view key) {
    QString name = QString::fromLatin1(prefix);
    for (char c : key) {
        if (c == '-')
            name += QStringLiteral("MINUS");
        else
            name += QChar::fromLatin1(c).toUpper();
    }
    return name;
}

// A character missing from the list maps to 0, so an unknown delimiter or decimal mark shows as
// Tab or point.
int indexOf(const char* list, std::size_t size, char c) {
    for (std::size_t i = 0; i < size; ++i)
        if (list[i] == c) return static_cast<int>(i);
    return 0;
}

}  // namespace

ImportDelimitedDialog::ImportDelimitedDialog(MainWindow& owner, Prompts& prompts,
                                             const QString& path)
    : QDialog(&owner), owner_(owner), prompts_(prompts), path_(path) {
    setObjectName(QStringLiteral("IMPORT_DELIMITED"));
    setWindowTitle(kTitle);
    setModal(true);
    // start_ holds at most kDetectBytes from the start of the file. If the read fails it stays
    // empty, and the guesses and the preview then have no lines to work on.
    if (const FileRead bytes = readRegularFile(toPath(path)); bytes.ok())
        start_.assign(cutTo(bytes.bytes(), kDetectBytes));

    auto* file = new QLabel(QStringLiteral("File: ") + QFileInfo(path).fileName(), this);
    file->setObjectName(QStringLiteral("FILE_NAME"));
    file->setToolTip(path);

    delimiter_ = new QComboBox(this);
    delimiter_->setObjectName(QStringLiteral("DELIMITER"));
    delimiter_->addItems({QStringLiteral("Tab"), QStringLiteral("Comma"),
                          QStringLiteral("Semicolon"), QStringLiteral("Blanks")});
    decimal_ = new QComboBox(this);
    decimal_->setObjectName(QStringLiteral("DECIMAL"));
    decimal_->addItems({QStringLiteral("Point ( . )"), QStringLiteral("Comma ( , )")});
    headerLines_ = new QSpinBox(this);
    headerLines_->setObjectName(QStringLiteral("HEADER_LINES"));
    headerLines_->setRange(0, 100000);
    namesLine_ = new QSpinBox(this);
    namesLine_->setObjectName(QStringLiteral("NAMES_LINE"));
    namesLine_->setRange(0, 100000);
    // At 0 the box reads "none" instead of a number.
    namesLine_->setSpecialValueText(QStringLiteral("none"));

    auto* layoutBox = new QGroupBox(QStringLiteral("Lines"), this);
    auto* layoutGrid = new QHBoxLayout(layoutBox);
    layoutGrid->addWidget(new QLabel(QStringLiteral("Delimiter:"), this));
    layoutGrid->addWidget(delimiter_);
    layoutGrid->addSpacing(12);
    layoutGrid->addWidget(new QLabel(QStringLiteral("Decimal mark:"), this));
    layoutGrid->addWidget(decimal_);
    layoutGrid->addSpacing(12);
    layoutGrid->addWidget(new QLabel(QStringLiteral("Header lines:"), this));
    layoutGrid->addWidget(headerLines_);
    layoutGrid->addSpacing(12);
    layoutGrid->addWidget(new QLabel(QStringLiteral("Column names on line:"), this));
    layoutGrid->addWidget(namesLine_);
    layoutGrid->addStretch(1);

    preview_ = new QTableView(this);
    preview_->setObjectName(QStringLiteral("PREVIEW"));
    previewModel_ = new QStandardItemModel(this);
    preview_->setModel(previewModel_);
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setSelectionMode(QAbstractItemView::NoSelection);
    preview_->verticalHeader()->setDefaultSectionSize(preview_->fontMetrics().lineSpacing() + 6);
    preview_->horizontalHeader()->setDefaultSectionSize(110);
    preview_->setMinimumHeight(260);

    // One row per quantity: its source column and unit, in two halves side by side.
    auto* columnsBox = new QGroupBox(QStringLiteral("Columns"), this);
    auto* grid = new QGridLayout(columnsBox);
    const std::vector<MapTargetInfo>& targets = mapTargets();
    // half rounds up, so 7 targets put rows 0 to 3 in the left half (grid columns 0 to 2) and the
    // other three in the right half (columns 4 to 6), with column 3 kept empty as a 24-pixel gap.
    const int half = static_cast<int>(targets.size() + 1) / 2;
    for (int k = 0; k < static_cast<int>(targets.size()); ++k) {
        const MapTargetInfo& t = targets[static_cast<std::size_t>(k)];
        auto* column = new QComboBox(this);
        column->setObjectName(controlName("MAP_", t.key));
        column->setMinimumContentsLength(18);
        column->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto* unit = new QComboBox(this);
        unit->setObjectName(controlName("UNIT_", t.key));
        // Each unit item shows the display label but keeps the raw unit string as data, which
        // mapping() and showMapping compare against.
        for (std::string_view u : t.units)
            unit->addItem(unitLabel(u),
                          QString::fromLatin1(u.data(), static_cast<qsizetype>(u.size())));
        unit->setVisible(!t.units.empty());  // a cycle has no unit
        // columnBoxes_ and unitBoxes_ follow the order of mapTargets(), and mapping() and
        // showMapping index them by that same order.
        columnBoxes_.push_back(column);
        unitBoxes_.push_back(unit);
        const int row = k % half, base = (k / half) * 4;
        grid->addWidget(new QLabel(fromCp1252(t.label) + QStringLiteral(":"), this), row, base);
        grid->addWidget(column, row, base + 1);
        grid->addWidget(unit, row, base + 2);
        if (base == 0) grid->setColumnMinimumWidth(3, 24);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);

    area_ = new QLineEdit(this);
    area_->setObjectName(QStringLiteral("AREA"));
    area_->setPlaceholderText(QStringLiteral("optional"));
    area_->setToolTip(QStringLiteral("Empty: 1 cm\u00B2"));
    area_->setMaximumWidth(120);
    family_ = new QComboBox(this);
    family_->setObjectName(QStringLiteral("FAMILY"));
    // The family constant is kept as item data; the saved family and ImportOptions read it from
    // there, not from the index.
    family_->addItem(QStringLiteral("VantorCorr (polarisation, impedance)"), FILE_VANTORCORR);
    family_->addItem(QStringLiteral("Vantor 0961 (battery records)"), FILE_VANTOR0961);
    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Exposed area (cm\u00B2):"), this));
    options->addWidget(area_);
    options->addSpacing(24);
    options->addWidget(new QLabel(QStringLiteral("Table:"), this));
    options->addWidget(family_);
    options->addStretch(1);

    auto* ok = new QPushButton(QStringLiteral("Import"), this);
    ok->setObjectName(QStringLiteral("IMPORT"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    // With auto-default off on both buttons, pressing Return in a field does not press Import.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* top = new QVBoxLayout(this);
    top->addWidget(file);
    top->addWidget(layoutBox);
    top->addWidget(
        new QLabel(QStringLiteral("First lines of the file (header lines in grey):"), this));
    top->addWidget(preview_, 1);
    top->addWidget(columnsBox);
    top->addLayout(options);
    top->addLayout(buttons);
    resize(900, 640);

    // The guess, or the layout and mapping used last for this file pattern
    // when they still fit the file.
    const DelimitedGuess guess = guessDelimited(start_);
    DelimitedLayout layout = guess.layout;
    ColumnMapping mapping = guessColumnMapping(guess.names);
    QSettings settings(owner_.importSettingsPath(), QSettings::IniFormat);
    const QString key = QStringLiteral("delimited/") + pattern();
    if (settings.contains(key + QStringLiteral("/layout"))) {
        std::string error;
        const auto l =
            parseLayout(settings.value(key + QStringLiteral("/layout")).toString().toStdString());
        const auto m = parseColumnMapping(
            settings.value(key + QStringLiteral("/mapping")).toString().toStdString(), error);
        // A stored setting is used only when layout and mapping both parse, the mapping passes
        // checkColumnMapping, and no mapped column lies past the guessed column count. For
        // example, a stored column 9 is dropped for a file guessed at 6 columns, while a guess of
        // 0 columns accepts any column.
        bool fits = l && m && checkColumnMapping(*m).empty();
        if (fits)
            for (const MappedColumn& c : m->columns)
                fits = fits && (guess.columns == 0 || c.column <= guess.columns);
        if (fits) {
            layout = *l;
            mapping = *m;
            const int family =
                settings.value(key + QStringLiteral("/family"), FILE_VANTORCORR).toInt();
            // Any stored family other than FILE_VANTOR0961 selects the first entry.
            family_->setCurrentIndex(family == FILE_VANTOR0961 ? 1 : 0);
        }
    }
    // The order matters: showLayout sets the boxes while updating_ holds back refresh, refresh
    // then builds the preview and the column choices, and only then can showMapping select
    // columns, since the column boxes stay empty until refresh fills them.
    showLayout(layout);
    refresh();
    showMapping(mapping);

    // activated fires only on user choices, but QSpinBox::valueChanged also fires on setValue,
    // which is why showLayout raises updating_.
    for (QComboBox* box : {delimiter_, decimal_})
        connect(box, &QComboBox::activated, this, &ImportDelimitedDialog::Import_delimited_layout);
    for (QSpinBox* box : {headerLines_, namesLine_})
        connect(box, &QSpinBox::valueChanged, this,
                &ImportDelimitedDialog::Import_delimited_layout);
    connect(ok, &QPushButton::clicked, this, &ImportDelimitedDialog::Import_delimited_ok);
    connect(cancel, &QPushButton::clicked, this, &ImportDelimitedDialog::Import_delimited_cancel);
}

QString ImportDelimitedDialog::pattern() const {
    const QString suffix = QFileInfo(path_).suffix().toLower();
    // Settings are keyed by the lower-cased extension: "Data.CSV" gives "*.csv" and a name without
    // an extension gives "*", so all files with one extension share one stored layout.
    return suffix.isEmpty() ? QStringLiteral("*") : QStringLiteral("*.") + suffix;
}

DelimitedLayout ImportDelimitedDialog::layout() const {
    DelimitedLayout l;
    // The clamp turns a current index of -1 (no selection) into the first entry.
    l.delimiter = kDelimiters[std::clamp(delimiter_->currentIndex(), 0, 3)];
    l.decimal = kDecimals[std::clamp(decimal_->currentIndex(), 0, 1)];
    l.headerLines = headerLines_->value();
    l.namesLine = namesLine_->value();
    return l;
}

ColumnMapping ImportDelimitedDialog::mapping() const {
    ColumnMapping m;
    const std::vector<MapTargetInfo>& targets = mapTargets();
    for (std::size_t k = 0; k < targets.size(); ++k) {
        // Column data is 1-based, with 0 for the dash entry, so unmapped targets are left out of
        // the mapping.
        const int column = columnBoxes_[k]->currentData().toInt();
        if (column < 1) continue;
        std::string unit = unitBoxes_[k]->currentData().toString().toStdString();
        // A unit equal to the target's first listed unit is stored as empty. When read back,
        // findData of the empty string matches nothing, so showMapping leaves the box at index 0,
        // which is that same first unit.
        if (!targets[k].units.empty() && unit == targets[k].units.front()) unit.clear();
        m.columns.push_back({targets[k].target, column, unit});
    }
    return m;
}

void ImportDelimitedDialog::showLayout(const DelimitedLayout& l) {
    // updating_ stops the valueChanged signals raised by setValue below from running refresh once
    // for each box.
    updating_ = true;
    delimiter_->setCurrentIndex(indexOf(kDelimiters, std::size(kDelimiters), l.delimiter));
    decimal_->setCurrentIndex(indexOf(kDecimals, std::size(kDecimals), l.decimal));
    headerLines_->setValue(l.headerLines);
    namesLine_->setValue(l.namesLine);
    updating_ = false;
}

void ImportDelimitedDialog::showMapping(const ColumnMapping& m) {
    const std::vector<MapTargetInfo>& targets = mapTargets();
    for (std::size_t k = 0; k < targets.size(); ++k) {
        // Every target is reset to no column and the first unit before matching, so a target
        // absent from m, or mapped to a column the preview does not offer, ends up unmapped.
        columnBoxes_[k]->setCurrentIndex(0);
        unitBoxes_[k]->setCurrentIndex(0);
        for (const MappedColumn& c : m.columns) {
            if (c.target != targets[k].target) continue;
            const int at = columnBoxes_[k]->findData(c.column);
            if (at >= 0) columnBoxes_[k]->setCurrentIndex(at);
            const int unit = unitBoxes_[k]->findData(QString::fromStdString(c.unit));
            if (unit >= 0) unitBoxes_[k]->setCurrentIndex(unit);
        }
    }
}

void ImportDelimitedDialog::refresh() {
    const DelimitedLayout l = layout();
    const std::vector<std::vector<std::string>> lines = previewLines(start_, l, kPreviewLines);
    const std::vector<std::string> names = delimitedNames(start_, l);
    columns_ = 0;
    for (const auto& line : lines) columns_ = std::max(columns_, static_cast<int>(line.size()));
    // columns_ is the widest preview line, capped at 256, so a line of 300 fields shows and offers
    // only columns 1 to 256.
    columns_ = std::min(columns_, 256);

    previewModel_->clear();
    previewModel_->setColumnCount(columns_);
    QStringList headings;
    for (int c = 0; c < columns_; ++c) {
        QString heading = QString::number(c + 1);
        // A heading is the 1-based column number, followed by the name from the names line when
        // there is one, as in "3: Voltage".
        if (c < static_cast<int>(names.size()) && !names[static_cast<std::size_t>(c)].empty())
            heading += QStringLiteral(": ") + fromCp1252(names[static_cast<std::size_t>(c)]);
        headings << heading;
    }
    previewModel_->setHorizontalHeaderLabels(headings);
    QStringList lineNumbers;
    const QBrush grey(palette().color(QPalette::Disabled, QPalette::Text));
    for (std::size_t r = 0; r < lines.size(); ++r) {
        QList<QStandardItem*> row;
        // The first headerLines rows of the preview are greyed, matching the label above the
        // table.
        const bool header = static_cast<int>(r) < l.headerLines;
        for (int c = 0; c < columns_; ++c) {
            const auto& fields = lines[r];
            auto* item = new QStandardItem(c < static_cast<int>(fields.size())
                                               ? fromCp1252(fields[static_cast<std::size_t>(c)])
                                               : QString());
            if (header) item->setForeground(grey);
            row << item;
        }
        previewModel_->appendRow(row);
        lineNumbers << QString::number(r + 1);
    }
    previewModel_->setVerticalHeaderLabels(lineNumbers);
    // A header line of one field (a title, a comment) reads across the columns.
    preview_->clearSpans();
    for (std::size_t r = 0; r < lines.size() && static_cast<int>(r) < l.headerLines; ++r)
        if (lines[r].size() == 1 && columns_ > 1)
            preview_->setSpan(static_cast<int>(r), 0, 1, columns_);
    preview_->resizeColumnsToContents();
    // Fitted widths are kept between 90 and 240 pixels, so very short or very long fields don't
    // make unusable columns.
    for (int c = 0; c < columns_; ++c)
        preview_->setColumnWidth(c, std::clamp(preview_->columnWidth(c), 90, 240));

    // Column choices: none, then every column with its name; a chosen column stays chosen.
    for (QComboBox* box : columnBoxes_) {
        // The chosen column number is read before clear and selected again by its data afterwards;
        // if the new layout has fewer columns, the box falls back to the dash.
        const int chosen = box->currentData().toInt();
        box->clear();
        box->addItem(QStringLiteral("\u2014"), 0);
        for (int c = 0; c < columns_; ++c) box->addItem(headings[c], c + 1);
        const int at = box->findData(chosen);
        box->setCurrentIndex(at >= 0 ? at : 0);
    }
}

void ImportDelimitedDialog::Import_delimited_layout() {
    // Ignores the signals raised while showLayout sets the boxes; the constructor calls refresh
    // itself afterwards.
    if (updating_) return;
    refresh();
}

void ImportDelimitedDialog::remember() const {
    // Writes layout, mapping and family under delimited/<pattern> in the owner's import settings
    // file, the same keys the constructor reads back.
    QSettings settings(owner_.importSettingsPath(), QSettings::IniFormat);
    const QString key = QStringLiteral("delimited/") + pattern();
    settings.setValue(key + QStringLiteral("/layout"),
                      QString::fromStdString(formatLayout(layout())));
    settings.setValue(key + QStringLiteral("/mapping"),
                      QString::fromStdString(formatColumnMapping(mapping())));
    settings.setValue(key + QStringLiteral("/family"), family_->currentData().toInt());
}

void ImportDelimitedDialog::Import_delimited_ok() {
    const ColumnMapping m = mapping();
    // A mapping that fails checkColumnMapping is reported and the dialog stays open with nothing
    // imported.
    if (const std::string why = checkColumnMapping(m); !why.empty()) {
        prompts_.message(kTitle, fromCp1252(why));
        return;
    }
    ImportOptions options;
    options.layout = layout();
    options.mapping = m;
    options.family = family_->currentData().toInt();
    const QString areaText = area_->text().trimmed();
    if (!areaText.isEmpty()) {
        bool ok = false;
        const double area = areaText.toDouble(&ok);
        if (!ok || !std::isfinite(area) || area <= 0.0 || area > 1e30) {
            prompts_.message(kTitle,
                             QStringLiteral("The exposed area must be a positive number of cm2."));
            return;
        }
        options.area = static_cast<float>(area);
    }
    if (owner_.importPath(path_, "csv", options) < 0) return;  // told why; the dialog stays
    // Settings are stored only after a successful import, so a failed attempt keeps the previously
    // stored layout.
    remember();
    close();
}

void ImportDelimitedDialog::Import_delimited_cancel() { close(); }

}  // namespace quellon::gui
