#include "platform/wholefile.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vel {

bool WriteFileWhole(const QString &path, const QByteArray &bytes, int *error)
{
    static QAtomicInteger<quint64> made;
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".neu-" + QByteArray::number(QCoreApplication::applicationPid()) + '-'
                               + QByteArray::number(made.fetchAndAddRelaxed(1));
    const auto fail = [&](int fd) {
        const int saved = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        if (error)
            *error = saved;
        return false;
    };
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error)
            *error = errno;
        return false;
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return fail(fd);
        }
        done += n;
    }
    if (::fsync(fd) != 0)
        return fail(fd);
    if (::close(fd) != 0)
        return fail(-1);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(-1);
    // The new name made lasting too.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace vel
