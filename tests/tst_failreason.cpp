// The German reason for a file error, as the messages that name it read it: each error number a
// write can end in, with the folder or the file it names, and never the system's English text.
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "expected.h"
#include "platform/failreason.h"

using expected::U;

// Each row of systemReason_data feeds one call of vel::SystemReason with an error number, a folder
// and a file, and systemReason compares the whole returned sentence with the expected one. The
// temporary folder is shared by the rows whose wording depends on what is on disk. Qt runs
// initTestCase first and skips the rows if it fails, since without a valid folder the ENOENT paths
// would mean nothing.
class TestFailReason : public QObject {
    Q_OBJECT

    QTemporaryDir there_; // a folder that is there, for ENOENT

private slots:
    void initTestCase() { QVERIFY(there_.isValid()); }

    void systemReason_data()
    {
        // Names and types here must match the QFETCH calls in systemReason, and every row streams
        // its values in this column order.
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        const QString home = U("/home/anna/Arbeitsblätter"), file = U("/home/anna/Arbeitsblätter/karte.pdf");
        QTest::newRow("ENOSPC") << ENOSPC << home << file << U("die Platte ist voll");
        QTest::newRow("EDQUOT") << EDQUOT << home << file << U("der erlaubte Speicherplatz ist aufgebraucht");
        QTest::newRow("EACCES on the folder") << EACCES << home << file
                                              << U("keine Schreibrechte im Ordner /home/anna/Arbeitsblätter");
        QTest::newRow("EPERM on the folder") << EPERM << home << file
                                             << U("keine Schreibrechte im Ordner /home/anna/Arbeitsblätter");
        // An empty folder moves the blame to the file, where the two rows above name the folder.
        QTest::newRow("EACCES on the file") << EACCES << QString() << U("/dev/lp0")
                                            << U("keine Schreibrechte für die Datei /dev/lp0");
        // Nothing creates "fehlt" inside there_, so the folder is really absent. The next row has
        // the same error number but an existing folder, and expects another sentence.
        QTest::newRow("ENOENT, no folder") << ENOENT << there_.filePath(U("fehlt")) << there_.filePath(U("fehlt/karte.pdf"))
                                           << U("der Ordner fehlt");
        QTest::newRow("ENOENT in a folder that is there")
            << ENOENT << there_.path() << there_.filePath(U("karte.pdf"))
            << U("im Ordner ") + there_.path() + U(" lassen sich keine Dateien anlegen");
        // /proc exists, yet the kernel lets no file be created in it and answers ENOENT.
        QTest::newRow("ENOENT under /proc") << ENOENT << U("/proc") << U("/proc/karte.pdf")
                                            << U("im Ordner /proc lassen sich keine Dateien anlegen");
        QTest::newRow("EROFS") << EROFS << U("/media/stick") << U("/media/stick/karte.pdf")
                               << U("das Dateisystem ist nur lesbar");
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << home << file << U("der Dateiname ist zu lang");
        QTest::newRow("EISDIR") << EISDIR << home << U("karte") << U("karte ist ein Ordner");
        // The folder argument is itself the path that is no folder, and the sentence names it, not
        // the file below it.
        QTest::newRow("ENOTDIR") << ENOTDIR << U("/home/anna/notiz.txt") << U("/home/anna/notiz.txt/karte.pdf")
                                 << U("ein Teil des Pfads /home/anna/notiz.txt ist kein Ordner");
        QTest::newRow("EFBIG") << EFBIG << home << file << U("die Datei ist zu groß für diesen Datenträger");
        QTest::newRow("EIO") << EIO << home << file << U("der Datenträger meldet einen Lesefehler oder Schreibfehler");
        QTest::newRow("ENOMEM") << ENOMEM << home << file << U("der Arbeitsspeicher reicht nicht");
        QTest::newRow("EPIPE") << EPIPE << QString() << U("-") << U("das empfangende Programm hat die Ausgabe geschlossen");
        QTest::newRow("EBADF") << EBADF << QString() << U("-") << U("die Ausgabe ist geschlossen");
        QTest::newRow("ENXIO") << ENXIO << QString() << U("/dev/lp0") << U("das Ziel ist kein beschreibbares Gerät");
        QTest::newRow("ELOOP") << ELOOP << U("/home/anna/kreis") << U("/home/anna/kreis/karte.pdf")
                               << U("der Pfad /home/anna/kreis enthält eine Schleife symbolischer Verknüpfungen");
        // A number without a sentence is shown as it is: 4242 gives "Fehler 4242". strerror's
        // longer text for it is not contained in that, so the last check holds here too.
        QTest::newRow("no text of its own") << 4242 << home << file << U("Fehler 4242");
    }
    void systemReason()
    {
        QFETCH(int, error);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QString, reason);
        const QString got = vel::SystemReason(error, folder, file);
        // QCOMPARE leaves the function on a mismatch, so the search for the system's text runs
        // only on a matching sentence.
        QCOMPARE(got, reason);
        // The system's own text, English under the C locale, shows nowhere.
        QVERIFY2(!got.contains(QString::fromLocal8Bit(std::strerror(error)), Qt::CaseInsensitive), qPrintable(got));
    }
};

QTEST_MAIN(TestFailReason)
#include "tst_failreason.moc"
