#include "ui/results/column_model.h"

#include "ui/results/controls.h"
#include "ui/results/marks.h"

#include <QBrush>
#include <QFont>

namespace kvizard {

ColumnModel::ColumnModel(QObject *parent) : QAbstractTableModel(parent)
{}

void ColumnModel::set_table(std::shared_ptr<const TableSource> table)
{
    beginResetModel();
    // The table replaced may be the last to hold a school's attempts.
    std::shared_ptr<const TableSource> replaced = std::move(table_);
    table_ = std::move(table);
    shown_ = table_ ? columns_shown(*table_, shown::screen) : std::vector<size_t>();
    rows_.clear();
    row_count_ = table_ ? table_->row_count() : 0;
    for (size_t r = 0; r < row_count_; ++r)
        if (!(table_->row_shown(r) & shown::screen)) {
            for (size_t k = 0; k < row_count_; ++k)
                if (table_->row_shown(k) & shown::screen)
                    rows_.push_back(k);
            row_count_ = rows_.size();
            break;
        }
    endResetModel();
    release_elsewhere(std::move(replaced));
}

int ColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !table_ ? 0 : int(row_count_);
}

int ColumnModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant ColumnModel::data(const QModelIndex &index, int role) const
{
    if (!table_ || !index.isValid())
        return {};
    const size_t row = source_row(index.row());
    const size_t column = shown_[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return screen_text(table_->value(row, column));
    case sort_role:
        return sort_value(table_->value(row, column));
    case mark_role:
        return int(table_->value(row, column).mark);
    case sign_role: {
        const Value value = table_->value(row, column);
        if (value.kind == Value::Kind::number && !mark_sign(value.mark).isEmpty())
            return true;
        return table_->columns()[column].names_row && !row_sign(value.mark).isEmpty();
    }
    // A screen reader hears the cell's text and what its colour says.
    case Qt::AccessibleTextRole: {
        const Value value = table_->value(row, column);
        const QString text = screen_text(value);
        const QString words = mark_words(value.mark);
        if (words.isEmpty())
            return text;
        return text.isEmpty() ? words : QStringLiteral("%1 (%2)").arg(text, words);
    }
    case Qt::AccessibleDescriptionRole: {
        const QString words = mark_words(table_->value(row, column).mark);
        return words.isEmpty() ? QVariant() : QVariant(words);
    }
    case Qt::ToolTipRole: {
        const QString tip = table_->tip(row, column);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::BackgroundRole:
        if (const QColor colour = mark_background(table_->value(row, column).mark); colour.isValid())
            return QBrush(colour);
        return {};
    case Qt::ForegroundRole:
        if (const QColor colour = mark_foreground(table_->value(row, column).mark); colour.isValid())
            return QBrush(colour);
        return {};
    case Qt::FontRole: {
        const Mark mark = table_->value(row, column).mark;
        if (mark == Mark::heading) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (mark_struck(mark)) {
            QFont struck;
            struck.setStrikeOut(true);
            return struck;
        }
        return {};
    }
    case Qt::TextAlignmentRole: {
        if (table_->columns()[column].centred)
            return int(Qt::AlignCenter);
        const Value value = table_->value(row, column);
        if (value.kind == Value::Kind::number || value.kind == Value::Kind::share || value.undefined)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return {};
    }
}

QVariant ColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!table_ || orientation != Qt::Horizontal || section < 0 || size_t(section) >= shown_.size())
        return {};
    const ColumnInfo &info = table_->columns()[shown_[size_t(section)]];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return info.header;
    if (role == Qt::ToolTipRole && !info.tip.isEmpty())
        return info.tip;
    return {};
}

} // namespace kvizard
