/*
 * Exercises the booking item list, the add and edit forms and the item picker through real clicks
 * and keys, with a loopback server answering their requests. The fixture registers a default reply
 * for each request code first, replaces the goods picker with a coroutine that returns a value set
 * by the test, and then opens the window. A test pushes a page, acts on its widgets, and checks
 * both what the user is told and which parameters reached the server. Requests and page changes
 * are asynchronous, so positive checks wait for a condition, while checks that nothing was sent
 * follow a settle or an answered dialog.
 */
#include "features/service/book_service_page.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_rows.h"
#include "features/service/service_requests.h"
#include "features/service/widgets/service_logic.h"
#include "service_fixture.h"

#include <QLineEdit>

#include <QPushButton>

using namespace Qt::StringLiterals;
namespace R = ServiceRequests;

namespace {

// Both page fields are fixed at 1, whatever page number the request carried.
JsonMap pageOf(JsonList rows)
{
    return JsonMap{{u"PageData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}};
}

// The mode also picks the identity: 0 gives the goods item G1, anything else the service S1. Tests
// tell the two apart by the ID that is sent.
GoodsModel goodsItem(int mode, double price)
{
    return GoodsModel(JsonMap{{u"ID"_s, mode ? u"S1"_s : u"G1"_s},
                              {u"NAME"_s, mode ? u"洗剪吹"_s : u"护发精油"_s},
                              {u"PRICE"_s, price},
                              {u"GOODSMODE"_s, mode},
                              {u"IMAGECOUNT"_s, 2}});
}

// Passing a null string gives an item that is complete except for its identifier, which the edit
// page test relies on.
BookServiceModel savedItem(const QString& billId = u"BK1"_s)
{
    return BookServiceModel(JsonMap{{u"BILLID"_s, billId},
                                    {u"GOODSID"_s, u"G1"_s},
                                    {u"GOODSNAME"_s, u"护发精油"_s},
                                    {u"GOODSMODE"_s, 0},
                                    {u"PRICE"_s, 19.9},
                                    {u"SERVICEQTY"_s, 30},
                                    {u"LIMITQTY"_s, 2},
                                    {u"BEGINTIME"_s, QDateTime(QDate(2025, 1, 1), QTime(8, 0)).toMSecsSinceEpoch()},
                                    {u"ENDTIME"_s, QDateTime(QDate(2025, 2, 1), QTime(8, 0)).toMSecsSinceEpoch()},
                                    {u"DATESTR"_s, u"2025-01-01至2025-02-01"_s}});
}

class BookServicePageTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        // The row is built anew for each request, so one reply cannot affect the next.
        server.on(R::kBookServicesCode,
                  [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf({Json(savedItem().values())})); });
        // These are default successes. A test that needs a delay or a failure queues it with
        // server.once for the same code.
        for (const QString& code : {R::kPublishBookServiceCode, R::kChangeBookServiceCode, R::kDeleteBookServiceCode})
            server.on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        // The picker hook is static and shared by all form views, and this lambda captures the
        // fixture. It reads picked when the picker is asked, so a test can set the value after
        // SetUp but has to do so before choose().
        ServiceBookServiceFormView::chooseGoods = [this](QWidget*) -> QCoro::Task<std::optional<GoodsModel>> {
            std::optional<GoodsModel> copy = picked;
            co_return copy;
        };
        openWindow();
    }
    void TearDown() override
    {
        // Clears the static hook while the fixture still exists; otherwise it would keep a pointer
        // to a destroyed test object and leak into the next test.
        ServiceBookServiceFormView::chooseGoods = {};
        ServicePageTest::TearDown();
    }
    AddBookServicePage* openAdd() { return push(new AddBookServicePage); }
    // Clicks the goods row and waits until its placeholder is gone, because the pick finishes in a
    // coroutine after the click returns. Set picked to an item before calling this.
    void choose(AddBookServicePage* page)
    {
        QTest::mouseClick(page->formView()->goodsRow(), Qt::LeftButton);
        waitFor([&] { return !page->formView()->goodsRow()->showsPlaceholder(); });
    }
    // Looks the bar up by name in the current window at each call, so an add page has to be open
    // there. Button 0 is the publish button.
    QPushButton* publish() const
    {
        return nav->window->findChild<BottomButtonBar*>(u"book-service-publish-bar"_s)->button(0);
    }

