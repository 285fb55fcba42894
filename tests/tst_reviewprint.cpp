// The review on paper: saved as PDF through the review window's own button and the real file
// dialog, then read back with poppler's tools (pdftotext, pdfinfo, pdftoppm) against texts written
// out here; a failure to save said in German with no file left; long tables over several pages.
#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "platform/clock.h"
#include "platform/pdfout.h"
#include "popplerpdf.h"
#include "testutil.h"
#include "velquiz/velquiz.h"
#include "velreview/reviewprint.h"
#include "velreview/velreview.h"

using expected::U;
using testutil::Click;
using testutil::MessageBoxWatcher;

namespace {

// A Saturday noon in UTC: the same date in every time zone a test machine runs in.
QDateTime TestNow() { return QDateTime(QDate(2026, 3, 21), QTime(12, 0), QTimeZone::utc()); }

// What a program wrote on stdout; empty, with the failure logged, if it did not run to the end.
QString Run(const QString &program, const QStringList &args)
{
    QString error;
    const QByteArray out = poppler::Run(program, args, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return QString::fromUtf8(out);
}

// The text of a PDF's pages as pdftotext lays it out, one entry per non-empty line, each run of
// blanks made one: the columns' spacing depends on the fonts, the order of the words does not.
QStringList PdfLines(const QString &pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    const QString text = Run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.remove(QLatin1Char('\f')).simplified();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// "Pages:" and "Page size:" as pdfinfo tells them.
QString PdfInfo(const QString &pdf, const QString &field)
{
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(field) + QStringLiteral(":\\s*(.*)$"),
                                      QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// A word of the pages with its box, in points from its page's top left.
struct TWord {
    QString text;
    QRectF box;
};
QList<TWord> PdfWords(const QString &pdf)
{
    const poppler::Pdf read = poppler::Read(pdf);
    if (!read.error.isEmpty())
        qWarning("%s", qPrintable(read.error));
    QList<TWord> words;
    for (const poppler::Page &page : read.pages)
        for (const poppler::Word &w : page.words)
            words << TWord{w.text, QRectF(w.mm.topLeft() / poppler::kMmPerPt, w.mm.size() / poppler::kMmPerPt)};
    return words;
}

// The first page rendered by pdftoppm at `dpi`.
QImage PdfPicture(const QString &pdf, int dpi)
{
    QString error;
    const QImage page = poppler::Render(pdf, 1, dpi, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return page;
}

using testutil::ModalDriver;

struct TBoxSeen {
    QString title, text;
};

using testutil::Plan;
using testutil::PlanFor;

} // namespace

class TestReviewPrint : public QObject, protected testutil::WindowsFixture {
    Q_OBJECT

    std::optional<QTemporaryDir> dir;
    QString documents; // the user's documents folder, inside dir

    // In the file dialog as a user does it: the offered name and folder noted, a name typed over
    // the offered one, Return.
    static void SaveAs(QFileDialog *dialog, const QString &name, QString *offered, QString *offeredFolder)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY2(edit, "the dialog is Qt's own, with its name field");
        *offered = edit->text();
        *offeredFolder = dialog->directory().absolutePath();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        testutil::TypeText(edit, name);
        // The completion's list would take the Return.
        if (QWidget *popup = edit->completer() ? edit->completer()->popup() : nullptr)
            popup->hide();
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject(); // so that the test fails rather than waits
    }

    // When the review comes up: "Als PDF speichern…", `name` typed into the file dialog, any
    // message box noted and closed; whether the review is still open after.
    static void SaveFromReview(MessageBoxWatcher &boxes, const QString &name, QString *offered, QString *offeredFolder,
                               QList<TBoxSeen> *warnings, bool *openAfter)
    {
        boxes.onReview = [=](TfVelReview *r) {
            ModalDriver driver([=](QWidget *m) {
                if (auto *dialog = qobject_cast<QFileDialog *>(m))
                    SaveAs(dialog, name, offered, offeredFolder);
                else if (auto *box = qobject_cast<QMessageBox *>(m)) {
                    *warnings << TBoxSeen{box->windowTitle(), box->text()};
                    QTest::keyClick(box, Qt::Key_Return);
                }
            });
            Click(r->btPdf);
            *openAfter = r->isVisible();
        };
    }

    // What is chosen in the print dialog: its own file output, the copies, collated or not, and
    // a page range (0 for all).
    struct TPrintChoice {
        QString pdf;
        int copies = 1;
        bool collate = true;
        int from = 0, to = 0;
    };
    // In the print dialog as a user does it, the choice made and "Drucken" pressed; the name it
    // has for what is printed noted (it offers it as the file's name).
    static void PrintAs(QPrintDialog *dialog, const TPrintChoice &choice, QString *docName)
    {
        *docName = dialog->printer()->docName();
        // The dialog's own file output, the last of its printers, never a real printer.
        auto *printers = dialog->findChild<QComboBox *>(U("printers"));
        auto *file = dialog->findChild<QLineEdit *>(U("filename"));
        auto *copies = dialog->findChild<QSpinBox *>(U("copies"));
        auto *collate = dialog->findChild<QCheckBox *>(U("collate"));
        auto *range = dialog->findChild<QRadioButton *>(U("printRange"));
        auto *from = dialog->findChild<QSpinBox *>(U("from"));
        auto *to = dialog->findChild<QSpinBox *>(U("to"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (!printers || !file || !copies || !collate || !range || !from || !to || !buttons) {
            dialog->reject();
            QFAIL("the print dialog is Qt's own, with its printers, file, copies and range");
        }
        printers->setCurrentIndex(printers->count() - 1);
        file->setText(choice.pdf);
        copies->setValue(choice.copies);
        collate->setChecked(choice.collate);
        if (choice.from > 0) {
            QTest::mouseClick(range, Qt::LeftButton);
            to->setValue(choice.to);
            from->setValue(choice.from);
        }
        Click(buttons->button(QDialogButtonBox::Ok));
        if (dialog->isVisible())
            dialog->reject();
    }

    // A quiz of the manual capitals whose answers are far longer than a line, so that its review
    // takes several pages; the review opened mid-round (fewer than 16) with `onReview` set.
    void playLongAnswers(MessageBoxWatcher &boxes, int questions)
    {
        testutil::KindItem(w, 2)->trigger();
        const QString answer = QStringList(25, U("Hauptstadt")).join(QLatin1Char(' '));
        for (int q = 0; q < questions; ++q) {
            Click(w->btQuestion);
            w->edQuizItem->setText(answer);
            Click(w->btQuestion);
        }
        w->mQuizReview->trigger();
        QCOMPARE(boxes.reviews.size(), 1);
    }

    // Each page's footer number, "Seite k von n" read from it, in the order of the pages.
    static QList<int> PageNumbers(const QString &pdf, int *of)
    {
        const poppler::Pdf read = poppler::Read(pdf);
        if (!read.error.isEmpty())
            qWarning("%s", qPrintable(read.error));
        QList<int> numbers;
        static const QRegularExpression footer(U("Seite (\\d+) von (\\d+)"));
        for (const poppler::Page &page : read.pages) {
            const auto m = footer.match(page.layout);
            numbers << (m.hasMatch() ? m.captured(1).toInt() : 0);
            *of = m.hasMatch() ? m.captured(2).toInt() : 0;
        }
        return numbers;
    }

    // Plays a whole quiz of the manual capitals by PlanFor; returns each row as the printout
    // must show it, written from the test's own tables.
    QStringList playKind2()
    {
        testutil::KindItem(w, 2)->trigger();
        QStringList rows;
        for (int q = 1; q <= 16; ++q) {
            Click(w->btQuestion);
            const int state = expected::StateIndex(w->edLand->text());
            const QString name = U(expected::kStates[state - 1].name);
            const QString capital = U(expected::kStates[state - 1].capital);
            QString given, shown;
            switch (PlanFor(q)) {
            case Plan::Right: given = shown = capital; break;
            case Plan::Other: given = shown = capital == U("Bremen") ? U("Kiel") : U("Bremen"); break;
            case Plan::TrailingBlank: given = capital + U(" "), shown = U("„") + capital + U(" “"); break;
            case Plan::Empty: shown = U("(keine Antwort)"); break;
            }
            testutil::TypeText(w->edQuizItem, given);
            Click(w->btQuestion);
            const QString result = PlanFor(q) == Plan::Right ? U("richtig") : U("✗ falsch");
            rows << QStringLiteral("%1 %2 %3 %4 %5").arg(q).arg(name, shown, capital, result).simplified();
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"), "CTest gives the test a settings folder of its own");
    }
    void init()
    {
        vel::SetNowSource(&TestNow);
        dir.emplace();
        QVERIFY(dir->isValid());
        // The documents folder where the desktop's settings (in the test's own settings folder) say.
        documents = dir->filePath(U("Dokumente"));
        QVERIFY(QDir().mkpath(documents));
        QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + U("/user-dirs.dirs"));
        QVERIFY(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME")));
        QVERIFY(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8());
        dirs.close();
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
        openWindows();
    }
    void cleanup()
    {
        closeWindows();
        dir.reset();
        vel::SetNowSource(nullptr);
    }

    // A whole quiz, its review saved as PDF by "Als PDF speichern…": the file holds on one A4 page
    // the heading, the name and date line, the summary, the column names and every row, the wrong
    // ones marked; in black on white and light grey only, the wrong rows on grey.
    void savedAsPdf()
    {
        MessageBoxWatcher boxes;
        QString offered, offeredFolder;
        QList<TBoxSeen> warnings;
        bool openAfter = false;
        SaveFromReview(boxes, U("Klasse 7b"), &offered, &offeredFolder, &warnings, &openAfter);
        const QStringList rows = playKind2();
        QCOMPARE(boxes.reviews.size(), 1);
        QVERIFY(warnings.isEmpty());
        QVERIFY(openAfter);
        QCOMPARE(offered, U("Auswertung.pdf"));
        QCOMPARE(offeredFolder, documents);

        // Typed without its ending, the name gets ".pdf".
        const QString pdf = documents + U("/Klasse 7b.pdf");
        QVERIFY2(QFileInfo::exists(pdf), qPrintable(QDir(documents).entryList().join(U(", "))));
        QCOMPARE(PdfInfo(pdf, U("Pages")), U("1"));
        QCOMPARE(PdfInfo(pdf, U("Page size")), U("595 x 842 pts (A4)"));
        QCOMPARE(PdfInfo(pdf, U("Title")), U("Auswertung: Hauptstädte (manuell)"));
        QStringList want{U("Auswertung: Hauptstädte (manuell)"), U("Name: ______________ Datum: 21.03.2026"),
                         U("10 von 16 richtig, Erfolgsquote 62%"),
                         U("Nr. Bundesland Deine Antwort Richtige Antwort Ergebnis")};
        QCOMPARE(PdfLines(pdf), want + rows);

        // Black and white: no pixel of any colour, and the wrong rows on grey, the right on white,
        // beside the row number, inside the table's left edge.
        const QImage page = PdfPicture(pdf, 100);
        QVERIFY(!page.isNull());
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                QVERIFY2(qAbs(c.red() - c.green()) <= 2 && qAbs(c.green() - c.blue()) <= 2,
                         qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(c.name())));
            }
        const QList<TWord> words = PdfWords(pdf);
        qreal tableTop = -1;
        for (const TWord &word : words)
            if (word.text == U("Ergebnis"))
                tableTop = word.box.bottom();
        QVERIFY(tableTop > 0);
        const qreal edge = (vel::cPageMarginMm + 0.5) / 25.4 * 72; // in points
        QList<int> greys;
        QStringList verdicts;
        for (const TWord &word : words) {
            if (word.box.top() < tableTop || (word.text != U("richtig") && word.text != U("falsch")))
                continue;
            verdicts << word.text;
            greys << qGray(page.pixel(int(edge * 100 / 72), int(word.box.center().y() * 100 / 72)));
        }
        QCOMPARE(verdicts.size(), 16);
        for (int r = 0; r < 16; ++r) {
            const bool wrong = PlanFor(r + 1) != Plan::Right;
            QCOMPARE(verdicts[r], wrong ? U("falsch") : U("richtig"));
            QVERIFY2(wrong ? greys[r] >= 200 && greys[r] <= 235 : greys[r] >= 250,
                     qPrintable(QStringLiteral("row %1: %2").arg(r + 1).arg(greys[r])));
        }
    }

    // "Drucken…": the system's print dialog on a printer of high resolution; here, with no
    // printer set up, its own output to a PDF file, which then holds the review within the
    // margins on the paper the printer has. Cancelled, nothing is printed.
    void printedThroughTheDialog_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }
    void printedThroughTheDialog()
    {
        QFETCH(bool, print);
        MessageBoxWatcher boxes;
        const QString pdf = documents + U("/gedruckt.pdf");
        QString dialogTitle, paper;
        int resolution = 0;
        QList<TBoxSeen> warnings;
        bool openAfter = false;
        boxes.onReview = [&](TfVelReview *r) {
            ModalDriver driver([&](QWidget *m) {
                if (auto *dialog = qobject_cast<QPrintDialog *>(m)) {
                    dialogTitle = dialog->windowTitle();
                    resolution = dialog->printer()->resolution();
                    // The dialog's own file output, the last of its printers, never a real printer.
                    auto *printers = dialog->findChild<QComboBox *>(U("printers"));
                    if (printers)
                        printers->setCurrentIndex(printers->count() - 1);
                    auto *file = dialog->findChild<QLineEdit *>(U("filename"));
                    auto *buttons = dialog->findChild<QDialogButtonBox *>();
                    if (!print || !file || !file->isEnabled() || !buttons) {
                        dialog->reject();
                        return;
                    }
                    file->setText(pdf);
                    Click(buttons->button(QDialogButtonBox::Ok));
                    paper = dialog->printer()->pageLayout().pageSize().name();
                    if (dialog->isVisible())
                        dialog->reject();
                } else if (auto *box = qobject_cast<QMessageBox *>(m)) {
                    warnings << TBoxSeen{box->windowTitle(), box->text()};
                    box->close();
                }
            });
            Click(r->btPrint);
            openAfter = r->isVisible();
        };
        testutil::KindItem(w, 2)->trigger();
        Click(w->btQuestion);
        const QString state = w->edLand->text();
        const QString capital = U(expected::kStates[expected::StateIndex(state) - 1].capital);
        testutil::TypeText(w->edQuizItem, capital);
        Click(w->btQuestion);
        w->mQuizReview->trigger();
        QCOMPARE(boxes.reviews.size(), 1);
        QCOMPARE(dialogTitle, U("Auswertung drucken"));
        QCOMPARE(resolution, 1200);
        QVERIFY(warnings.isEmpty());
        QVERIFY(openAfter);
        if (!print) {
            QVERIFY(!QFileInfo::exists(pdf));
            return;
        }
        QVERIFY(QFileInfo::exists(pdf));
        QCOMPARE(PdfLines(pdf), (QStringList{U("Auswertung: Hauptstädte (manuell) (nach 1 von 16 Fragen)"),
                                             U("Name: ______________ Datum: 21.03.2026"),
                                             U("1 von 1 richtig, Erfolgsquote 100%"),
                                             U("Nr. Bundesland Deine Antwort Richtige Antwort Ergebnis"),
                                             U("1 ") + state + U(" ") + capital + U(" ") + capital + U(" richtig")}));
        QVERIFY2(PdfInfo(pdf, U("Page size")).endsWith(U("(") + paper + U(")"), Qt::CaseInsensitive),
                 qPrintable(PdfInfo(pdf, U("Page size")) + U(" on ") + paper));
        const qreal margin = vel::cPageMarginMm / 25.4 * 72;
        qreal left = 1e9, top = 1e9;
        for (const TWord &word : PdfWords(pdf)) {
            left = std::min(left, word.box.left());
            top = std::min(top, word.box.top());
        }
        QVERIFY2(left >= margin - 0.5 && left <= margin + 1 && top >= margin - 0.5 && top <= margin + 5,
                 qPrintable(QStringLiteral("%1, %2").arg(left).arg(top)));
    }

    // "Drucken…" onto a printer that cannot make copies itself (the print dialog's PDF output):
    // the review's pages as many times as asked, collated or not, or only those of a page range.
    void printedCopies_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("once") << 1 << true << 0 << 0;
        QTest::newRow("three copies, collated") << 3 << true << 0 << 0;
        QTest::newRow("three copies, uncollated") << 3 << false << 0 << 0;
        QTest::newRow("page 2 alone") << 1 << true << 2 << 2;
        QTest::newRow("pages 2 on, twice") << 2 << true << 2 << 99;
    }
    void printedCopies()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(int, from);
        QFETCH(int, to);
        MessageBoxWatcher boxes;
        const QString pdf = documents + U("/kopien.pdf");
        QList<TBoxSeen> warnings;
        QString docName;
        boxes.onReview = [&](TfVelReview *r) {
            ModalDriver driver([&](QWidget *m) {
                if (auto *dialog = qobject_cast<QPrintDialog *>(m))
                    PrintAs(dialog, {pdf, copies, collate, from, to}, &docName);
                else if (auto *box = qobject_cast<QMessageBox *>(m)) {
                    warnings << TBoxSeen{box->windowTitle(), box->text()};
                    box->close();
                }
            });
            Click(r->btPrint);
        };
        playLongAnswers(boxes, 15);
        QVERIFY(warnings.isEmpty());
        int pages = 0;
        const QList<int> printed = PageNumbers(pdf, &pages);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        // The pages of one copy, then the copies in the order asked.
        QList<int> one;
        for (int p = std::max(1, from); p <= (to > 0 ? std::min(to, pages) : pages); ++p)
            one << p;
        QList<int> want;
        if (collate)
            for (int c = 0; c < copies; ++c)
                want << one;
        else
            for (int p : one)
                want << QList<int>(copies, p);
        QCOMPARE(printed, want);
    }

    // The name the print dialog offers for its file output (the document's name): the heading
    // without the signs that a USB stick refuses; the save dialog offers "Auswertung.pdf".
    void printedNameForAStick()
    {
        MessageBoxWatcher boxes;
        QString docName;
        boxes.onReview = [&](TfVelReview *r) {
            ModalDriver driver([&](QWidget *m) {
                if (auto *dialog = qobject_cast<QPrintDialog *>(m))
                    PrintAs(dialog, {documents + U("/name.pdf")}, &docName);
            });
            Click(r->btPrint);
        };
        playLongAnswers(boxes, 1);
        QCOMPARE(boxes.reviews[0].heading, U("Auswertung: Hauptstädte (manuell) (nach 1 von 16 Fragen)"));
        QCOMPARE(docName, U("Auswertung Hauptstädte manuell nach 1 von 16 Fragen"));
        QVERIFY(QFileInfo::exists(documents + U("/name.pdf")));
    }

    // "Als PDF speichern…" starts in the documents folder (savedAsPdf); where the desktop names
    // one that is not there, in the home folder (here the test's own), never in the working folder.
    void savedFromHomeWithoutDocuments()
    {
        const QString home = QDir::homePath();
        QVERIFY2(home.contains(U("/test-home/")), qPrintable(home + U(": CTest gives the test a home of its own")));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir(documents).removeRecursively());
        MessageBoxWatcher boxes;
        QString offered, offeredFolder;
        boxes.onReview = [&](TfVelReview *r) {
            ModalDriver driver([&](QWidget *m) {
                if (auto *dialog = qobject_cast<QFileDialog *>(m)) {
                    offered = dialog->findChild<QLineEdit *>(U("fileNameEdit"))->text();
                    offeredFolder = dialog->directory().absolutePath();
                    dialog->reject();
                }
            });
            Click(r->btPdf);
        };
        testutil::KindItem(w, 2)->trigger();
        Click(w->btQuestion);
        Click(w->btQuestion);
        w->mQuizReview->trigger();
        QCOMPARE(boxes.reviews.size(), 1);
        QCOMPARE(offered, U("Auswertung.pdf"));
        QCOMPARE(offeredFolder, home);
        QVERIFY(QDir::currentPath() != home);
    }

