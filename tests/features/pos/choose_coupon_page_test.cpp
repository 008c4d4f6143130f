// The coupon chooser: its list parameters and the reading of a code check as tables, and the page
// against the loopback server: segments, choosing, the code dialog and the scan path.

#include "features/pos/choose_coupon_page.h"

#include "core/app/app_navigator.h"
#include "core/session/session.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "features/pos/pos_requests.h"
#include "shared/widgets/coupon_cards.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Calls the parameter builder directly for each row and compares the keys it fills, in order,
// since QStringList equality depends on order. The rows cover a walk-in customer, a member with
// only an ID, one with a null OPENID, and one with both.
TEST(CouponListParams, SendOnlyWhatTheMemberHas)
{
    const struct
    {
        std::optional<VipInfoModel> member;
        int segment;
        int page;
        QStringList keys;
        // Expected Type, which is not the segment index: segment 0 gives 0 and segment 1 gives 2.
        // The last row passes segment 5, which has to fall back to 0.
        qint64 type;
    } cases[] = {
        {std::nullopt, 0, 1, {u"PN"_s, u"Type"_s}, 0},
        {VipInfoModel(JsonMap{{u"ID"_s, 77}}), 0, 2, {u"PN"_s, u"VipId"_s, u"Type"_s}, 0},
        {VipInfoModel(JsonMap{{u"ID"_s, 77}, {u"OPENID"_s, nullptr}}), 1, 1, {u"PN"_s, u"VipId"_s, u"Type"_s}, 2},
        {VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}, {u"OPENID"_s, u"o-9"_s}}),
         1,
         3,
         {u"PN"_s, u"openID"_s, u"VipId"_s, u"Type"_s},
         2},
        {std::nullopt, 5, 1, {u"PN"_s, u"Type"_s}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.join(u',').toStdString());
        const JsonMap p = PosRequests::couponListParams(c.member, c.segment, c.page);
        // Only keys with a value count as sent, so a null entry left in the map would pass here.
        // The walk-in test further down checks the names that really reach the server.
        QStringList sent;
        for (const auto& [key, value] : p)
            if (!value.isNull())
                sent << key;
        EXPECT_EQ(sent, c.keys);
        EXPECT_EQ(J::integer(p.value(u"PN"_s)), c.page);
        EXPECT_EQ(J::integer(p.value(u"Type"_s)), c.type);
        // The rows hold the ID both as the number 77 and as the text V1. Either way VipId has to
        // equal what ID() returns, not the raw JSON value.
        if (c.member && c.member->has(u"ID"_s)) {
            EXPECT_EQ(p.value(u"VipId"_s), Json(c.member->ID())) << "sent as text";
        }
    }
}

// Reads check answers for company "77". IsUse 0 with a matching company is accepted with its
// money: CompanyID 77 and Money "12.5" give ok and 12.5, so numbers and text are interchangeable.
// A different, absent or null company is refused with money 0, as are IsUse 1 and -1, each with
// its own message.
TEST(CouponCheckOf, ReadsIsUseAndTheCompany)
{
    // The messages are localised, so the language is fixed before the table's English texts are
    // compared.
    LanguageScope en(S::Kind::En);
    const struct
    {
        JsonMap answer;
        // False means that no result at all is expected, as for IsUse 2. The remaining columns of
        // such a row are not compared.
        bool known;
        bool ok;
        double money;
        QString message;
    } cases[] = {
        {JsonMap{{u"IsUse"_s, 0}, {u"CompanyID"_s, 77}, {u"Money"_s, u"12.5"_s}}, true, true, 12.5, {}},
        {JsonMap{{u"IsUse"_s, u"0"_s}, {u"CompanyID"_s, u"78"_s}, {u"Money"_s, 3}}, true, false, 0,
         u"This coupon belongs to another merchant."_s},
        {JsonMap{{u"IsUse"_s, 0}, {u"Money"_s, 3}}, true, false, 0, u"This coupon belongs to another merchant."_s},
        {JsonMap{{u"IsUse"_s, 0}, {u"CompanyID"_s, nullptr}}, true, false, 0,
         u"This coupon belongs to another merchant."_s},
        {JsonMap{{u"Money"_s, 3}, {u"CompanyID"_s, u"77"_s}}, true, true, 3, {}}, // a missing IsUse reads 0
        {JsonMap{{u"IsUse"_s, 1}, {u"CompanyID"_s, u"77"_s}}, true, false, 0, u"This coupon has already been used."_s},
        {JsonMap{{u"IsUse"_s, -1}}, true, false, 0, u"Coupon not found"_s},
        {JsonMap{{u"IsUse"_s, 2}}, false, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Json(c.answer).encodeText().toStdString());
        const auto r = PosRequests::couponCheckOf(c.answer, u"77"_s);
        // This has to be a fatal assertion: the lines below dereference the optional, which is
        // undefined when it is empty.
        ASSERT_EQ(r.has_value(), c.known);
        if (!r)
            continue;
        EXPECT_EQ(r->ok, c.ok);
        EXPECT_DOUBLE_EQ(r->money, c.money);
        EXPECT_EQ(r->message, c.message);
        // A refusal is still a properly read answer, so the error flag stays unset for the refused
        // rows as well as the accepted ones.
        EXPECT_FALSE(r->error);
    }
    // The missing company is refused again, now in Traditional Chinese, which shows that the text
    // follows the language in force when the answer is read.
    LanguageScope zhHant(S::Kind::ZhHant);
    EXPECT_EQ(PosRequests::couponCheckOf(JsonMap{{u"IsUse"_s, 0}}, u"77"_s)->message, u"優惠券是別的商家的。"_s);
}

