#pragma once

// The sheets of work on mistakes on paper: for each student the questions
// got wrong or left unanswered, with the answer chosen and the one worth
// the most points, under the student's name, the test, the date and the
// score. A4, each student from a new page, a question kept on one page
// wherever it fits on one.

#include "core/review/mistakes.h"

#include <QByteArray>

#include <vector>

namespace kvizard {

// The sheets as one PDF. Needs a QGuiApplication, for the fonts; empty
// when the PDF could not be made.
QByteArray mistakes_pdf(const std::vector<MistakeSheet> &sheets);

} // namespace kvizard
