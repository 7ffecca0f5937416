#pragma once

// Reading a Moodle XML file: a <quiz> root holding <question> elements.
// Questions of type "multichoice" with <single>true</single> are taken, with
// their answers' fraction attributes as weights and <defaultgrade> as the
// mark, and so are those of type "truefalse", as «Верно» and «Неверно»; an
// empty answer is left out with a warning; a question of type "category"
// starts a group. Every other question
// is left out with a warning that gives its line and why.

#include "core/base/outcome.h"
#include "core/exchange/imported_questions.h"

#include <QByteArray>
#include <QString>

namespace kvizard::exchange {

// The questions of a Moodle XML file's bytes, file naming it in the
// messages; html turns into plain text the texts with format="html" and
// those that hold HTML elements written as elements, spelt out again.
// Refused, with the line, when the bytes are not well-formed XML or the
// root is not <quiz>.
Outcome<ImportedQuestions> read_moodle_xml(const QByteArray &bytes, const QString &file, const HtmlToText &html,
                                           const WarningSink &warn);

} // namespace kvizard::exchange