namespace {

// A signed-in company "77", three offered coupons and one expired, the chooser presented as a
// dialog over checkout.
class ChooseCouponPageTest : public LoopbackTest
{
protected:
    // The session and both server handlers are in place before any page exists, because the
    // chooser starts loading as soon as a test opens it.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        JsonMap m{{u"UserID"_s, u"u-7"_s}, {u"CompanyID"_s, u"77"_s}, {u"ShopID"_s, u"12"_s}, {u"IsAdmin"_s, true}};
        Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        // The requested Type picks the rows: "2" returns the single expired coupon and anything
        // else the three offered ones. The total equals the rows sent and stays below the page
        // size of 20, so one page holds the whole list.
        server.on(PosRequests::kCheckoutCouponsCode, [](const LoopbackRequest& r) {
            JsonList rows;
            if (r.param(u"Type"_s) == u"2")
                rows.append(Json(coupon(u"EXP-1"_s, 20, 199)));
            else
                for (const auto& [code, money, limit] :
                     {std::tuple{"C-125", 12.5, 100.0}, {"C-005", 0.05, 0.0}, {"C-100", 100.0, 1000.0}})
                    rows.append(Json(coupon(QString::fromLatin1(code), money, limit)));
            return LoopbackReply::ok(JsonMap{{u"PN"_s, 1},
                                             {u"PageNumber"_s, 1},
                                             {u"PageSize"_s, 20},
                                             {u"TotalNumber"_s, rows.size()},
                                             {u"DataArr"_s, rows}});
        });
        // The code itself selects the outcome: "used" is refused, "odd" gets an IsUse value with
        // no known meaning, and "boom" fails the call. Any other code is worth 8.8 and belongs to
        // company 77, sent as a number although the session holds it as text.
        server.on(PosRequests::kCouponCheckCode, [](const LoopbackRequest& r) {
            const QString code = r.param(u"Code"_s);
            if (code == u"used")
                return LoopbackReply::ok(JsonMap{{u"IsUse"_s, 1}});
            if (code == u"odd")
                return LoopbackReply::ok(JsonMap{{u"IsUse"_s, 2}});
            if (code == u"boom")
                return LoopbackReply::fail(u"券码服务暂停"_s);
            return LoopbackReply::ok(JsonMap{{u"IsUse"_s, 0}, {u"CompanyID"_s, 77}, {u"Money"_s, 8.8}});
        });
        // The window has to be active before the tests type, because Qt reports keyboard focus
        // only for widgets in the active window.
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        nav->setRoot(u"GoodsSalePage"_s);
    }
    // The window and its pages are destroyed before the base fixture is torn down, the reverse of
    // the order in SetUp.
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }

    // Offered and expired rows carry the same dates. What makes EXP-1 impossible to choose in
    // these tests is therefore the segment it was loaded for, not its ENDDATE.
    static JsonMap coupon(const QString& code, double money, double limit)
    {
        return JsonMap{{u"COUPONCODE"_s, code},           {u"MONEY"_s, money},
                       {u"LIMITMONEY"_s, limit},          {u"ISLITMITVIP"_s, false},
                       {u"BEGINDATE"_s, u"2026-12-01"_s}, {u"ENDDATE"_s, u"2027-01-31"_s}};
    }

    // Keeps the task that will deliver the page's result, so a test can act on the page first and
    // collect the outcome later with finish(). It returns once the first load is done.
    void open(std::optional<VipInfoModel> member = std::nullopt)
    {
        page = new ChooseCouponPage(std::move(member));
        result = std::make_unique<QCoro::Task<PageResultValue>>(AppNavigator::pushAdaptive(page, PresentKind::dialog));
        waitForList(1);
    }
    // The count is the total for the current page: 1 after opening, 2 after one change of segment,
    // 3 after the next. Waiting only for loading to end could succeed before the new load had
    // begun. A failed assertion leaves just this helper, so tests still check that a row exists
    // before using it.
    void waitForList(int loads)
    {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return page->list()->loadCount() >= loads && !page->list()->loading(); }, 5000));
        FrameScheduler::settle();
    }
    // Gives nullptr when the list has no such row, which is why the tests assert on it before
    // tapping or reading.
    CouponCard* row(int i) const
    {
        return page->findChild<CouponCard*>(u"ChooseCouponPage.row."_s + QString::number(i));
    }
    // Clicks the centre of the widget. The widget must exist, since its size is read to find that
    // point.
    void tap(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        FrameScheduler::settle();
    }
    // Segment 0 lists the offered coupons and segment 1 the expired ones.
    void selectSegment(int i) { tap(page->findChild<SegmentedControl*>(u"ChooseCouponPage.segments"_s)->segment(i)); }
    QString topRoute() const { return nav->navigator->top()->name(); }
    // Returns once the dialog is the top route, so its field and buttons can be looked up right
    // away.
    void openCodeDialog()
    {
        page->findChild<QPushButton*>(u"ChooseCouponPage.code"_s)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == u"CouponCodeDialog"; }, 5000));
    }
    // The named widget wraps the actual line edit, hence the two lookups. Call it only while the
    // code dialog is open, because the outer result is dereferenced unchecked.
    QLineEdit* codeField() const
    {
        return nav->window->findChild<QWidget*>(u"couponCodeField"_s)->findChild<QLineEdit*>();
    }
    // Searches the whole window, since the dialogs are routes of their own and not children of the
    // chooser. It gives nullptr when no such button exists.
    QAbstractButton* dialogButton(const QString& name) const { return nav->window->findChild<QAbstractButton*>(name); }
    // Counts from the start of the test, so a loop has to compare against a value taken
    // beforehand.
    int checks() const { return int(server.requestsFor(PosRequests::kCouponCheckCode).size()); }
    // Moves the task out, so it can be called once for each open(). An invalid result means the
    // page closed without a choice and becomes nullopt.
    std::optional<CouponChoice> finish()
    {
        const PageResultValue r = awaitTask(std::move(*result));
        if (!r.isValid())
            return std::nullopt;
        return r.value<CouponChoice>();
    }

    std::unique_ptr<NavHarness> nav;
    // Replaced by each open(). The tests do not touch it again once the chooser has closed.
    ChooseCouponPage* page = nullptr;
    std::unique_ptr<QCoro::Task<PageResultValue>> result;
};

} // namespace

