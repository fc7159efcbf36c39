#include "SingleInstanceGuard.h"

#include <QDir>
#include <QStandardPaths>

SingleInstanceGuard::SingleInstanceGuard(const QString &name)
{
    // With no usable runtime folder Qt answers with an empty path; the lock must not land in
    // the current folder then.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        m_path = QDir(folder).filePath(name + QStringLiteral(".lock"));
}

SingleInstanceGuard::~SingleInstanceGuard() { release(); }

bool SingleInstanceGuard::anotherCopyIsRunning()
{
    if (m_path.isEmpty())
        return false; // nowhere to keep a lock: this copy runs unguarded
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
