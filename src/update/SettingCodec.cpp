#include "SettingCodec.h"

namespace {
constexpr int settingShift = 85;

QString shifted(const QString &text, int offset)
{
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        // The store speaks single-byte codes only; anything beyond Latin-1 has no code to shift.
        if (ch.unicode() > 0xFF)
            continue;
        const int code = ch.unicode() + offset;
        if (code < 0 || code > 0xFF)
            continue;
        result.append(QChar::fromLatin1(char(code)));
    }
    return result;
}
} // namespace

QString EncodeSetting(const QString &text)
{
    return shifted(text, settingShift);
}

QString DecodeSetting(const QString &text)
{
    return shifted(text, -settingShift);
}
