/*
 * Turns the program's arguments into a TCommand and carries it out. CommandFromArguments walks
 * argv, drops Qt's options and stops at an unknown one; if none of the command line's own options
 * occurs, it returns no value. Otherwise ParseCommandLine checks the filtered list and fills in
 * the command. Mistakes travel as a TCommand with the action Fail, so nothing is printed until
 * RunCommand, which writes the text or the PDF and returns the exit code.
 */
#include "velsheet/sheetcommand.h"

#include <QCommandLineParser>
#include <QRandomGenerator>
#include <QTextStream>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/failreason.h"
#include "platform/pdfout.h"
#include "velsheet/sheetpages.h"

namespace vel::sheet {

namespace {

// The names stand without dashes, as QCommandLineParser takes them. The table `own` in
// CommandFromArguments and the text in HelpText repeat them, so a new or renamed option has to be
// changed there too.
const QString cSheet = QStringLiteral("arbeitsblatt"), cReversed = QStringLiteral("umgekehrt"),
              cVariant = QStringLiteral("variante"), cNoKey = QStringLiteral("ohne-loesung"),
              cPaper = QStringLiteral("papier"), cOutput = QStringLiteral("ausgabe");
const QStringList cValueOptions = {cSheet, cVariant, cPaper, cOutput};

// The range of variants is written out in this text, while ParseCommandLine checks against
// cFirstVariant and cLastVariant; the two must be kept in step.
QString HelpText()
{
    return QStringLiteral(
        "Aufruf: velora [OPTIONEN]\n"
        "Ohne Optionen startet das Quiz zu den sechzehn Bundesländern; die Optionen von Qt\n"
        "(-platform, -style, -display, -reverse, ...) gelten für sein Fenster.\n"
        "\n"
        "Ein Arbeitsblatt mit Lösung als PDF schreiben, ohne Fenster:\n"
        "  velora --arbeitsblatt karte|hauptstaedte|flaggen [--umgekehrt] [--variante N]\n"
        "         [--ohne-loesung] [--papier A4|Letter] --ausgabe DATEI.pdf\n"
        "\n"
        "  --arbeitsblatt BLATT  karte: die nummerierte Karte mit einer Tabelle;\n"
        "                        hauptstaedte: die Bundesländer mit Zeilen für ihre Hauptstädte;\n"
        "                        flaggen: die nummerierten Flaggen mit Zeilen für die Bundesländer\n"
        "  --umgekehrt           hauptstaedte umgekehrt: die Hauptstädte gegeben, die Bundesländer gefragt\n"
        "  --variante N          die Reihenfolge, 1 bis 9999; dieselbe Variante gibt dasselbe Blatt\n"
        "                        (ohne die Option wird eine zufällige gewählt und ausgegeben)\n"
        "  --ohne-loesung        ohne die Seite mit der Lösung am Ende\n"
        "  --papier A4|Letter    das Papierformat (A4, wenn nicht angegeben)\n"
        "  --ausgabe DATEI.pdf   die Datei, in die geschrieben wird, ganz oder gar nicht;\n"
        "                        - schreibt in die Standardausgabe (auch /dev/stdout oder eine Pipe)\n"
        "  -h, --help            diese Hilfe\n"
        "  -v, --version         die Version\n"
        "\n"
        "Rückgabewert: 0, wenn das Blatt geschrieben ist; 2 bei falschen Angaben, einer unbekannten\n"
        "Option oder wenn die Datei nicht geschrieben werden kann (auch wenn das empfangende\n"
        "Programm die Ausgabe vorzeitig schließt).\n");
}

// helpHint keeps its default of true, so RunCommand adds the pointer to --help unless the caller
// clears it.
TCommand Fail(const QString &message)
{
    TCommand c;
    c.action = TCommand::TAction::Fail;
    c.message = message;
    return c;
}

TCommand UnknownOption(const QString &option)
{
    TCommand c = Fail(QStringLiteral("Unbekannte Option „%1“. Alle Optionen zeigt velora --help.").arg(option));
    // The message names --help itself; a second hint would only repeat it.
    c.helpHint = false;
    return c;
}

TCommand Just(TCommand::TAction action)
{
    TCommand c;
    c.action = action;
    return c;
}

// The one value of an option given at most once; `error` when it is given twice.
bool SingleValue(const QCommandLineParser &parser, const QString &name, QString *value, QString *error)
{
    // values() returns each occurrence, so `--variante 3 --variante 4` gives two entries and is
    // refused instead of one of them winning silently. An option that is absent gives an empty
    // string, just as an empty value does; where the difference matters, the caller asks isSet.
    const QStringList values = parser.values(name);
    if (values.size() > 1) {
        *error = QStringLiteral("Die Option --%1 ist mehrfach angegeben.").arg(name);
        return false;
    }
    *value = values.value(0);
    return true;
}

} // namespace

TCommand ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // With this mode `-variante` is one long option, not the short options v, a, r and so on. That
    // matches CommandFromArguments, which accepts one dash or two.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The third argument is what makes an option take a value. The descriptions stay empty because
    // the help comes from HelpText, not from the parser.
    parser.addOption({cSheet, {}, QStringLiteral("BLATT")});
    parser.addOption({cReversed, {}});
    parser.addOption({cVariant, {}, QStringLiteral("N")});
    parser.addOption({cNoKey, {}});
    parser.addOption({cPaper, {}, QStringLiteral("FORMAT")});
    parser.addOption({cOutput, {}, QStringLiteral("DATEI")});
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")}, {}});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("version")}, {}});

