#include "UpdateReminder.h"

#include "ReminderRule.h"
#include "SettingCodec.h"
#include "common/Clock.h"
#include "common/Prompts.h"
#include "common/modHelp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

namespace {
// How long start-up waits for the settings file's lock before it leaves the moment unstored.
constexpr int settingsLockWaitMs = 1000;

QString reminderText()
{
    // The two lines are parted by a lone CR, not CR LF; the message box breaks the line there.
    return QStringLiteral("It has been a while since you last checked for a newer version of "
                          "Lotuswheel.\rWould you like to visit the download page now?");
}

// QSettings guards each write with a QLockFile at the file's name plus ".lock" and waits for it
// without a limit; reading takes no lock. A lock that is never let go (a folder of that name, a
// lock whose process lives on) would stall start-up for good, and an unreadable lock file for
// the half minute until QLockFile calls it stale. So the lock is tried here first,
// briefly, and let go again before QSettings takes it. Only a lock someone else holds is a
// reason to hold back: a missing folder or a file that cannot be written makes QSettings give up
// at once instead of waiting.
bool settingsLockIsFree(const QSettings &settings)
{
    QLockFile lock(settings.fileName() + QStringLiteral(".lock"));
    return lock.tryLock(settingsLockWaitMs) || lock.error() != QLockFile::LockFailedError;
}
} // namespace

UpdateReminder::UpdateReminder(Prompts &prompts, const Clock &clock, const QString &settingsName,
                               const QLocale &locale)
    : m_prompts(prompts), m_clock(clock), m_settingsName(settingsName), m_locale(locale)
{
}

void UpdateReminder::RemindOfUpdate()
{
    // Organization only, no application: the file is <config home>/<settingsName>.conf.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, m_settingsName);
    settings.beginGroup(QStringLiteral("Settings"));
    const QString key = EncodeSetting(QStringLiteral("Duration"));

    // Leaves the value as it was when the file stays locked.
    const auto store = [&](const QDateTime &moment) {
        if (!settingsLockIsFree(settings))
            return;
        settings.setValue(key, EncodeSetting(ReminderRule::momentText(moment, m_locale)));
        // The program may end without unwinding, so the value must reach the disk now.
        settings.sync();
    };

    // The first reading of the clock decides which of several readings of the stored text is
    // meant, and gives the first count.
    const QDateTime now = m_clock.now();
    const QString storedText = DecodeSetting(settings.value(key).toString());
    // An absent value is a first run. A value that names no date in any locale (a broken file,
    // hand edits) restarts the count too, rather than silencing the reminder for good.
    const std::optional<QDate> stored =
        settings.status() == QSettings::NoError
            ? ReminderRule::storedDate(storedText, m_locale, now.toLocalTime().date())
            : std::nullopt;
    if (!stored) {
        store(now);
        return;
    }

    // Each count reads the clock afresh.
    const qint64 d1 = ReminderRule::calendarDays(now, *stored);
    const qint64 d2 = ReminderRule::calendarDays(m_clock.now(), *stored);
    if (!ReminderRule::isDue(d1, d2))
        return;

    // An answer that cannot be kept would bring the same question back at every start-up for as
    // long as the lock stays, so the reminder waits until the file can be written again.
    if (!settingsLockIsFree(settings))
        return;
    const int answer = m_prompts.MsgBox(reminderText(), Prompts::InformationYesNo);
    // Either answer starts the next 15 days from now.
    store(m_clock.now());
    if (answer == Prompts::Yes)
        modHelp::OpenDownloadPage();
}

QString UpdateReminder::defaultSettingsName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
