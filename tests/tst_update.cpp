// The update reminder against a real settings file in a temporary configuration folder, with a
// scripted clock and scripted answers; its setting codec; and the text form of its moment.

#include "ConfiguredPages.h"
#include "Fakes.h"
#include "Files.h"
#include "UrlCatcher.h"
#include "update/ReminderRule.h"
#include "update/SettingCodec.h"
#include "update/UpdateReminder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#include <time.h>

namespace {

QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

QLocale localeNamed(const QString &name)
{
    return name == QLatin1String("C") ? QLocale::c() : QLocale(name);
}

QDateTime toTheSecond(const QDateTime &moment)
{
    return moment.addMSecs(-moment.time().msec());
}

// A settings file holding the given raw value bytes under the encoded key "Duration".
QByteArray confWithValue(const QByteArray &value)
{
    return QByteArray("[Settings]\n%99%CA%C7%B6%C9%BE%C4%C3=") + value + '\n';
}

// A settings file holding the given text as the program stores it.
QByteArray confWithText(const QString &text)
{
    return confWithValue(EncodeSetting(text).toUtf8());
}

// Sets the local time zone for as long as it lives; an empty name leaves the zone alone.
class LocalZone final
{
public:
    explicit LocalZone(const QByteArray &zone)
        : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ"))
    {
        if (zone.isEmpty())
            return;
        m_changed = true;
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (!m_changed)
            return;
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    Q_DISABLE_COPY_MOVE(LocalZone)

private:
    QByteArray m_old;
    bool m_hadOld;
    bool m_changed = false;
};

// How the settings file's lock was left behind.
enum class LeftLock { Folder, Garbage, HeldHere, HeldByLiveProcess, LeftByDeadProcess };

} // namespace

Q_DECLARE_METATYPE(LeftLock)

class UpdateTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void encodeSetting_data();
    void encodeSetting();
    void decodeSetting_data();
    void decodeSetting();
    void storableCharactersSurviveTheCodec();

    void momentText_data();
    void momentText();
    void everyLocaleReadsBackWhatItWrote_data();
    void everyLocaleReadsBackWhatItWrote();

    void firstRun_storesNowWithoutPrompt();
    void firstRun_writesExactBytes();
    void schedule_data();
    void schedule();
    void answer_data();
    void answer();
    void reminderFollowsLocale_data();
    void reminderFollowsLocale();
    void unreadableValue_countsAsFirstRun_data();
    void unreadableValue_countsAsFirstRun();
    void countsByTheStoredDate_data();
    void countsByTheStoredDate();
    void twoDigitYear_isInTheCenturyAroundToday_data();
    void twoDigitYear_isInTheCenturyAroundToday();
    void lockedSettings_startUpGoesOn_data();
    void lockedSettings_startUpGoesOn();
    void settingsPathIsFolder_noPromptNoCrash();
    void renamedCopy_keepsASettingOfItsOwnName();

private:
    QString confPath() const;
    void runReminder(const QLocale &locale = QLocale::c());
    QString storedText() const;
    QByteArray lockTextFor(qint64 pid, const QString &appName) const;
    qint64 startSleeper();

    QTemporaryDir m_configHome;
    int m_runNumber = 0;
    QString m_settingsName;
    ScriptedClock m_clock;
    ScriptedPrompts m_prompts;
    std::optional<UrlCatcher> m_pages;
    std::unique_ptr<QLockFile> m_heldLock;
    QProcess m_sleeper;
};

void UpdateTest::initTestCase()
{
    QVERIFY(m_configHome.isValid());
    // Qt reads the configuration home once per process, so it is set before any QSettings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configHome.path()));
}

void UpdateTest::init()
{
    // A fresh settings name per test keeps every test on a file of its own.
    m_settingsName = QStringLiteral("reminder-%1").arg(++m_runNumber);
    m_prompts = ScriptedPrompts();
    m_pages.emplace();
}

void UpdateTest::cleanup()
{
    m_heldLock.reset();
    if (m_sleeper.state() != QProcess::NotRunning) {
        m_sleeper.kill();
        m_sleeper.waitForFinished();
    }
    m_pages.reset();
    QCOMPARE(m_prompts.saveDialogs, 0);
}

QString UpdateTest::confPath() const
{
    return m_configHome.path() + QLatin1Char('/') + m_settingsName + QStringLiteral(".conf");
}

