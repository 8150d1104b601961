#include "ui/QtChartControl.h"

#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QWidget>

namespace {

// Fills the chart as the trade chart window does: column count, data, row and column labels.
void FillTradeTable(CChartControl& chart) {
    ASSERT_EQ(chart.SetColumnCount(2), 1);
    ASSERT_EQ(chart.SetChartData({{1, 2}, {3, 4}, {5, 6}}), 1);
    const wchar_t* rows[] = {L"2020-11", L"2020-12", L"2021-01"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(chart.SetRow(i + 1), 1);
        ASSERT_EQ(chart.SetRowLabel(rows[i]), 1);
    }
    const wchar_t* columns[] = {L"商品甲", L"商品<乙>"};
    for (int j = 0; j < 2; ++j) {
        ASSERT_EQ(chart.SetColumn(j + 1), 1);
        ASSERT_EQ(chart.SetColumnLabel(columns[j]), 1);
    }
}

} // namespace

TEST(ChartControlTest, HoldsTheTableWithLabelsAndDrawsEachTypeFamily) {
    QWidget parent;
    CQtChartControl chart(&parent);
    FillTradeTable(chart);
    EXPECT_EQ(chart.GetRowCount(), 3);
    EXPECT_EQ(chart.GetColumnCount(), 2);
    EXPECT_EQ(chart.GetData(3, 2), 6.0);
    EXPECT_EQ(chart.GetData(4, 1), 0.0);
    EXPECT_EQ(chart.GetRowLabel(2), L"2020-12");
    EXPECT_EQ(chart.GetColumnLabel(2), L"商品<乙>");
    EXPECT_EQ(chart.SetRow(4), 0);
    EXPECT_EQ(chart.SetColumn(0), 0);

    struct Case {
        int type;
        int series;
        int seriesType;
    };
    // 3D types are drawn as their 2D forms; the pie draws one pie per row.
    const Case cases[] = {{0, 1, QAbstractSeries::SeriesTypeBar},  {1, 1, QAbstractSeries::SeriesTypeBar},
                          {2, 2, QAbstractSeries::SeriesTypeLine}, {3, 2, QAbstractSeries::SeriesTypeLine},
                          {14, 3, QAbstractSeries::SeriesTypePie}, {13, 1, QAbstractSeries::SeriesTypeBar}};
    for (const Case& c : cases) {
        ASSERT_EQ(chart.SetChartType(c.type), 1);
        EXPECT_EQ(chart.GetChartType(), c.type);
        ASSERT_EQ(chart.GetSeriesCount(), c.series) << c.type;
        EXPECT_EQ(chart.GetChart()->series().front()->type(), c.seriesType) << c.type;
    }
    ASSERT_EQ(chart.SetChartType(1), 1);
    auto* bars = static_cast<QBarSeries*>(chart.GetChart()->series().front());
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets().at(1)->at(2), 6.0);
}

TEST(ChartControlTest, TitleAndLabelsAreShownAsPlainText) {
    QWidget parent;
    CQtChartControl chart(&parent);
    FillTradeTable(chart);
    const std::wstring title = L"统计<商品甲,商品<乙>> 2020-11-10 ~ 2021-02-10 交易成功数量";
    ASSERT_EQ(chart.SetTitleText(title), 1);
    EXPECT_EQ(chart.GetTitleText(), title);
    EXPECT_EQ(chart.GetChart()->title(), QString::fromStdWString(title).toHtmlEscaped());
    auto* bars = static_cast<QBarSeries*>(chart.GetChart()->series().front());
    EXPECT_EQ(bars->barSets().at(1)->label(), QStringLiteral("商品&lt;乙&gt;"));
    EXPECT_EQ(chart.SetShowLegend(1), 1);
    EXPECT_TRUE(chart.GetChart()->legend()->isVisible());
    EXPECT_EQ(chart.SetEnabled(1), 1);
    EXPECT_EQ(chart.SetBorderStyle(1), 1);
}

TEST(ChartControlTest, RefusesRaggedOrEmptyData) {
    QWidget parent;
    CQtChartControl chart(&parent);
    EXPECT_EQ(chart.SetChartData({}), 0);
    EXPECT_EQ(chart.SetChartData({{1, 2}, {3}}), 0);
    EXPECT_EQ(chart.SetColumnCount(0), 0);
    // New data keeps the column labels and forgets the row labels.
    ASSERT_EQ(chart.SetColumnCount(1), 1);
    ASSERT_EQ(chart.SetColumnLabel(L"A"), 1);
    ASSERT_EQ(chart.SetRowLabel(L"r"), 1);
    ASSERT_EQ(chart.SetChartData({{7}, {8}}), 1);
    EXPECT_EQ(chart.GetColumnLabel(1), L"A");
    EXPECT_EQ(chart.GetRowLabel(1), L"R1");
}
