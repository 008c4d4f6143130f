/*
 * Exercises a filter page that takes two date-times, reads the chosen shops from the session and
 * answers with dates and quoted shop ids. The tests set the session and a root page, push the
 * page, settle, act on its rows or confirm it, settle again and then wait on the task the push
 * returned. The chosen shops live in the Session singleton rather than in the page, so they have
 * to be in place before a page is built and they outlast it. Later tests check texts, wrapping,
 * keyboard focus and painted outlines in the classic and modern looks.
 */
#include "features/common/filter_date_shop_page.h"

#include "core/app/app_navigator.h"
#include "core/report/report_query.h"
#include "core/session/session.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/pickers/pickers_requests.h"
#include "loopback_fixture.h"
#include "nav_harness.h"
#include "server/goods_query.h"
#include "shared/models/login_model.h"
#include "shots.h"

#include "core/l10n/l10n.h"
#include "look_scope.h"

#include "core/ui/form/form_rows.h"
#include "core/ui/theme/app_theme.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for the polling waits. Each wait returns as soon as its condition
// holds, so a larger value costs time only when a test is failing.
constexpr int kBound = 5000;

// The name may stay empty where a test looks at ids alone, as the quoting cases do.
ShopModel shopOf(const QString& id, const QString& name = QString())
{
    ShopModel s;
    s.setID(id);
    s.setNAME(name);
    return s;
}

// Signs in at shop 3 and answers the shop list request with shops 3 and 7, so a picker opened by a
// test has one shop to find preselected and one to add.
class FilterDateShopPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        LoginModel login;
        login.setShopID(u"3"_s);
        login.setShopName(u"中山路店"_s);
        // The login carries the shop id and name from which the page seeds its choice. It does not
        // fill the chosen shops itself; the first test asserts that they are still empty here.
        Session::instance().beginLogin(login, u"s"_s);
        JsonList shops;
        for (const auto& [id, name] : {std::pair(u"3"_s, u"中山路店"_s), std::pair(u"7"_s, u"滨江店"_s)})
            shops.append(Json(JsonMap{{u"ID"_s, id}, {u"NAME"_s, name}}));
        // The handler holds its own copy of the list because it answers requests after SetUp has
        // returned and the local variable is gone.
        server.on(PickersRequests::kShopsCode, [shops](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(shops, r.param(u"PN"_s).toLongLong(), 20));
        });
    }

    // Built with the fixture object, so the window exists before SetUp signs in and is destroyed
    // after TearDown.
    NavHarness nav{QSize(1300, 800)};
};

TEST_F(FilterDateShopPageTest, EnsureChooseShopsSeedsTheSignedInShopOnce)
{
    // Seeding happens only for an empty choice, so a shop left over from elsewhere would make the
    // checks below meaningless. That is why this one stops the test.
    ASSERT_TRUE(Session::instance().chosenShops().isEmpty());
    const QList<ShopModel> seeded = FilterDateShopPage::ensureChooseShops();
    ASSERT_EQ(seeded.size(), 1);
    EXPECT_EQ(seeded.at(0).ID(), u"3"_s);
    EXPECT_EQ(seeded.at(0).NAME(), u"中山路店"_s);
    EXPECT_EQ(Session::instance().chosenShops().size(), 1) << "stored back";

    // Neither id is the signed-in shop 3, so a size of 2 shows both that the choice is not
    // replaced and that shop 3 is not added to it.
    Session::instance().setChosenShops({shopOf(u"7"_s), shopOf(u"9"_s)});
    EXPECT_EQ(FilterDateShopPage::ensureChooseShops().size(), 2) << "a choice is left alone";
}

