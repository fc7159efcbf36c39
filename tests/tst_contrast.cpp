// Every text and every line of every window stands out from what is behind it, on the default
// light palette, on a dark desktop's and on a high-contrast one: measured from the pixels each
// window draws, part by part, as a user sees them.

#include "Fakes.h"
#include "app/frmAbout.h"
#include "app/frmFarewell.h"
#include "common/ClickableLabel.h"
#include "common/Surface.h"
#include "document/frmSave.h"
#include "quiz/frmMain.h"
#include "quiz/frmQuestions.h"
#include "result/frmMDI.h"
#include "result/frmResult.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <cmath>

namespace {
// Breeze Dark, as Qt reads it from a KDE desktop's kdeglobals: its placeholder text is left at
// Qt's own half-transparent black.
QPalette darkPalette()
{
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const char *colour) {
        palette.setColor(role, QColor(QLatin1String(colour)));
    };
    set(QPalette::Window, "#2a2e32");
    set(QPalette::WindowText, "#eff0f1");
    set(QPalette::Base, "#1b1e20");
    set(QPalette::AlternateBase, "#232629");
    set(QPalette::Text, "#eff0f1");
    set(QPalette::Button, "#31363b");
    set(QPalette::ButtonText, "#eff0f1");
    set(QPalette::Light, "#181b1d");
    set(QPalette::Midlight, "#25292c");
    set(QPalette::Dark, "#626c76");
    set(QPalette::Mid, "#41484e");
    set(QPalette::Shadow, "#767676");
    set(QPalette::Highlight, "#3daee9");
    set(QPalette::HighlightedText, "#fcfcfc");
    set(QPalette::Link, "#1d99f3");
    set(QPalette::LinkVisited, "#9b59b6");
    set(QPalette::ToolTipBase, "#31363b");
    set(QPalette::ToolTipText, "#eff0f1");
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x62, 0x6c, 0x76));
    return palette;
}

// White on black, links and all left to Qt's defaults.
QPalette highContrastPalette()
{
    return QPalette(Qt::white, Qt::black, Qt::white, Qt::darkGray, Qt::gray, Qt::white, Qt::white,
                    Qt::black, Qt::black);
}

// The colour behind a region and the ink on it: the most common colour there, and the one
// that stands out most from it among those covering at least ten pixels (a single pixel may
// be a lighter anti-aliased edge).
struct Reading
{
    QColor background;
    QColor ink;
    double ratio = 1;
};

Reading read(const QImage &image, const QRect &region)
{
    QHash<QRgb, int> counts;
    const QRect inside = region & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    Reading reading;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            reading.background = QColor(it.key());
        }
    }
    reading.ink = reading.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = Surface::contrast(QColor(it.key()), reading.background);
        if (it.value() >= 10 && ratio > reading.ratio) {
            reading.ratio = ratio;
            reading.ink = QColor(it.key());
        }
    }
    return reading;
}

// A part of a window that carries text or a line, where it shows in the window.
struct Part
{
    QString name;
    QRect region;
    double needed;
    // The colour the palette gives its text, where there is one: the pixels alone would not
    // show a half-transparent ink, since text drawn without smoothing comes out opaque.
    QColor statedInk = {};
};

QColor statedInk(const QWidget *widget)
{
    return widget->palette().color(widget->foregroundRole());
}

// A colour as it shows on an opaque background.
QColor over(const QColor &colour, const QColor &background)
{
    const double alpha = colour.alphaF();
    const auto part = [alpha](int top, int below) { return qRound(below + (top - below) * alpha); };
    return QColor(part(colour.red(), background.red()), part(colour.green(), background.green()),
                  part(colour.blue(), background.blue()));
}

QRect inWindow(QWidget *widget, QWidget *window, const QRect &rect)
{
    const QRect shown = widget->visibleRegion().boundingRect() & rect;
    return shown.translated(widget->mapTo(window, QPoint(0, 0)));
}

QString nameOf(QWidget *widget, const QString &text)
{
    const QString name = widget->objectName().isEmpty()
                             ? QString::fromLatin1(widget->metaObject()->className())
                             : widget->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, text.left(30));
}

// Every visible text and line of the window: labels, the texts of buttons, check boxes and
// options, the menu bar, text boxes, and the lines drawn by frames.
QList<Part> partsOf(QWidget *window)
{
    QList<Part> parts;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || widget->visibleRegion().isEmpty())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->text().trimmed().isEmpty())
                parts.append({nameOf(label, label->text()),
                              inWindow(label, window, label->contentsRect()), Surface::TextContrast,
                              statedInk(label)});
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (button->text().isEmpty())
                continue;
            QStyleOptionButton option;
            option.initFrom(button);
            const QStyle::SubElement contents =
                qobject_cast<QCheckBox *>(button)      ? QStyle::SE_CheckBoxContents
                : qobject_cast<QRadioButton *>(button) ? QStyle::SE_RadioButtonContents
                                                       : QStyle::SE_PushButtonContents;
            parts.append({nameOf(button, button->text()),
                          inWindow(button, window,
                                   button->style()->subElementRect(contents, &option, button)),
                          Surface::TextContrast, statedInk(button)});
        } else if (auto *menuBar = qobject_cast<QMenuBar *>(widget)) {
            parts.append({nameOf(menuBar, QStringLiteral("menu bar")),
                          inWindow(menuBar, window, menuBar->rect()), Surface::TextContrast});
        } else if (qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget) ||
                   qobject_cast<QLineEdit *>(widget)) {
            parts.append({nameOf(widget, QStringLiteral("text box")),
                          inWindow(widget, window, widget->rect().adjusted(3, 3, -3, -3)),
                          Surface::TextContrast});
        } else if (auto *frame = qobject_cast<QFrame *>(widget);
                   frame &&
                   (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)) {
            // The line and some of what lies round it.
            parts.append({nameOf(frame, QStringLiteral("line")),
                          inWindow(frame, window, frame->rect()).adjusted(-4, -4, 4, 4),
                          Surface::GraphicContrast});
        }
    }
    return parts;
}

