// The three custom report filters: the shops they start from and keep, and the records they close
// with (texts as typed, the switch off unless turned).
#include "features/reports/report_filter_pages.h"

#include "core/app/app_navigator.h"
#include "core/session/session.h"
#include "core/ui/controls/switches.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/theme/app_tokens.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/pickers/pickers_requests.h"
#include "language_scope.h"
#include "look_scope.h"
#include "loopback_fixture.h"
#include "nav_harness.h"
#include "server/goods_query.h"
#include "shared/models/login_model.h"
#include "shared/models/shop_model.h"
#include "shots.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens the report filters as side pages and reads the record each one closes with. The fixture
// logs in to shop 3, clears the chosen shops and serves a list of two shops, so an untouched
// filter falls back to the login shop. A test pushes a page, keeps the task the push returns,
// confirms or pops the page, and only then waits on that task for the result. The chosen shops
// live in the session, not in the page, so they outlast a filter and have to be cleared around
// each test.
class ReportFilterPagesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().setChosenShops({});
        LoginModel login;
        login.setShopID(u"3"_s);
        login.setShopName(u"中山路店"_s);
        Session::instance().beginLogin(login, u"s"_s);
        JsonList shops;
        for (const auto& [id, name] : {std::pair(u"3"_s, u"中山路店"_s), std::pair(u"7"_s, u"滨江店"_s)})
            shops.append(Json(JsonMap{{u"ID"_s, id}, {u"NAME"_s, name}}));
        // The handler runs long after SetUp has returned, so it holds its own copy of the list. It
        // cuts the page named by the PN of the request.
        server.on(PickersRequests::kShopsCode, [shops](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(shops, r.param(u"PN"_s).toLongLong(), 20));
        });
        nav.setRoot(u"ReportChartPage"_s);
    }
    void TearDown() override
    {
        // The session is shared by the whole process; a choice left here would replace the login
        // shop in whatever test runs next.
        Session::instance().setChosenShops({});
        LoopbackTest::TearDown();
    }
    // Blocks until the page has closed, so call it after confirm or pop. A page closed without a
    // result gives an invalid value, which becomes nullopt here and fails the caller's
    // ASSERT_TRUE.
    template <typename Result> std::optional<Result> resultOf(QCoro::Task<PageResultValue>& task)
    {
        const PageResultValue v = QCoro::waitFor(task);
        if (!v.isValid())
            return std::nullopt;
        return v.value<Result>();
    }

    // The range runs backwards, from 20 December to 1 December, so the equality checks on both
    // ends would fail if a filter swapped or clamped them.
    const QDateTime begin{QDate(2026, 12, 20), QTime(0, 0)};
    const QDateTime end{QDate(2026, 12, 1), QTime(23, 59)}; // later start: returned as chosen
    // Built together with the fixture object and therefore before SetUp, which already sets a root
    // page in it.
    NavHarness nav{QSize(1300, 800)};
};

} // namespace

TEST_F(ReportFilterPagesTest, SalesAnalysisStartsFromTheLoginShopAndReturnsTheGoodsTextUntrimmed)
{
    // The same page is closed in two ways, by Return in the goods field and by a direct confirm,
    // and both must give the same record.
    for (const bool submit : {false, true}) {
        SCOPED_TRACE(submit ? "submitted from the field" : "confirm button");
        auto* page = new SPXSFXFilterDateShopPage(begin, end);
        auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
        NavHarness::settle();
        auto* field = page->findChild<AppTextField*>(u"spxsfxFilterGoods"_s);
        ASSERT_NE(field, nullptr);
        // The spaces on both sides are the point of the check: a trimmed text would come back as
        // 123.
        field->setText(u" 123 "_s);
        if (submit) {
            // The key goes to the editor inside the field, because that inner widget is the one
            // that takes typing.
            QWidget* editor = field->findChild<QWidget*>(u"appTextFieldEditor"_s);
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            page->confirm();
        }
        NavHarness::settle();
        const auto r = resultOf<SPXSFXFilterResult>(task);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->goods, u" 123 "_s);
        // Shop ids come back as a quoted list, so the login shop 3 reads '3' and two shops read
        // '3','7'.
        EXPECT_EQ(r->shops, u"'3'"_s);
        EXPECT_EQ(r->begin, begin);
        EXPECT_EQ(r->end, end);
    }
}

