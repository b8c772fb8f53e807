#ifndef OSTREL_READABLETEXT_H
#define OSTREL_READABLETEXT_H

#include <QString>

#include <ostrel/ostrel_export.h>

namespace Ostrel {

/**
 * The DelSp parameter of a format=flowed body (RFC 3676 section 4.2): whether
 * the space that ends each flowed line was added by the writer, and is
 * deleted when the lines are joined, or belongs to the text.
 */
enum class DelSp {
    No,  ///< DelSp=no or absent: the space stays (the usual case)
    Yes, ///< DelSp=yes: the space goes (text written without spaces between words)
};

/**
 * Returns the plain text that a mail reader's plain-text view shows for the
 * HTML document @p html: block elements (paragraphs, headings, divisions,
 * table rows) on lines of their own, paragraphs separated by an empty line,
 * table cells separated by a tab, list items after a marker ("* ", or "1. "
 * in ordered lists) and indented below it, quotations (blockquote) after
 * "> " as in quoted mail, line breaks (br) kept, the text of preformatted
 * blocks (pre) kept as it stands, links as their text followed by the
 * address in angle brackets (unless the text is the address), images as
 * their alternative text in brackets. Entities and character references are
 * decoded, runs of white space collapse to one space, and scripts, styles,
 * the document head, comments and elements marked hidden are dropped. No
 * line is wrapped, and no line ends in white space.
 *
 * Broken markup is read the way browsers read it, by libxml2's HTML parser
 * (unclosed and stray tags, bad nesting). Any charset the document declares
 * in a meta element is ignored: @p html is text already. Nothing is fetched
 * from the network.
 *
 * This function is reentrant and may be called from several threads at once.
 *
 * \sa Content::readableText()
 */
OSTREL_EXPORT QString plainTextFromHtml(const QString &html);

/**
 * Returns the text of a body of the form format=flowed (RFC 3676) with its
 * soft line breaks undone: each paragraph, written as flowed lines (ending
 * in a space) and one fixed line, becomes one line, which the reader's
 * display wraps as it needs. @p delSp tells whether the space before each
 * soft line break is deleted (RFC 3676 section 4.2). Quoted lines keep their
 * quote depth, written as ">" once per level followed by a space (">> text");
 * lines of different depth are never joined (section 4.5). One space after
 * the quote marks, put there by space-stuffing (section 4.4), is removed. The
 * signature separator "-- " stays a line of its own (section 4.3).
 *
 * @p flowed is text already decoded from its charset, with "\n" line ends.
 *
 * This function is reentrant and may be called from several threads at once.
 *
 * \sa Content::readableText()
 */
OSTREL_EXPORT QString plainTextFromFlowed(const QString &flowed, DelSp delSp = DelSp::No);

} // namespace Ostrel

#endif
