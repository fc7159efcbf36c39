// The whole program under a seeded stream of random input: clicks, double clicks, key presses
// and window closes on whatever windows are up, offscreen. Message boxes and the save dialog
// are answered at random through the prompts seam; the modal windows (the result document,
// the About box) are driven while their own event loop runs, since the input comes from a
// timer. After every step the program's invariants are checked. When EndProgram ends the
// "process", its windows are thrown away and a fresh Program starts, as a new process would.
//
// The suite runs a short walk. A long one: LOTUSWHEEL_RANDOM_STEPS and LOTUSWHEEL_RANDOM_SEED
// (scripts/random-input sets them). A seed fixes every input the walk makes; Qt's own timers
// (the 100 ms click animation of a mnemonic, a blinking caret) still run on the wall clock, so
// a replay on a slower or faster machine can part from the first run after a while.

#include "Fakes.h"
#include "UrlCatcher.h"
#include "app/frmAbout.h"
#include "app/frmFarewell.h"
#include "document/frmSave.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"
#include "result/frmMDI.h"
#include "result/frmResult.h"
#include "update/UpdateReminder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

namespace {
// What a walk saw, for the report and for the coverage check.
struct Figures
{
    qint64 steps = 0;
    qint64 nestedSteps = 0;   // taken inside a modal window's loop or during the shuffle
    int programs = 0;         // Program instances started, one per "process"
    int ends = 0;             // times EndProgram ended the process
    int handOvers = 0;        // result runs after a last answer
    int savedDocuments = 0;
    int refusedSaves = 0;     // saves that failed and said so
    int messages = 0;
    int printsRefused = 0;    // Print with no default printer: said so, printed nothing
    int pagesOpened = 0;
    int largestRun = 0;       // questions in the largest run that reached its result
    qint64 stepsDuringDraw = 0; // input let through while START TEST drew the order
    QMap<QString, qint64> stepsWithWindow; // by form, steps on which it was on screen
};

class Walk final : public QObject
{
public:
    Walk(quint64 seed, qint64 steps, const QString &folder)
        : m_random(seed), m_target(steps), m_folder(folder)
    {
        // A file where a folder is expected: saving below it must fail and say so.
        QFile blocker(QDir(folder).filePath(QStringLiteral("blocked")));
        if (blocker.open(QIODevice::WriteOnly))
            blocker.write("not a folder");
    }

    // Runs the walk to its end or to the first broken invariant.
    void run()
    {
        startProgram();
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, &Walk::tick);
        ticker.start(0);
        m_loop.exec();
        ticker.stop();
        tearDown();
        figures.pagesOpened = int(m_pages.urls.size());
    }

    Figures figures;
    QString failure; // empty while every invariant holds
    QStringList recent; // the last actions, for a failure report

private:
    // ---- Programs: one per "process".

    void startProgram()
    {
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_prompts->whileShown = [this] {
            ++figures.messages;
            if (m_prompts->calls.constLast().text.contains(QLatin1String("was not printed")))
                ++figures.printsRefused;
            // Any answer the box offers: Yes or No to a question, OK to a notice.
            const ScriptedPrompts::Call &call = m_prompts->calls.constLast();
            m_prompts->answers.clear();
            if (call.style == Prompts::InformationYesNo ||
                call.style == Prompts::QuestionYesNoDefaultNo)
                m_prompts->answers.enqueue(chance(0.5) ? Prompts::Yes : Prompts::No);
        };
        m_randomSource = std::make_unique<ScriptedRandom>();
        m_randomSource->state = quint32(m_random());
        // Some starts fall due for the update reminder, which then asks.
        m_clock.moment = m_clock.moment.addDays(qint64(m_random() % 20));
        m_program = std::make_unique<Program>(Program::Seams{
            *m_prompts, *m_randomSource, m_clock, [this] { ++figures.ends; }});
        ++figures.programs;
        UpdateReminder reminder(*m_prompts, m_clock, QStringLiteral("lotuswheel-random-input"));
        // Now and then a copy is "already running": the message, then the end.
        const bool secondCopy = chance(0.02);
        m_program->StartProgram([secondCopy] { return secondCopy; },
                                [&reminder] { reminder.RemindOfUpdate(); });
    }

