#pragma once

#include <QString>

struct WindowContext;

// What the history window needs: the prompts, and the file of the history it shows (the
// user's own in the program, a scratch file in tests).
struct HistoryContext
{
    const WindowContext &window;
    QString storePath;
};
