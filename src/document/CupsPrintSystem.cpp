#include "CupsPrintSystem.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSizeF>
#include <sys/socket.h>
#include <type_traits>

namespace {
// The few parts of libcups.so.2's interface used here, declared by hand so that building needs
// no CUPS headers; they are part of the library's stable binary interface.
using Http = void;         // http_t, only ever handed back to the library
using DestInfo = void;     // cups_dinfo_t, likewise
using IppAttribute = void; // ipp_attribute_t, likewise
struct CupsSize            // cups_size_t: lengths in hundredths of a millimetre
{
    char media[128];
    int width;
    int length;
    int bottom;
    int left;
    int right;
    int top;
};
using TimeoutCallback = int (*)(Http *http, void *data); // http_timeout_cb_t

// ipp_status_t values that get an answer of their own.
constexpr int IppNotFound = 0x0406;
constexpr int IppServiceUnavailable = 0x0503;
constexpr int IppNotAcceptingJobs = 0x0506;

// A service that has not answered the first question (which printer is the default) within
// this time counts as unreachable, so that the user hears of it within five seconds whatever
// the service does.
constexpr int AnswerTimeoutMs = 4000;
// A service that has just answered may take longer to take a whole job.
constexpr int JobTimeoutMs = 30000;
// How often a wait for the service looks at the time left.
constexpr double WaitSliceSeconds = 0.25;
} // namespace

struct CupsPrintSystem::Dest // cups_dest_t
{
    char *name;
    char *instance;
    int isDefault;
    int optionCount;
    void *options;
};

struct CupsPrintSystem::Api
{
    void (*cupsSetServer)(const char *server);
    const char *(*cupsServer)();
    int (*ippPort)();
    int (*cupsEncryption)();
    Http *(*httpConnect2)(const char *host, int port, void *addresses, int family, int encryption,
                          int blocking, int msec, int *cancel);
    void (*httpClose)(Http *http);
    void (*httpSetTimeout)(Http *http, double timeout, TimeoutCallback callback, void *data);
    Dest *(*cupsGetNamedDest)(Http *http, const char *name, const char *instance);
    void (*cupsFreeDests)(int count, Dest *dests);
    DestInfo *(*cupsCopyDestInfo)(Http *http, Dest *dest);
    void (*cupsFreeDestInfo)(DestInfo *info);
    IppAttribute *(*cupsFindDestDefault)(Http *http, Dest *dest, DestInfo *info,
                                         const char *option);
    const char *(*ippGetString)(IppAttribute *attribute, int element, const char **language);
    int (*cupsGetDestMediaByName)(Http *http, Dest *dest, DestInfo *info, const char *media,
                                  unsigned flags, CupsSize *size);
    int (*cupsPrintFile2)(Http *http, const char *name, const char *file, const char *title,
                          int optionCount, void *options);
    int (*cupsLastError)();
    const char *(*cupsLastErrorString)();

    QString lastErrorString() const { return QString::fromUtf8(cupsLastErrorString()); }
};

// One connection to the print server, closed when it goes. Everything asked over it gives up
// once its time is over: the connection itself, and every wait for an answer.
class CupsPrintSystem::Connection final
{
public:
    Connection(const Api &api, int timeoutMs) : m_api(api), m_deadline(timeoutMs)
    {
        // The library remembers the server it first used; forgetting it here makes it read the
        // environment and the client settings again.
        m_api.cupsSetServer(nullptr);
        m_http =
            m_api.httpConnect2(m_api.cupsServer(), m_api.ippPort(), nullptr, AF_UNSPEC,
                               m_api.cupsEncryption(), 1, int(m_deadline.remainingTime()), nullptr);
        if (m_http)
            m_api.httpSetTimeout(m_http, WaitSliceSeconds, &Connection::keepWaiting, this);
    }
    ~Connection()
    {
        if (m_http)
            m_api.httpClose(m_http);
        // Forgotten again, so that the next user of the library in this process (Qt's own
        // printing among them) does not keep the server read here after the settings change.
        m_api.cupsSetServer(nullptr);
    }
    Q_DISABLE_COPY_MOVE(Connection)

    Http *http() const { return m_http; }
    // True once a wait was given up because the service did not answer in time.
    bool timedOut() const { return m_timedOut; }

private:
    static int keepWaiting(Http *, void *data)
    {
        auto *connection = static_cast<Connection *>(data);
        connection->m_timedOut = connection->m_deadline.hasExpired();
        return connection->m_timedOut ? 0 : 1;
    }

    const Api &m_api;
    const QDeadlineTimer m_deadline;
    Http *m_http = nullptr;
    bool m_timedOut = false;
};

CupsPrintSystem::CupsPrintSystem() : m_library(QStringLiteral("cups"), 2) {}

CupsPrintSystem::~CupsPrintSystem() = default;

