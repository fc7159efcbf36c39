// Faults of the machine around the program, each of which must end in a clear outcome that
// loses nothing: a broken settings file or a folder in its place, a runtime folder that cannot
// be created, and a disk that fills up while the result document is being saved. Start-up is
// composed here exactly as main.cpp composes it, with the real guard and the real reminder.

#include "Fakes.h"
#include "FileSizeLimit.h"
#include "Files.h"
#include "app/SingleInstanceGuard.h"
#include "common/WholeFile.h"
#include "document/RtfWriter.h"
#include "document/frmSave.h"
#include "quiz/frmMain.h"
#include "update/ReminderRule.h"
#include "update/SettingCodec.h"
#include "update/UpdateReminder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {
QString settingKey() { return QStringLiteral("Settings/") + EncodeSetting(QStringLiteral("Duration")); }
} // namespace

class FaultsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startUp_brokenSettingsOrRuntime_showsTheSelectionForm_data();
    void startUp_brokenSettingsOrRuntime_showsTheSelectionForm();

    void save_diskFullAtAnyPoint_keepsTheOldFileAndSaysWhy();

private:
    QTemporaryDir m_configHome;
    QTemporaryDir m_runtimeHome;
    int m_run = 0;
};

void FaultsTest::initTestCase()
{
    QVERIFY(m_configHome.isValid() && m_runtimeHome.isValid());
    // Qt reads the configuration home once per process, so it is set before any QSettings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configHome.path()));
}

void FaultsTest::cleanup()
{
    QVERIFY2(ProgramFixture::visibleTopLevels().isEmpty(), "a window leaked out of the test");
}

void FaultsTest::startUp_brokenSettingsOrRuntime_showsTheSelectionForm_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("size"); // bytes of noise in the settings file

    QTest::newRow("settings file is a folder with a file in it") << "folder" << 0;
    // Noise of several sizes, from a stray byte to more than QSettings reads in one go.
    for (int size : {1, 7, 300, 4096, 70000})
        QTest::addRow("settings file is %d random bytes", size) << "noise" << size;
    QTest::newRow("runtime folder cannot be created") << "runtime" << 0;
}

