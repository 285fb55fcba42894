#include "platform/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {

namespace {

QByteArray Local(const QString &path) { return QFile::encodeName(path); }

// Where the pages go: a descriptor, and for a regular file the temporary file beside it that takes
// the file's name once it is whole.
struct TTarget {
    int fd = -1;
    bool own = false; // one of the program's own descriptors: written to, never closed
    QString temp, final;
    QString folder; // the folder named in a reason
    mode_t mode = 0;
};

// `path` with its symbolic links followed, as far as the name the data would land on; or one of
// this process's own descriptors, -1 when not. /dev/stdout is a link to /proc/self/fd/1, itself a
// "link" to wherever standard output goes (a pipe, a terminal, a file the shell opened): such a
// name is written to the descriptor, never replaced by a file of its own.
struct TResolved {
    QString path;
    int descriptor = -1;
};
TResolved Resolve(const QString &path)
{
    static const QRegularExpression descriptorFolder(QStringLiteral("^/proc/(\\d+)(/task/\\d+)?/fd$"));
    QString p = QFileInfo(path).absoluteFilePath();
    for (int step = 0; step < 40; ++step) {
        const QString folder = QFileInfo(p).path();
        char real[PATH_MAX];
        if (realpath(Local(folder).constData(), real)) {
            const QRegularExpressionMatch m = descriptorFolder.match(QFile::decodeName(real));
            bool number = false;
            const int descriptor = QFileInfo(p).fileName().toInt(&number);
            if (m.hasMatch() && m.captured(1).toLongLong() == getpid() && number && descriptor >= 0)
                return {p, descriptor};
        }
        struct stat st {};
        if (lstat(Local(p).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = readlink(Local(p).constData(), link.data(), std::size_t(link.size()));
        if (n < 0)
            break;
        link.truncate(n);
        const QString target = QFile::decodeName(link);
        p = QDir::cleanPath(QDir::isAbsolutePath(target) ? target : folder + QLatin1Char('/') + target);
    }
    return {p, -1};
}

// The process's umask, read without setting it (umask() sets it, for every thread at once).
mode_t FileCreationMask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            bool octal = false;
            const uint mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&octal, 8) : 0;
            if (octal)
                return mode_t(mask);
        }
    }
    return 022;
}

// Opens what `path` names; the error number on failure.
int Open(const QString &path, TTarget *target)
{
    const TResolved resolved = path == QLatin1String("-") ? TResolved{path, STDOUT_FILENO} : Resolve(path);
    if (resolved.descriptor >= 0) {
        target->fd = resolved.descriptor;
        target->own = true;
        return 0;
    }
    target->final = resolved.path;
    target->folder = QFileInfo(resolved.path).path();
    struct stat st {};
    const bool exists = stat(Local(resolved.path).constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists && S_ISDIR(st.st_mode))
        return EISDIR;
    if (exists && !S_ISREG(st.st_mode)) {
        // A pipe or a device: nothing can be renamed over it, so the pages go straight in.
        target->final.clear();
        target->folder.clear();
        target->fd = open(Local(resolved.path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        return target->fd < 0 ? errno : 0;
    }
    if (exists && access(Local(resolved.path).constData(), W_OK) != 0) {
        const int error = errno;
        target->folder.clear(); // the file refused, not its folder
        return error;
    }
    // A short name of its own, so that a long file name still leaves room for it.
    QByteArray name = Local(target->folder + QStringLiteral("/.velora-XXXXXX"));
    target->fd = mkostemp(name.data(), O_CLOEXEC);
    if (target->fd < 0)
        return errno;
    target->temp = QFile::decodeName(name);
    // The permissions the file has, or a new file's (mkostemp makes it 0600).
    const mode_t mode = exists ? st.st_mode & 07777 : 0666 & ~FileCreationMask();
    if (fchmod(target->fd, mode) != 0)
        return errno;
    return 0;
}

// Writes all of `data`; the error number on failure, a write cut short included.
int WriteAll(int fd, const QByteArray &data)
{
    const char *at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = write(fd, at, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        at += n;
        left -= n;
    }
    return 0;
}

// Makes a regular file's temporary file the file: on disk, then under its name.
int Commit(TTarget &target)
{
    if (fsync(target.fd) != 0)
        return errno;
    const int fd = target.fd;
    target.fd = -1;
    if (close(fd) != 0)
        return errno;
    if (rename(Local(target.temp).constData(), Local(target.final).constData()) != 0)
        return errno;
    target.temp.clear();
    // The new name on disk too; a folder that cannot be synced still holds the file.
    const int folder = open(Local(target.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return 0;
}

// Lets go of the target, removing a temporary file left.
void Release(TTarget &target)
{
    if (target.fd >= 0 && !target.own)
        close(target.fd);
    target.fd = -1;
    if (!target.temp.isEmpty())
        unlink(Local(target.temp).constData());
    target.temp.clear();
}

} // namespace

int OwnDescriptor(const QString &path)
{
    return path == QLatin1String("-") ? STDOUT_FILENO : Resolve(path).descriptor;
}

int WriteWhole(const QString &path, const QByteArray &bytes, QString *folder)
{
    TTarget target;
    const auto failed = [&](int errorNumber) {
        if (folder)
            *folder = target.folder;
        Release(target);
        return errorNumber;
    };
    if (const int opened = Open(path, &target))
        return failed(opened);
    if (const int written = WriteAll(target.fd, bytes))
        return failed(written);
    if (!target.temp.isEmpty()) {
        if (const int committed = Commit(target))
            return failed(committed);
    } else if (!target.own) {
        const int fd = target.fd;
        target.fd = -1;
        if (close(fd) != 0)
            return failed(errno);
    }
    Release(target);
    return 0;
}

} // namespace vel
