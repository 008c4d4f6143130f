/*
 * Checks the member view at two levels: its static text and decision functions against tables of
 * input and expected output, and the built widget in a bare window. The widget tests take a sample
 * record from member(), override single fields, and pass it to Shown, which lays the view out at a
 * chosen width. They then look parts up by object name and count only those visible in that
 * window. Where a click should open a page or dialog, a NavHarness is set up first and its list of
 * page names tells what happened.
 */
#include "features/vip/vip_info_view.h"

#include "core/l10n/s.h"
#include "core/ui/nav/route_view.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A complete record with a masked number, a debt and a remark. Entries in extra are inserted last
// and replace the defaults, so a test names only the fields it is about; STATUS is absent unless
// given.
VipInfoModel member(std::initializer_list<JsonMap::Entry> extra = {})
{
    JsonMap m{{u"ID"_s, u"V1"_s},
              {u"NAME"_s, u"张三"_s},
              {u"SEX"_s, 1},
              {u"CODE"_s, u"C0001"_s},
              {u"CODEDISPLAY"_s, u"C00**"_s},
              {u"MOBILENO"_s, u"13800000001"_s},
              {u"MOBILENODISPLAY"_s, u"138****0001"_s},
              {u"DISCOUNTTYPENAME"_s, u"金卡"_s},
              {u"VIPFLAG"_s, u"常客"_s},
              {u"OWEMONEY"_s, 12.5},
              {u"REMARK"_s, u"喜欢安静"_s},
              {u"MONEY"_s, 88.8},
              {u"INTEGRAL"_s, 12.9},
              {u"COUPONNUM"_s, 3}};
    for (const auto& e : extra)
        m.insert(e.first, e.second);
    return VipInfoModel(m);
}

// The view alone in a window of the given width, laid out and settled.
struct Shown
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    VipInfoView* view = nullptr;
    // Adding the view to the layout makes the window its parent and owner, so view is valid as
    // long as the Shown object lives. The stretch takes the spare height; otherwise the view would
    // be pulled to the full 600 and its parts would move apart.
    Shown(const VipInfoModel& m, VipInfoViewOptions o, int width)
    {
        auto* layout = new QVBoxLayout(window.get());
        view = new VipInfoView(m, o);
        layout->addWidget(view);
        layout->addStretch(1);
        window->resize(width, 600);
        window->show();
        NavHarness::settle();
    }
    QLabel* label(const QString& name) const
    {
        // Several labels can carry one name, for instance one per arrangement, so hidden ones are
        // passed over. Null means that none is visible, not that none exists.
        for (QLabel* l : view->findChildren<QLabel*>(name))
            if (l->isVisibleTo(window.get()))
                return l;
        return nullptr;
    }
    // The index is the position of the figure: 0 is the balance, 1 the points and 2 the coupons.
    // Null again stands for no visible one.
    QAbstractButton* stat(int i) const
    {
        for (auto* b : view->findChildren<QAbstractButton*>(u"VipInfoView.stat."_s + QString::number(i)))
            if (b->isVisibleTo(window.get()))
                return b;
        return nullptr;
    }
    // Returns what a screen reader is told, not the painted text, which is why the tests compare
    // with full phrases.
    QStringList chips() const
    {
        QStringList out;
        for (QWidget* c : view->findChildren<QWidget*>(u"VipInfoView.chip"_s))
            if (c->isVisibleTo(window.get()))
                out << c->accessibleName();
        return out;
    }
    QToolButton* visibleButton(const QString& name) const
    {
        for (auto* b : view->findChildren<QToolButton*>(name))
            if (b->isVisibleTo(window.get()))
                return b;
        return nullptr;
    }
};

