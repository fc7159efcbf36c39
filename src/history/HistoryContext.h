#pragma once

#include <QString>

class Clock;
struct WindowContext;

// What the history window needs: the prompts, the file of the history it shows (the user's own
// in the program, a scratch file in tests), and the clock its periods count back from.
struct HistoryContext
{
    const WindowContext &window;
    QString storePath;
    const Clock &clock;
};
