// A report text a row paints itself stands in for the text widget: the same place in the row's
// layouts, the same pixels, the same words for a screen reader.

#include "features/reports/widgets/hi_text.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Case
{
    const char* name;
    // The texts of the row's three places: two lines at the left, one at the right.
    std::array<QString, 3> texts;
    std::optional<QString> highlight;
    int maxLines;
    int width;
};

SpanMeasure::Builder runs(const QString& text, const std::optional<QString>& highlight)
{
    return [text, highlight](const QWidget*) {
        TextStyle hi = HiText::defaultStyle();
        hi.color = QColor(0xCC, 0x22, 0x11);
        hi.weight = 600;
        return HiText::highlightSpan(text, highlight, HiText::defaultStyle(), hi);
    };
}

// The row's shape: a column of two texts that takes the room left, and a text beside it.
struct Row
{
    QBoxLayout* row;
    QBoxLayout* column;
};

Row shape(QWidget* host)
{
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    row->addLayout(column, 1);
    return {row, column};
}

class WidgetRow : public QWidget
{
public:
    explicit WidgetRow(const Case& c)
    {
        const Row r = shape(this);
        for (int i = 0; i < 3; ++i) {
            // Made without a parent and handed to the layout, as the pages make them.
            texts[i] = new SpanText(runs(c.texts[i], c.highlight), c.maxLines);
            if (c.texts[i].isEmpty())
                texts[i]->setFixedSize(0, 0);
            if (i < 2)
                r.column->addWidget(texts[i]);
            else
                r.row->addWidget(texts[i]);
        }
    }
    std::array<SpanText*, 3> texts{};
};

class PaintedRow : public QWidget
{
public:
    explicit PaintedRow(const Case& c)
    {
        const Row r = shape(this);
        for (int i = 0; i < 3; ++i) {
            texts[i] =
                new PaintedSpans(u"text"_s + QString::number(i), runs(c.texts[i], c.highlight), this, c.maxLines);
            if (c.texts[i].isEmpty())
                texts[i]->setNoRoom();
            PaintedTextRow::show(texts[i], i < 2 ? r.column : r.row);
        }
    }
    std::array<PaintedSpans*, 3> texts{};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (const PaintedSpans* text : texts)
            text->paint(p);
    }
};

class PaintedSpansTest : public testing::TestWithParam<Case>
{};

// Both rows at the case's width, laid out and shown.
template <typename R> std::unique_ptr<R> laidOut(const Case& c)
{
    auto row = std::make_unique<R>(c);
    row->resize(c.width, row->heightForWidth(c.width));
    row->show();
    row->layout()->activate();
    return row;
}

