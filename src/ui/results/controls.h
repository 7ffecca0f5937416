#pragma once

// The controls that the results window and its tabs make alike: the
// tables, the chart views, the labels of wrapped text.

#include <QString>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QChart;
class QChartView;
class QLabel;
class QAbstractProxyModel;
class QTableView;
class QSize;

namespace kvizard {

struct RegradedJournal;
struct ResultsView;

// Sets a table view up as the results window's tables are: rows chosen
// whole, nothing edited, sorted by a click on a heading where sortable.
void set_up_table(QTableView *view, const QString &name, QAbstractItemModel *model, bool sortable);

// A table of whole rows, one chosen at a time, read only; sortable by its
// headings, where a third click brings the rows' own order back.
QTableView *new_table(const QString &name, QAbstractItemModel *model, bool sortable);
// A chart view that Tab reaches, and whose figures Enter, Space or its
// context menu shows as a table.
QChartView *new_chart_view(const QString &name);
// Puts a new chart in the view, and deletes the one it replaces; the
// view's accessible description is then what the chart shows.
void replace_chart(QChartView *view, QChart *chart);
QLabel *wrapped_label(const QString &name);

// Calls opened when the view's current row is opened: a double click, or
// Enter or Return while the view has the focus.
void on_row_opened(QTableView *view, std::function<void()> opened);

// Sizes the view's columns as fit_columns() does, then gives the last
// column the width that is left in the view, wrapped, at least a readable
// width: a column of explanations to read to its end. It does so again
// whenever the view is resized.
void fit_last_column(QTableView *view);

// Sizes the view's columns to their contents, none wider than a column
// of long texts needs to show its start: the rest is in the cell's
// tooltip, and the columns after it stay in view.
void fit_columns(QTableView *view);
// The same for one column.
void fit_column(QTableView *view, int column);

// Makes the view at least as wide as its columns now are, with room for a
// stretched column to show wide_texts average characters, so that a
// narrow pane scrolls the page rather than hiding headings.
void keep_columns_in_view(QTableView *view, int wide_texts = 20);

// The least size at which the chart's title, its axes' labels and titles,
// and its legend are drawn whole and apart.
QSize chart_room(const QChart *chart);

// The source row of the view's current index (through proxy, where the
// view shows one), or -1.
int current_source_row(const QTableView *view, const QAbstractProxyModel *proxy);

// Lets go of what `held` holds on a thread of the pool, so that where it
// was the last to hold a school's attempts, freeing them does not hold the
// window's thread.
void release_elsewhere(std::shared_ptr<const void> held);
// Gives the memory freed back to the system, on a thread of the pool: the
// allocator would keep a reading replaced by the next for the threads that
// freed it. It locks the allocator while it runs, so the window asks for
// it when it is idle.
void give_back_memory();
// The same on the calling thread, which must not be the window's.
void give_back_memory_now();

// The regrade that the tabs show beside the scores as saved: the view's,
// where its figures take it; null otherwise.
std::shared_ptr<const RegradedJournal> shown_regrade(const ResultsView &view);

} // namespace kvizard
