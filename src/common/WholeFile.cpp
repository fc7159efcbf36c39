#include "WholeFile.h"

#include <QSaveFile>

bool writeWholeFile(const QByteArray &bytes, const QString &path, QString &reason)
{
    QSaveFile file(path);
    // Unbuffered, so that every write reaches the disk here: a buffered rest would only be
    // written inside commit(), which does not report it failing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = file.errorString();
        return false;
    }
    // A full disk takes part of a write without an error; only the next write names the cause.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            reason = file.errorString();
            file.cancelWriting();
            return false;
        }
        written += n;
    }
    // The old file is replaced only here, once every byte has been written.
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}
