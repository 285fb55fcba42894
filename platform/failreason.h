#pragma once
// Why a file could not be written, in the words a learner reads: German, from the error number
// (errno) or SQLite's extended result code, never the system's English text, and naming the
// folder or the user's own file, never a temporary file beside it. Every message about a file
// that cannot be saved takes its reason from here.
#include <QString>

namespace vel {

// The reason for the system's error number `error` (errno) while writing `file` in `folder`:
// "die Platte ist voll", "keine Schreibrechte im Ordner /home/…", "der Ordner fehlt", ...;
// "Fehler <n>" for a number without a text of its own. No full stop: it ends a sentence of the
// caller's ("… kann nicht gespeichert werden: die Platte ist voll."). An empty `folder` means the
// file itself was refused (EACCES on an existing file or a device, not on its folder). ENOENT
// looks whether `folder` is there: a folder that is there takes no new files (/proc).
QString SystemReason(int error, const QString &folder, const QString &file);

// The reason for SQLite's extended result code `code` (sqlite3_extended_errcode) with the
// system's error number behind it (sqlite3_system_errno; 0 when none): the system's number where
// it tells more, else the code's own; "Fehler <code>" otherwise.
QString SqliteReason(int code, int systemError, const QString &folder, const QString &file);

} // namespace vel
