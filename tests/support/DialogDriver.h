#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>

// Answers the real modal windows as they come up, for as long as it lives: a file dialog gets
// the next name typed into its name field and is accepted with its Save button (or cancelled
// when no name is left); a message box is answered with the next button, or Enter. What each
// window showed is kept for the test to check.
class DialogDriver final : public QObject
{
public:
    QStringList names;
    QList<QMessageBox::StandardButton> answers;
    QStringList messages;
    int fileDialogs = 0; // how often a file dialog came up
    QString title;
    QStringList nameFilters;
    QString defaultSuffix;

    DialogDriver();

private:
    void step();
};
