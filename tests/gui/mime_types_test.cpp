// The MIME types the package installs: each family's files are recognised by
// their content (four families share ".txt" with plain text), and other text
// files stay plain text.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Checks that the package's MIME definitions recognise each instrument family by file content,
// using a private database that holds only the system definitions and the package's own file.
// initTestCase must run first, because the XDG variables it sets are what every later lookup
// reads.
class MimeTypesTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // A MIME database of the system's types and ours alone, built as the
        // package's installation builds it.
        const QString system = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        // Both the freedesktop base definitions and the update-mime-database tool are needed to
        // build the database as an installed system has it, so the whole test is skipped when
        // either is absent.
        if (!QFile::exists(system) ||
            QStandardPaths::findExecutable("update-mime-database").isEmpty())
            QSKIP("shared-mime-info is not installed");
        // The temporary share directory is created with the test object and removed when the
        // object is destroyed; isValid is false if it could not be made.
        QVERIFY(share_.isValid());
        QVERIFY(QDir(share_.path()).mkpath("mime/packages"));
        // The system definitions are copied beside the package's, so the plain-text rows resolve
        // against the same base types an installed system has.
        QVERIFY(QFile::copy(system, share_.filePath("mime/packages/freedesktop.org.xml")));
        // QUELLON_SOURCE_DIR is a string literal, joined at compile time with the packaging path.
        QVERIFY(QFile::copy(QStringLiteral(QUELLON_SOURCE_DIR "/packaging/quellon-mime.xml"),
                            share_.filePath("mime/packages/quellon.xml")));
        QProcess update;
        // Compiles the packages directory into the cache files under mime/, which is what lookups
        // read.
        update.start("update-mime-database", {share_.filePath("mime")});
        // Waits at most 60 seconds, so a stuck tool fails the test instead of hanging it.
        QVERIFY(update.waitForFinished(60000));
        QCOMPARE(update.exitCode(), 0);
        // Both variables point only at the temporary share, so neither the user's nor the system's
        // installed types can take part. They are set after the cache is built and before any
        // QMimeDatabase lookup.
        qputenv("XDG_DATA_HOME", share_.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", share_.path().toLocal8Bit());
    }

    void familiesByContentOthersPlain_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        const QString p = QStringLiteral("application/x-quellon-");
        QTest::newRow("VantorCorr") << "vantorcorr/two_cycles.txt" << p + "vantorcorr";
        QTest::newRow("KELMOD") << "kelmod/spectrum.txt" << p + "kelmod";
        QTest::newRow("Vantor99 IMP") << "vantor99/spectrum.txi" << p + "imp99";
        QTest::newRow("Vantor99 POL") << "vantor99/curve.txp" << p + "pol99";
        QTest::newRow("Vantor 0961") << "vantor0961/cycles.txt" << p + "vantor0961";
        QTest::newRow("DUNMAR") << "dunmar/sequences.txt" << p + "dunmar";
        // A ".txt" file whose content matches no family stays text/plain; this is the case that a
        // name-only match would get wrong for the families.
        QTest::newRow("licence text") << "vantorcorr/LICENSE.real_dummy_randles.txt"
                                      << "text/plain";
        QTest::newRow("another maker's file") << "import/exampleDataCHInstruments.txt"
                                              << "text/plain";
    }
    void familiesByContentOthersPlain() {
        QFETCH(QString, file);
        QFETCH(QString, type);
        const QString path = QStringLiteral(QUELLON_TEST_DATA "/") + file;
        // Checking that the file exists first makes a missing sample fail with its path, not as a
        // wrong type.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // mimeTypeForFile with its default mode weighs content as well as the name, so the
        // families' magic rules decide between them and plain text.
        QCOMPARE(QMimeDatabase().mimeTypeForFile(path).name(), type);
    }

  private:
    QTemporaryDir share_;
};

QTEST_MAIN(MimeTypesTest)
#include "mime_types_test.moc"