    // Throws away the windows of a program whose process has ended (or of the last one).
    void tearDown()
    {
        if (!m_program)
            return;
        QList<QPointer<QWidget>> forms;
        for (QWidget *form : m_program->forms().forms())
            forms.append(form);
        for (const QPointer<QWidget> &form : std::as_const(forms))
            delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_program.reset();
        // Whatever is still on screen belonged to no form: a window the program lost track of.
        for (QWidget *widget : visibleWindows()) {
            if (!(widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip))
                fail(QStringLiteral("a window outside the loaded forms outlived its program: %1")
                         .arg(describe(widget)));
        }
    }

    // ---- The walk.

    void tick()
    {
        if (!failure.isEmpty() || figures.steps >= m_target) {
            // Inside a modal window or a menu's own loop, that loop must end first.
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            else if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            m_loop.quit();
            return;
        }
        if (m_depth == 0) {
            if (m_program->hasEnded()) {
                tearDown();
                startProgram();
                check(QStringLiteral("start"));
                return;
            }
        } else {
            // Input arrives while a step is still running only where the program lets it in:
            // the event loop of a modal window or a context menu opened by that step, or the
            // shuffle of START TEST, which lets pending input through before every draw.
            if (m_program->hasEnded())
                return;
            const bool newModal = QApplication::activeModalWidget() &&
                                  QApplication::activeModalWidget() != m_modalAtStep.constLast();
            const bool newPopup = QApplication::activePopupWidget() &&
                                  QApplication::activePopupWidget() != m_popupAtStep.constLast();
            frmMain *main = m_program->forms().loaded<frmMain>();
            const bool drawing = main && main->isDrawing();
            if (!newModal && !newPopup && !(drawing && chance(0.05)))
                return;
            if (drawing)
                ++figures.stepsDuringDraw;
            ++figures.nestedSteps;
        }
        step();
    }

    void step()
    {
        ++m_depth;
        m_modalAtStep.append(QApplication::activeModalWidget());
        m_popupAtStep.append(QApplication::activePopupWidget());
        ++figures.steps;
        const qint64 number = figures.steps;
        prepareSaveAnswer();
        const int savesBefore = m_prompts->savePaths.size();
        const qsizetype messagesBefore = m_prompts->calls.size();
        const QString savePath = savesBefore ? m_prompts->savePaths.head() : QString();

        // Qt never fires a timer again while its own timeout is running, so input during
        // this step (in an event loop it opens) comes from a timer of its own.
        QTimer inner;
        connect(&inner, &QTimer::timeout, this, &Walk::tick);
        inner.start(0);
        const QString action = act();
        inner.stop();

        if (!m_program->hasEnded()) {
            // A save this step asked for is checked here, unless steps taken inside it (in a
            // modal window) have answered the save dialog in its place and checked their own.
            if (figures.steps == number)
                checkSave(savesBefore, savePath, messagesBefore);
            check(QStringLiteral("step %1, %2").arg(number).arg(action));
        }
        countWindows();
        m_modalAtStep.removeLast();
        m_popupAtStep.removeLast();
        --m_depth;
    }

