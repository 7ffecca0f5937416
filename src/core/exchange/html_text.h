#pragma once

// The plain text of the HTML that web quiz systems keep in a question's
// wording and answers, read with libxml2's HTML parser: it recovers from
// any markup, limits the nesting, and takes time in proportion to the
// text, and so does the walk over its tree here, which keeps its own stack.

#include "core/exchange/imported_questions.h"

#include <QString>
#include <QStringView>

namespace kvizard::exchange {

// How <sup> and <sub> (and MathML's <msup>, <msub>) are written.
enum class ScriptForm {
    // In Unicode's superscript and subscript characters where every
    // character has one (2¹⁰, H₂O), as ^(…) and _(…) otherwise: for a
    // bank in UTF-8.
    unicode_where_possible,
    // Always ^(…) and _(…): for a bank in Windows-1251, which has no such
    // characters.
    spelled_out,
};

struct HtmlText {
    // Blocks, line breaks and list items become one blank, runs of blanks
    // one blank, none at the ends; ordered list items keep their numbers
    // ("1. "), a table's cells are separated by " | ", entities are
    // decoded, <style> and <script> are dropped. A picture leaves U+FFFC,
    // as Qt's rich-text reader did, which plain_text() counts.
    QString text;
    // Whether a superscript or a subscript was written as ^(…) or _(…),
    // which a student may read otherwise than the formula: the reader
    // warns of it.
    bool scripts_spelled_out = false;
    // Whether the elements nested deeper than libxml2 reads (256) and the
    // text ends where they did.
    bool cut_at_depth = false;
};

HtmlText text_of_html(QStringView html, ScriptForm scripts);

// text_of_html() in the form the readers take, for any number of threads
// at once; the function and its copies keep libxml2's parsers for the next
// texts.
HtmlToText html_to_text(ScriptForm scripts);

// What html_to_text()'s texts end with where a superscript or a subscript
// was spelled out as ^(…) or _(…): a character no text holds, which
// plain_text() takes off.
inline constexpr QChar spelled_scripts_mark = QChar(0xFFF9);

} // namespace kvizard::exchange
