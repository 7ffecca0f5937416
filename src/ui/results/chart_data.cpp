#include "ui/results/chart_data.h"

#include "ui/results_charts.h"

#include <QAbstractAxis>
#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QScatterSeries>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace kvizard {

namespace {

QString axis_title(QAbstractSeries *series, Qt::Orientation orientation, const QString &otherwise)
{
    for (QAbstractAxis *axis : series->attachedAxes())
        if (axis->orientation() == orientation && !axis->titleText().isEmpty())
            return axis->titleText();
    return otherwise;
}

QString coordinate(QAbstractSeries *series, Qt::Orientation orientation, qreal value)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (QAbstractAxis *axis : series->attachedAxes())
        if (axis->orientation() == orientation)
            if (qobject_cast<QDateTimeAxis *>(axis))
                return QDateTime::fromMSecsSinceEpoch(qint64(value)).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    return russian.toString(value, 'g', 4);
}

// A line that only joins the marks of a scatter series over the same
// points, or a guide of two points: neither is a figure of its own.
bool left_out(QChart *chart, QLineSeries *line)
{
    if (!line || line->type() != QAbstractSeries::SeriesTypeLine)
        return false;
    if (line->count() == 2 && line->name().isEmpty())
        return true;
    for (QAbstractSeries *other : chart->series())
        if (auto *marks = qobject_cast<QScatterSeries *>(other); marks && marks->points() == line->points())
            return true;
    return false;
}

} // namespace

QStandardItemModel *chart_data_model(QChart *chart, QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    if (!chart)
        return model;
    for (QAbstractSeries *series : chart->series()) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            QStringList categories;
            for (QAbstractAxis *axis : bars->attachedAxes())
                if (auto *names = qobject_cast<QBarCategoryAxis *>(axis))
                    categories = names->categories();
            const Qt::Orientation across =
                bars->type() == QAbstractSeries::SeriesTypeHorizontalBar ? Qt::Vertical : Qt::Horizontal;
            QStringList headers{axis_title(bars, across, QStringLiteral("Столбец"))};
            for (QBarSet *set : bars->barSets())
                headers << set->label();
            model->setHorizontalHeaderLabels(headers);
            const qsizetype rows = bars->barSets().isEmpty() ? 0 : bars->barSets().front()->count();
            for (qsizetype row = 0; row < rows; ++row) {
                QList<QStandardItem *> items{new QStandardItem(categories.value(row))};
                for (QBarSet *set : bars->barSets())
                    items << new QStandardItem(QLocale(QLocale::Russian).toString(set->at(row), 'g', 4));
                model->appendRow(items);
            }
            continue;
        }
        auto *points = qobject_cast<QXYSeries *>(series);
        if (!points || left_out(chart, qobject_cast<QLineSeries *>(series)))
            continue;
        if (model->columnCount() == 0)
            model->setHorizontalHeaderLabels({QStringLiteral("Ряд"),
                                              axis_title(points, Qt::Horizontal, QStringLiteral("x")),
                                              axis_title(points, Qt::Vertical, QStringLiteral("y"))});
        for (const QPointF &point : points->points())
            model->appendRow({new QStandardItem(points->name()),
                              new QStandardItem(coordinate(points, Qt::Horizontal, point.x())),
                              new QStandardItem(coordinate(points, Qt::Vertical, point.y()))});
    }
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (QStandardItem *item = model->item(row, column))
                item->setEditable(false);
    return model;
}

void show_chart_data(QChartView *view)
{
    QDialog dialog(view->window());
    dialog.setObjectName(QStringLiteral("chart_data"));
    const QString name = view->accessibleName().isEmpty() ? QStringLiteral("График") : view->accessibleName();
    dialog.setWindowTitle(QStringLiteral("Данные графика: %1").arg(name));
    auto *about = new QLabel(chart_description(view->chart()));
    about->setObjectName(QStringLiteral("chart_data_description"));
    about->setWordWrap(true);
    auto *table = new QTableView;
    table->setObjectName(QStringLiteral("chart_data_table"));
    table->setModel(chart_data_model(view->chart(), &dialog));
    table->setAccessibleName(QStringLiteral("Данные графика"));
    table->setAccessibleDescription(about->text());
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(about);
    layout->addWidget(table, 1);
    layout->addWidget(buttons);
    dialog.resize(560, 420);
    table->setFocus();
    dialog.exec();
}

} // namespace kvizard