    // parse(), not process(): that one ends the program with English texts.
    if (!parser.parse(arguments)) {
        // The parser reports names without their dashes, so they are put back: one for a single
        // letter, two for a longer name. CommandFromArguments stops at unknown options itself, so
        // this serves direct callers.
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().first();
            return UnknownOption((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        }
        // A value is missing only when its option is the very last argument, since otherwise the
        // parser takes the next argument as the value, whatever it looks like.
        for (const QString &name : cValueOptions)
            if (arguments.endsWith(QStringLiteral("--") + name))
                return Fail(QStringLiteral("Nach --%1 fehlt der Wert.").arg(name));
        // A switch with something attached, such as `--umgekehrt=ja`. mid(1) leaves out the
        // program's name.
        for (const QString &name : {cReversed, cNoKey, QStringLiteral("help"), QStringLiteral("version")})
            for (const QString &argument : arguments.mid(1))
                if (argument.startsWith(QStringLiteral("--") + name + QLatin1Char('=')))
                    return Fail(QStringLiteral("Die Option --%1 nimmt keinen Wert an.").arg(name));
        // The parser's own text is English.
        return Fail(QStringLiteral("Die Angaben sind unvollständig."));
    }
    // Help and version come before the checks of the values, so `--help --variante abc` still
    // prints the help.
    if (parser.isSet(QStringLiteral("help")))
        return Just(TCommand::TAction::Help);
    if (parser.isSet(QStringLiteral("version")))
        return Just(TCommand::TAction::Version);
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("Unerwartete Angabe „%1“.").arg(parser.positionalArguments().first()));

    QString error, sheetName, variantText, paperText, output;
    // The chain stops at the first option given twice, so `error` holds the message for that one.
    if (!SingleValue(parser, cSheet, &sheetName, &error) || !SingleValue(parser, cVariant, &variantText, &error)
        || !SingleValue(parser, cPaper, &paperText, &error) || !SingleValue(parser, cOutput, &output, &error))
        return Fail(error);
    if (!parser.isSet(cSheet))
        return Fail(QStringLiteral("Die Optionen --umgekehrt, --variante, --ohne-loesung, --papier und --ausgabe "
                                        "gelten nur mit --arbeitsblatt."));

    // The action is Write from here on, but each failing check below returns a fresh Fail command
    // instead, so a half-filled Write command never gets out.
    TCommand command = Just(TCommand::TAction::Write);
    TSheetSpec &spec = command.spec;
    if (sheetName == QLatin1String("karte"))
        spec.sheet = TSheet::Map;
    else if (sheetName == QLatin1String("hauptstaedte"))
        spec.sheet = TSheet::Capitals;
    else if (sheetName == QLatin1String("flaggen"))
        spec.sheet = TSheet::Flags;
    else
        return Fail(QStringLiteral("Unbekanntes Arbeitsblatt „%1“: möglich sind karte, hauptstaedte und flaggen.")
                             .arg(sheetName));
    spec.reversed = parser.isSet(cReversed);
    if (spec.reversed && spec.sheet != TSheet::Capitals)
        return Fail(QStringLiteral("--umgekehrt gilt nur für das Arbeitsblatt hauptstaedte."));