    // Stays empty until a test sets it; the replaced picker hands back a copy, so one value can
    // serve several picks.
    std::optional<GoodsModel> picked;
};

} // namespace

TEST_F(BookServicePageTest, TheListAsksForTheShopsItemsAndShowsThemAsRows)
{
    push(new BookServicePage);
    // first() below needs a non-empty list, so the test stops here if no request arrives.
    ASSERT_TRUE(waitSent(R::kBookServicesCode, 1));
    const LoopbackRequest r = server.requestsFor(R::kBookServicesCode).first();
    // Comparing the whole sorted key list makes an extra parameter fail as well as a missing one.
    EXPECT_EQ(keysOf(r), sorted(QStringList{u"ShopId"_s, u"PN"_s}));
    EXPECT_EQ(r.param(u"ShopId"_s), u"900201"_s);
    EXPECT_EQ(r.param(u"PN"_s), u"1"_s);
    ASSERT_TRUE(waitFor([&] { return shown<ServiceBookServiceCell>(u"book-service-row-BK1"_s) != nullptr; }));
    auto* row = shown<ServiceBookServiceCell>(u"book-service-row-BK1"_s);
    // The spoken label gives the price as 19.9, while the visible label pads it to two decimals as
    // 19.90. Using startsWith leaves the end of the spoken text open.
    EXPECT_TRUE(row->spokenLabel().startsWith(u"护发精油，预约日期 2025-01-01至2025-02-01，19.9 元"_s))
        << row->spokenLabel().toStdString();
    EXPECT_EQ(ServiceBookServiceCell::priceLabel(19.9), u"预约价:¥19.90"_s);
}

// The price is empty too, so two rules are broken at once; the test pins the order, with the goods
// check stopping the form before the price is looked at.
TEST_F(BookServicePageTest, PublishingWithoutAGoodsItemSaysSoAndNeverLooksAtThePrice)
{
    AddBookServicePage* page = openAdd();
    QTest::mouseClick(publish(), Qt::LeftButton);
    // Lets pending work run first, so that a request or message caused by the click would be seen
    // by the checks that expect none.
    NavHarness::settle();
    const QString text = u"请选择预约商品"_s;
    EXPECT_EQ(page->formView()->goodsRow()->errorText(), text);
    EXPECT_TRUE(told(text));
    EXPECT_TRUE(page->formView()->priceRow()->field()->errorLabel()->text().isEmpty())
        << "the empty price is not examined";
    EXPECT_FALSE(told(u"预约价格不能为零"_s));
    EXPECT_EQ(sent(R::kPublishBookServiceCode), 0);
}