// A shop's name is never broken over two lines: the shown value breaks only after a comma, and a
// screen reader hears the plain names.
TEST_F(ReportFilterPagesTest, EveryFilterShowsTheChosenShopsWholeAndSaysThemPlain)
{
    // The first name has spaces around its dot, places where a label could wrap, so it shows
    // whether a name is kept whole.
    const QStringList names{u"演示便利店 · 中山路店"_s, u"滨江店"_s};
    ShopModel first, second;
    first.setID(u"3"_s);
    first.setNAME(names.at(0));
    second.setID(u"7"_s);
    second.setNAME(names.at(1));
    // Chosen shops take precedence over the login shop, so all three filters start from these two.
    Session::instance().setChosenShops({first, second});
    const QString shown = ShownText::wholeNames(names, u',');
    // Guards the test itself: if the shown text equalled the plain join, the checks below could
    // not tell the two apart.
    ASSERT_NE(shown, names.join(u','));
    auto* sales = new SPXSFXFilterDateShopPage(begin, end);
    auto* checkout = new SYJZTJFilterPage(begin, end);
    auto* usage = new JCXHReportFilterPage(begin, end);
    for (AppPage* page : QList<AppPage*>{sales, checkout, usage}) {
        SCOPED_TRACE(page->metaObject()->className());
        [[maybe_unused]] auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
        NavHarness::settle();
        // The checkout filter shows the names in a label of its own, the other two in a form row,
        // so the shown and the spoken text are read through different accessors.
        if (page == checkout) {
            const auto* value = page->findChild<QLabel*>(u"syjztjFilterShopNames"_s);
            EXPECT_EQ(value->text(), shown);
            EXPECT_EQ(value->accessibleName(), names.join(u','));
        } else {
            const auto* row =
                page->findChild<FormSelectRow*>(page == sales ? u"spxsfxFilterShops"_s : u"reportsAFilterShops"_s);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->value(), shown);
            EXPECT_TRUE(row->accessibleDescription().startsWith(names.join(u',')))
                << row->accessibleDescription().toStdString();
        }
        // Closed before the next one opens, so the three filters do not pile up in the window.
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST_F(ReportFilterPagesTest, CheckoutUntouchedReturnsFalseAndTheSwitchTurnsItOn)
{
    for (const bool turn : {false, true}) {
        auto* page = new SYJZTJFilterPage(begin, end);
        auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
        NavHarness::settle();
        // plain() takes the shown text back to the bare names, so the comparison does not depend
        // on how breaks are suppressed.
        EXPECT_EQ(ShownText::plain(page->findChild<QLabel*>(u"syjztjFilterShopNames"_s)->text()), u"中山路店"_s);
        if (turn)
            QTest::mouseClick(page->findChild<SevenSwitch*>(u"syjztjFilterNegative"_s), Qt::LeftButton);
        page->confirm();
        NavHarness::settle();
        const auto r = resultOf<SYJZTJFilterResult>(task);
        ASSERT_TRUE(r);
        // The first pass leaves the switch alone and expects false, the second clicks it once and
        // expects true, so the expected value is the loop variable itself.
        EXPECT_EQ(r->isBack, turn);
        EXPECT_EQ(r->shops, u"'3'"_s);
    }
}

TEST_F(ReportFilterPagesTest, ServiceUsageReturnsGoodsThenMemberText)
{
    auto* page = new JCXHReportFilterPage(begin, end);
    auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
    NavHarness::settle();
    // The texts are set by position below, so the count is asserted first; at(0) and at(1) would
    // otherwise run past the list.
    ASSERT_EQ(page->body()->fields().size(), 2);
    page->body()->fields().at(0)->setText(u"洗车"_s);
    page->body()->fields().at(1)->setText(u" 138 "_s);
    page->body()->confirm();
    NavHarness::settle();
    const auto r = resultOf<JCXHFilterResult>(task);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->goods, u"洗车"_s);
    // Field 0 feeds goods and field 1 feeds vip. The two texts differ, so an exchange of the
    // fields would show here.
    EXPECT_EQ(r->vip, u" 138 "_s);
    EXPECT_EQ(r->shops, u"'3'"_s);
}

TEST_F(ReportFilterPagesTest, ShopsChosenBeforeClosingStayChosenForTheNextFilter)
{
    auto* page = new SYJZTJFilterPage(begin, end);
    auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
    NavHarness::settle();
    QTest::mouseClick(page->findChild<QWidget*>(u"syjztjFilterShops"_s), Qt::LeftButton);
    NavHarness::settle();
    ChooseShopInfoPage* picker = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up anew on each poll, since the picker may not exist yet and its two shops
            // arrive with a later answer.
            picker = nav.window->findChild<ChooseShopInfoPage*>();
            return picker && picker->list()->itemCount() == 2;
        },
        5000));
    // Row 1 is shop 7. Shop 3 is already ticked as the starting choice, so one tap leaves both
    // chosen; tapping row 0 as well would be a second tap on shop 3.
    picker->tapRow(1);
    picker->confirm();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ShownText::plain(page->findChild<QLabel*>(u"syjztjFilterShopNames"_s)->text())
                == u"中山路店,滨江店"_s;
        },
        5000));
    AppNavigator::pop(page);
    NavHarness::settle();
    EXPECT_FALSE(QCoro::waitFor(task).isValid()) << "closing gives nothing back";

    // A filter of another type is opened here, which shows that the choice is shared between the
    // filters and does not belong to the page that made it.
    auto* next = new SPXSFXFilterDateShopPage(begin, end);
    auto nextTask = AppNavigator::pushAdaptive(next, PresentKind::side);
    NavHarness::settle();
    next->confirm();
    NavHarness::settle();
    const auto r = resultOf<SPXSFXFilterResult>(nextTask);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->shops, u"'3','7'"_s);
}

