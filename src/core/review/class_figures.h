#pragma once

// The classes of a journal side by side: for each class of the rows a
// query shows, its attempts, its students, the mean and the median rating,
// and the school's figures over its marks.

#include "core/stats/school_marks.h"

#include <QString>

#include <optional>
#include <vector>

namespace kvizard {

struct ResultsView;

struct ClassFigures {
    QString name;
    // The class's attempts the figures may take, each once whatever the
    // query chooses, and the students they are of.
    qint64 attempts = 0;
    qint64 students = 0;
    // Of the ratings of the attempts the query chooses, in per cent.
    std::optional<double> mean;
    std::optional<double> median;
    // Over one attempt per student: as the query chooses, the first where
    // it takes all attempts.
    SchoolFigures school;
    // The mean rating on each of the bank's topics (topic_results()) of
    // the attempts the query chooses, in the bank's order; none where no
    // attempt of the class drew a question of it.
    std::vector<std::optional<double>> topics;
};

struct ClassesFigures {
    // One per class with rows shown, in the order of the logs.
    std::vector<ClassFigures> classes;
    // The same over all of them.
    ClassFigures total;
    // Why the school's figures are left out (no single bank, or a scale
    // that gives no marks); empty where they are given.
    QString marks_off;
    // The bank's topics, where it has them (two groups or more, or a group
    // named): the columns of ClassFigures::topics.
    std::vector<QString> topic_names;
};

ClassesFigures class_figures(const ResultsView &view);

} // namespace kvizard
