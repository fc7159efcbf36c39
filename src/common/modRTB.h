#pragma once

class QTextEdit;
class QWidget;

// Makes web addresses in a rich-text control live: they are shown as links, and a left-button
// press on one opens it in the browser. Each owner window has its own attachment, so two
// windows can be attached at once and detaching one leaves the other working.
namespace modRTB {
// Attach before any text goes into the control: text inserted later is scanned as it comes.
void AttachLinkDetection(QTextEdit *control, QWidget *owner);
// Detaching twice, or what was never attached, does nothing. An owner that is destroyed is
// detached with it.
void DetachLinkDetection(QWidget *owner);
bool isAttached(const QWidget *owner);
} // namespace modRTB
