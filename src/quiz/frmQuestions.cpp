#include "frmQuestions.h"

#include "common/AppInfo.h"
#include "common/ClickableLabel.h"
#include "common/Twips.h"
#include "common/WindowContext.h"
#include "run/modChakra.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {
struct AnswerOption
{
    const char *caption;
    int left;
    int width;
    const char *keys;
};
constexpr AnswerOption answerOptions[3] = {{"Yes", 3780, 645, "Keys: 1 or Y"},
                                           {"No", 4440, 735, "Keys: 2 or N"},
                                           {"Not Sure", 5070, 1245, "Keys: 3 or S"}};
} // namespace

frmQuestions::frmQuestions(const QuizContext &context) : QMainWindow(nullptr), m_context(context)
{
    setObjectName(QStringLiteral("frmQuestions"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppInfo::caption());
    setFont(AppInfo::formFont());

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    client->setFixedSize(Twips::toPixels(9540), Twips::toPixels(5160));

    lblQNo = new QLabel(client);
    lblQNo->setObjectName(QStringLiteral("lblQNo"));
    lblQNo->setGeometry(Twips::rect(240, 240, 4500, 285));
    QFont bold = lblQNo->font();
    bold.setBold(true);
    lblQNo->setFont(bold);

    Label1 = new QLabel(
        QStringLiteral("Remember to answer each question as truthfully as you can."), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Twips::rect(240, 600, 9060, 285));

    txtQuestions = new QPlainTextEdit(client);
    txtQuestions->setObjectName(QStringLiteral("txtQuestions"));
    txtQuestions->setReadOnly(true);
    txtQuestions->setFocusPolicy(Qt::NoFocus);
    txtQuestions->setFont(AppInfo::formFont(9.75));
    txtQuestions->setAccessibleName(tr("Question"));
    txtQuestions->setGeometry(Twips::rect(240, 1020, 9060, 1035));

    optAnswerGroup = new QButtonGroup(this);
    for (int index = 0; index < 3; ++index) {
        auto *option = new QRadioButton(QString::fromUtf8(answerOptions[index].caption), client);
        option->setObjectName(QStringLiteral("optAnswer_%1").arg(index));
        option->setGeometry(
            Twips::rect(answerOptions[index].left, 2310, answerOptions[index].width, 375));
        option->setToolTip(tr(answerOptions[index].keys));
        optAnswerGroup->addButton(option, index);
        optAnswer.append(option);
    }
    optAnswer[0]->setChecked(true);

    lblKeys = new QLabel(tr("Keys: 1 Yes, 2 No, 3 Not Sure, Enter Next"), client);
    lblKeys->setObjectName(QStringLiteral("lblKeys"));
    lblKeys->setAlignment(Qt::AlignCenter);
    lblKeys->setFont(AppInfo::formFont(7.5));
    lblKeys->setForegroundRole(QPalette::PlaceholderText);
    lblKeys->setGeometry(Twips::rect(2520, 2685, 4500, 240));

    cmdBack = new QPushButton(QStringLiteral("<< &Back"), client);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdBack->setGeometry(Twips::rect(3300, 2970, 1455, 435));
    connect(cmdBack, &QPushButton::clicked, this, &frmQuestions::Back);

    cmdNext = new QPushButton(QStringLiteral("&Next >>"), client);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setGeometry(Twips::rect(4860, 2970, 1455, 435));
    connect(cmdNext, &QPushButton::clicked, this, &frmQuestions::cmdNext_Click);

    Label61 = FormParts::addDiscussionLabel(client, 240, 3600, 9060);
    promotions = FormParts::addPromotionLabels(client, 240, 4020, 9060);

    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuNext = mnuFile->addAction(QStringLiteral("&Next"));
    mnuNext->setObjectName(QStringLiteral("mnuNext"));
    connect(mnuNext, &QAction::triggered, this, &frmQuestions::Next);
    mnuBack = mnuFile->addAction(QStringLiteral("&Back"));
    mnuBack->setObjectName(QStringLiteral("mnuBack"));
    connect(mnuBack, &QAction::triggered, this, &frmQuestions::Back);
    help = FormParts::addHelpMenu(menuBar(), m_context.window.showAbout,
                                  QStringLiteral("&Visit us Online"),
                                  QStringLiteral("&Check for Software Update"));

    // Next comes first in the tab order, so it has the focus when the form opens.
    QList<QWidget *> tabOrder{cmdNext, cmdBack};
    tabOrder << optAnswer[0] << optAnswer[1] << optAnswer[2] << Label61 << promotions.lblCobrand
             << promotions.lblFullBrand;
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    cmdNext->setFocus();
    adjustSize();
    FormParts::fitToScreen(this); // scrolls on a screen smaller than the window

    // Open: the bank, the run's texts and keys, then the first question.
    intCurrentQuestion = 0;
    modChakra &chakra = m_context.chakra;
    chakra.LoadQuestionBank();
    chakra.copyRunTexts();
    if (chakra.questionCount() >= 1) {
        setCounter(1);
        showQuestion(0);
        intCurrentQuestion = 1;
    }
}

QString frmQuestions::answerWord() const
{
    if (optAnswer[0]->isChecked())
        return QStringLiteral("Yes");
    if (optAnswer[1]->isChecked())
        return QStringLiteral("No");
    return QStringLiteral("Not Sure");
}

void frmQuestions::setCounter(int number)
{
    lblQNo->setText(
        QStringLiteral("Question No. %1 of %2").arg(number).arg(m_context.chakra.questionCount()));
}

void frmQuestions::showQuestion(int position)
{
    txtQuestions->setPlainText(m_context.chakra.strAskedQuestions[position]);
    describeQuestion();
}

void frmQuestions::describeQuestion()
{
    // The question box never takes the focus, and a screen reader ignores text that changes
    // away from the focus; so the question goes into the description of the controls that
    // do take it (a control reached later by Tab carries it as well). Setting a description
    // reports its change; the focused control is then presented anew, so that a screen reader
    // reads it back with the new question.
    const QString question = lblQNo->text() + QStringLiteral(": ") + txtQuestions->toPlainText();
    const QList<QWidget *> controls{cmdNext, cmdBack, optAnswer[0], optAnswer[1], optAnswer[2]};
    for (QWidget *control : controls) {
        // An option keeps its key hint, which its description gave before.
        const QString hint = control->toolTip();
        control->setAccessibleDescription(hint.isEmpty() ? question
                                                         : question + QLatin1Char(' ') + hint);
    }
    QWidget *focused = QApplication::focusWidget();
    if (!controls.contains(focused))
        return;
    QAccessibleEvent focus(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void frmQuestions::cmdNext_Click()
{
    // The hand-over's unload must know that the button, not the menu, finished the test.
    const QScopedValueRollback<bool> pressed(m_cmdNextDown, true);
    Next();
}

void frmQuestions::Next()
{
    modChakra &chakra = m_context.chakra;
    const int n = chakra.questionCount();
    const int c = intCurrentQuestion;
    if (c < n) {
        setCounter(c + 1);
        showQuestion(c);
        intCurrentQuestion = qint16(c + 1);
        chakra.strAnswers[c - 1] = answerWord();
        // A question the user has answered before (they went back, then on again) shows that
        // answer; only a new question starts from the option that is selected now.
        if (!chakra.strAnswers[c].isEmpty())
            selectStoredAnswer(c);
    } else if (c == n) {
        chakra.strAnswers[n - 1] = answerWord();
        emit lastAnswerStored();
    }
}

void frmQuestions::Back()
{
    const int c = intCurrentQuestion;
    if (c == 1) {
        intCurrentQuestion = 0;
        showQuestion(0);
        selectStoredAnswer(0);
        intCurrentQuestion = 1;
    } else if (c > m_context.chakra.questionCount()) {
        return;
    } else if (c >= 2) {
        setCounter(c - 1);
        intCurrentQuestion = qint16(c - 1);
        showQuestion(c - 2);
        // The question shows the answer it holds, so that the next Next stores that answer
        // again rather than the option of the question the user came from.
        selectStoredAnswer(c - 2);
    }
}

void frmQuestions::selectStoredAnswer(int position)
{
    const QString &stored = m_context.chakra.strAnswers[position];
    if (stored == QLatin1String("Yes"))
        optAnswer[0]->setChecked(true);
    else if (stored == QLatin1String("No"))
        optAnswer[1]->setChecked(true);
    else // "Not Sure", and a question not answered yet
        optAnswer[2]->setChecked(true);
}

void frmQuestions::keyPressEvent(QKeyEvent *event)
{
    // Keys reach the form when the control with the focus has no use for them, so a focused
    // link still opens on Enter.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_1:
    case Qt::Key_Y:
        optAnswer[0]->click();
        break;
    case Qt::Key_2:
    case Qt::Key_N:
        optAnswer[1]->click();
        break;
    case Qt::Key_3:
    case Qt::Key_S:
        optAnswer[2]->click();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On an answer, Enter means Next, pressed as the button is so that the hand-over
        // knows; a focused button is pressed by Enter itself (Back goes back).
        if (optAnswer.contains(focusWidget()))
            cmdNext->click();
        else
            QMainWindow::keyPressEvent(event);
        break;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

void frmQuestions::closeEvent(QCloseEvent *event)
{
    if (!m_cmdNextDown)
        emit leaving();
    emit unloaded();
    event->accept();
}
