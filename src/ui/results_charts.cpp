/*
 * Builds the charts of the results window from computed statistics: histograms of ratings, bars of
 * grades and topics, the scatter of questions and one student's history. The builders share
 * new_chart() for the common look and fill their series, then add series and axes to the chart and
 * attach the one to the other, since attachAxis() needs both in the same chart. Each builder ends
 * by storing a sentence on the chart, which chart_description() reads back. Colours of text, grid
 * and background come separately from style_chart(), which works on a finished chart.
 */
#include "ui/results_charts.h"

#include "core/stats/flag_rules.h"
#include "core/tables/figures_table.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QFont>
#include <QHorizontalBarSeries>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPalette>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>

namespace kvizard {

namespace {

// The chart's sentence is kept on the chart itself, so that a view shown
// with it (or an export) says what it shows.
const char *const description_property = "kvizard_description";

void describe(QChart *chart, const QString &sentence)
{
    chart->setProperty(description_property, sentence);
}

QString count(qint64 value)
{
    return QString::number(value);
}

// The chart has no parent, so it belongs to the caller until something takes it over. The legend
// starts hidden, as most charts here have one set of data; question_scatter() shows it again.
QChart *new_chart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    // Decimal commas on the axes, as in the tables.
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // Without this the locale set above would not reach the numbers on the axes.
    chart->setLocalizeNumbers(true);
    return chart;
}

QValueAxis *count_axis(qint64 largest, const QString &title)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    // Whole numbers of attempts, with a tick at each when there are few.
    const qint64 top = std::max<qint64>(largest, 1);
    // At least 1, so that a chart without attempts does not get an axis from 0 to 0.
    axis->setRange(0, double(top));
    // One tick more than there are steps: for 4 attempts five ticks stand at 0, 1, 2, 3, 4. For 23
    // the eleven ticks would be 2.3 apart, which is why larger axes are then moved to round
    // numbers.
    axis->setTickCount(int(std::min<qint64>(top, 10)) + 1);
    if (top > 10)
        axis->applyNiceNumbers();
    return axis;
}

// The categories and counts must run in parallel and be equally long: bars are matched to names by
// position, and the sentence uses one index for both.
QChart *bar_chart(const QString &title, const QStringList &categories, const QList<qreal> &counts,
                  const QString &across, const QColor &colour)
{
    QChart *chart = new_chart(title);
    auto *set = new QBarSet(QStringLiteral("Попыток"));
    set->append(counts);
    set->setColor(colour);
    set->setBorderColor(colour.darker(130));
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.9);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(across);
    QFont labels = x->labelsFont();
    labels.setPointSizeF(labels.pointSizeF() * 0.9);
    x->setLabelsFont(labels);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    qint64 largest = 0;
    for (const qreal count : counts)
        largest = std::max(largest, qint64(count));
    QValueAxis *y = count_axis(largest, QStringLiteral("Попыток"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    qint64 total = 0;
    qsizetype most = -1;
    for (qsizetype k = 0; k < counts.size(); ++k) {
        total += qint64(counts[k]);
        // A strict comparison keeps the first of equal bars, and an empty bar is never named.
        // Counts 0, 3, 5, 5 give index 2; with nothing but zeros the sentence ends after the
        // total.
        if (counts[k] > 0 && (most < 0 || counts[k] > counts[most]))
            most = k;
    }
    QString sentence =
        QStringLiteral("%1: столбцов — %2, попыток — %3").arg(title, count(categories.size()), count(total));
    if (most >= 0)
        sentence += QStringLiteral("; больше всего в «%1»: %2").arg(categories[most], count(qint64(counts[most])));
    describe(chart, sentence);
    return chart;
}

// Adds the line to the chart but attaches no axes. The caller has to do that once the axes are in
// the chart, or the line is not drawn to their scale.
QLineSeries *guide_line(QChart *chart, QPointF from, QPointF to)
{
    auto *line = new QLineSeries;
    line->append(from);
    line->append(to);
    QPen pen(QColor(0x90, 0x90, 0x90));
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(1);
    line->setPen(pen);
    chart->addSeries(line);
    return line;
}

} // namespace