    // One random input on the windows that can take it now.
    QString act()
    {
        const QList<QWidget *> windows = windowsTakingInput();
        if (windows.isEmpty())
            return QStringLiteral("nothing on screen");
        // An open menu has the user's attention: most often an item is chosen.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            if (windows.contains(popup) && chance(0.8))
                return clickControl(popup);
        }
        const double roll = uniform();
        if (roll < 0.35)
            return moveOn(windows);
        if (roll < 0.72)
            return clickControl(pickWindow(windows));
        if (roll < 0.88)
            return pressKey(windows);
        if (roll < 0.97)
            return clickAnywhere(pickWindow(windows));
        return closeWindow(windows);
    }

    // A user who means to get somewhere: the controls that lead on to the next window get
    // most of the clicks. Without this the walk would rarely get through a run.
    QString moveOn(const QList<QWidget *> &windows)
    {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || !windows.contains(window)) {
            window = nullptr;
            for (QWidget *candidate : windows) {
                if (qobject_cast<frmMain *>(candidate) || qobject_cast<frmQuestions *>(candidate) ||
                    qobject_cast<frmMDI *>(candidate) ||
                    (!window && qobject_cast<frmFarewell *>(candidate)))
                    window = candidate;
            }
        }
        if (!window)
            return clickControl(pickWindow(windows));
        QWidget *control = nullptr;
        const double roll = uniform();
        if (auto *main = qobject_cast<frmMain *>(window)) {
            bool anyTicked = false;
            for (const QCheckBox *box : std::as_const(main->chkChakras))
                anyTicked = anyTicked || box->isChecked();
            control = !anyTicked || roll < 0.3
                          ? static_cast<QWidget *>(main->chkChakras[pick(main->chkChakras.size())])
                          : main->cmdTest;
        } else if (auto *wizard = qobject_cast<frmQuestions *>(window)) {
            control = roll < 0.3 ? static_cast<QWidget *>(wizard->optAnswer[pick(3)])
                                 : wizard->cmdNext;
        } else if (auto *frame = qobject_cast<frmMDI *>(window)) {
            control = roll < 0.55 ? frame->cmdSave : roll < 0.75 ? frame->cmdStart : frame->cmdExit;
        } else if (auto *document = qobject_cast<frmSave *>(window)) {
            if (roll < 0.45)
                control = document->cmdSave;
            else if (roll < 0.6)
                control = document->cmdPrint;
            else
                return closeWindow({document});
        } else if (auto *about = qobject_cast<frmAbout *>(window)) {
            control = about->cmdOK;
        } else if (auto *farewell = qobject_cast<frmFarewell *>(window)) {
            control = farewell->cmdExit;
        }
        if (!control || !control->isVisible())
            return clickControl(window);
        return click(window, control->mapTo(window, control->rect().center()), Qt::LeftButton,
                     describe(control));
    }

    QString clickControl(QWidget *window)
    {
        // Menus: an item of an open menu, or an entry of a menu bar.
        if (auto *menu = qobject_cast<QMenu *>(window)) {
            QList<QAction *> items;
            for (QAction *item : menu->actions()) {
                if (!item->isSeparator() && item->isVisible())
                    items << item;
            }
            if (!items.isEmpty()) {
                QAction *item = items[pick(items.size())];
                return click(window, menu->actionGeometry(item).center(), Qt::LeftButton,
                             QStringLiteral("menu item \"%1\"").arg(item->text()));
            }
        }
        QList<QWidget *> controls;
        QList<int> weights;
        for (QWidget *child : window->findChildren<QWidget *>()) {
            if (!child->isVisible() || !child->isEnabled() || child->window() != window)
                continue;
            if (qobject_cast<QAbstractButton *>(child)) {
                controls << child;
                weights << (qobject_cast<QCheckBox *>(child) ? 3 : 5);
            } else if (qobject_cast<QMenuBar *>(child)) {
                controls << child;
                weights << 6;
            } else if ((qobject_cast<QLabel *>(child) &&
                        child->cursor().shape() == Qt::PointingHandCursor) ||
                       (child->parentWidget() && qobject_cast<QTextEdit *>(child->parentWidget()))) {
                controls << child;
                weights << 1;
            }
        }
        if (controls.isEmpty())
            return clickAnywhere(window);
        QWidget *control = controls[weighted(weights)];
        if (auto *bar = qobject_cast<QMenuBar *>(control)) {
            const QList<QAction *> entries = bar->actions();
            QAction *entry = entries[pick(entries.size())];
            return click(window, bar->mapTo(window, bar->actionGeometry(entry).center()),
                         Qt::LeftButton, QStringLiteral("menu bar \"%1\"").arg(entry->text()));
        }
        const QPoint inside(pick(qMax(1, control->width())), pick(qMax(1, control->height())));
        const bool twice = chance(0.05);
        return click(window, control->mapTo(window, inside), Qt::LeftButton,
                     describe(control), twice);
    }

    QString clickAnywhere(QWidget *window)
    {
        const QPoint at(pick(qMax(1, window->width())), pick(qMax(1, window->height())));
        static const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton,
                                                  Qt::MiddleButton};
        return click(window, at, buttons[pick(4)], QStringLiteral("anywhere"), chance(0.2));
    }

    QString click(QWidget *window, QPoint at, Qt::MouseButton button, const QString &what,
                  bool twice = false)
    {
        const QString text = QStringLiteral("%1 %2 on %3 at %4,%5")
                                 .arg(twice ? QStringLiteral("double click") : QStringLiteral("click"))
                                 .arg(button == Qt::LeftButton ? QStringLiteral("left")
                                                               : QStringLiteral("other"))
                                 .arg(describe(window) + QStringLiteral(" / ") + what)
                                 .arg(at.x())
                                 .arg(at.y());
        remember(text);
        // Through the window system, as a real click: modality and open menus apply. Input
        // only ever reaches a window on screen, so the second click of a double click is
        // dropped when the first one has closed the window.
        QPointer<QWindow> handle = window->windowHandle();
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            if (!handle || !handle->isVisible())
                break;
            m_mouseTime += i == 0 ? 1000 : 50; // far apart, or close enough for a double click
            const QPointF global = handle->mapToGlobal(QPointF(at));
            qt_handleMouseEvent(handle, QPointF(at), global, button, button,
                                QEvent::MouseButtonPress, Qt::NoModifier, m_mouseTime);
            if (handle && handle->isVisible())
                qt_handleMouseEvent(handle, QPointF(at), global, Qt::NoButton, button,
                                    QEvent::MouseButtonRelease, Qt::NoModifier, m_mouseTime);
            QCoreApplication::processEvents();
        }
        return text;
    }

    QString pressKey(const QList<QWidget *> &windows)
    {
        struct Key
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        static const Key keys[] = {
            {Qt::Key_Tab, {}},       {Qt::Key_Backtab, Qt::ShiftModifier},
            {Qt::Key_Space, {}},     {Qt::Key_Return, {}},
            {Qt::Key_Enter, {}},     {Qt::Key_Escape, {}},
            {Qt::Key_Up, {}},        {Qt::Key_Down, {}},
            {Qt::Key_Left, {}},      {Qt::Key_Right, {}},
            {Qt::Key_Home, {}},      {Qt::Key_End, {}},
            {Qt::Key_PageDown, {}},  {Qt::Key_F1, {}},
            {Qt::Key_1, {}},         {Qt::Key_2, {}},
            {Qt::Key_3, {}},         {Qt::Key_Y, {}},
            {Qt::Key_N, {}},         {Qt::Key_S, {}},
            {Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier},
            {Qt::Key_F, Qt::AltModifier},     {Qt::Key_H, Qt::AltModifier},
            {Qt::Key_D, Qt::AltModifier},     {Qt::Key_O, Qt::AltModifier},
            {Qt::Key_N, Qt::AltModifier},     {Qt::Key_B, Qt::AltModifier},
            {Qt::Key_S, Qt::AltModifier},     {Qt::Key_X, Qt::AltModifier},
            {Qt::Key_E, Qt::AltModifier},     {Qt::Key_A, Qt::AltModifier},
            {Qt::Key_P, Qt::AltModifier},     {Qt::Key_Alt, {}},
        };
        const Key &key = keys[pick(std::size(keys))];
        // Keys go to the window with the focus; now and then the user first brings another
        // window to the front.
        QWidget *window = QApplication::activeWindow();
        if (!window || !windows.contains(window) || chance(0.2)) {
            window = pickWindow(windows);
            window->activateWindow();
            QApplication::setActiveWindow(window);
        }
        const QString text = QStringLiteral("key %1 (modifiers %2) on %3")
                                 .arg(QKeySequence(key.key).toString())
                                 .arg(int(key.modifiers))
                                 .arg(describe(window));
        remember(text);
        sendKey(window->windowHandle(), key.key, key.modifiers);
        return text;
    }

    // Presses and releases a key with its modifiers, each through the window system. The
    // window may go at any of these events (Alt alone closes an open menu, Enter may close a
    // form); what would follow then reaches nothing, as with a real keyboard.
    static void sendKey(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QPointer<QWindow> handle = window;
        const auto send = [&handle](QEvent::Type type, int code, Qt::KeyboardModifiers held,
                                    const QString &text) {
            if (!handle || !handle->isVisible())
                return;
            qt_handleKeyEvent(handle, type, code, held, text);
            QCoreApplication::processEvents();
        };
        QString text;
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            text = QChar(QLatin1Char(char('a' + (key - Qt::Key_A))));
        else if (key >= Qt::Key_0 && key <= Qt::Key_9)
            text = QChar(QLatin1Char(char('0' + (key - Qt::Key_0))));
        else if (key == Qt::Key_Space)
            text = QStringLiteral(" ");
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else if (key == Qt::Key_Escape)
            text = QStringLiteral("\x1b");
        static const std::pair<Qt::KeyboardModifier, Qt::Key> modifierKeys[] = {
            {Qt::ShiftModifier, Qt::Key_Shift},
            {Qt::ControlModifier, Qt::Key_Control},
            {Qt::AltModifier, Qt::Key_Alt}};
        Qt::KeyboardModifiers held;
        for (const auto &[modifier, modifierKey] : modifierKeys) {
            if (modifiers & modifier) {
                send(QEvent::KeyPress, modifierKey, held, QString());
                held |= modifier;
            }
        }
        send(QEvent::KeyPress, key, held, text);
        send(QEvent::KeyRelease, key, held, text);
        for (const auto &[modifier, modifierKey] : modifierKeys) {
            if (modifiers & modifier) {
                held &= ~modifier;
                send(QEvent::KeyRelease, modifierKey, held, QString());
            }
        }
    }

    QString closeWindow(const QList<QWidget *> &windows)
    {
        // The close box: menus have none.
        QList<QWidget *> closable;
        for (QWidget *window : windows) {
            if (window->windowType() != Qt::Popup)
                closable << window;
        }
        if (closable.isEmpty())
            return QStringLiteral("no window to close");
        QWidget *window = closable[pick(closable.size())];
        const QString text = QStringLiteral("close box of %1").arg(describe(window));
        remember(text);
        window->close();
        return text;
    }

    // ---- Which windows take input.

    static QList<QWidget *> visibleWindows()
    {
        QList<QWidget *> result;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                result << widget;
        }
        // A stable order, so that a seed always makes the same walk.
        std::sort(result.begin(), result.end(), [](QWidget *a, QWidget *b) {
            return std::make_tuple(a->objectName(), QString::fromLatin1(a->metaObject()->className()),
                                   a->windowTitle(), a->x(), a->y()) <
                   std::make_tuple(b->objectName(), QString::fromLatin1(b->metaObject()->className()),
                                   b->windowTitle(), b->x(), b->y());
        });
        return result;
    }

    // The windows a user could reach: with a modal window up, only it (and its menus).
    static QList<QWidget *> windowsTakingInput()
    {
        QList<QWidget *> result;
        QWidget *modal = QApplication::activeModalWidget();
        for (QWidget *window : visibleWindows()) {
            if (!modal || window == modal || window->windowType() == Qt::Popup)
                result << window;
        }
        return result;
    }

    QWidget *pickWindow(const QList<QWidget *> &windows)
    {
        // An open menu has the user's attention; a click elsewhere closes it.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            if (windows.contains(popup) && chance(0.8))
                return popup;
        }
        return windows[pick(windows.size())];
    }

    // ---- Saving: the dialog's answer for this step.

    void prepareSaveAnswer()
    {
        m_prompts->savePaths.clear();
        const double roll = uniform();
        const qint64 n = figures.steps;
        if (roll < 0.25)
            return; // cancelled
        if (roll < 0.65)
            m_prompts->savePaths.enqueue(QDir(m_folder).filePath(QStringLiteral("result-%1.rtf").arg(n)));
        else if (roll < 0.85)
            m_prompts->savePaths.enqueue(QDir(m_folder).filePath(QStringLiteral("bare-%1").arg(n)));
        else
            m_prompts->savePaths.enqueue(QDir(m_folder).filePath(QStringLiteral("blocked/result.rtf")));
    }

    // A save that was asked for either wrote a whole document or said why it did not. The
    // save dialog serves more than one command (the RTF document, a PDF export), so the file
    // is found by the suffix it was given and judged by its own format.
    void checkSave(int savesBefore, const QString &path, qsizetype messagesBefore)
    {
        if (savesBefore == 0 || !m_prompts->savePaths.isEmpty())
            return; // no save this step
        bool complained = false;
        for (qsizetype i = messagesBefore; i < m_prompts->calls.size(); ++i)
            complained = complained || m_prompts->calls[i].style == Prompts::Critical;
        if (path.contains(QStringLiteral("blocked/"))) {
            ++figures.refusedSaves;
            if (!complained)
                fail(QStringLiteral("a save below a file reported nothing"));
            QFile blocker(QDir(m_folder).filePath(QStringLiteral("blocked")));
            if (!blocker.open(QIODevice::ReadOnly) || blocker.readAll() != "not a folder")
                fail(QStringLiteral("a failed save touched the file in its way"));
            return;
        }
        QStringList written;
        for (const QString &candidate : {path, path + QStringLiteral(".rtf"), path + QStringLiteral(".pdf")}) {
            if (QFileInfo(candidate).isFile())
                written << candidate;
        }
        if (complained || written.size() != 1) {
            fail(QStringLiteral("a save to %1 failed or wrote %2 files").arg(path).arg(written.size()));
            return;
        }
        QFile file(written.constFirst());
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const bool wholeRtf = content.startsWith("{\\rtf1") && content.trimmed().endsWith('}');
        const bool wholePdf = content.startsWith("%PDF-") && content.trimmed().endsWith("%%EOF");
        if (!wholeRtf && !wholePdf)
            fail(QStringLiteral("%1 is not a whole document").arg(file.fileName()));
        ++figures.savedDocuments;
        file.remove();
    }

    // ---- The invariants.

    void check(const QString &after)
    {
        if (!failure.isEmpty())
            return;
        const Program &program = *m_program;
        const modChakra &chakra = program.chakra();
        const QList<QWidget *> forms = program.forms().forms();

        // Never more than one stage window on screen; the farewell form may join it.
        int stages = 0;
        for (QWidget *window : visibleWindows()) {
            if (qobject_cast<frmMain *>(window) || qobject_cast<frmQuestions *>(window) ||
                qobject_cast<frmMDI *>(window))
                ++stages;
            else if (window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip &&
                     !forms.contains(window))
                fail(QStringLiteral("after %1: %2 is on screen but is no loaded form")
                         .arg(after, describe(window)));
        }
        if (stages > 1)
            fail(QStringLiteral("after %1: %2 stage windows on screen").arg(after).arg(stages));

        // The run tables: bounds 0 to N with the spare slot N, or no bounds at all.
        const int n = chakra.questionCount();
        const frmMain *main = program.forms().loaded<frmMain>();
        const bool drawing = main && main->isDrawing();
        if (n >= 0) {
            if (n % 8 != 0 || n < 8 || n > 56)
                fail(QStringLiteral("after %1: a run of %2 questions").arg(after).arg(n));
            const auto bounded = [n](qsizetype size) { return size == 0 || size == n + 1; };
            if (!bounded(chakra.intQuestionList.size()) || !bounded(chakra.strAskedQuestions.size()) ||
                !bounded(chakra.strAskedAnswerKeys.size()) || !bounded(chakra.strAnswers.size()))
                fail(QStringLiteral("after %1: run tables of sizes %2 %3 %4 %5 %6")
                         .arg(after)
                         .arg(chakra.intQuestionOrder.size())
                         .arg(chakra.intQuestionList.size())
                         .arg(chakra.strAskedQuestions.size())
                         .arg(chakra.strAskedAnswerKeys.size())
                         .arg(chakra.strAnswers.size()));
            else if (chakra.intQuestionOrder[n] != 0 ||
                     (!chakra.intQuestionList.isEmpty() && chakra.intQuestionList[n] != 0) ||
                     (!chakra.strAskedQuestions.isEmpty() && !chakra.strAskedQuestions[n].isEmpty()) ||
                     (!chakra.strAskedAnswerKeys.isEmpty() && !chakra.strAskedAnswerKeys[n].isEmpty()) ||
                     (!chakra.strAnswers.isEmpty() && !chakra.strAnswers[n].isEmpty()))
                fail(QStringLiteral("after %1: the spare slot %2 was written").arg(after).arg(n));
            if (!chakra.intQuestionList.isEmpty()) {
                int ticked = 0;
                for (int c = 0; c < modChakra::ChakraCount; ++c)
                    ticked += chakra.isTested(c) ? 1 : 0;
                if (ticked * 8 != n)
                    fail(QStringLiteral("after %1: %2 chakras ticked for a run of %3")
                             .arg(after).arg(ticked).arg(n));
            }
        }

        // The tallies: all 0 whenever no frame is loaded; slot 7 is never used.
        const Tallies &tallies = program.intChakraScores();
        if (tallies[7] != 0)
            fail(QStringLiteral("after %1: tally slot 7 is %2").arg(after).arg(tallies[7]));
        if (!program.forms().loaded<frmMDI>()) {
            if (tallies != Tallies{})
                fail(QStringLiteral("after %1: a tally is not 0 with no frame loaded").arg(after));
        } else if (program.forms().loaded<frmResult>() && !drawing) {
            // The frame shows the run that was answered: every answer given, and each tally
            // recounted from the tables.
            Tallies recount{};
            for (int p = 0; p < n; ++p) {
                const QString &answer = chakra.strAnswers.value(p);
                if (answer != QLatin1String("Yes") && answer != QLatin1String("No") &&
                    answer != QLatin1String("Not Sure"))
                    fail(QStringLiteral("after %1: position %2 unanswered in a shown result")
                             .arg(after).arg(p));
                const int q = chakra.intQuestionOrder[p];
                if (q >= 0 && q < 56 && answer == chakra.strAskedAnswerKeys.value(p))
                    ++recount[q / 8];
            }
            if (recount != tallies)
                fail(QStringLiteral("after %1: the tallies do not recount from the answers").arg(after));
        }

        // The wizard's counter matches the question it stands on.
        if (const frmQuestions *wizard = program.forms().loaded<frmQuestions>()) {
            const int current = wizard->intCurrentQuestion;
            const QString counter = QStringLiteral("Question No. %1 of %2").arg(current).arg(n);
            if (current < 1 || current > n || wizard->lblQNo->text() != counter)
                fail(QStringLiteral("after %1: the wizard stands on %2 and shows \"%3\"")
                         .arg(after).arg(current).arg(wizard->lblQNo->text()));
        }
    }

    void countWindows()
    {
        static const QStringList known{"frmMain",  "frmQuestions", "frmMDI",
                                       "frmSave",  "frmAbout",     "frmFarewell"};
        for (QWidget *window : visibleWindows()) {
            if (known.contains(window->objectName()))
                ++figures.stepsWithWindow[window->objectName()];
        }
        const bool frame = m_program && m_program->forms().loaded<frmMDI>();
        if (frame && !m_hadFrame) {
            ++figures.handOvers;
            figures.largestRun = qMax(figures.largestRun, m_program->chakra().questionCount());
        }
        m_hadFrame = frame;
    }

    // ---- Odds and ends.

    void fail(const QString &what)
    {
        if (failure.isEmpty())
            failure = what;
    }

    void remember(const QString &what)
    {
        // With LOTUSWHEEL_RANDOM_TRACE set, every action is printed before it is taken: the
        // trail that leads to a crash.
        static const bool trace = qEnvironmentVariableIsSet("LOTUSWHEEL_RANDOM_TRACE");
        if (trace)
            std::fprintf(stderr, "%lld %s\n", figures.steps, qPrintable(what));
        recent.append(what);
        if (recent.size() > 12)
            recent.removeFirst();
    }

    static QString describe(const QWidget *widget)
    {
        QString name = widget->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(widget->metaObject()->className());
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            name += QStringLiteral(" \"%1\"").arg(button->text());
        return name;
    }

    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random); }
    bool chance(double p) { return uniform() < p; }
    int pick(qsizetype count) { return int(m_random() % quint64(count)); }
    int weighted(const QList<int> &weights)
    {
        int total = 0;
        for (int weight : weights)
            total += weight;
        int at = pick(total);
        for (int i = 0; i < weights.size(); ++i) {
            if (at < weights[i])
                return i;
            at -= weights[i];
        }
        return int(weights.size()) - 1;
    }

    std::mt19937_64 m_random;
    qint64 m_target;
    QString m_folder;
    QEventLoop m_loop;
    UrlCatcher m_pages; // nothing reaches a browser
    ScriptedClock m_clock;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<ScriptedRandom> m_randomSource;
    std::unique_ptr<Program> m_program;
    int m_depth = 0;
    QList<QWidget *> m_modalAtStep; // per running step, the modal window when it began
    QList<QWidget *> m_popupAtStep; // and the open menu
    bool m_hadFrame = false;
    int m_mouseTime = 0;
};

