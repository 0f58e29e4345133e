// The column export (panel EXP_DATA, "Export data to file"): the output
// file, the saved lists of columns of the family, the working list built
// from the offered quantities with an optional own cycle each, the
// separator, the header whose last line the timer keeps current, and the
// export itself. The save prompt is panel SAVE_LIST ("Save list of columns").
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

#include "core/common/calendar.h"
#include "core/export/export_session.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace quellon::gui {

class Prompts;
class ExportWindow;

class SaveListDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SaveListDialog(ExportWindow& owner);

  public slots:
    void Export_save_list_save();
    void Export_save_list_cancel();

  private:
    ExportWindow& owner_;
    QLineEdit* name_ = nullptr;
};

class ExportWindow : public QDialog {
    Q_OBJECT
  public:
    // The window over the data set, with the lists of config.ini in `programDir`.
    ExportWindow(const DataSet& data, std::string programDir, Prompts& prompts,
                 QWidget* parent = nullptr);
    ~ExportWindow() override;

    const ExportSession& session() const { return session_; }
    Prompts& prompts() { return prompts_; }
    // The prompt of SAVE while it is open.
    SaveListDialog* saveListDialog() const { return saveList_; }
    // Where the generated line takes its date and time (tests fix it).
    void setClock(std::function<DateTime()> clock) { clock_ = std::move(clock); }

    // Saves the working list under `name`; false (the refusal shown) when refused.
    bool saveWorkingList(const QString& name);

  public slots:
    void Export_data_select_file();
    void Export_data_select_macro();
    void Export_data_add_column();
    void Export_data_remove_column();
    void Export_data_separator();
    void Export_data_save_macro();
    void Export_data_delete_macro();
    void Export_data_export();
    void Export_data_cancel();

    // Closing the window by its frame or Escape is a cancel.
    void reject() override;

  private:
    std::string separator() const;
    // The header's last line made anew; the cursor goes to the start unless
    // `keepView` (the timer's ticks leave the view where the user put it).
    void regenerateHeaderLine(bool keepView = false);
    void setHeader(const QString& text, bool keepView);
    void updateExport();
    void fillListOfColumns();
    void timerTick();

    ExportSession session_;
    Prompts& prompts_;
    std::function<DateTime()> clock_;
    bool closing_ = false;

    QLineEdit* file_ = nullptr;
    QPushButton* selectFile_ = nullptr;
    QComboBox* selectMacro_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* save_ = nullptr;
    QComboBox* selectColumn_ = nullptr;
    QComboBox* selectCycle_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QListWidget* listOfColumns_ = nullptr;
    QComboBox* separator_ = nullptr;
    QLineEdit* separatorText_ = nullptr;
    QPlainTextEdit* header_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* timer_ = nullptr;
    QPointer<SaveListDialog> saveList_;
};

}  // namespace quellon::gui
