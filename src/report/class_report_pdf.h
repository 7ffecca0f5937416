#pragma once

// The class report on paper: a PDF of A4 pages for the head of department,
// or the pages of a printer. Russian throughout, with page numbers: the
// title (bank, period, attempts), the test's figures, the histogram of
// ratings, the Журнал and the flagged questions with their reasons.

#include "core/export/class_report.h"

#include <QByteArray>

#include <functional>

class QPagedPaintDevice;

namespace kvizard {

// Called as each page is begun: its number and the pages there are, for a
// long report's progress.
using PageProgress = std::function<void(int page, int pages)>;

// Paints the report from the device's current page on, its pages as the
// device has them (a printer's paper, the PDF's A4), with margins of 15 mm
// inside them. Needs a QGuiApplication, for the fonts.
void paint_class_report(const ClassReport &report, QPagedPaintDevice &device, const PageProgress &progress = {});

// The report as a PDF of A4 pages at 300 dots per inch. A long report is
// painted in pieces of its pages at once, on threads of their own, and the
// pieces joined: the same pages, texts and look as painted whole. The
// progress is told on the calling thread.
QByteArray class_report_pdf(const ClassReport &report, const PageProgress &progress = {});

// The same in as many pieces as asked (at most one a page; 0 for as many
// as the report's length gives, 1 for painted whole).
QByteArray class_report_pdf(const ClassReport &report, int pieces, const PageProgress &progress = {});

} // namespace kvizard
