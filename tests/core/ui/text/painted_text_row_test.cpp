// Painted texts stand where the labels they replace stood and give the same pixels: the same
// layouts, once with a QLabel per text and once with the painted items of one widget.

#include "core/ui/text/elided_label.h"
#include "core/ui/text/painted_text_row.h"
#include "core/ui/text/shown_text.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// How one text is set up, for the label and for the painted text alike.
struct TextSpec
{
    QString name;
    QString text;
    int pixelSize = 14;
    int weight = 400;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QMargins padding;
    bool givesWay = false; // ignored width, as a name that gives way on a narrow row
    int maximumWidth = QWIDGETSIZE_MAX;
    bool hidden = false;
};

// The family stays unset, so both hosts get the application's default one. The size is in pixels
// rather than points, which keeps the text's size apart from the screen's resolution.
QFont fontOf(const TextSpec& s)
{
    QFont f;
    f.setPixelSize(s.pixelSize);
    f.setWeight(QFont::Weight(s.weight));
    return f;
}

// The texts in a column beside a square picture, with a stretch under them; or across, one after
// another with a stretch after them (a row of chips), where each takes the width it asks.
template <class AddText, class AddPicture>
void buildRow(QWidget* host, const QList<TextSpec>& specs, bool across, AddText addText, AddPicture addPicture)
{
    // The layout is built by the same code for both hosts, so a difference in geometry can come
    // just from the items the two callbacks add. The callbacks receive the layout they must add
    // to.
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    // The picture goes in before any text. The screen reader test relies on this order when it
    // expects the square's name first.
    addPicture(row);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QBoxLayout* texts = column;
    if (across) {
        texts = new QHBoxLayout;
        texts->setSpacing(4);
        // The row of texts is nested in the column, so the column's closing stretch still lies
        // beneath it and keeps the texts at the top.
        column->addLayout(texts);
    }
    for (const TextSpec& s : specs)
        addText(texts, s);
    if (across)
        texts->addStretch(1);
    column->addStretch(1);
    // The column has stretch 1 and the picture 0, so width beyond the picture goes to the texts. A
    // host 220 wide leaves them 220 - 24 for the margins - 20 for the picture - 8 for the spacing
    // = 168 pixels.
    row->addLayout(column, 1);
}

// The reference side of the comparison: one child QLabel per text, findable by the name in its
// spec, and a small child widget as the picture. The labels and the layout belong to the host and
// go with it.
class LabelHost : public QWidget
{
public:
    LabelHost(const QList<TextSpec>& specs, bool across)
    {
        buildRow(
            this, specs, across,
            [this](QBoxLayout* column, const TextSpec& s) {
                auto* l = new QLabel(s.text, this);
                l->setObjectName(s.name);
                // A QLabel guesses by default whether its text is rich text. Plain text is forced
                // so that the characters are shown as they are, as the painted side is given them.
                l->setTextFormat(Qt::PlainText);
                l->setFont(fontOf(s));
                QPalette p = l->palette();
                p.setColor(QPalette::WindowText, s.color);
                l->setPalette(p);
                l->setAlignment(s.alignment);
                l->setContentsMargins(s.padding);
                l->setMaximumWidth(s.maximumWidth);
                // With an ignored width the layout disregards the label's size hint and its
                // minimum hint, so a long text can be squeezed below its full width. Without this,
                // an unwrapped label would hold the row at least as wide as its text.
                if (s.givesWay)
                    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                column->addWidget(l);
                // An explicit hide keeps the label out of the layout's reckoning, spacing
                // included, and showing the host later doesn't bring it back.
                if (s.hidden)
                    l->hide();
            },
            [this](QHBoxLayout* row) {
                auto* square = new Square(this);
                square->setFixedSize(20, 20);
                row->addWidget(square, 0, Qt::AlignVCenter);
            });
    }

private:
    // Paints the same dark green square that the painted host draws through its picture callback,
    // so the pictures match and don't disturb the pixel comparison of the texts.
    class Square : public QWidget
    {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::darkGreen); }
    };
};