void UpdateTest::runReminder(const QLocale &locale)
{
    UpdateReminder(m_prompts, m_clock, m_settingsName, locale).RemindOfUpdate();
}

QString UpdateTest::storedText() const
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, m_settingsName);
    return DecodeSetting(
        settings.value(QStringLiteral("Settings/") + EncodeSetting(QStringLiteral("Duration")))
            .toString());
}

// What QLockFile writes into a lock it holds, as if the given process held it.
QByteArray UpdateTest::lockTextFor(qint64 pid, const QString &appName) const
{
    const QString scratch = m_configHome.path() + QStringLiteral("/scratch.lock");
    QLockFile lock(scratch);
    if (!lock.tryLock(0))
        return {};
    QFile file(scratch);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 3)
        return {};
    lines[0] = QByteArray::number(pid);
    lines[1] = appName.toUtf8();
    return lines.join('\n');
}

qint64 UpdateTest::startSleeper()
{
    m_sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    return m_sleeper.waitForStarted() ? m_sleeper.processId() : 0;
}

// --- The codec -------------------------------------------------------------------------------

void UpdateTest::encodeSetting_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("encoded");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("key name") << QStringLiteral("Duration")
                              << QString::fromLatin1("\x99\xCA\xC7\xB6\xC9\xBE\xC4\xC3");
    QTest::newRow("digits, colon, slash, space") << QStringLiteral("09:05 7/3")
                                                 << QString::fromLatin1("\x85\x8E\x8F\x85\x8A"
                                                                        "u\x8C\x84\x88");
    QTest::newRow("ends of the range")
        << QString(QChar(0)) + QChar(0xAA) << QStringLiteral("U") + QChar(0xFF);
    QTest::newRow("shift past 255 dropped")
        << QStringLiteral("a") + QChar(0xAB) + QStringLiteral("b") + QChar(0xFF)
        << QString::fromLatin1("\xB6\xB7");
    QTest::newRow("beyond Latin-1 dropped")
        << QStringLiteral("x") + QChar(0x6642) + QChar(0x20AC) + QChar(0x100) + QStringLiteral("y")
        << QString::fromLatin1("\xCD\xCE");
}

void UpdateTest::encodeSetting()
{
    QFETCH(QString, plain);
    QFETCH(QString, encoded);
    QCOMPARE(EncodeSetting(plain), encoded);
}

void UpdateTest::decodeSetting_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("plain");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("key name") << QString::fromLatin1("\x99\xCA\xC7\xB6\xC9\xBE\xC4\xC3")
                              << QStringLiteral("Duration");
    QTest::newRow("codes below 85 dropped")
        << QStringLiteral("HUe") << QString(QChar(0)) + QChar(0x10);
    QTest::newRow("top of the range") << QString(QChar(0xFF)) << QString(QChar(0xAA));
    // U+0100 less 85 would land inside the range if its code were taken as it stands.
    QTest::newRow("beyond Latin-1 dropped")
        << QString::fromLatin1("\xB6") + QChar(0x100) + QChar(0x154) + QChar(0x6642) +
               QString::fromLatin1("\xB7")
        << QStringLiteral("ab");
}

void UpdateTest::decodeSetting()
{
    QFETCH(QString, encoded);
    QFETCH(QString, plain);
    QCOMPARE(DecodeSetting(encoded), plain);
}

void UpdateTest::storableCharactersSurviveTheCodec()
{
    // Codes 0 to 170 are exactly those whose shift stays within a byte.
    for (int code = 0; code <= 0xFF; ++code) {
        const QString plain(QChar::fromLatin1(char(code)));
        const QString expected = code <= 170 ? plain : QString();
        QCOMPARE(DecodeSetting(EncodeSetting(plain)), expected);
    }
}

// --- The text form of the moment -------------------------------------------------------------

