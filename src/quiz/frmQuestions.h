#pragma once

#include "QuizContext.h"
#include "common/FormParts.h"

#include <QList>
#include <QMainWindow>

class ClickableLabel;
class QAction;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The question wizard: one question at a time, Next and Back, one answer per question.
class frmQuestions final : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmQuestions(const QuizContext &context);

    QLabel *lblQNo = nullptr;
    QLabel *Label1 = nullptr;
    QPlainTextEdit *txtQuestions = nullptr;
    QList<QRadioButton *> optAnswer; // Index 0 "Yes", 1 "No", 2 "Not Sure"
    QButtonGroup *optAnswerGroup = nullptr;
    QLabel *lblKeys = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
    ClickableLabel *Label61 = nullptr;
    FormParts::PromotionLabels promotions;
    QAction *mnuNext = nullptr;
    QAction *mnuBack = nullptr;
    FormParts::HelpMenu help;

    // The 1-based number of the question on screen.
    qint16 intCurrentQuestion = 0;

    void cmdNext_Click();
    void Next();
    void Back();
    // The word of the selected option: "Yes", "No" or "Not Sure".
    QString answerWord() const;

signals:
    // The answer of the last question is stored: the result follows, inside the same click.
    void lastAnswerStored();
    // Closed before the end, or finished through the menu rather than the button.
    void leaving();
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Answering from the keyboard: 1/Y, 2/N, 3/S pick an option, Enter on one presses Next.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showQuestion(int position);
    // Puts the counter and question on the controls a user answers with, for a screen reader.
    void describeQuestion();
    void setCounter(int number);
    // Selects the option of the answer stored at position (an unanswered one: "Not Sure").
    void selectStoredAnswer(int position);

    QuizContext m_context;
    bool m_cmdNextDown = false;
};
