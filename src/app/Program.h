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
// collection of loaded forms.

#include "FormRegistry.h"
#include "common/InputGuard.h"
#include "result/ChakraCatalogue.h"
#include "quiz/modChakra.h"

#include <QObject>
#include <functional>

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
    };

    explicit Program(Seams seams);

    Prompts &prompts() const { return m_seams.prompts; }
    RandomSource &random() const { return m_seams.random; }
    const Clock &clock() const { return m_seams.clock; }

    // The test run state and the question bank.
    modChakra chakra;
    // The texts the result is made of, filled before every result run.
    ChakraCatalogue catalogue;
    // Per chakra, the answers that matched their keys; cleared when the frame unloads.
    std::array<qint16, 8> intChakraScores{};

    FormRegistry forms;

    // The form's one instance, loading it first when it is not loaded.
    template <class Form> Form *form()
    {
        if (auto *existing = forms.loaded<Form>())
            return existing;
        auto *created = new Form(*this);
        forms.add(created);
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
    // Watches the whole application's input for as long as the program lives.
    InputGuard m_inputGuard;
    bool m_ending = false;
    bool m_ended = false;
};