TEST_F(ChooseCouponPageTest, AWalkInListSendsOnlyPageAndType)
{
    open();
    const QList<LoopbackRequest> sent = server.requestsFor(PosRequests::kCheckoutCouponsCode);
    ASSERT_EQ(sent.size(), 1);
    // The full list of names is compared, so a VipId or openID sent empty would fail here, which
    // the table test above would not notice for nulls.
    EXPECT_EQ(sent[0].paramNames(),
              (QStringList{u"InterfaceCode"_s, u"PN"_s, u"Type"_s, u"appid"_s, u"timestamp"_s, u"signature"_s}));
    EXPECT_EQ(sent[0].param(u"PN"_s), u"1"_s);
    EXPECT_EQ(sent[0].param(u"Type"_s), u"0"_s);
    ASSERT_NE(row(2), nullptr);
    EXPECT_EQ(server.rejectedSignatures(), 0);
}

TEST_F(ChooseCouponPageTest, AnIssuingCouponIsChosenWithItsMoneyAndCode)
{
    open(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}}));
    EXPECT_EQ(server.requestsFor(PosRequests::kCheckoutCouponsCode)[0].param(u"VipId"_s), u"V1"_s);
    ASSERT_NE(row(0), nullptr);
    // A tap on an offered row is enough to finish the chooser; there is no confirm step.
    tap(row(0));
    const auto chosen = finish();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_DOUBLE_EQ(chosen->money, 12.5);
    EXPECT_EQ(chosen->code, u"C-125"_s);
}

