#pragma once

// A teacher's table described once, as a list of columns over its rows.
// Each column has a header, a tooltip, the typed value of a cell taken from
// a row, and where it is shown (value.h). The results window's models show
// the columns for the screen, the exports and --report write those for
// files, the class report those for print: all from the same list.

#include "core/export/table.h"
#include "core/tables/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kvizard {

struct ColumnInfo {
    ColumnInfo(QString header_text, QString tip_text = {}, quint8 where = shown::everywhere)
        : header(std::move(header_text)), tip(std::move(tip_text)), shown(where)
    {}

    QString header;
    // What the column holds, for the header's tooltip; empty for a column
    // whose header says it all.
    QString tip;
    quint8 shown = shown::everywhere;
    // Whether the screen centres the cells (the matrix's narrow columns of
    // points); else numbers stand at the right, texts at the left.
    bool centred = false;
    // Whether the screen's text of a number says more after it than files
    // write (the answer chosen, in the matrix): the screen begins with the
    // file's text, the rest is on the screen only.
    bool screen_adds = false;
    // Whether the column names its row (the journal's names): the screen
    // says after it what the row is where only the row's shading would.
    bool names_row = false;
};

template <typename Row>
struct Column {
    ColumnInfo info;
    std::function<Value(const Row &)> value;
    // A cell's tooltip on the screen; none, or an empty text, for the same
    // as its row's.
    std::function<QString(const Row &)> tip = {};
};

// A table whatever its rows: what the window's model and the writers see.
class TableSource {
public:
    virtual ~TableSource() = default;

    // For a sheet or a heading: "Журнал", "Вопросы", "Ответы".
    QString name;
    // The columns on the left that stay in view when a sheet scrolls.
    int frozen_columns = 0;
    // Rows of totals after the rows, which files write and sorting leaves
    // alone; one value per column.
    std::vector<std::vector<Value>> footer;

    virtual size_t row_count() const = 0;
    // Where a row is shown (shown::); most tables show every row
    // everywhere.
    virtual quint8 row_shown(size_t) const { return shown::everywhere; }
    virtual const std::vector<ColumnInfo> &columns() const = 0;
    virtual Value value(size_t row, size_t column) const = 0;
    // The tooltip of a cell on the screen.
    virtual QString tip(size_t row, size_t column) const = 0;
};

template <typename Row>
class ColumnTable : public TableSource {
public:
    // row_tip: the tooltip of a row's cells where a column has none;
    // where: where a row is shown, none for everywhere.
    ColumnTable(QString table_name, std::vector<Column<Row>> columns, std::vector<Row> rows,
                std::function<QString(const Row &)> row_tip = {}, std::function<quint8(const Row &)> where = {})
        : rows_(std::move(rows)), columns_(std::move(columns)), row_tip_(std::move(row_tip)), where_(std::move(where))
    {
        name = std::move(table_name);
        info_.reserve(columns_.size());
        for (const Column<Row> &column : columns_)
            info_.push_back(column.info);
    }

    size_t row_count() const override { return rows_.size(); }
    quint8 row_shown(size_t row) const override { return where_ ? where_(rows_[row]) : shown::everywhere; }
    const std::vector<ColumnInfo> &columns() const override { return info_; }
    Value value(size_t row, size_t column) const override { return columns_[column].value(rows_[row]); }
    QString tip(size_t row, size_t column) const override
    {
        if (columns_[column].tip)
            if (QString own = columns_[column].tip(rows_[row]); !own.isEmpty())
                return own;
        return row_tip_ ? row_tip_(rows_[row]) : QString();
    }
    const std::vector<Row> &rows() const { return rows_; }

protected:
    std::vector<Row> rows_;

private:
    std::vector<Column<Row>> columns_;
    std::vector<ColumnInfo> info_;
    std::function<QString(const Row &)> row_tip_;
    std::function<quint8(const Row &)> where_;
};

// The indices of the columns shown in `where` (a bit of shown::).
std::vector<size_t> columns_shown(const TableSource &source, quint8 where);

// The table as a file or the report writes it: the columns shown in
// `where`, the rows in `order` (their indices; where it is null, those
// shown in `where`, in order), then the footer.
Table file_table(const TableSource &source, quint8 where, const std::vector<size_t> *order = nullptr);

// file_table() with its rows handed to take one at a time, in their order,
// rather than held: the table it gives has none of them (its footer it
// has). A writer over a school's journal then holds its rows as bytes only.
// take may move the row away.
using RowSink = std::function<void(TableRow &row)>;
Table file_table(const TableSource &source, quint8 where, const std::vector<size_t> *order, const RowSink &take);

// Rows taken in pieces made at once on a few cores: start(pieces) is told
// how many pieces the rows come in, before any row, and take(piece, row)
// gets each row of each piece, a piece's rows in their order on one
// thread, the pieces in the rows' order by their numbers from 0. Only a
// table whose values may be read from several threads at once (the
// journal's, the answer matrix's) is made in more than one piece.
struct PieceSink {
    std::function<void(size_t pieces)> start;
    std::function<void(size_t piece, TableRow &row)> take;
};
// file_table() with its rows handed to the sink in at most most_pieces
// pieces, of some 32,768 cells each.
Table file_table(const TableSource &source, quint8 where, const std::vector<size_t> *order, size_t most_pieces,
                 const PieceSink &sink);

} // namespace kvizard
