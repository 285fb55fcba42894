#pragma once
// The command line that writes a worksheet as PDF and exits, without a window or a display:
//   velora --arbeitsblatt karte|hauptstaedte|flaggen [--umgekehrt] [--variante N]
//          [--ohne-loesung] [--papier A4|Letter] --ausgabe DATEI.pdf
// and --help and --version. Without any of these options the program starts the quiz.
#include <QString>
#include <QStringList>

#include "velsheet/sheetpages.h"

class QTextStream;

namespace vel::sheet {

// Whether the arguments (argv, the program's name first) ask for the command line: looked at
// before the application object is made, which it must be for the offscreen platform.
bool WantsCommandLine(int argc, const char *const *argv);

// What the command line asks for.
struct TCommand {
    enum class TAction { Help, Version, Write, Fail };
    TAction action = TAction::Fail;
    QString message; // Fail: what is wrong, in German
    TSheetSpec spec;
    TPages pages = TPages::Both;
    QString output;
    bool randomVariant = false; // the variant was drawn, and is told on stdout
};

// Reads the arguments (the program's name first); needs no application object.
TCommand ParseCommandLine(const QStringList &arguments);

// Carries it out, writing on a running QGuiApplication: 0 when done, 2 with a German message on
// `err` when the arguments are wrong or the file cannot be written, which is then left as it was.
int RunCommand(const TCommand &command, QTextStream &out, QTextStream &err);

} // namespace vel::sheet
