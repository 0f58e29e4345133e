// Pictures and printouts of windows: JPEG or vector PDF chosen by the file's
// suffix, written whole or not at all, and printing to a PDF file.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <span>
#include <vector>

#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/scripted_prompts.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool isPdf(const QByteArray& bytes) { return bytes.startsWith("%PDF-"); }
bool isJpeg(const QByteArray& bytes) { return bytes.startsWith("\xFF\xD8\xFF"); }

// A bitmap anywhere in the PDF (an image object or an inline image).
bool hasImage(const QByteArray& pdf) {
    return pdf.contains("/Subtype /Image") || pdf.contains("/Subtype/Image");
}

// The first page's size in points, from its MediaBox.
QSizeF mediaBox(const QByteArray& pdf) {
    const QRegularExpression box(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// A report-like panel: a caption over a graph with one curve.
class Panel : public QWidget {
  public:
    Panel() {
        setObjectName("PANEL");
        setWindowTitle("Tafel report");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Ekor = -0.4500 V"));
        graph = new PlotView;
        graph->setObjectName("GRAPH");
        layout->addWidget(graph, 1);
        const std::vector<double> x{-0.7, -0.5, -0.45, -0.3, -0.2}, y{1e-3, 1e-5, 1e-7, 1e-5, 1e-3};
        graph->addCurve(std::span<const double>(x), std::span<const double>(y), GraphAxis::Y1, {});
        graph->replot();
        resize(640, 480);
    }
    PlotView* graph;
};

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT

  private slots:
    // The suffix picks the format; a PDF holds the window as drawing
    // commands with its text, at the window's size, and no bitmap.
    void suffixChoosesJpegOrVectorPdf() {
        QTemporaryDir dir;
        Panel panel;
        panel.show();
        struct Case {
            const char* name;
            bool pdf;
        };
        const Case cases[] = {{"report.pdf", true},  {"REPORT.PDF", true},
                              {"report.jpg", false}, {"report.jpeg", false},
                              {"report", false},     {"report.pdf.jpg", false}};
        for (const Case& c : cases) {
            const QString path = dir.filePath(c.name);
            QVERIFY2(writeWidgetPicture(panel, path), c.name);
            const QByteArray bytes = readAll(path);
            QVERIFY2(c.pdf ? isPdf(bytes) : isJpeg(bytes), c.name);
            QCOMPARE(isPdfPath(path), c.pdf);
        }
        const QByteArray pdf = readAll(dir.filePath("report.pdf"));
        QVERIFY(!hasImage(pdf));
        QVERIFY(pdf.contains("/Font"));
        const QSizeF page = mediaBox(pdf);
        const double dpi = panel.logicalDpiX();
        QVERIFY(std::abs(page.width() - 640 * 72.0 / dpi) < 1.0);
        QVERIFY(std::abs(page.height() - 480 * 72.0 / dpi) < 1.0);

        // The JPEG is the window's pixels, scaled when asked.
        QImage image(dir.filePath("report.jpg"), "JPG");
        QCOMPARE(image.size(), panel.size());
        QVERIFY(writeWidgetPicture(panel, dir.filePath("small.jpg"), {100, false, QSize(97, 52)}));
        QCOMPARE(QImage(dir.filePath("small.jpg"), "JPG").size(), QSize(97, 52));
    }

    // A failed write leaves what was there: no file in a missing folder, an
    // old file unchanged, and no temporary file beside it.
    void failedWriteKeepsWhatWasThere() {
        QTemporaryDir dir;
        Panel panel;
        QVERIFY(!writeWidgetPicture(panel, dir.filePath("missing/report.pdf")));
        QVERIFY(!QFile::exists(dir.filePath("missing")));

        const QString old = dir.filePath("old.pdf");
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        QWidget empty;
        empty.resize(0, 0);
        QVERIFY(!writeWidgetPicture(empty, old));
        QCOMPARE(readAll(old), QByteArray("kept"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pdf"});
    }

    // Printing on a PDF printer (the print dialog's "Print to File") gives
    // vectors too, whether the window or a graph alone is printed.
    void printsToPdfWithoutAPrinter() {
        QTemporaryDir dir;
        Panel panel;
        panel.show();
        const struct {
            QWidget* widget;
            const char* file;
        } cases[] = {{&panel, "panel.pdf"}, {panel.graph->canvas(), "graph.pdf"}};
        for (const auto& c : cases) {
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(c.file));
            printWidget(printer, *c.widget, false);
            const QByteArray pdf = readAll(dir.filePath(c.file));
            QVERIFY2(isPdf(pdf), c.file);
            QVERIFY2(!hasImage(pdf), c.file);
            QVERIFY2(pdf.contains("/Font"), c.file);  // the axis numbers as text
        }
    }

    // The save dialog of a report picture offers PDF; the answer's suffix
    // decides what is written.
    void panelPictureFollowsTheChosenName() {
        QTemporaryDir dir;
        Panel panel;
        panel.show();
        ScriptedPrompts prompts;
        prompts.files = {dir.filePath("run.pdf"), dir.filePath("run.jpg"), ""};
        QVERIFY(savePanelPicture(panel, prompts, "/lab/run.01.txt", ""));
        QVERIFY(savePanelPicture(panel, prompts, "/lab/run.01.txt", ""));
        QVERIFY(!savePanelPicture(panel, prompts, "/lab/run.01.txt", ""));
        QCOMPARE(prompts.pictureDialogs, (std::vector<QString>(3, "Save report file.")));
        QCOMPARE(prompts.fileDialogStarts.front(), QString("/lab/run.jpg"));
        QVERIFY(isPdf(readAll(dir.filePath("run.pdf"))));
        QVERIFY(isJpeg(readAll(dir.filePath("run.jpg"))));

        // Through the general picture dialog, a failure is said.
        prompts.files = {dir.filePath("missing/run.pdf")};
        QVERIFY(saveWidgetPicture(panel, prompts, {"Save graph", "JPEG picture", "*.jpg"}, {})
                    .isEmpty());
        QCOMPARE(prompts.lastMessage(), (ScriptedPrompts::Shown{"Error.", "Can't write to file."}));
    }

    // The real dialog offers PDF beside JPEG; choosing the PDF filter turns
    // the proposed name into a PDF name.
    void pictureDialogSwitchesTheSuffixWithTheFilter() {
        QTemporaryDir dir;
        QtPrompts prompts;
        QStringList filters;
        QString shownName;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            filters = dialog->nameFilters();
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            if (types) {
                types->setCurrentIndex(1);
                emit types->activated(1);
            }
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                shownName = name->text();
            static_cast<QDialog*>(dialog)->accept();
        });
        const QString chosen = prompts.savePictureFile({"Save report file.", "*.jpg", "*.jpg"},
                                                       dir.filePath("run.jpg"));
        QCOMPARE(filters, (QStringList{"*.jpg (*.jpg)", "PDF document (*.pdf)", "All files (*)"}));
        QCOMPARE(shownName, QString("run.pdf"));
        QCOMPARE(chosen, dir.filePath("run.pdf"));
    }
};

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
