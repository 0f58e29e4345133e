// The small windows of the main window: About, Help and the progress window.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "gui/app/about_dialog.h"
#include "gui/app/help_dialog.h"
#include "gui/app/progress_dialog.h"

using namespace quellon::gui;

class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void aboutShowsTheVersion() {
        AboutDialog about;
        // Both strings are compared exactly, so a change to the dialog's object name or title must
        // be repeated here.
        QCOMPARE(about.objectName(), QString("ABOUT"));
        QCOMPARE(about.windowTitle(), QString("Quellon ver. 2.24 - Base"));
    }

    void helpSwitchesBetweenItsTwoTopics() {
        HelpDialog help;
        auto* topic = help.findChild<QComboBox*>("SELECT_TOPIC");
        auto* text = help.findChild<QPlainTextEdit*>("TEXTBOX");
        // The widgets are found by object name; checking all three here stops the test before a
        // renamed one would be used as null.
        QVERIFY(topic && text && help.findChild<QPushButton*>("EXIT"));
        QCOMPARE(topic->count(), 2);
        QVERIFY(text->isReadOnly());
        // QFontInfo reports the font actually resolved rather than the one requested, and that is
        // what decides whether the fixed tables line up.
        QVERIFY(QFontInfo(text->font()).fixedPitch());

        // Topic 1 at once: the impedance quantities with their formulas.
        const QString impedance = text->toPlainText();
        for (const char* formula : {"|Z|=sqrt(Rs^2+Xs^2)=1/|Y|", "Q=-1/D=Xs/Rs=-Bp/Gp",
                                    "Gp=Re(Y)=Rs/|Z|^2", "Bp=Im(Y)=-Xs/|Z|^2", "Cs=-1/(w*Xs)",
                                    "Lp=-1/(w*Bp)", "Theta=atan(Xs/Rs)", "Phi=atan(Bp/Gp)=-Theta"})
            QVERIFY2(impedance.contains(formula), formula);

        // Only the combo index is changed, so the text must follow through the dialog's own
        // reaction to the combo.
        topic->setCurrentIndex(1);
        const QString mean = text->toPlainText();
        QVERIFY(mean != impedance);
        for (const char* part : {"Xmean", "(N - 1)", "Xmin", "Xmax", "sqrt( )", "/ N )"})
            QVERIFY2(mean.contains(part), part);

        topic->setCurrentIndex(0);
        QCOMPARE(text->toPlainText(), impedance);

        // Fixed tables of at most 68 characters a line.
        for (int t : {1, 2}) {
            // topicText numbers the topics from 1, while the combo numbers them from 0.
            const QString body = HelpDialog::topicText(t);
            QVERIFY(!body.isEmpty());
            for (const QString& line : body.split('\n'))
                QVERIFY2(line.size() <= 68, qPrintable(line));
        }
    }

    void progressWritesWholePercents() {
        ProgressDialog progress("run.txt");
        QCOMPARE(progress.objectName(), QString("PROGRESS"));
        QCOMPARE(progress.windowTitle(), QString("run.txt"));
        auto* bar = progress.findChild<QProgressBar*>("BAR");
        auto* percent = progress.findChild<QLabel*>("PERCENT");
        QVERIFY(bar && percent);
        const struct {
            double percent;
            int bar;
            const char* text;
        } cases[] = {
            {0.0, 0, "0 %"}, {42.9, 42, "42 %"}, {99.99, 99, "99 %"}, {100.0, 100, "100 %"}};
        // Percents are cut down to whole numbers, not rounded: 42.9 shows 42 and 99.99 shows 99,
        // so "100 %" appears only at 100.0.
        for (const auto& c : cases) {
            progress.showProgress(c.percent);
            QCOMPARE(bar->value(), c.bar);
            QCOMPARE(percent->text(), QString(c.text));
        }
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