// The offscreen platform cannot raise a window or grab the keyboard for an open menu, and says
// so every time; thousands of steps would bury the report under those lines.
QtMessageHandler previousHandler = nullptr;
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    previousHandler(type, context, message);
}

qint64 settingFromEnvironment(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : fallback;
}
} // namespace

class RandomInputTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomWalk_keepsEveryInvariant();

private:
    QTemporaryDir m_home;
};

void RandomInputTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    previousHandler = qInstallMessageHandler(quietPlatform);
    // The reminder's setting goes to a folder of this test's own.
    qputenv("XDG_CONFIG_HOME", QDir(m_home.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    // No print job may leave the test: with no such queue, Print says there is no printer.
    qputenv("PRINTER", "lotuswheel-random-input-no-such-queue");
    qputenv("LPDEST", "lotuswheel-random-input-no-such-queue");
    QVERIFY(QPrinterInfo::defaultPrinter().isNull());
}

void RandomInputTest::randomWalk_keepsEveryInvariant()
{
    const qint64 steps = settingFromEnvironment("LOTUSWHEEL_RANDOM_STEPS", 2000);
    const quint64 seed = quint64(settingFromEnvironment("LOTUSWHEEL_RANDOM_SEED", 20241213));
    QElapsedTimer clock;
    clock.start();
    Walk walk(seed, steps, m_home.path());
    walk.run();

    const Figures &f = walk.figures;
    QStringList windows;
    for (auto it = f.stepsWithWindow.cbegin(); it != f.stepsWithWindow.cend(); ++it)
        windows << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    qInfo("seed %llu: %lld steps (%lld inside a modal window, a menu or the shuffle, %lld of them "
          "during the shuffle) in %.1f s; %d programs, %d ends, %d hand-overs (largest run %d "
          "questions), %d documents saved, %d saves refused, %d prints refused, %d messages, "
          "%d pages opened",
          seed, f.steps, f.nestedSteps, f.stepsDuringDraw, clock.elapsed() / 1000.0, f.programs,
          f.ends, f.handOvers, f.largestRun, f.savedDocuments, f.refusedSaves, f.printsRefused,
          f.messages, f.pagesOpened);
    qInfo("steps with each window on screen: %s", qPrintable(windows.join(QStringLiteral(", "))));
    QVERIFY2(walk.failure.isEmpty(),
             qPrintable(QStringLiteral("seed %1: %2\nlast actions:\n  %3")
                            .arg(seed)
                            .arg(walk.failure, walk.recent.join(QStringLiteral("\n  ")))));
    QCOMPARE(f.steps, steps);
    // A walk that never got past the first window would prove little: every window must
    // have been reached, and the program must have ended and started again.
    for (const char *form : {"frmMain", "frmQuestions", "frmMDI", "frmSave", "frmAbout", "frmFarewell"})
        QVERIFY2(f.stepsWithWindow.value(QString::fromLatin1(form)) > 0, form);
    QVERIFY(f.ends > 0);
    QVERIFY(f.handOvers > 0);
    QVERIFY(f.savedDocuments > 0);
}

QTEST_MAIN(RandomInputTest)
#include "tst_random_input.moc"
#include "run/Tallies.h"