// The side under test: a single widget whose texts and picture are layout items made by one
// PaintedTextRow. They stand in the host's layout as child widgets would, but the host has to draw
// them in its own paint event and report them to the accessibility code itself.
class PaintedHost : public QWidget
{
public:
    explicit PaintedHost(const QList<TextSpec>& specs, bool across = false)
    {
        // The row member is already constructed when this body runs, as its initialiser comes with
        // its declaration, so the callbacks can make items from it.
        buildRow(
            this, specs, across,
            [this](QBoxLayout* column, const TextSpec& s) {
                PaintedText* t = painted.text(s.name, s.text);
                t->setFont(fontOf(s));
                t->setColor(s.color);
                t->setTextAlignment(s.alignment);
                t->setPadding(s.padding);
                t->setMaximumWidth(s.maximumWidth);
                if (s.givesWay)
                    t->setSizePolicy(QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred));
                // A hidden text is still created, so findText can return it, but it is not put in
                // the layout. This is the counterpart of the label that is added and then hidden.
                if (!s.hidden)
                    PaintedTextRow::show(t, column);
            },
            [this](QHBoxLayout* row) {
                // The last argument is the name a screen reader is given for the picture; the
                // accessibility test reads it back as "Square".
                PaintedTextRow::show(painted.picture(
                                         u"square"_s, QSize(20, 20),
                                         [](QPainter& p, const QRect& box) { p.fillRect(box, Qt::darkGreen); },
                                         Qt::AlignVCenter, u"Square"_s),
                                     row);
            });
        // The callback asks for the spoken items when it is called, not here, so the answer
        // follows what is shown at that moment. It captures this, so it must not be called once
        // the host is gone.
        A11y::setPaintedItems(this, [this] { return painted.spokenItems(); });
    }

    // Public so that the tests can look up items and spoken texts directly.
    PaintedTextRow painted{this};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        painted.paint(p);
    }
};

// Also lays the widget out: the geometries that the tests compare afterwards are those that the
// resize, the show and the processed events leave behind. Events are processed before the grab so
// that pending layout work is done by then.
QImage shot(QWidget& w, QSize size)
{
    w.resize(size);
    w.show();
    QCoreApplication::processEvents();
    return w.grab().toImage();
}

// One case of the comparison. The name serves as its description in messages, and the size is that
// of the whole host, margins included.
struct Layout
{
    const char* name;
    QList<TextSpec> texts;
    QSize size;
    bool across = false;
};

// GoogleTest finds this by its name and parameter type and prints the case's name. Without it, a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

class PaintedTextRowLikeLabels : public ::testing::TestWithParam<Layout>
{};

// Both hosts are built from the same specs and grabbed first, since that is what lays them out.
// Then each text's rectangle is compared, and last the whole images. A wrong rectangle is thus
// reported by the text's name before the less telling pixel difference.
TEST_P(PaintedTextRowLikeLabels, SameRectanglesAndSamePixels)
{
    const Layout& c = GetParam();
    LabelHost labels(c.texts, c.across);
    PaintedHost painted(c.texts, c.across);
    const QImage expected = shot(labels, c.size);
    const QImage actual = shot(painted, c.size);
    for (const TextSpec& s : c.texts) {
        SCOPED_TRACE(s.name.toStdString());
        // Names have to be unique within one case, because both sides are looked up by name.
        auto* label = labels.findChild<QLabel*>(s.name);
        const PaintedText* text = painted.painted.findText(s.name);
        // A fatal check, since both pointers are dereferenced next.
        ASSERT_TRUE(label && text);
        EXPECT_EQ(text->isShown(), !s.hidden);
        // The rectangle of a hidden text is not compared, as no layout places it on either side.
        if (!s.hidden) {
            EXPECT_EQ(text->geometry(), label->geometry());
        }
    }
    EXPECT_EQ(actual, expected) << "the painted texts differ from the labels' pixels";
}

// Has to stay wider than the boxes it is put in, 120 pixels at the narrowest, or the cases about
// cutting would no longer cut anything. It mixes Latin and Chinese so that the cut is tried on a
// text needing both scripts.
const QString kLong = u"Headquarters flagship store on Riverside Road, next to the north entrance 旗舰店"_s;

