#pragma once

#include <QLocale>
#include <QString>

class Clock;
class Prompts;

// The start-up reminder that offers the download page. It keeps one moment in the per-user
// settings (the first run's, then the last reminder's) and asks again once 15 calendar days lie
// between that moment and now, in either direction.
class UpdateReminder final
{
public:
    // settingsName is the name the setting is kept under; the program passes
    // defaultSettingsName(), tests a name of their own.
    UpdateReminder(Prompts &prompts, const Clock &clock, const QString &settingsName,
                   const QLocale &locale = QLocale());
    Q_DISABLE_COPY_MOVE(UpdateReminder)

    // Runs once per start-up, before any window of the program is shown.
    void RemindOfUpdate();

    // The running executable's file name without its extension.
    static QString defaultSettingsName();

private:
    Prompts &m_prompts;
    const Clock &m_clock;
    QString m_settingsName;
    QLocale m_locale;
};
