// Prints the contrast ratios of the quiz's coloured fields under the running colour scheme
// (QT_QPA_PLATFORMTHEME, GTK_THEME, ...): the success field's text on each of its three
// backgrounds and the evaluation line's red and lime on that field's background. The second
// column shows what the scheme alone would give (its text colour, its field background).
#include <QApplication>
#include <QStyle>
#include <cstdio>

#include "platform/palette.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

namespace {

void Answer(TfVelQuiz &quiz, bool right)
{
    quiz.btQuestionClick();
    QString answer;
    GetAnswer(quiz.quizKind(), quiz.land(), cCapitals, quiz.areaAnswers(), quiz.inhAnswers(), answer);
    quiz.edQuizItem->setText(right ? answer : QStringLiteral("?"));
    quiz.btQuestionClick();
}

void Print(const char *what, const QColor &fg, const QColor &bg, const QColor &schemeFg, const QColor &schemeBg)
{
    std::printf("%-28s %s on %s  %5.2f   (scheme alone %s on %s  %5.2f)\n", what, qPrintable(fg.name()),
                qPrintable(bg.name()), vel::ContrastRatio(fg, bg), qPrintable(schemeFg.name()),
                qPrintable(schemeBg.name()), vel::ContrastRatio(schemeFg, schemeBg));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TfVelQuiz quiz;
    TfVelFlags flags(&quiz);
    const QPalette scheme = QApplication::palette(quiz.edSuccess);
    std::printf("theme %s, style %s: window %s, base %s, text %s\n", qPrintable(QApplication::platformName()),
                qPrintable(QApplication::style()->name()), qPrintable(scheme.color(QPalette::Window).name()),
                qPrintable(scheme.color(QPalette::Base).name()), qPrintable(scheme.color(QPalette::Text).name()));
    quiz.mSelCapitalsManual->trigger();
    const auto success = [&](const char *what) {
        const QPalette p = quiz.edSuccess->palette();
        Print(what, p.color(QPalette::Text), p.color(QPalette::Base), scheme.color(QPalette::Text), p.color(QPalette::Base));
    };
    const auto eval = [&](const char *what) {
        const QPalette p = quiz.edEval->palette();
        Print(what, p.color(QPalette::Text), p.color(QPalette::Base), p.color(QPalette::Text), scheme.color(QPalette::Base));
    };
    Answer(quiz, true); // 1 of 1: 100 %
    success("success 100% (lime)");
    eval("evaluation right (lime)");
    Answer(quiz, false); // 1 of 2: 50 %
    success("success 50% (yellow)");
    eval("evaluation wrong (red)");
    Answer(quiz, false); // 1 of 3: 33 %
    success("success 33% (red)");
    return 0;
}
