/*
 * Shows a table of numbers as a bar, line, area or pie chart. The setters change the table, its
 * labels or the type and then call Rebuild, which throws away all series and axes and makes them
 * anew from that state. Rows become categories, or one pie each; columns become series or slices.
 * Pies are also placed by LayoutPies, which runs at the end of a pie rebuild and whenever Qt moves
 * the plot area. Row and column numbers are one-based for callers and zero-based in the vectors.
 */
#include "ui/QtChartControl.h"

#include <algorithm>
#include <cmath>

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

namespace {

enum class Drawing { Bar, Line, Area, Pie };

// Several type numbers share one drawing, and any number not listed is drawn as bars.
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
    // For example, A<B becomes A&lt;B, which the chart shows as A<B again.
    return QString::fromStdWString(text).toHtmlEscaped();
}

// The colour of a column in the pies: the colours the bars and lines of the chart's theme use, so
// that a product keeps its colour in every pie and in every chart type.
QColor ColumnColour(int column) {
    static const QRgb kColours[] = {0x209fdf, 0x99ca53, 0xf6a625, 0x6d5fd5, 0xbf593e,
                                    0x38ad6b, 0x3c368e, 0xc14b8d, 0x8c8c8c, 0x1d5f94};
    // The column is zero-based here and the ten colours repeat: column 10 gets the colour of
    // column 0.
    return QColor(kColours[static_cast<size_t>(column) % (sizeof(kColours) / sizeof(kColours[0]))]);
}

// The value axis over low..high: whole-number ticks when every value is whole (counts), else
// round ticks chosen by Qt Charts.
void SetValueRange(QValueAxis* axis, double low, double high, bool whole) {
    if (!whole) {
        // Leaves a tenth of the span free above the highest value, so 0 to 2.5 becomes 0 to 2.75
        // before Qt rounds the range and its ticks.
        axis->setRange(low, high + (high - low) * 0.1);
        axis->applyNiceNumbers();
        return;
    }
    // At least 1.05, so that a table of zeros still has a height; otherwise 5% of headroom, as 20
    // becomes 21.
    const double top = std::max(high, 1.0) * 1.05;
    const double bottom = std::min(low, 0.0);
    // The smallest step of 1, 2 or 5 times a power of ten that needs at most 8 intervals.
    double step = 1;
    // The candidates rise in order, so the first that fits is the smallest. With values 0 to 20,
    // top is 21: step 1 needs 21 intervals, step 2 needs 11, step 5 needs 5, so 5 is taken. For
    // finite values the loop ends, because a large enough step leaves at most two intervals.
    for (double scale = 1;; scale *= 10) {
        const double steps[] = {scale, 2 * scale, 5 * scale};
        const double* found = std::find_if(std::begin(steps), std::end(steps), [&](double candidate) {
            return std::ceil(top / candidate) - std::floor(bottom / candidate) <= 8;
        });
        if (found != std::end(steps)) {
            step = *found;
            break;
        }
    }
    // Both ends are moved out to multiples of the step, so that every tick falls on a whole
    // number: -3 to 20 with step 5 becomes -5 to 25.
    const double first = std::floor(bottom / step) * step;
    const double last = std::ceil(top / step) * step;
    axis->setRange(first, last);
    // One tick more than there are intervals: (25 - -5) / 5 + 1 = 7.
    axis->setTickCount(static_cast<int>(std::lround((last - first) / step)) + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
}

} // namespace

CQtChartControl::CQtChartControl(QWidget* parent) {
    m_pChart = new QChart();
    m_pChart->setAnimationOptions(QChart::NoAnimation);
    m_pChart->legend()->setVisible(false);
    // The view takes ownership of the chart, and a parent, when given, owns the view.
    m_view = new QChartView(m_pChart, parent);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    // The pies and their labels follow the plot area when the chart is laid out anew.
    m_layoutConnection = QObject::connect(m_pChart, &QChart::plotAreaChanged, [this] { LayoutPies(); });
    // Gives the table one default cell without setting m_bHasTable, so this does not count as data
    // from the caller.
    Resize(1, 1);
    Rebuild();
}

CQtChartControl::~CQtChartControl() {
    // The handler captures this object, while the chart belongs to the view and can live on;
    // without the disconnect a later layout would call into a destroyed object.
    QObject::disconnect(m_layoutConnection);
}

void CQtChartControl::Resize(int rows, int columns) {
    // A negative count would turn into a huge size in the casts below.
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    m_data.resize(static_cast<size_t>(rows));
    for (auto& row : m_data) {
        // Cells that remain keep their values and new ones start at 0.0; shrinking drops the
        // values for good.
        row.resize(static_cast<size_t>(columns), 0.0);
    }
    m_rowLabels.resize(static_cast<size_t>(rows));
    m_columnLabels.resize(static_cast<size_t>(columns));
}

int CQtChartControl::SetChartType(int type) {
    // Stored as given, so GetChartType returns the same number even for a type drawn as bars by
    // default.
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
    // From here on Rebuild draws the table, even if all its cells are still zero.
    m_bHasTable = true;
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
    m_bHasTable = true;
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
    // Only selects the column that the next SetColumnLabel names, so nothing is redrawn.
    m_nColumn = column;
    return 1;
}