// An id is kept or dropped whole, with no trimming or escaping: A_1-b, x'); drop and 9 give
// 'A_1-b','9'. In the last case a comma, an empty id and a non-ASCII character drop all three, and
// the answer is empty text rather than a pair of quotes.
TEST_F(FilterDateShopPageTest, ShopIdsAreQuotedAndOnlyPlainOnesKept)
{
    const struct
    {
        QStringList ids;
        QString text;
    } cases[] = {
        {{}, QString()},
        {{u"3"_s}, u"'3'"_s},
        {{u"3"_s, u"7"_s}, u"'3','7'"_s},
        {{u"A_1-b"_s, u"x'); drop"_s, u"9"_s}, u"'A_1-b','9'"_s},
        {{u"1,2"_s, u""_s, u"中"_s}, QString()},
    };
    for (const auto& c : cases) {
        QList<ShopModel> shops;
        for (const QString& id : c.ids)
            shops << shopOf(id);
        // QString compares null and empty as equal, so the cases that expect nothing accept either
        // form. The joined ids name the failing case.
        EXPECT_EQ(FilterDateShopPage::shopIdsOf(shops), c.text) << c.ids.join(u'|').toStdString();
    }
}

TEST_F(FilterDateShopPageTest, ConfirmingPopsTheDatesAndTheChosenShops)
{
    nav.setRoot(u"ReportChartPage"_s);
    // The page takes no shops in its constructor, so the session is the way to hand them over, and
    // both names and ids follow this order.
    Session::instance().setChosenShops({shopOf(u"3"_s, u"中山路店"_s), shopOf(u"7"_s, u"滨江店"_s)});
    const QDateTime begin(QDate(2026, 5, 1), QTime(9, 0));
    const QDateTime end(QDate(2026, 5, 6), QTime(9, 0));
    auto* page = new FilterDateShopPage(begin, end);
    // The task completes when the page is popped. Waiting on it before confirm() or a pop would
    // block the test, so it is kept and awaited at the end.
    auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
    NavHarness::settle();
    EXPECT_EQ(page->shopNames(), u"中山路店,滨江店"_s);
    saveShot(nav.window->grab(), u"filter-date-shop-page"_s);
    page->confirm();
    NavHarness::settle();
    // The answer arrives as a variant. Had the page closed without a result, value() would return
    // a default-constructed struct and the date checks below would fail.
    const FilterDateShopResult r = QCoro::waitFor(task).value<FilterDateShopResult>();
    EXPECT_EQ(r.begin, begin);
    EXPECT_EQ(r.end, end);
    EXPECT_EQ(r.shopIds, u"'3','7'"_s);
}

