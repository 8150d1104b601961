#include "ui/QtChartControl.h"

#include <algorithm>

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

namespace {

enum class Drawing { Bar, Line, Area, Pie };

Drawing DrawingOf(int type) {
    switch (type) {
    case 2:
    case 3:
    case 6:
    case 7:
    case 16:
        return Drawing::Line;
    case 4:
    case 5:
        return Drawing::Area;
    case 14:
        return Drawing::Pie;
    default:
        return Drawing::Bar;
    }
}

// Chart texts are shown as typed: Qt Charts reads its labels as markup, so they are escaped.
QString PlainText(const std::wstring& text) {
    return QString::fromStdWString(text).toHtmlEscaped();
}

} // namespace

CQtChartControl::CQtChartControl(QWidget* parent) {
    m_pChart = new QChart();
    m_pChart->setAnimationOptions(QChart::NoAnimation);
    m_pChart->legend()->setVisible(false);
    m_view = new QChartView(m_pChart, parent);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    Resize(1, 1);
    Rebuild();
}

CQtChartControl::~CQtChartControl() = default;

void CQtChartControl::Resize(int rows, int columns) {
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    m_data.resize(static_cast<size_t>(rows));
    for (auto& row : m_data) {
        row.resize(static_cast<size_t>(columns), 0.0);
    }
    m_rowLabels.resize(static_cast<size_t>(rows));
    m_columnLabels.resize(static_cast<size_t>(columns));
}

int CQtChartControl::SetChartType(int type) {
    m_nType = type;
    Rebuild();
    return 1;
}

int CQtChartControl::GetChartType() {
    return m_nType;
}

int CQtChartControl::SetColumnCount(int count) {
    if (count < 1) {
        return 0;
    }
    Resize(GetRowCount(), count);
    Rebuild();
    return 1;
}

int CQtChartControl::GetColumnCount() {
    return static_cast<int>(m_columnLabels.size());
}

int CQtChartControl::SetRowCount(int count) {
    if (count < 1) {
        return 0;
    }
    Resize(count, GetColumnCount());
    Rebuild();
    return 1;
}

int CQtChartControl::GetRowCount() {
    return static_cast<int>(m_rowLabels.size());
}

int CQtChartControl::SetColumn(int column) {
    if (column < 1 || column > GetColumnCount()) {
        return 0;
    }
    m_nColumn = column;
    return 1;
}

int CQtChartControl::SetColumnLabel(const std::wstring& label) {
    if (m_nColumn < 1 || m_nColumn > GetColumnCount()) {
        return 0;
    }
    m_columnLabels[static_cast<size_t>(m_nColumn - 1)] = label;
    Rebuild();
    return 1;
}

std::wstring CQtChartControl::GetColumnLabel(int column) {
    if (column < 1 || column > GetColumnCount()) {
        return std::wstring();
    }
    const std::wstring& label = m_columnLabels[static_cast<size_t>(column - 1)];
    return label.empty() ? L"C" + std::to_wstring(column) : label;
}

int CQtChartControl::SetRow(int row) {
    if (row < 1 || row > GetRowCount()) {
        return 0;
    }
    m_nRow = row;
    return 1;
}

int CQtChartControl::SetRowLabel(const std::wstring& label) {
    if (m_nRow < 1 || m_nRow > GetRowCount()) {
        return 0;
    }
    m_rowLabels[static_cast<size_t>(m_nRow - 1)] = label;
    Rebuild();
    return 1;
}

std::wstring CQtChartControl::GetRowLabel(int row) {
    if (row < 1 || row > GetRowCount()) {
        return std::wstring();
    }
    const std::wstring& label = m_rowLabels[static_cast<size_t>(row - 1)];
    return label.empty() ? L"R" + std::to_wstring(row) : label;
}

int CQtChartControl::SetChartData(const std::vector<std::vector<double>>& rows) {
    if (rows.empty() || rows.front().empty()) {
        return 0;
    }
    const size_t columns = rows.front().size();
    for (const auto& row : rows) {
        if (row.size() != columns) {
            return 0;
        }
    }
    m_data = rows;
    m_rowLabels.assign(rows.size(), std::wstring());
    m_columnLabels.resize(columns);
    m_nRow = std::min(m_nRow, GetRowCount());
    m_nColumn = std::min(m_nColumn, GetColumnCount());
    Rebuild();
    return 1;
}

