// What assistive technology and the keyboard meet outside the wizard: the links that open
// pages are links with an action that opens them, a focused link shows where the focus is,
// and the chart's bars say in a tooltip what they say to a screen reader.

#include "Fakes.h"
#include "PageLinks.h"
#include "UrlCatcher.h"
#include "app/frmAbout.h"
#include "common/ClickableLabel.h"
#include "quiz/frmMain.h"
#include "result/frmMDI.h"
#include "result/frmResult.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

class AccessTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void link_isALinkWhosePressOpensItsPage_data();
    void link_isALinkWhosePressOpensItsPage();
    void link_showsAFocusMarkWhileFocused();
    void chart_barsShowTheirNameAsTooltip();
};

void AccessTest::cleanup()
{
    QVERIFY2(ProgramFixture::visibleTopLevels().isEmpty(), "a window leaked out of the test");
}

void AccessTest::link_isALinkWhosePressOpensItsPage_data()
{
    addPageLinkRows(true);
}

void AccessTest::link_isALinkWhosePressOpensItsPage()
{
    QFETCH(QString, form);
    QFETCH(QString, control);
    QFETCH(QUrl, page);
    UrlCatcher catcher;
    ProgramFixture f;
    f.drawRun(0b1); // the wizard asks Root's questions
    QWidget *window = f.form(form);
    QVERIFY(window);
    auto *label = window->findChild<ClickableLabel *>(control);
    QVERIFY(label);

    QAccessibleInterface *link = QAccessible::queryAccessibleInterface(label);
    QVERIFY(link);
    QCOMPARE(link->role(), QAccessible::Link);
    QCOMPARE(link->text(QAccessible::Name), label->text());
    QVERIFY(link->state().focusable);
    QAccessibleActionInterface *actions = link->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    QVERIFY(catcher.urls.isEmpty());
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(catcher.urls, QList<QUrl>{page});

    // Labels that open nothing stay plain text.
    QLabel plain(QStringLiteral("plain"), window);
    QCOMPARE(QAccessible::queryAccessibleInterface(&plain)->role(), QAccessible::StaticText);
}

void AccessTest::link_showsAFocusMarkWhileFocused()
{
    ProgramFixture f;
    frmMain *form = f.program->form<frmMain>();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    ClickableLabel *link = form->Label61;
    QVERIFY(!link->hasFocus());
    const QImage unfocused = link->grab().toImage();

    link->setFocus(Qt::TabFocusReason); // the only way it gets the focus: a click gives none
    QVERIFY(link->hasFocus());
    const QImage focused = link->grab().toImage();
    // A mark that can be seen, more than a pixel or two, and drawn in the link's own colour
    // so that it stands out as well as the text does.
    const QColor linkColour = link->palette().color(link->foregroundRole());
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == unfocused.pixel(x, y))
                continue;
            ++changed;
            QCOMPARE(focused.pixelColor(x, y), linkColour);
        }
    }
    QVERIFY2(changed > 20, qPrintable(QString::number(changed)));

    QTest::keyClick(link, Qt::Key_Backtab);
    QVERIFY(!link->hasFocus());
    QCOMPARE(link->grab().toImage(), unfocused);
    form->hide();
}

void AccessTest::chart_barsShowTheirNameAsTooltip()
{
    ProgramFixture f;
    frmResult *view = f.program->form<frmResult>();
    frmMDI *frame = f.program->form<frmMDI>();
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    view->drawChart({5, 0, 8, 1, 0, 0, 3, 0});
    const QStringList names{"Root: 5 of 8, Open", "", "Navel: 8 of 8, OverActive",
                            "Heart: 1 of 8, UnderActive", "", "", "Crown: 3 of 8, Open"};
    for (int c = 0; c < 7; ++c) {
        QLabel *bar = view->lblCurve[c];
        QCOMPARE(bar->accessibleName(), names[c]);
        if (names[c].isEmpty())
            continue;
        // The tooltip a pointer resting on the bar brings up.
        const QPoint inside(bar->width() / 2, bar->height() / 2);
        QHelpEvent hover(QEvent::ToolTip, inside, bar->mapToGlobal(inside));
        QApplication::sendEvent(bar, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), names[c]);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }
    frame->hide();
}

QTEST_MAIN(AccessTest)
#include "tst_access.moc"
