#include "core/tables/sort_order.h"

#include "core/tables/column_table.h"

#include <QCollator>
#include <QDate>
#include <QHash>
#include <QTime>
#include <QVariant>

#include <algorithm>
#include <numeric>

namespace kvizard {

namespace {

struct Key {
    // Numbers, then texts, then none.
    enum Class : quint8 { numeric, text, none };
    Class of = none;
    double number = 0;
    // The text's rank among the column's distinct texts.
    quint32 rank = 0;

    bool operator<(const Key &other) const
    {
        if (of != other.of)
            return of < other.of;
        return of == text ? rank < other.rank : number < other.number;
    }
    bool operator==(const Key &other) const
    {
        return of == other.of && (of == text ? rank == other.rank : of == none || number == other.number);
    }
};

Key number_key(const QVariant &value)
{
    Key key;
    key.of = Key::numeric;
    switch (value.typeId()) {
    case QMetaType::QDate:
        key.number = double(value.toDate().toJulianDay());
        break;
    case QMetaType::QTime:
        key.number = value.toTime().msecsSinceStartOfDay();
        break;
    default:
        key.number = value.toDouble();
        break;
    }
    return key;
}

} // namespace

SortedColumn sort_column(const TableSource &table, size_t column, const std::vector<size_t> *rows)
{
    const size_t count = rows ? rows->size() : table.row_count();
    std::vector<Key> keys(count);
    // A class types the same names again and again: each distinct text is
    // collated once, and the rows compare ranks.
    QHash<QString, quint32> text_of;
    std::vector<QString> texts;
    for (size_t k = 0; k < count; ++k) {
        const QVariant value = sort_value(table.value(rows ? (*rows)[k] : k, column));
        if (!value.isValid())
            continue;
        if (value.typeId() != QMetaType::QString) {
            keys[k] = number_key(value);
            continue;
        }
        const QString text = value.toString();
        auto found = text_of.constFind(text);
        if (found == text_of.constEnd()) {
            found = text_of.insert(text, quint32(texts.size()));
            texts.push_back(text);
        }
        keys[k].of = Key::text;
        keys[k].rank = *found;
    }
    if (!texts.empty()) {
        // QString::localeAwareCompare() collates by the default locale's
        // collator, as this one does.
        const QCollator collator;
        std::vector<QCollatorSortKey> sort_keys;
        sort_keys.reserve(texts.size());
        for (const QString &text : texts)
            sort_keys.push_back(collator.sortKey(text));
        std::vector<quint32> by_text(texts.size());
        std::iota(by_text.begin(), by_text.end(), 0);
        std::stable_sort(by_text.begin(), by_text.end(),
                         [&](quint32 a, quint32 b) { return sort_keys[a].compare(sort_keys[b]) < 0; });
        // Texts the collator holds equal share a rank.
        std::vector<quint32> rank(texts.size());
        quint32 next = 0;
        for (size_t k = 0; k < by_text.size(); ++k) {
            if (k > 0 && sort_keys[by_text[k - 1]].compare(sort_keys[by_text[k]]) != 0)
                ++next;
            rank[by_text[k]] = next;
        }
        for (Key &key : keys)
            if (key.of == Key::text)
                key.rank = rank[key.rank];
    }

    SortedColumn sorted;
    sorted.order.resize(count);
    std::iota(sorted.order.begin(), sorted.order.end(), 0);
    std::stable_sort(sorted.order.begin(), sorted.order.end(), [&](quint32 a, quint32 b) { return keys[a] < keys[b]; });
    sorted.starts_run.resize(count);
    for (size_t k = 0; k < sorted.order.size(); ++k) {
        const Key &key = keys[sorted.order[k]];
        sorted.starts_run[k] = k == 0 || !(keys[sorted.order[k - 1]] == key);
        if (key.of != Key::none)
            sorted.valued = k + 1;
    }
    return sorted;
}

std::vector<quint32> sorted_positions(const SortedColumn &sorted, bool descending)
{
    if (!descending)
        return sorted.order;
    std::vector<quint32> positions;
    positions.reserve(sorted.order.size());
    // The runs from the last to the first, each as it stands.
    size_t end = sorted.valued;
    while (end > 0) {
        size_t begin = end - 1;
        while (begin > 0 && !sorted.starts_run[begin])
            --begin;
        positions.insert(positions.end(), sorted.order.begin() + qsizetype(begin),
                         sorted.order.begin() + qsizetype(end));
        end = begin;
    }
    positions.insert(positions.end(), sorted.order.begin() + qsizetype(sorted.valued), sorted.order.end());
    return positions;
}

} // namespace kvizard
