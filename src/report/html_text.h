#pragma once

// Plain text from HTML, through Qt's own HTML reader, for the texts of
// imported questions. It needs Qt Gui but no window and no display.

#include <QString>

namespace kvizard {

// The text a reader sees in an HTML fragment: tags gone, entities
// replaced, paragraphs and line breaks as line ends; a picture leaves
// U+FFFC. Fits exchange::HtmlToText.
QString html_to_plain_text(const QString &html);

} // namespace kvizard