TEST(VipInfoViewText, MoneyIsTheSingleFloatHalfToEven)
{
    // 2.675 has no exact float; the nearest one is about 2.67499995, hence 2.67. 0.125 and 0.375
    // are exact ties and go to the even digit, 0.12 and 0.38. Null counts as zero, and text is
    // read up to its first character that is no number. 1e308 overflows a float, while the largest
    // qint64 stays finite and still gives the dash, so size alone is a reason too.
    const struct
    {
        Json value;
        const char* text;
    } cases[] = {{2.675, "2.67"},
                 {0.125, "0.12"},
                 {0.375, "0.38"},
                 {0.1, "0.10"},
                 {Json(), "0.00"},
                 {u"12.5abc"_s, "12.50"},
                 {-3.456, "-3.46"},
                 // a balance that is no amount is not shown as "Infinity" or 20 digits
                 {1e308, "\u2014"},
                 {u"Infinity"_s, "\u2014"},
                 {u"NaN"_s, "\u2014"},
                 {Json(qint64(9223372036854775807LL)), "\u2014"}};
    for (const auto& c : cases)
        EXPECT_EQ(VipInfoView::moneyText(c.value), QString::fromUtf8(c.text)) << c.value.encodeText().toStdString();
}

TEST(VipInfoViewText, PinyinRunsAndBlanks)
{
    // Each Chinese character becomes one syllable, and a blank is put between syllables and next
    // to Latin text: Amy张三 has none and gets two. Where the name already has white space, a tab
    // included, that is kept and no second blank is added.
    const struct
    {
        QString name;
        QString pinyin;
    } cases[] = {
        {u""_s, u""_s},
        {u"Amy张三"_s, u"Amy zhang san"_s},
        {u"张三 Amy"_s, u"zhang san Amy"_s}, // the blank of the name is the only one
        {u"Amy"_s, u"Amy"_s},
        {u"吕"_s, u"lu"_s}, // ü is read as u
        {u"張三"_s, u"zhang san"_s}, // traditional reads like simplified
        {u"李\t四"_s, u"li\tsi"_s},
        {u"王〇"_s, u"wang ling"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VipInfoView::pinyinOf(c.name), c.pinyin) << c.name.toStdString();
    // The second call comes from the cache and must not differ.
    EXPECT_EQ(VipInfoView::pinyinOf(u"Amy张三"_s), u"Amy zhang san"_s);
}

TEST(VipInfoViewText, SexAndDialNumber)
{
    LanguageScope english(S::Kind::En);
    // A missing value reads as 0 and the text 1 as the number. For 2 the short form is empty while
    // the long form says so in a word, so the two functions cannot stand in for each other.
    const struct
    {
        Json sex;
        const char* abbr;
        const char* text;
    } sexes[] = {{0, "Mr", "Mr"}, {1, "Ms", "Ms"}, {2, "", "Unknown"}, {Json(), "Mr", "Mr"}, {u"1"_s, "Ms", "Ms"}};
    for (const auto& c : sexes) {
        EXPECT_EQ(VipInfoView::sexAbbr(c.sex), QString::fromUtf8(c.abbr));
        EXPECT_EQ(VipInfoView::sexText(c.sex), QString::fromUtf8(c.text));
    }
    // Without raw, a number is dialled only if the display form is present and equal to it:
    // 138****0001 differs from 13800000001, so nothing is returned. A missing display counts as
    // masked. With raw the display is ignored, but an absent or empty number still gives nullopt.
    const struct
    {
        const char* name;
        JsonMap record;
        bool raw;
        std::optional<QString> dialled;
    } dials[] = {
        {"no number", {}, true, std::nullopt},
        {"empty number", {{u"MOBILENO"_s, u""_s}}, true, std::nullopt},
        {"masked", {{u"MOBILENO"_s, u"13800000001"_s}, {u"MOBILENODISPLAY"_s, u"138****0001"_s}}, false, std::nullopt},
        {"no display", {{u"MOBILENO"_s, u"13800000001"_s}}, false, std::nullopt},
        {"unmasked",
         {{u"MOBILENO"_s, u"13800000001"_s}, {u"MOBILENODISPLAY"_s, u"13800000001"_s}},
         false,
         u"13800000001"_s},
        {"raw masked",
         {{u"MOBILENO"_s, u"13800000001"_s}, {u"MOBILENODISPLAY"_s, u"138****0001"_s}},
         true,
         u"13800000001"_s},
    };
    for (const auto& c : dials)
        EXPECT_EQ(VipInfoView::dialNumber(VipInfoModel(c.record), c.raw), c.dialled) << c.name;
}

TEST(VipInfoViewText, FirstSetOptionDecidesThePresentation)
{
    using P = VipInfoView::Presentation;
    // Options may be set together, and the order of precedence settles it: detailed wins over
    // readOnly, the summary over the compact form, and the compact form over readOnly. With
    // nothing set the view is plain.
    const struct
    {
        VipInfoViewOptions options;
        P expected;
    } cases[] = {
        {{}, P::plain},
        {{.readOnly = true}, P::readOnly},
        {{.readOnly = true, .detailed = true}, P::detailed},
        {{.rechargeSummary = true, .rechargeCompact = true}, P::rechargeSummary},
        {{.readOnly = true, .rechargeCompact = true}, P::rechargeCompact},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VipInfoView::presentationOf(c.options), c.expected);
}

// Holds English for the whole of each test, because the expected labels, chips and tooltips below
// are English text. The member is built before the test body, so views created there already see
// it.
class VipInfoViewTest : public ::testing::Test
{
protected:
    LanguageScope english{S::Kind::En};
};

TEST_F(VipInfoViewTest, FiguresShowMoneyAndWholePoints)
{
    // Both values are negative or fractional on purpose. Points and coupons are cut toward zero,
    // not rounded down: -3.5 shows -3 where a floor would give -4, and 2.7 shows 2.
    Shown shown(member({{u"INTEGRAL"_s, -3.5}, {u"COUPONNUM"_s, 2.7}}), {.detailed = true}, 900);
    ASSERT_NE(shown.stat(0), nullptr);
    EXPECT_EQ(shown.stat(0)->text(), u"88.80"_s);
    EXPECT_EQ(shown.stat(1)->text(), u"-3"_s);
    EXPECT_EQ(shown.stat(2)->text(), u"2"_s);
    Shown points(member(), {}, 900);
    EXPECT_EQ(points.stat(1)->text(), u"12"_s);
    EXPECT_TRUE(points.stat(0)->accessibleName().startsWith(u"Current balance\n"_s));
}

TEST_F(VipInfoViewTest, ChipsFollowThePresentationAndTheLostCard)
{
    // STATUS 2 is the blocked card and 1 is not. The spoken label is split into lines so that the
    // word must stand as a line of its own, not merely occur inside another one.
    Shown detailed(member({{u"STATUS"_s, 2}}), {.detailed = true}, 900);
    EXPECT_TRUE(detailed.chips().contains(u"Outstanding balance, 12.5 yuan"_s))
        << detailed.chips().join(u'|').toStdString();
    EXPECT_TRUE(detailed.chips().contains(u"Blocked"_s));
    EXPECT_TRUE(detailed.view->spokenLabel().split(u'\n').contains(u"Blocked"_s));

    Shown plain(member({{u"STATUS"_s, 1}}), {}, 900);
    EXPECT_FALSE(plain.chips().contains(u"Blocked"_s));
    EXPECT_FALSE(plain.view->spokenLabel().split(u'\n').contains(u"Blocked"_s));
    for (const QString& c : plain.chips())
        EXPECT_FALSE(c.startsWith(u"Outstanding"_s)) << "owed money is for the cashier only";
}

TEST_F(VipInfoViewTest, ReadOnlyShowsRawNumbersHidesRemarkAndFiguresAreInert)
{
    // Gives the figures a navigator to push onto. The list of names starts with Home alone, so a
    // size of 1 after the click proves that nothing opened.
    NavHarness nav(QSize(900, 700));
    nav.setRoot(u"Home"_s);
    Shown ro(member(), {.readOnly = true}, 900);
    EXPECT_EQ(ro.label(u"VipInfoView.number"_s)->text(), u"No. C0001"_s);
    EXPECT_EQ(ro.label(u"VipInfoView.phone"_s)->text(), u"Phone: 13800000001"_s);
    EXPECT_EQ(ro.label(u"VipInfoView.remark"_s), nullptr);
    QTest::mouseClick(ro.stat(0), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(nav.names().size(), 1) << "a read-only figure opened a page";

    Shown plain(member(), {}, 900);
    EXPECT_EQ(plain.label(u"VipInfoView.phone"_s)->text(), u"Phone: 138****0001"_s);
    ASSERT_NE(plain.label(u"VipInfoView.remark"_s), nullptr);
    // The counterpart to the read-only click: the same figure on a plain view does open a page,
    // which shows that the earlier silence came from the option and not from a click that missed.
    QTest::mouseClick(plain.stat(0), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(nav.names().value(nav.names().size() - 1), u"VipInfoDetailMoneyPage"_s);
}

TEST_F(VipInfoViewTest, CallDialsOnlyAnUnmaskedOrRawNumber)
{
    // The presentation decides whether the mask counts. Read-only dials the stored number although
    // the display is masked, in line with the raw number it shows; the detailed and compact forms
    // refuse it.
    const struct
    {
        const char* name;
        const char* display;
        VipInfoViewOptions options;
        bool dials;
    } cases[] = {
        {"masked", "138****0001", {.detailed = true}, false},
        {"unmasked", "13800000001", {.detailed = true}, true},
        {"read-only masked", "138****0001", {.readOnly = true}, true},
        {"compact masked", "138****0001", {.rechargeCompact = true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavHarness nav(QSize(900, 700));
        nav.setRoot(u"Home"_s);
        Shown shown(member({{u"MOBILENODISPLAY"_s, QString::fromUtf8(c.display)}}), c.options, 900);
        QToolButton* call = shown.visibleButton(u"VipInfoView.call"_s);
        ASSERT_NE(call, nullptr);
        // The button stays enabled for a masked number too. The decision is made on the click, so
        // a disabled state cannot be used to tell the cases apart.
        EXPECT_TRUE(call->isEnabled());
        call->click();
        NavHarness::settle();
        const QString top = nav.names().value(nav.names().size() - 1);
        EXPECT_EQ(top == u"AlertButtonsDialog"_s, c.dials) << top.toStdString();
        if (c.dials) {
            bool shownNumber = false;
            // The dialog must show the stored number in full. In the read-only case this is what
            // tells it from the masked display.
            for (QLabel* l : nav.navigator->top()->view()->findChildren<QLabel*>())
                shownNumber = shownNumber || l->text() == u"13800000001"_s;
            EXPECT_TRUE(shownNumber);
            // Dismisses the dialog before this round's view and harness are destroyed.
            QTest::keyClick(nav.navigator->top()->view(), Qt::Key_Escape);
            NavHarness::settle();
        }
    }
}

TEST_F(VipInfoViewTest, CompactFormCollapsesBelow840)
{
    // 839 is the last collapsed width and 840, used further down, the first open one, so the pair
    // pins the limit exactly. Collapsed, the pinyin, the remark and the card type are hidden while
    // the phone number stays.
    Shown narrow(member(), {.rechargeCompact = true}, 839);
    QToolButton* toggle = narrow.visibleButton(u"VipInfoView.moreInfo"_s);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->toolTip(), u"More details"_s);
    EXPECT_EQ(narrow.label(u"VipInfoView.pinyin"_s), nullptr);
    EXPECT_EQ(narrow.label(u"VipInfoView.remark"_s), nullptr);
    EXPECT_TRUE(narrow.chips().filter(u"金卡"_s).isEmpty());
    ASSERT_NE(narrow.label(u"VipInfoView.phone"_s), nullptr);
    toggle->click();
    NavHarness::settle();
    EXPECT_TRUE(narrow.view->isExpanded());
    ASSERT_NE(narrow.label(u"VipInfoView.pinyin"_s), nullptr);
    EXPECT_EQ(narrow.label(u"VipInfoView.pinyin"_s)->text(), u"zhang san  Ms"_s);
    // Looked up again instead of using toggle, so the check does not depend on the same button
    // surviving the change of layout.
    EXPECT_EQ(narrow.visibleButton(u"VipInfoView.moreInfo"_s)->toolTip(), u"Hide details"_s);
    // A reload keeps the lines open.
    narrow.view->setModel(member({{u"NAME"_s, u"李四"_s}}));
    NavHarness::settle();
    EXPECT_TRUE(narrow.view->isExpanded());
    EXPECT_EQ(narrow.label(u"VipInfoView.pinyin"_s)->text(), u"li si  Ms"_s);

    Shown wide(member(), {.rechargeCompact = true}, 840);
    // From 840 there is nothing to unfold: the toggle is gone and the lines it would reveal are
    // visible without a click.
    EXPECT_EQ(wide.visibleButton(u"VipInfoView.moreInfo"_s), nullptr);
    EXPECT_NE(wide.label(u"VipInfoView.pinyin"_s), nullptr);
    EXPECT_NE(wide.label(u"VipInfoView.remark"_s), nullptr);
    EXPECT_FALSE(wide.chips().filter(u"金卡"_s).isEmpty());
}

TEST_F(VipInfoViewTest, DetailedSplitsAt840AndKeysItsCards)
{
    LookScope modern(UiStyle::modern);
    Shown side(member(), {.detailed = true}, 900);
    QWidget* block = side.view->findChild<QWidget*>(u"VipInfoView.memberInfo"_s);
    QWidget* figures = side.view->findChild<QWidget*>(u"VipInfoView.figures"_s);
    ASSERT_TRUE(block && figures);
    // geometry() is relative to the parent widget, so comparing the two edges holds only while
    // both blocks share a coordinate origin. Putting one into a card of its own would need mapped
    // positions here.
    EXPECT_LT(block->geometry().right(), figures->geometry().left()) << "side by side from 840";
    EXPECT_NE(side.view->findChild<QWidget*>(u"VipInfoView.detailAsset.0"_s), nullptr);

    // The top-up chooser splits earlier, and its keyed card holds the member block.
    Shown summary(member(), {.rechargeSummary = true}, 700);
    // Here the member block lies inside the card, so its own geometry would be relative to that
    // card. The card is therefore what gets compared with the figures.
    QWidget* summaryCard = summary.view->findChild<QWidget*>(u"VipInfoView.rechargeSummaryCard"_s);
    ASSERT_NE(summaryCard, nullptr);
    EXPECT_NE(summaryCard->findChild<QWidget*>(u"VipInfoView.memberInfo"_s), nullptr);
    EXPECT_LT(summaryCard->geometry().right(),
              summary.view->findChild<QWidget*>(u"VipInfoView.figures"_s)->geometry().left());
    EXPECT_NE(summary.view->findChild<QWidget*>(u"VipInfoView.rechargeAsset.0"_s), nullptr);

    // At 800 the detailed form is stacked, although the summary was already split at 700: the two
    // presentations have separate limits. Both pointers are fetched again because the earlier ones
    // belong to the first window.
    Shown stacked(member(), {.detailed = true}, 800);
    block = stacked.view->findChild<QWidget*>(u"VipInfoView.memberInfo"_s);
    figures = stacked.view->findChild<QWidget*>(u"VipInfoView.figures"_s);
    EXPECT_LE(block->geometry().bottom(), figures->geometry().top());
}

TEST_F(VipInfoViewTest, Shots)
{
    // An unset variable and an empty one both skip the test. Otherwise six forms, three languages
    // and two styles make 36 pictures.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS is set";
    const struct
    {
        const char* name;
        VipInfoViewOptions options;
        int width;
    } forms[] = {{"detailed", {.detailed = true}, 1000},      {"detailed_narrow", {.detailed = true}, 600},
                 {"summary", {.rechargeSummary = true}, 800}, {"compact", {.rechargeCompact = true}, 700},
                 {"readonly", {.readOnly = true}, 800},       {"plain", {}, 800}};
    const struct
    {
        S::Kind kind;
        const char* tag;
    } langs[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zht"}, {S::Kind::En, "en"}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        // Style and language are in force before the view is constructed, so it is built with them
        // and need not react to a change.
        LookScope look(style);
        for (const auto& l : langs) {
            LanguageScope lang(l.kind);
            for (const auto& f : forms) {
                Shown shown(member({{u"STATUS"_s, 2}}), f.options, f.width);
                // Fits the height to the content. The 600 set by Shown would cut off a taller form
                // or leave an empty area below a short one.
                shown.window->resize(f.width, shown.window->sizeHint().height());
                NavHarness::settle();
                EXPECT_TRUE(saveShot(shown.window->grab(),
                                     QString::fromUtf8("vip_info_view_%1_%2_%3")
                                         .arg(QString::fromUtf8(f.name), QString::fromUtf8(l.tag),
                                              style == UiStyle::classic ? u"classic"_s : u"modern"_s)));
            }
        }
    }
}

} // namespace