    // Into a folder that is not there: the German message, no file, the review still open.
    void failureSaid()
    {
        MessageBoxWatcher boxes;
        QString offered, offeredFolder;
        QList<TBoxSeen> warnings;
        bool openAfter = false;
        SaveFromReview(boxes, U("fehlt/Auswertung.pdf"), &offered, &offeredFolder, &warnings, &openAfter);
        testutil::KindItem(w, 2)->trigger();
        Click(w->btQuestion);
        Click(w->btQuestion);
        w->mQuizReview->trigger();
        QCOMPARE(boxes.reviews.size(), 1);
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0].title, U("Als PDF speichern"));
        QCOMPARE(offered, U("Auswertung.pdf"));
        QCOMPARE(offeredFolder, documents);
        const QString missing = documents + U("/fehlt");
        QCOMPARE(warnings[0].text,
                 U("Die Datei „") + missing + U("/Auswertung.pdf“ konnte nicht geschrieben werden: der Ordner fehlt."));
        QVERIFY(openAfter);
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(QDir(documents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // Longer tables than a page takes, and answers longer than their column: the header row on
    // every page, each row once and in order, every word inside the margins, the paper as asked.
    void longTables_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("size");
        QTest::newRow("A4, 16 rows") << int(QPageSize::A4) << 16 << U("595 x 842 pts (A4)");
        QTest::newRow("A4, 80 rows") << int(QPageSize::A4) << 80 << U("595 x 842 pts (A4)");
        QTest::newRow("Letter, 80 rows") << int(QPageSize::Letter) << 80 << U("612 x 792 pts (letter)");
    }
    void longTables()
    {
        QFETCH(int, paper);
        QFETCH(int, rows);
        QFETCH(QString, size);
        TPrintedReview review{U("Auswertung: Probe"), U("1 von 2 richtig, Erfolgsquote 50%"),
                              {U("Nr."), U("Bundesland"), U("Deine Antwort"), U("Richtige Antwort"), U("Ergebnis")},
                              {}};
        // Every fifth answer far too long for its column, once without a blank to break at.
        const QString longWord = QString(120, QLatin1Char('x'));
        const QString longWords = QStringList(30, U("Hauptstadt")).join(QLatin1Char(' '));
        for (int r = 1; r <= rows; ++r) {
            const QString given = r % 5 == 0 ? (r % 10 == 0 ? longWord : longWords) : U("Kiel");
            review.rows << TPrintedRow{{QString::number(r), U("Bremen"), given, U("Bremen"), U("falsch")}, false};
        }
        const QString pdf = dir->filePath(U("lang.pdf"));
        QString error;
        QVERIFY2(vel::WritePdf(pdf, QPageSize(QPageSize::PageSizeId(paper)), U("Probe"),
                               [&](QPainter &p, QPagedPaintDevice &d) { return PaintReview(p, d, review, QDate(2026, 3, 21)); },
                               &error),
                 qPrintable(error));
        QCOMPARE(PdfInfo(pdf, U("Page size")), size);
        const int pages = PdfInfo(pdf, U("Pages")).toInt();
        QCOMPARE(pages > 1, rows > 16);

        const QString header = U("Nr. Bundesland Deine Antwort Richtige Antwort Ergebnis");
        QList<int> numbers;
        for (int p = 1; p <= pages; ++p) {
            const QStringList lines = PdfLines(pdf, p);
            const int at = int(lines.indexOf(header));
            QCOMPARE(at, p == 1 ? 3 : 0);
            for (const QString &line : lines.mid(at + 1)) {
                // A row's first line: its number, "Bremen" and the start of the answer.
                const auto m = QRegularExpression(U("^(\\d+) Bremen ")).match(line);
                if (m.hasMatch())
                    numbers << m.captured(1).toInt();
            }
            if (pages > 1)
                QCOMPARE(lines.last(), U("Auswertung: Probe Seite %1 von %2").arg(p).arg(pages));
        }
        QList<int> all;
        for (int r = 1; r <= rows; ++r)
            all << r;
        QCOMPARE(numbers, all);

        // Wrapped, not cut or run off: every letter of the long answers is there, inside the margins.
        const QSizeF paperPt = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
        const qreal margin = vel::cPageMarginMm / 25.4 * 72;
        qsizetype xs = 0, blanked = 0;
        for (const TWord &word : PdfWords(pdf)) {
            QVERIFY2(word.box.left() >= margin - 0.5 && word.box.right() <= paperPt.width() - margin + 0.5,
                     qPrintable(QStringLiteral("%1 at %2 to %3").arg(word.text).arg(word.box.left()).arg(word.box.right())));
            if (!word.text.isEmpty() && word.text.count(QLatin1Char('x')) == word.text.size())
                xs += word.text.size();
            blanked += word.text == U("Hauptstadt") ? 1 : 0;
        }
        QCOMPARE(xs, qsizetype(rows / 10) * 120);
        QCOMPARE(blanked, qsizetype((rows / 5 - rows / 10) * 30));
    }
};

VEL_TEST_MAIN(TestReviewPrint)
#include "tst_reviewprint.moc"
