#pragma once
// Writing a file whole or not at all, with the system's error number kept for the reason the
// user reads (platform/failreason.h), where QSaveFile tells its errors only as English text: the
// bytes go to a temporary file beside the target, which takes the target's name only once every
// byte is on disk, so that a failure leaves neither a half-written file nor a damaged old one.
// What is not a regular file (a pipe, a device, standard output) cannot be replaced: the bytes
// are written straight into it.
#include <QByteArray>
#include <QString>

namespace vel {

// Writes `bytes` to what `path` names: "-" is standard output, and a name for one of the
// program's own descriptors (/dev/stdout, /dev/fd/N) is that descriptor. A regular file keeps its
// permissions; a new one gets a new file's (0666 less the umask). Returns 0, or the error number
// of the step that failed; then `folder` is the folder a reason names (empty where the file
// itself refused). A closed pipe is EPIPE only where SIGPIPE is ignored; else the signal ends the
// program.
int WriteWhole(const QString &path, const QByteArray &bytes, QString *folder);

// The program's own descriptor that `path` names: 1 for "-" and /dev/stdout, N for /dev/fd/N or
// /proc/self/fd/N; -1 for any other name.
int OwnDescriptor(const QString &path);

} // namespace vel
