// In-process timings of the moments a user waits for, each set against a bare Qt operation of
// the same shape timed in the same process and the same iterations (measurement and anchor
// alternate), so that a busy machine moves both and the ratio stays readable:
//
//   hand-over   the click on the last "&Next >>" of a 56-question run until the result view
//               has been painted: the click handler (result run, frame shown maximized, wizard
//               unloaded), then the event loop until the result text's viewport has received
//               its paint event and that repaint of the frame has finished.
//   document    the click on the frame's "&Save" until the modal result document window,
//               composed for all seven chakras, has been painted.
//   rtf         writeWholeFile of that document's RTF onto an existing file (temporary file,
//               write, flush to disk, rename).
//   start       START TEST with all seven boxes ticked: the click handler, which draws the
//               question order (letting pending input through before every draw), shows the
//               wizard and unloads the selection form; and then until the wizard is painted.
//
//   bench_inprocess [--iterations N] [--only NAME]
//
// Prints tab-separated rows: measure, median, spread, anchor, anchor median, ratio, goal,
// verdict. Under valgrind (callgrind) only the timed operations are instrumented.

#include "Fakes.h"
#include "result/frmMDI.h"
#include "common/WholeFile.h"
#include "document/RtfWriter.h"
#include "document/frmSave.h"
#include "result/frmResult.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"

#include "BenchTable.h"
#include "PaintWatch.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {
bool isViewportOf(QObject *watched, const char *editName, const char *formName)
{
    QObject *edit = watched->parent();
    return edit && edit->objectName() == QLatin1String(editName) && edit->parent() &&
           edit->parent()->objectName() == QLatin1String(formName);
}

// ---- The anchors: bare Qt windows doing what the program's windows do, and nothing else.

class BareForm final : public QWidget
{
public:
    BareForm()
    {
        setObjectName(QStringLiteral("bareForm"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("A label, and two buttons below it."), this));
        auto *row = new QHBoxLayout;
        next = new QPushButton(QStringLiteral("Next"), this);
        open = new QPushButton(QStringLiteral("Open"), this);
        row->addWidget(next);
        row->addWidget(open);
        layout->addLayout(row);
        // Like a stage change: the next window comes up and this one goes.
        connect(next, &QPushButton::clicked, this, [this] {
            (new BareForm)->show();
            close();
        });
        // Like the document window: a modal dialog of the same make.
        connect(open, &QPushButton::clicked, this, [this] {
            QDialog dialog(this);
            dialog.setObjectName(QStringLiteral("bareDialog"));
            auto *layout = new QVBoxLayout(&dialog);
            layout->addWidget(new QLabel(QStringLiteral("A label, and two buttons."), &dialog));
            layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
            layout->addWidget(new QPushButton(QStringLiteral("Cancel"), &dialog));
            dialog.exec();
        });
    }
    QPushButton *next = nullptr;
    QPushButton *open = nullptr;
};

BareForm *shownBareForm()
{
    auto *form = new BareForm;
    PaintWatch painted([form](QObject *watched) { return watched == form; });
    form->show();
    spinUntilPainted(painted);
    settle();
    return form;
}

struct SwitchTimes
{
    double handler;
    double painted;
};

SwitchTimes bareSwitch()
{
    BareForm *first = shownBareForm();
    PaintWatch painted([first](QObject *watched) {
        return watched != first && watched->objectName() == QLatin1String("bareForm");
    });
    QElapsedTimer timer;
    CALLGRIND_START_INSTRUMENTATION;
    timer.start();
    QTest::mouseClick(first->next, Qt::LeftButton);
    const double handler = ms(timer);
    spinUntilPainted(painted);
    const double total = ms(timer);
    CALLGRIND_STOP_INSTRUMENTATION;
    settle();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("bareForm"))
            delete widget;
    }
    settle();
    return {handler, total};
}

double bareModal()
{
    BareForm *form = shownBareForm();
    double shownAt = 0;
    QElapsedTimer timer;
    PaintWatch painted([](QObject *watched) {
        return watched->objectName() == QLatin1String("bareDialog");
    });
    painted.onSeen = [&] {
        QTimer::singleShot(0, [&] {
            shownAt = ms(timer);
            CALLGRIND_STOP_INSTRUMENTATION;
            QApplication::activeModalWidget()->close();
        });
    };
    CALLGRIND_START_INSTRUMENTATION;
    timer.start();
    QTest::mouseClick(form->open, Qt::LeftButton);
    delete form;
    settle();
    return shownAt;
}

