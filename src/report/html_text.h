#pragma once

// Texts that need Qt Gui's document model, for the commands that run
// without a window.

#include <QString>

namespace kvizard {

// The plain text of an HTML fragment as Qt's rich-text reader renders it:
// tags dropped, entities decoded, paragraphs and line breaks as "\n".
QString plain_text_of_html(const QString &html);

} // namespace kvizard
