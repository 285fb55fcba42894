// Preloaded into a test (LD_PRELOAD): refuses every shared mapping of a file whose name ends in
// "-shm", as a FUSE mount with direct_io does, so that WAL's shared memory cannot work while
// everything else does.
#include <dlfcn.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

bool IsShm(int fd)
{
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n < 4)
        return false;
    target[n] = '\0';
    return std::strcmp(target + n - 4, "-shm") == 0;
}

using TMmap = void *(*)(void *, size_t, int, int, int, off_t);

} // namespace

extern "C" {

void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    static const auto real = reinterpret_cast<TMmap>(::dlsym(RTLD_NEXT, "mmap"));
    if (fd >= 0 && (flags & MAP_SHARED) && IsShm(fd)) {
        errno = ENODEV;
        return MAP_FAILED;
    }
    return real(addr, length, prot, flags, fd, offset);
}

void *mmap64(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    return mmap(addr, length, prot, flags, fd, offset);
}

} // extern "C"