void UpdateTest::momentText_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");

    const QDateTime morning = at(2024, 3, 7, 9, 5, 3);
    QTest::newRow("C") << "C" << morning << "7 Mar 2024 09:05:03";
    QTest::newRow("C, milliseconds cut") << "C" << morning.addMSecs(999) << "7 Mar 2024 09:05:03";
    QTest::newRow("en_US") << "en_US" << morning << "3/7/2024 9:05:03 AM";
    QTest::newRow("en_US midnight") << "en_US" << at(2024, 3, 1, 0, 0) << "3/1/2024 12:00:00 AM";
    QTest::newRow("en_US noon") << "en_US" << at(2024, 3, 1, 12, 0) << "3/1/2024 12:00:00 PM";
    QTest::newRow("en_US last second of a year")
        << "en_US" << at(2069, 12, 31, 23, 59, 59) << "12/31/2069 11:59:59 PM";
    QTest::newRow("de_DE") << "de_DE" << morning << "07.03.2024 09:05:03";
    QTest::newRow("de_DE, late century")
        << "de_DE" << at(2099, 1, 1, 0, 0, 1) << "01.01.2099 00:00:01";
    QTest::newRow("zh_CN, zone between date and time") << "zh_CN" << morning << "2024/3/7 09:05:03";
    // Time units in kanji, Persian and Arabic digits cannot be kept by the store.
    QTest::newRow("ja_JP") << "ja_JP" << morning << "2024-03-07 09:05:03";
    QTest::newRow("fa_IR") << "fa_IR" << morning << "2024-03-07 09:05:03";
    QTest::newRow("ar_EG") << "ar_EG" << morning << "2024-03-07 09:05:03";
}

void UpdateTest::momentText()
{
    QFETCH(QString, localeName);
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    const QLocale locale = localeNamed(localeName);

    QCOMPARE(ReminderRule::momentText(moment, locale), text);
    const auto back = ReminderRule::parseMoment(DecodeSetting(EncodeSetting(text)), locale);
    QVERIFY(back.has_value());
    QCOMPARE(*back, toTheSecond(moment));
}

void UpdateTest::everyLocaleReadsBackWhatItWrote_data()
{
    QTest::addColumn<QLocale>("locale");
    const auto locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale &locale : locales)
        QTest::newRow(qPrintable(locale.name())) << locale;
}

void UpdateTest::everyLocaleReadsBackWhatItWrote()
{
    QFETCH(QLocale, locale);
    // Midnight and noon trip up 12-hour clocks; day 31 and month 12 catch swapped fields; the
    // years catch a two-digit year that reads back a century early.
    const QList<QDateTime> moments = {at(2024, 3, 1, 0, 0), at(2024, 7, 15, 12, 0, 30),
                                      at(2031, 12, 31, 23, 59, 59), at(2099, 1, 2, 13, 4, 5)};
    for (const QDateTime &moment : moments) {
        const QString stored = EncodeSetting(ReminderRule::momentText(moment, locale));
        const QString text = DecodeSetting(stored);
        const auto back = ReminderRule::parseMoment(text, locale);
        QVERIFY2(back.has_value(), qPrintable(text));
        QCOMPARE(*back, moment);
        QCOMPARE(ReminderRule::storedDate(text, locale, QDate(1990, 1, 1)), moment.date());
        // Read after a switch to another locale, the search through all locales finds this one's
        // reading; on the very day, no other reading can come nearer to today.
        QCOMPARE(ReminderRule::storedDate(text, QLocale::c(), moment.date()), moment.date());
    }
}

// --- The reminder ----------------------------------------------------------------------------

void UpdateTest::firstRun_storesNowWithoutPrompt()
{
    const QDateTime now = at(2024, 3, 7, 9, 5, 3).addMSecs(750);
    m_clock.set({now});
    QVERIFY(!QFileInfo::exists(confPath()));

    runReminder();

    QVERIFY(m_prompts.calls.isEmpty());
    QVERIFY(m_pages->urls.isEmpty());
    // The file sits under the configuration home, named after the settings name alone.
    QVERIFY(QFileInfo(confPath()).isFile());
    QCOMPARE(ReminderRule::parseMoment(storedText(), QLocale::c()), toTheSecond(now));
}

void UpdateTest::firstRun_writesExactBytes()
{
    m_clock.set({at(2024, 3, 7, 9, 5, 3)});
    runReminder();

    // "7 Mar 2024 09:05:03", every code raised by 85: the key's codes are all above 0x7F and
    // come out %-escaped, the value is written as UTF-8.
    const QByteArray expected = confWithValue("\xC2\x8C"
                                              "u\xC2\xA2\xC2\xB6\xC3\x87"
                                              "u"
                                              "\xC2\x87\xC2\x85\xC2\x87\xC2\x89"
                                              "u"
                                              "\xC2\x85\xC2\x8E\xC2\x8F\xC2\x85\xC2\x8A\xC2\x8F"
                                              "\xC2\x85\xC2\x88");
    QCOMPARE(contentOf(confPath()), expected);
}

