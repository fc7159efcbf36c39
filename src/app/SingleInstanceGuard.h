#pragma once

#include <QString>

// Tells whether another copy of the program is running, by a lock file in the per-user
// runtime folder (or, failing that, in a folder of its own under the temporary folder).
// The lock is an flock on that file, held from the check until release() or the end of the
// process; the file's content and age are only for people to read.
class SingleInstanceGuard final
{
public:
    explicit SingleInstanceGuard(const QString &name);
    ~SingleInstanceGuard();
    Q_DISABLE_COPY_MOVE(SingleInstanceGuard)

    // True only when a live copy holds the lock. A lock file that no live copy holds, whatever
    // it contains and however old, is taken over; with no folder to keep the lock in, or a
    // lock file that cannot be opened, this copy runs unguarded.
    bool anotherCopyIsRunning();
    void release();

    // Empty when there is no folder to keep the lock in.
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};
