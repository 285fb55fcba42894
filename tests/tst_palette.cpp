// Readable colours under light and dark colour schemes: the success field's text on each of its
// three backgrounds, the evaluation line's red and lime on that line's background. The ratios are
// computed here as WCAG 2 defines them, independently of the program's own helper.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <memory>

#include "testutil.h"
#include "platform/palette.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

namespace {

double Luminance(const QColor &c)
{
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

double Ratio(const QColor &a, const QColor &b)
{
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A scheme as the desktop hands it to Qt: window, base, text; the rest follows from these.
QPalette Scheme(const char *window, const char *base, const char *text)
{
    QPalette p{QColor(QLatin1String(window))};
    p.setColor(QPalette::Base, QColor(QLatin1String(base)));
    p.setColor(QPalette::Text, QColor(QLatin1String(text)));
    p.setColor(QPalette::WindowText, QColor(QLatin1String(text)));
    p.setColor(QPalette::ButtonText, QColor(QLatin1String(text)));
    return p;
}

} // namespace

Q_DECLARE_METATYPE(QPalette)

class TestPalette : public QObject {
    Q_OBJECT

    QPalette original;

    // Judges `right` answers right, then `wrong` wrong, in a typed-capitals quiz.
    static void Play(TfVelQuiz &quiz, int right, int wrong)
    {
        for (int q = 0; q < right + wrong; ++q) {
            quiz.btQuestion->click();
            QString answer;
            GetAnswer(2, quiz.land(), cCapitals, quiz.areaAnswers(), quiz.inhAnswers(), answer);
            quiz.edQuizItem->setText(q < right ? answer : QStringLiteral("?"));
            quiz.btQuestion->click();
        }
    }

    static void AddSchemes()
    {
        QTest::addColumn<QPalette>("scheme");
        QTest::newRow("light, Fusion") << Scheme("#efefef", "#ffffff", "#000000");
        QTest::newRow("light, off-white field") << Scheme("#eff0f1", "#fcfcfc", "#232629");
        QTest::newRow("dark, qt6ct darker") << Scheme("#222020", "#3d3d3d", "#ffffff");
        QTest::newRow("dark, Adwaita dark") << Scheme("#323232", "#242424", "#f0f0f0");
    }

private slots:
    void initTestCase() { original = QApplication::palette(); }
    void cleanup() { QApplication::setPalette(original); }

    // The formula itself, on pairs whose ratios are known.
    void ratioOfKnownPairs_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor("#3d3d3d") << QColor("#3d3d3d") << 1.0;
        QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 3.998;
        QTest::newRow("black on lime") << QColor(Qt::black) << QColor(Qt::green) << 15.304;
        QTest::newRow("black on yellow") << QColor(Qt::black) << QColor(Qt::yellow) << 19.556;
        QTest::newRow("white on lime") << QColor(Qt::white) << QColor(Qt::green) << 1.372;
        QTest::newRow("red on #3d3d3d") << QColor(Qt::red) << QColor("#3d3d3d") << 2.717;
    }
    void ratioOfKnownPairs()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(vel::ContrastRatio(a, b) - ratio) < 0.001, qPrintable(QString::number(vel::ContrastRatio(a, b))));
        QVERIFY(std::abs(vel::ContrastRatio(b, a) - ratio) < 0.001);
    }

    // Each of the success field's three backgrounds with the text it is given, in every scheme.
    void successTextReadable_data()
    {
        QTest::addColumn<QPalette>("scheme");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<QColor>("background");
        const struct {
            const char *name, *window, *base, *text;
        } schemes[] = {{"light", "#efefef", "#ffffff", "#000000"},
                       {"qt6ct darker", "#222020", "#3d3d3d", "#ffffff"},
                       {"Adwaita dark", "#323232", "#242424", "#f0f0f0"}};
        for (const auto &s : schemes) {
            const QPalette p = Scheme(s.window, s.base, s.text);
            QTest::addRow("%s, 100%% on lime", s.name) << p << 1 << 0 << QColor("#00ff00");
            QTest::addRow("%s, 50%% on yellow", s.name) << p << 1 << 1 << QColor("#ffff00");
            QTest::addRow("%s, 0%% on red", s.name) << p << 0 << 1 << QColor("#ff0000");
        }
    }
    void successTextReadable()
    {
        QFETCH(QPalette, scheme);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(QColor, background);
        QApplication::setPalette(scheme);
        TfVelQuiz quiz;
        quiz.mSelCapitalsManual->trigger();
        Play(quiz, right, wrong);
        const QPalette p = quiz.edSuccess->palette();
        QCOMPARE(p.color(QPalette::Base), background);
        const double ratio = Ratio(p.color(QPalette::Text), background);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(p.color(QPalette::Text).name(),
                                                                            background.name()).arg(ratio)));
        // "Neu" gives the field back to the scheme, text and background alike.
        quiz.mQuizNew->trigger();
        QCOMPARE(quiz.edSuccess->palette().color(QPalette::Base), scheme.color(QPalette::Base));
        QCOMPARE(quiz.edSuccess->palette().color(QPalette::Text), scheme.color(QPalette::Text));
    }

    // The evaluation line's red reads at least as on white (4:1); a light scheme keeps a light field.
    void evaluationReadable_data() { AddSchemes(); }
    void evaluationReadable()
    {
        QFETCH(QPalette, scheme);
        QApplication::setPalette(scheme);
        TfVelQuiz quiz;
        quiz.mSelCapitalsManual->trigger();
        Play(quiz, 0, 1);
        QCOMPARE(quiz.evalColor(), clRed);
        const QColor base = quiz.edEval->palette().color(QPalette::Base);
        QVERIFY2(std::round(Ratio(Qt::red, base) * 10) / 10 >= 4.0, qPrintable(base.name()));
        Play(quiz, 1, 0);
        QCOMPARE(quiz.evalColor(), clLime);
        QVERIFY2(Ratio(Qt::green, base) > 1.3, qPrintable(base.name())); // lime on white is 1.37
        // A light field stays light: the design's red on white.
        if (Luminance(scheme.color(QPalette::Base)) > 0.5)
            QVERIFY2(Luminance(base) > 0.9, qPrintable(base.name()));
    }

    // The scheme may change while the program runs.
    void evaluationFollowsSchemeChange()
    {
        QApplication::setPalette(Scheme("#efefef", "#ffffff", "#000000"));
        TfVelQuiz quiz;
        quiz.mSelCapitalsManual->trigger();
        Play(quiz, 0, 1);
        QCOMPARE(quiz.edEval->palette().color(QPalette::Base), QColor("#ffffff"));
        QApplication::setPalette(Scheme("#222020", "#3d3d3d", "#ffffff"));
        QCoreApplication::processEvents();
        const QColor dark = quiz.edEval->palette().color(QPalette::Base);
        QVERIFY2(Ratio(Qt::red, dark) >= 4.0, qPrintable(dark.name()));
        QApplication::setPalette(Scheme("#efefef", "#ffffff", "#000000"));
        QCoreApplication::processEvents();
        QCOMPARE(quiz.edEval->palette().color(QPalette::Base), QColor("#ffffff"));
    }
};

VEL_TEST_MAIN(TestPalette)
#include "tst_palette.moc"
