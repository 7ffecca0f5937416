#pragma once

// Results by topic. A topic is a group of the bank (group_starts), named
// as the head's comment «темы:» names it, «Группа k» where it does not.
// A student's rating on a topic is the points earned over the points
// possible on the questions of that topic the student drew: a few
// questions, so the number of them stands beside it.

#include "core/bank/records.h"
#include "core/stats/attempt_selection.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kvizard {

struct BankFile;
struct ResultsView;

// The names of the bank's groups, group 1 first: as the bank names them,
// «Группа k» for a group without a name (or a blank one).
std::vector<QString> topic_names(const TestBank &bank);

// The group of a question's number, from 0; none for a number outside
// the bank's groups.
std::optional<size_t> topic_of(const TestBank &bank, qint32 number);

struct TopicScore {
    qint64 earned = 0;
    qint64 possible = 0;
    // The questions of the topic drawn (a question drawn twice counts
    // twice, as its points do).
    qint32 questions = 0;

    // earned / possible in per cent; none where the student drew no
    // question of the topic, or its questions offered no points.
    std::optional<double> rating() const;
};

struct StudentTopics {
    const Attempt *attempt = nullptr;
    // One per topic, in the bank's order.
    std::vector<TopicScore> topics;
};

struct TopicSummary {
    QString name;
    // The topic's questions: its first and last number in the bank.
    qint32 first = 0;
    qint32 last = 0;
    // The students with a rating on the topic, their mean rating in per
    // cent, and how many of them are below 50 %, also as a share (0..1);
    // the mean and the share are none where no student has a rating.
    qint64 students = 0;
    std::optional<double> mean;
    qint64 below_half = 0;
    std::optional<double> share_below_half;
};

struct TopicResults {
    // Why there are no topics: no bank, or several and none chosen, or
    // its file cannot be read; empty where there are.
    QString missing;
    std::vector<TopicSummary> topics;
    // The attempts with questions, in the order given.
    std::vector<StudentTopics> students;
    // The positions of those attempts whose question the bank no longer
    // has (reworded or removed): their topic is not known, and they are
    // left out.
    qint64 unplaced = 0;
};

// A rating below this, in per cent, counts among those below half.
inline constexpr double topic_low_rating = 50;

// The topics of the attempts, which are of the bank: each question placed
// by its number in the bank as its file is now (found by its identity).
// Attempts without questions (log lines alone) have no row.
TopicResults topic_results(const AttemptSet &attempts, const BankFile &bank);

// The same of the attempts the view's figures take, one per student as
// its selection chooses; missing says why where the view has no bank.
TopicResults topic_results(const ResultsView &view);

// The view's own results by topic (ResultsView::topics), or the same
// computed for a view whose query did not ask for them.
std::shared_ptr<const TopicResults> topics_of(const ResultsView &view);

// What a table of topics is of, as its notes: how a topic's rating is
// counted, the questions left out, and why there are no topics where
// there are none.
std::vector<QString> topic_notes(const TopicResults &results);

} // namespace kvizard
