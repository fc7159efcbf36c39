// Every window at device scale 1 and 2: the same layout in device-independent pixels, no text
// cut short and no controls on top of each other. Then every window on screens from 1280x1024
// down to 640x480: the result text readable, every command in view or within scrolling reach.
// Each scale and screen needs its own process, since Qt reads QT_SCALE_FACTOR and the screens
// once at start-up: the test runs itself with --layout or --screens for each.

#include "Fakes.h"
#include "WidgetChecks.h"
#include "common/FormParts.h"
#include "app/frmAbout.h"
#include "app/frmFarewell.h"
#include "result/frmMDI.h"
#include "document/frmSave.h"
#include "result/frmResult.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtMath>
#include <cstdio>

namespace {
// The answer options are laid out so that the boxes of "No" and "Not Sure" overlap by a few
// pixels; their texts do not.
bool overlapAllowed(const QWidget *a, const QWidget *b)
{
    return qobject_cast<const QRadioButton *>(a) && qobject_cast<const QRadioButton *>(b);
}

// One line per named visible control: "window/control x y w h", plus a line for every
// problem found.
QStringList describe(QWidget *window)
{
    QStringList lines;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *widget : children) {
        if (widget->objectName().isEmpty() || !widget->isVisibleTo(window) ||
            widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect r(widget->mapTo(window, QPoint(0, 0)), widget->size());
        lines << QStringLiteral("%1/%2 %3 %4 %5 %6")
                     .arg(window->objectName(), widget->objectName())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());

        auto *label = qobject_cast<QLabel *>(widget);
        auto *button = qobject_cast<QAbstractButton *>(widget);
        bool cut = false;
        if (label && !label->text().isEmpty())
            cut = label->wordWrap() ? label->heightForWidth(label->width()) > label->height()
                                    : label->sizeHint().width() > label->width();
        else if (button && !button->text().isEmpty())
            cut = button->sizeHint().width() > button->width();
        if (cut)
            lines << QStringLiteral("PROBLEM text cut short: %1/%2")
                         .arg(window->objectName(), widget->objectName());

        for (QWidget *sibling : children) {
            if (sibling == widget || sibling->parentWidget() != widget->parentWidget() ||
                sibling->objectName().isEmpty() || !sibling->isVisibleTo(window) ||
                sibling->objectName() < widget->objectName() || overlapAllowed(widget, sibling))
                continue;
            if (widget->geometry().intersects(sibling->geometry()))
                lines << QStringLiteral("PROBLEM overlap: %1/%2 and %3")
                             .arg(window->objectName(), widget->objectName(),
                                  sibling->objectName());
        }
    }
    lines.sort();
    return lines;
}

// Opens every window of the program with a finished seven-chakra run behind it.
int printLayout()
{
    ProgramFixture f;
    QStringList lines;
    const auto take = [&lines](QWidget *window) {
        window->show();
        lines << describe(window);
        window->hide();
    };
    take(f.program->form<frmMain>());
    f.program->chakra().selectChakras({true, true, true, true, true, true, true});
    f.program->chakra().drawQuestionOrder(f.random, [] {});
    frmQuestions *wizard = f.program->form<frmQuestions>();
    take(wizard);
    for (int p = 0; p < 56; ++p)
        f.program->chakra().strAnswers[p] = QStringLiteral("Yes");
    f.program->navigation().showResult();
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    // The same outer size at both scales: the layout rule works on the outer size, and the
    // border around the window is a whole number of device pixels.
    frame->resize(QSize(1200, 900) - (frame->frameGeometry().size() - frame->size()));
    take(frame);
    take(f.program->form<frmSave>());
    take(f.program->form<frmAbout>());
    take(f.program->form<frmFarewell>());
    std::fputs(qPrintable(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
    return 0;
}

QString focusOrder(QWidget *window)
{
    QStringList names;
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && !w->objectName().startsWith(QLatin1String("qt_")))
            names << w->objectName();
    }
    return names.join(QLatin1Char(','));
}