int CQtChartControl::SetColumnLabel(const std::wstring& label) {
    // Tested again although SetColumn did so, because SetColumnCount can shrink the table without
    // moving the selection.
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
    // An empty label stands for the default name, so column 2 without a label is C2.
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
    // The same rule as for columns: row 3 without a label is R3.
    return label.empty() ? L"R" + std::to_wstring(row) : label;
}

int CQtChartControl::SetChartData(const std::vector<std::vector<double>>& rows) {
    if (rows.empty() || rows.front().empty()) {
        return 0;
    }
    const size_t columns = rows.front().size();
    // Every row is checked before anything is stored, so an uneven table is refused and the chart
    // stays as it was.
    for (const auto& row : rows) {
        if (row.size() != columns) {
            return 0;
        }
    }
    m_data = rows;
    m_bHasTable = true;
    // New data drops all row labels, while column labels stay as far as they fit. Row labels must
    // therefore be set after the data.
    m_rowLabels.assign(rows.size(), std::wstring());
    m_columnLabels.resize(columns);
    // Pulls the selected row and column back into a smaller table, so that the label setters still
    // have a valid target.
    m_nRow = std::min(m_nRow, GetRowCount());
    m_nColumn = std::min(m_nColumn, GetColumnCount());
    Rebuild();
    return 1;
}

