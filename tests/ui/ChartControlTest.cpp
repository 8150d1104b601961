/*
 * Checks a chart control built on Qt Charts from two sides: through its own table calls, and by
 * looking into the QChart it draws with. A test fills the table, picks a chart type by number and
 * then reads the series, axes, legend or labels that result. Rows and columns are counted from 1
 * in the control but from 0 in Qt's lists. The order of filling matters, because new data drops
 * the row labels.
 */
#include "ui/QtChartControl.h"

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QWidget>

#include <cmath>

namespace {

// Fills the chart as the trade chart window does: column count, data, row and column labels.
void FillTradeTable(CChartControl& chart) {
    // A failed ASSERT in this helper only leaves the helper; the calling test goes on with a
    // half-filled table.
    ASSERT_EQ(chart.SetColumnCount(2), 1);
    ASSERT_EQ(chart.SetChartData({{1, 2}, {3, 4}, {5, 6}}), 1);
    const wchar_t* rows[] = {L"2020-11", L"2020-12", L"2021-01"};
    for (int i = 0; i < 3; ++i) {
        // SetRow selects the row that the next SetRowLabel writes to, so the two calls belong
        // together.
        ASSERT_EQ(chart.SetRow(i + 1), 1);
        ASSERT_EQ(chart.SetRowLabel(rows[i]), 1);
    }
    // The angle brackets in the second name are there for the tests of escaping.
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
    // Reading outside the table gives 0.0, which cannot be told from a stored zero.
    EXPECT_EQ(chart.GetData(4, 1), 0.0);
    EXPECT_EQ(chart.GetRowLabel(2), L"2020-12");
    EXPECT_EQ(chart.GetColumnLabel(2), L"商品<乙>");
    // Selecting outside 1 to the count is refused: there are three rows, and no column 0.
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
    // For 3 rows and 2 columns the bars form one series with a set per column, the lines one
    // series per column, and the pies one series per row. The table is filled once and survives
    // each change of type.
    for (const Case& c : cases) {
        ASSERT_EQ(chart.SetChartType(c.type), 1);
        EXPECT_EQ(chart.GetChartType(), c.type);
        ASSERT_EQ(chart.GetSeriesCount(), c.series) << c.type;
        EXPECT_EQ(chart.GetChart()->series().front()->type(), c.seriesType) << c.type;
    }
    ASSERT_EQ(chart.SetChartType(1), 1);
    auto* bars = static_cast<QBarSeries*>(chart.GetChart()->series().front());
    ASSERT_EQ(bars->count(), 2);
    // The set is the column and the entry the row, both from 0: column 2, row 3, which is 6.
    EXPECT_EQ(bars->barSets().at(1)->at(2), 6.0);
}

TEST(ChartControlTest, TitleAndLabelsAreShownAsPlainText) {
    QWidget parent;
    CQtChartControl chart(&parent);
    FillTradeTable(chart);
    const std::wstring title = L"统计<商品甲,商品<乙>> 2020-11-10 ~ 2021-02-10 交易成功数量";
    ASSERT_EQ(chart.SetTitleText(title), 1);
    EXPECT_EQ(chart.GetTitleText(), title);
    // The getter returns the text as it was set, but QChart reads titles as rich text, so the
    // brackets must reach it escaped or they would be taken for tags.
    EXPECT_EQ(chart.GetChart()->title(), QString::fromStdWString(title).toHtmlEscaped());
    // No type has been chosen in this test, so the cast relies on the control starting out with
    // bars.
    auto* bars = static_cast<QBarSeries*>(chart.GetChart()->series().front());
    EXPECT_EQ(bars->barSets().at(1)->label(), QStringLiteral("商品&lt;乙&gt;"));
    EXPECT_EQ(chart.SetShowLegend(1), 1);
    EXPECT_TRUE(chart.GetChart()->legend()->isVisible());
    EXPECT_EQ(chart.SetEnabled(1), 1);
    EXPECT_EQ(chart.SetBorderStyle(1), 1);
}

// Before its first figures the chart is an empty plot in every type: no series and no category
// named after the table's default row ("R1").
TEST(ChartControlTest, BeforeItsFirstFiguresThePlotIsEmpty) {
    QWidget parent;
    CQtChartControl chart(&parent);
    for (int type : {2, 1, 3, 14, 5}) {
        ASSERT_EQ(chart.SetChartType(type), 1);
        EXPECT_EQ(chart.GetSeriesCount(), 0) << type;
        for (QAbstractAxis* axis : chart.GetChart()->axes()) {
            // The cast gives null for axes of other kinds, which have no categories to check.
            if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) {
                EXPECT_TRUE(categories->categories().isEmpty()) << type;
            }
        }
    }
    // The loop left type 5 selected, so bars are chosen again before the table is filled.
    ASSERT_EQ(chart.SetChartType(1), 1);
    FillTradeTable(chart);
    EXPECT_EQ(chart.GetSeriesCount(), 1);
}