// The tests are numbered by index because the descriptions hold spaces and commas, which
// GoogleTest doesn't allow in test names. The sizes are chosen to press on the texts: in the row
// 260 wide, 260 - 24 - 20 - 8 = 208 pixels are left, the first text is capped at 150, and after
// the gap of 4 there are 54 for the second.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PaintedTextRowLikeLabels,
    ::testing::Values(
        Layout{"title, line and small print",
               {{.name = u"title"_s, .text = u"张晓明"_s, .pixelSize = 16, .weight = 600},
                {.name = u"line"_s, .text = u"138****0001 · V0001"_s, .pixelSize = 12, .color = Qt::darkGray},
                {.name = u"small"_s, .text = u"微信会员"_s, .pixelSize = 11, .color = Qt::blue}},
               QSize(360, 120)},
        Layout{"a long name that gives way is cut where its rectangle ends",
               {{.name = u"title"_s, .text = kLong, .givesWay = true}, {.name = u"line"_s, .text = u"V0001"_s}},
               QSize(220, 80)},
        Layout{"padding, a right alignment and a maximum width",
               {{.name = u"chip"_s, .text = u"积分 1280"_s, .pixelSize = 11, .padding = QMargins(6, 0, 6, 0)},
                {.name = u"end"_s,
                 .text = u"¥ 520.50"_s,
                 .alignment = Qt::AlignRight | Qt::AlignVCenter,
                 .maximumWidth = 90}},
               QSize(300, 90)},
        Layout{"chips across take their texts' widths and their padding",
               {{.name = u"a"_s, .text = u"积分 1280"_s, .pixelSize = 11, .padding = QMargins(6, 0, 6, 0)},
                {.name = u"b"_s, .text = u"Balance 520.50"_s, .pixelSize = 11, .padding = QMargins(4, 1, 4, 1)},
                {.name = u"c"_s, .text = u"挂失"_s, .pixelSize = 11, .hidden = true},
                {.name = u"d"_s, .text = u"Blocked"_s, .pixelSize = 11}},
               QSize(360, 80),
               true},
        Layout{"a text across wider than the row is cut as a label is",
               {{.name = u"a"_s, .text = kLong, .maximumWidth = 150}, {.name = u"b"_s, .text = u"End"_s}},
               QSize(260, 60),
               true},
        Layout{"a hidden text takes no room",
               {{.name = u"title"_s, .text = u"First"_s},
                {.name = u"gone"_s, .text = u"Hidden"_s, .hidden = true},
                {.name = u"line"_s, .text = u"Second"_s}},
               QSize(200, 90)},
        Layout{"a taller row shares its height out as the labels do",
               {{.name = u"title"_s, .text = u"Tall"_s, .pixelSize = 18},
                {.name = u"line"_s, .text = u"Row"_s, .pixelSize = 10}},
               QSize(200, 240)}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::to_string(info.index); });

