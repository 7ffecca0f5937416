#pragma once

#include "core/review/journal.h"
#include "ui/results/sort_proxy.h"

#include <memory>

namespace kvizard {

struct ResultsData;

// The journal's rows that a filter lets through (passes(), as run_query()
// takes them), sorted as SortProxy sorts.
class JournalProxy final : public SortProxy {
    Q_OBJECT
public:
    explicit JournalProxy(QObject *parent = nullptr);

    // The data whose journal the source model's rows are; every row is
    // shown until a filter is given.
    void set_data(std::shared_ptr<const ResultsData> data);
    // The rows the filter lets through, found here, on the window's thread:
    // for filters that keep few rows, such as a student's.
    void set_filter(const JournalFilter &filter);
    // The rows the filter lets through, found elsewhere (rows_passing()).
    void set_filter(const JournalFilter &filter, std::vector<size_t> rows);
    const JournalFilter &filter() const { return filter_; }

private:
    std::shared_ptr<const ResultsData> data_;
    JournalFilter filter_;
};

} // namespace kvizard
