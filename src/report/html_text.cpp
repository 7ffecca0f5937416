#include "report/html_text.h"

#include <QTextDocumentFragment>

namespace kvizard {

QString html_to_plain_text(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

} // namespace kvizard
