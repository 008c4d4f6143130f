/*
 * Exercises the member list cell first as text, then as a live widget. The early tests feed small
 * records to static helpers and compare the strings for source, badges, quick values, brand
 * figures and spoken labels. The later ones lay out real cells under a chosen look and language,
 * then read back labels, painted items, layouts, pixels and accessible parts. Look, language, text
 * scale and style sheet reach beyond a single cell, so each is set before the cell is built.
 */
#include "features/vip/vip_list_cell.h"

#include "core/model/j.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "features/vip/vip_info_money.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Builds a record from four identity fields plus whatever a case adds, so a case lists just the
// keys its result depends on. The ID V9 reappears in looked-up object names such as
// vip-account-balance-V9 and vip-list-select-V9, so changing it here means changing those too.
VipInfoModel member(std::initializer_list<JsonMap::Entry> extra)
{
    JsonMap m{{u"ID"_s, u"V9"_s},
              {u"NAME"_s, u"张晓明"_s},
              {u"MOBILENODISPLAY"_s, u"138****0001"_s},
              {u"CODE"_s, u"V0001"_s}};
    for (const auto& e : extra)
        m.insert(e.first, e.second);
    return VipInfoModel(m);
}

qint64 localMs(int y, int m, int d, int h = 0)
{
    // The time is taken as local, so the expected dates hold in whichever time zone the tests run.
    // An hour of 23 or 0 sits at the edge of a day, where reading the value as UTC would give a
    // neighbouring date in many zones.
    return QDateTime(QDate(y, m, d), QTime(h, 0)).toMSecsSinceEpoch();
}

// What the row shows under a name: its labels, and what it paints itself.
QStringList visibleTexts(const VipListCell* w, const QString& name)
{
    // Child labels come first and painted texts after them, and callers compare the whole list, so
    // a text that is both a label and painted would show up twice. A label counts unless it, or a
    // parent below the cell, is hidden.
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>(name))
        if (l->isVisibleTo(w))
            out << l->text();
    return out + w->painted().shownTexts(name);
}

// A cell laid out at a given width, so the compact rule has run.
std::unique_ptr<VipListCell> shown(VipInfoModel m, VipListCellOptions o, int width = 700)
{
    auto cell = std::make_unique<VipListCell>(std::move(m), std::move(o));
    // The height comes from the size hint before the width is applied, and a case that needs
    // another width afterwards resizes the cell itself. Events are then processed so that the
    // pending resize and layout work is done before anything is measured.
    cell->resize(width, cell->sizeHint().height());
    cell->show();
    QCoreApplication::processEvents();
    return cell;
}

} // namespace

