// The command line as a teacher runs it over ssh: the built program, with no display and no
// Wayland, in a folder of its own. Every option and every error with its exit status and German
// message, nothing left behind on failure, a drawn variant told on stdout and in the PDF, --help
// and --version, and the same pages as the worksheet window writes. Qt's own options pass, any
// other is unknown; the PDF also goes into a pipe or standard output, and a reader that goes away
// early is a German message with exit 2, not a death by SIGPIPE.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "expected.h"
#include "popplerpdf.h"
#include "testutil.h"
#include "velsheet/velsheet.h"

using expected::U;

namespace {

struct TRun {
    bool finished = false;
    int exitCode = -1;
    QString out, err;
    QByteArray bytes; // stdout as it came
};

const QByteArray cOldPdf = "%PDF-1.4 das Blatt vom letzten Jahr\n";

// What a failed write must leave as it was: a folder, an old PDF, a file where a folder is named.
bool MakeFixture(const QString &folder)
{
    QFile old(QDir(folder).filePath(QStringLiteral("alt.pdf"))), note(QDir(folder).filePath(QStringLiteral("notiz.txt")));
    return QDir(folder).mkdir(QStringLiteral("ordner")) && old.open(QIODevice::WriteOnly)
        && old.write(cOldPdf) == cOldPdf.size() && note.open(QIODevice::WriteOnly) && note.write("Notiz\n") == 6;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PDF's bytes as poppler reads them, from a file of their own.
poppler::Pdf ReadBytes(const QByteArray &bytes)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("gelesen.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {{}, QStringLiteral("cannot keep the bytes read")};
    file.close();
    return poppler::Read(file.fileName());
}

QStringList Entries(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

} // namespace

class TestSheetCommand : public QObject {
    Q_OBJECT

    QTemporaryDir runtime_; // the session's runtime folder, as a login over ssh has one

    // velora with `args`, in `folder`, as over ssh: no DISPLAY, no WAYLAND_DISPLAY, no platform
    // chosen. With `sizeLimit`, files it writes may grow to that many bytes only (a full disk).
    // `child` runs in the child before velora starts; with `stdoutFile` standard output is that file.
    TRun Velora(const QStringList &args, const QString &folder, qint64 sizeLimit = 0,
                const std::function<void()> &child = {}, const QString &stdoutFile = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        if (!stdoutFile.isEmpty())
            p.setStandardOutputFile(stdoutFile);
        p.setChildProcessModifier([sizeLimit, child] {
            // As a shell starts it: SIGPIPE as the system has it, whatever the test does.
            std::signal(SIGPIPE, SIG_DFL);
            if (sizeLimit > 0) {
                std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails, as on a full disk
                const rlimit small{rlim_t(sizeLimit), rlim_t(sizeLimit)};
                setrlimit(RLIMIT_FSIZE, &small);
            }
            if (child)
                child();
        });
        p.start(QStringLiteral(VELORA_PROGRAM), args);
        if (started_)
            started_();
        TRun run;
        run.finished = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
        if (!run.finished)
            p.kill();
        run.exitCode = p.exitCode();
        run.bytes = p.readAllStandardOutput();
        run.out = QString::fromUtf8(run.bytes);
        run.err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }
    std::function<void()> started_; // runs in the test once velora is started

private slots:
    void initTestCase()
    {
        QVERIFY(runtime_.isValid());
        QVERIFY(QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // Each sheet and option writes blatt.pdf and nothing else, silently: its pages, their size,
    // the title and the variant in the header.
    void writes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QSize>("pt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("variant");
        const QSize a4(595, 842), letter(612, 792);
        const QString map = U("Die Bundesländer auf der Karte"), capitals = U("Die Hauptstädte der Bundesländer"),
                      reversed = U("Die Bundesländer zu ihren Hauptstädten"), flags = U("Die Flaggen der Bundesländer");
        QTest::newRow("karte") << QStringList{"--arbeitsblatt", "karte", "--variante", "12", "--ausgabe", "blatt.pdf"}
                               << 2 << a4 << map << 12;
        QTest::newRow("hauptstaedte") << QStringList{"--arbeitsblatt", "hauptstaedte", "--variante", "7", "--ausgabe", "blatt.pdf"}
                                      << 2 << a4 << capitals << 7;
        QTest::newRow("umgekehrt")
            << QStringList{"--arbeitsblatt", "hauptstaedte", "--umgekehrt", "--variante", "7", "--ausgabe", "blatt.pdf"}
            << 2 << a4 << reversed << 7;
        QTest::newRow("flaggen") << QStringList{"--arbeitsblatt", "flaggen", "--variante", "3", "--ausgabe", "blatt.pdf"}
                                 << 2 << a4 << flags << 3;
        QTest::newRow("ohne-loesung")
            << QStringList{"--arbeitsblatt", "karte", "--variante", "1", "--ohne-loesung", "--ausgabe", "blatt.pdf"}
            << 1 << a4 << map << 1;
        QTest::newRow("papier Letter")
            << QStringList{"--arbeitsblatt", "flaggen", "--variante", "9999", "--papier", "Letter", "--ausgabe", "blatt.pdf"}
            << 2 << letter << flags << 9999;
        QTest::newRow("papier A4")
            << QStringList{"--papier", "A4", "--arbeitsblatt", "hauptstaedte", "--variante", "5", "--ausgabe", "blatt.pdf"}
            << 2 << a4 << capitals << 5;
        // One dash, as the parser also takes them: the command line, not the quiz's window.
        QTest::newRow("one dash")
            << QStringList{"-arbeitsblatt", "karte", "-variante", "12", "-ausgabe", "blatt.pdf"}
            << 2 << a4 << map << 12;
        QTest::newRow("values after =")
            << QStringList{"--ausgabe=blatt.pdf", "--arbeitsblatt=karte", "--variante=9999", "--papier=Letter", "--ohne-loesung"}
            << 1 << letter << map << 9999;
    }
    void writes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, pages);
        QFETCH(QSize, pt);
        QFETCH(QString, title);
        QFETCH(int, variant);
        QTemporaryDir folder;
        const TRun run = Velora(args, folder.path());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QString());
        QCOMPARE(Entries(folder.path()), QStringList{"blatt.pdf"});
        const poppler::Pdf pdf = poppler::Read(folder.filePath(QStringLiteral("blatt.pdf")));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), pages);
        const QString variantText = QStringLiteral("Variante %1").arg(variant);
        for (qsizetype i = 0; i < pdf.pages.size(); ++i) {
            const QString &text = pdf.pages[i].layout;
            QCOMPARE(pdf.pages[i].pt.toSize(), pt);
            const bool key = i == 1;
            QVERIFY2(text.startsWith(key ? QStringLiteral("Lösung: ") + title : title), qPrintable(text.left(200)));
            QVERIFY2(text.section(QLatin1Char('\n'), 0, 0).endsWith(variantText), qPrintable(text.left(200)));
        }
    }

    // Without --variante one is drawn, told on stdout as "Variante N", and the PDF says the same.
    void randomVariant_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const char *sheet : {"karte", "hauptstaedte", "flaggen"})
            QTest::newRow(sheet) << sheet;
    }
    void randomVariant()
    {
        QFETCH(QString, sheet);
        QTemporaryDir folder;
        const TRun run = Velora({"--arbeitsblatt", sheet, "--ausgabe", "blatt.pdf"}, folder.path());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        const QRegularExpressionMatch told = QRegularExpression(QStringLiteral("^Variante (\\d+)\n$")).match(run.out);
        QVERIFY2(told.hasMatch(), qPrintable(run.out));
        const int variant = told.captured(1).toInt();
        QVERIFY2(variant >= 1 && variant <= 9999, qPrintable(run.out));
        const poppler::Pdf pdf = poppler::Read(folder.filePath(QStringLiteral("blatt.pdf")));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 2);
        for (const poppler::Page &page : pdf.pages)
            QVERIFY2(page.layout.section(QLatin1Char('\n'), 0, 0).endsWith(run.out.trimmed()), qPrintable(page.layout.left(200)));
    }

    // Every wrong argument: exit status 2, a German message on stderr naming what is wrong,
    // nothing on stdout, and the folder as it was (no PDF, no temporary file; an old file unchanged).
    void fails_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<qint64>("sizeLimit");
        QTest::addColumn<QStringList>("words");
        const QStringList map = {"--arbeitsblatt", "karte", "--variante", "12"}, out = {"--ausgabe", "blatt.pdf"};
        QTest::newRow("unknown option") << map + out + QStringList{"--farbe"} << qint64(0)
                                        << QStringList{"Unbekannte Option", "„--farbe“"};
        QTest::newRow("unknown short option") << map + out + QStringList{"-x"} << qint64(0)
                                              << QStringList{"Unbekannte Option", "„-x“"};
        QTest::newRow("options without a sheet") << QStringList{"--variante", "3"} + out << qint64(0)
                                                 << QStringList{"nur mit --arbeitsblatt"};
        QTest::newRow("unknown sheet") << QStringList{"--arbeitsblatt", "welt"} + out << qint64(0)
                                       << QStringList{"Unbekanntes Arbeitsblatt", "„welt“", "karte", "hauptstaedte", "flaggen"};
        QTest::newRow("sheet without a value") << out + QStringList{"--arbeitsblatt"} << qint64(0)
                                               << QStringList{"--arbeitsblatt", "fehlt der Wert"};
        for (const char *variant : {"0", "10000", "-1", "abc", "12x", ""})
            QTest::addRow("variant \"%s\"", variant)
                << QStringList{"--arbeitsblatt", "karte", "--variante=" + QString::fromLatin1(variant)} + out << qint64(0)
                << QStringList{"Variante", "1 bis 9999", "„" + QString::fromLatin1(variant) + "“"};
        QTest::newRow("variant without a value") << QStringList{"--arbeitsblatt", "karte"} + out + QStringList{"--variante"}
                                                 << qint64(0) << QStringList{"--variante", "fehlt der Wert"};
        QTest::newRow("twice a variant") << map + out + QStringList{"--variante", "13"} << qint64(0)
                                         << QStringList{"--variante", "mehrfach"};
        QTest::newRow("twice a sheet") << map + out + QStringList{"--arbeitsblatt", "flaggen"} << qint64(0)
                                       << QStringList{"--arbeitsblatt", "mehrfach"};
        QTest::newRow("unknown paper") << map + out + QStringList{"--papier", "A5"} << qint64(0)
                                       << QStringList{"Papierformat", "„A5“", "A4", "Letter"};
        QTest::newRow("reversed map") << map + out + QStringList{"--umgekehrt"} << qint64(0)
                                      << QStringList{"--umgekehrt", "hauptstaedte"};
        QTest::newRow("reversed flags") << QStringList{"--arbeitsblatt", "flaggen", "--umgekehrt"} + out << qint64(0)
                                        << QStringList{"--umgekehrt", "hauptstaedte"};
        QTest::newRow("a value for a switch") << map + out + QStringList{"--ohne-loesung=ja"} << qint64(0)
                                              << QStringList{"--ohne-loesung", "keinen Wert"};
        QTest::newRow("no output") << map << qint64(0) << QStringList{"--ausgabe"};
        QTest::newRow("output without a value") << map + QStringList{"--ausgabe"} << qint64(0)
                                                << QStringList{"--ausgabe", "fehlt der Wert"};
        QTest::newRow("something else") << map + out + QStringList{"noch.pdf"} << qint64(0)
                                        << QStringList{"Unerwartete Angabe", "„noch.pdf“"};
    }
    void fails()
    {
        QFETCH(QStringList, args);
        QFETCH(qint64, sizeLimit);
        QFETCH(QStringList, words);
        QTemporaryDir folder;
        QVERIFY(MakeFixture(folder.path()));
        const QStringList before = Entries(folder.path());
        const TRun run = Velora(args, folder.path(), sizeLimit);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QStringLiteral("velora: ")), qPrintable(run.err));
        for (const QString &word : words)
            QVERIFY2(run.err.contains(word), qPrintable(run.err));
        // Qt's own texts are English: none of them may show through.
        QVERIFY2(!run.err.contains(QRegularExpression(QStringLiteral("Unknown|Unexpected|Missing|option|value"))),
                 qPrintable(run.err));
        QCOMPARE(Entries(folder.path()), before);
        QCOMPARE(ReadAll(folder.filePath(QStringLiteral("alt.pdf"))), cOldPdf);
    }

    // The file written in place of an old one keeps the old one's permissions; a new one has those
    // the umask leaves, not the temporary file's 0600.
    void permissions_data()
    {
        QTest::addColumn<int>("old"); // -1: no old file
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("new, umask 022") << -1 << 022 << 0644;
        QTest::newRow("new, umask 002") << -1 << 002 << 0664;
        QTest::newRow("over a 0640 file") << 0640 << 022 << 0640;
        QTest::newRow("over a 0666 file") << 0666 << 077 << 0666;
    }
    void permissions()
    {
        QFETCH(int, old);
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir folder;
        const QByteArray file = QFile::encodeName(folder.filePath(QStringLiteral("blatt.pdf")));
        if (old >= 0) {
            QFile oldFile(QString::fromLocal8Bit(file));
            QVERIFY(oldFile.open(QIODevice::WriteOnly));
            oldFile.close();
            QVERIFY(chmod(file.constData(), mode_t(old)) == 0);
        }
        const TRun run = Velora({"--arbeitsblatt", "karte", "--variante", "1", "--ausgabe", "blatt.pdf"}, folder.path(), 0,
                                [mask] { umask(mode_t(mask)); });
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        struct stat st {};
        QVERIFY(stat(file.constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        QVERIFY(ReadAll(QString::fromLocal8Bit(file)).startsWith("%PDF-"));
    }

    // A file that cannot be written: exit 2, the German reason for the system's error number, the
    // file named as given, never the system's English text; the folder as it was.
    void writeReasons_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<qint64>("sizeLimit");
        QTest::addColumn<QString>("reason"); // %1: the folder velora runs in
        const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral(".pdf");
        QTest::newRow("under /proc") << "/proc/blatt.pdf" << qint64(0)
                                     << U("im Ordner /proc lassen sich keine Dateien anlegen");
        QTest::newRow("a name too long") << longName << qint64(0) << U("der Dateiname ist zu lang");
        QTest::newRow("a missing folder") << "fehlt/blatt.pdf" << qint64(0) << U("der Ordner fehlt");
        QTest::newRow("a file as the folder") << "notiz.txt/blatt.pdf" << qint64(0)
                                              << U("ein Teil des Pfads %1/notiz.txt ist kein Ordner");
        QTest::newRow("a folder as the file") << "ordner" << qint64(0) << U("ordner ist ein Ordner");
        QTest::newRow("full disk over an old file") << "alt.pdf" << qint64(4096)
                                                    << U("die Datei ist zu groß für diesen Datenträger");
    }
    void writeReasons()
    {
        QFETCH(QString, output);
        QFETCH(qint64, sizeLimit);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(MakeFixture(folder.path()));
        const QStringList before = Entries(folder.path());
        const TRun run = Velora({"--arbeitsblatt", "karte", "--variante", "12", "--ausgabe", output}, folder.path(), sizeLimit);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        const QString shownReason = reason.contains(QLatin1String("%1")) ? reason.arg(QDir(folder.path()).canonicalPath()) : reason;
        QCOMPARE(run.err, U("velora: Die Datei „") + output + U("“ konnte nicht geschrieben werden: ") + shownReason + U(".\n"));
        QCOMPARE(Entries(folder.path()), before);
        QCOMPARE(ReadAll(folder.filePath(QStringLiteral("alt.pdf"))), cOldPdf);
    }

    // Anything but the command line's own options and Qt's is unknown: exit 2 and the German
    // message at once, with no display needed for it (no Qt abort), and nothing written. Qt's
    // options are skipped with their values, so that what follows them is judged for itself.
    void unknownOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        const QStringList sheet = {"--arbeitsblatt", "karte", "--variante", "12", "--ausgabe", "blatt.pdf"};
        auto unknown = [](const char *option) {
            return U("velora: Unbekannte Option „") + U(option) + U("“. Alle Optionen zeigt velora --help.\n");
        };
        QTest::newRow("two dashes") << QStringList{"--frobnicate"} << unknown("--frobnicate");
        QTest::newRow("one dash") << QStringList{"-frobnicate"} << unknown("-frobnicate");
        QTest::newRow("one letter") << QStringList{"-x"} << unknown("-x");
        QTest::newRow("with a value") << QStringList{"--frobnicate=3"} << unknown("--frobnicate=3");
        QTest::newRow("after -platform and its value") << QStringList{"-platform", "xcb", "--frobnicate"}
                                                       << unknown("--frobnicate");
        QTest::newRow("after --style and its value") << QStringList{"--style", "fusion", "-frobnicate"} << unknown("-frobnicate");
        QTest::newRow("after -style=fusion") << QStringList{"-style=fusion", "--frobnicate"} << unknown("--frobnicate");
        QTest::newRow("after -display, its value and -reverse") << QStringList{"-display", ":0", "-reverse", "-farbe"}
                                                                << unknown("-farbe");
        QTest::newRow("after -qwindowtitle and its value") << QStringList{"-qwindowtitle", "Quiz", "--farbe"} << unknown("--farbe");
        QTest::newRow("after -qwindowtitle and a value with a dash") << QStringList{"-qwindowtitle", "-Quiz-", "--farbe"}
                                                                     << unknown("--farbe");
        QTest::newRow("a longer name than Qt's") << QStringList{"-platformx", "xcb"} << unknown("-platformx");
        QTest::newRow("-platform=, which Qt does not take") << QStringList{"-platform=xcb"} << unknown("-platform=xcb");
        QTest::newRow("a Qt option without its value") << QStringList{"-platform"}
                                                       << U("velora: Nach -platform fehlt der Wert.\nHilfe: velora --help\n");
        QTest::newRow("after a sheet") << sheet + QStringList{"--farbe"} << unknown("--farbe");
        QTest::newRow("before a sheet") << QStringList{"-farbe"} + sheet << unknown("-farbe");
        QTest::newRow("with a sheet and -platform") << QStringList{"-platform", "offscreen"} + sheet + QStringList{"-farbe"}
                                                    << unknown("-farbe");
    }
    void unknownOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        QTemporaryDir folder;
        const TRun run = Velora(args, folder.path());
        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.err, err);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(Entries(folder.path()), QStringList());
    }

    // Qt's own options beside a sheet are no error and change nothing: not even -platform xcb
    // without a display, as the sheet needs no window.
    void qtOptionsWithASheet_data()
    {
        QTest::addColumn<QStringList>("args");
        const QStringList sheet = {"--arbeitsblatt", "karte", "--variante", "12", "--ausgabe", "blatt.pdf"};
        QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} + sheet;
        QTest::newRow("--platform xcb, no display") << QStringList{"--platform", "xcb"} + sheet;
        QTest::newRow("-style=fusion -reverse") << sheet + QStringList{"-style=fusion", "-reverse"};
        QTest::newRow("-display and -qwindowtitle") << QStringList{"-display", ":99", "-qwindowtitle", "Quiz"} + sheet;
        QTest::newRow("between the sheet's options")
            << QStringList{"--arbeitsblatt", "karte", "-platform", "xcb", "--variante", "12", "-widgetcount", "--ausgabe", "blatt.pdf"};
    }
    void qtOptionsWithASheet()
    {
        QFETCH(QStringList, args);
        QTemporaryDir folder;
        const TRun run = Velora(args, folder.path());
        QVERIFY(run.finished);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Entries(folder.path()), QStringList{"blatt.pdf"});
        const poppler::Pdf pdf = poppler::Read(folder.filePath(QStringLiteral("blatt.pdf")));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 2);
    }

    // Into standard output, a pipe here that the test reads: "-" and the names of the program's own
    // descriptor. The PDF whole (poppler reads both pages), nothing else in it, nothing written
    // in the folder; a drawn variant told on stderr then, not into the PDF.
    void standardOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<bool>("toFile"); // standard output a file the shell opened, not a pipe
        QTest::newRow("-") << "-" << false << false;
        QTest::newRow("-, a variant drawn") << "-" << true << false;
        QTest::newRow("/dev/stdout") << "/dev/stdout" << false << false;
        QTest::newRow("/dev/fd/1") << "/dev/fd/1" << false << false;
        QTest::newRow("/proc/self/fd/1") << "/proc/self/fd/1" << false << false;
        QTest::newRow("-, into a file") << "-" << true << true;
        QTest::newRow("/dev/stdout, into a file") << "/dev/stdout" << false << true;
    }
    void standardOutput()
    {
        QFETCH(QString, output);
        QFETCH(bool, drawn);
        QFETCH(bool, toFile);
        QTemporaryDir folder, elsewhere;
        const QString file = elsewhere.filePath(QStringLiteral("aus.pdf"));
        QStringList args{"--arbeitsblatt", "karte", "--ausgabe", output};
        if (!drawn)
            args << "--variante" << "12";
        const TRun run = Velora(args, folder.path(), 0, {}, toFile ? file : QString());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        int variant = 12;
        if (drawn) {
            const QRegularExpressionMatch told = QRegularExpression(QStringLiteral("^Variante (\\d+)\n$")).match(run.err);
            QVERIFY2(told.hasMatch(), qPrintable(run.err));
            variant = told.captured(1).toInt();
        } else {
            QCOMPARE(run.err, QString());
        }
        const QByteArray bytes = toFile ? ReadAll(file) : run.bytes;
        if (toFile)
            QCOMPARE(run.bytes, QByteArray());
        QVERIFY2(bytes.startsWith("%PDF-"), bytes.left(40).constData());
        QVERIFY2(bytes.trimmed().endsWith("%%EOF"), bytes.right(40).constData());
        const poppler::Pdf pdf = ReadBytes(bytes);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 2);
        for (const poppler::Page &page : pdf.pages)
            QVERIFY2(page.layout.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral("Variante %1").arg(variant)),
                     qPrintable(page.layout.left(200)));
        QCOMPARE(Entries(folder.path()), QStringList());
        // The name stays the system's: nothing was renamed over it.
        QVERIFY(QFileInfo(QStringLiteral("/dev/stdout")).isSymLink());
    }

    // A named pipe is written into, not replaced by a file: what reads it gets the whole PDF.
    void namedPipe()
    {
        QTemporaryDir folder;
        const QString fifo = folder.filePath(QStringLiteral("rohr"));
        QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QProcess reader;
        reader.start(QStringLiteral("cat"), {fifo});
        QVERIFY(reader.waitForStarted());
        const TRun run = Velora({"--arbeitsblatt", "flaggen", "--variante", "3", "--ausgabe", "rohr"}, folder.path());
        QVERIFY(run.finished);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        if (!reader.waitForFinished(20000))
            reader.kill();
        const QByteArray bytes = reader.readAllStandardOutput();
        QVERIFY2(bytes.startsWith("%PDF-"), bytes.left(40).constData());
        const poppler::Pdf pdf = ReadBytes(bytes);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 2);
        QCOMPARE(Entries(folder.path()), QStringList{"rohr"});
        struct stat st {};
        QVERIFY(stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    // A reader that stops after 10 bytes (velora … --ausgabe - | head -c 10): exit 2 and the
    // German message, not a death by SIGPIPE, which the child has as a shell leaves it. The pipe
    // holds a page of bytes only, so the reader goes away while velora still writes.
    void closedPipe_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("err");
        QTest::newRow("-") << "-"
                           << U("velora: In die Standardausgabe konnte nicht geschrieben werden: "
                                "das empfangende Programm hat die Ausgabe geschlossen.\n");
        QTest::newRow("/dev/stdout") << "/dev/stdout"
                                     << U("velora: Die Datei „/dev/stdout“ konnte nicht geschrieben werden: "
                                          "das empfangende Programm hat die Ausgabe geschlossen.\n");
    }
    void closedPipe()
    {
        QFETCH(QString, output);
        QFETCH(QString, err);
        QTemporaryDir folder;
        int ends[2];
        QVERIFY(pipe2(ends, O_CLOEXEC) == 0);
        QVERIFY(fcntl(ends[1], F_SETPIPE_SZ, 4096) >= 4096);
        QByteArray head;
        const int writeEnd = ends[1];
        started_ = [&] {
            close(ends[1]);
            head.resize(10);
            qsizetype got = 0;
            while (got < head.size()) {
                const ssize_t n = read(ends[0], head.data() + got, std::size_t(head.size() - got));
                if (n <= 0)
                    break;
                got += n;
            }
            head.truncate(got);
            close(ends[0]);
        };
        const TRun run = Velora({"--arbeitsblatt", "karte", "--variante", "12", "--ausgabe", output}, folder.path(), 0,
                                [writeEnd] { dup2(writeEnd, STDOUT_FILENO); });
        started_ = {};
        QCOMPARE(head.size(), 10);
        QVERIFY2(head.startsWith("%PDF-"), head.constData());
        QVERIFY2(run.finished, "velora died by a signal");
        QCOMPARE(run.err, err);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(Entries(folder.path()), QStringList());
    }

    // Standard output closed by the caller (>&-): said at once, before the program opens a file
    // of its own that could take the closed descriptor's number and the PDF with it.
    void closedStandardOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("err");
        QTest::newRow("-") << "-"
                           << U("velora: In die Standardausgabe konnte nicht geschrieben werden: die Ausgabe ist geschlossen.\n");
        QTest::newRow("/dev/stdout") << "/dev/stdout"
                                     << U("velora: Die Datei „/dev/stdout“ konnte nicht geschrieben werden: "
                                          "die Ausgabe ist geschlossen.\n");
    }
    void closedStandardOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, err);
        QTemporaryDir folder;
        const TRun run = Velora({"--arbeitsblatt", "karte", "--ausgabe", output}, folder.path(), 0,
                                [] { close(STDOUT_FILENO); });
        QVERIFY(run.finished);
        QCOMPARE(run.err, err);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(Entries(folder.path()), QStringList());
    }

    // The same in a shell's pipeline, as a teacher types it: velora's own status, not 141.
    void closedPipeInAShell()
    {
        QTemporaryDir folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        QProcess shell;
        shell.setProcessEnvironment(env);
        shell.setWorkingDirectory(folder.path());
        shell.setChildProcessModifier([] { std::signal(SIGPIPE, SIG_DFL); });
        shell.start(QStringLiteral("bash"),
                    {"-c", "\"$0\" --arbeitsblatt karte --variante 12 --ausgabe - | head -c 10 > kopf; exit \"${PIPESTATUS[0]}\"",
                     QStringLiteral(VELORA_PROGRAM)});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardError()),
                 U("velora: In die Standardausgabe konnte nicht geschrieben werden: "
                   "das empfangende Programm hat die Ausgabe geschlossen.\n"));
        QCOMPARE(shell.exitCode(), 2);
        QCOMPARE(ReadAll(folder.filePath(QStringLiteral("kopf"))).size(), 10);
    }

    // --help lists every option and its values, on stdout, with nothing written.
    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("-h") << QStringList{"-h"};
        QTest::newRow("with a sheet") << QStringList{"--arbeitsblatt", "karte", "--ausgabe", "blatt.pdf", "--help"};
    }
    void help()
    {
        QFETCH(QStringList, args);
        QTemporaryDir folder;
        const TRun run = Velora(args, folder.path());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // Each option on a line of its own, besides the synopsis.
        for (const char *option : {"arbeitsblatt", "umgekehrt", "variante", "ohne-loesung", "papier", "ausgabe", "help",
                                   "version"})
            QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("^ +(-[a-z], )?--%1 ").arg(QLatin1String(option)),
                                                         QRegularExpression::MultilineOption)),
                     option);
        for (const char *word : {"karte", "hauptstaedte", "flaggen", "1 bis 9999", "A4", "Letter", "Rückgabewert"})
            QVERIFY2(run.out.contains(U(word)), word);
        QCOMPARE(Entries(folder.path()), QStringList());
    }

    void version_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::newRow("--version") << "--version";
        QTest::newRow("-v") << "-v";
    }
    void version()
    {
        QFETCH(QString, arg);
        QTemporaryDir folder;
        const TRun run = Velora({arg}, folder.path());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("velora " VELORA_VERSION "\n"));
    }

    // The command line writes the pages the window writes: the worksheet window driven as a
    // teacher does (its choices clicked and typed, "Als PDF speichern…" and its file dialog
    // answered), and the command line given the same sheet; the same text on each page, and
    // each page rendered the same, pixel for pixel.
    void sameAsTheWindow_data()
    {
        QTest::addColumn<QString>("sheet"); // the window's radio button
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("letter");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("pages");
        QTest::newRow("flaggen 3") << "rbFlags" << false << 3 << false << true
                                   << QStringList{"--arbeitsblatt", "flaggen", "--variante", "3"} << 2;
        QTest::newRow("karte 12 Letter") << "rbMap" << false << 12 << true << true
                                         << QStringList{"--arbeitsblatt", "karte", "--variante", "12", "--papier", "Letter"} << 2;
        QTest::newRow("hauptstaedte umgekehrt 7 ohne Lösung")
            << "rbCapitals" << true << 7 << false << false
            << QStringList{"--arbeitsblatt", "hauptstaedte", "--umgekehrt", "--variante", "7", "--ohne-loesung"} << 1;
    }
    void sameAsTheWindow()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, reversed);
        QFETCH(int, variant);
        QFETCH(bool, letter);
        QFETCH(bool, key);
        QFETCH(QStringList, args);
        QFETCH(int, pages);
        QTemporaryDir folder;
        const QString fromCommand = folder.filePath(QStringLiteral("befehl.pdf"));
        const QString fromWindow = folder.filePath(QStringLiteral("fenster.pdf"));
        const TRun run = Velora(args + QStringList{"--ausgabe", fromCommand}, folder.path());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);

        TfVelSheet window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *button = window.findChild<QRadioButton *>(sheet);
        QVERIFY(button);
        // On the button's mark, at its left: a wide button does not take a click beyond its text.
        auto onMark = [](QAbstractButton *b) { return QPoint(b->height() / 2, b->height() / 2); };
        QTest::mouseClick(button, Qt::LeftButton, {}, onMark(button));
        QVERIFY(button->isChecked());
        if (window.cbReversed->isChecked() != reversed)
            QTest::mouseClick(window.cbReversed, Qt::LeftButton, {}, onMark(window.cbReversed));
        QCOMPARE(window.cbReversed->isChecked(), reversed);
        window.spVariant->setFocus();
        window.spVariant->selectAll();
        QTest::keyClicks(window.spVariant, QString::number(variant));
        QCOMPARE(window.spVariant->value(), variant);
        if (window.cbPaper->currentIndex() != (letter ? 1 : 0)) {
            window.cbPaper->setFocus();
            QTest::keyClick(window.cbPaper, letter ? Qt::Key_Down : Qt::Key_Up);
        }
        QCOMPARE(window.cbPaper->currentText(), letter ? QStringLiteral("Letter") : QStringLiteral("A4"));
        if (window.cbKey->isChecked() != key)
            QTest::mouseClick(window.cbKey, Qt::LeftButton, {}, onMark(window.cbKey));
        QCOMPARE(window.cbKey->isChecked(), key);

        // The file dialog answered as a user does: the name typed, Return.
        bool dialogSeen = false;
        QStringList boxes;
        testutil::ModalDriver driver([&](QWidget *w) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                dialogSeen = true;
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (!name) {
                    dialog->reject();
                    return;
                }
                name->setText(fromWindow);
                QTest::keyClick(name, Qt::Key_Return);
                if (dialog->isVisible())
                    dialog->reject();
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                boxes << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        QTest::mouseClick(window.btPdf, Qt::LeftButton);
        QVERIFY(dialogSeen);
        QCOMPARE(boxes, QStringList());

        const poppler::Pdf command = poppler::Read(fromCommand), shown = poppler::Read(fromWindow);
        QVERIFY2(command.error.isEmpty() && shown.error.isEmpty(), qPrintable(command.error + shown.error));
        QCOMPARE(command.pages.size(), pages);
        QCOMPARE(shown.pages.size(), pages);
        for (int page = 0; page < pages; ++page) {
            QCOMPARE(shown.pages[page].pt, command.pages[page].pt);
            QCOMPARE(shown.pages[page].layout, command.pages[page].layout);
            QString error;
            const QImage a = poppler::Render(fromCommand, page + 1, 72, &error);
            const QImage b = poppler::Render(fromWindow, page + 1, 72, &error);
            QVERIFY2(!a.isNull() && !b.isNull(), qPrintable(error));
            QCOMPARE(b.size(), a.size());
            int differ = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            QVERIFY2(differ == 0, qPrintable(QStringLiteral("page %1: %2 pixels differ").arg(page + 1).arg(differ)));
        }
    }
};

QTEST_MAIN(TestSheetCommand)
#include "tst_sheetcommand.moc"