// Each run of a text box's text in its own colour against the box's background: the colours
// that a text box's most contrasting ink alone would not show.
QStringList faintRuns(QTextEdit *box)
{
    QStringList faint;
    const QColor background = box->viewport()->palette().color(box->viewport()->backgroundRole());
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QColor ink = format.hasProperty(QTextFormat::ForegroundBrush)
                                   ? format.foreground().color()
                                   : box->palette().color(QPalette::Text);
            const double ratio = Surface::contrast(ink, background);
            if (ratio < Surface::TextContrast && !it.fragment().text().trimmed().isEmpty())
                faint << QStringLiteral("%1 run \"%2\": %3 on %4, %5:1")
                             .arg(box->objectName(), it.fragment().text().left(30), ink.name(),
                                  background.name())
                             .arg(ratio, 0, 'f', 2);
        }
    }
    return faint;
}
} // namespace

class ContrastTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void contrast_isTheLuminanceRatio();
    void everyTextAndLine_standsOut_data();
    void everyTextAndLine_standsOut();
    void fixedSurfaces_keepTheirDesignedColours_data();
    void fixedSurfaces_keepTheirDesignedColours();
    void secondaryInks_meetTheRatio_data();
    void secondaryInks_meetTheRatio();

private:
    QPalette m_light;
};

void ContrastTest::initTestCase()
{
    m_light = QApplication::palette();
    // Text drawn without smoothing, so that every pixel of a glyph is the ink itself and the
    // ink of a short caption covers enough pixels to be told from its edges. The forms' own
    // fonts take this from the application's.
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    QApplication::setFont(font);
}

void ContrastTest::cleanup()
{
    QApplication::setPalette(m_light);
    QVERIFY2(ProgramFixture::visibleTopLevels().isEmpty(), "a window leaked out of the test");
}

void ContrastTest::everyTextAndLine_standsOut_data()
{
    QTest::addColumn<QString>("paletteName");
    QTest::addColumn<QString>("stage");
    for (const char *palette : {"light", "dark", "high contrast"}) {
        for (const char *stage : {"selection", "wizard", "result", "document", "about", "farewell"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(palette, stage)))
                << QString::fromLatin1(palette) << QString::fromLatin1(stage);
    }
}

void ContrastTest::everyTextAndLine_standsOut()
{
    QFETCH(QString, paletteName);
    QFETCH(QString, stage);
    ProgramFixture f;
    QApplication::setPalette(paletteName == u"dark"            ? darkPalette()
                             : paletteName == u"high contrast" ? highContrastPalette()
                                                               : m_light);

    QWidget *window = nullptr;
    QList<QTextEdit *> documents;
    if (stage == u"selection") {
        window = f.program->form<frmMain>();
    } else if (stage == u"wizard") {
        f.drawRun(0b1);
        window = f.program->form<frmQuestions>();
    } else {
        // Root open, Navel overactive, Heart underactive: all three kinds of section.
        finishRun(*f.program, f.random, {5, -1, 8, 1, -1, -1, -1});
        f.program->intChakraScores() = {}; // the result run scores the answers itself
        f.program->navigation().showResult();
        frmResult *view = f.program->forms().loaded<frmResult>();
        QVERIFY(view);
        if (stage == u"result") {
            window = f.program->forms().loaded<frmMDI>();
            documents << view->RTB;
        } else if (stage == u"document") {
            auto *document = f.program->form<frmSave>();
            documents << document->RTB;
            window = document;
        } else if (stage == u"about") {
            window = f.program->form<frmAbout>();
        } else {
            window = f.program->form<frmFarewell>();
        }
    }
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QImage image = window->grab().toImage();

    QStringList faint;
    const QList<Part> parts = partsOf(window);
    QVERIFY(parts.size() >= 2); // at least a text and a button
    for (const Part &part : parts) {
        Reading reading = read(image, part.region);
        if (part.statedInk.isValid()) {
            const QColor stated = over(part.statedInk, reading.background);
            const double ratio = Surface::contrast(stated, reading.background);
            if (ratio < reading.ratio)
                reading = {reading.background, stated, ratio};
        }
        if (reading.ratio < part.needed)
            faint << QStringLiteral("%1: %2 on %3, %4:1")
                         .arg(part.name, reading.ink.name(), reading.background.name())
                         .arg(reading.ratio, 0, 'f', 2);
    }
    for (QTextEdit *document : documents)
        faint << faintRuns(document);
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    window->hide();
}

