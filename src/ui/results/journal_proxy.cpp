#include "ui/results/journal_proxy.h"

#include "core/review/results_data.h"
#include "core/review/results_query.h"

namespace kvizard {

JournalProxy::JournalProxy(QObject *parent) : SortProxy(parent)
{}

void JournalProxy::set_data(std::shared_ptr<const ResultsData> data)
{
    data_ = std::move(data);
    filter_ = {};
    show_all_rows();
}

void JournalProxy::set_filter(const JournalFilter &filter)
{
    set_filter(filter, data_ ? rows_passing(data_->journal, filter) : std::vector<size_t>());
}

void JournalProxy::set_filter(const JournalFilter &filter, std::vector<size_t> rows)
{
    filter_ = filter;
    set_rows(std::move(rows));
}

} // namespace kvizard