TEST_F(BookServicePageTest, AZeroPriceIsRefusedAndHalfAYuanPasses)
{
    // The three refused inputs cover no text, zero and zero with decimals; 0.5 shows that an
    // amount below one is still accepted.
    const struct
    {
        const char* price;
        bool sends;
    } cases[] = {{"", false}, {"0", false}, {"0.00", false}, {"0.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        // Counts are per case: without this, the request sent by an earlier case would be counted
        // again.
        server.clearRequests();
        picked = goodsItem(0, 9.9);
        AddBookServicePage* page = openAdd();
        choose(page);
        AppTextField* price = page->formView()->priceRow()->field();
        // Choosing the item fills in its own price, so the field has to be emptied before typing.
        // For the empty case keyClicks then types nothing and the field stays blank.
        price->lineEdit()->selectAll();
        QTest::keyClick(price->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(price->lineEdit(), QString::fromLatin1(c.price));
        QTest::mouseClick(publish(), Qt::LeftButton);
        NavHarness::settle();
        if (c.sends) {
            ASSERT_TRUE(waitSent(R::kPublishBookServiceCode, 1));
            EXPECT_EQ(server.requestsFor(R::kPublishBookServiceCode).first().param(u"Price"_s), u"0.5"_s);
        } else {
            EXPECT_EQ(price->errorLabel()->text(), u"预约价格不能为零"_s);
            EXPECT_EQ(sent(R::kPublishBookServiceCode), 0);
            // Typing over the refused text with a single key is enough to clear the error, with no
            // second click on publish.
            price->lineEdit()->selectAll();
            QTest::keyClicks(price->lineEdit(), u"1"_s);
            EXPECT_TRUE(price->errorLabel()->text().isEmpty()) << "typing clears the refusal";
        }
        // A refused page stays open, and publish() finds its bar by name, so the next case starts
        // in a new window.
        openWindow();
    }
}

TEST_F(BookServicePageTest, PublishingAServiceSendsTheFormOnceAndClosesThePage)
{
    // Mode 1 makes this the service S1, which is what hides the quantity rows once it is chosen.
    picked = goodsItem(1, 48);
    AddBookServicePage* page = openAdd();
    ASSERT_TRUE(page->formView()->showsQuantities());
    choose(page);
    EXPECT_FALSE(page->formView()->showsQuantities()) << "a service has no quantities";
    EXPECT_EQ(page->formView()->priceRow()->field()->text(), u"48.00"_s) << "the item's own price";
    EXPECT_EQ(page->formView()->banner()->urls().size(), 3);
    // The reply is held back for 200 ms so that the second click lands while the first request is
    // still unanswered.
    server.once(R::kPublishBookServiceCode, LoopbackReply::ok().after(200));
    QTest::mouseClick(publish(), Qt::LeftButton);
    QTest::mouseClick(publish(), Qt::LeftButton);
    // One remaining name means the add page has closed and the page beneath it is back on top.
    ASSERT_TRUE(waitFor([&] { return nav->names().size() == 1; }));
    ASSERT_EQ(sent(R::kPublishBookServiceCode), 1) << "a double click sends one request";
    const LoopbackRequest r = server.requestsFor(R::kPublishBookServiceCode).first();
    EXPECT_EQ(keysOf(r),
              sorted(QStringList{u"GoodsID"_s, u"Remark"_s, u"ServiceQty"_s, u"Price"_s, u"LimitQty"_s, u"BeginTime"_s,
                                 u"EndTime"_s, u"ShopId"_s}));
    EXPECT_EQ(r.param(u"GoodsID"_s), u"S1"_s);
    // The hidden quantities are still part of the request and go out as 0 instead of being left
    // out.
    EXPECT_EQ(r.param(u"ServiceQty"_s), u"0"_s);
    EXPECT_EQ(r.param(u"LimitQty"_s), u"0"_s);
    // The price is sent as a plain number: the field shows 48.00 but the request carries 48.
    EXPECT_EQ(r.param(u"Price"_s), u"48"_s);
    EXPECT_EQ(r.param(u"ShopId"_s), u"900201"_s);
    // The page was given no fixed dates, so the end is checked against the begin time that was
    // actually sent: one month later by the same helper.
    const qint64 begin = r.param(u"BeginTime"_s).toLongLong();
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(r.param(u"EndTime"_s).toLongLong()),
              ServiceLogic::addMonth(QDateTime::fromMSecsSinceEpoch(begin)));
    EXPECT_TRUE(told(u"发布成功"_s));
}

// One month after 31 January would be 31 February, so the day is cut to the month's last, 28 in
// 2025. The time of day survives down to the milliseconds.
TEST_F(BookServicePageTest, ANewPeriodOpenedOnTheLastOfJanuaryEndsOnTheLastOfFebruary)
{
    const QDateTime opened(QDate(2025, 1, 31), QTime(16, 5, 9, 120));
    const ServiceBookServiceForm form = ServiceBookServiceForm::add(opened);
    EXPECT_EQ(form.beginDate, opened);
    EXPECT_EQ(form.endDate, QDateTime(QDate(2025, 2, 28), QTime(16, 5, 9, 120)));
}

TEST_F(BookServicePageTest, DeleteAsksFirstAndCancelSendsNothing)
{
    auto* page = push(new EditBookServicePage(savedItem()));
    EXPECT_EQ(page->formView()->priceRow()->field()->text(), u"19.90"_s);
    // On the edit bar button 0 deletes and button 1 saves.
    QTest::mouseClick(page->bar()->button(0), Qt::LeftButton);
    // answer() presses the named dialog button and returns the question, so this line both checks
    // the text and declines.
    EXPECT_EQ(answer(u"dialogCancel"_s), u"您是否要删除这个预约项目?"_s);
    EXPECT_EQ(sent(R::kDeleteBookServiceCode), 0);
    EXPECT_TRUE(page->bar()->button(1)->isEnabled()) << "a declined question leaves the page as it was";
    // The second round takes the same path with the other answer, showing that declining does not
    // block a later delete.
    QTest::mouseClick(page->bar()->button(0), Qt::LeftButton);
    answer(u"dialogConfirm"_s);
    ASSERT_TRUE(waitSent(R::kDeleteBookServiceCode, 1));
    EXPECT_EQ(keysOf(server.requestsFor(R::kDeleteBookServiceCode).first()), QStringList{u"ID"_s});
    EXPECT_EQ(server.requestsFor(R::kDeleteBookServiceCode).first().param(u"ID"_s), u"BK1"_s);
    EXPECT_TRUE(waitFor([&] { return told(u"已经删除"_s); }));
}

TEST_F(BookServicePageTest, WhileASaveRunsNeitherSaveNorDeleteCanStart)
{
    auto* page = push(new EditBookServicePage(savedItem()));
    // The delay gives time to see both buttons disabled, and the failure keeps the page open so
    // that their return can be checked.
    server.once(R::kChangeBookServiceCode, LoopbackReply::fail(u"预约项目已过期"_s).after(300));
    QTest::mouseClick(page->bar()->button(1), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page->bar()->button(1)->isEnabled(); }));
    EXPECT_FALSE(page->bar()->button(0)->isEnabled()) << "one change of the item at a time";
    ASSERT_TRUE(waitFor([&] { return told(u"预约项目已过期"_s); }));
    ASSERT_TRUE(waitFor([&] { return page->bar()->button(0)->isEnabled() && page->bar()->button(1)->isEnabled(); }));
    EXPECT_EQ(sent(R::kChangeBookServiceCode), 1);
    EXPECT_EQ(sent(R::kDeleteBookServiceCode), 0);
    const LoopbackRequest r = server.requestsFor(R::kChangeBookServiceCode).first();
    EXPECT_TRUE(keysOf(r).contains(u"BillID"_s));
    // The saved item has mode 0 and a quantity of 30, which goes out unchanged, in contrast to the
    // 0 sent for a service.
    EXPECT_EQ(r.param(u"ServiceQty"_s), u"30"_s) << "a goods item sends its quantities as loaded";
}

