// The single-instance guard: which lock keeps a second copy out, which lock is taken over,
// and where the lock lives when there is no runtime folder.
//
// A live holder is a real second process: this test program started again with
// LOTUSWHEEL_TEST_HOLD set, which takes the lock, says "held" or "refused" on its standard
// output and keeps whatever it took until its standard input closes.

#include "Files.h"
#include "app/SingleInstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString lockName = QStringLiteral("lotuswheel-test");

// The child's side: take the lock as this program does ("guard") or as an earlier version
// did, with a bare QLockFile ("qlockfile"), and hold it until told to stop. "guard, then a
// browser" also starts a long-lived program, as opening a web page does, and gives its pid.
int holdLock(int argc, char *argv[], const QByteArray &how)
{
    QCoreApplication app(argc, argv);
    SingleInstanceGuard guard(lockName);
    QLockFile earlier(guard.lockFilePath());
    earlier.setStaleLockTime(0);
    const bool held = how == "qlockfile" ? earlier.tryLock(0) : !guard.anotherCopyIsRunning();
    std::fputs(held ? "held\n" : "refused\n", stdout);
    if (how == "guard, then a browser") {
        qint64 browser = 0;
        QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("60")}, {}, &browser);
        std::printf("%lld\n", browser);
    }
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}

class Copy final
{
public:
    explicit Copy(const char *how)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOTUSWHEEL_TEST_HOLD"), QString::fromLatin1(how));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Copy()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    void crash()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QByteArray answer()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        return m_process.readLine().trimmed();
    }

private:
    QProcess m_process;
};

QByteArray staleContent(const QByteArray &pid, const QByteArray &program, const QByteArray &host)
{
    return pid + "\n" + program + "\n" + host + "\n";
}

QByteArray deadPid()
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    gone.waitForStarted();
    const qint64 pid = gone.processId();
    gone.waitForFinished();
    return QByteArray::number(pid);
}

bool makeOld(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                            QFileDevice::FileModificationTime);
}

uint permissionBits(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}
} // namespace

class GuardTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void secondLockIsRefusedUntilTheFirstLetsGo();
    void lockWithNoLiveHolderIsTakenOver_data();
    void lockWithNoLiveHolderIsTakenOver();
    void lockOfALiveCopyHolds_data();
    void lockOfALiveCopyHolds();
    void copiesStartedTogetherOnAStaleLockLeaveOne();
    void lockEndsWithItsCopyNotWithProgramsItStarted();

    void withoutRuntimeFolderAFolderOfItsOwn();
    void unsafeOwnFolderIsNotUsed_data();
    void unsafeOwnFolderIsNotUsed();

private:
    QString ownFolder() const
    {
        return QDir(m_temp).filePath(lockName + QLatin1Char('-') + QString::number(::geteuid()));
    }
    void takeAwayTheRuntimeFolders();

    // Taken before any test points TMPDIR elsewhere.
    const QString m_systemTemp = QDir::tempPath();
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_runtime;
    QString m_temp;
};

void GuardTest::init()
{
    m_root = std::make_unique<QTemporaryDir>(m_systemTemp + QStringLiteral("/tst_guard-XXXXXX"));
    QVERIFY(m_root->isValid());
    m_runtime = m_root->filePath(QStringLiteral("runtime"));
    m_temp = m_root->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir().mkdir(m_temp));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
    qputenv("TMPDIR", QFile::encodeName(m_temp));
}

// Neither $XDG_RUNTIME_DIR nor Qt's own fallback under the temporary folder can be used.
void GuardTest::takeAwayTheRuntimeFolders()
{
    const QString qtFallback = QDir(m_temp).filePath(
        QStringLiteral("runtime-") + QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
    QVERIFY(writeFile(qtFallback, {}));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(qtFallback) + "/below");
}

void GuardTest::secondLockIsRefusedUntilTheFirstLetsGo()
{
    // Two guards in one process open the file separately, and flock locks of separate opens
    // conflict just as between processes.
    SingleInstanceGuard first(lockName);
    QVERIFY(!first.anotherCopyIsRunning());
    QCOMPARE(first.lockFilePath(), QDir(m_runtime).filePath(lockName + QStringLiteral(".lock")));
    QVERIFY(QFile::exists(first.lockFilePath()));
    SingleInstanceGuard second(lockName);
    QVERIFY(second.anotherCopyIsRunning());
    first.release();
    QVERIFY(!QFile::exists(first.lockFilePath()));
    QVERIFY(!second.anotherCopyIsRunning());
}

void GuardTest::lockWithNoLiveHolderIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("old");
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray ownPid = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray ownName =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    // Left by a crash between creating the file and writing it.
    QTest::newRow("empty") << QByteArray() << false;
    // Left half-written by a power loss.
    QTest::newRow("garbage") << QByteArray("\0\xff\x13\n\xfe\xfe", 6) << false;
    QTest::newRow("dead pid") << staleContent(deadPid(), "lotuswheel", host) << false;
    // A home folder shared with another machine, or a renamed machine.
    QTest::newRow("foreign host") << staleContent(ownPid, ownName, "elsewhere.example.org")
                                  << false;
    // Left before a power loss; after the restart the same pid went to the copy now starting.
    QTest::newRow("days old, own pid") << staleContent(ownPid, ownName, host) << true;
}

void GuardTest::lockWithNoLiveHolderIsTakenOver()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, old);
    SingleInstanceGuard guard(lockName);
    QVERIFY(writeFile(guard.lockFilePath(), content));
    if (old)
        QVERIFY(makeOld(guard.lockFilePath()));
    QVERIFY(!guard.anotherCopyIsRunning());
    SingleInstanceGuard next(lockName);
    QVERIFY2(next.anotherCopyIsRunning(), "the lock was not really taken over");
}