QChart *ratings_chart(const TestStatistics &test)
{
    QStringList bins;
    QList<qreal> counts;
    for (const RatingBar &bar : rating_bars(test)) {
        bins << bar.label;
        counts << qreal(bar.attempts);
    }
    return bar_chart(QStringLiteral("Рейтинги"), bins, counts, QStringLiteral("Рейтинг, %"), QColor(0x5b, 0x8d, 0xd6));
}

QChart *topics_chart(const std::vector<TopicSummary> &topics)
{
    QChart *chart = new_chart(QStringLiteral("Средний рейтинг по темам"));
    auto *set = new QBarSet(QStringLiteral("Средний рейтинг, %"));
    QStringList names;
    for (const TopicSummary &topic : topics) {
        // A topic without a mean still takes its place with a bar of 0, so names and bars stay in
        // step; the words added to its name tell it from a real mean of 0.
        names << (topic.mean ? topic.name : topic.name + QStringLiteral(" (нет данных)"));
        set->append(topic.mean.value_or(0));
    }
    const QColor colour(0xd6, 0x9a, 0x5b);
    set->setColor(colour);
    set->setBorderColor(colour.darker(130));
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    series->setLabelsVisible(true);
    // This counts significant digits, not decimals: 66.6667 is written as 66.7.
    series->setLabelsPrecision(3);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(names);
    x->setTitleText(QStringLiteral("Тема"));
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("Средний рейтинг, %"));
    y->setLabelFormat(QStringLiteral("%.0f"));
    // A fixed scale, unlike the fitted axes of attempts, keeps bars of different classes
    // comparable by eye; six ticks put one at every 20 %.
    y->setRange(0, 100);
    y->setTickCount(6);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // Half the points, below which a topic needs another look.
    QLineSeries *half =
        guide_line(chart, QPointF(-0.5, topic_low_rating), QPointF(double(topics.size()) - 0.5, topic_low_rating));
    // On a category axis bar k is centred at k and takes half a unit on either side, so for 3
    // topics the line runs from -0.5 to 2.5, the full width of the plot.
    half->attachAxis(x);
    half->attachAxis(y);
    // Topics without a mean are left out here, although their bars stand at 0, and a mean equal to
    // the threshold is not low.
    const auto low = std::count_if(topics.begin(), topics.end(), [](const TopicSummary &topic) {
        return topic.mean && *topic.mean < topic_low_rating;
    });
    describe(chart,
             QStringLiteral("Средний рейтинг класса по темам: тем — %1, ниже %2 % — %3")
                 .arg(count(qint64(topics.size())), count(qint64(topic_low_rating)), count(qint64(low))));
    return chart;
}

QChart *grades_chart(const TestStatistics &test)
{
    // Across, so that long names of grades have room; the first grade of
    // the scale at the bottom.
    QChart *chart = new_chart(QStringLiteral("Оценки"));
    auto *set = new QBarSet(QStringLiteral("Попыток"));
    QStringList grades;
    qint64 largest = 0;
    for (const GradeCount &grade : test.grades) {
        // Attempts that got no grade have an empty name, which would leave their bar unlabelled.
        grades << (grade.grade.isEmpty() ? QStringLiteral("без оценки") : grade.grade.trimmed());
        set->append(qreal(grade.attempts));
        largest = std::max(largest, grade.attempts);
    }
    const QColor colour(0x6a, 0xb0, 0x6a);
    set->setColor(colour);
    set->setBorderColor(colour.darker(130));
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.8);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    chart->addSeries(series);
    auto *names = new QBarCategoryAxis;
    names->append(grades);
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    QValueAxis *counts = count_axis(largest, QStringLiteral("Попыток"));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    QStringList each;
    // The loop above added one name for each entry of test.grades, so the same index serves both.
    // Both values are filled in at one pass, so a «%2» within a grade's name stays as it is.
    for (qsizetype k = 0; k < grades.size(); ++k)
        each << QStringLiteral("%1 — %2").arg(grades[k], count(test.grades[size_t(k)].attempts));
    describe(chart,
             QStringLiteral("Оценки, попыток с каждой: %1")
                 .arg(each.isEmpty() ? QStringLiteral("нет попыток") : each.join(QStringLiteral("; "))));
    return chart;
}

