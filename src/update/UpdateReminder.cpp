#include "UpdateReminder.h"

#include "Clock.h"
#include "ReminderRule.h"
#include "SettingCodec.h"
#include "app/Prompts.h"
#include "app/modHelp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace {
QString reminderText()
{
    // The two lines are parted by a lone CR, not CR LF; the message box breaks the line there.
    return QStringLiteral("It has been a while since you last checked for a newer version of "
                          "Lotuswheel.\rWould you like to visit the download page now?");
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

    const auto storeNow = [&] {
        settings.setValue(key, EncodeSetting(ReminderRule::momentText(m_clock.now(), m_locale)));
        // The program may end without unwinding, so the value must reach the disk now.
        settings.sync();
    };

    const QString storedText = DecodeSetting(settings.value(key).toString());
    // An absent value is a first run. A value that cannot be read (a broken file, hand edits,
    // text written under another locale) restarts the count too, rather than silencing the
    // reminder for good.
    const std::optional<QDateTime> stored = settings.status() == QSettings::NoError
                                                ? ReminderRule::parseMoment(storedText, m_locale)
                                                : std::nullopt;
    if (!stored) {
        storeNow();
        return;
    }

    // Each count reads the clock afresh.
    const qint64 d1 = ReminderRule::calendarDays(m_clock.now(), *stored);
    const qint64 d2 = ReminderRule::calendarDays(m_clock.now(), *stored);
    if (!ReminderRule::isDue(d1, d2))
        return;

    const int answer = m_prompts.MsgBox(reminderText(), Prompts::InformationYesNo);
    // Either answer starts the next 15 days from now.
    storeNow();
    if (answer == Prompts::Yes)
        modHelp::OpenDownloadPage();
}

QString UpdateReminder::defaultSettingsName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