    command.randomVariant = !parser.isSet(cVariant);
    if (command.randomVariant) {
        // bounded() leaves out its upper end; the + 1 lets cLastVariant be drawn too. The number
        // goes into the spec just like a typed one, so giving it with --variante later yields the
        // same order.
        spec.variant = int(QRandomGenerator::global()->bounded(cFirstVariant, cLastVariant + 1));
    } else {
        // `ok` turns false for an empty value, for text such as `12a` and for a number too large
        // for an int; the limits are checked on top of that.
        bool ok = false;
        spec.variant = variantText.toInt(&ok);
        if (!ok || spec.variant < cFirstVariant || spec.variant > cLastVariant)
            return Fail(QStringLiteral("Die Variante muss eine ganze Zahl von %1 bis %2 sein, nicht „%3“.")
                                 .arg(cFirstVariant)
                                 .arg(cLastVariant)
                                 .arg(variantText));
    }

    // Only an absent option means A4: `--papier=` with nothing after it ends in the error below.
    // Case is ignored, so `a4` and `LETTER` are accepted.
    if (!parser.isSet(cPaper) || paperText.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        spec.paper = QPageSize::A4;
    else if (paperText.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        spec.paper = QPageSize::Letter;
    else
        return Fail(QStringLiteral("Unbekanntes Papierformat „%1“: möglich sind A4 und Letter.").arg(paperText));

    // Catches both a missing option and an empty value, as in `--ausgabe=`.
    if (output.isEmpty())
        return Fail(QStringLiteral("Es fehlt --ausgabe DATEI.pdf: wohin das Arbeitsblatt geschrieben wird."));

    command.output = output;
    command.pages = parser.isSet(cNoKey) ? TPages::Sheet : TPages::Both;
    return command;
}

// One pass sorts argv: Qt's options are dropped together with their values, the command line's own
// are kept with theirs, and plain words are kept. `velora -platform offscreen --variante 5` leaves
// velora, --variante and 5 for ParseCommandLine.
std::optional<TCommand> CommandFromArguments(int argc, const char *const *argv)
{
    struct TOption {
        const char *name;
        bool value;  // takes the next argument as its value
        bool equals; // also as "-name=value"
    };
    // QGuiApplication's and QApplication's documented options, and those of the X11 platform;
    // Qt takes them with one dash or two, "=" only where it says so.
    static const TOption qt[] = {
        {"platform", true, false},  {"platformpluginpath", true, false}, {"platformtheme", true, false},
        {"plugin", true, false},    {"qmljsdebugger", true, true},       {"qwindowgeometry", true, false},
        {"qwindowicon", true, false}, {"qwindowtitle", true, false},     {"reverse", false, false},
        {"session", true, false},   {"style", true, true},               {"stylesheet", true, true},
        {"widgetcount", false, false}, {"display", true, false},         {"geometry", true, false},
        {"name", true, false},      {"title", true, false},              {"nograb", false, false},
        {"dograb", false, false}};
    // The command line's own, as QCommandLineParser takes them: one dash or two, "=" for a value.
    // A switch with "=" is its own too: the parser then says it takes no value.
    static const TOption own[] = {{"arbeitsblatt", true, true}, {"umgekehrt", false, true}, {"variante", true, true},
                                  {"ohne-loesung", false, true}, {"papier", true, true},    {"ausgabe", true, true},
                                  {"help", false, true},         {"version", false, true}, {"h", false, true},
                                  {"v", false, true},            {"?", false, true}};
    // Which of `options` `name` (the argument without its dashes) is; whether its value is attached.
    auto find = [](const auto &options, const char *name, bool *attached) -> const TOption * {
        // A matching beginning is not enough. `platformtheme` also begins with `platform`, but a
        // `t` follows where the name should end, so the loop goes on to the longer entry.
        // `style=fusion` finds style and sets `attached`.
        for (const TOption &option : options) {
            const std::size_t n = std::strlen(option.name);
            if (std::strncmp(name, option.name, n) != 0)
                continue;
            // The first n characters matched, so name[n] is at most the terminating zero and can
            // be read.
            if (name[n] == '\0' || (name[n] == '=' && option.equals)) {
                *attached = name[n] == '=';
                return &option;
            }
        }
        return nullptr;
    };

    // The parser takes the first entry for the program's name, so there has to be one even when
    // argc is 0.
    QStringList arguments{argc > 0 ? QString::fromLocal8Bit(argv[0]) : QStringLiteral("velora")};
    bool commandLine = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const QString typed = QString::fromLocal8Bit(arg);
        // An empty argument lands here too. Plain words do not set commandLine, so on their own
        // they still start the quiz.
        if (arg[0] != '-' || arg[1] == '\0') { // a value of its own, "-" (standard output) included
            arguments << typed;
            continue;
        }
        if (!std::strcmp(arg, "--")) { // the rest are no options
            // Starts at the `--` itself, so that the parser sees it as well and takes what follows
            // as positional arguments.
            for (; i < argc; ++i)
                arguments << QString::fromLocal8Bit(argv[i]);
            break;
        }
        const char *name = arg + (arg[1] == '-' ? 2 : 1);
        bool attached = false;
        if (const TOption *option = find(qt, name, &attached)) {
            // ++i steps over a separate value, which is dropped with its option. With nothing left
            // to step over, the result is an error even if no worksheet option was given.
            if (option->value && !attached && ++i >= argc)
                return Fail(QStringLiteral("Nach %1 fehlt der Wert.").arg(typed));
            continue;
        }
        if (const TOption *option = find(own, name, &attached)) {
            commandLine = true;
            arguments << typed;
            // The next argument is taken without a look at its dashes, so `--ausgabe -` keeps its
            // value together with the option. A missing value is left for ParseCommandLine to
            // report.
            if (option->value && !attached && i + 1 < argc)
                arguments << QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        return UnknownOption(typed);
    }
    if (!commandLine)
        return std::nullopt;
    TCommand command = ParseCommandLine(arguments);
    // A closed standard output is said now: once the application runs, its number may be another
    // file's, which the PDF must not go into.
    if (command.action == TCommand::TAction::Write) {
        const int descriptor = OwnDescriptor(command.output);
        // F_GETFD only reads the descriptor's flags: it changes nothing and fails when the number
        // is not open.
        if (descriptor >= 0 && fcntl(descriptor, F_GETFD) < 0) {
            // Saved at once, because the calls that build the message may overwrite errno.
            const int error = errno;
            TCommand closed = Fail(WriteFailure(command.output, SystemReason(error, {}, command.output)));
            // The options were understood, so a pointer to the help would not help here.
            closed.helpHint = false;
            return closed;
        }
    }
    return command;
}

int RunCommand(const TCommand &command, QTextStream &out, QTextStream &err)
{
    switch (command.action) {
    case TCommand::TAction::Help: out << HelpText(); break;
    case TCommand::TAction::Version: out << "velora " << VELORA_VERSION << "\n"; break;
    case TCommand::TAction::Fail:
        err << "velora: " << command.message << "\n";
        if (command.helpHint)
            err << "Hilfe: velora --help\n";
        err.flush();
        return 2;
    case TCommand::TAction::Write: {
        QString error;
        // A failed write returns before the variant is told, so a drawn number is announced only
        // for a sheet that was written.
        if (!WriteSheetPdf(command.output, command.spec, command.pages, &error)) {
            err << "velora: " << error << "\n";
            err.flush();
            return 2;
        }
        // Told beside the PDF, not into it.
        if (command.randomVariant)
            (OwnDescriptor(command.output) == STDOUT_FILENO ? err : out) << "Variante " << command.spec.variant << "\n";
        break;
    }
    }
    // Reached after help, version and a successful write; the failures have returned 2 above.
    out.flush();
    return 0;
}

} // namespace vel::sheet