void FaultsTest::startUp_brokenSettingsOrRuntime_showsTheSelectionForm()
{
    QFETCH(QString, fault);
    QFETCH(int, size);
    // Each row keeps a settings file and a runtime folder of its own.
    const QString settingsName = QStringLiteral("faults-%1").arg(++m_run);
    const QString confPath = QDir(m_configHome.path()).filePath(settingsName + QStringLiteral(".conf"));
    QString runtime = QDir(m_runtimeHome.path()).filePath(settingsName);
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QByteArray noise;
    if (fault == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(confPath));
        QVERIFY(writeFile(QDir(confPath).filePath(QStringLiteral("keep.txt")), "the user's"));
    } else if (fault == QLatin1String("noise")) {
        QRandomGenerator bytes{quint32(size)};
        noise.resize(size);
        for (char &byte : noise)
            byte = char(bytes.bounded(256));
        QVERIFY(writeFile(confPath, noise));
    } else {
        // Below a plain file, no folder can be made. Qt then falls back to a folder of its
        // own under the temporary folder, which is kept inside this test.
        QVERIFY(writeFile(QDir(runtime).filePath(QStringLiteral("file")), "in the way"));
        runtime = QDir(runtime).filePath(QStringLiteral("file/below"));
        QVERIFY(QDir().mkpath(m_runtimeHome.filePath(QStringLiteral("temp"))));
        qputenv("TMPDIR", QFile::encodeName(m_runtimeHome.filePath(QStringLiteral("temp"))));
        // Qt says so once for each look-up of the folder.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("error creating runtime directory")));
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    const auto start = [&](ProgramFixture &f, SingleInstanceGuard &guard) {
        UpdateReminder reminder(f.prompts, f.clock, settingsName);
        f.program->StartProgram([&guard] { return guard.anotherCopyIsRunning(); },
                                [&reminder] { reminder.RemindOfUpdate(); });
    };

    // The first start: the selection form, nothing asked, the process still running.
    ProgramFixture f;
    SingleInstanceGuard guard(QStringLiteral("lotuswheel"));
    start(f, guard);
    frmMain *main = f.program->forms().loaded<frmMain>();
    QVERIFY(main && main->isVisible());
    QCOMPARE(f.prompts.calls.size(), 0);
    QCOMPARE(f.endings, 0);
    main->hide();

    if (fault == QLatin1String("folder")) {
        // Nothing in the folder is touched; without a setting, every start is a first start.
        QVERIFY(QFileInfo(confPath).isDir());
        QCOMPARE(entriesOf(confPath), QStringList{QStringLiteral("keep.txt")});
        QCOMPARE(contentOf(QDir(confPath).filePath(QStringLiteral("keep.txt"))), "the user's");
    } else if (fault == QLatin1String("noise")) {
        // The noise gave way to the moment of this start, as on a first run ...
        const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, settingsName);
        const QString stored = DecodeSetting(settings.value(settingKey()).toString());
        QCOMPARE(ReminderRule::parseMoment(stored, QLocale()), f.clock.moment);
        // ... and the reminder keeps its schedule from there: 15 days on, it asks.
        ProgramFixture later;
        later.clock.moment = f.clock.moment.addDays(15);
        later.prompts.answers.enqueue(Prompts::No);
        guard.release();
        SingleInstanceGuard laterGuard(QStringLiteral("lotuswheel"));
        start(later, laterGuard);
        QCOMPARE(later.prompts.calls.size(), 1);
        QCOMPARE(later.prompts.calls[0].style, int(Prompts::InformationYesNo));
        QVERIFY(later.program->forms().loaded<frmMain>()->isVisible());
        later.program->forms().loaded<frmMain>()->hide();
    } else {
        // The fallback folder keeps the rule: a second copy is refused, as it would be with
        // the usual folder, and nothing is left in the current folder.
        QVERIFY(!QFileInfo::exists(runtime));
        QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("lotuswheel.lock"))));
        QVERIFY(guard.lockFilePath().startsWith(m_runtimeHome.filePath(QStringLiteral("temp"))));
        QVERIFY(QFileInfo::exists(guard.lockFilePath()));
        ProgramFixture second;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("error creating runtime directory")));
        SingleInstanceGuard secondGuard(QStringLiteral("lotuswheel"));
        start(second, secondGuard);
        QCOMPARE(second.prompts.calls.size(), 1);
        QCOMPARE(second.prompts.calls[0].text, QStringLiteral("Lotuswheel is already running."));
        QCOMPARE(second.endings, 1);
        QVERIFY(second.program->forms().forms().isEmpty());
        qunsetenv("TMPDIR");
    }
}

void FaultsTest::save_diskFullAtAnyPoint_keepsTheOldFileAndSaysWhy()
{
    // The whole document of a run of all seven chakras, as the result document window
    // composes it.
    ProgramFixture f;
    finishRun(*f.program, f.random, {1, 4, 7, 0, 5, 8, 2});
    const std::unique_ptr<frmSave> form(f.program->form<frmSave>());
    const QTextDocument &document = *form->RTB->document();
    const QByteArray rtf = RtfWriter::toRtf(document);
    QVERIFY(rtf.size() > 1000);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("result.rtf"));
    const QByteArray old = "{\\rtf1 an older result, to be kept whole}";
    const QString full = QString::fromLocal8Bit(std::strerror(EFBIG));

    // The disk fills up after every possible share of the document: before the first byte,
    // within it, one byte short of the end.
    const qsizetype size = rtf.size();
    for (qsizetype room : {qsizetype(0), qsizetype(1), qsizetype(17), size / 3, size / 2,
                           size - 100, size - 1}) {
        QVERIFY(writeFile(path, old));
        QString reason;
        bool saved = true;
        {
            FileSizeLimit limit{rlim_t(room)};
            QVERIFY(limit.isActive());
            saved = writeWholeFile(RtfWriter::toRtf(document), path, reason);
        }
        QVERIFY2(!saved, qPrintable(QStringLiteral("room for %1 of %2 bytes").arg(room).arg(size)));
        QVERIFY2(reason.contains(full), qPrintable(reason));
        QCOMPARE(contentOf(path), old);
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("result.rtf")});
    }

    // With just enough room, the whole document replaces the old one.
    QString reason;
    {
        FileSizeLimit limit{rlim_t(size)};
        QVERIFY(limit.isActive());
        QVERIFY2(writeWholeFile(RtfWriter::toRtf(document), path, reason), qPrintable(reason));
    }
    QCOMPARE(contentOf(path), rtf);
    QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("result.rtf")});
}

QTEST_MAIN(FaultsTest)
#include "tst_faults.moc"