void UpdateTest::schedule_data()
{
    QTest::addColumn<QDateTime>("stored");
    // Successive clock readings: the two day counts, then the moment stored after the answer.
    QTest::addColumn<QList<QDateTime>>("readings");
    QTest::addColumn<bool>("prompted");

    const QDateTime march1 = at(2024, 3, 1, 10, 0);
    QTest::newRow("same moment") << march1 << QList{march1} << false;
    QTest::newRow("day 14") << march1 << QList{at(2024, 3, 15, 10, 0)} << false;
    QTest::newRow("day 15") << march1 << QList{at(2024, 3, 16, 10, 0)} << true;
    QTest::newRow("a year on") << march1 << QList{at(2025, 3, 1, 10, 0)} << true;
    QTest::newRow("day 15 across the year end")
        << at(2023, 12, 20, 12, 0) << QList{at(2024, 1, 4, 8, 0)} << true;
    QTest::newRow("day 14, a second before its midnight")
        << at(2024, 3, 1, 0, 0) << QList{at(2024, 3, 15, 23, 59, 59)} << false;
    QTest::newRow("stored at midnight, a minute before midnight 15 days on")
        << at(2024, 3, 1, 0, 0) << QList{at(2024, 3, 16, 23, 59)} << true;
    QTest::newRow("15 calendar days, 14 days and a second elapsed")
        << at(2024, 3, 1, 23, 59, 59) << QList{at(2024, 3, 16, 0, 0)} << true;
    QTest::newRow("clock set back 14 days") << at(2024, 3, 15, 10, 0) << QList{march1} << false;
    QTest::newRow("clock set back 15 days") << at(2024, 3, 16, 10, 0) << QList{march1} << true;
    QTest::newRow("clock set back 15 calendar days, 14 days and a second")
        << at(2024, 3, 16, 0, 0) << QList{at(2024, 3, 1, 23, 59, 59)} << true;

    // The past is judged by the first reading, the future by the second.
    const QDateTime noon = at(2024, 3, 1, 12, 0);
    QTest::newRow("past: midnight passes between the readings")
        << noon << QList{at(2024, 3, 15, 23, 59, 59), at(2024, 3, 16, 0, 0)} << false;
    QTest::newRow("past: first reading on day 15")
        << noon
        << QList{at(2024, 3, 16, 0, 0), at(2024, 3, 15, 23, 59, 59), at(2024, 3, 16, 0, 0, 7)}
        << true;
    const QDateTime later = at(2024, 3, 16, 12, 0);
    QTest::newRow("future: only the first reading 15 days back")
        << later << QList{at(2024, 3, 1, 23, 59, 59), at(2024, 3, 2, 0, 0)} << false;
    QTest::newRow("future: second reading 15 days back")
        << later << QList{at(2024, 3, 2, 0, 0), at(2024, 3, 1, 23, 59, 59), at(2024, 3, 2, 0, 0, 5)}
        << true;
}

void UpdateTest::schedule()
{
    QFETCH(QDateTime, stored);
    QFETCH(QList<QDateTime>, readings);
    QFETCH(bool, prompted);

    m_clock.set({stored});
    runReminder();
    QVERIFY(m_prompts.calls.isEmpty());
    const QByteArray before = contentOf(confPath());
    QVERIFY(!before.isEmpty());

    m_clock.set(readings);
    m_prompts.answers.enqueue(Prompts::No); // declined, so that nothing may open a page
    runReminder();

    QCOMPARE(m_prompts.calls.size(), prompted ? 1 : 0);
    if (prompted) {
        // The moment read after the answer, which is the last scripted reading.
        QCOMPARE(ReminderRule::parseMoment(storedText(), QLocale::c()), readings.last());
    } else {
        QCOMPARE(contentOf(confPath()), before);
    }
    QVERIFY(m_pages->urls.isEmpty());
}

void UpdateTest::answer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<QUrl>>("opened");

    QTest::newRow("Yes") << int(Prompts::Yes) << QList{ConfiguredPages::download()};
    QTest::newRow("No") << int(Prompts::No) << QList<QUrl>();
    QTest::newRow("box closed without an answer") << 0 << QList<QUrl>();
}

