#include "modRTB.h"

#include "UrlFinder.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

// Set on every character this module made a link, so that re-scanning and detaching touch
// only those and never an anchor the text brought with it. The value is the underline style
// the character had before (-1: none of its own), to be given back when it stops being a link.
constexpr int LinkMark = QTextFormat::UserProperty + 0x4c57;

// One owner's attachment, living as the owner's child so that it goes when the owner goes.
class LinkAttachment final : public QObject
{
    Q_OBJECT

public:
    LinkAttachment(QTextEdit *control, QWidget *owner);
    ~LinkAttachment() override;

    // Takes every link this attachment made off the text again, and the hand cursor.
    void unmarkAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Change
    {
        int start;
        int end;
        QTextCharFormat format;
    };

    void noteChange(int from, int added);
    void markPending();
    enum class Undo { OwnStep, WithPreviousEdit };
    void markRange(int from, int to, bool links, Undo undo = Undo::OwnStep);
    static QList<Change> changesFor(const QTextBlock &block, bool links);
    void showHand(bool overLink);

    QPointer<QTextEdit> m_control;
    QPointer<QWidget> m_viewport;
    QPointer<QTextDocument> m_document;
    QTextCursor m_pending; // the changed text not scanned yet; it moves with later edits
    bool m_marking = false;
    bool m_hand = false;
    QCursor m_cursorBeforeHand;
    bool m_trackedBefore = false;
};

LinkAttachment::LinkAttachment(QTextEdit *control, QWidget *owner)
    : QObject(owner), m_control(control), m_viewport(control->viewport()),
      m_document(control->document())
{
    // The document reports where it changed in contentsChange, but it must not be edited
    // there (it has not finished laying out the change yet); contentsChanged comes once it has.
    QTextDocument *document = control->document();
    document->documentLayout(); // contentsChange comes only from a laid-out document
    connect(document, &QTextDocument::contentsChange, this,
            [this](int from, int, int added) { noteChange(from, added); });
    connect(document, &QTextDocument::contentsChanged, this, &LinkAttachment::markPending);
    m_viewport->installEventFilter(this);
    // The hand over a link needs the moves without a button pressed as well.
    m_trackedBefore = m_viewport->hasMouseTracking();
    m_viewport->setMouseTracking(true);
    markRange(0, document->characterCount(), true);
}

LinkAttachment::~LinkAttachment()
{
    if (m_viewport)
        m_viewport->removeEventFilter(this);
}

void LinkAttachment::unmarkAll()
{
    if (m_document) {
        m_document->disconnect(this);
        markRange(0, m_document->characterCount(), false);
    }
    showHand(false);
    if (m_viewport)
        m_viewport->setMouseTracking(m_trackedBefore);
}

void LinkAttachment::noteChange(int from, int added)
{
    if (m_marking || !m_document)
        return;
    const int last = m_document->characterCount() - 1;
    const int start = qBound(0, from, last);
    const int end = qBound(0, from + added, last);
    if (m_pending.isNull()) {
        m_pending = QTextCursor(m_document);
        m_pending.setPosition(start);
        m_pending.setPosition(end, QTextCursor::KeepAnchor);
    } else {
        const int oldStart = m_pending.selectionStart();
        const int oldEnd = m_pending.selectionEnd();
        m_pending.setPosition(qMin(start, oldStart));
        m_pending.setPosition(qMax(end, oldEnd), QTextCursor::KeepAnchor);
    }
}

void LinkAttachment::markPending()
{
    if (m_marking || m_pending.isNull())
        return;
    const int from = m_pending.selectionStart();
    const int to = m_pending.selectionEnd();
    m_pending = QTextCursor();
    markRange(from, to, true, Undo::WithPreviousEdit);
}

