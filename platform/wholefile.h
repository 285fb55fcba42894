#pragma once
// Writing a file whole or not at all, with the system's error number kept for the reason the
// user reads (platform/failreason.h): QSaveFile tells its errors only as English text.
#include <QByteArray>
#include <QString>

namespace vel {

// Writes `bytes` to a new file beside `path`, syncs it and renames it over `path`, so that a
// failure at any point (a full disk, a kill) leaves the old file as it was and no new one. The
// new file gets the permissions a newly made file gets (0666 less the umask). On failure returns
// false and sets *error to the errno of the step that failed.
bool WriteFileWhole(const QString &path, const QByteArray &bytes, int *error);

} // namespace vel