// However narrow the sheet, the shops row wraps between the chosen shops, never inside a name, in
// either look; the page still reports the names as they are.
TEST_F(FilterDateShopPageTest, TheShopsRowWrapsOnlyBetweenNames)
{
    // The first name holds spaces and a middle dot and the second consists of Chinese characters,
    // so plain word wrapping would find places to break inside both.
    const QStringList names{u"演示便利店 · 中山路店"_s, u"滨江店"_s};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(int(style));
        LookScope look(style);
        nav.setRoot(u"ReportChartPage"_s);
        Session::instance().setChosenShops({shopOf(u"3"_s, names.at(0)), shopOf(u"7"_s, names.at(1))});
        auto* page = new FilterDateShopPage(QDateTime::currentDateTime(), QDateTime::currentDateTime());
        AppNavigator::pushAdaptive(page, PresentKind::side);
        NavHarness::settle();
        EXPECT_EQ(page->shopNames(), names.join(u','));
        QLabel* value = nullptr;
        // The row has more than one label. The character searched for occurs in the second shop
        // name and not in the row's title, so it singles out the value.
        for (QLabel* l : page->findChild<QWidget*>(u"filter-date-shop-shops"_s)->findChildren<QLabel*>())
            if (l->text().contains(u"滨"_s))
                value = l;
        ASSERT_NE(value, nullptr);
        const QString shown = value->text();
        QString plain = shown;
        // Takes out the word joiner (U+2060) and the zero width space (U+200B) and turns no-break
        // spaces back into ordinary ones. What remains has to be the names exactly, so the row may
        // add break control but may not change the text.
        plain.remove(QChar(0x2060)).remove(QChar(0x200B)).replace(QChar(0x00A0), u' ');
        EXPECT_EQ(plain, names.join(u','));
        // The narrowest width tried still holds the longer name with its comma, plus 4 pixels to
        // spare. Any narrower and the name could not fit on a line, so a break inside it would
        // prove nothing.
        const int widest = value->fontMetrics().horizontalAdvance(names.at(0) + u',') + 4;
        for (int width = widest; width < widest + 80; width += 7) {
            // Lays out the label's own text and font by hand, which tries twelve widths, from
            // widest to widest + 77 in steps of 7, without resizing the page.
            QTextLayout layout(shown, value->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            QStringList lines;
            layout.beginLayout();
            // createLine() gives an invalid line once the text is used up. The width has to be set
            // on each line before the next is created, because it decides where the next one
            // starts.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                lines << shown.mid(line.textStart(), line.textLength())
                             .remove(QChar(0x2060))
                             .remove(QChar(0x200B))
                             .replace(QChar(0x00A0), u' ')
                             .trimmed();
            }
            layout.endLayout();
            // Three lines are acceptable: both names together, the first name with its comma, or
            // the second name alone. A comma carried over to the start of the second line fails
            // too.
            for (const QString& line : lines)
                EXPECT_TRUE(line == names.join(u',') || line == names.at(0) + u',' || line == names.at(1))
                    << width << ": " << lines.join(u'|').toStdString();
        }
        // Popped while this look is still in force, so the next round starts without the old page
        // on the stack.
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST_F(FilterDateShopPageTest, PickedShopsReplaceTheSessionsListBeforeConfirming)
{
    nav.setRoot(u"ReportChartPage"_s);
    auto* page = new FilterDateShopPage(QDateTime::currentDateTime(), QDateTime::currentDateTime());
    auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
    NavHarness::settle();
    // No choice was set, so the page has seeded itself with the signed-in shop.
    EXPECT_EQ(page->shopIds(), u"'3'"_s);
    QTest::mouseClick(page->findChild<QWidget*>(u"filter-date-shop-shops"_s), Qt::LeftButton);
    NavHarness::settle();
    ChooseShopInfoPage* picker = nullptr;
    // The list is filled from the loopback server's reply, so finding the picker is not enough:
    // tapping row 1 needs both shops to have arrived. The condition also stores the pointer used
    // afterwards.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            picker = nav.window->findChild<ChooseShopInfoPage*>();
            return picker && picker->list()->itemCount() == 2;
        },
        kBound));
    picker->tapRow(1); // 3 was preselected; 7 joins it
    picker->confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shopIds() == u"'3','7'"_s; }, kBound))
        << page->shopIds().toStdString();
    // The session already holds both shops although the filter page has not been confirmed.
    EXPECT_EQ(Session::instance().chosenShops().size(), 2);
    AppNavigator::pop(page); // leaving without confirming keeps the choice
    NavHarness::settle();
    // A page popped without a result leaves an invalid variant, which is how a caller tells
    // closing from confirming.
    EXPECT_FALSE(QCoro::waitFor(task).isValid());
    EXPECT_EQ(Session::instance().chosenShops().size(), 2);
}

TEST_F(FilterDateShopPageTest, TheDefaultCustomFilterGivesNothingWhenClosedAndTheChoiceWhenConfirmed)
{
    nav.setRoot(u"ReportChartPage"_s);
    // The query's shop text differs from the signed-in shop, so the check below can tell which one
    // was used. The two times are 600,000 seconds apart, so swapping begin and end would show.
    const ReportQuery q = ReportQuery::fromMicros(2, 1'000'000'000'000'000, 1'000'600'000'000'000, u"'x'"_s, 0, {});
    // The closed page may still be among the window's children in the second round, and this lets
    // the search skip it. If it has been deleted by then, QPointer reads as null and excludes
    // nothing.
    QPointer<FilterDateShopPage> previous;
    for (bool confirm : {false, true}) {
        auto task = ReportOther::dateShop(nav.window.get(), q);
        NavHarness::settle();
        FilterDateShopPage* page = nullptr;
        for (FilterDateShopPage* p : nav.window->findChildren<FilterDateShopPage*>())
            if (p != previous)
                page = p;
        ASSERT_NE(page, nullptr);
        previous = page;
        EXPECT_EQ(page->begin(), q.begin());
        EXPECT_EQ(page->end(), q.end());
        if (confirm)
            page->confirm();
        else
            AppNavigator::pop(page);
        NavHarness::settle();
        const std::optional<ReportOtherResult> r = QCoro::waitFor(task);
        // The first round closes the page and must give no value, the second confirms it and must
        // give one, so the block below runs in the second round only.
        ASSERT_EQ(r.has_value(), confirm);
        if (r) {
            EXPECT_EQ(r->begin, q.begin());
            EXPECT_EQ(r->shops, u"'3'"_s) << "the session's shops, not the query's";
            EXPECT_TRUE(r->extra.isEmpty());
        }
        NavHarness::settle();
    }
}

} // namespace

