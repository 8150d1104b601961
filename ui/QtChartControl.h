#pragma once

#include "ui/ChartControl.h"

#include <QMetaObject>
#include <QPointer>

#include <vector>

class QChart;
class QGraphicsSimpleTextItem;
class QChartView;

// The chart interface over Qt Charts. Bar, line, area and pie types are drawn; the 3D types are
// drawn as their 2D forms, combination and step types as bars and lines. Figures that are all whole
// numbers get whole-number ticks. The pie type draws one pie per row with the row's label under
// it, each column in the same colour in every pie and named once in the legend.
class CQtChartControl : public CChartControl {
public:
    // The chart view is made as a child of parent and belongs to it.
    explicit CQtChartControl(QWidget* parent);
    ~CQtChartControl() override;

    int SetChartType(int type) override;
    int GetChartType() override;
    int SetColumnCount(int count) override;
    int GetColumnCount() override;
    int SetRowCount(int count) override;
    int GetRowCount() override;
    int SetColumn(int column) override;
    int SetColumnLabel(const std::wstring& label) override;
    std::wstring GetColumnLabel(int column) override;
    int SetRow(int row) override;
    int SetRowLabel(const std::wstring& label) override;
    std::wstring GetRowLabel(int row) override;
    int SetChartData(const std::vector<std::vector<double>>& rows) override;
    double GetData(int row, int column) override;
    int SetTitleText(const std::wstring& title) override;
    std::wstring GetTitleText() override;
    int SetShowLegend(int show) override;
    int SetBorderStyle(int style) override;
    int SetEnabled(int enabled) override;
    QWidget* GetWidget() override;

    // What Qt Charts shows now, for checks: the number of series and the chart's title text.
    int GetSeriesCount();
    QChart* GetChart();

private:
    void Resize(int rows, int columns);
    void Rebuild();
    // Places the pies in a grid over the plot area, each with its row label under it.
    void LayoutPies();

    QPointer<QChartView> m_view;
    QChart* m_pChart = nullptr;
    int m_nType = 1;
    int m_nColumn = 1;
    int m_nRow = 1;
    std::wstring m_strTitle;
    std::vector<std::wstring> m_rowLabels;
    std::vector<std::wstring> m_columnLabels;
    std::vector<std::vector<double>> m_data;
    // Whether a caller has given the table its shape or figures; until then an empty plot is drawn.
    bool m_bHasTable = false;
    // The row labels under the pies (owned by the chart; made anew with the series).
    std::vector<QGraphicsSimpleTextItem*> m_pieLabels;
    QMetaObject::Connection m_layoutConnection;
};
