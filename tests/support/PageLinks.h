#pragma once

// Which control of which window opens which page, in one table: the application test clicks
// or triggers every row, the access test presses every link row as a screen reader does.

#include "ConfiguredPages.h"

#include <QString>
#include <QTest>
#include <QUrl>

// Columns form, control, link (a label that is a link, not a menu command or a button) and
// page; only the link rows when linksOnly is set.
inline void addPageLinkRows(bool linksOnly = false)
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QUrl>("page");
    const auto row = [linksOnly](const char *form, const char *control, bool link,
                                 const QUrl &page) {
        if (linksOnly && !link)
            return;
        QTest::addRow("%s %s", form, control)
            << QString::fromLatin1(form) << QString::fromLatin1(control) << link << page;
    };
    // A menu command or a button, and a label that is a link.
    const auto command = [row](const char *form, const char *control, const QUrl &page) {
        row(form, control, false, page);
    };
    const auto link = [row](const char *form, const char *control, const QUrl &page) {
        row(form, control, true, page);
    };
    const QUrl help = ConfiguredPages::onlineHelp(), home = ConfiguredPages::home(),
               download = ConfiguredPages::download(), donation = ConfiguredPages::donation(),
               cobrand = ConfiguredPages::coBrand(), fullbrand = ConfiguredPages::fullBrand();
    for (const char *form : {"frmMain", "frmQuestions", "frmMDI"}) {
        command(form, "mnuOnline", help);
        command(form, "mnuVisit", home);
        command(form, "mnuUpdate", download);
        command(form, "mnuDonate", donation);
        command(form, "mnuMakeMoney", fullbrand);
        link(form, "lblFullBrand", fullbrand);
        link(form, "lblCobrand", cobrand);
    }
    link("frmMain", "Label61", home);
    command("frmMain", "Command3", donation);
    link("frmQuestions", "Label61", home);
    command("frmMDI", "cmdDonate", donation);
    link("frmAbout", "lblHomePage", home);
    link("frmAbout", "lblCoBrand", fullbrand);
    link("frmSave", "Label3", home);
    link("frmSave", "Label14", home);
    link("frmSave", "lblCobrand", cobrand);
    link("frmSave", "lblFullBrand", fullbrand);
}
