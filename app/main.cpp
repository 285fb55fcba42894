// Velora: a quiz on the sixteen German federal states.
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "app/windows.h"
#include "platform/velapplication.h"
#include "velsheet/sheetcommand.h"

int main(int argc, char *argv[])
{
    // A worksheet from the command line needs no display (over ssh there is none): the offscreen
    // platform, chosen before the application object asks for a screen, and only to write it. An
    // unknown option is told here too, before a window is tried for it.
    if (const std::optional<vel::sheet::TCommand> command = vel::sheet::CommandFromArguments(argc, argv)) {
        // A reader that goes away (| head) is a write error with a German message, not a signal.
        std::signal(SIGPIPE, SIG_IGN);
        // A standard descriptor closed by the caller is held by /dev/null, so that no file the
        // program opens takes its number and gets a message meant for it.
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
            if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd)
                return 2;
        QTextStream out(stdout), err(stderr);
        if (command->action != vel::sheet::TCommand::TAction::Write)
            return vel::sheet::RunCommand(*command, out, err);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's own options (-platform, -display, ...) are for windows: none of them reach it.
        int qtArgc = 1;
        QGuiApplication app(qtArgc, argv);
        return vel::sheet::RunCommand(*command, out, err);
    }

    // The windows are laid out in logical pixels and Qt scales the whole program by the screen's
    // factor, as a desktop enlarges a program that does not scale itself, only sharper. The factor
    // is used as it is, not rounded (Qt 6's default, named so that it stays): the layout was drawn
    // at 120 pixels per inch, so at 125 % the user sees it as drawn, and 150 % stays 150 %.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    vel::VelApplication app(argc, argv);

    // Qt's own texts (context menus, standard buttons) in German, like the rest of the program.
    // Named directly: Qt ships the German texts as qtbase_de only, so a lookup by locale would
    // only try and miss the regional names first.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    VelWindows windows;
    windows.quiz.show();
    return app.exec();
}
