#pragma once

// Stand-ins for the program's seams: scripted answers and draws, a settable clock, a print
// system that keeps its jobs, and a process end that is recorded instead of carried out; and
// the runs and forms a test starts from.

#include "FinishedRun.h"
#include "ScriptedRandom.h"
#include "app/Program.h"
#include "app/frmAbout.h"
#include "app/frmFarewell.h"
#include "common/Clock.h"
#include "common/Prompts.h"
#include "document/PrintSystem.h"
#include "document/frmSave.h"
#include "history/frmHistory.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"
#include "result/frmMDI.h"
#include "result/frmResult.h"
#include "run/Scoring.h"

#include <QApplication>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QWidget>
#include <array>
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
    QQueue<int> answers;              // answers to give, in order; the default button when empty
    QQueue<QString> savePaths;        // paths the save dialog returns; empty means cancel
    int saveDialogs = 0;              // how often the save dialog was asked for
    QStringList proposedNames;        // the file name each save dialog proposed
    std::function<void()> whileShown; // runs while a message is "on screen"

    int MsgBox(const QString &text, int style) override
    {
        calls.append({text, style});
        if (whileShown)
            whileShown();
        if (!answers.isEmpty())
            return answers.dequeue();
        // What Enter gives: the default button.
        if (style == InformationYesNo)
            return Yes;
        return style == QuestionYesNoDefaultNo ? No : Ok;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &,
                         const QString &proposedName) override
    {
        ++saveDialogs;
        proposedNames.append(proposedName);
        return savePaths.isEmpty() ? QString() : savePaths.dequeue();
    }
};

// Reads `readings` one at a time, then stays at `moment`.
class ScriptedClock final : public Clock
{
public:
    QDateTime moment = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
    mutable QQueue<QDateTime> readings;

    // Successive readings; the last one stays once the others are used up.
    void set(const QList<QDateTime> &successive)
    {
        readings = QQueue<QDateTime>();
        for (const QDateTime &reading : successive)
            readings.enqueue(reading);
        moment = readings.takeLast();
    }
    QDateTime now() const override { return readings.isEmpty() ? moment : readings.dequeue(); }
};

// A print system with scripted answers that keeps the jobs it is handed.
class ScriptedPrintSystem final : public PrintSystem
{
public:
    struct Job
    {
        QString printer;
        QByteArray content;
        QString title;
    };
    Answer defaultAnswer;
    Answer jobAnswer;
    QList<Job> jobs;

    Answer defaultPrinter() override { return defaultAnswer; }
    Answer printPdf(const QString &printer, const QString &file, const QString &title) override
    {
        QFile pdf(file);
        jobs.append({printer, pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray(), title});
        Answer answer = jobAnswer;
        answer.printer = printer;
        return answer;
    }
};

// A finished run through the program's own tables, scored and with the catalogue filled, as
// the result stage leaves it (finishRun in FinishedRun.h tells how it is answered).
inline void finishRun(Program &program, RandomSource &random, const QList<int> &keyed)
{
    program.intChakraScores() = finishRun(program.chakra(), random, keyed);
    program.catalogue().Fill();
}

// A Program whose process end is only counted.
struct ProgramFixture
{
    ScriptedPrompts prompts;
    ScriptedRandom random;
    ScriptedClock clock;
    int endings = 0;
    std::unique_ptr<Program> program;

    // With a history file, finished runs are recorded there; without, none is kept.
    explicit ProgramFixture(const QString &historyPath = {})
        : program(std::make_unique<Program>(
              Program::Seams{prompts, random, clock, [this] { ++endings; }, historyPath}))
    {
    }

    ~ProgramFixture()
    {
        // Tear down without running any unload handler. Deleting a frame deletes its child
        // windows with it, hence the guarded pointers.
        QList<QPointer<QWidget>> forms;
        for (QWidget *form : program->forms().forms())
            forms.append(form);
        for (const QPointer<QWidget> &form : forms)
            delete form.data();
    }

    // The form of that class name, loaded as the program loads it.
    QWidget *form(const QString &name)
    {
        if (name == u"frmMain")
            return program->form<frmMain>();
        if (name == u"frmQuestions")
            return program->form<frmQuestions>();
        if (name == u"frmMDI")
            return program->form<frmMDI>();
        if (name == u"frmResult")
            return program->form<frmResult>();
        if (name == u"frmSave")
            return program->form<frmSave>();
        if (name == u"frmAbout")
            return program->form<frmAbout>();
        if (name == u"frmFarewell")
            return program->form<frmFarewell>();
        if (name == u"frmHistory")
            return program->form<frmHistory>();
        return nullptr;
    }

    // A run of the chakras in the mask (bit c for chakra c), its order drawn but nothing
    // asked yet.
    void drawRun(int mask)
    {
        std::array<bool, modChakra::ChakraCount> ticks{};
        for (int c = 0; c < modChakra::ChakraCount; ++c)
            ticks[c] = (mask >> c) & 1;
        program->chakra().selectChakras(ticks);
        program->chakra().drawQuestionOrder(random, [] {});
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