// Without a BILLID the page builds no action bar at all, so bar() is null here and callers have to
// allow for that.
TEST_F(BookServicePageTest, AnItemWithoutItsIdentifierOffersNoDeleteOrSave)
{
    auto* page = push(new EditBookServicePage(savedItem(QString())));
    EXPECT_EQ(page->bar(), nullptr);
    EXPECT_EQ(nav->window->findChild<BottomButtonBar*>(u"book-service-edit-bar"_s), nullptr);
}

TEST_F(BookServicePageTest, ThePickerPopsTheTappedItem)
{
    // The local name shown hides the fixture's method of that name, hence this->shown below. The
    // pending result is kept here and awaited after the tap, since waiting for it now would block
    // before anything was chosen.
    auto shown = AppNavigator::pushAdaptive(new ChooseBookServicePage, PresentKind::dialog);
    ASSERT_TRUE(waitFor([&] { return this->shown<ServiceBookServiceCell>(u"book-service-row-BK1"_s) != nullptr; }));
    QTest::mouseClick(this->shown<ServiceBookServiceCell>(u"book-service-row-BK1"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return nav->names().size() == 1; }));
    const PageResultValue result = QCoro::waitFor(std::move(shown));
    // value() would quietly return a default-constructed model for a wrong type, so the type is
    // checked first.
    ASSERT_TRUE(result.canConvert<BookServiceModel>());
    EXPECT_EQ(result.value<BookServiceModel>().BILLID(), u"BK1"_s);
}