void UpdateTest::answer()
{
    QFETCH(int, answer);
    QFETCH(QList<QUrl>, opened);

    m_clock.set({at(2024, 3, 1, 10, 0)});
    runReminder();
    const QDateTime now = at(2024, 4, 2, 17, 30, 12);
    m_clock.set({now});
    m_prompts.answers.enqueue(answer);
    runReminder();

    QCOMPARE(m_prompts.calls.size(), 1);
    QCOMPARE(m_prompts.calls[0].text,
             QStringLiteral("It has been a while since you last checked for a newer version of "
                            "Lotuswheel.\rWould you like to visit the download page now?"));
    QCOMPARE(m_prompts.calls[0].style, 68);
    QCOMPARE(m_pages->urls, opened);
    QCOMPARE(ReminderRule::parseMoment(storedText(), QLocale::c()), now);

    // Reset either way: the next start-up on the same day is quiet.
    runReminder();
    QCOMPARE(m_prompts.calls.size(), 1);
}

void UpdateTest::reminderFollowsLocale_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("text");

    QTest::newRow("C") << "C"
                       << "7 Mar 2024 09:05:03";
    QTest::newRow("en_US") << "en_US"
                           << "3/7/2024 9:05:03 AM";
    QTest::newRow("de_DE") << "de_DE"
                           << "07.03.2024 09:05:03";
    QTest::newRow("ja_JP") << "ja_JP"
                           << "2024-03-07 09:05:03";
}

void UpdateTest::reminderFollowsLocale()
{
    QFETCH(QString, localeName);
    QFETCH(QString, text);
    const QLocale locale = localeNamed(localeName);
    const QDateTime first = at(2024, 3, 7, 9, 5, 3);

    m_clock.set({first});
    runReminder(locale);
    QCOMPARE(storedText(), text);

    // Only a value that reads back keeps day 14 quiet and brings the prompt on day 15.
    m_clock.set({first.addDays(14)});
    runReminder(locale);
    QCOMPARE(m_prompts.calls.size(), 0);
    QCOMPARE(storedText(), text);
    m_clock.set({first.addDays(15)});
    runReminder(locale);
    QCOMPARE(m_prompts.calls.size(), 1);
}

void UpdateTest::unreadableValue_countsAsFirstRun_data()
{
    QTest::addColumn<QByteArray>("file");

    const auto encoded = [](const char *text) {
        return EncodeSetting(QString::fromLatin1(text)).toUtf8();
    };
    QTest::newRow("not a date") << confWithValue(encoded("hello there"));
    QTest::newRow("no such day") << confWithValue(encoded("31 Feb 2024 09:05:03"));
    QTest::newRow("plain, not encoded") << confWithValue("7 Mar 2024 09:05:03");
    QTest::newRow("empty value") << confWithValue("");
    QTest::newRow("a list, not a text") << confWithValue(encoded("7 Mar 2024") + ", 1");
    QTest::newRow("raw Latin-1 bytes") << confWithValue("\xE9\xE0\xFF\x8C");
    QTest::newRow("broken section header")
        << QByteArray("[Settings\n%99%CA%C7%B6%C9%BE%C4%C3=") + encoded("7 Mar 2024 09:05:03");
    QTest::newRow("key not encoded")
        << QByteArray("[Settings]\nDuration=") + encoded("7 Mar 2024 09:05:03") + '\n';
    QByteArray noise;
    for (int i = 0; i < 512; ++i)
        noise.append(char((i * 167 + 13) % 256));
    QTest::newRow("random bytes") << noise;
}

void UpdateTest::unreadableValue_countsAsFirstRun()
{
    QFETCH(QByteArray, file);
    QVERIFY(writeFile(confPath(), file));
    // Far from any date the file might be read as, so a misread would prompt.
    const QDateTime now = at(2030, 6, 1, 8, 0);
    m_clock.set({now});

    runReminder();

    QVERIFY(m_prompts.calls.isEmpty());
    QCOMPARE(ReminderRule::parseMoment(storedText(), QLocale::c()), now);
}