// Besides the chart, returns the two series and, for each, the questions its points stand for. The
// position of a point in its series is its position in the list: if question 0 is plain, 1 has no
// discrimination, 2 is flagged and 3 is plain, the lists are 0, 3 and 2, and the second plain
// point leads to question 3.
QuestionScatter question_scatter(const std::vector<QuestionStatistics> &questions)
{
    QuestionScatter scatter;
    scatter.chart = new_chart(QStringLiteral("Лёгкость и различающая способность вопросов"));
    QChart *chart = scatter.chart;

    auto *x = new QValueAxis;
    x->setRange(0, 1);
    x->setTickCount(11);
    x->setLabelFormat(QStringLiteral("%.1f"));
    x->setTitleText(QStringLiteral("Лёгкость (доля лучших баллов)"));
    auto *y = new QValueAxis;
    y->setRange(-1, 1);
    // Six ticks from -1 to 1 are 0.4 apart and fall at -0.2 and 0.2 but not at 0; the last of the
    // guide lines below marks zero.
    y->setTickCount(6);
    y->setLabelFormat(QStringLiteral("%.1f"));
    y->setTitleText(QStringLiteral("Различающая способность"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // The thresholds of the flags, as dashed lines.
    const QList<QLineSeries *> guides{
        guide_line(chart, {flag_rules::too_hard_below, -1}, {flag_rules::too_hard_below, 1}),
        guide_line(chart, {flag_rules::too_easy_above, -1}, {flag_rules::too_easy_above, 1}),
        guide_line(chart, {0, flag_rules::weak_discrimination_below}, {1, flag_rules::weak_discrimination_below}),
        guide_line(chart, {0, 0}, {1, 0}),
    };

    scatter.plain = new QScatterSeries;
    scatter.plain->setName(QStringLiteral("в порядке"));
    scatter.plain->setColor(QColor(0x5b, 0x8d, 0xd6));
    scatter.plain->setMarkerSize(11);
    scatter.flagged = new QScatterSeries;
    scatter.flagged->setName(QStringLiteral("с флагом лёгкости или различения"));
    scatter.flagged->setColor(QColor(0xd6, 0x4b, 0x3c));
    // The shape differs as well as the colour, so the two kinds can be told apart without seeing
    // colours.
    scatter.flagged->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    scatter.flagged->setMarkerSize(11);
    for (size_t k = 0; k < questions.size(); ++k) {
        const QuestionStatistics &question = questions[k];
        // A point needs both figures. A question lacking either is not drawn, is in neither list
        // and is not counted in the sentence.
        if (!question.facility || !question.discrimination)
            continue;
        // Only flags about facility, discrimination or efficiency turn a point red; a question
        // with some other flag stays among the plain ones.
        const bool flagged = std::any_of(question.flags.begin(), question.flags.end(), [](const Flag &flag) {
            return flag.code == FlagCode::too_hard || flag.code == FlagCode::too_easy
                || flag.code == FlagCode::negative_discrimination || flag.code == FlagCode::weak_discrimination
                || flag.code == FlagCode::low_efficiency;
        });
        const QPointF point(*question.facility, *question.discrimination);
        if (flagged) {
            scatter.flagged->append(point);
            scatter.flagged_questions.push_back(k);
        } else {
            scatter.plain->append(point);
            scatter.plain_questions.push_back(k);
        }
    }
    chart->addSeries(scatter.plain);
    chart->addSeries(scatter.flagged);
    // The guide lines were added to the chart earlier, so this loop attaches them along with the
    // two sets of points.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    chart->legend()->show();
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The legend makes a marker for each series, and the nameless guide lines would otherwise
    // stand beside the two kinds of question.
    for (QLineSeries *guide : guides)
        for (QLegendMarker *marker : chart->legend()->markers(guide))
            marker->setVisible(false);
    describe(chart,
             QStringLiteral("Лёгкость и различающая способность вопросов: %1; с флагами: %2 (квадраты)")
                 .arg(count(qint64(scatter.plain_questions.size() + scatter.flagged_questions.size())),
                      count(qint64(scatter.flagged_questions.size()))));
    return scatter;
}

// The points must be in order of date: the first and last set the range of the axis, and the last
// is named in the sentence as the latest.
QChart *history_chart(const std::vector<RatingPoint> &points, const QString &name)
{
    QChart *chart = new_chart(QStringLiteral("Рейтинг: %1").arg(name));
    auto *line = new QLineSeries;
    // The same points are drawn twice, since a line shows no marks of its own; a student with a
    // single attempt is seen by the mark alone.
    auto *marks = new QScatterSeries;
    marks->setMarkerSize(9);
    const QColor colour(0x5b, 0x8d, 0xd6);
    line->setColor(colour);
    marks->setColor(colour);
    for (const RatingPoint &point : points) {
        // A date axis places points by milliseconds since the epoch, so the time has to be given
        // in that form.
        const QPointF at(qreal(point.when.toMSecsSinceEpoch()), point.rating);
        line->append(at);
        marks->append(at);
    }
    chart->addSeries(line);
    chart->addSeries(marks);
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("dd.MM.yy"));
    x->setTitleText(QStringLiteral("Дата"));
    if (!points.empty()) {
        QDateTime first = points.front().when;
        QDateTime last = points.back().when;
        // A day on either side, so that the marks at the ends show whole.
        x->setRange(first.addDays(-1), last.addDays(1));
    }
    // The axis needs at least two ticks, and more than six dates would crowd it: 1 point gives 2
    // ticks, 3 give 4, and 20 give 6.
    x->setTickCount(std::clamp(int(points.size()) + 1, 2, 6));
    auto *y = new QValueAxis;
    y->setRange(0, 100);
    y->setTickCount(6);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setTitleText(QStringLiteral("Рейтинг, %"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    QString sentence =
        QStringLiteral("Рейтинг ученика %1 по датам: попыток — %2").arg(name, count(qint64(points.size())));
    // Without attempts there is no last point to read, and the sentence stops at a count of 0.
    // Otherwise the rating is rounded to a whole number, 84.6 becoming 85.
    if (!points.empty())
        sentence +=
            QStringLiteral(", последний — %1 %").arg(QLocale(QLocale::Russian).toString(points.back().rating, 'f', 0));
    describe(chart, sentence);
    return chart;
}

// Call it when the chart is complete, as it goes through the axes and series already there;
// anything added later keeps its default colours. It can be called again for another palette.
void style_chart(QChart *chart, const QPalette &palette)
{
    if (!chart)
        return;
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    QColor grid = base;
    // Four parts background to one part text give a faint grid on light and dark palettes alike:
    // black text on white gives 204 for each component, white on black gives 51.
    grid.setRgb((base.red() * 4 + text.red()) / 5, (base.green() * 4 + text.green()) / 5,
                (base.blue() * 4 + text.blue()) / 5);
    chart->setBackgroundBrush(base);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setTitleBrush(text);
    chart->legend()->setLabelColor(text);
    for (QAbstractAxis *axis : chart->axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(text);
        axis->setGridLineColor(grid);
        // With large fonts a label overlapping its neighbour reads better
        // than «...».
        axis->setTruncateLabels(false);
    }
    // The bars keep their own fixed colours whatever the palette, so the labels inside them stay
    // black too; the palette's text colour could be white on a dark theme.
    for (QAbstractSeries *series : chart->series())
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series))
            for (QBarSet *set : bars->barSets())
                set->setLabelColor(Qt::black);
}

// Empty for a null chart and for one that was never given a sentence.
QString chart_description(const QChart *chart)
{
    return chart ? chart->property(description_property).toString() : QString();
}

} // namespace kvizard
