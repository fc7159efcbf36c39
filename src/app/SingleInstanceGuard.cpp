#include "SingleInstanceGuard.h"

#include <QDir>
#include <QStandardPaths>

SingleInstanceGuard::SingleInstanceGuard(const QString &name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    m_path = QDir(folder).filePath(name + QStringLiteral(".lock"));
}

SingleInstanceGuard::~SingleInstanceGuard() { release(); }

bool SingleInstanceGuard::anotherCopyIsRunning()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_lock = std::make_unique<QLockFile>(m_path);
    // A running copy may hold the lock for days: never judge a lock stale by its age, only
    // by whether the process that wrote it is still alive.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return false;
    const bool held = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    return held;
}

void SingleInstanceGuard::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}