void UpdateTest::countsByTheStoredDate_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("text");
    // The date the text must be read as; none when no locale reads a date in it.
    QTest::addColumn<QDate>("date");

    const QByteArray berlin("Europe/Berlin");
    // Clocks in Berlin go from 02:00 straight to 03:00 that night: 02:30 is no moment there.
    QTest::newRow("skipped hour, de_DE") << berlin << "de_DE"
                                         << "29.03.2026 02:30:00" << QDate(2026, 3, 29);
    QTest::newRow("skipped hour, C") << berlin << "C"
                                     << "29 Mar 2026 02:30:00" << QDate(2026, 3, 29);
    QTest::newRow("de_DE text read under en_US") << QByteArray() << "en_US"
                                                 << "07.03.2026 09:05:03" << QDate(2026, 3, 7);
    QTest::newRow("en_US text read under de_DE") << QByteArray() << "de_DE"
                                                 << "3/17/2026 9:05:03 PM" << QDate(2026, 3, 17);
    // en_US reads 4 March, en_AU 3 April. Up to 3 April only 4 March has come; from then on
    // 3 April is the later of the two past dates.
    QTest::newRow("3 April or 4 March, before 3 April")
        << QByteArray() << "de_DE"
        << "03/04/2026 10:00:00 AM" << QDate(2026, 3, 4);
    // On day 14 and 15 after 3 April both readings lie in the past.
    QTest::newRow("3 April or 4 March, after 3 April")
        << QByteArray() << "de_DE"
        << "03/04/2026 10:00:00 AM" << QDate(2026, 4, 3);
    // Earlier versions wrote the locale's short date as it stands, some with a two-digit year.
    QTest::newRow("en_US, two-digit year") << QByteArray() << "en_US"
                                           << "11/23/26 6:59:02 AM" << QDate(2026, 11, 23);
    QTest::newRow("de_DE, two-digit year") << QByteArray() << "de_DE"
                                           << "23.11.26 06:59:02" << QDate(2026, 11, 23);
    QTest::newRow("en_AU, two-digit year") << QByteArray() << "en_AU"
                                           << "23/11/26 6:59:02 PM" << QDate(2026, 11, 23);
    QTest::newRow("de_DE two-digit year read under en_US")
        << QByteArray() << "en_US"
        << "23.11.26 06:59:02" << QDate(2026, 11, 23);
    QTest::newRow("en_US two-digit year read under ja_JP")
        << QByteArray() << "ja_JP"
        << "11/23/26 6:59:02 AM" << QDate(2026, 11, 23);
    QTest::newRow("no such day in any locale") << QByteArray() << "en_US"
                                               << "31.02.2026 09:05:03" << QDate();
    QTest::newRow("no date at all") << QByteArray() << "de_DE"
                                    << "hello there" << QDate();
}

void UpdateTest::countsByTheStoredDate()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, localeName);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const LocalZone localZone(zone);
    const QLocale locale = localeNamed(localeName);
    QVERIFY(writeFile(confPath(), confWithText(text)));
    const QByteArray before = contentOf(confPath());
    // Text with no date is counted from the run that finds it, like a first run.
    const QDate start = date.isValid() ? date : QDate(2026, 3, 1);
    const QDateTime day14(start.addDays(14), QTime(23, 0));

    m_clock.set({day14});
    runReminder(locale);
    QCOMPARE(m_prompts.calls.size(), 0);
    if (date.isValid())
        QCOMPARE(contentOf(confPath()), before);
    else
        QCOMPARE(ReminderRule::parseMoment(storedText(), locale), day14);

    m_clock.set({QDateTime(start.addDays(15), QTime(8, 0))});
    runReminder(locale);
    QCOMPARE(m_prompts.calls.size(), date.isValid() ? 1 : 0);
}

void UpdateTest::twoDigitYear_isInTheCenturyAroundToday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    const QDate today(2026, 12, 13);
    QTest::newRow("this year") << today << "1/1/26 9:00:00 AM" << QDate(2026, 1, 1);
    QTest::newRow("19 years on") << today << "11/23/45 9:00:00 AM" << QDate(2045, 11, 23);
    QTest::newRow("80 years back") << today << "11/23/46 9:00:00 AM" << QDate(1946, 11, 23);
    QTest::newRow("the century turns")
        << QDate(2099, 6, 1) << "1/1/00 9:00:00 AM" << QDate(2100, 1, 1);
    QTest::newRow("the century turns, 80 years back")
        << QDate(2099, 6, 1) << "6/1/19 9:00:00 AM" << QDate(2019, 6, 1);
}

void UpdateTest::twoDigitYear_isInTheCenturyAroundToday()
{
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(ReminderRule::storedDate(text, localeNamed(QStringLiteral("en_US")), today), date);
}