TEST_P(PaintedSpansTest, StandsWhereTheWidgetStoodAndPaintsItsPixels)
{
    const Case& c = GetParam();
    const auto widgets = laidOut<WidgetRow>(c);
    const auto painted = laidOut<PaintedRow>(c);
    EXPECT_EQ(painted->heightForWidth(c.width), widgets->heightForWidth(c.width));
    EXPECT_EQ(painted->sizeHint(), widgets->sizeHint());
    EXPECT_EQ(painted->minimumSizeHint(), widgets->minimumSizeHint());
    ASSERT_EQ(painted->size(), widgets->size());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A text with no room is neither drawn nor told: only its want of size counts.
        if (c.texts[i].isEmpty())
            EXPECT_TRUE(painted->texts[i]->geometry().isEmpty() && widgets->texts[i]->geometry().isEmpty());
        else
            EXPECT_EQ(painted->texts[i]->geometry(), widgets->texts[i]->geometry());
        EXPECT_EQ(painted->texts[i]->text(), widgets->texts[i]->text());
        EXPECT_EQ(painted->texts[i]->shownLines(c.width / 2), widgets->texts[i]->shownLines(c.width / 2));
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(widgets->texts[i]);
        ASSERT_TRUE(told);
        EXPECT_EQ(painted->texts[i]->spokenText(), told->text(QAccessible::Name));
        EXPECT_EQ(painted->texts[i]->spokenRole(), told->role());
    }
    const QImage want = widgets->grab().toImage();
    const QImage got = painted->grab().toImage();
    EXPECT_TRUE(got == want) << "the painted row's pixels are the widgets'";
    // Something is drawn at all: a ground of one colour would match as well.
    bool inked = false;
    for (int y = 0; y < want.height() && !inked; ++y)
        for (int x = 0; x < want.width() && !inked; ++x)
            inked = want.pixel(x, y) != want.pixel(0, 0);
    EXPECT_TRUE(inked);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PaintedSpansTest,
    testing::Values(
        Case{"short", {u"现金"_s, u"期初 ¥100.50"_s, u"¥12.30"_s}, std::nullopt, 0, 400},
        Case{"emptyTitle", {QString(), u"期初 ¥0.00"_s, u"¥-20.00"_s}, std::nullopt, 0, 400},
        Case{"wraps",
             {QString(u"很长的账户名称"_s).repeated(6), u"Opening amount ¥1,234.50"_s, u"¥9,876.00"_s},
             std::nullopt,
             0,
             260},
        Case{"cutToTwoLines",
             {QString(u"很长的文字 "_s).repeated(12), QString(u"备注 "_s).repeated(20), u"¥1.00"_s},
             std::nullopt,
             2,
             300},
        Case{"highlighted", {u"会员 张晓明 充值"_s, u"张晓明的卡 充值 ¥50.00"_s, u"充值"_s}, u"充值"_s, 0, 360},
        Case{"narrowerThanItsWords",
             {u"AVA Tea office supplies"_s, u"Wave fi 7"_s, u"¥123,456,789.00"_s},
             std::nullopt,
             1,
             120}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A row asks the hints again once its layout is worked out anew: the runs may have changed with
// nothing to say so, as a text widget's may.
TEST(PaintedSpans, HintsFollowTheRunsWhenTheLayoutIsWorkedOutAgain)
{
    auto words = std::make_shared<QString>(u"短"_s);
    QWidget host;
    auto* box = new QVBoxLayout(&host);
    auto* text = new PaintedSpans(
        u"text"_s,
        [words](const QWidget*) {
            return QList<HiSpan>{{*words, HiText::defaultStyle()}};
        },
        &host);
    PaintedTextRow::show(text, box);
    box->activate();
    const QSize shortHint = text->sizeHint();
    const int shortHeight = text->heightForWidth(120);
    ASSERT_GT(shortHint.width(), 0);

    *words = QString(u"很长的文字"_s).repeated(12);
    box->invalidate();
    box->activate();
    EXPECT_GT(text->sizeHint().width(), shortHint.width());
    EXPECT_GT(text->heightForWidth(120), shortHeight) << "the longer words take more lines";
    EXPECT_EQ(text->shownLines(120).join(QString()), *words);
}

} // namespace

namespace {

struct Change
{
    const char* name;
    std::function<void(QString& words, QWidget& text, QSize& size)> apply;
};

class SpanTextRepaintTest : public testing::TestWithParam<Change>
{};

// A text keeps the lines it drew: after a change of its runs, its width or the colour it takes
// from the widget, it must draw what a text made in that state draws, not what it drew before.
TEST_P(SpanTextRepaintTest, DrawsAsAFreshTextAfterAChange)
{
    auto words = std::make_shared<QString>(QString(u"很长的文字 "_s).repeated(4));
    TextStyle plain = HiText::defaultStyle();
    plain.color = QColor(); // the widget's own text colour
    const auto make = [&] {
        auto* t = new SpanText([words, plain](const QWidget*) { return QList<HiSpan>{{*words, plain}}; }, 2);
        return std::unique_ptr<SpanText>(t);
    };
    const auto grabbed = [](QWidget& w, QSize size) {
        w.resize(size);
        return w.grab().toImage();
    };
    QSize size(160, 60);
    const std::unique_ptr<SpanText> kept = make();
    const QImage before = grabbed(*kept, size);
    GetParam().apply(*words, *kept, size);
    const QImage after = grabbed(*kept, size);
    const std::unique_ptr<SpanText> fresh = make();
    fresh->setPalette(kept->palette());
    EXPECT_TRUE(after == grabbed(*fresh, size));
    EXPECT_FALSE(after == before) << "the change shows";
}

INSTANTIATE_TEST_SUITE_P(Changes, SpanTextRepaintTest,
                         testing::Values(Change{"runs",
                                                [](QString& words, QWidget&, QSize&) { words = u"短的文字"_s; }},
                                         Change{"width", [](QString&, QWidget&, QSize& size) { size.setWidth(90); }},
                                         Change{"colour",
                                                [](QString&, QWidget& text, QSize&) {
                                                    QPalette p = text.palette();
                                                    p.setColor(QPalette::WindowText, QColor(0x11, 0x99, 0x33));
                                                    text.setPalette(p);
                                                }}),
                         [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

} // namespace
