#pragma once

#include <string>
#include <vector>

class QWidget;

// The chart interface that chart windows draw through: a table of rows by columns with row and
// column labels, a title, a legend and the chart types of the system's chart control (0 3D bar,
// 1 2D bar, 2 3D line, 3 2D line, 4 3D area, 5 2D area, 6 3D step, 7 2D step, 8 3D combination,
// 9 2D combination, 14 2D pie, 16 2D XY). Row and column numbers of Row and Column count from 1.
// Setters answer 1, or 0 when the chart cannot take the value. The chart is a widget and no
// operation is marshalled: call them on the user-interface thread only (a worker hands its figures
// over with UIInvoke).
class CChartControl {
public:
    virtual ~CChartControl() = default;

    virtual int SetChartType(int type) = 0;
    virtual int GetChartType() = 0;
    virtual int SetColumnCount(int count) = 0;
    virtual int GetColumnCount() = 0;
    virtual int SetRowCount(int count) = 0;
    virtual int GetRowCount() = 0;
    // The current column and row, which ColumnLabel and RowLabel name.
    virtual int SetColumn(int column) = 0;
    virtual int SetColumnLabel(const std::wstring& label) = 0;
    virtual std::wstring GetColumnLabel(int column) = 0;
    virtual int SetRow(int row) = 0;
    virtual int SetRowLabel(const std::wstring& label) = 0;
    virtual std::wstring GetRowLabel(int row) = 0;
    // rows[r][c]: every row holds the same number of values; sets the row and column counts.
    virtual int SetChartData(const std::vector<std::vector<double>>& rows) = 0;
    // The value at row r, column c (from 1); 0 outside the table.
    virtual double GetData(int row, int column) = 0;
    // Shown as plain text, never as markup.
    virtual int SetTitleText(const std::wstring& title) = 0;
    virtual std::wstring GetTitleText() = 0;
    virtual int SetShowLegend(int show) = 0;
    // 0 no border, 1 a thin border.
    virtual int SetBorderStyle(int style) = 0;
    virtual int SetEnabled(int enabled) = 0;
    // The widget that shows the chart.
    virtual QWidget* GetWidget() = 0;
};
