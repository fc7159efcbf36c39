#pragma once

// Lotuswheel's shape, for a reader new to the code:
//
//   main.cpp ─ Program::StartProgram: single-instance guard, update reminder, frmMain
//   frmMain (pick chakras, START TEST) → frmQuestions (one question at a time)
//     → result run → frmMDI with frmResult (chart and text) → frmSave (document, save, print)
//   Leaving a stage shows frmFarewell; dismissing it runs EndProgram, the only way out.
//
// Program holds what outlives the forms (the test tables, the catalogue, the tallies), the
// seams that tests replace (prompts, random draws, clock, the end of the process) and the
// collection of loaded forms. The windows get only a small context each (common, quiz,
// result); Navigation decides which window follows which.

#include "FormRegistry.h"
#include "Navigation.h"
#include "common/InputGuard.h"
#include "common/WindowContext.h"
#include "history/HistoryContext.h"
#include "quiz/QuizContext.h"
#include "run/modChakra.h"
#include "result/ChakraCatalogue.h"
#include "result/ResultContext.h"
#include "run/Tallies.h"

#include <QObject>
#include <functional>
#include <type_traits>

class Clock;
class Prompts;
class RandomSource;

class Program final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Program)

public:
    struct Seams
    {
        Prompts &prompts;
        RandomSource &random;
        const Clock &clock;
        // Ends the process; the real one never returns.
        std::function<void()> endProcess;
        // Where finished runs are recorded; empty keeps no history.
        QString historyPath = {};
    };

    explicit Program(Seams seams);

    Prompts &prompts() const { return m_seams.prompts; }
    RandomSource &random() const { return m_seams.random; }
    const Clock &clock() const { return m_seams.clock; }
    ResultContext &resultContext() { return m_result; }
    const WindowContext &windowContext() const { return m_window; }
    QString historyPath() const { return m_seams.historyPath; }

    // The test run state and the question bank.
    modChakra chakra;
    // The texts the result is made of, filled before every result run.
    ChakraCatalogue catalogue;
    // Per chakra, the answers that matched their keys; cleared when the frame unloads.
    Tallies intChakraScores{};

    FormRegistry forms;
    Navigation navigation{*this};

    // The form's one instance, loading it first when it is not loaded. A new form is handed
    // its context and wired into the navigation; its unload takes it off the registry.
    template <class Form> Form *form()
    {
        if (auto *existing = forms.loaded<Form>())
            return existing;
        navigation.beforeLoading(static_cast<Form *>(nullptr));
        Form *created = nullptr;
        if constexpr (std::is_constructible_v<Form, const QuizContext &>)
            created = new Form(m_quiz);
        else if constexpr (std::is_constructible_v<Form, const ResultContext &>)
            created = new Form(m_result);
        else if constexpr (std::is_constructible_v<Form, const HistoryContext &>)
            created = new Form(m_history);
        else
            created = new Form();
        forms.add(created);
        QObject::connect(created, &Form::unloaded, this,
                         [this, created] { forms.forget(created); });
        navigation.wire(created);
        return created;
    }
    // Unloads a form: its unload handler runs, then the window goes.
    static void unload(QWidget *form);

    // Refuses a second copy, lets the update reminder speak, then shows frmMain.
    void StartProgram(const std::function<bool()> &prevInstance,
                      const std::function<void()> &remindOfUpdate);

    // Unloads every loaded form in load order, then ends the process. Re-entered from an
    // unload handler (the farewell form's), it ends the process there and then.
    void EndProgram();
    // True once the process-ending seam has run (only a test's seam returns).
    bool hasEnded() const { return m_ended; }

private:
    Seams m_seams;
    WindowContext m_window{m_seams.prompts, [this] { navigation.showAbout(); }};
    QuizContext m_quiz{m_window, chakra, m_seams.random};
    ResultContext m_result{m_window, chakra, catalogue, intChakraScores};
    HistoryContext m_history{m_window, m_seams.historyPath, m_seams.clock};
    // Watches the whole application's input for as long as the program lives.
    InputGuard m_inputGuard;
    bool m_ending = false;
    bool m_ended = false;
};
