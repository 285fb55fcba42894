#pragma once
// The command line that writes a worksheet as PDF and exits, without a window or a display:
//   velora --arbeitsblatt karte|hauptstaedte|flaggen [--umgekehrt] [--variante N]
//          [--ohne-loesung] [--papier A4|Letter] --ausgabe DATEI.pdf
// and --help and --version. Without any of these options the program starts the quiz.
#include <QString>
#include <QStringList>
#include <optional>

#include "velsheet/sheetpages.h"

class QTextStream;

namespace vel::sheet {

// What the command line asks for.
struct TCommand {
    enum class TAction { Help, Version, Write, Fail };
    TAction action = TAction::Fail;
    QString message; // Fail: what is wrong, in German
    bool helpHint = true; // Fail: "Hilfe: velora --help" follows (not when said, nor for a write)
    TSheetSpec spec;
    TPages pages = TPages::Both;
    QString output;
    bool randomVariant = false; // the variant was drawn, and is told on stdout
};

// Reads the arguments (the program's name first); needs no application object.
TCommand ParseCommandLine(const QStringList &arguments);

// What argv (the program's name first) asks for, decided before any application object is made:
// no value when the quiz is to start. Qt's own options (those QGuiApplication and QApplication
// document, with one dash or two, and their values) are left to the quiz and ignored by the
// command line; any other option is the command line's, or unknown, which is the command line's
// error (exit 2), so that no window is tried for it and no display needed to say so.
std::optional<TCommand> CommandFromArguments(int argc, const char *const *argv);

// Carries it out, writing on a running QGuiApplication: 0 when done, 2 with a German message on
// `err` when the arguments are wrong or the file cannot be written, which is then left as it was
// (a regular file; a pipe or device may have taken part). A drawn variant is told on `out`, or on
// `err` when the PDF goes to standard output. SIGPIPE is to be ignored: a closed pipe is exit 2.
int RunCommand(const TCommand &command, QTextStream &out, QTextStream &err);

} // namespace vel::sheet
