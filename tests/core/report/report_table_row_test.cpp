// A painted table row stands where a row of word-wrapped labels stood and gives the same pixels:
// each case is laid out once with a label per text in box layouts and once as one painted row.

#include "core/report/report_table_row.h"

#include "core/ui/theme/ui_colors.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGap = 24;
constexpr int kMinimumHeight = 72;
const QList<int> kEmphasized{1};

// The row as labels: a fixed-width column of one or two word-wrapped labels per cell, centred in
// a row at least kMinimumHeight high, a stretch after the cells.
class LabelRow : public QWidget
{
public:
    LabelRow(const QList<ReportTableRow::Cell>& cells, const QList<int>& widths)
    {
        setMinimumHeight(kMinimumHeight);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kGap);
        for (int c = 0; c < cells.size(); ++c) {
            auto* cell = new QWidget;
            auto* column = new QVBoxLayout(cell);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            for (int i = 0; i < 2; ++i) {
                const QString text = (i == 0 ? cells[c].first : cells[c].second).trimmed();
                if (text.isEmpty())
                    continue;
                auto* label = new QLabel(text);
                label->setWordWrap(true);
                if (i == 1 && kEmphasized.contains(c)) {
                    QPalette p = label->palette();
                    p.setColor(QPalette::WindowText, UiColors::error(label));
                    label->setPalette(p);
                    QFont f = label->font();
                    f.setWeight(QFont::DemiBold);
                    label->setFont(f);
                }
                column->addWidget(label);
            }
            cell->setFixedWidth(widths.at(c));
            line->addWidget(cell, 0, Qt::AlignVCenter);
            cells_ << cell;
        }
        line->addStretch(1);
    }
    QRect cellRect(int c) const
    {
        QRect out;
        for (const QLabel* label : cells_.at(c)->findChildren<QLabel*>())
            out |= QRect(label->mapTo(this, QPoint(0, 0)), label->size());
        return out;
    }

private:
    QList<QWidget*> cells_;
};

QImage shot(QWidget& w, int width)
{
    // Styled first, as rows are in the window before they are measured: a label measured before
    // its polish keeps a stale height.
    w.ensurePolished();
    const int height = w.hasHeightForWidth() ? w.heightForWidth(width) : w.sizeHint().height();
    w.resize(width, std::max(height, w.minimumHeight()));
    w.show();
    QCoreApplication::processEvents();
    return w.grab().toImage();
}

struct RowCase
{
    const char* name;
    QList<ReportTableRow::Cell> cells;
    QList<int> widths;
};

void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReportTableRowLikeLabels : public ::testing::TestWithParam<RowCase>
{};

TEST_P(ReportTableRowLikeLabels, SameHeightSameCellsSamePixels)
{
    const RowCase& c = GetParam();
    LabelRow labels(c.cells, c.widths);
    ReportTableRow painted(c.cells, kEmphasized, c.widths, kGap, kMinimumHeight);
    const int width = 700;
    const QImage expected = shot(labels, width);
    const QImage actual = shot(painted, width);
    ASSERT_EQ(painted.height(), labels.height());
    for (int col = 0; col < c.cells.size(); ++col) {
        SCOPED_TRACE(col);
        EXPECT_EQ(painted.cellRect(col), labels.cellRect(col));
    }
    EXPECT_EQ(actual, expected) << "the painted row differs from the labels' pixels";
}

const QString kLong = u"Headquarters flagship store on Riverside Road, next to the north entrance 旗舰店"_s;

INSTANTIATE_TEST_SUITE_P(
    Rows, ReportTableRowLikeLabels,
    ::testing::Values(
        RowCase{
            "one line each", {{u"行号 1"_s, {}}, {u"零售单"_s, u"¥12.50"_s}, {u"张三"_s, u"XS01"_s}}, {60, 120, 100}},
        RowCase{
            "a text wraps in its column", {{u"行号 1"_s, {}}, {kLong, u"¥8.00"_s}, {u"备注"_s, {}}}, {60, 120, 100}},
        RowCase{"texts taller than the row", {{kLong + kLong, {}}, {kLong, u"a"_s}, {u"b"_s, {}}}, {80, 90, 60}},
        RowCase{"an empty first half, an empty cell, spaces trimmed",
                {{{}, u"second only"_s}, {u"  "_s, u" ¥3.00 "_s}, {{}, {}}},
                {90, 90, 90}}));

// A row told of new widths wraps its texts again, as the labels of a narrower column do.
TEST(ReportTableRow, NewWidthsPlaceTheTextsAgain)
{
    const QList<ReportTableRow::Cell> cells{{u"行号 1"_s, {}}, {kLong, u"¥8.00"_s}};
    ReportTableRow row(cells, kEmphasized, {60, 600}, kGap, kMinimumHeight);
    LabelRow narrow(cells, {80, 120});
    const QImage expected = shot(narrow, 700);
    row.setWidths({80, 120});
    const QImage actual = shot(row, 700);
    EXPECT_EQ(row.widths(), (QList<int>{80, 120}));
    EXPECT_EQ(row.cellRect(1), narrow.cellRect(1));
    EXPECT_GT(row.height(), kMinimumHeight) << "the long text wraps onto several lines";
    EXPECT_EQ(actual, expected);
}

} // namespace
