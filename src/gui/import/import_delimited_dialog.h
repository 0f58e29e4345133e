// Import of delimited text (panel IMPORT_DELIMITED, "Import delimited text"):
// a preview of the first lines, the delimiter, decimal mark and header lines
// (guessed, or as last time for files of the same pattern), the source column
// and unit of each quantity, an optional area and the family of the table.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "core/formats/import/delimited.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStandardItemModel;
class QTableView;

namespace quellon::gui {

class MainWindow;
class Prompts;

class ImportDelimitedDialog : public QDialog {
    Q_OBJECT
  public:
    ImportDelimitedDialog(MainWindow& owner, Prompts& prompts, const QString& path);

    // The layout and mapping as the controls show them.
    DelimitedLayout layout() const;
    ColumnMapping mapping() const;
    // The settings key of this file: its pattern ("*.csv").
    QString pattern() const;

  public slots:
    void Import_delimited_layout();
    void Import_delimited_ok();
    void Import_delimited_cancel();

  private:
    void showLayout(const DelimitedLayout& layout);
    void showMapping(const ColumnMapping& mapping);
    // Preview and column choices for the layout shown; chosen columns stay.
    void refresh();
    void remember() const;

    MainWindow& owner_;
    Prompts& prompts_;
    QString path_;
    std::string start_;  // the first bytes of the file
    int columns_ = 0;    // columns of the preview's widest line
    bool updating_ = false;

    QComboBox* delimiter_ = nullptr;
    QComboBox* decimal_ = nullptr;
    QSpinBox* headerLines_ = nullptr;
    QSpinBox* namesLine_ = nullptr;
    QTableView* preview_ = nullptr;
    QStandardItemModel* previewModel_ = nullptr;
    std::vector<QComboBox*> columnBoxes_;  // one per map target, in mapTargets() order
    std::vector<QComboBox*> unitBoxes_;
    QLineEdit* area_ = nullptr;
    QComboBox* family_ = nullptr;
};

}  // namespace quellon::gui