// Shows every window, with a finished seven-chakra run behind the result, and reports on it as
// "key value" lines.
int printScreenReport()
{
    ProgramFixture f;
    QStringList lines;
    const auto report = [&lines](const char *key, const QVariant &value) {
        lines << QLatin1String(key) + QLatin1Char(' ') + value.toString();
    };
    const auto showWindow = [](QWidget *window) {
        window->show();
        return QTest::qWaitForWindowExposed(window);
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    report("screen", QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));

    frmMain *main = f.program->form<frmMain>();
    report("mainShown", showWindow(main));
    report("mainFits", fits(main));
    report("startTestReachable", reachable(main->cmdTest));
    report("mainTabOrder", focusOrder(main));
    main->hide();

    f.program->chakra().selectChakras({true, true, true, true, true, true, true});
    f.program->chakra().drawQuestionOrder(f.random, [] {});
    for (int p = 0; p < 56; ++p)
        f.program->chakra().strAnswers[p] = QStringLiteral("Yes");
    f.program->navigation().showResult();
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    frmResult *view = f.program->forms().loaded<frmResult>();
    report("frameShown", QTest::qWaitForWindowExposed(frame));
    report("frameFits", fits(frame));
    // The distance between the text's lines as the box lays them out.
    const QTextLayout *firstLines = view->RTB->document()->begin().next().layout();
    report("lineSpacing", firstLines->lineCount() > 1 ? qCeil(firstLines->lineAt(1).y() -
                                                              firstLines->lineAt(0).y())
                                                        : 0);
    report("textShown", shownPart(view->RTB).height());
    const QScrollBar *bar = view->RTB->verticalScrollBar();
    report("textReachable",
           reachable(view->RTB) &&
               bar->maximum() + bar->pageStep() >= int(view->RTB->document()->size().height()));
    report("topStripShown", shownPart(frame->cmdStart).size() == frame->cmdStart->size() &&
                                shownPart(frame->cmdSave).size() == frame->cmdSave->size() &&
                                shownPart(frame->cmdDonate).size() == frame->cmdDonate->size());
    report("exitReachable", reachable(frame->cmdExit));
    frame->hide();

    frmSave *document = f.program->form<frmSave>();
    const auto documentButtons = [document] {
        return reachable(document->cmdSave) && reachable(document->cmdPrint) &&
               reachable(document->cmdExportPdf);
    };
    report("documentShown", showWindow(document));
    report("documentButtonsReachable", documentButtons());
    // The document window, with its controls straight on the dialog, fitted as its own
    // constructor may do it; a second fitting of an already fitted window changes nothing.
    const QString documentOrder = focusOrder(document);
    document->hide();
    FormParts::fitToScreen(document);
    report("documentShownFitted", showWindow(document));
    report("documentFitsFitted", fits(document));
    report("documentButtonsReachableFitted", documentButtons());
    report("documentFocus",
           document->focusWidget() ? document->focusWidget()->objectName() : QString());
    report("documentOrderKept", focusOrder(document) == documentOrder);
    document->hide();

    frmAbout *about = f.program->form<frmAbout>();
    report("aboutShown", showWindow(about));
    report("aboutFits", fits(about));
    report("aboutOkReachable", reachable(about->cmdOK));
    about->hide();
    std::fputs(qPrintable(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
    return 0;
}

// A platform of one screen of the given size in device pixels; windows with a thin border, or
// with none, as under a display server with no window manager.
class ScreenPlatform final
{
public:
    explicit ScreenPlatform(const QSize &screen, bool borders)
    {
        QFile config(m_dir.filePath(QStringLiteral("screens.json")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral(R"({"windowFrameMargins": %1, "screens": [{"name": "s",
            "x": 0, "y": 0, "width": %2, "height": %3}]})")
                         .arg(borders ? QLatin1String("true") : QLatin1String("false"))
                         .arg(screen.width())
                         .arg(screen.height())
                         .toUtf8());
        m_platform = QStringLiteral("offscreen:configfile=") + config.fileName();
    }
    QString platform() const { return m_platform; }

private:
    QTemporaryDir m_dir;
    QString m_platform;
};

// Runs this program again with the option, on the platform and at the scale given, and
// returns the lines it prints, or a line that says why it failed.
QStringList runChild(const QString &option, const QString &platform, const QString &scale)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {option});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return {QStringLiteral("PROBLEM the run failed: ") +
                QString::fromLocal8Bit(child.readAllStandardError())};
    return QString::fromUtf8(child.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList layoutAt(const QString &scale)
{
    // The same logical screen at both scales, one that holds every window.
    const ScreenPlatform screen(QSize(1600, 1200) * scale.toInt(), true);
    return runChild(QStringLiteral("--layout"), screen.platform(), scale);
}

// The report on every window on one screen of the given size in device pixels, by key.
QMap<QString, QString> reportOn(const QSize &screen, const QString &scale)
{
    const ScreenPlatform platform(screen, false);
    QMap<QString, QString> values;
    for (const QString &line : runChild(QStringLiteral("--screens"), platform.platform(), scale))
        values.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
    return values;
}
} // namespace

class ScalingTest final : public QObject
{
    Q_OBJECT

private slots:
    void layout_sameAtScaleOneAndTwo();
    void smallScreens_textReadableAndCommandsReachable_data();
    void smallScreens_textReadableAndCommandsReachable();
};

