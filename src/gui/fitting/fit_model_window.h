// The model choice of the impedance fitting (panel FIT_MODEL, "Selecting
// model"): the model list with picture, name and formula, new and delete
// model, the road into the fit of the current data set, and the message log
// that every step of the fit writes into.
#pragma once

#include <QDialog>
#include <QPointer>
#include <string>

#include "core/common/status.h"
#include "core/config/fit_model_list.h"
#include "core/quantities/graph_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quellon {
class Workspace;
}

namespace quellon::gui {

class FittingWindow;
class NewModelDialog;
class Prompts;

class FitModelWindow : public QDialog {
    Q_OBJECT
  public:
    FitModelWindow(std::string programDir, Workspace& workspace, Prompts& prompts,
                   QWidget* parent = nullptr);
    ~FitModelWindow() override;

    const std::string& programDir() const { return programDir_; }
    const ModelList& models() const { return list_; }
    int selectedModel() const;
    Prompts& prompts() { return prompts_; }
    // The settings record of the fitting graph, kept while this window lives.
    GraphSettings& graphSettings() { return graphSettings_; }

    // The message log: a line appended and scrolled into view.
    void logLine(const QString& text);
    void logLine(const std::string& cp1252);
    LogSink& logSink();
    void clearLog();

    FittingWindow* fittingWindow() const;
    NewModelDialog* newModelDialog() const;

    // Reads the model list and fills PICTURE (first entry, or `select`).
    void reloadModels(int select = 0);

  public slots:
    void Fitting_change_model();
    void Fitting_new_model();
    void Fitting_delete_model();
    void Fitting_analyse();
    void Impedance_fitting_quit();

  private:
    // Draws the picture of a default model whose file is missing.
    void provideDefaultPictures();

    std::string programDir_;
    Workspace& workspace_;
    Prompts& prompts_;
    ModelList list_;
    GraphSettings graphSettings_;
    class Sink;
    std::unique_ptr<Sink> sink_;

    QComboBox* picture_ = nullptr;
    QLabel* image_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* formula_ = nullptr;
    QPushButton* newModelButton_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* analyse_ = nullptr;
    QPushButton* quit_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QPointer<FittingWindow> fitting_;
    QPointer<NewModelDialog> newModel_;
};

}  // namespace quellon::gui
