#pragma once

#include <QSizeF>
#include <memory>

class QPagedPaintDevice;
class QTextDocument;

// The result document on pages, as it is printed and exported. Qt's text layout breaks pages
// between lines wherever they fall; here a paragraph set wholly in bold (a heading, a question)
// is also kept on the page of the text that follows it, so that no heading ends a page and no
// answer begins one away from its question. A long paragraph still breaks inside its text.
namespace DocumentPages {
// A copy of the document laid out on pages of pageSize (in the 96 dpi units of a document's
// layout), with a 2 cm margin inside them and the page breaks placed.
std::unique_ptr<QTextDocument> onPages(const QTextDocument &document, const QSizeF &pageSize);
// Paints the whole document on the device's pages, and nothing else: no page numbers.
void paint(const QTextDocument &document, QPagedPaintDevice &device);
} // namespace DocumentPages