// Goes through three states with one item: its size hint, a paint while no layout holds it, and a
// paint after it is shown. The last is compared with what Qt's own elidedText and drawText give
// for the same box.
TEST(PaintedTextRow, AnElidedTextEndsInAnEllipsisWithinItsRectangle)
{
    QWidget host;
    PaintedTextRow row(&host);
    PaintedText* text = row.text(u"quick"_s, kLong);
    QFont f;
    f.setPixelSize(14);
    text->setFont(f);
    text->setElided(true);
    const QFontMetrics fm(text->font());
    EXPECT_EQ(text->sizeHint(), QSize(fm.horizontalAdvance(kLong) + 2, fm.height()))
        << "it asks for its whole text, as the emphasised value did";
    // The item now has a valid rectangle but is in no layout, so the blank image below proves that
    // a rectangle alone doesn't make it visible.
    text->setGeometry(QRect(0, 0, 120, fm.height()));

    QImage painted(120, fm.height(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is compared.
        QPainter p(&painted);
        row.paint(p); // not shown: nothing
    }
    QImage blank(painted.size(), painted.format());
    blank.fill(Qt::white);
    EXPECT_EQ(painted, blank) << "an item no layout holds is not painted";

    auto* layout = new QVBoxLayout(&host);
    PaintedTextRow::show(text, layout);
    // The host is not shown in this test, so the rectangle is set by hand again rather than left
    // to a layout pass.
    text->setGeometry(QRect(0, 0, 120, fm.height()));
    {
        QPainter p(&painted);
        row.paint(p);
    }
    QImage expected(painted.size(), painted.format());
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        // No colour is set on the item, and this painter keeps its default black pen, so the
        // comparison covers the item's default colour as well.
        p.setFont(text->font());
        p.drawText(QRect(0, 0, 120, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(kLong, Qt::ElideRight, 120));
    }
    EXPECT_EQ(painted, expected);
    // The comparison above would also pass if both images had stayed white; this one rules that
    // out.
    EXPECT_NE(painted, blank);
}

TEST(PaintedTextRow, AServersMegabytesAreCutAsEveryLabelCutsThem)
{
    QWidget host;
    PaintedTextRow row(&host);
    // Three characters 400,000 times over make 1,200,000, far beyond what a label is meant to
    // show.
    const QString huge = u"名称 "_s.repeated(400'000);
    PaintedText* text = row.text(u"name"_s, huge);
    EXPECT_EQ(text->text(), ShownText::cut(huge));
    // Makes sure that the cut really shortens this text, since the line above would also hold for
    // a cut that returned its input unchanged.
    EXPECT_LT(text->text().size(), huge.size());
    EXPECT_EQ(text->spokenText(), text->text());
}

TEST(PaintedTextRow, TheScreenReaderMeetsTheShownTextsAndPictures)
{
    // Comes before the host is made and asked for its interface, as Qt keeps an object's
    // accessible interface once it has been created.
    A11y::install();
    PaintedHost host({{.name = u"title"_s, .text = u"张晓明"_s},
                      {.name = u"gone"_s, .text = u"Hidden"_s, .hidden = true},
                      {.name = u"line"_s, .text = u"V0001"_s}});
    host.resize(300, 80);
    host.show();
    // The host must be laid out before the children are asked for their rectangles, or the
    // validity check below would have nothing to rest on.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.painted.shownTexts(u"title"_s), QStringList{u"张晓明"_s});
    EXPECT_TRUE(host.painted.shownTexts(u"gone"_s).isEmpty());

    // Qt owns the interface, so the test doesn't delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&host);
    ASSERT_TRUE(iface);
    QStringList names;
    QList<QAccessible::Role> roles;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        ASSERT_TRUE(child);
        names << child->text(QAccessible::Name);
        roles << child->role();
        EXPECT_TRUE(child->rect().isValid());
    }
    EXPECT_EQ(names, (QStringList{u"Square"_s, u"张晓明"_s, u"V0001"_s}))
        << "in the order made, the hidden one left out";
    EXPECT_EQ(roles,
              (QList<QAccessible::Role>{QAccessible::Graphic, QAccessible::StaticText, QAccessible::StaticText}));
}

} // namespace

namespace {

// A widget that places one text by hand: an ElidedLabel of one line, or the same text painted.
class PlacedHost : public QWidget
{
public:
    // Builds one of two variants. With paintIt false an ElidedLabel child does the work and item
    // stays null, so a caller may use item just for the painted variant. Both set the same font,
    // colour and rectangle, and take the size hint after the font, on which it depends.
    PlacedHost(const QString& text, const QRect& rect, bool paintIt)
    {
        QFont f;
        f.setPixelSize(13);
        if (!paintIt) {
            auto* label = new ElidedLabel(text, 1, this);
            label->setFont(f);
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, Qt::darkBlue);
            label->setPalette(pal);
            label->setGeometry(rect);
            hint = label->sizeHint();
            return;
        }
        item = painted.text(u"code"_s, text);
        item->setFont(f);
        item->setColor(Qt::darkBlue);
        // Asks for the cut of a one-line ElidedLabel, including the ellipsis after the first of
        // several lines. The plain setElided is the one tested above against QFontMetrics.
        item->setLabelElided(true);
        hint = item->sizeHint();
        // Shows the item at a fixed rectangle with no layout involved, as setGeometry does for the
        // label.
        PaintedTextRow::place(item, rect);
    }
    PaintedTextRow painted{this};
    PaintedText* item = nullptr;
    QSize hint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Both variants get the same white ground. In the label variant the row has no items, so
        // the paint call after this adds nothing and the child label draws itself on top.
        p.fillRect(rect(), Qt::white);
        painted.paint(p);
    }
};

} // namespace