namespace {

// The filter's texts in each language and look, pictured when TESSARO_SHOTS is set.
TEST_F(FilterDateShopPageTest, TextsFollowTheLanguageInBothLooks)
{
    const struct
    {
        S::Kind kind;
        QString title;
        QString shops;
    } cases[] = {{S::Kind::Zh, u"选择其它"_s, u"选择店铺"_s},
                 {S::Kind::ZhHant, u"選擇其他"_s, u"選擇店舖"_s},
                 {S::Kind::En, u"Other filters"_s, u"Select shops"_s}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const auto& c : cases) {
            // Set before the page is built, so that its texts are made in this language. A new
            // page is pushed for each combination of look and language.
            LanguageScope language(c.kind);
            nav.setRoot(u"ReportChartPage"_s);
            // Fixed dates keep the pictures the same from one day to the next.
            auto* page = new FilterDateShopPage(QDateTime(QDate(2026, 5, 1), QTime(9, 0)),
                                                QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
            AppNavigator::pushAdaptive(page, PresentKind::side);
            NavHarness::settle();
            // Label and button texts are gathered together, so the test does not depend on which
            // widget carries a text. contains() on the list matches a whole text, not a part of
            // one.
            QStringList texts;
            for (QLabel* l : page->findChildren<QLabel*>())
                texts << l->text();
            for (QPushButton* b : page->findChildren<QPushButton*>())
                texts << b->text();
            EXPECT_TRUE(texts.contains(c.title)) << texts.join(u'|').toStdString();
            EXPECT_TRUE(texts.contains(c.shops)) << texts.join(u'|').toStdString();
            saveShot(nav.window->grab(),
                     u"filter-date-shop-%1-%2"_s.arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s,
                                                     L10n::current().localeName()));
        }
    }
}

// Shops chosen in order give their ids and names in that order; a picked day keeps the time of day
// the caller gave; sign-out empties the choice.
TEST_F(FilterDateShopPageTest, TheChoiceReadsInOrderADayKeepsItsTimeAndSignOutForgetsTheShops)
{
    Session::instance().setChosenShops({shopOf(u"12"_s, u"A"_s), shopOf(u"15"_s, u"B"_s)});
    nav.setRoot(u"ReportChartPage"_s);
    // Half past nine rather than midnight: a page that rebuilt the moment from the picked day
    // alone would give 00:00 and fail below.
    const QDateTime begin(QDate::currentDate(), QTime(9, 30));
    auto* page = new FilterDateShopPage(begin, begin.addDays(1));
    auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
    NavHarness::settle();
    EXPECT_EQ(page->shopIds(), u"'12','15'"_s);
    auto* shopRow = page->findChild<QWidget*>(u"filter-date-shop-shops"_s);
    ASSERT_NE(shopRow, nullptr);
    auto* shopValue = shopRow->findChild<QLabel*>(u"formRowValue"_s);
    ASSERT_NE(shopValue, nullptr);
    // The row may break after the comma; the joiners it adds are invisible.
    EXPECT_EQ(QString(shopValue->text()).remove(QChar(0x200B)).remove(QChar(0x2060)), u"A,B"_s);
    // Compared without stripping anything: the invisible characters of the displayed text must not
    // get into the name a screen reader gets.
    EXPECT_EQ(shopRow->accessibleName(), u"选择店铺，当前：A,B"_s);

    QTest::mouseClick(page->findChild<QWidget*>(u"filter-date-shop-begin"_s), Qt::LeftButton);
    QCalendarWidget* calendar = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (calendar = nav.window->findChild<QCalendarWidget*>(u"dateSheetCalendar"_s)) != nullptr; },
        kBound));
    calendar->setSelectedDate(QDate::currentDate().addDays(-1));
    QTest::mouseClick(nav.window->findChild<QAbstractButton*>(u"dateSheetConfirm"_s), Qt::LeftButton);
    // The picked day reaches the page after the sheet has closed, so the date is awaited first and
    // only then is the time of day compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->begin().date() == QDate::currentDate().addDays(-1); }, kBound));
    EXPECT_EQ(page->begin().time(), QTime(9, 30));
    page->confirm();
    NavHarness::settle();
    const FilterDateShopResult r = QCoro::waitFor(task).value<FilterDateShopResult>();
    EXPECT_EQ(r.begin, QDateTime(QDate::currentDate().addDays(-1), QTime(9, 30)));
    EXPECT_EQ(r.shopIds, u"'12','15'"_s);

    Session::instance().clear();
    EXPECT_TRUE(Session::instance().chosenShops().isEmpty());
}

