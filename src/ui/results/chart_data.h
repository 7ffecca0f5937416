#pragma once

// A chart's figures as a table, for a teacher who cannot see the chart or
// would rather read it: each bar's category and value, or each point's
// coordinates. The chart views show them in a dialog on Enter, Space or
// from their context menu («Данные графика»).

#include <QString>

class QChart;
class QChartView;
class QStandardItemModel;
class QObject;

namespace kvizard {

// The table of the chart's bars or points; the dashed guides and a line
// drawn through points shown as marks as well are left out. Empty for a
// null chart.
QStandardItemModel *chart_data_model(QChart *chart, QObject *parent = nullptr);

// Shows the view's chart's table in a modal dialog named after the view.
void show_chart_data(QChartView *view);

} // namespace kvizard