// Brings every block that touches [from, to] up to date: its addresses are links, and nothing
// else in it is a link of ours (an edit may have broken an address up or typed past its end).
void LinkAttachment::markRange(int from, int to, bool links, Undo undo)
{
    if (!m_document)
        return;
    QList<Change> changes;
    const QTextBlock last = m_document->findBlock(to);
    for (QTextBlock block = m_document->findBlock(from); block.isValid(); block = block.next()) {
        changes += changesFor(block, links);
        if (block == last)
            break;
    }
    if (changes.isEmpty())
        return; // no edit at all, so nothing lands on the undo stack
    m_marking = true;
    QTextCursor cursor(m_document);
    // Undoing the edit that made an address also takes its link away, in one step.
    if (undo == Undo::WithPreviousEdit)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    for (const Change &change : std::as_const(changes)) {
        cursor.setPosition(change.start);
        cursor.setPosition(change.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    cursor.endEditBlock();
    m_marking = false;
}

QList<LinkAttachment::Change> LinkAttachment::changesFor(const QTextBlock &block, bool links)
{
    const QList<UrlFinder::Match> matches =
        links ? UrlFinder::find(block.text()) : QList<UrlFinder::Match>();
    QList<Change> changes;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int fragmentStart = fragment.position() - block.position();
        const int fragmentEnd = fragmentStart + fragment.length();
        // Cut the fragment where an address starts or ends.
        QList<int> cuts = {fragmentStart, fragmentEnd};
        for (const UrlFinder::Match &m : matches) {
            for (const qsizetype edge : {m.start, m.start + m.length}) {
                if (edge > fragmentStart && edge < fragmentEnd)
                    cuts.append(int(edge));
            }
        }
        std::sort(cuts.begin(), cuts.end());
        for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
            const int start = cuts.at(i);
            QString href;
            for (const UrlFinder::Match &m : matches) {
                if (start >= m.start && start < m.start + m.length)
                    href = m.url.toString(QUrl::FullyEncoded);
            }
            QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(LinkMark)) {
                const int underline = format.intProperty(LinkMark);
                format.clearProperty(LinkMark);
                format.clearProperty(QTextFormat::IsAnchor);
                format.clearProperty(QTextFormat::AnchorHref);
                if (underline < 0)
                    format.clearProperty(QTextFormat::TextUnderlineStyle);
                else
                    format.setProperty(QTextFormat::TextUnderlineStyle, underline);
            }
            // Bold, colour and font stay as they are: saved and printed, the text looks the same.
            if (!href.isEmpty() && !format.isAnchor()) {
                format.setProperty(LinkMark,
                                   format.hasProperty(QTextFormat::TextUnderlineStyle)
                                       ? format.intProperty(QTextFormat::TextUnderlineStyle)
                                       : -1);
                format.setAnchor(true);
                format.setAnchorHref(href);
                format.setFontUnderline(true);
            }
            if (format != fragment.charFormat()) {
                changes.append(
                    {block.position() + start, block.position() + cuts.at(i + 1), format});
            }
        }
    }
    return changes;
}

bool LinkAttachment::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse moves and presses matter. Other events can arrive while the control is being
    // destroyed (its viewport outlives the text edit part), so the pointer is only looked at
    // for these two, and through isNull(), which does not convert it.
    const bool pointerEvent =
        event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress;
    if (!pointerEvent || watched != m_viewport || m_control.isNull())
        return false;
    if (event->type() == QEvent::MouseMove) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        showHand(!m_control->anchorAt(mouse->position().toPoint()).isEmpty());
    } else if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QString href = m_control->anchorAt(mouse->position().toPoint());
            const QUrl url(href);
            // Whatever made the anchor, only web and mail addresses are ever opened.
            if (!href.isEmpty() && UrlFinder::isOpenableLink(url))
                QDesktopServices::openUrl(url);
        }
    }
    // Never consumed: the control selects and scrolls as it would without links.
    return false;
}

void LinkAttachment::showHand(bool overLink)
{
    if (!m_viewport || overLink == m_hand)
        return;
    if (overLink) {
        m_cursorBeforeHand = m_viewport->cursor();
        m_viewport->setCursor(Qt::PointingHandCursor);
    } else {
        m_viewport->setCursor(m_cursorBeforeHand);
    }
    m_hand = overLink;
}

LinkAttachment *attachmentOf(const QWidget *owner)
{
    return owner ? owner->findChild<LinkAttachment *>(QString(), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

} // namespace

namespace modRTB {
void AttachLinkDetection(QTextEdit *control, QWidget *owner)
{
    if (!control || !owner)
        return;
    DetachLinkDetection(owner); // one attachment per owner: the newer one wins
    new LinkAttachment(control, owner);
}

void DetachLinkDetection(QWidget *owner)
{
    if (LinkAttachment *attachment = attachmentOf(owner)) {
        attachment->unmarkAll();
        delete attachment;
    }
}

bool isAttached(const QWidget *owner)
{
    return attachmentOf(owner) != nullptr;
}
} // namespace modRTB

#include "modRTB.moc"