bool CupsPrintSystem::load(Answer &answer)
{
    if (m_api)
        return true;
    answer.status = Status::Unavailable;
    if (!m_library.load()) {
        answer.detail = m_library.errorString();
        return false;
    }
    auto api = std::make_unique<Api>();
    const auto resolve = [this, &answer](auto &function, const char *name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(m_library.resolve(name));
        if (!function)
            answer.detail = m_library.errorString();
        return function != nullptr;
    };
    const bool complete =
        resolve(api->cupsSetServer, "cupsSetServer") && resolve(api->cupsServer, "cupsServer") &&
        resolve(api->ippPort, "ippPort") && resolve(api->cupsEncryption, "cupsEncryption") &&
        resolve(api->httpConnect2, "httpConnect2") && resolve(api->httpClose, "httpClose") &&
        resolve(api->httpSetTimeout, "httpSetTimeout") &&
        resolve(api->cupsCopyDestInfo, "cupsCopyDestInfo") &&
        resolve(api->cupsFreeDestInfo, "cupsFreeDestInfo") &&
        resolve(api->cupsFindDestDefault, "cupsFindDestDefault") &&
        resolve(api->ippGetString, "ippGetString") &&
        resolve(api->cupsGetDestMediaByName, "cupsGetDestMediaByName") &&
        resolve(api->cupsGetNamedDest, "cupsGetNamedDest") &&
        resolve(api->cupsFreeDests, "cupsFreeDests") &&
        resolve(api->cupsPrintFile2, "cupsPrintFile2") &&
        resolve(api->cupsLastError, "cupsLastError") &&
        resolve(api->cupsLastErrorString, "cupsLastErrorString");
    if (!complete)
        return false;
    m_api = std::move(api);
    answer.status = Status::Accepted;
    return true;
}

PrintSystem::Answer CupsPrintSystem::defaultPrinter()
{
    Answer answer;
    if (!load(answer))
        return answer;
    const Connection connection(*m_api, AnswerTimeoutMs);
    if (!connection.http()) {
        answer.status = Status::Unreachable;
        return answer;
    }
    // The same default every CUPS program prints on: PRINTER or LPDEST, then the user's and
    // the system's chosen default.
    Dest *dest = m_api->cupsGetNamedDest(connection.http(), nullptr, nullptr);
    if (!dest) {
        // Any answer but "none" means the service gave no usable answer.
        answer.status = m_api->cupsLastError() == IppNotFound && !connection.timedOut()
                            ? Status::NoDefaultPrinter
                            : Status::Unreachable;
        answer.detail = m_api->lastErrorString();
        return answer;
    }
    answer.printer = QString::fromUtf8(dest->name);
    answer.paper = defaultPaper(connection, dest);
    m_api->cupsFreeDests(1, dest);
    if (connection.timedOut()) {
        answer.status = Status::Unreachable;
        answer.detail = m_api->lastErrorString();
    }
    return answer;
}

QPageLayout CupsPrintSystem::defaultPaper(const Connection &connection, Dest *dest)
{
    // Without an answer the document goes on the locale's paper; the printer fits it.
    DestInfo *info = m_api->cupsCopyDestInfo(connection.http(), dest);
    if (!info)
        return {};
    // The printer's own default (its "media-default"), not the library's guess from the locale.
    const IppAttribute *media = m_api->cupsFindDestDefault(connection.http(), dest, info, "media");
    const char *name =
        media ? m_api->ippGetString(const_cast<IppAttribute *>(media), 0, nullptr) : nullptr;
    CupsSize size{};
    const bool found =
        name && m_api->cupsGetDestMediaByName(connection.http(), dest, info, name, 0, &size) &&
        size.width > 0 && size.length > 0;
    m_api->cupsFreeDestInfo(info);
    if (!found)
        return {};
    const auto mm = [](int hundredths) { return hundredths / 100.0; };
    return QPageLayout(QPageSize(QSizeF(mm(size.width), mm(size.length)), QPageSize::Millimeter),
                       QPageLayout::Portrait,
                       QMarginsF(mm(size.left), mm(size.top), mm(size.right), mm(size.bottom)),
                       QPageLayout::Millimeter);
}

PrintSystem::Answer CupsPrintSystem::printPdf(const QString &printer, const QString &file,
                                              const QString &title)
{
    Answer answer;
    answer.printer = printer;
    if (!load(answer))
        return answer;
    const Connection connection(*m_api, JobTimeoutMs);
    if (!connection.http()) {
        answer.status = Status::Unreachable;
        return answer;
    }
    answer.job = m_api->cupsPrintFile2(connection.http(), printer.toUtf8().constData(),
                                       QFile::encodeName(file).constData(),
                                       title.toUtf8().constData(), 0, nullptr);
    if (answer.job > 0)
        return answer;
    answer.job = 0;
    answer.detail = m_api->lastErrorString();
    if (connection.timedOut()) {
        answer.status = Status::Unreachable;
        return answer;
    }
    switch (m_api->cupsLastError()) {
    case IppNotAcceptingJobs:
        answer.status = Status::NotAcceptingJobs;
        break;
    case IppServiceUnavailable:
        answer.status = Status::Unreachable;
        break;
    default:
        answer.status = Status::Refused;
        break;
    }
    return answer;
}