TEST(ChartControlTest, RefusesRaggedOrEmptyData) {
    QWidget parent;
    CQtChartControl chart(&parent);
    EXPECT_EQ(chart.SetChartData({}), 0);
    // The second row has one value fewer than the first, and the whole table is refused.
    EXPECT_EQ(chart.SetChartData({{1, 2}, {3}}), 0);
    EXPECT_EQ(chart.SetColumnCount(0), 0);
    // New data keeps the column labels and forgets the row labels.
    ASSERT_EQ(chart.SetColumnCount(1), 1);
    // No row or column has been selected, so both labels go to the first ones, as the reads below
    // show.
    ASSERT_EQ(chart.SetColumnLabel(L"A"), 1);
    ASSERT_EQ(chart.SetRowLabel(L"r"), 1);
    ASSERT_EQ(chart.SetChartData({{7}, {8}}), 1);
    EXPECT_EQ(chart.GetColumnLabel(1), L"A");
    // A row whose label was dropped answers with its default name.
    EXPECT_EQ(chart.GetRowLabel(1), L"R1");
}

// Pies: one per row with its row label under it, each column in one colour in every pie, and one
// legend entry per column under its full name; a row without figures is still drawn.
TEST(ChartControlTest, PiesAreLabelledAndShareOneLegend) {
    QWidget parent;
    parent.resize(960, 390);
    CQtChartControl chart(&parent);
    chart.GetWidget()->resize(960, 390);
    // The chart needs a shown window of known size for its legend and plot area to be laid out.
    parent.show();
    FillTradeTable(chart);
    // Replaces the figures with an empty row and a row with one zero. The row labels are lost with
    // it and set again below; the column labels stay.
    ASSERT_EQ(chart.SetChartData({{1, 2}, {0, 0}, {5, 0}}), 1);
    const wchar_t* rows[] = {L"2020-11", L"2020-12", L"2021-01"};
    for (int i = 0; i < 3; ++i) {
        chart.SetRow(i + 1);
        chart.SetRowLabel(rows[i]);
    }
    const std::wstring longName = L"手冲咖啡(大杯)季度会员专享套餐";
    chart.SetColumn(1);
    chart.SetColumnLabel(longName);
    ASSERT_EQ(chart.SetChartType(14), 1);
    ASSERT_EQ(chart.SetShowLegend(1), 1);
    // Lets pending layout work finish before the legend and positions are read.
    QCoreApplication::processEvents();

    QStringList legend;
    for (QLegendMarker* marker : chart.GetChart()->legend()->markers()) {
        // Qt makes a marker for each slice of each pie, so the repeated ones must be hidden for
        // one entry per column to remain.
        if (marker->isVisible())
            legend << marker->label();
    }
    EXPECT_EQ(legend, QStringList({QString::fromStdWString(longName), QStringLiteral("商品&lt;乙&gt;")}));

    const QList<QAbstractSeries*> pies = chart.GetChart()->series();
    ASSERT_EQ(pies.size(), 3);
    for (QAbstractSeries* series : pies) {
        auto* pie = static_cast<QPieSeries*>(series);
        // At least two, not exactly two: the first two slices are the columns, and a pie may hold
        // more.
        ASSERT_GE(pie->count(), 2);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(pie->slices().at(c)->color(),
                      static_cast<QPieSeries*>(pies.front())->slices().at(c)->color());
    }
    EXPECT_NE(static_cast<QPieSeries*>(pies.front())->slices().at(0)->color(),
              static_cast<QPieSeries*>(pies.front())->slices().at(1)->color());
    EXPECT_GT(static_cast<QPieSeries*>(pies.at(1))->sum(), 0.0) << "the empty row is drawn as a disc";

    QStringList labels;
    for (QGraphicsItem* item : chart.GetChart()->childItems()) {
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            labels << text->text();
    }
    // The order of the child items says nothing about the pies, so the texts are sorted before
    // comparing.
    labels.sort();
    EXPECT_EQ(labels,
              QStringList({QStringLiteral("2020-11"), QStringLiteral("2020-12"), QStringLiteral("2021-01")}));

    // Side by side and no wider than their share of the plot area.
    const QRectF area = chart.GetChart()->plotArea();
    ASSERT_GT(area.width(), 0);
    for (int i = 0; i < 3; ++i) {
        auto* pie = static_cast<QPieSeries*>(pies.at(i));
        // Centres lie in the middle of equal thirds: about 0.167, 0.5 and 0.833.
        EXPECT_NEAR(pie->horizontalPosition(), (i + 0.5) / 3, 1e-6);
        // A pie's size is a share of the shorter side of the plot area. In an area of 900 x 300 a
        // size of 1.0 is 300 pixels, just the third allowed; the next check asks for more than
        // 150.
        EXPECT_LE(pie->pieSize() * std::min(area.width(), area.height()), area.width() / 3 + 1e-6);
        EXPECT_GT(pie->pieSize() * std::min(area.width(), area.height()), area.width() / 6);
    }
}

