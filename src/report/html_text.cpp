#include "report/html_text.h"

#include <QTextDocumentFragment>

namespace kvizard {

QString plain_text_of_html(const QString &html)
{
    QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
    // The document model marks paragraph and line breaks with U+2029 and
    // U+2028, and keeps non-breaking spaces.
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::Nbsp, u' ');
    return text;
}

} // namespace kvizard
