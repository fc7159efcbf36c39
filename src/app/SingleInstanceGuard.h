#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Tells whether another copy of the program is running, by a lock file in the per-user
// runtime folder. The lock is held from the check until release() or the end of the process.
class SingleInstanceGuard final
{
public:
    explicit SingleInstanceGuard(const QString &name);
    ~SingleInstanceGuard();
    Q_DISABLE_COPY_MOVE(SingleInstanceGuard)

    // True only when a live copy holds the lock. A lock left by a copy that died is taken
    // over; a folder that cannot be created or written lets this copy run unguarded.
    bool anotherCopyIsRunning();
    void release();

    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