// On a designed background, the designed colours stay, whatever the palette.
void ContrastTest::fixedSurfaces_keepTheirDesignedColours_data()
{
    QTest::addColumn<QString>("paletteName");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
    QTest::newRow("high contrast") << "high contrast";
}

void ContrastTest::fixedSurfaces_keepTheirDesignedColours()
{
    QFETCH(QString, paletteName);
    ProgramFixture f;
    QApplication::setPalette(paletteName == u"dark"            ? darkPalette()
                             : paletteName == u"high contrast" ? highContrastPalette()
                                                               : m_light);
    finishRun(*f.program, f.random, {5, -1, -1, -1, -1, -1, -1});
    f.program->intChakraScores() = {}; // the result run scores the answers itself
    f.program->navigation().showResult();
    frmMDI *frame = f.program->forms().loaded<frmMDI>();
    frmResult *view = f.program->forms().loaded<frmResult>();
    QVERIFY(frame && view);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));

    const auto look = [](QWidget *widget) {
        const Reading reading = read(widget->grab().toImage(), widget->contentsRect());
        return std::pair{reading.background.name(), reading.ink.name()};
    };
    QCOMPARE(look(view->lblTitle), std::pair(QStringLiteral("#ffffff"), QStringLiteral("#000000")));
    QCOMPARE(look(view->lblCaptions[0]),
             std::pair(QStringLiteral("#ffffff"), QStringLiteral("#000000")));
    QCOMPARE(look(view->lblChakra),
             std::pair(QStringLiteral("#ffc0ff"), QStringLiteral("#800080")));
    // The bar keeps its chakra's colour.
    QCOMPARE(view->lblCurve[0]->grab().toImage().pixelColor(2, 2), QColor(255, 0, 0));
    frame->hide();

    auto *about = f.program->form<frmAbout>();
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(look(about->Label1), std::pair(QStringLiteral("#ffffff"), QStringLiteral("#000000")));
    QCOMPARE(look(about->lblCoBrand),
             std::pair(QStringLiteral("#ffffff"), QStringLiteral("#0000ff")));
    about->hide();
}

// The inks a desktop's palette gives for links and hints, as the program mends them: the
// same where they already read, and never below the ratio.
void ContrastTest::secondaryInks_meetTheRatio_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("linkKept");
    QTest::newRow("light") << QPalette(m_light) << true;
    // Breeze Dark's link falls just short of 4.5:1 on its window colour.
    QTest::newRow("dark") << darkPalette() << false;
    QTest::newRow("high contrast") << highContrastPalette() << false;
}

void ContrastTest::secondaryInks_meetTheRatio()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, linkKept);
    const QPalette mended = Surface::withReadableInks(palette);
    QCOMPARE(mended.color(QPalette::Link) == palette.color(QPalette::Link), linkKept);
    for (const auto role : {QPalette::Link, QPalette::LinkVisited, QPalette::PlaceholderText}) {
        for (const auto background : {QPalette::Window, QPalette::Base}) {
            const double ratio = Surface::contrast(mended.color(role), mended.color(background));
            QVERIFY2(
                ratio >= Surface::TextContrast,
                qPrintable(
                    QStringLiteral("role %1 on %2: %3:1").arg(role).arg(background).arg(ratio)));
        }
    }
    QCOMPARE(Surface::withReadableInks(mended), mended);
}

// The ratio of relative luminances, (L1 + 0.05) / (L2 + 0.05), with each channel linearised as
// sRGB does: checked against the formula worked with the maths library, over every level of
// every channel and the two ends.
void ContrastTest::contrast_isTheLuminanceRatio()
{
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](const QColor &colour) {
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    QCOMPARE(Surface::contrast(Qt::white, Qt::black), 21.0);
    QCOMPARE(Surface::contrast(Qt::black, Qt::white), 21.0);
    QCOMPARE(Surface::contrast(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
    const QColor backgrounds[] = {Qt::black, Qt::white, QColor(0x2a, 0x2e, 0x32)};
    for (int level = 0; level <= 65535; level += 97) {
        for (int which = 0; which < 3; ++which) {
            QColor colour = QColor::fromRgba64(which == 0 ? level : 0x3000,
                                               which == 1 ? level : 0x8000,
                                               which == 2 ? level : 0xc000);
            for (const QColor &background : backgrounds) {
                const double la = luminance(colour), lb = luminance(background);
                const double expected = (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
                const double got = Surface::contrast(colour, background);
                QVERIFY2(qAbs(got - expected) <= 1e-12 * expected,
                         qPrintable(QStringLiteral("%1 on %2: %3, not %4")
                                        .arg(colour.name(QColor::HexRgb), background.name())
                                        .arg(got, 0, 'g', 17)
                                        .arg(expected, 0, 'g', 17)));
            }
        }
    }
}

QTEST_MAIN(ContrastTest)
#include "tst_contrast.moc"