void ScalingTest::layout_sameAtScaleOneAndTwo()
{
    const QStringList one = layoutAt(QStringLiteral("1"));
    const QStringList two = layoutAt(QStringLiteral("2"));
    QVERIFY2(one.size() > 60, qPrintable(one.join(QLatin1Char('\n'))));
    QCOMPARE(one.filter(QStringLiteral("PROBLEM")), QStringList());
    QCOMPARE(two.filter(QStringLiteral("PROBLEM")), QStringList());
    // The window border is whole device pixels, so at scale 2 it is one pixel narrower in
    // device-independent pixels; anything laid out against the outer size may move by that.
    QCOMPARE(two.size(), one.size());
    for (qsizetype i = 0; i < one.size(); ++i) {
        const QStringList a = one[i].split(QLatin1Char(' '));
        const QStringList b = two[i].split(QLatin1Char(' '));
        QCOMPARE(b.constFirst(), a.constFirst());
        for (qsizetype k = 1; k < a.size(); ++k)
            QVERIFY2(qAbs(a[k].toInt() - b[k].toInt()) <= 2, qPrintable(one[i] + " / " + two[i]));
    }
}

void ScalingTest::smallScreens_textReadableAndCommandsReachable_data()
{
    QTest::addColumn<QSize>("screen"); // device pixels
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("logical");
    QTest::addColumn<int>("lines"); // lines of the result text in view at least
    QTest::newRow("1280x1024") << QSize(1280, 1024) << "1" << "1280x1024" << 12;
    QTest::newRow("800x600") << QSize(800, 600) << "1" << "800x600" << 12;
    QTest::newRow("1600x1200 at scale 2") << QSize(1600, 1200) << "2" << "800x600" << 12;
    QTest::newRow("640x480") << QSize(640, 480) << "1" << "640x480" << 8;
    QTest::newRow("1280x960 at scale 2") << QSize(1280, 960) << "2" << "640x480" << 8;
    // Smaller than the selection form and the document window: a 640x480 screen less a panel.
    // Below the smallest screen the text is meant for, the text box is only required to be
    // reachable.
    QTest::newRow("640x440") << QSize(640, 440) << "1" << "640x440" << 0;
}

void ScalingTest::smallScreens_textReadableAndCommandsReachable()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);
    QFETCH(QString, logical);
    QFETCH(int, lines);
    const QMap<QString, QString> report = reportOn(screen, scale);
    QCOMPARE(report.value(QStringLiteral("PROBLEM")), QString());
    QCOMPARE(report.value(QStringLiteral("screen")), logical);
    const QString yes = QStringLiteral("true");
    for (const char *shown : {"mainShown", "frameShown", "documentShown", "documentShownFitted",
                              "aboutShown"})
        QCOMPARE(report.value(QLatin1String(shown)), yes);

    const int lineSpacing = report.value(QStringLiteral("lineSpacing")).toInt();
    QVERIFY(lineSpacing > 0);
    QVERIFY2(report.value(QStringLiteral("textShown")).toInt() >= lines * lineSpacing,
             qPrintable(QStringLiteral("%1 pixels of result text in view, lines of %2")
                            .arg(report.value(QStringLiteral("textShown")))
                            .arg(lineSpacing)));
    QCOMPARE(report.value(QStringLiteral("textReachable")), yes);
    QCOMPARE(report.value(QStringLiteral("topStripShown")), yes);
    QCOMPARE(report.value(QStringLiteral("exitReachable")), yes);
    QCOMPARE(report.value(QStringLiteral("frameFits")), yes);

    QCOMPARE(report.value(QStringLiteral("mainFits")), yes);
    QCOMPARE(report.value(QStringLiteral("startTestReachable")), yes);
    QCOMPARE(report.value(QStringLiteral("mainTabOrder")),
             QStringLiteral("chkChakras_0,chkChakras_1,chkChakras_2,chkChakras_3,chkChakras_4,"
                            "chkChakras_5,chkChakras_6,cmdTest,cmdNav_1,Command3,Label61,"
                            "lblCobrand,lblFullBrand"));
    QCOMPARE(report.value(QStringLiteral("documentButtonsReachable")), yes);
    QCOMPARE(report.value(QStringLiteral("documentFitsFitted")), yes);
    QCOMPARE(report.value(QStringLiteral("documentButtonsReachableFitted")), yes);
    QCOMPARE(report.value(QStringLiteral("documentFocus")), QStringLiteral("RTB"));
    QCOMPARE(report.value(QStringLiteral("documentOrderKept")), yes);
    QCOMPARE(report.value(QStringLiteral("aboutFits")), yes);
    QCOMPARE(report.value(QStringLiteral("aboutOkReachable")), yes);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--layout")))
        return printLayout();
    if (app.arguments().contains(QStringLiteral("--screens")))
        return printScreenReport();
    ScalingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaling.moc"