// The date rows opened by the keyboard: once the sheet closes, picked or cancelled, the keys are
// back on the row that opened it, so Tab and Enter go on from there.
TEST_F(FilterDateShopPageTest, AfterTheDateSheetTheFocusIsBackOnItsDateRow)
{
    // Qt reports keyboard focus only inside the active window, so without this the hasFocus()
    // checks would fail whatever the page did.
    nav.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav.window.get()));
    nav.setRoot(u"ReportChartPage"_s);
    const QDateTime begin(QDate::currentDate(), QTime(9, 30));
    auto* page = new FilterDateShopPage(begin, begin.addDays(1));
    auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
    NavHarness::settle();
    // All four combinations run on one page, so each pass after the first also shows that a date
    // row opens again after an earlier sheet has closed.
    for (const char* row : {"filter-date-shop-begin", "filter-date-shop-end"}) {
        for (const char* button : {"dateSheetConfirm", "dateSheetCancel"}) {
            SCOPED_TRACE(testing::Message() << row << " " << button);
            auto* opener = page->findChild<QWidget*>(QString::fromLatin1(row));
            ASSERT_NE(opener, nullptr);
            // Focus is put on the row afresh in each pass, so the result does not depend on where
            // the last sheet left it.
            opener->setFocus(Qt::TabFocusReason);
            NavHarness::settle();
            ASSERT_TRUE(opener->hasFocus());
            QTest::keyClick(opener, Qt::Key_Space);
            QAbstractButton* close = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    NavHarness::settle();
                    return (close = nav.window->findChild<QAbstractButton*>(QString::fromLatin1(button))) != nullptr
                        && close->isVisible();
                },
                kBound));
            close->click();
            // findChild() also finds hidden widgets, so this waits until the calendar is really
            // gone. Focus is judged only then, and the next pass cannot pick up a button of the
            // old sheet.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    NavHarness::settle();
                    return nav.window->findChild<QCalendarWidget*>(u"dateSheetCalendar"_s) == nullptr;
                },
                kBound));
            QWidget* focused = QApplication::focusWidget();
            // Looked up again by name rather than through the earlier pointer, so a row rebuilt
            // while the sheet was open is the one compared. Focus on a child of the row counts as
            // well.
            auto* now = page->findChild<QWidget*>(QString::fromLatin1(row));
            EXPECT_TRUE(focused && (focused == now || now->isAncestorOf(focused)))
                << (focused ? focused->objectName().toStdString() : std::string("nothing"));
        }
    }
    // Confirming completes the task, so the pushed page is finished before the test returns.
    page->confirm();
    NavHarness::settle();
    QCoro::waitFor(task);
}

// Reads the pixel halfway along the top edge, where an outline is drawn and rounded corners do not
// reach. The position comes from the image's own width, so it holds when the grab has more pixels
// than the widget has units.
QColor topEdge(QWidget* row)
{
    const QImage image = row->grab().toImage();
    return image.pixelColor(image.width() / 2, 0);
}

