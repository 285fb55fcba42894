// The command line as a teacher runs it over ssh: the built program, with no display and no
// Wayland, in a folder of its own. Every option and every error with its exit status and German
// message, nothing left behind on failure, a drawn variant told on stdout and in the PDF, --help
// and --version, and the same pages as the worksheet window writes.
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
#include <sys/resource.h>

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
};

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
    TRun Velora(const QStringList &args, const QString &folder, qint64 sizeLimit = 0)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        if (sizeLimit > 0)
            p.setChildProcessModifier([sizeLimit] {
                std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails, as on a full disk
                const rlimit small{rlim_t(sizeLimit), rlim_t(sizeLimit)};
                setrlimit(RLIMIT_FSIZE, &small);
            });
        p.start(QStringLiteral(VELORA_PROGRAM), args);
        TRun run;
        run.finished = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
        run.exitCode = p.exitCode();
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }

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

    // Every wrong argument and every file that cannot be written: exit status 2, a German message
    // on stderr naming what is wrong, nothing on stdout, and the folder as it was (no PDF, no
    // temporary file; an old file unchanged).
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
        QTest::newRow("missing folder") << map + QStringList{"--ausgabe", "fehlt/blatt.pdf"} << qint64(0)
                                        << QStringList{"fehlt/blatt.pdf", "konnte nicht geschrieben werden", "gibt es nicht"};
        QTest::newRow("a folder") << map + QStringList{"--ausgabe", "ordner"} << qint64(0)
                                  << QStringList{"ordner", "konnte nicht geschrieben werden", "Ordner"};
        QTest::newRow("full disk over an old file") << map + QStringList{"--ausgabe", "alt.pdf"} << qint64(4096)
                                                    << QStringList{"alt.pdf", "konnte nicht geschrieben werden"};
    }
    void fails()
    {
        QFETCH(QStringList, args);
        QFETCH(qint64, sizeLimit);
        QFETCH(QStringList, words);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("ordner")));
        const QByteArray old = "%PDF-1.4 das Blatt vom letzten Jahr\n";
        {
            QFile file(folder.filePath(QStringLiteral("alt.pdf")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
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
        QFile file(folder.filePath(QStringLiteral("alt.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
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