TEST_F(ChooseCouponPageTest, ExpiredCouponsAreShownButCannotBeChosen)
{
    open();
    selectSegment(1);
    waitForList(2);
    const QList<LoopbackRequest> sent = server.requestsFor(PosRequests::kCheckoutCouponsCode);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].param(u"Type"_s), u"2"_s);
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->lineText(), u"EXP-1"_s);
    // A tap that did choose the coupon would close the chooser and change the top route.
    tap(row(0));
    EXPECT_EQ(topRoute(), u"ChooseCouponPage"_s) << "the chooser stays open";
    // The segment already selected does not reload; going back does.
    selectSegment(1);
    EXPECT_EQ(server.requestsFor(PosRequests::kCheckoutCouponsCode).size(), 2);
    selectSegment(0);
    waitForList(3);
    EXPECT_EQ(server.requestsFor(PosRequests::kCheckoutCouponsCode).last().param(u"Type"_s), u"0"_s);
    // Closing the page from outside completes its task without a value, which finish() reports as
    // no choice.
    AppNavigator::pop(page);
    EXPECT_FALSE(finish().has_value());
}

// Amounts appear without rounding or padding: 12.5 keeps its one decimal, 0.05 both of its own,
// and 100 has none. A limit of 0 is still written out rather than hidden.
TEST_F(ChooseCouponPageTest, CardsShowCouponMoneyExactly)
{
    open();
    const struct
    {
        int row;
        const char* amount;
        const char* limit;
    } cases[] = {{0, "￥12.5元", "满100元可用"}, {1, "￥0.05元", "满0元可用"}, {2, "￥100元", "满1000元可用"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        ASSERT_NE(row(c.row), nullptr);
        EXPECT_EQ(row(c.row)->face()->amountText(), QString::fromUtf8(c.amount));
        EXPECT_EQ(row(c.row)->face()->limitText(), QString::fromUtf8(c.limit));
    }
}

TEST_F(ChooseCouponPageTest, ATypedCodeIsSentAsTypedAndChosenWithThatText)
{
    open();
    openCodeDialog();
    // The outer and inner spaces are deliberate: trimming or joining the text, either in the
    // request or in the returned choice, would fail the comparisons below.
    QTest::keyClicks(codeField(), u" 88 01 "_s);
    dialogButton(u"couponCodeConfirm"_s)->click();
    const auto chosen = finish();
    ASSERT_EQ(checks(), 1);
    EXPECT_EQ(server.requestsFor(PosRequests::kCouponCheckCode)[0].param(u"Code"_s), u" 88 01 "_s);
    ASSERT_TRUE(chosen.has_value());
    // The money comes from the check answer, as a typed code has no list row to take it from.
    EXPECT_DOUBLE_EQ(chosen->money, 8.8);
    EXPECT_EQ(chosen->code, u" 88 01 "_s);
}

TEST_F(ChooseCouponPageTest, TwoQuickConfirmsSendOneCheckAndEnterSendsNone)
{
    open();
    openCodeDialog();
    // The field takes the typing at once; Enter in it neither submits nor leaves the dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return codeField()->hasFocus(); }, 5000));
    QTest::keyClicks(codeField(), u"used"_s);
    QTest::keyClick(codeField(), Qt::Key_Return);
    FrameScheduler::settle();
    EXPECT_TRUE(codeField()->hasFocus());
    EXPECT_EQ(topRoute(), u"CouponCodeDialog"_s);
    // The two clicks follow each other without returning to the event loop, so the second arrives
    // before the first answer can be handled.
    dialogButton(u"couponCodeConfirm"_s)->click();
    dialogButton(u"couponCodeConfirm"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == u"ChooseCouponPage"; }, 5000));
    FrameScheduler::settle();
    // The total also covers the Enter press above, so a single check proves that neither it nor
    // the second click sent one.
    EXPECT_EQ(checks(), 1);
}

