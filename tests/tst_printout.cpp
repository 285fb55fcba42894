// Pages on paper without a window: millimetres in device units on a device finer across than
// down, the pages a print job paints for its range, copies and collation, printed onto a PDF file
// and read back with poppler, and the file names offered for saving.
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include "platform/pdfout.h"
#include "platform/printout.h"
#include "popplerpdf.h"

using vel::TPageUnits;

// Qt Test drives each check from a table: the slot ending in _data adds columns and rows, and the
// slot of the same name then runs once per row, fetching its values by column name. The expected
// values are written out as literals, so a mistake in the printing helpers cannot hide in the
// expectation. The page order is checked twice, first as plain numbers and then as text read back
// from a printed PDF, where an empty list of pages stands for a job that must fail. The slots
// share no fields, so each row stands on its own.
class TestPrintout : public QObject {
    Q_OBJECT

private slots:
    // A device of its own resolution across and down: each millimetre by its own axis, worked out
    // by hand (mm × dpi / 25.4).
    void millimetres_data()
    {
        // Column names and types must match the QFETCH lines of millimetres(); a mismatch stops
        // the test at run time, not at compile time.
        QTest::addColumn<int>("dotsPerMetreX");
        QTest::addColumn<int>("dotsPerMetreY");
        QTest::addColumn<QRectF>("mm");
        QTest::addColumn<QRectF>("units");
        // 1200 × 600 dpi: 47244 and 23622 dots to the metre.
        QTest::newRow("1200 x 600, an inch") << 47244 << 23622 << QRectF(25.4, 25.4, 25.4, 50.8)
                                             << QRectF(1200, 600, 1200, 1200);
        // Worked from whole dpi: 12 × 1200 / 25.4 = 566.929134 across and 12 × 600 / 25.4 =
        // 283.464567 down. Taking 47244 dots to the metre directly would give 566.928, which is
        // off by about 0.001 and fails the tolerance of 1e-5.
        QTest::newRow("1200 x 600, the margins") << 47244 << 23622 << QRectF(12, 12, 186, 273)
                                                 << QRectF(566.929134, 283.464567, 8787.401575, 6448.818898);
        // 300 × 600 dpi: finer down than across.
        QTest::newRow("300 x 600") << 11811 << 23622 << QRectF(10, 5, 0.35, 0.15)
                                   << QRectF(118.110236, 118.110236, 4.133858, 3.543307);
        // Equal axes, the plain case: 1 mm is 600 / 25.4 = 23.622047 units both ways.
        QTest::newRow("600 x 600") << 23622 << 23622 << QRectF(2.7, 2.7, 1, 1)
                                   << QRectF(63.779528, 63.779528, 23.622047, 23.622047);
    }
    void millimetres()
    {
        QFETCH(int, dotsPerMetreX);
        QFETCH(int, dotsPerMetreY);
        QFETCH(QRectF, mm);
        QFETCH(QRectF, units);
        // A QImage stands in for the printer because its resolution can be set separately for each
        // axis. None of the expected values depends on its size.
        QImage device(8, 8, QImage::Format_RGB32);
        device.setDotsPerMeterX(dotsPerMetreX);
        device.setDotsPerMeterY(dotsPerMetreY);
        const TPageUnits u = TPageUnits::Of(device);
        const QRectF got = u.rect(mm.x(), mm.y(), mm.width(), mm.height());
        // The expected values are rounded to six decimals, so they are up to 5e-7 off; the
        // tolerance lies well above that.
        const auto near = [](double a, double b) { return std::abs(a - b) < 1e-5; };
        QVERIFY2(near(got.x(), units.x()) && near(got.y(), units.y()) && near(got.width(), units.width())
                     && near(got.height(), units.height()),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.x(), 0, 'f', 6).arg(got.y(), 0, 'f', 6)
                                .arg(got.width(), 0, 'f', 6).arg(got.height(), 0, 'f', 6)));
        // The way back must use the same axis. In the first row 1200 units are 25.4 mm across but
        // 50.8 mm down, so swapped axes would show here.
        QVERIFY(near(u.mmX(units.width()), mm.width()));
        QVERIFY(near(u.mmY(units.height()), mm.height()));
    }

    // The pages in the order they go onto the paper, numbered from 0.
    void printOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("all, once") << 3 << QString() << 1 << true << QList<int>{0, 1, 2};
        // Collated, the whole run of pages repeats; uncollated, each page repeats before the next
        // one comes.
        QTest::newRow("three copies collated") << 3 << QString() << 3 << true << QList<int>{0, 1, 2, 0, 1, 2, 0, 1, 2};
        QTest::newRow("three copies uncollated") << 3 << QString() << 3 << false << QList<int>{0, 0, 0, 1, 1, 1, 2, 2, 2};
        QTest::newRow("one page, two copies") << 1 << QString() << 2 << false << QList<int>{0, 0};
        // Ranges count from 1 as the user types them, the result from 0: "2-3" becomes 1, 2.
        QTest::newRow("pages 2 to 3") << 4 << QStringLiteral("2-3") << 1 << true << QList<int>{1, 2};
        QTest::newRow("page 2, twice, collated") << 3 << QStringLiteral("2") << 2 << true << QList<int>{1, 1};
        QTest::newRow("pages 1 and 3, twice, uncollated") << 3 << QStringLiteral("1,3") << 2 << false
                                                           << QList<int>{0, 0, 2, 2};
        // The range is cut to the pages there are: of "2-5" only page 2 is left, index 1, once for
        // each of the two copies.
        QTest::newRow("range past the end") << 2 << QStringLiteral("2-5") << 2 << true << QList<int>{1, 1};
        // A range wholly past the end gives an empty list, not all the pages.
        QTest::newRow("range beyond the pages") << 2 << QStringLiteral("3-4") << 1 << true << QList<int>{};
        QTest::newRow("no copies asked: one") << 2 << QString() << 0 << true << QList<int>{0, 1};
    }
    void printOrder()
    {
        QFETCH(int, count);
        QFETCH(QString, range);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QList<int>, order);
        // An empty string parses to empty ranges, which stand for all pages.
        QCOMPARE(vel::PrintOrder(count, QPageRanges::fromString(range), copies, collate), order);
    }

    // Onto a printer that cannot make copies (a PDF file): each copy painted, in the order asked,
    // and only the pages of the range; a range without a page said and nothing printed.
    void printedOntoAPdf_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QString>("range");
        // The text expected on each PDF page, in order; an empty list marks the row that must
        // fail.
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("once") << 1 << true << QString() << QStringList{"Seite 1", "Seite 2", "Seite 3"};
        QTest::newRow("twice collated") << 2 << true << QString()
                                        << QStringList{"Seite 1", "Seite 2", "Seite 3", "Seite 1", "Seite 2", "Seite 3"};
        QTest::newRow("twice uncollated") << 2 << false << QString()
                                          << QStringList{"Seite 1", "Seite 1", "Seite 2", "Seite 2", "Seite 3", "Seite 3"};
        QTest::newRow("pages 2 to 3, three times") << 3 << true << QStringLiteral("2-3")
                                                   << QStringList{"Seite 2", "Seite 3", "Seite 2", "Seite 3",
                                                                  "Seite 2", "Seite 3"};
        QTest::newRow("page 5 of 3") << 1 << true << QStringLiteral("5") << QStringList{};
    }
    void printedOntoAPdf()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QString, range);
        QFETCH(QStringList, pages);
        // Declared before the printer, so the folder is removed only after the printer is gone.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("gedruckt.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        // The suffix .pdf makes QPrinter write PDF instead of using a native printer.
        printer.setOutputFileName(pdf);
        // If the printer made the copies itself, the rows with several copies would no longer show
        // that PrintPages paints them.
        QVERIFY(!printer.supportsMultipleCopies());
        vel::SetPrintedPage(printer, QPageSize(QPageSize::A4));
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        // Without a range the printer keeps its default, which is to print all pages.
        if (!range.isEmpty()) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(QPageRanges::fromString(range));
        }
        // The first function gives the number of pages, the second paints one, numbered from 0;
        // the label adds 1, so index 1 reads "Seite 2".
        const vel::TPrintedPages three{[](QPagedPaintDevice &) { return 3; },
                                       [](QPainter &painter, QPagedPaintDevice &, int page) {
                                           // The point is the left end of the baseline; with y at
                                           // 0 the text would stand above the page's top edge.
                                           painter.drawText(QPointF(200, 400), QStringLiteral("Seite %1").arg(page + 1));
                                           return true;
                                       }};
        // The last argument becomes the start of the message when printing fails, as the
        // comparison below shows.
        const QString failure = vel::PrintPages(printer, three, true, QStringLiteral("Die Probe konnte nicht gedruckt werden"));
        if (pages.isEmpty()) {
            QCOMPARE(failure, QStringLiteral("Die Probe konnte nicht gedruckt werden: im gewählten Seitenbereich liegt "
                                             "keine Seite; es gibt die Seiten 1 bis 3."));
            // Painting would create the file, so the empty range has to be found before painting
            // begins.
            QVERIFY(!QFileInfo::exists(pdf));
            return;
        }
        // An empty string means success.
        QCOMPARE(failure, QString());
        // The printer still exists here, so PrintPages must have finished the file itself before
        // returning.
        const poppler::Pdf read = poppler::Read(pdf);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QStringList got;
        // The layout text may carry blanks and line breaks around the words; simplified() reduces
        // it to "Seite 1". With one entry per page, the comparison also checks the number of
        // pages.
        for (const poppler::Page &page : read.pages)
            got << page.layout.simplified();
        QCOMPARE(got, pages);
    }

    // The names offered for a file: what any USB stick takes, written out by hand.
    void fileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("the key") << QStringLiteral("Lösung: Die Flaggen – Variante 3")
                                 << QStringLiteral("Lösung Die Flaggen - Variante 3.pdf");
        QTest::newRow("the key in full") << QStringLiteral("Lösung: Die Flaggen der Bundesländer – Variante 3")
                                         << QStringLiteral("Lösung Die Flaggen der Bundesländer - Variante 3.pdf");
        // Brackets are dropped and the blank between ") (" stays single.
        QTest::newRow("a review mid-round")
            << QStringLiteral("Auswertung: Hauptstädte (manuell) (nach 5 von 16 Fragen)")
            << QStringLiteral("Auswertung Hauptstädte manuell nach 5 von 16 Fragen.pdf");
        QTest::newRow("umlauts, ß, digits, dots") << QStringLiteral("Äpfel Öl Übung Straße 1.5")
                                                  << QStringLiteral("Äpfel Öl Übung Straße 1.5.pdf");
        // Refused signs vanish with nothing in their place, so "a/b" becomes "ab".
        QTest::newRow("what FAT refuses") << QStringLiteral("a/b\\c:d*e?f\"g<h>i|j") << QStringLiteral("abcdefghij.pdf");
        // Dropping "&" leaves two blanks side by side, which must become one.
        QTest::newRow("other signs") << QStringLiteral("Quiz #1, 100% & „mehr“!") << QStringLiteral("Quiz 1 100 mehr.pdf");
        QTest::newRow("em dash and hyphens") << QStringLiteral("a—b - c-d") << QStringLiteral("a-b - c-d.pdf");
        QTest::newRow("blanks doubled, tabs, at the ends") << QStringLiteral("  a  :  b\tc  ")
                                                           << QStringLiteral("a b c.pdf");
        // Once the leading dot is gone, the blank behind it has to go too.
        QTest::newRow("no dot at either end") << QStringLiteral(". versteckt.") << QStringLiteral("versteckt.pdf");
        // A title with no usable sign falls back to a fixed name, so the file name is never just
        // ".pdf".
        QTest::newRow("nothing left") << QStringLiteral(": / ?") << QStringLiteral("Velora.pdf");
        // A title that is already a fit name passes unchanged.
        QTest::newRow("already a name") << QStringLiteral("arbeitsblatt-karte-variante-12")
                                        << QStringLiteral("arbeitsblatt-karte-variante-12.pdf");
    }
    void fileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(vel::PdfFileName(title), name);
        // The fallback must therefore come from FileStem itself: for ": / ?" it has to return
        // "Velora".
        QCOMPARE(vel::FileStem(title) + QStringLiteral(".pdf"), name);
    }
};

// The application object this macro creates is needed before text can be drawn, since fonts depend
// on it.
QTEST_MAIN(TestPrintout)
#include "tst_printout.moc"
