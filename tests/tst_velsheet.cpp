// The worksheet window: opened from the menu, its preview following the choices, the PDF saved
// through the real file dialog and the pages printed through the real print dialog (to a PDF
// file, as no printer is at hand), each read back with poppler's pdftotext.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "expected.h"
#include "popplerpdf.h"
#include "testutil.h"
#include "velquiz/velquiz.h"
#include "velsheet/velsheet.h"

using testutil::Click;
using testutil::ModalDriver;

namespace {

// Variant 12's numbering, worked out with tools/sheetvariant.py from the generator's definition:
// number k is this state (1 to 16, alphabetical).
constexpr int kVariant12[16] = {2, 5, 12, 16, 9, 10, 7, 14, 1, 15, 6, 11, 8, 3, 13, 4};

// Each page's text as pdftotext lays it out; none when the file cannot be read.
QStringList PageTexts(const QString &file)
{
    const poppler::Pdf pdf = poppler::Read(file);
    if (!pdf.error.isEmpty())
        qWarning("%s", qPrintable(pdf.error));
    QStringList texts;
    for (const poppler::Page &page : pdf.pages)
        texts << page.layout;
    return texts;
}

// The key's rows as "k state capital", read from the page's text.
QStringList KeyRows(const QString &text)
{
    QStringList rows;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        bool number = false;
        if (words.size() == 3 && (words[0].toInt(&number), number))
            rows << words.join(QLatin1Char(' '));
    }
    return rows;
}

QStringList Variant12Rows()
{
    QStringList rows;
    for (int k = 1; k <= 16; ++k) {
        const expected::State &s = expected::kStates[kVariant12[k - 1] - 1];
        rows << QStringLiteral("%1 %2 %3").arg(k).arg(QString::fromUtf8(s.name), QString::fromUtf8(s.capital));
    }
    return rows;
}

} // namespace

class TestVelSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    TfVelSheet *sheet = nullptr;
    std::unique_ptr<TfVelQuiz> quiz;

    // Opens the window from the main window's menu, runs `check` while it is up, then closes it.
    // By Ctrl+P, or by the menu's item: a window that was up before leaves the main window to be
    // activated again, which a shortcut waits for.
    void WhileOpen(const std::function<void()> &check, bool byMenu = false)
    {
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            auto *w = qobject_cast<TfVelSheet *>(QApplication::activeModalWidget());
            QVERIFY(w);
            sheet = w;
            ran = true;
            check();
            w->reject();
        });
        if (byMenu)
            quiz->mQuizSheet->trigger();
        else
            QTest::keyClick(quiz.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(ran);
    }

    void Choose(int variant, const char *sheetName)
    {
        sheet->findChild<QRadioButton *>(QString::fromLatin1(sheetName))->click();
        sheet->spVariant->selectAll();
        QTest::keyClicks(sheet->spVariant, QString::number(variant));
        QCOMPARE(sheet->spVariant->value(), variant);
    }

    // Saves through the button and the real file dialog; the boxes said, if any.
    QStringList SaveAs(const QString &target, QString *offered = nullptr)
    {
        QStringList boxes;
        ModalDriver driver([&](QWidget *w) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (offered)
                    *offered = name->text();
                name->setText(target);
                QTest::keyClick(name, Qt::Key_Return);
                if (dialog->isVisible())
                    dialog->reject();
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                boxes << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        QTest::mouseClick(sheet->btPdf, Qt::LeftButton);
        return boxes;
    }

    // Prints through `button` and the real print dialog, to `target` as a PDF, `copies` times;
    // the name the dialog has for what is printed noted (it offers it as the file's name).
    void PrintTo(QPushButton *button, const QString &target, int copies, QString *docName = nullptr)
    {
        bool seen = false;
        ModalDriver driver([&](QWidget *w) {
            auto *dialog = qobject_cast<QPrintDialog *>(w);
            if (!dialog)
                return;
            seen = true;
            if (docName)
                *docName = dialog->printer()->docName();
            // The dialog's own file output, the last of its printers, never a real printer.
            if (auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->count() - 1);
            auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            auto *count = dialog->findChild<QSpinBox *>(QStringLiteral("copies"));
            if (!file || !count) {
                dialog->reject();
                return;
            }
            file->setText(target);
            count->setValue(copies);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            if (dialog->isVisible())
                dialog->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(seen);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        quiz = std::make_unique<TfVelQuiz>();
        quiz->show();
        QVERIFY(QTest::qWaitForWindowExposed(quiz.get()));
    }
    void cleanup()
    {
        quiz.reset();
        sheet = nullptr;
    }

    // "Arbeitsblatt…" with Ctrl+P (its place in the menu: tst_velreview).
    void openedFromTheMenu()
    {
        QCOMPARE(quiz->mQuizSheet->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        WhileOpen([&] {
            QCOMPARE(sheet->windowTitle(), QStringLiteral("Arbeitsblatt"));
            QVERIFY(sheet->spVariant->value() >= 1 && sheet->spVariant->value() <= 9999);
            QCOMPARE(sheet->spVariant->maximum(), 9999);
        });
    }

    // The previews show the sheet and the key as chosen, and change with every choice.
    void previewFollowsChoices()
    {
        WhileOpen([&] {
            Choose(12, "rbMap");
            const QImage map12 = sheet->pvSheet->grab().toImage();
            QCOMPARE(sheet->pvSheet->spec().variant, 12);
            QVERIFY(!sheet->pvSheet->key() && sheet->pvKey->key());
            QVERIFY(!sheet->cbReversed->isEnabled());

            Choose(13, "rbMap");
            QVERIFY(sheet->pvSheet->grab().toImage() != map12);

            sheet->rbCapitals->click();
            QVERIFY(sheet->cbReversed->isEnabled());
            QTest::mouseClick(sheet->cbReversed, Qt::LeftButton);
            QCOMPARE(sheet->pvKey->spec().sheet, vel::sheet::TSheet::Capitals);
            QVERIFY(sheet->pvKey->spec().reversed);
            sheet->rbFlags->click();
            QVERIFY(!sheet->cbReversed->isEnabled());
            QVERIFY(!sheet->spec().reversed);
            // The flags in colour, the map sheet in greys only.
            auto coloured = [](const QImage &image) {
                for (int y = 0; y < image.height(); y += 2)
                    for (int x = 0; x < image.width(); x += 2)
                        if (const QColor c = image.pixelColor(x, y); c.hsvSaturation() > 120 && c.value() > 60)
                            return true;
                return false;
            };
            QVERIFY(coloured(sheet->pvSheet->grab().toImage()));
            QVERIFY(!coloured(map12));

            // Letter is wider for its height than A4 (216 : 279 against 210 : 297).
            const QRectF a4 = sheet->pvSheet->pageRect();
            sheet->cbPaper->setCurrentIndex(1);
            QCOMPARE(sheet->pvSheet->spec().paper, QPageSize::Letter);
            const QRectF letter = sheet->pvSheet->pageRect();
            QVERIFY(std::abs(a4.width() / a4.height() - 210.0 / 297) < 0.01);
            QVERIFY(std::abs(letter.width() / letter.height() - 215.9 / 279.4) < 0.01);

            const int before = sheet->spVariant->value();
            QTest::mouseClick(sheet->btRandom, Qt::LeftButton);
            QVERIFY(sheet->spVariant->value() != before);
            QCOMPARE(sheet->pvSheet->spec().variant, sheet->spVariant->value());
        });
    }

    // "Als PDF speichern…": the sheet, then its key as the last page; without it when unchecked.
    void savesThePdf()
    {
        WhileOpen([&] {
            Choose(12, "rbMap");
            const QString target = dir->filePath(QStringLiteral("karte.pdf"));
            QString offered;
            QCOMPARE(SaveAs(target, &offered), QStringList{});
            QCOMPARE(offered, QStringLiteral("arbeitsblatt-karte-variante-12.pdf"));
            const QStringList pages = PageTexts(target);
            QCOMPARE(pages.size(), 2);
            const QString &page1 = pages[0], &page2 = pages[1];
            QVERIFY(page1.contains(QStringLiteral("Die Bundesländer auf der Karte")));
            QVERIFY(page1.contains(QStringLiteral("Variante 12")));
            QVERIFY(!page1.contains(QStringLiteral("Lösung")));
            QVERIFY(!page1.contains(QStringLiteral("Bayern")));
            QVERIFY(page2.contains(QStringLiteral("Lösung: Die Bundesländer auf der Karte")));
            QCOMPARE(KeyRows(page2), Variant12Rows());

            QTest::mouseClick(sheet->cbKey, Qt::LeftButton);
            const QString alone = dir->filePath(QStringLiteral("ohne.pdf"));
            QCOMPARE(SaveAs(alone), QStringList{});
            QCOMPARE(PageTexts(alone).size(), 1);
        });
    }

    // A file that cannot be written is said, in German, and nothing is left behind.
    void aFailedSaveIsSaid()
    {
        WhileOpen([&] {
            const QString target = dir->filePath(QStringLiteral("fehlt/karte.pdf"));
            const QStringList boxes = SaveAs(target);
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].contains(QStringLiteral("konnte nicht geschrieben werden")), qPrintable(boxes[0]));
            QVERIFY2(boxes[0].contains(QStringLiteral("fehlt")), qPrintable(boxes[0]));
            QVERIFY(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        });
    }

    // "Drucken…" sends the sheet alone, as many times as asked; "Lösung drucken…" the key alone.
    void printsTheSheetsAndTheKeyApart()
    {
        WhileOpen([&] {
            Choose(12, "rbMap");
            const QString copies = dir->filePath(QStringLiteral("klasse.pdf"));
            QString sheetName, keyName;
            PrintTo(sheet->btPrint, copies, 3, &sheetName);
            // Named for a USB stick: no colon, a hyphen for the dash.
            QCOMPARE(sheetName, QStringLiteral("Die Bundesländer auf der Karte - Variante 12"));
            const QStringList sheets = PageTexts(copies);
            QCOMPARE(sheets.size(), 3);
            for (const QString &text : sheets) {
                QVERIFY(text.contains(QStringLiteral("Variante 12")));
                QVERIFY(!text.contains(QStringLiteral("Lösung")));
            }
            const QString key = dir->filePath(QStringLiteral("loesung.pdf"));
            PrintTo(sheet->btPrintKey, key, 1, &keyName);
            QCOMPARE(keyName, QStringLiteral("Lösung Die Bundesländer auf der Karte - Variante 12"));
            const QStringList keyPages = PageTexts(key);
            QCOMPARE(keyPages.size(), 1);
            QCOMPARE(KeyRows(keyPages[0]), Variant12Rows());
        });
    }

    // While a quiz runs (any kind, from its first question to its end box) the key is not shown
    // nor given out, and a line says why; the sheets are. After the end the key is back.
    void keyWithheldWhileAQuizRuns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Hauptstädte (Liste)") << 1;
        QTest::newRow("Lage (Karte)") << 6;
    }
    void keyWithheldWhileAQuizRuns()
    {
        QFETCH(int, kind);
        testutil::MessageBoxWatcher boxes;
        testutil::KindItem(quiz.get(), kind)->trigger();
        const auto keyShown = [&](bool shown) {
            QCOMPARE(sheet->pvKey->isVisible(), shown);
            QCOMPARE(sheet->btPrintKey->isEnabled(), shown);
            QCOMPARE(sheet->cbKey->isEnabled(), shown);
            QCOMPARE(sheet->laKeyWithheld->isVisible(), !shown);
            QCOMPARE(sheet->laKeyWithheld->text(), QStringLiteral("Die Lösung gibt es, sobald das Quiz beendet ist."));
            // The sheets themselves are there either way.
            QVERIFY(sheet->pvSheet->isVisible());
            QVERIFY(sheet->btPrint->isEnabled() && sheet->btPdf->isEnabled());
        };
        // Before the quiz: the key there, and left out of the PDF by the teacher's choice.
        WhileOpen([&] {
            keyShown(true);
            QTest::mouseClick(sheet->cbKey, Qt::LeftButton);
            QVERIFY(!sheet->cbKey->isChecked());
        }, true);
        Click(quiz->btQuestion);
        WhileOpen([&] {
            keyShown(false);
            // The key's button does nothing, and a PDF holds the sheet alone.
            QTest::mouseClick(sheet->btPrintKey, Qt::LeftButton);
            QVERIFY(!qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()));
            Choose(12, "rbMap");
            const QString target = dir->filePath(QStringLiteral("mitten.pdf"));
            QCOMPARE(SaveAs(target), QStringList{});
            const QStringList pages = PageTexts(target);
            QCOMPARE(pages.size(), 1);
            QVERIFY(!pages[0].contains(QStringLiteral("Lösung")));
        }, true);
        // The first answer judged: still under way.
        Click(quiz->btQuestion);
        WhileOpen([&] { keyShown(false); }, true);
        while (quiz->btQuestion->isEnabled())
            Click(quiz->btQuestion);
        QCOMPARE(boxes.reviews.size(), 1);
        WhileOpen([&] {
            keyShown(true);
            // The choice of the key in the PDF is as it was before the quiz.
            QVERIFY(!sheet->cbKey->isChecked());
            QTest::mouseClick(sheet->cbKey, Qt::LeftButton);
            const QString target = dir->filePath(QStringLiteral("danach.pdf"));
            QCOMPARE(SaveAs(target), QStringList{});
            QCOMPARE(PageTexts(target).size(), 2);
        }, true);
    }

    // Within the screen's room (a roomy one, or 1366 × 768 at 150 %), every control whole;
    // also with the line that stands for the key while a quiz runs.
    void fitsTheScreen_data()
    {
        QTest::addColumn<bool>("midQuiz");
        QTest::newRow("ohne Quiz") << false;
        QTest::newRow("mitten im Quiz") << true;
    }
    void fitsTheScreen()
    {
        QFETCH(bool, midQuiz);
        if (midQuiz)
            Click(quiz->btQuestion);
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        if (const QByteArray want = qgetenv("VELORA_TEST_SCREEN"); !want.isEmpty())
            QCOMPARE(QStringLiteral("%1x%2").arg(room.width()).arg(room.height()), QString::fromLatin1(want));
        WhileOpen([&] {
            QVERIFY2(room.contains(sheet->frameGeometry()),
                     qPrintable(QStringLiteral("%1 × %2 in %3 × %4").arg(sheet->frameGeometry().width())
                                    .arg(sheet->frameGeometry().height()).arg(room.width()).arg(room.height())));
            for (QWidget *w : sheet->findChildren<QWidget *>()) {
                if (!w->isVisible() || w->parentWidget() != sheet)
                    continue;
                QVERIFY2(sheet->rect().contains(QRect(w->mapTo(sheet, QPoint()), w->size())), qPrintable(w->objectName()));
            }
            for (QAbstractButton *b : sheet->findChildren<QAbstractButton *>())
                QVERIFY2(b->width() >= b->sizeHint().width() && b->height() >= b->minimumSizeHint().height(),
                         qPrintable(b->objectName()));
            QVERIFY(sheet->pvSheet->width() >= 140 && sheet->pvSheet->height() >= 198);
            QCOMPARE(sheet->laKeyWithheld->isVisible(), midQuiz);
            if (midQuiz)
                QVERIFY(sheet->laKeyWithheld->height() >= sheet->laKeyWithheld->heightForWidth(sheet->laKeyWithheld->width()));
        });
    }
};

VEL_TEST_MAIN(TestVelSheet)
#include "tst_velsheet.moc"
