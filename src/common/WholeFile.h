#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to path through a temporary file that replaces whatever was at path only once
// every byte is on the disk, so a failure (a full disk, a folder that cannot be written)
// never leaves a truncated file in its place. On failure returns false and says why in reason.
bool writeWholeFile(const QByteArray &bytes, const QString &path, QString &reason);
