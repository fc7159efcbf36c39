// Every window at device scale 1 and 2: the same layout in device-independent pixels, no text
// cut short and no controls on top of each other. Each scale needs its own process, since Qt
// reads QT_SCALE_FACTOR once at start-up: the test runs itself with --layout for each.

#include "Fakes.h"
#include "app/frmAbout.h"
#include "app/frmFarewell.h"
#include "app/frmMDI.h"
#include "document/frmSave.h"
#include "result/ResultRun.h"
#include "result/frmResult.h"
#include "test/frmMain.h"
#include "test/frmQuestions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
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
    f.program->chakra.selectChakras({true, true, true, true, true, true, true});
    f.program->chakra.drawQuestionOrder(f.random, [] {});
    frmQuestions *wizard = f.program->form<frmQuestions>();
    take(wizard);
    for (int p = 0; p < 56; ++p)
        f.program->chakra.strAnswers[p] = QStringLiteral("Yes");
    ResultRun::DisplayResult(*f.program);
    frmMDI *frame = f.program->forms.loaded<frmMDI>();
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

QStringList layoutAt(const QString &scale)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--layout")});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return {QStringLiteral("PROBLEM the layout run failed: ") +
                QString::fromLocal8Bit(child.readAllStandardError())};
    return QString::fromUtf8(child.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

class ScalingTest final : public QObject
{
    Q_OBJECT

private slots:
    void layout_sameAtScaleOneAndTwo();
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

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--layout")))
        return printLayout();
    ScalingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaling.moc"
