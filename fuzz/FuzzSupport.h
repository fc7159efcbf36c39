#pragma once

// What every fuzz target shares: a property check that stops the run with a readable reason,
// and a reader that turns the fuzzer's bytes into decisions.

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken property aborts: libFuzzer then keeps the input as a crash file, exactly as for a
// memory error, so a property violation can never scroll by unnoticed in the log.
#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "\n*** property broken at %s:%d: %s\n", __FILE__, __LINE__,       \
                         #condition);                                                              \
            fuzzDetail(__VA_ARGS__);                                                               \
            std::fflush(stderr);                                                                   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

inline void fuzzDetail() {}

// Text is printed with every character visible, so that a lone surrogate or a control
// character in a reproducer shows up as itself.
inline QString visible(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'\\')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

template <typename... Parts> void fuzzDetail(const Parts &...parts)
{
    QString detail;
    {
        QDebug debug(&detail);
        debug.nospace().noquote();
        ((debug << parts << ' '), ...);
    }
    std::fprintf(stderr, "%s\n", detail.toLocal8Bit().constData());
}

// Qt's own warnings about odd input ("point size <= 0") are expected here by the thousand and
// would slow the run down to the speed of the terminal. Fatal messages still abort.
inline void quietQtWarnings()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "Qt fatal: %s\n", text.toLocal8Bit().constData());
            std::abort();
        }
    });
}

// Hands out the input from the front, so that a seed file reads in the order it was written.
// Past the end it gives zeros: every input, however short, is a complete program for a target.
class ByteReader
{
public:
    ByteReader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_at >= m_size; }
    std::size_t remaining() const { return atEnd() ? 0 : m_size - m_at; }

    std::uint8_t byte() { return atEnd() ? 0 : m_data[m_at++]; }

    std::uint16_t unit16()
    {
        const std::uint16_t high = byte();
        return std::uint16_t(high << 8 | byte());
    }

    std::uint64_t bits64()
    {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = value << 8 | byte();
        return value;
    }

    // The rest of the input, untouched.
    QByteArray rest()
    {
        const QByteArray out = atEnd() ? QByteArray()
                                       : QByteArray(reinterpret_cast<const char *>(m_data + m_at),
                                                    qsizetype(m_size - m_at));
        m_at = m_size;
        return out;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};