void UpdateTest::lockedSettings_startUpGoesOn_data()
{
    QTest::addColumn<LeftLock>("leftLock");
    // Whether the lock is taken over, so that the reminder asks and stores as usual.
    QTest::addColumn<bool>("stored");

    QTest::newRow("folder in the lock's place") << LeftLock::Folder << false;
    QTest::newRow("unreadable lock file") << LeftLock::Garbage << false;
    QTest::newRow("held by this process") << LeftLock::HeldHere << false;
    QTest::newRow("held by a live process") << LeftLock::HeldByLiveProcess << false;
    QTest::newRow("left by a process that has ended") << LeftLock::LeftByDeadProcess << true;
}

void UpdateTest::lockedSettings_startUpGoesOn()
{
    QFETCH(LeftLock, leftLock);
    QFETCH(bool, stored);
    const QDateTime first = at(2024, 3, 1, 10, 0);
    m_clock.set({first});
    runReminder();
    const QByteArray before = contentOf(confPath());
    QVERIFY(!before.isEmpty());

    const QString lockPath = confPath() + QStringLiteral(".lock");
    switch (leftLock) {
    case LeftLock::Folder:
        QVERIFY(QDir().mkpath(lockPath));
        break;
    case LeftLock::Garbage: {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly) && lock.write("\x01\xFFnot a lock") > 0);
        break;
    }
    case LeftLock::HeldHere:
        m_heldLock = std::make_unique<QLockFile>(lockPath);
        QVERIFY(m_heldLock->tryLock(0));
        break;
    case LeftLock::HeldByLiveProcess:
    case LeftLock::LeftByDeadProcess: {
        const qint64 pid = startSleeper();
        QVERIFY(pid > 0);
        if (leftLock == LeftLock::LeftByDeadProcess) {
            m_sleeper.kill();
            QVERIFY(m_sleeper.waitForFinished());
        }
        const QByteArray text = lockTextFor(pid, QStringLiteral("sleep"));
        QVERIFY(!text.isEmpty());
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly) && lock.write(text) == text.size());
        break;
    }
    }

    // The bound only tells a stall from a short wait; it is no speed goal.
    const auto startUpReturns = [this](const QDateTime &now) {
        m_clock.set({now});
        QElapsedTimer timer;
        timer.start();
        runReminder();
        return timer.elapsed() < 5000;
    };

    // A due reminder: its answer can only be kept when the lock can be had.
    const QDateTime day15 = at(2024, 3, 16, 10, 0);
    QVERIFY(startUpReturns(day15));
    QCOMPARE(m_prompts.calls.size(), stored ? 1 : 0);
    if (stored)
        QCOMPARE(ReminderRule::parseMoment(storedText(), QLocale::c()), day15);
    else
        QCOMPARE(contentOf(confPath()), before);

    // A first run.
    QVERIFY(QFile::remove(confPath()));
    QVERIFY(startUpReturns(day15));
    QCOMPARE(QFileInfo::exists(confPath()), stored);
}

void UpdateTest::settingsPathIsFolder_noPromptNoCrash()
{
    QVERIFY(QDir().mkpath(confPath()));
    m_clock.set({at(2024, 3, 1, 10, 0)});
    runReminder();
    m_clock.set({at(2025, 3, 1, 10, 0)});
    runReminder();

    QVERIFY(m_prompts.calls.isEmpty());
    QVERIFY(QFileInfo(confPath()).isDir());
}

void UpdateTest::renamedCopy_keepsASettingOfItsOwnName()
{
    // The program itself, copied under another name and started in a home of its own: its
    // first start keeps the moment under the name it was started by.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString copy = home.filePath(QStringLiteral("wheel of mine.bin"));
    QVERIFY(QFile::copy(QStringLiteral(LOTUSWHEEL_BINARY), copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
    const QString config = home.filePath(QStringLiteral("config"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(config) && QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(copy, {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // Its base name, without the extension; the window stays up until it is ended.
    const QString setting = config + QStringLiteral("/wheel of mine.conf");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(setting), 20000);
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();

    QCOMPARE(QDir(config).entryList({QStringLiteral("*.conf")}, QDir::Files),
             QStringList{QStringLiteral("wheel of mine.conf")});
    const QSettings kept(setting, QSettings::IniFormat);
    const QString text = DecodeSetting(
        kept.value(QStringLiteral("Settings/") + EncodeSetting(QStringLiteral("Duration")))
            .toString());
    QVERIFY2(ReminderRule::parseMoment(text, QLocale::c()).has_value(), qPrintable(text));
}

QTEST_MAIN(UpdateTest)
#include "tst_update.moc"