TEST(PaintedTextRow, AHandPlacedTextIsCutAndPaintedAsAOneLineElidedLabel)
{
    struct Case
    {
        const char* what;
        QString text;
        int width;
    };
    const Case cases[] = {
        {"a text that fits", u"6901234567890"_s, 150},
        {"a text cut with an ellipsis", kLong, 150},
        {"the first of several lines, and the ellipsis that more follows", u"第一行 first\nsecond line"_s, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The widest case ends at 20 + 200 = 220 across and 6 + 19 = 25 down, so the rectangle
        // lies inside the 260 by 32 grab and anything painted outside it would show up in the
        // comparison.
        const QRect rect(20, 6, c.width, 19);
        PlacedHost label(c.text, rect, false);
        PlacedHost painted(c.text, rect, true);
        EXPECT_EQ(painted.hint, label.hint) << "it asks for what the label asks";
        EXPECT_TRUE(painted.item->isShown());
        EXPECT_EQ(painted.item->geometry(), rect);
        EXPECT_EQ(shot(painted, QSize(260, 32)), shot(label, QSize(260, 32)));
        // Fatal, because front() on an empty list in the next line would be undefined.
        ASSERT_EQ(painted.painted.spokenItems().size(), 1);
        EXPECT_EQ(painted.painted.spokenItems().front().rect, rect);

        PaintedTextRow::hide(painted.item);
        EXPECT_FALSE(painted.item->isShown());
        EXPECT_TRUE(painted.painted.spokenItems().isEmpty()) << "a hidden item is not heard";
    }
}

TEST(PaintedTextRow, AMinimumWidthKeepsATextWholeBesideOneThatGivesWay)
{
    // A price kept whole by its minimum width, beside a detail that takes the rest, on rows too
    // narrow and wide enough for both.
    QFont f;
    f.setPixelSize(13);
    const QString price = u"¥ 1,280.50"_s;
    // The same 2 pixels of slack over the text's advance that the elided text's size hint is
    // expected to have.
    const int whole = QFontMetrics(f).horizontalAdvance(price) + 2;
    for (const int width : {60, 140, 320}) {
        SCOPED_TRACE(width);
        QWidget labels;
        auto* labelRow = new QHBoxLayout(&labels);
        labelRow->setContentsMargins(0, 0, 0, 0);
        auto* label = new ElidedLabel(price, 1);
        label->setFont(f);
        // The Minimum policy treats the size hint as the least width but still lets the item grow.
        // What keeps it from growing here is the detail's stretch of 1 against its own 0, which
        // hands the spare width to the detail.
        label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        label->setMinimumWidth(whole);
        labelRow->addWidget(label);
        labelRow->addWidget(new QLabel(u"detail"_s), 1);
        labels.resize(width, 30);
        // Lays the row out at once, so the geometry can be read without showing the widget or
        // processing events.
        labelRow->activate();

        QWidget host;
        PaintedTextRow row(&host);
        auto* paintedRow = new QHBoxLayout(&host);
        paintedRow->setContentsMargins(0, 0, 0, 0);
        PaintedText* text = row.text(u"price"_s, price);
        text->setFont(f);
        text->setLabelElided(true);
        text->setSizePolicy({QSizePolicy::Minimum, QSizePolicy::Preferred});
        text->setMinimumWidth(whole);
        PaintedTextRow::show(text, paintedRow);
        paintedRow->addWidget(new QLabel(u"detail"_s), 1);
        host.resize(width, 30);
        paintedRow->activate();

        EXPECT_EQ(text->geometry(), label->geometry());
        EXPECT_EQ(text->geometry().width(), whole) << "neither cut nor widened";
    }
}