// ---- The program's moments.

void tickAll(frmMain *main)
{
    for (QCheckBox *box : main->chkChakras)
        box->setChecked(true);
}

// A 56-question run answered up to its last question, the wizard on screen.
frmQuestions *wizardAtLastQuestion(ProgramFixture &f)
{
    frmMain *main = f.program->form<frmMain>();
    main->show();
    tickAll(main);
    QTest::mouseClick(main->cmdTest, Qt::LeftButton);
    frmQuestions *wizard = f.program->forms().loaded<frmQuestions>();
    const int n = f.program->chakra().questionCount();
    for (int p = 0; p < n - 1; ++p) {
        wizard->optAnswer[p % 3]->click();
        QTest::mouseClick(wizard->cmdNext, Qt::LeftButton);
    }
    wizard->optAnswer[1]->click();
    settle();
    return wizard;
}

SwitchTimes handOver()
{
    ProgramFixture f;
    frmQuestions *wizard = wizardAtLastQuestion(f);
    PaintWatch painted([](QObject *watched) { return isViewportOf(watched, "RTB", "frmResult"); });
    QElapsedTimer timer;
    CALLGRIND_START_INSTRUMENTATION;
    timer.start();
    QTest::mouseClick(wizard->cmdNext, Qt::LeftButton);
    const double handler = ms(timer);
    spinUntilPainted(painted);
    const double total = ms(timer);
    CALLGRIND_STOP_INSTRUMENTATION;
    settle();
    return {handler, total};
}

SwitchTimes startTest()
{
    ProgramFixture f;
    frmMain *main = f.program->form<frmMain>();
    {
        PaintWatch painted([main](QObject *watched) { return watched == main; });
        main->show();
        spinUntilPainted(painted);
    }
    tickAll(main);
    settle();
    PaintWatch painted([](QObject *watched) {
        return isViewportOf(watched, "txtQuestions", "client") &&
               watched->parent()->parent()->parent()->objectName() == QLatin1String("frmQuestions");
    });
    QElapsedTimer timer;
    CALLGRIND_START_INSTRUMENTATION;
    timer.start();
    QTest::mouseClick(main->cmdTest, Qt::LeftButton);
    const double handler = ms(timer);
    spinUntilPainted(painted);
    const double total = ms(timer);
    CALLGRIND_STOP_INSTRUMENTATION;
    settle();
    return {handler, total};
}

// The result stage of a 56-question run, kept for the document timings.
struct ResultStage
{
    ProgramFixture f;
    frmMDI *frame = nullptr;
    ResultStage()
    {
        frmQuestions *wizard = wizardAtLastQuestion(f);
        QTest::mouseClick(wizard->cmdNext, Qt::LeftButton);
        settle();
        frame = f.program->forms().loaded<frmMDI>();
    }
};

double openDocument(ResultStage &stage)
{
    double shownAt = 0;
    QElapsedTimer timer;
    PaintWatch painted([](QObject *watched) { return isViewportOf(watched, "RTB", "frmSave"); });
    painted.onSeen = [&] {
        QTimer::singleShot(0, [&] {
            shownAt = ms(timer);
            CALLGRIND_STOP_INSTRUMENTATION;
            QApplication::activeModalWidget()->close();
        });
    };
    CALLGRIND_START_INSTRUMENTATION;
    timer.start();
    QTest::mouseClick(stage.frame->cmdSave, Qt::LeftButton);
    settle();
    return shownAt;
}

// ---- Statistics and the table.

void writeScreenConfig(const std::filesystem::path &path)
{
    // The offscreen screen is the size of the Xvfb screen of the start-up timings, so that
    // the maximized frame paints as many pixels as it would there.
    std::ofstream(path) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1280,
                             "height": 1024, "logicalDpi": 96, "dpr": 1}]})";
}
} // namespace