TEST(VipListCell, SourceAndWholeUnitBadges)
{
    struct Case
    {
        const char* name;
        VipInfoModel m;
        QString source;
        QStringList badges;
    };
    LanguageScope language(S::Kind::Zh);
    // The source turns on whether OPENID holds a value at all: a missing key and null mean added
    // by hand, while an empty string already means WeChat. Badges look at whole units, so 0.5 yuan
    // and 0.4 points give none, yet a balance of -3 sent as text does. The badge order is fixed
    // and does not follow the order of the record's keys.
    const Case cases[] = {
        {"no OPENID key", member({}), u"手工添加"_s, {}},
        {"a null OPENID is none", member({{u"OPENID"_s, nullptr}}), u"手工添加"_s, {}},
        {"an empty OPENID is still WeChat", member({{u"OPENID"_s, u""_s}}), u"微信会员"_s, {}},
        {"half a yuan and 0.4 points give no badge",
         member({{u"MONEY"_s, 0.5}, {u"INTEGRAL"_s, 0.4}, {u"OPENID"_s, u"o1"_s}}),
         u"微信会员"_s,
         {}},
        {"points, balance, lost card, in that order",
         member({{u"STATUS"_s, 2}, {u"MONEY"_s, u"-3"_s}, {u"INTEGRAL"_s, 12}}),
         u"手工添加"_s,
         {u"积分"_s, u"余额"_s, u"挂失"_s}},
        {"status as text", member({{u"STATUS"_s, u"2"_s}}), u"手工添加"_s, {u"挂失"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VipListCell::localizedSourceText(c.m), c.source);
        EXPECT_EQ(VipListCell::localizedBadges(c.m), c.badges);
    }
}

TEST(VipListCell, QuickValuesPerChip)
{
    // Each chip reads its own field: 0 the birth date, 1 the debt, 2 the last visit time, 3 the
    // pay count. The birth date is set at 23:00 to show that the hour does not push the day
    // forward.
    const VipInfoModel m = member({{u"BIRTHDATE"_s, localMs(1990, 3, 9, 23)},
                                   {u"LASTTIME"_s, localMs(2026, 11, 30)},
                                   {u"OWEMONEY"_s, 1234567.89},
                                   {u"PAYCOUNT"_s, u"17.9"_s}});
    // A pay count of 17.9 is cut to 17, not rounded to 18. An index outside 0 to 3 gives no value
    // at all, which differs from the empty string that a known chip gives when its date is
    // missing.
    const std::pair<int, std::optional<QString>> cases[] = {
        {0, u"1990-03-09"_s}, {1, u"1234567.88"_s}, {2, u"2026-11-30"_s},
        {3, u"17"_s},         {-1, std::nullopt},   {4, std::nullopt},
    };
    for (const auto& [index, value] : cases)
        EXPECT_EQ(VipListCell::quickValue(m, index), value) << index;
    EXPECT_EQ(VipListCell::quickValue(member({}), 0), u""_s) << "no birth date: an empty value, not none";
}

TEST(VipListCell, MoneyTextRoundsThroughSinglePrecision)
{
    // The expected texts follow from converting to float before formatting to two decimals. Near
    // 1.2 million a float moves in steps of 0.125, so 1234567.89 becomes 1234567.875 and prints as
    // .88. 2.675 becomes slightly less than itself and prints 2.67. 0.125 and 0.375 are exact ties
    // and go to the even digit, 0.12 and 0.38. Null counts as zero.
    const std::pair<Json, QString> cases[] = {
        {Json(2.675), u"2.67"_s},
        {Json(0.1), u"0.10"_s},
        {Json(0.125), u"0.12"_s},
        {Json(0.375), u"0.38"_s},
        {Json(), u"0.00"_s},
        {Json(u"12.5"_s), u"12.50"_s},
        {Json(1234567.89), u"1234567.88"_s},
        {Json(-25.5), u"-25.50"_s},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(VipInfoView::moneyText(value), text) << value.encodeText().toStdString();
}

TEST(VipListCell, DateTextOfServerValues)
{
    // Null gives an empty text, not a date at the epoch. Milliseconds are accepted both as a
    // number and as a string of digits, and either way the local calendar day is what remains.
    EXPECT_EQ(vipDateStr(Json()), u""_s);
    EXPECT_EQ(vipDateStr(Json(localMs(2024, 1, 5, 8))), u"2024-01-05"_s);
    EXPECT_EQ(vipDateStr(Json(QString::number(localMs(2024, 12, 31, 23)))), u"2024-12-31"_s);
}

TEST(VipListCell, BrandNumbersKeepTheValueAsItCame)
{
    struct Case
    {
        Json value;
        bool money;
        std::optional<QString> text;
    };
    // Numbers and numeric text are formatted, with two decimals when money is set and without
    // trailing zeros otherwise, so 12.0 gives 12. Text is trimmed first: " 12.5 " becomes 12.50,
    // and a blank one counts as no value, like null or a boolean. Other text such as abc passes
    // through unchanged.
    const Case cases[] = {
        {Json(1234567.89), true, u"1234567.89"_s},
        {Json(0), true, u"0.00"_s},
        {Json(u" 12.5 "_s), true, u"12.50"_s},
        {Json(u"abc"_s), true, u"abc"_s},
        {Json(u"  "_s), true, std::nullopt},
        {Json(), true, std::nullopt},
        {Json(true), false, std::nullopt},
        {Json(1280), false, u"1280"_s},
        {Json(12.0), false, u"12"_s},
        {Json(0.25), false, u"0.25"_s},
        // No figure stands for these: the dash, never the raw value.
        {Json(u"NaN"_s), false, u"\u2014"_s},
        {Json(std::numeric_limits<qint64>::max()), false, u"\u2014"_s},
        {Json(u"Infinity"_s), true, u"\u2014"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VipListCell::brandNumberText(c.value, c.money), c.text) << c.value.encodeText().toStdString();
    // The card uses the same chip indexes as the row but formats without the float step, so the
    // debt stays at .89. A pay count of 41.7 is cut to 41, a text that is no number is kept, and a
    // missing one gives no value.
    const VipInfoModel m = member({{u"OWEMONEY"_s, 1234567.89}, {u"PAYCOUNT"_s, u"x"_s}});
    EXPECT_EQ(VipListCell::brandQuickValue(m, 1), u"1234567.89"_s) << "no single-precision step on the card";
    EXPECT_EQ(VipListCell::brandQuickValue(m, 3), u"x"_s);
    EXPECT_EQ(VipListCell::brandQuickValue(member({{u"PAYCOUNT"_s, 41.7}}), 3), u"41"_s);
    EXPECT_EQ(VipListCell::brandQuickValue(member({}), 3), std::nullopt);
    // The yuan sign belongs to figures only: zero becomes ¥ 0.00, while n/a stays bare. A missing
    // balance gives no text, so zero and absent remain distinguishable.
    EXPECT_EQ(VipListCell::brandBalanceText(member({{u"MONEY"_s, 0}})), u"¥ 0.00"_s);
    EXPECT_EQ(VipListCell::brandBalanceText(member({{u"MONEY"_s, u"n/a"_s}})), u"n/a"_s);
    EXPECT_EQ(VipListCell::brandBalanceText(member({})), std::nullopt);
}

TEST(VipListCell, ScreenReaderLabels)
{
    LanguageScope language(S::Kind::En);
    struct Case
    {
        const char* name;
        VipInfoModel m;
        int quick;
        bool choose;
        QString label;
    };
    // The standard label joins name, phone and code, then any whole balance and points, the
    // source, the blocked state, the chosen chip with its value, and the choice state last.
    // Balance is spoken before points, the reverse of the badge order. A chip without a date still
    // leaves its title and colon, so the expected string ends in a space.
    const Case cases[] = {
        {"plain member", member({}), -1, false, u"张晓明, 138****0001, V0001, Manually added"_s},
        {"balance and points spoken",
         member({{u"MONEY"_s, 12.5}, {u"INTEGRAL"_s, 30}, {u"OPENID"_s, u""_s}, {u"STATUS"_s, 2}}), -1, false,
         u"张晓明, 138****0001, V0001, Balance 12.5 yuan, Points 30, WeChat member, Blocked"_s},
        {"missing birth date keeps the chip and colon", member({}), 0, false,
         u"张晓明, 138****0001, V0001, Manually added, Birthday in 30 days: "_s},
        {"choose mode ends with its state", member({{u"isChoose"_s, true}}), 1, true,
         u"张晓明, 138****0001, V0001, Manually added, Outstanding debt: 0.00, Selected"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VipListCell::standardLabel(c.m, c.quick, c.choose), c.label);
    }
    // The brand label differs from the standard one in three ways: phone and code are joined by a
    // dot, a zero balance is spoken, and a chosen chip takes the place of the source.
    EXPECT_EQ(VipListCell::brandLabel(member({{u"MONEY"_s, 0}}), -1),
              u"张晓明, 138****0001 · V0001, Manually added, Balance 0.00"_s);
    EXPECT_EQ(VipListCell::brandLabel(member({{u"OWEMONEY"_s, 5}}), 1),
              u"张晓明, 138****0001 · V0001, Outstanding debt: 5.00"_s);
}

TEST(VipListCell, TheStandardRowShowsSourceBadgesOrTheQuickValue)
{
    LanguageScope language(S::Kind::Zh);
    LookScope look(UiStyle::classic);
    struct Case
    {
        const char* name;
        VipInfoModel m;
        VipListCellOptions o;
        int width;
        QStringList source, quick, badges;
    };
    // The record has a debt, a balance and an OPENID, so every part has something it could show.
    // An empty list in a case below therefore comes from the options, not from missing data.
    const VipInfoModel rich = member({{u"OWEMONEY"_s, 1234567.89}, {u"MONEY"_s, 8}, {u"OPENID"_s, u"o"_s}});
    const Case cases[] = {
        {"wide row: source at the end, badges under the name", rich, {}, 700, {u"微信会员"_s}, {}, {u"余额"_s}},
        {"compact row: source under the name", rich, {}, 400, {u"微信会员"_s}, {}, {u"余额"_s}},
        {"debt chip: the value, no source or badges", rich, {.quickIndex = 1}, 700, {}, {u"1234567.88"_s}, {}},
        {"choose mode: none of them", rich, {.quickIndex = 1, .chooseMode = true}, 700, {}, {}, {}},
        {"brand asked in the classic look: still the row",
         rich,
         {.brand = true},
         700,
         {u"微信会员"_s},
         {},
         {u"余额"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = shown(c.m, c.o, c.width);
        EXPECT_FALSE(cell->isBrandCard());
        // The source has one place under the name and another at the end of the row. Adding both
        // lists lets a case ignore which one is used, yet still fails if the text appears in both
        // at once. The quick value is gathered the same way.
        QStringList source =
            visibleTexts(cell.get(), u"vipCellSource"_s) + visibleTexts(cell.get(), u"vipCellTrailingSource"_s);
        QStringList quick =
            visibleTexts(cell.get(), u"vipCellQuick"_s) + visibleTexts(cell.get(), u"vipCellTrailingQuick"_s);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(quick, c.quick);
        EXPECT_EQ(visibleTexts(cell.get(), u"vipCellBadge"_s), c.badges);
        // The check box must exist in choose mode and be absent otherwise; a hidden one would
        // still be found and fail the test.
        EXPECT_EQ(cell->findChild<QCheckBox*>() != nullptr, c.o.chooseMode);
        // The colour is read from the palette because the quick value is a real label, while the
        // source and badges are painted by the cell.
        for (QLabel* l : cell->findChildren<QLabel*>(u"vipCellTrailingQuick"_s))
            EXPECT_EQ(l->palette().color(QPalette::WindowText), AppTheme::of(cell.get()).scheme.primary)
                << "the quick value is emphasised";
    }
}

TEST(VipListCell, TheSourceStandsAtTheEndOfWideRowsAndUnderTheNameOfCompactOnes)
{
    LanguageScope language(S::Kind::Zh);
    LookScope look(UiStyle::classic);
    auto row = shown(member({{u"MONEY"_s, 8}}), {}, 700);
    // An item that is missing or not shown yields an empty rectangle, so isValid() below answers
    // whether the item is on screen.
    const auto at = [&](const QString& name) {
        const PaintedItem* item = row->painted().find(name);
        return item && item->isShown() ? item->geometry() : QRect();
    };
    const QRect title = at(u"vipCellTitle"_s);
    ASSERT_TRUE(title.isValid());
    EXPECT_FALSE(at(u"vipCellSource"_s).isValid());
    const QRect end = at(u"vipCellTrailingSource"_s);
    EXPECT_GE(end.left(), title.right()) << "beside the identity";
    // QRect::right() is the last pixel inside the rectangle, hence the minus one. With a right
    // margin of 16, for example, the source in a 700 pixel row would end at pixel 683.
    EXPECT_EQ(end.right(), row->width() - 1 - PageLayout::marginsOf(PageLayout::Inset::row).right());

    // Going narrow, wide and narrow again crosses the limit in both directions, so the checks
    // below also cover a row that had already moved its source once. Events are processed at each
    // width so that every change is laid out.
    for (int width : {400, 700, 400}) {
        row->resize(width, row->height());
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(at(u"vipCellTrailingSource"_s).isValid()) << "the end gives its source back";
    const QRect under = at(u"vipCellSource"_s);
    const QRect contact = at(u"vipCellContact"_s);
    EXPECT_EQ(under.left(), title.left());
    EXPECT_GT(under.top(), contact.bottom()) << "after the contact line, before the chips";
    EXPECT_LT(under.bottom(), row->painted().find(u"vipCellBadge"_s)->geometry().top());
}

TEST(VipListCell, TheBrandCardShowsTheValueAsItCameAndTheBalanceBlock)
{
    LanguageScope language(S::Kind::Zh);
    LookScope look(UiStyle::modern);
    // The debt is the same figure the classic row shows as 1234567.88, so this catches the card
    // falling back to the row's rounding.
    auto debt = shown(member({{u"OWEMONEY"_s, 1234567.89}}), {.quickIndex = 1, .brand = true}, 700);
    ASSERT_TRUE(debt->isBrandCard());
    EXPECT_EQ(visibleTexts(debt.get(), u"vipCellQuick"_s), QStringList{u"1234567.89"_s});
    EXPECT_EQ(debt->findChild<QLayout*>(u"vip-account-balance-V9"_s), nullptr) << "no balance with a quick value";

    // The expected colour is held as a pointer to a ColorScheme member and looked up in the card's
    // own theme when compared, so the table does not depend on the colour values of the look.
    struct Case
    {
        Json money;
        QString shownText;
        QColor ColorScheme::*role;
    };
    // Zero is neutral, a negative balance takes the error colour and a positive one the primary
    // colour. Text that is no number has no sign to judge and takes the primary colour as well.
    const Case cases[] = {
        {Json(0), u"¥ 0.00"_s, &ColorScheme::onSurface},
        {Json(-25.5), u"¥ -25.50"_s, &ColorScheme::error},
        {Json(520.5), u"¥ 520.50"_s, &ColorScheme::primary},
        {Json(u"n/a"_s), u"n/a"_s, &ColorScheme::primary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownText.toStdString());
        auto card = shown(member({{u"MONEY"_s, c.money}}), {.brand = true}, 700);
        QLayout* block = card->findChild<QLayout*>(u"vip-account-balance-V9"_s);
        ASSERT_TRUE(block);
        const PaintedText* value = card->painted().findText(u"vipCellBalance"_s);
        ASSERT_TRUE(value);
        EXPECT_TRUE(block->geometry().contains(value->geometry())) << "the figure stands in the balance block";
        EXPECT_EQ(value->text(), c.shownText);
        EXPECT_EQ(value->color(), AppTheme::of(card.get()).scheme.*c.role);
    }
    // On the card even zero gets a balance badge with its figure, unlike the row's rule, where
    // half a yuan gives none.
    auto zero = shown(member({{u"MONEY"_s, 0}}), {.brand = true}, 700);
    EXPECT_EQ(visibleTexts(zero.get(), u"vipCellBadge"_s), QStringList{u"余额 0.00"_s}) << "a zero balance is an item";

    // Choose mode wins over the brand option even in the modern look, where the card would
    // otherwise be used.
    auto choose = shown(member({{u"MONEY"_s, 3}}), {.chooseMode = true, .brand = true}, 700);
    EXPECT_FALSE(choose->isBrandCard()) << "multiple choice always uses the row";
}

TEST(VipListCell, TheBalanceBlockMovesUnderTheDetailsOnNarrowCardsAndLargeText)
{
    LookScope look(UiStyle::modern);
    struct Case
    {
        const char* name;
        int width;
        double scale;
        bool beside;
    };
    // Width and text scale are varied separately, because either is enough to move the block: 280
    // pixels at normal size, or 700 pixels with text at 1.3.
    const Case cases[] = {
        {"wide card", 700, 1.0, true},
        {"narrow card", 280, 1.0, false},
        {"large text on a wide card", 700, 1.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scale is not a property of the cell but a global setting, so it has to be in place
        // before the cell is built and measured.
        UiText::setScale(c.scale);
        auto card = shown(member({{u"MONEY"_s, 10}}), {.brand = true}, c.width);
        card->resize(c.width + 1, card->height()); // a resize after showing applies the rule
        QCoreApplication::processEvents();
        QLayout* block = card->findChild<QLayout*>(u"vip-account-balance-V9"_s);
        const PaintedItem* title = card->painted().find(u"vipCellTitle"_s);
        ASSERT_TRUE(block && title);
        // The two arrangements are told apart by vertical overlap. Beside the details, the block
        // starts above the bottom edge of the title; moved under them, it starts at or below that
        // edge.
        const int blockTop = block->geometry().top();
        const int titleBottom = title->geometry().top() + title->geometry().height();
        EXPECT_EQ(blockTop < titleBottom, c.beside);
        // Puts the normal scale back so that the next case and later tests do not measure with
        // enlarged text.
        UiText::setScale(1.0);
    }
}

TEST(VipListCell, TheScreenReaderHearsTheBrandCardAndEachPartItPaints)
{
    A11y::install();
    LanguageScope language(S::Kind::En);
    LookScope look(UiStyle::modern);
    const VipInfoModel m = member({{u"MONEY"_s, 520.5}, {u"INTEGRAL"_s, 1280}, {u"STATUS"_s, 2}});
    // In a window of its own, as in a list: a window is named by the page it shows.
    QWidget window;
    // The layout makes the window the card's parent, so the card is destroyed with the window at
    // the end of the test and needs no delete of its own.
    auto* card = new VipListCell(m, {.onTap = [] {}, .brand = true});
    (new QVBoxLayout(&window))->addWidget(card);
    window.resize(700, 160);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(card->isBrandCard());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(card);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    // The name must equal brandLabel with no chip chosen, which ties the strings checked in the
    // label test to what a screen reader actually gets.
    EXPECT_EQ(iface->text(QAccessible::Name), VipListCell::brandLabel(m, -1));
    EXPECT_EQ(iface->text(QAccessible::Description), QString());
    QStringList parts;
    // Painted parts are accessible children without a QObject behind them, which is how they are
    // told from real widgets here. Each must lie inside the card's own rectangle, since a reader
    // uses these rectangles to place its highlight.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        ASSERT_TRUE(child);
        if (child->object())
            continue; // a widget of the card, which speaks for itself
        parts << child->text(QAccessible::Name);
        EXPECT_TRUE(iface->rect().contains(child->rect())) << parts.last().toStdString();
    }
    EXPECT_EQ(parts,
              (QStringList{u"Member avatar"_s, u"张晓明"_s, u"138****0001 · V0001"_s, u"Manually added"_s,
                           u"Points 1280"_s, u"Balance 520.50"_s, u"Blocked"_s, u"Account balance"_s, u"¥ 520.50"_s}))
        << "the parts it paints, in reading order";
}

TEST(VipListCell, TapsAndTogglesRunTheCallback)
{
    int taps = 0;
    VipInfoModel m = member({{u"isChoose"_s, false}});
    // A click and the Return key must each run the callback once, which makes the count 2.
    auto row = shown(m, {.onTap = [&] { ++taps; }});
    QTest::mouseClick(row.get(), Qt::LeftButton);
    row->setFocus();
    QTest::keyClick(row.get(), Qt::Key_Return);
    EXPECT_EQ(taps, 2);

    // Clicking the box has to reach the same onTap as the row. The callback sets isChoose in the
    // record, and refreshChoice() is then called so that the box and the spoken state follow it.
    auto choose = shown(m, {.chooseMode = true, .onTap = [&] {
                                ++taps;
                                m.values().insert(u"isChoose"_s, true);
                            }});
    auto* box = choose->findChild<QCheckBox*>(u"vip-list-select-V9"_s);
    ASSERT_TRUE(box);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(taps, 3);
    choose->refreshChoice();
    EXPECT_TRUE(box->isChecked()) << "the box shows the record's tick";
    EXPECT_TRUE(choose->accessibleName().endsWith(u"已选中"_s));
}

TEST(VipListCell, Screenshots)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    const VipInfoModel m =
        member({{u"MONEY"_s, 520.5}, {u"INTEGRAL"_s, 1280}, {u"OPENID"_s, u"o"_s}, {u"STATUS"_s, 2}});
    // Two looks times three languages give six pictures. The host and its cells are created inside
    // both scopes, so they are built with the look and language that the picture's name states.
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            QWidget host;
            auto* column = new QVBoxLayout(&host);
            // Each picture stacks a brand cell, a quick value and a choice. In the classic look
            // the brand option still gives the plain row.
            column->addWidget(new VipListCell(m, {.brand = true}));
            column->addWidget(new VipListCell(m, {.quickIndex = 1}));
            column->addWidget(new VipListCell(m, {.chooseMode = true}));
            host.resize(640, 320);
            host.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(saveShot(host.grab(),
                                 u"vip_list_cell_"_s + QString::fromLatin1(lookName(style)) + u"_"_s
                                     + QString::number(int(kind))));
        }
    }
}

TEST(VipListCell, TheBalanceRuleDrawsAsTheDividerFrameItStandsFor)
{
    LookScope look(UiStyle::modern);
    // Keeps the application's sheet so it can be put back at the end. It must not be empty, or the
    // pass with a sheet and the pass without one would test the same thing.
    const QString sheet = qApp->styleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    for (bool sheeted : {true, false}) {
        SCOPED_TRACE(sheeted ? "under the application's sheet" : "without a sheet");
        qApp->setStyleSheet(sheeted ? sheet : QString());
        auto card = shown(member({{u"MONEY"_s, 520.5}}), {.brand = true}, 700);
        ASSERT_TRUE(card->isBrandCard());
        auto* block = card->findChild<QLayout*>(u"vip-account-balance-V9"_s);
        ASSERT_TRUE(block);
        // The row that holds the block: the rule is the item just before it.
        QBoxLayout* row = nullptr;
        // indexOf() gives -1 for a layout that does not hold the block directly and 0 when the
        // block comes first. Asking for more than 0 guarantees that the item at index - 1, used
        // next for the rule's position, exists.
        for (QLayout* l : card->findChildren<QLayout*>())
            if (auto* box = qobject_cast<QBoxLayout*>(l); box && box->indexOf(block) > 0)
                row = box;
        ASSERT_TRUE(row);
        // The strip starts at the rule's left edge, is 3 pixels wide and runs the full height of
        // the row. The reference window takes the same size, so the two images can be compared
        // pixel by pixel.
        const QRect cell(row->itemAt(row->indexOf(block) - 1)->geometry().x(), row->geometry().y(), 3,
                         row->geometry().height());

        QWidget reference;
        // The frame gets the card's palette and a layout without margins, so it fills the
        // reference and draws from the same colours as the card.
        reference.setPalette(card->palette());
        auto* line = new QHBoxLayout(&reference);
        line->setContentsMargins(0, 0, 0, 0);
        auto* frame = new QFrame;
        frame->setFrameShape(QFrame::VLine);
        // Set before the frame is first shown, because style sheet selectors on a property are
        // matched when a widget is polished and are not re-evaluated by a later change alone.
        frame->setProperty("tessaroDivider", true);
        line->addWidget(frame);
        reference.resize(cell.size());
        reference.show();
        QCoreApplication::processEvents();

        // QImage comparison requires equal formats, and a grab may come back with or without
        // alpha, so both are brought to RGB32 first.
        const QImage want = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage got = card->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got, want) << "the rule's pixels are the frame's";
        // Two blank images would also be equal. Looking for a pixel that differs from the top left
        // one makes sure the reference really contains a line.
        bool drawn = false;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                drawn = drawn || want.pixel(x, y) != want.pixel(0, 0);
        EXPECT_TRUE(drawn) << "the frame draws a line to compare with";
    }
    qApp->setStyleSheet(sheet);
}

TEST(VipListCell, ARowHoldsWidgetsOnlyForWhatIsTouchedOrLookedUp)
{
    LookScope look(UiStyle::modern);
    struct Case
    {
        const char* name;
        VipListCellOptions options;
        QStringList widgets; // object names of the row's child widgets
    };
    // The lists are exact, so an extra child widget fails the test even if it has no object name.
    // A quick value keeps two labels, one for each place it can stand in, although only one shows
    // at a time. The card paints everything here and holds no widgets at all.
    const Case cases[] = {
        {"a card with its balance block", {.brand = true}, {}},
        {"a card with a quick value", {.quickIndex = 1, .brand = true}, {}},
        {"a row in a multiple choice", {.chooseMode = true}, {u"vip-list-select-V9"_s}},
        {"a row with a quick value", {.quickIndex = 1}, {u"vipCellQuick"_s, u"vipCellTrailingQuick"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = shown(member({{u"MONEY"_s, 520.5}, {u"INTEGRAL"_s, 12}}), c.options, 700);
        QStringList names;
        for (QWidget* w : cell->findChildren<QWidget*>())
            names << w->objectName();
        EXPECT_EQ(names, c.widgets);
    }
}
