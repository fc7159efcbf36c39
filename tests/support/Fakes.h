#pragma once

// Stand-ins for the program's seams: scripted answers and draws, a settable clock, and a
// process end that is recorded instead of carried out.

#include "app/Program.h"
#include "common/Prompts.h"
#include "common/RandomSource.h"
#include "common/Clock.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QWidget>
#include <functional>
#include <memory>

class ScriptedPrompts final : public Prompts
{
public:
    struct Call
    {
        QString text;
        int style;
    };
    QList<Call> calls;
    QQueue<int> answers;        // answers to give, in order; OK or Yes when empty
    QQueue<QString> savePaths;  // paths the save dialog returns; empty means cancel
    std::function<void()> whileShown; // runs while a message is "on screen"

    int MsgBox(const QString &text, int style) override
    {
        calls.append({text, style});
        if (whileShown)
            whileShown();
        if (!answers.isEmpty())
            return answers.dequeue();
        return style == InformationYesNo ? Yes : Ok;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return savePaths.isEmpty() ? QString() : savePaths.dequeue();
    }
};

// Gives the scripted values first, then a fixed pseudo-random sequence.
class ScriptedRandom final : public RandomSource
{
public:
    QQueue<float> draws;
    int seeds = 0;
    quint32 state = 12345;

    void seedFromClock() override { ++seeds; }
    float next() override
    {
        if (!draws.isEmpty())
            return draws.dequeue();
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) * (1.0f / 16777216.0f);
    }
    // A draw that gives r (1..n) for a run of n questions.
    static float drawFor(int r, int n) { return (float(r) - 0.5f) / float(n); }
};

class FixedClock final : public Clock
{
public:
    QDateTime moment = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
    QDateTime now() const override { return moment; }
};

// A Program whose process end is only counted.
struct ProgramFixture
{
    ScriptedPrompts prompts;
    ScriptedRandom random;
    FixedClock clock;
    int endings = 0;
    std::unique_ptr<Program> program =
        std::make_unique<Program>(Program::Seams{prompts, random, clock, [this] { ++endings; }});

    ~ProgramFixture()
    {
        // Tear down without running any unload handler. Deleting a frame deletes its child
        // windows with it, hence the guarded pointers.
        QList<QPointer<QWidget>> forms;
        for (QWidget *form : program->forms.forms())
            forms.append(form);
        for (const QPointer<QWidget> &form : forms)
            delete form.data();
    }

    static QList<QWidget *> visibleTopLevels()
    {
        QList<QWidget *> result;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                result.append(widget);
        }
        return result;
    }
};