void GuardTest::lockOfALiveCopyHolds_data()
{
    QTest::addColumn<QByteArray>("how");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<bool>("old");
    QTest::newRow("as written") << QByteArray("guard") << false << false;
    // A copy that has run for days: age says nothing about whether it still runs.
    QTest::newRow("days old") << QByteArray("guard") << false << true;
    // Looks like a copy that is just starting and has not written its pid yet.
    QTest::newRow("empty") << QByteArray("guard") << true << false;
    // A copy of an earlier version, still running while the new one starts.
    QTest::newRow("earlier version, days old") << QByteArray("qlockfile") << false << true;
}

void GuardTest::lockOfALiveCopyHolds()
{
    QFETCH(QByteArray, how);
    QFETCH(bool, emptied);
    QFETCH(bool, old);
    Copy running(how.constData());
    QCOMPARE(running.answer(), QByteArray("held"));
    SingleInstanceGuard guard(lockName);
    if (emptied)
        QVERIFY(writeFile(guard.lockFilePath(), {}));
    if (old)
        QVERIFY(makeOld(guard.lockFilePath()));
    QVERIFY(guard.anotherCopyIsRunning());
}

void GuardTest::copiesStartedTogetherOnAStaleLockLeaveOne()
{
    const QString lock = QDir(m_runtime).filePath(lockName + QStringLiteral(".lock"));
    for (int round = 0; round < 6; ++round) {
        QVERIFY(writeFile(lock, round % 2 ? QByteArray("\xfe\xff garbage") : QByteArray()));
        std::vector<std::unique_ptr<Copy>> copies;
        for (int i = 0; i < 5; ++i)
            copies.push_back(std::make_unique<Copy>("guard"));
        QByteArrayList answers;
        for (const auto &copy : copies)
            answers << copy->answer();
        QCOMPARE(answers.count("held"), 1);
        QCOMPARE(answers.count("refused"), 4);
    }
}

void GuardTest::lockEndsWithItsCopyNotWithProgramsItStarted()
{
    Copy crashing("guard, then a browser");
    QCOMPARE(crashing.answer(), QByteArray("held"));
    const pid_t browser = crashing.answer().toInt();
    QVERIFY(browser > 0);
    crashing.crash();
    SingleInstanceGuard guard(lockName);
    const bool refused = guard.anotherCopyIsRunning();
    ::kill(browser, SIGKILL);
    QVERIFY2(!refused, "the program started by the crashed copy still holds the lock");
}

void GuardTest::withoutRuntimeFolderAFolderOfItsOwn()
{
    takeAwayTheRuntimeFolders();
    SingleInstanceGuard first(lockName);
    QCOMPARE(first.lockFilePath(), QDir(ownFolder()).filePath(lockName + QStringLiteral(".lock")));
    QCOMPARE(permissionBits(ownFolder()), 0700u);
    QVERIFY(!first.anotherCopyIsRunning());
    SingleInstanceGuard second(lockName);
    QVERIFY(second.anotherCopyIsRunning());
    // Found again, not refused, at the next start.
    first.release();
    SingleInstanceGuard later(lockName);
    QVERIFY(!later.anotherCopyIsRunning());
    QCOMPARE(later.lockFilePath(), first.lockFilePath());
}

void GuardTest::unsafeOwnFolderIsNotUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("owned by another user") << QStringLiteral("owner");
    QTest::newRow("group writable") << QStringLiteral("0770");
    QTest::newRow("world writable") << QStringLiteral("1777");
    QTest::newRow("symlink to a safe folder") << QStringLiteral("symlink");
    QTest::newRow("a file") << QStringLiteral("file");
}

// With no folder it can trust the program runs unguarded rather than keep the user out or
// put its lock where someone else can take it away.
void GuardTest::unsafeOwnFolderIsNotUsed()
{
    QFETCH(QString, kind);
    takeAwayTheRuntimeFolders();
    const QByteArray own = QFile::encodeName(ownFolder());
    if (kind == QLatin1String("owner")) {
        QVERIFY(::mkdir(own.constData(), 0700) == 0);
        if (::chown(own.constData(), getpwnam("nobody")->pw_uid, -1) != 0)
            QSKIP("handing a folder to another user needs root");
    } else if (kind == QLatin1String("symlink")) {
        const QByteArray target = QFile::encodeName(m_root->filePath(QStringLiteral("target")));
        QVERIFY(::mkdir(target.constData(), 0700) == 0);
        QVERIFY(::symlink(target.constData(), own.constData()) == 0);
    } else if (kind == QLatin1String("file")) {
        QVERIFY(writeFile(ownFolder(), "not a folder"));
    } else {
        QVERIFY(::mkdir(own.constData(), 0700) == 0);
        QVERIFY(::chmod(own.constData(), kind.toUInt(nullptr, 8)) == 0);
    }
    SingleInstanceGuard guard(lockName);
    QVERIFY(!guard.anotherCopyIsRunning());
    QCOMPARE(guard.lockFilePath(), QString());
    QVERIFY(!QFile::exists(ownFolder() + QStringLiteral("/") + lockName + QStringLiteral(".lock")));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("LOTUSWHEEL_TEST_HOLD"))
        return holdLock(argc, argv, qgetenv("LOTUSWHEEL_TEST_HOLD"));
    QCoreApplication app(argc, argv);
    GuardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guard.moc"