double CQtChartControl::GetData(int row, int column) {
    if (row < 1 || row > GetRowCount() || column < 1 || column > GetColumnCount()) {
        return 0.0;
    }
    return m_data[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

int CQtChartControl::SetTitleText(const std::wstring& title) {
    m_strTitle = title;
    m_pChart->setTitle(PlainText(title));
    return 1;
}

std::wstring CQtChartControl::GetTitleText() {
    return m_strTitle;
}

int CQtChartControl::SetShowLegend(int show) {
    m_pChart->legend()->setVisible(show != 0);
    return 1;
}

int CQtChartControl::SetBorderStyle(int style) {
    if (!m_view) {
        return 0;
    }
    m_view->setFrameShape(style == 1 ? QFrame::Box : QFrame::NoFrame);
    return 1;
}

int CQtChartControl::SetEnabled(int enabled) {
    if (!m_view) {
        return 0;
    }
    m_view->setEnabled(enabled != 0);
    return 1;
}

QWidget* CQtChartControl::GetWidget() {
    return m_view.data();
}

int CQtChartControl::GetSeriesCount() {
    return static_cast<int>(m_pChart->series().size());
}

QChart* CQtChartControl::GetChart() {
    return m_pChart;
}

void CQtChartControl::Rebuild() {
    m_pChart->removeAllSeries();
    for (QAbstractAxis* axis : m_pChart->axes()) {
        m_pChart->removeAxis(axis);
        delete axis;
    }
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    if (rows == 0 || columns == 0) {
        return;
    }
    QStringList categories;
    double low = 0.0;
    double high = 0.0;
    for (int r = 1; r <= rows; ++r) {
        categories << PlainText(GetRowLabel(r));
        for (int c = 1; c <= columns; ++c) {
            low = std::min(low, GetData(r, c));
            high = std::max(high, GetData(r, c));
        }
    }
    if (high <= low) {
        high = low + 1.0;
    }

    const Drawing drawing = DrawingOf(m_nType);
    if (drawing == Drawing::Pie) {
        // One pie per row, slices by column, side by side.
        const double size = std::min(0.9, 1.0 / rows);
        for (int r = 1; r <= rows; ++r) {
            auto* series = new QPieSeries();
            series->setName(PlainText(GetRowLabel(r)));
            for (int c = 1; c <= columns; ++c) {
                series->append(PlainText(GetColumnLabel(c)), std::max(0.0, GetData(r, c)));
            }
            series->setPieSize(size);
            series->setHorizontalPosition((r - 0.5) / rows);
            m_pChart->addSeries(series);
        }
        return;
    }

    auto* axisX = new QBarCategoryAxis();
    axisX->append(categories);
    auto* axisY = new QValueAxis();
    axisY->setRange(low, high + (high - low) * 0.1);
    m_pChart->addAxis(axisX, Qt::AlignBottom);
    m_pChart->addAxis(axisY, Qt::AlignLeft);

    if (drawing == Drawing::Bar) {
        auto* series = new QBarSeries();
        for (int c = 1; c <= columns; ++c) {
            auto* set = new QBarSet(PlainText(GetColumnLabel(c)));
            for (int r = 1; r <= rows; ++r) {
                *set << GetData(r, c);
            }
            series->append(set);
        }
        m_pChart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        return;
    }
    for (int c = 1; c <= columns; ++c) {
        auto* line = new QLineSeries();
        line->setName(PlainText(GetColumnLabel(c)));
        for (int r = 1; r <= rows; ++r) {
            line->append(r - 1, GetData(r, c));
        }
        QAbstractSeries* series = line;
        if (drawing == Drawing::Area) {
            auto* area = new QAreaSeries(line);
            line->setParent(area);
            area->setName(line->name());
            series = area;
        }
        m_pChart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
}