double CQtChartControl::GetData(int row, int column) {
    if (row < 1 || row > GetRowCount() || column < 1 || column > GetColumnCount()) {
        // A position outside the table reads as 0.0, which a caller cannot tell from a stored
        // zero.
        return 0.0;
    }
    return m_data[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

int CQtChartControl::SetTitleText(const std::wstring& title) {
    // The text is kept as typed, since the chart gets the escaped form and GetTitleText must
    // return the original.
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
    // The labels are items of the chart and not of the series, so removing the series would leave
    // them on screen. With the list emptied first, LayoutPies does nothing if Qt calls it during
    // the rebuild.
    for (QGraphicsSimpleTextItem* label : m_pieLabels) {
        delete label;
    }
    m_pieLabels.clear();
    m_pChart->removeAllSeries();
    for (QAbstractAxis* axis : m_pChart->axes()) {
        // Removing an axis hands its ownership back, so it has to be deleted here.
        m_pChart->removeAxis(axis);
        delete axis;
    }
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    if (rows == 0 || columns == 0) {
        return;
    }
    const Drawing drawing = DrawingOf(m_nType);
    if (!m_bHasTable) {
        // Nothing to show yet: an empty plot, without the names of the table's default row and column.
        if (drawing != Drawing::Pie) {
            auto* axisY = new QValueAxis();
            SetValueRange(axisY, 0.0, 1.0, true);
            m_pChart->addAxis(new QBarCategoryAxis(), Qt::AlignBottom);
            m_pChart->addAxis(axisY, Qt::AlignLeft);
        }
        return;
    }
    QStringList categories;
    // Both limits start at zero, so zero is always within the range: values 5 to 9 give 0 to 9.
    double low = 0.0;
    double high = 0.0;
    bool whole = true;
    for (int r = 1; r <= rows; ++r) {
        categories << PlainText(GetRowLabel(r));
        for (int c = 1; c <= columns; ++c) {
            low = std::min(low, GetData(r, c));
            high = std::max(high, GetData(r, c));
            // One fractional value anywhere switches the whole axis to fractional ticks.
            whole = whole && GetData(r, c) == std::floor(GetData(r, c));
        }
    }
    // Happens only when no value differs from zero; the range then becomes 0 to 1 instead of
    // empty.
    if (high <= low) {
        high = low + 1.0;
    }

    if (drawing == Drawing::Pie) {
        // One pie per row with the row's label under it, slices by column in the column's colour;
        // the legend names each column once.
        for (int r = 1; r <= rows; ++r) {
            auto* series = new QPieSeries();
            series->setName(PlainText(GetRowLabel(r)));
            double total = 0.0;
            for (int c = 1; c <= columns; ++c) {
                // A pie cannot show a negative share, so such a value counts as 0.
                QPieSlice* slice = series->append(PlainText(GetColumnLabel(c)), std::max(0.0, GetData(r, c)));
                slice->setColor(ColumnColour(c - 1));
                // An empty slice draws no edge across its neighbour.
                if (slice->value() > 0.0) {
                    slice->setBorderColor(Qt::white);
                } else {
                    slice->setPen(Qt::NoPen);
                }
                total += slice->value();
            }
            // A second pass, because the total is known only after all slices of the row have been
            // added.
            for (QPieSlice* slice : series->slices()) {
                // A slice that is the whole pie draws no edge from the middle.
                if (total > 0.0 && slice->value() >= total) {
                    slice->setBorderColor(slice->color());
                }
            }
            if (total <= 0.0) {
                // A row without figures is a grey disc, not a missing pie.
                QPieSlice* empty = series->append(QString(), 1.0);
                empty->setColor(QColor(0xe8, 0xe8, 0xe8));
                empty->setBorderColor(QColor(0xe8, 0xe8, 0xe8));
            }
            m_pChart->addSeries(series);
            // The legend names each column once, from the first pie, without the empty ring.
            for (QLegendMarker* marker : m_pChart->legend()->markers(series)) {
                // GetColumnLabel gives no empty name for an existing column, so an empty marker
                // label belongs to the grey slice. A first row without figures still names the
                // columns through its zero slices.
                marker->setVisible(r == 1 && !marker->label().isEmpty());
            }
            // This item shows plain text, so the label goes in unescaped, unlike the series name.
            auto* label = new QGraphicsSimpleTextItem(QString::fromStdWString(GetRowLabel(r)), m_pChart);
            label->setBrush(m_pChart->legend()->labelColor());
            m_pieLabels.push_back(label);
        }
        // Only now does the number of labels match the number of series, which LayoutPies
        // requires.
        LayoutPies();
        return;
    }

    auto* axisX = new QBarCategoryAxis();
    axisX->append(categories);
    auto* axisY = new QValueAxis();
    SetValueRange(axisY, low, high, whole);
    m_pChart->addAxis(axisX, Qt::AlignBottom);
    m_pChart->addAxis(axisY, Qt::AlignLeft);

    if (drawing == Drawing::Bar) {
        auto* series = new QBarSeries();
        for (int c = 1; c <= columns; ++c) {
            // One set per column with a value for every row, so each row becomes a group of bars
            // side by side.
            auto* set = new QBarSet(PlainText(GetColumnLabel(c)));
            for (int r = 1; r <= rows; ++r) {
                *set << GetData(r, c);
            }
            series->append(set);
        }
        m_pChart->addSeries(series);
        // Attaching works only when the series and the axis both belong to the chart already,
        // hence the order.
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        return;
    }
    for (int c = 1; c <= columns; ++c) {
        auto* line = new QLineSeries();
        line->setName(PlainText(GetColumnLabel(c)));
        for (int r = 1; r <= rows; ++r) {
            // The category axis centres its first category at 0, so row 1 goes to x = 0.
            line->append(r - 1, GetData(r, c));
        }
        QAbstractSeries* series = line;
        if (drawing == Drawing::Area) {
            auto* area = new QAreaSeries(line);
            // The area series does not own its upper line; as a child, the line is deleted
            // together with the area.
            line->setParent(area);
            area->setName(line->name());
            series = area;
        }
        m_pChart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
}

void CQtChartControl::LayoutPies() {
    const QList<QAbstractSeries*> all = m_pChart->series();
    const int count = static_cast<int>(m_pieLabels.size());
    // Skips charts without pies and a pie rebuild that is half done. Labels are made only for
    // pies, so equal counts also make the cast to QPieSeries below valid.
    if (count == 0 || all.size() != count) {
        return;
    }
    const QRectF area = m_pChart->plotArea();
    const double labelHeight = QFontMetricsF(m_pieLabels.front()->font()).height() + 4;
    if (area.width() <= 0 || area.height() <= labelHeight) {
        return;
    }
    // The grid of pies (columns across, rows down) that gives the largest pies.
    int across = 1;
    double diameter = 0;
    for (int k = 1; k <= count; ++k) {
        // Rounds up: 5 pies with 2 across need 3 rows.
        const int down = (count + k - 1) / k;
        // A pie must fit its cell's width and the height left above its label. For 3 pies in 600 x
        // 300 with label height 20, one across gives 80, two give 130 and three give 200, so three
        // is chosen. On a tie the smaller number across stays.
        const double size = std::min(area.width() / k, area.height() / down - labelHeight);
        if (size > diameter) {
            diameter = size;
            across = k;
        }
    }
    const int down = (count + across - 1) / across;
    const double cellWidth = area.width() / across;
    const double cellHeight = area.height() / down;
    // Keeps neighbouring pies apart: 200 becomes 170.
    diameter *= 0.85;
    const double shorter = std::min(area.width(), area.height());
    for (int i = 0; i < count; ++i) {
        auto* pie = static_cast<QPieSeries*>(all.at(i));
        const double x = (i % across + 0.5) * cellWidth;
        // The pie and its label together in the middle of the cell.
        const double y = (i / across) * cellHeight + (cellHeight - diameter - labelHeight) / 2 + diameter / 2;
        // Qt takes the size as a fraction of the plot area's shorter side, here 170 / 300, and the
        // centre as fractions of its width and height.
        pie->setPieSize(diameter / shorter);
        pie->setHorizontalPosition(x / area.width());
        pie->setVerticalPosition(y / area.height());
        QGraphicsSimpleTextItem* label = m_pieLabels[static_cast<size_t>(i)];
        const QRectF box = label->boundingRect();
        // The label is placed in chart coordinates, so the plot area's corner is added. It is
        // centred under the pie, 2 pixels below its edge, which uses half of the 4 spare pixels in
        // labelHeight.
        label->setPos(area.left() + x - box.width() / 2, area.top() + y + diameter / 2 + 2);
    }
}