// Every checkout filter row keeps the filter padding inside its edges; the shop names stand the
// wider gap after their label box and take the rest of the row.
TEST_F(ReportFilterPagesTest, CheckoutRowsKeepTheFilterPaddingAndGaps)
{
    auto* page = new SYJZTJFilterPage(begin, end);
    auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
    NavHarness::settle();
    const QMargins pad = AppTokens::filterRowPadding();
    // The negative row is reached from its switch: the parent is the content widget and the parent
    // of that is the row.
    const auto* negative = page->findChild<QWidget*>(u"syjztjFilterNegative"_s);
    ASSERT_NE(negative, nullptr);
    const struct
    {
        QWidget* row;
        bool labelFillsHeight; // the negative row centres its label instead
    } rows[] = {{page->findChild<QWidget*>(u"syjztjFilterBegin"_s), true},
                {page->findChild<QWidget*>(u"syjztjFilterEnd"_s), true},
                {page->findChild<QWidget*>(u"syjztjFilterShops"_s), true},
                {negative->parentWidget()->parentWidget(), false}};
    for (const auto& r : rows) {
        ASSERT_NE(r.row, nullptr);
        SCOPED_TRACE(r.row->objectName().toStdString());
        // A row holds its content first; the content its label box first and its value last.
        QWidget* content = r.row->layout()->itemAt(0)->widget();
        ASSERT_NE(content, nullptr);
        QLayout* line = content->layout();
        const QWidget* box = line->itemAt(0)->widget();
        const QWidget* value = line->itemAt(line->count() - 1)->widget();
        ASSERT_TRUE(box && value);
        EXPECT_EQ(box->x(), pad.left());
        // QRect::right() is the last column inside the rectangle, hence the minus 1. With a
        // content 300 wide and a right padding of 12, the value must end at column 287.
        EXPECT_EQ(value->geometry().right(), content->width() - 1 - pad.right());
        if (r.labelFillsHeight) {
            EXPECT_EQ(box->y(), pad.top());
            EXPECT_EQ(box->geometry().bottom(), content->height() - 1 - pad.bottom());
        }
    }
    const auto* names = page->findChild<QLabel*>(u"syjztjFilterShopNames"_s);
    // rows[2] is the shops row, so this index depends on the order of the table above.
    const QWidget* shopBox = rows[2].row->layout()->itemAt(0)->widget()->layout()->itemAt(0)->widget();
    // right() + 1 is the first column after the label box; the names begin one gap further on.
    EXPECT_EQ(names->x(), shopBox->geometry().right() + 1 + AppTokens::filterNamesGap());
    AppNavigator::pop(page);
    NavHarness::settle();
    EXPECT_FALSE(QCoro::waitFor(task).isValid());
}

// The three filters in each language and look; pictures when asked for.
TEST_F(ReportFilterPagesTest, FiltersReadInEveryLanguageAndLook)
{
    const struct
    {
        S::Kind kind;
        const char* tag;
        QString title, negative;
    } languages[] = {{S::Kind::Zh, "zh", u"选择其它"_s, u"负数单据"_s},
                     {S::Kind::ZhHant, "zh_Hant", u"選擇其他"_s, u"負數單據"_s},
                     {S::Kind::En, "en", u"Other filters"_s, u"Negative bills"_s}};
    for (const auto& lang : languages) {
        LanguageScope language(lang.kind);
        for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
            LookScope look(style);
            const QString tag =
                QString::fromLatin1(lang.tag) + (style == UiStyle::classic ? u"-classic"_s : u"-modern"_s);
            // The pages are built inside both scopes, so each is created in the language and look
            // it is then read in. They are pushed and popped one at a time.
            const std::pair<const char*, AppPage*> pages[] = {{"spxsfx", new SPXSFXFilterDateShopPage(begin, end)},
                                                              {"syjztj", new SYJZTJFilterPage(begin, end)},
                                                              {"jcxh", new JCXHReportFilterPage(begin, end)}};
            for (const auto& [name, page] : pages) {
                auto task = AppNavigator::pushAdaptive(page, PresentKind::side);
                NavHarness::settle();
                QStringList texts;
                for (const QLabel* l : page->findChildren<QLabel*>())
                    texts << l->text();
                EXPECT_TRUE(texts.contains(lang.title)) << name;
                // The switch for negative bills is looked for in the checkout filter alone, and
                // its label is read from the control because it is no QLabel text.
                if (QString::fromLatin1(name) == u"syjztj"_s) {
                    const auto* toggle = page->findChild<SevenSwitch*>(u"syjztjFilterNegative"_s);
                    EXPECT_EQ(toggle->accessibleLabel(), lang.negative);
                }
                // The language, the look and the page make the name unique, for example
                // filter-syjztj-zh-modern.
                saveShot(nav.window->grab(), u"filter-%1-%2"_s.arg(QString::fromLatin1(name), tag));
                AppNavigator::pop(page);
                NavHarness::settle();
            }
        }
    }
}
