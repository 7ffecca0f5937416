#pragma once

// Joins PDF documents that QPdfWriter wrote, page after page, into one: a
// long report is painted in pieces on threads of their own, each piece a
// document of its pages with its own fonts, and joined when all are done.

#include <QByteArray>

#include <vector>

namespace kvizard {

// The pages of the parts in their order, as one document with the first
// part's information (title, creator, date). Each part keeps its own
// objects (fonts, resources), renumbered after those of the parts before.
// Reads only the plain form QPdfWriter writes (one cross-reference table,
// no object streams); empty for anything else or for no parts.
QByteArray join_pdf_documents(const std::vector<QByteArray> &parts);

} // namespace kvizard
