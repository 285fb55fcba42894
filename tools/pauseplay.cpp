// Plays a flag question in the real windows and stops at two moments for someone outside to look,
// e.g. to photograph a compositor's screen, where the program itself cannot: with the picker
// open and the right flag selected ("picker"), and after the judgement ("judged"). At each it
// prints the word and waits for a line on standard input. Run from the folder that holds flags/.
#include <QApplication>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "platform/imagecell.h"
#include "platform/random.h"
#include "platform/velapplication.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

namespace {

void Pause(const char *moment)
{
    QTest::qWait(1500); // the compositor shows the last frame, its animations over
    std::printf("%s\n", moment);
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return;
}

} // namespace

int main(int argc, char **argv)
{
    vel::VelApplication app(argc, argv);
    TfVelQuiz quiz;
    TfVelFlags flags(&quiz);
    quiz.show();
    if (!QTest::qWaitForWindowExposed(&quiz))
        qFatal("no window");
    vel::Random().seed(2026);
    quiz.mSelFlags->trigger();
    quiz.btQuestion->click();
    const int land = quiz.land();
    QTimer::singleShot(0, &flags, [&] {
        if (!QTest::qWaitFor([&] { return flags.isVisible() && flags.cellFlag(16) != 0; }))
            qFatal("no picker");
        for (int k = 1; k <= 16; ++k)
            if (flags.cellFlag(k) == land)
                QTest::mouseClick(flags.cell(k), Qt::LeftButton, {}, QPoint(20, 20));
        Pause("picker");
        flags.btOK->click();
    });
    quiz.btFlags->click();
    quiz.btQuestion->click();
    Pause("judged");
    return 0;
}
