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
// result, history); Navigation decides which window follows which, through the narrow
// Navigation::Handle that Program implements.

#include "FormRegistry.h"
#include "Navigation.h"
#include "common/InputGuard.h"
#include "common/WindowContext.h"
#include "history/HistoryContext.h"
#include "quiz/QuizContext.h"
#include "result/ChakraCatalogue.h"
#include "result/ResultContext.h"
#include "run/Tallies.h"
#include "run/modChakra.h"

#include <QObject>
#include <functional>
#include <type_traits>

class Clock;
class Prompts;
class RandomSource;
class frmMDI;
class frmResult;

class Program final : public QObject, public Navigation::Handle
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

    Prompts &prompts() const override { return m_seams.prompts; }
    RandomSource &random() const { return m_seams.random; }
    const Clock &clock() const override { return m_seams.clock; }
    ResultContext &resultContext() override { return m_result; }
    const WindowContext &windowContext() const override { return m_window; }
    QString historyPath() const override { return m_seams.historyPath; }

    // The test run state and the question bank.
    modChakra &chakra() { return m_chakra; }
    const modChakra &chakra() const { return m_chakra; }
    // The texts the result is made of, filled before every result run.
    ChakraCatalogue &catalogue() { return m_catalogue; }
    // Per chakra, the answers that matched their keys; cleared when the frame unloads.
    Tallies &intChakraScores() { return m_intChakraScores; }
    const Tallies &intChakraScores() const { return m_intChakraScores; }
    const FormRegistry &forms() const override { return m_forms; }
    Navigation &navigation() { return m_navigation; }

    // The form's one instance, loading it first when it is not loaded. A new form is handed
    // its context and wired into the navigation; its unload takes it off the registry.
    template <class Form> Form *form()
    {
        if (auto *existing = m_forms.loaded<Form>())
            return existing;
        // The frame exists to hold the result view. Loaded first, it is unloaded first.
        [[maybe_unused]] frmMDI *frame = nullptr;
        if constexpr (std::is_same_v<Form, frmResult>)
            frame = form<frmMDI>();
        Form *created = nullptr;
        if constexpr (std::is_constructible_v<Form, const QuizContext &>)
            created = new Form(m_quiz);
        else if constexpr (std::is_constructible_v<Form, const ResultContext &>)
            created = new Form(m_result);
        else if constexpr (std::is_constructible_v<Form, const HistoryContext &>)
            created = new Form(m_history);
        else
            created = new Form();
        m_forms.add(created);
        QObject::connect(created, &Form::unloaded, this,
                         [this, created] { m_forms.forget(created); });
        if constexpr (std::is_same_v<Form, frmResult>)
            holdInFrame(frame, created);
        m_navigation.wire(created);
        return created;
    }

    // Refuses a second copy, lets the update reminder speak, then shows frmMain.
    void StartProgram(const std::function<bool()> &prevInstance,
                      const std::function<void()> &remindOfUpdate);

    // Unloads every loaded form in load order, then ends the process. Re-entered from an
    // unload handler (the farewell form's), it ends the process there and then.
    void EndProgram() override;
    // True once the process-ending seam has run (only a test's seam returns).
    bool hasEnded() const { return m_ended; }

private:
    QWidget *loadForm(const QMetaObject &type) override;
    static void holdInFrame(frmMDI *frame, frmResult *view);

    Seams m_seams;
    modChakra m_chakra;
    ChakraCatalogue m_catalogue;
    Tallies m_intChakraScores{};
    FormRegistry m_forms;
    Navigation m_navigation{*this};
    WindowContext m_window{m_seams.prompts, [this] { m_navigation.showAbout(); }};
    QuizContext m_quiz{m_window, m_chakra, m_seams.random};
    ResultContext m_result{m_window, m_chakra, m_catalogue, m_intChakraScores};
    HistoryContext m_history{m_window, m_seams.historyPath, m_seams.clock};
    // Watches the whole application's input for as long as the program lives.
    InputGuard m_inputGuard;
    bool m_ending = false;
    bool m_ended = false;
};