int main(int argc, char *argv[])
{
    int iterations = 31;
    QString only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--iterations") == 0)
            iterations = std::max(1, std::atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--only") == 0)
            only = QString::fromLocal8Bit(argv[i + 1]);
    }
    const std::filesystem::path screen =
        std::filesystem::temp_directory_path() / "lotuswheel-bench-screen.json";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        writeScreenConfig(screen);
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QByteArray(screen.c_str()));
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const auto wanted = [&only](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    constexpr int warmUp = 3;

    if (wanted("handover")) {
        Series handler, total, anchorHandler, anchorTotal;
        for (int i = 0; i < warmUp + iterations; ++i) {
            const SwitchTimes measured = handOver();
            const SwitchTimes anchor = bareSwitch();
            if (i < warmUp)
                continue;
            handler.push_back(measured.handler);
            total.push_back(measured.painted);
            anchorHandler.push_back(anchor.handler);
            anchorTotal.push_back(anchor.painted);
        }
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        row(QStringLiteral("hand-over: last Next click until the result view is painted "
                           "(56 questions, frame maximized on %1x%2)")
                .arg(screen.width())
                .arg(screen.height()),
            total, QStringLiteral("bare window switch, click until painted"), anchorTotal, 16);
        row(QStringLiteral("  of which the click handler (result run, frame shown, wizard unloaded)"),
            handler, QStringLiteral("bare window switch, click handler"), anchorHandler, 0);
    }

    if (wanted("document") || wanted("rtf")) {
        ResultStage stage;
        Series open, anchorOpen, write, anchorWrite;
        qint64 bytes = 0;
        QTemporaryDir dir;
        const QString rtfPath = dir.filePath(QStringLiteral("result.rtf"));
        const QString plainPath = dir.filePath(QStringLiteral("plain.bin"));
        for (int i = 0; i < warmUp + iterations; ++i) {
            if (wanted("document")) {
                const double measured = openDocument(stage);
                const double anchor = bareModal();
                if (i >= warmUp) {
                    open.push_back(measured);
                    anchorOpen.push_back(anchor);
                }
            }
            if (wanted("rtf")) {
                frmSave *form = stage.f.program->form<frmSave>();
                const QByteArray rtf = RtfWriter::toRtf(*form->RTB->document());
                bytes = rtf.size();
                QString reason;
                QElapsedTimer timer;
                CALLGRIND_START_INSTRUMENTATION;
                timer.start();
                const bool saved = writeWholeFile(rtf, rtfPath, reason);
                const double measured = ms(timer);
                CALLGRIND_STOP_INSTRUMENTATION;
                timer.start();
                QSaveFile plain(plainPath);
                const bool copied = plain.open(QIODevice::WriteOnly) &&
                                    plain.write(rtf) == rtf.size() && plain.commit();
                const double anchor = ms(timer);
                if (!saved || !copied) {
                    std::fprintf(stderr, "bench_inprocess: writing failed: %s\n", qPrintable(reason));
                    return 1;
                }
                delete form;
                settle();
                if (i >= warmUp) {
                    write.push_back(measured);
                    anchorWrite.push_back(anchor);
                }
            }
        }
        if (wanted("document"))
            row(QStringLiteral("result document window: Save click until painted (7 chakras)"), open,
                QStringLiteral("bare modal dialog, click until painted"), anchorOpen, 16);
        if (wanted("rtf"))
            row(QStringLiteral("RTF of the 7-chakra document written to disk (%1 kB)").arg(bytes / 1024),
                write, QStringLiteral("QSaveFile of the same bytes"), anchorWrite, 5);
    }

    if (wanted("start")) {
        Series handler, total, anchorHandler, anchorTotal;
        for (int i = 0; i < warmUp + iterations; ++i) {
            const SwitchTimes measured = startTest();
            const SwitchTimes anchor = bareSwitch();
            if (i < warmUp)
                continue;
            handler.push_back(measured.handler);
            total.push_back(measured.painted);
            anchorHandler.push_back(anchor.handler);
            anchorTotal.push_back(anchor.painted);
        }
        row(QStringLiteral("START TEST, 7 ticked: click handler, draw included"), handler,
            QStringLiteral("bare window switch, click handler"), anchorHandler, 5);
        row(QStringLiteral("  START TEST until the wizard is painted"), total,
            QStringLiteral("bare window switch, click until painted"), anchorTotal, 0);
    }
    std::filesystem::remove(screen);
    return 0;
}