// Allows each channel to differ by up to 8, so 100 matches 108 but not 109. Alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
        && std::abs(a.blue() - b.blue()) <= 8;
}

// The modern look: icon tiles head both sections, the rows are outlined fields at least 72 high,
// and only the row holding the keyboard focus draws the focused outline; the classic look keeps
// plain list rows.
TEST_F(FilterDateShopPageTest, ModernRowsAreOutlinedFieldsAndOnlyTheFocusedOneDrawsTheFocusOutline)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(style == UiStyle::classic ? "classic" : "modern");
        LookScope look(style);
        nav.setRoot(u"ReportChartPage"_s);
        auto* page = new FilterDateShopPage(QDateTime(QDate(2026, 5, 1), QTime(9, 0)),
                                            QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
        AppNavigator::pushAdaptive(page, PresentKind::side);
        NavHarness::settle();
        const bool modern = style == UiStyle::modern;
        for (const char* card : {"filter-date-shop-dates", "filter-date-shop-stores"}) {
            auto* section = page->findChild<QWidget*>(QString::fromLatin1(card));
            ASSERT_NE(section, nullptr);
            EXPECT_EQ(section->findChildren<QWidget*>(u"filterSectionIcon"_s).size(), modern ? 1 : 0) << card;
        }
        auto* begin = page->findChild<QWidget*>(u"filter-date-shop-begin"_s);
        auto* end = page->findChild<QWidget*>(u"filter-date-shop-end"_s);
        ASSERT_NE(begin, nullptr);
        ASSERT_NE(end, nullptr);
        // The row's class differs by look: a FormSelectRow in the classic one, another widget in
        // the modern one. The classic round ends here, since the checks below concern outlines.
        EXPECT_EQ(qobject_cast<FormSelectRow*>(begin) != nullptr, !modern);
        if (!modern)
            continue;
        for (QWidget* row : {begin, end, page->findChild<QWidget*>(u"filter-date-shop-shops"_s)})
            EXPECT_GE(row->height(), 72) << row->objectName().toStdString();

        // The expected colours are resolved from the page's own theme, with the focused state and
        // with no state at all, so a change of palette does not break the test.
        const AppInputBorder border(AppTheme::of(page).scheme);
        const QColor focused = border.resolve(int(InteractionState::focused)).side.color;
        const QColor enabled = border.resolve(0).side.color;
        // If the two colours were within the tolerance of near(), the checks below would pass
        // whichever outline was drawn.
        ASSERT_FALSE(near(focused, enabled));
        begin->setFocus(Qt::TabFocusReason);
        NavHarness::settle();
        EXPECT_TRUE(near(topEdge(begin), focused)) << topEdge(begin).name().toStdString();
        EXPECT_TRUE(near(topEdge(end), enabled)) << topEdge(end).name().toStdString();
        QTest::keyClick(begin, Qt::Key_Tab);
        NavHarness::settle();
        ASSERT_TRUE(end->hasFocus());
        // Both rows are read again after Tab, which shows that the outline moved and was not
        // merely added to the second row.
        EXPECT_TRUE(near(topEdge(begin), enabled)) << topEdge(begin).name().toStdString();
        EXPECT_TRUE(near(topEdge(end), focused)) << topEdge(end).name().toStdString();
    }
}

TEST_F(FilterDateShopPageTest, EnglishRowsShowTheShortWeekdayForm)
{
    LanguageScope language(S::Kind::En);
    EXPECT_EQ(FilterDateShopPage::displayDate(QDateTime(QDate(2021, 7, 23), QTime(9, 0))), u"Fri, Jul 23"_s);
    // Declared while the English scope is still alive. Locals are destroyed in reverse order, so
    // this scope ends before the one it sits on top of.
    LanguageScope chinese(S::Kind::Zh);
    EXPECT_EQ(FilterDateShopPage::displayDate(QDateTime(QDate(2021, 7, 23), QTime(9, 0))), u"2021-07-23"_s);
}

} // namespace