TEST_F(ChooseCouponPageTest, RefusalsAndFailuresKeepTheChooserOpen)
{
    const struct
    {
        const char* code;
        const char* shown;
        bool dialogStays;
    } cases[] = {{"used", "优惠券已被使用", false}, {"boom", "券码服务暂停", false}, {"odd", nullptr, true}};
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The message history and the check count both grow across the rows, so each pass takes
        // its own starting values.
        const qsizetype before = Hud::history().size();
        const int sent = checks();
        openCodeDialog();
        QTest::keyClicks(codeField(), QString::fromLatin1(c.code));
        dialogButton(u"couponCodeConfirm"_s)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return checks() == sent + 1; }, 5000));
        if (c.dialogStays) {
            // An answer of unknown kind: the dialog stays open and nothing is said. A second Confirm
            // goes out only once the first answer has been handled, so it marks that moment.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // Each poll clicks again, and clicks made while the first check is still
                    // pending send nothing. The button is looked up every time because it may be
                    // absent at a given poll.
                    if (auto* b = dialogButton(u"couponCodeConfirm"_s))
                        b->click();
                    return checks() == sent + 2;
                },
                5000));
            FrameScheduler::settle();
            EXPECT_EQ(topRoute(), u"CouponCodeDialog"_s);
            EXPECT_EQ(Hud::history().size(), before);
            dialogButton(u"couponCodeCancel"_s)->click();
            FrameScheduler::settle();
        } else {
            // The refused code shows the app's own text, while the failed call shows the message
            // sent by the server unchanged.
            ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().size() > before; }, 5000));
            EXPECT_EQ(Hud::history().last(), QString::fromUtf8(c.shown));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == u"ChooseCouponPage"; }, 5000));
    }
    // None of the three answers may have completed the chooser, so it has to be closed here and
    // yield no choice.
    AppNavigator::pop(page);
    EXPECT_FALSE(finish().has_value());
}

TEST_F(ChooseCouponPageTest, ScanClosesTheDialogFirstAndACancelledScanChoosesNothing)
{
    open();
    openCodeDialog();
    dialogButton(u"couponCodeScan"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == u"ScanInputDialog"; }, 5000));
    // The code dialog must be gone from the whole stack, not merely covered by the scan dialog.
    EXPECT_FALSE(nav->names().contains(u"CouponCodeDialog"_s));
    dialogButton(u"scan-input-cancel"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == u"ChooseCouponPage"; }, 5000));
    FrameScheduler::settle();
    EXPECT_EQ(checks(), 0);

    // A scanned code is checked and chosen as scanned.
    openCodeDialog();
    dialogButton(u"couponCodeScan"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == u"ScanInputDialog"; }, 5000));
    // Setting the field's text stands in for a scanner. The code is not one of the special ones,
    // so the server accepts it.
    nav->window->findChild<QLineEdit*>(u"scan-input-field"_s)->setText(u"SC-1"_s);
    dialogButton(u"scan-input-confirm"_s)->click();
    const auto chosen = finish();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->code, u"SC-1"_s);
    EXPECT_EQ(server.requestsFor(PosRequests::kCouponCheckCode).last().param(u"Code"_s), u"SC-1"_s);
}

// Two styles and three languages make six passes, each handing two images to saveShot: the list
// and the code dialog. The pictures are not compared with anything here.
TEST_F(ChooseCouponPageTest, Screenshots)
{
    const struct
    {
        S::Kind kind;
        const char* name;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh-Hant"}, {S::Kind::En, "en"}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const auto& lang : languages) {
            SCOPED_TRACE(testing::Message() << lookName(style) << " " << lang.name);
            // Look and language are set before the root and the chooser are created, so both pages
            // are built under them.
            LookScope look(style);
            LanguageScope language(lang.kind);
            nav->setRoot(u"GoodsSalePage"_s);
            open();
            // The third row being there means that all the offered coupons are loaded before the
            // picture is taken.
            ASSERT_NE(row(2), nullptr);
            saveShot(nav->window->grab(),
                     u"choose-coupon-%1-%2"_s.arg(QLatin1String(lookName(style)), QLatin1String(lang.name)));
            openCodeDialog();
            saveShot(nav->window->grab(),
                     u"choose-coupon-code-%1-%2"_s.arg(QLatin1String(lookName(style)), QLatin1String(lang.name)));
            dialogButton(u"couponCodeCancel"_s)->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == u"ChooseCouponPage"; }, 5000));
            AppNavigator::pop(page);
            // Collects the result before the next pass, where open() replaces the stored task.
            EXPECT_FALSE(finish().has_value());
        }
}
