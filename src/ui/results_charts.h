#pragma once

// The charts of the results window, made with Qt Charts from the core's
// figures. Each function makes a new chart that the caller owns (a
// QChartView takes it); an export renders the same chart object.

#include "core/review/journal.h"
#include "core/review/topic_results.h"
#include "core/stats/statistics.h"

#include <QString>

#include <vector>

class QChart;
class QPalette;
class QScatterSeries;

namespace kvizard {

// The ratings in the ten bins of ten per cent, after a bar "< 0" where
// some are below 0.
QChart *ratings_chart(const TestStatistics &test);

// One bar per grade, in the order of the figures from the bottom up.
QChart *grades_chart(const TestStatistics &test);

// Each question a point: its facility across, its discrimination up. The
// questions flagged for these figures (too hard, too easy, discriminating
// weakly or the wrong way, of low efficiency) are a series of their own;
// a question whose figures are not defined has no point. The
// questions' indices follow each series' points in order.
struct QuestionScatter {
    QChart *chart = nullptr;
    QScatterSeries *plain = nullptr;
    QScatterSeries *flagged = nullptr;
    std::vector<size_t> plain_questions;
    std::vector<size_t> flagged_questions;
};

QuestionScatter question_scatter(const std::vector<QuestionStatistics> &questions);

// One bar per topic, in the bank's order: the class's mean rating on it
// in per cent, from 0 to 100; a topic that no student has a rating on
// has a bar of 0 and its name says so.
QChart *topics_chart(const std::vector<TopicSummary> &topics);

// One student's ratings over time, as a line with a mark at each attempt.
QChart *history_chart(const std::vector<RatingPoint> &points, const QString &name);

// Gives the chart the palette's base behind it and its text for the
// titles, labels and legend, so that it reads in a dark theme as in a
// light one; the bars' own labels stay black, which reads on every bar.
void style_chart(QChart *chart, const QPalette &palette);

// What a chart made above shows, in a sentence, for a screen reader:
// «Лёгкость и различающая способность вопросов: 33; с флагами: 21».
QString chart_description(const QChart *chart);

} // namespace kvizard
