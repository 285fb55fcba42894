/*
 * Turns error numbers into German sentence fragments, with one switch over errno values as the
 * common source of wording. SQLite results pass through the same switch where a code has an errno
 * counterpart or the system supplied a number; the others get texts about the database file. No
 * state is kept, and the disk is consulted only to tell apart the two meanings of ENOENT.
 */
#include "platform/failreason.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace vel {

namespace {

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// SQLite's primary result codes (the low byte of an extended one) that a reason tells apart.
constexpr int kPerm = 3, kBusy = 5, kLocked = 6, kReadOnly = 8, kCorrupt = 11, kFull = 13,
              kCantOpen = 14, kNotADb = 26;

} // namespace

// `error` is passed in rather than read from errno, so the caller must save it before another call
// can change it.
QString SystemReason(int error, const QString &folder, const QString &file)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("die Platte ist voll");
    case EDQUOT: return QStringLiteral("der erlaubte Speicherplatz ist aufgebraucht");
    case EACCES:
    case EPERM:
        // Without a folder the file itself is at fault: one that exists read-only, a device.
        if (folder.isEmpty())
            return QStringLiteral("keine Schreibrechte für die Datei %1").arg(Native(file));
        return QStringLiteral("keine Schreibrechte im Ordner %1").arg(Native(folder));
    case ENOENT:
        // A folder that is there and still says "no such file" takes no new files (/proc, /sys).
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QStringLiteral("im Ordner %1 lassen sich keine Dateien anlegen").arg(Native(folder));
        // An empty `folder` ends here too, without a look at the disk.
        return QStringLiteral("der Ordner fehlt");
    case EROFS: return QStringLiteral("das Dateisystem ist nur lesbar");
    case ENAMETOOLONG: return QStringLiteral("der Dateiname ist zu lang");
    case EISDIR: return QStringLiteral("%1 ist ein Ordner").arg(Native(file));
    case ENOTDIR: return QStringLiteral("ein Teil des Pfads %1 ist kein Ordner").arg(Native(folder));
    case EAGAIN:
    case EBUSY:
    case ETXTBSY: return QStringLiteral("die Datei ist gesperrt");
    case EIO: return QStringLiteral("der Datenträger meldet einen Lesefehler oder Schreibfehler");
    case EFBIG: return QStringLiteral("die Datei ist zu groß für diesen Datenträger");
    case EMFILE:
    case ENFILE: return QStringLiteral("zu viele Dateien sind gleichzeitig geöffnet");
    case ENOMEM: return QStringLiteral("der Arbeitsspeicher reicht nicht");
    case EPIPE: return QStringLiteral("das empfangende Programm hat die Ausgabe geschlossen");
    case EBADF: return QStringLiteral("die Ausgabe ist geschlossen");
    case ENXIO:
    case ENODEV: return QStringLiteral("das Ziel ist kein beschreibbares Gerät");
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ESTALE:
    case ENOLINK: return QStringLiteral("das Netzlaufwerk antwortet nicht");
    case ELOOP: return QStringLiteral("der Pfad %1 enthält eine Schleife symbolischer Verknüpfungen").arg(Native(folder));
    case EEXIST: return QStringLiteral("die Datei %1 besteht schon").arg(Native(file));
    default: break;
    }
    // Keeps the number, so that a report of an unlisted error can still be traced.
    return QStringLiteral("Fehler %1").arg(error);
}

// Works in three steps: codes that settle the reason by themselves, then the system's number, then
// the codes that say little without one.
QString SqliteReason(int code, int systemError, const QString &folder, const QString &file)
{
    // Extended codes carry detail above the low byte: 2570 is 10 · 256 + 10, so primary is 10.
    // Neither switch lists 10, so the system's number decides, or "Fehler 2570" if that is 0.
    const int primary = code & 0xff;
    // These cases come before systemError is looked at, so a damaged database is reported as
    // damaged even when an errno such as EACCES accompanies it.
    switch (primary) {
    case kFull: return SystemReason(ENOSPC, folder, file);
    case kBusy:
    case kLocked: return SystemReason(EBUSY, folder, file);
    case kCorrupt:
    case kNotADb: return QStringLiteral("die Datei %1 ist beschädigt").arg(Native(file));
    default: break;
    }
    // Where the system said why (no rights, no room, a read-only mount), that is the reason.
    if (systemError != 0)
        return SystemReason(systemError, folder, file);
    // Reached only when systemError is 0. With no errno to point at the folder, these texts name
    // the file.
    switch (primary) {
    case kReadOnly: return QStringLiteral("keine Schreibrechte für die Datei %1").arg(Native(file));
    case kPerm: return QStringLiteral("keine Schreibrechte für die Datei %1").arg(Native(file));
    case kCantOpen: return QStringLiteral("die Datei %1 kann nicht geöffnet werden").arg(Native(file));
    default: break;
    }
    // Reports the whole extended code, since the low byte alone would lose the detail.
    return QStringLiteral("Fehler %1").arg(code);
}

} // namespace vel