// Counts get whole-number ticks; amounts keep fractions.
TEST(ChartControlTest, CountsGetWholeNumberTicks) {
    QWidget parent;
    CQtChartControl chart(&parent);
    struct Case {
        std::vector<std::vector<double>> data;
        bool whole;
    };
    const Case cases[] = {{{{6, 6}, {5, 7}, {3, 4}}, true},
                          {{{0, 0}, {0, 0}}, true},
                          {{{1, 0}, {0, 1}}, true},
                          {{{1234, 17}, {980, 0}}, true},
                          {{{12.5, 3.25}, {0, 7.75}}, false}};
    for (int type : {0, 1, 2, 3}) {
        for (const Case& c : cases) {
            ASSERT_EQ(chart.SetChartData(c.data), 1);
            ASSERT_EQ(chart.SetChartType(type), 1);
            QValueAxis* axis = nullptr;
            for (QAbstractAxis* candidate : chart.GetChart()->axes(Qt::Vertical))
                axis = qobject_cast<QValueAxis*>(candidate);
            // Also catches a vertical axis of another kind, since the cast then gives null.
            ASSERT_NE(axis, nullptr);
            double high = 0;
            for (const auto& row : c.data)
                for (double value : row)
                    high = std::max(high, value);
            EXPECT_GE(axis->max(), high) << type;
            EXPECT_LE(axis->min(), 0.0);
            if (!c.whole)
                continue;
            // Ticks enclose one gap fewer than their number: 0 to 8 with 5 ticks gives a step of
            // 2, while 0 to 7 would give 1.75 and fail.
            const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
            EXPECT_EQ(step, std::floor(step)) << type << " " << high << ": step " << step;
            // Matters for the table of zeros, where an axis without height would give a step of 0,
            // which is also whole.
            EXPECT_GE(step, 1.0);
            EXPECT_LE(axis->tickCount(), 9);
            EXPECT_EQ(axis->labelFormat(), QStringLiteral("%d"));
        }
    }
}
