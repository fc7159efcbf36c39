#include "DocumentPages.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPagedPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace {
// The margin QTextDocument::print itself would leave around the text: 2 cm, in the 96 dpi
// units a document is laid out in.
constexpr qreal PrintMargin = 2.0 / 2.54 * 96.0;

// A paragraph with text, all of it bold: a heading or a question.
bool keptWithNext(const QTextBlock &block)
{
    if (block.text().trimmed().isEmpty())
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().text().trimmed().isEmpty() && !it.fragment().charFormat().font().bold())
            return false;
    }
    return true;
}

// Where the block's first line is, in the document's laid-out coordinates.
qreal topOf(const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    const qreal lineTop = layout->lineCount() > 0 ? layout->lineAt(0).y() : 0.0;
    return layout->position().y() + lineTop;
}

// Moves every chain of kept paragraphs whose follower starts on a later page to the top of
// the next page. A break only moves what comes after it, so one pass in order places them all.
void placePageBreaks(QTextDocument &document)
{
    const qreal pageHeight = document.pageSize().height();
    document.pageCount(); // lays the whole document out
    const auto pageOf = [pageHeight](const QTextBlock &block) {
        return int(topOf(block) / pageHeight);
    };
    for (QTextBlock block = document.begin(); block.isValid();) {
        if (!keptWithNext(block)) {
            block = block.next();
            continue;
        }
        QTextBlock follower = block.next();
        while (follower.isValid() &&
               (follower.text().trimmed().isEmpty() || keptWithNext(follower)))
            follower = follower.next();
        if (!follower.isValid())
            break;
        const int page = pageOf(block);
        const bool atPageTop = topOf(block) - page * pageHeight <= PrintMargin + 1.0;
        // A chain that starts a page and still does not fit is left to break where it must.
        if (pageOf(follower) != page && !atPageTop) {
            QTextCursor cursor(block);
            QTextBlockFormat format = cursor.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(format);
            // Laid out afresh from here to the end: the layout's own update after a change
            // of format can stop short of the end.
            document.markContentsDirty(block.position(),
                                       document.characterCount() - block.position());
            document.pageCount();
        }
        block = follower;
    }
}
} // namespace

namespace DocumentPages {
std::unique_ptr<QTextDocument> onPages(const QTextDocument &document, const QSizeF &pageSize)
{
    std::unique_ptr<QTextDocument> pages(document.clone());
    QTextFrameFormat frame = pages->rootFrame()->frameFormat();
    frame.setMargin(PrintMargin);
    pages->rootFrame()->setFrameFormat(frame);
    // A document with a page size of its own is printed as it is laid out, without the page
    // numbers QTextDocument::print adds to one without.
    pages->setPageSize(pageSize);
    placePageBreaks(*pages);
    return pages;
}

void paint(const QTextDocument &document, QPagedPaintDevice &device)
{
    const QSizeF page = device.pageLayout().paintRect(QPageLayout::Point).size() * (96.0 / 72.0);
    onPages(document, page)->print(&device);
}
} // namespace DocumentPages
