#include "SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder under the shared temporary folder is only fit for the lock when it is a real folder
// of this user that nobody else can write into: anyone else could otherwise remove the lock
// or plant one that keeps the user out.
bool isPrivateFolder(const QByteArray &folder)
{
    struct stat info = {};
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString lockFolder(const QString &name)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    // Qt answers with an empty path when neither $XDG_RUNTIME_DIR nor its own fallback can be
    // used; running unguarded then would let two copies run side by side.
    const QString temp = QDir::tempPath();
    if (!QDir::isAbsolutePath(temp))
        return {};
    const QString own = QDir(temp).filePath(name + QLatin1Char('-') + QString::number(::geteuid()));
    const QByteArray encoded = QFile::encodeName(own);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(encoded) ? own : QString();
}

bool isSameFile(int fd, const QByteArray &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &name)
{
    const QString folder = lockFolder(name);
    if (!folder.isEmpty())
        m_path = QDir(folder).filePath(name + QStringLiteral(".lock"));
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

bool SingleInstanceGuard::anotherCopyIsRunning()
{
    if (m_path.isEmpty() || m_fd >= 0)
        return false;
    const QByteArray path = QFile::encodeName(m_path);
    // The lock is judged by its flock alone, never by the file's content or age: the kernel
    // drops an flock when its holder ends, however it ends, so a file left by a crash or a
    // power loss is free and simply used again, while a copy that is just starting holds a
    // still empty file, and the pid in a days-old file may by now belong to any process.
    // No one but the holder ever removes the file, so a copy never deletes a live lock.
    for (;;) {
        // Close-on-exec: a program started from here (a web browser) must not inherit the
        // lock and keep holding it after this copy has ended.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false; // cannot tell: better two copies than none
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return held;
        }
        // A holder removes the file before letting go; if it did so between open() and
        // flock(), this lock is on a file nobody else will find, so try the path again.
        if (isSameFile(fd, path)) {
            m_fd = fd;
            break;
        }
        ::close(fd);
    }
    // Who holds it, for a person looking; failing to write it changes nothing.
    QFile file;
    if (file.open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) && file.resize(0))
        file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                   QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                   QSysInfo::machineHostName().toUtf8() + '\n');
    return false;
}

void SingleInstanceGuard::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held (and only while the path still names it): a copy that opened it
    // meanwhile gets its flock only after that, finds the file gone from the path and tries
    // again, instead of running on a lock that no later copy can see.
    const QByteArray path = QFile::encodeName(m_path);
    if (isSameFile(m_fd, path))
        ::unlink(path.constData());
    ::close(m_fd);
    m_fd = -1;
}
