// The report viewer and the pictures of windows.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "gui/app/main_window.h"
#include "gui/reports/report_viewer.h"
#include "gui/services/panel_picture.h"
#include "gui/services/scripted_prompts.h"

using namespace quellon;
using namespace quellon::gui;
using Shown = ScriptedPrompts::Shown;

class ReportsTest : public QObject {
    Q_OBJECT

  private slots:
    // A fresh window and prompt record are made before each test function.
    void init() {
        prompts_ = std::make_unique<ScriptedPrompts>();
        window_ = std::make_unique<MainWindow>(prompts_.get());
    }
    // The window holds the prompts' pointer, so it is destroyed first.
    void cleanup() {
        window_.reset();
        prompts_.reset();
    }

    void textReportOpensInTheViewer() {
        // Lines end in CR LF; the viewer must show plain LF lines with the final line break gone.
        const QString path = write("r.txt", "Mean value report\r\nXmean = 1.5\r\n\r\nend\r\n");
        prompts_->files.push_back(path);
        window_->menuItem("MENU_REPORT_OPEN_TXT")->trigger();
        QCOMPARE(prompts_->fileDialogs.back(),
                 (Shown{"Load report file.", "(Report file) *.txt (*.txt)"}));
        auto* viewer = window_->findChild<ReportViewer*>("OPEN_REP");
        QVERIFY(viewer && viewer->isVisible() && viewer->isModal());
        QCOMPARE(viewer->windowTitle(), path);
        QCOMPARE(viewer->findChild<QPlainTextEdit*>("TEXT")->toPlainText(),
                 QString("Mean value report\nXmean = 1.5\n\nend"));
        QCOMPARE(prompts_->messages, std::vector<Shown>{});

        viewer->findChild<QAction*>("PRINT")->trigger();
        // Printing is recorded under the object name of the widget printed.
        QCOMPARE(prompts_->printed, std::vector<QString>{"OPEN_REP"});
        viewer->findChild<QPushButton*>("QUIT")->click();
        // Quitting may either delete the viewer or just hide it, and both are accepted.
        QVERIFY(!window_->findChild<ReportViewer*>("OPEN_REP") || !viewer->isVisible());
    }

    void missingTextReportLeavesAnEmptyViewer() {
        // The prompt returns a path that was never written, so reading fails.
        prompts_->files.push_back(dir_.filePath("gone.txt"));
        window_->Open_text_report_file();
        // The viewer opens even after the error, showing empty text.
        QCOMPARE(prompts_->messages, (std::vector<Shown>{{"Error!", "File does not exist."}}));
        auto* viewer = window_->findChild<ReportViewer*>("OPEN_REP");
        QVERIFY(viewer && viewer->isVisible());
        QVERIFY(viewer->findChild<QPlainTextEdit*>("TEXT")->toPlainText().isEmpty());

        // An empty path stands for a cancelled file dialog: no message is added, so one remains.
        prompts_->files.push_back(QString());  // cancelled: nothing happens
        window_->Open_image_report_file();
        QCOMPARE(prompts_->messages.size(), std::size_t{1});
    }

    void pictureReportShowsThePicture() {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir_.filePath("graph.jpg");
        QVERIFY(image.save(path, "JPG"));
        prompts_->files.push_back(path);
        window_->menuItem("MENU_REPORT_OPEN_IMAGE")->trigger();
        QCOMPARE(prompts_->fileDialogs.back(),
                 (Shown{"Load report file.", "(Report file) *.jpg (*.jpg)"}));
        auto* viewer = window_->findChild<ReportViewer*>("OPEN_REP");
        QVERIFY(viewer);
        const QPixmap shown = viewer->findChild<QLabel*>("IMAGE")->pixmap();
        // The label shows the picture at its own 120 by 80 size.
        QCOMPARE(shown.size(), QSize(120, 80));
    }

    void panelPictureProposesTheNameAndWritesAJpeg() {
        QWidget panel;
        panel.setObjectName("REPORT");
        panel.resize(200, 100);
        prompts_->files.push_back(QString());
        // A cancelled save returns false; the proposed name keeps the directory, drops everything
        // from the first dot of the file name and adds the suffix and .jpg.
        QVERIFY(!savePanelPicture(panel, *prompts_, "/lab/data/run.01.txt", ""));
        QCOMPARE(prompts_->fileDialogStarts.back(), QString("/lab/data/run.jpg"));
        QCOMPARE(prompts_->fileDialogs.back(), (Shown{"Save report file.", "*.jpg (*.jpg)"}));

        const QString out = dir_.filePath("picture.jpg");
        prompts_->files.push_back(out);
        // Here run.01.txt with suffix _cyclic_charge proposes run_cyclic_charge.jpg, and the file
        // is written at the panel's 200 by 100 size.
        QVERIFY(savePanelPicture(panel, *prompts_, "run.01.txt", "_cyclic_charge"));
        QCOMPARE(prompts_->fileDialogStarts.back(), QString("run_cyclic_charge.jpg"));
        QImage written(out);
        QCOMPARE(written.size(), QSize(200, 100));
    }

  private:
    // Writes the bytes into the temporary directory and returns the full path of that file.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    // One directory serves every test function of this object, and it is declared before the
    // window so it is destroyed after it.
    QTemporaryDir dir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> window_;
};

// QTEST_MAIN creates the application and runs the slots; the moc include builds the Q_OBJECT class
// declared in this file.
QTEST_MAIN(ReportsTest)
#include "reports_test.moc"
