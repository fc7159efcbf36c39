#pragma once

#include <QList>
#include <QWidget>
#include <array>

#include "ResultContext.h"
#include "run/Tallies.h"

class QLabel;
class QTextEdit;

// The result view: a title, the bar chart of the seven chakras, the introduction label and,
// below them, the result text. A borderless child of the frame window.
class frmResult final : public QWidget
{
    Q_OBJECT

public:
    explicit frmResult(const ResultContext &context);

    QLabel *lblTitle = nullptr;
    QList<QLabel *> lblCurve; // the bars, by chakra index
    QList<QLabel *> lblCaptions;
    QLabel *lblChakra = nullptr;
    QTextEdit *RTB = nullptr;

    // Bar heights and tops are kept in twips, as laid out; the widgets show them rounded.
    std::array<double, 7> barHeight{};
    std::array<double, 7> barTop{};

    // A bar for every chakra whose tally is not 0, its height in proportion to the tally.
    void drawChart(const Tallies &tallies);
    // Appends the result text of the run, one section per ticked chakra, then the questions.
    void writeText();

    // Sizes in twips, the unit the frame's layout rule works in.
    double heightInTwips() const;
    void setHeightInTwips(double twips);
    void setWidthInTwips(double twips);
    double rtbTopInTwips() const;
    double rtbHeightInTwips() const { return m_rtbHeight; }
    void setRtbHeightInTwips(double twips);

signals:
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ResultContext m_context;
    double m_height;
    double m_width;
    double m_rtbHeight;
};
