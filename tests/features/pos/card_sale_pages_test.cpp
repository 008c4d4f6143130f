// The count-card and time-card forms against the loopback server: the bill each kind sends, the
// checks that stop before sending, the card item and staff rows, the member's password, a refused
// or failed bill, a second Confirm, the bill photo and the layout by width.

#include "features/pos/card_sale_pages.h"
#include "features/pos/widgets/pos_service_card_sale_view.h"

#include "core/app/app_navigator.h"
#include "core/app/deploy_settings.h"
#include "core/pay/pos_retail_pay.h"
#include "core/session/session.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "features/pos/goods_modify_page.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "features/vip/vip_info_service_page.h"
#include "shared/sale/pos_retail_calc.h"
#include "support/hostile_numbers.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds given to each polled wait before it counts as failed.
constexpr int kBound = 5000;
// The request codes of the two bills, one per card kind. billsSent() picks between them, and the
// fixture answers both with the same handler.
const QString kCalcCode = u"210020507_v1"_s;
const QString kTimeCode = u"210020511_v1"_s;
// Stored as the member's password in the password cases, which type 123456 as the matching entry;
// the two have to change together.
const QString kMd5Of123456 = u"e10adc3949ba59abbe56e057f20f883e"_s;

// left lands in CALCCOUNT, the number the card row shows as remaining. PAYCALCCOUNT is the same
// for both count cards here.
JsonMap countCard(const QString& id, const QString& name, qint64 left)
{
    return JsonMap{{u"GOODSID"_s, id},
                   {u"GOODSNAME"_s, name},
                   {u"PRICE"_s, 30},
                   {u"CALCPRICE"_s, 25},
                   {u"CALCCOUNT"_s, left},
                   {u"PAYCALCCOUNT"_s, 2},
                   {u"INVALIDDATE"_s, u"2027-12-31"_s}};
}

// used lands in PAYCALCCOUNT, which the form shows as the uses already consumed once the card is
// chosen.
JsonMap timeCard(const QString& id, const QString& name, qint64 used)
{
    return JsonMap{{u"GOODSID"_s, id},
                   {u"GOODSNAME"_s, name},
                   {u"PRICE"_s, 300},
                   {u"PAYCALCCOUNT"_s, used},
                   {u"BEGINDATE"_s, u"2026-01-01"_s},
                   {u"INVALIDDATE"_s, u"2026-12-31"_s}};
}

// Rules A (x 1, y 2), B (no shares) and C (z 0.1), as the line editor hands them back.
QList<JsonMap> rulesAbc()
{
    // Builds one employee's part of a rule: who, under which name, and how much money.
    const auto share = [](const char16_t* id, const char16_t* name, double money) {
        return Json(
            JsonMap{{u"ID"_s, QString::fromUtf16(id)}, {u"NAME"_s, QString::fromUtf16(name)}, {u"MONEY"_s, money}});
    };
    // B has a name but an empty saleArr, so it must leave no trace in the staff row or in the
    // bill, although it stands between two rules that do.
    return {JsonMap{{u"NAME"_s, u"A"_s},
                    {u"GOODSMODE"_s, 1},
                    {u"CALCTYPE"_s, 1},
                    {u"CALCVALUE"_s, 1},
                    {u"saleArr"_s, JsonList{share(u"e1", u"x", 1), share(u"e2", u"y", 2)}}},
            JsonMap{{u"NAME"_s, u"B"_s}, {u"saleArr"_s, JsonList{}}},
            JsonMap{{u"NAME"_s, u"C"_s},
                    {u"GOODSMODE"_s, 1},
                    {u"CALCTYPE"_s, 1},
                    {u"CALCVALUE"_s, 0.1},
                    {u"saleArr"_s, JsonList{share(u"e3", u"z", 0.1)}}}};
}

// Opens the sale forms over a logged-in session and a loopback server, with the outside effects
// replaced: the pause, the photo pick and upload, and the printer are static hooks that record or
// answer at once. SetUp installs them and TearDown puts them back, since they would otherwise
// reach into other tests. The helpers act through the widgets, so each expects open() to have run.
class CardSalePagesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // These switches start off, so a test that needs one turns it on itself through
        // setConfig().
        config = JsonMap{{u"ISNEEDSALER"_s, false}, {u"ISCALCCOUNTPRICE"_s, false}, {u"AUTOSENDPAYSMS"_s, false}};
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"12"_s},
                                                          {u"CompanyID"_s, u"c-1"_s},
                                                          {u"TradeType"_s, u"1"_s},
                                                          {u"CompanyConfig"_s, config}}),
                                       u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        for (const QString& code : {kCalcCode, kTimeCode}) {
            server.on(code, [this](const LoopbackRequest&) {
                // Read when the bill arrives, so a test can set a refusal at any time before
                // Confirm. An empty text means the bill is accepted.
                if (!refusal.isEmpty())
                    return LoopbackReply::fail(refusal);
                // Accepted bills are numbered from B-1 within a test; a refused bill uses up no
                // number.
                return LoopbackReply::ok(JsonMap{{u"BillId"_s, u"B-%1"_s.arg(++bills)}});
            });
        }
        // The line editor asks for the shop's staff and the item's rules; the tests hand its line back.
        server.on(PosRequests::kEmployeesCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"List"_s, JsonList{}}});
        });
        server.on(PosRequests::kCommissionRulesCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"List"_s, JsonList{}}});
        });
        // Saved before the hook is replaced, as TearDown has no other way to restore it.
        savedPause = PosRetailPay::pause;
        PosRetailPay::pause = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
            // Notes the length asked for and returns at once, so the tests can check the pause
            // without sitting through it.
            pauses.append(ms);
            co_return;
        };
        PosRetailPhoto::pick = [this](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
            // A fresh copy on every pick: the form picks twice and must get the bytes both times.
            std::optional<QByteArray> photo = picked;
            co_return photo;
        };
        // Keeps the bytes together with the bill they were sent for; nothing is uploaded.
        PosRetailPhoto::upload = [this](QByteArray bytes, QString billId) { uploads.append({bytes, billId}); };
        // Reports a finished print straight away, so the completion page needs no printer.
        PosCompletePage::printer = [](QString, int) -> QCoro::Task<bool> { co_return true; };
    }
    void TearDown() override
    {
        // The pages go first, while the hooks they may still call are in place; the server goes
        // last.
        nav.reset();
        PosCompletePage::resetForTests();
        PosRetailPhoto::resetForTests();
        PosRetailPay::pause = savedPause;
        LoopbackTest::TearDown();
    }

    // An active member without a password, holding two count cards and two time cards.
    // chooseItem() counts within the list of the open form: index 1 is G2 with one use left on a
    // count form, and G4 used once on a time form.
    VipInfoModel member(JsonMap extra = {}) const
    {
        JsonMap m{
            {u"ID"_s, u"V1"_s},
            {u"NAME"_s, u"张三"_s},
            {u"STATUS"_s, 1},
            {u"ISUSEPASSWD"_s, false},
            {u"calcServicList"_s, JsonList{countCard(u"G1"_s, u"洗剪吹"_s, 8), countCard(u"G2"_s, u"护理"_s, 1)}},
            {u"timeServicList"_s, JsonList{timeCard(u"G3"_s, u"烫染月卡"_s, 4), timeCard(u"G4"_s, u"年卡"_s, 1)}}};
        // Entries in extra replace the defaults of the same key, so a test names just what
        // differs, such as STATUS 2 for a lost card.
        for (const QString& key : extra.keys())
            m.insert(key, extra.value(key));
        return VipInfoModel(m);
    }
    // Writes to the configuration of the current login, so it belongs after SetUp. The next SetUp
    // logs in anew with the defaults.
    void setConfig(const QString& key, const Json& value)
    {
        Session::instance().loginModel()->CompanyConfig().set(key, value);
    }
    // Returns the form inside the new page. The pointer is good until the next open() or reset,
    // which destroys its window.
    PosServiceCardSaleView* open(ServiceCardKind kind, const VipInfoModel& vip, QSize size = QSize(1280, 800))
    {
        nav.reset(); // the old window's navigator goes before the new one is installed
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"PosPage"_s);
        // The casts give both branches one pointer type; the conditional does not compile with two
        // unrelated page classes.
        AppPage* page = kind == ServiceCardKind::calc ? static_cast<AppPage*>(new CalcSalePage(vip))
                                                      : static_cast<AppPage*>(new TimeSalePage(vip));
        AppNavigator::push(page, nav->navigator);
        NavHarness::settle();
        return page->findChild<PosServiceCardSaleView*>();
    }
    // Skips hidden widgets, so nullptr means "not on screen", and some tests use it to show that a
    // control is absent. A widget inside a hidden parent counts as hidden as well.
    template <class W = QWidget> W* find(const QString& name) const
    {
        for (W* w : nav->window->findChildren<W*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    QString field(const QString& name) const
    {
        auto* f = nav->window->findChild<AppTextField*>(name);
        // A missing field yields a text that no expectation uses, so the comparison fails readably
        // and nothing is dereferenced.
        return f ? f->text() : u"(missing)"_s;
    }
    // Replaces the text as a paste does: through the field's rule, refused whole when it breaks it.
    void type(const QString& name, const QString& text)
    {
        auto* f = nav->window->findChild<AppTextField*>(name);
        ASSERT_NE(f, nullptr) << name.toStdString();
        // With everything selected, the insert replaces the old text; inserting an empty text
        // clears the field.
        f->lineEdit()->selectAll();
        f->lineEdit()->insert(text);
    }
    // Finds the row whether or not it is visible, unlike find(), and may return null.
    FormSelectRow* row(const QString& name) const { return nav->window->findChild<FormSelectRow*>(name); }
    // Lets the events run after the press, so the next line sees its effect. That makes it unfit
    // for two presses in a row without the server's answer in between.
    void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        NavHarness::settle();
    }
    // Picks the member's card item through the card-item page.
    void chooseItem(int index)
    {
        // The service row opens the card page, and the page pops itself once a card is tapped.
        click(row(u"posSvcService"_s));
        ASSERT_EQ(nav->names().last(), u"VipInfoServicePage"_s);
        QWidget* cell = nullptr;
        // The assignment inside the condition keeps the cell that the last poll found, as the
        // cards may appear a little after the page does.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (cell = find(u"vipServiceCard-"_s + QString::number(index))); }, kBound));
        click(cell);
        // The form takes over the choice when the page has left the top, so its fields are not
        // read before then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().last() != u"VipInfoServicePage"_s; }, kBound));
        NavHarness::settle();
    }
    // The line editor comes back with this quantity and these rules.
    void editLine(qint64 qty, const QList<JsonMap>& rules)
    {
        // The staff row opens the editor once an item is chosen, so chooseItem() has to come
        // first.
        click(row(u"posSvcSaler"_s));
        auto* editor = nav->window->findChild<GoodsModifyPage*>();
        ASSERT_NE(editor, nullptr);
        // The line names G1 whichever card was chosen; what the tests rely on is its quantity and
        // the rules attached to it.
        const GoodsModel line(
            JsonMap{{u"ID"_s, u"G1"_s}, {u"NAME"_s, u"洗剪吹"_s}, {u"GOODSMODE"_s, 1}, {u"SALEQTY"_s, qty}});
        setXgxzGoodsDataArr(line, rules);
        // Pops the editor with a ready-made line in place of pressing its own confirm button, so
        // the form is tested apart from the editor's input. The rules must be attached before
        // this.
        AppNavigator::pop(editor, QVariant::fromValue(line));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // A popped page can live on for a moment, so either its destruction or another
                // page on top counts as finished.
                return nav->window->findChild<GoodsModifyPage*>() == nullptr
                    || nav->names().last() != u"GoodsModifyPage"_s;
            },
            kBound));
        NavHarness::settle();
    }
    // Looks for the visible button in the form. On a narrow window that button is hidden and the
    // bottom bar's button has to be used.
    void confirm() { click(find(u"posSvcConfirm"_s)); }
    QList<LoopbackRequest> billsSent(ServiceCardKind kind) const
    {
        return server.requestsFor(kind == ServiceCardKind::calc ? kCalcCode : kTimeCode);
    }
    // Adds up both kinds, so a zero also rules out a bill sent under the wrong code.
    int sent() const { return int(billsSent(ServiceCardKind::calc).size() + billsSent(ServiceCardKind::time).size()); }
    // Sends the digits key by key. No button is pressed afterwards, so the tests rely on the
    // dialog acting by itself once the entry is complete.
    void typePassword(const QString& digits)
    {
        QLineEdit* f = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (f = find<QLineEdit>(u"payPasswordField"_s)); }, kBound));
        QTest::keyClicks(f, digits);
        NavHarness::settle();
    }

    JsonMap config;
    std::unique_ptr<NavHarness> nav;
    // While this holds a text, both bill requests fail with it as the message.
    QString refusal;
    int bills = 0;
    QList<std::chrono::milliseconds> pauses;
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> savedPause;
    // What the photo picker will return; empty stands for a user who picked nothing.
    std::optional<QByteArray> picked;
    QList<std::pair<QByteArray, QString>> uploads;
};

} // namespace

TEST_F(CardSalePagesTest, EitherKindSendsItsBillAndOpensItsCompletion)
{
    LanguageScope zh(S::Kind::Zh);
    const struct
    {
        ServiceCardKind kind;
        const char* code;
        // The two kinds differ in one parameter: ImageCount goes with the count card alone.
        QStringList params;
        const char* goodsId;
        const char* status;
    } cases[] = {
        {ServiceCardKind::calc,
         "210020507_v1",
         {u"ShopId"_s, u"VipId"_s, u"Remark"_s, u"commissionList"_s, u"IsSms"_s, u"Qty"_s, u"GoodsId"_s,
          u"ImageCount"_s},
         "G1",
         "计次卡支付成功"},
        {ServiceCardKind::time,
         "210020511_v1",
         {u"ShopId"_s, u"VipId"_s, u"Remark"_s, u"commissionList"_s, u"IsSms"_s, u"Qty"_s, u"GoodsId"_s},
         "G3",
         "时段卡支付成功"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Both turns share one server, and the count of sent bills below has to start from zero.
        server.clearRequests();
        open(c.kind, member());
        chooseItem(0);
        EXPECT_EQ(field(u"posSvcPayCount"_s), u"1"_s) << "a new item starts at one use";
        // The form holds 1 here, so a refusal of the whole text leaves 1, while cutting off the
        // fraction would show 2. The next line then types the 2 that is really sent.
        type(u"posSvcPayCount"_s, u"2.9"_s);
        EXPECT_EQ(field(u"posSvcPayCount"_s), u"1"_s) << "a part use is refused, not cut to 2";
        type(u"posSvcPayCount"_s, u"2"_s);
        type(u"posSvcRemark"_s, u"加急"_s);
        confirm();
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().last() == u"PosCompletePage"_s; }, kBound));
        const QList<LoopbackRequest> sentBills = billsSent(c.kind);
        ASSERT_EQ(sentBills.size(), 1);
        const LoopbackRequest& r = sentBills.first();
        // The order is checked where the parameters are built; the wire carries them signed and sorted.
        QStringList names;
        // Keeps just the expected names, so parameters added for the transport do not matter and a
        // missing one does. This filter would also hide an ImageCount on the time bill, which is
        // why that is checked by itself below.
        for (const QString& n : r.paramNames())
            if (c.params.contains(n))
                names << n;
        QStringList expected = c.params;
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected) << "every parameter of the bill";
        EXPECT_EQ(r.hasParam(u"ImageCount"_s), c.kind == ServiceCardKind::calc);
        EXPECT_EQ(r.param(u"Qty"_s), u"2"_s) << "the count shown";
        EXPECT_EQ(r.param(u"GoodsId"_s), QString::fromUtf8(c.goodsId));
        EXPECT_EQ(r.param(u"VipId"_s), u"V1"_s);
        EXPECT_EQ(r.param(u"ShopId"_s), u"12"_s);
        EXPECT_EQ(r.param(u"Remark"_s), u"加急"_s);
        // No staff were entered, and the bill says so with an empty list rather than by leaving
        // the parameter out.
        EXPECT_EQ(r.param(u"commissionList"_s), u"[]"_s);
        EXPECT_EQ(r.param(u"IsSms"_s), u"0"_s);
        QLabel* status = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (status = find<QLabel>(u"posCompleteStatus"_s)); }, kBound));
        EXPECT_EQ(status->text(), QString::fromUtf8(c.status));
    }
}

TEST_F(CardSalePagesTest, ChecksBeforeSendingStopWithTheirMessage)
{
    LanguageScope zh(S::Kind::Zh);
    const QString zeroCount = u"消费次数不能为空或为零"_s;
    // Each case breaks one rule and keeps the others: the lost card has an item and a count of 1,
    // so its status is the one thing that can stop it.
    const struct
    {
        const char* name;
        bool lost;
        bool choose;
        const char* count;
        QString message;
    } cases[] = {
        {"lost card", true, true, "1", u"会员卡已挂失"_s}, {"no card item", false, false, "1", u"请选择消费项目"_s},
        {"empty count", false, true, "", zeroCount},       {"zero", false, true, "0", zeroCount},
        {"zeros", false, true, "000", zeroCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the message of the case before, so it does not stay over the next form.
        Hud::dismiss();
        PosServiceCardSaleView* form =
            open(ServiceCardKind::calc, member(c.lost ? JsonMap{{u"STATUS"_s, 2}} : JsonMap{}));
        if (c.choose)
            chooseItem(0);
        // "000" is accepted by the field and has to be caught when Confirm is pressed, by its
        // value and not by its text.
        type(u"posSvcPayCount"_s, QString::fromUtf8(c.count));
        // The history runs on through the cases, so a new message is recognised by growth and not
        // by its words; two cases in a row expect the same text.
        const qsizetype before = Hud::history().size();
        confirm();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().size() > before; }, kBound));
        EXPECT_EQ(Hud::history().last(), c.message);
        EXPECT_EQ(sent(), 0);
        EXPECT_FALSE(form->isBusy());
        EXPECT_EQ(field(u"posSvcPayCount"_s), QString::fromUtf8(c.count)) << "the input stays as typed";
    }
}

// The use count keeps its count when a text it cannot take is pasted (letters, a sign that would
// credit uses back, a part use), says why, and the bill sends the count still shown.
TEST_F(CardSalePagesTest, HostileNumbersAreRefusedWholeAndTheShownCountIsSent)
{
    LanguageScope zh(S::Kind::Zh);
    for (const HostileNumber& c : hostileNumbers()) {
        SCOPED_TRACE(c.name);
        // Each case waits for exactly one bill, so the one from the case before must not be
        // counted.
        server.clearRequests();
        open(ServiceCardKind::calc, member());
        chooseItem(0);
        auto* count = nav->window->findChild<AppTextField*>(u"posSvcPayCount"_s);
        ASSERT_NE(count, nullptr);
        // 3 differs from the starting count of 1, so a paste that reset the field would be seen as
        // well as one that got through.
        type(u"posSvcPayCount"_s, u"3"_s);
        pasteInto(count, c.text);
        EXPECT_EQ(count->text(), u"3"_s);
        // The expected message is worked out from the whole-number rule and the pasted text, so it
        // follows the rule when that changes.
        EXPECT_EQ(shownRefusal(count), hostileMessage(NumberInput::integer(), c));
        confirm();
        ASSERT_TRUE(QTest::qWaitFor([&] { return billsSent(ServiceCardKind::calc).size() == 1; }, kBound));
        EXPECT_EQ(billsSent(ServiceCardKind::calc).first().param(u"Qty"_s), u"3"_s);
    }
}

TEST_F(CardSalePagesTest, StaffRowFollowsTheEditorAndAnotherItemClearsIt)
{
    LanguageScope zh(S::Kind::Zh);
    open(ServiceCardKind::calc, member());
    // Before an item is chosen the staff row only says so.
    const qsizetype before = Hud::history().size();
    click(row(u"posSvcSaler"_s));
    EXPECT_EQ(nav->window->findChild<GoodsModifyPage*>(), nullptr);
    ASSERT_GT(Hud::history().size(), before);
    EXPECT_EQ(Hud::history().last(), u"请先选择消费项目"_s);

    chooseItem(0);
    EXPECT_EQ(row(u"posSvcService"_s)->value(), u"洗剪吹"_s);
    // 5 is typed first so that the 3 from the editor shows clearly which of the two wins.
    type(u"posSvcPayCount"_s, u"5"_s);
    editLine(3, rulesAbc());
    EXPECT_EQ(field(u"posSvcPayCount"_s), u"3"_s) << "the editor's quantity replaces what was typed";
    // Rule A lists both of its shares, B is left out for want of any, and C follows after a blank.
    EXPECT_EQ(row(u"posSvcSaler"_s)->value(), u"Ax:1元y:2元 Cz:0.1元"_s);

    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return billsSent(ServiceCardKind::calc).size() == 1; }, kBound));
    // Each share becomes one entry: A gives two and C one, three in all. Name carries the rule's
    // name, not the employee's, and 0.1 must be written without a rounding tail.
    EXPECT_EQ(billsSent(ServiceCardKind::calc).first().param(u"commissionList"_s),
              uR"([{"EmpID":"e1","Name":"A","GoodsMode":1,"CalcType":1,"CalcValue":1,"Money":1},)"
              uR"({"EmpID":"e2","Name":"A","GoodsMode":1,"CalcType":1,"CalcValue":1,"Money":2},)"
              uR"({"EmpID":"e3","Name":"C","GoodsMode":1,"CalcType":1,"CalcValue":0.1,"Money":0.1}])"_s);

    // A fresh form: another item drops the staff entered for the first and starts at one use.
    open(ServiceCardKind::calc, member());
    chooseItem(0);
    editLine(3, rulesAbc());
    // Chosen while the first item's staff and its count of 3 are still in the form, so both have
    // to be cleared by the change itself.
    chooseItem(1);
    EXPECT_EQ(row(u"posSvcService"_s)->value(), u"护理"_s);
    EXPECT_EQ(field(u"posSvcPayCount"_s), u"1"_s);
    EXPECT_TRUE(row(u"posSvcSaler"_s)->showsPlaceholder());
    EXPECT_EQ(row(u"posSvcSaler"_s)->shownText(), u"尚未录入员工提成，点击进行录入"_s);
}

// The walk's count card: staff split at 11 uses of a 3.80-a-use rule, then sold at 2 uses. The
// amounts follow the uses; a split of more than the whole is refused before anything is booked.
TEST_F(CardSalePagesTest, StaffAmountsFollowTheUsesAndASplitBeyondTheWholeIsNotBooked)
{
    LanguageScope zh(S::Kind::Zh);
    // 41.8 is the whole commission at 11 uses of 3.80, and each share's money is its percentage of
    // that: 50 gives 20.90.
    const auto rules = [](double firstRate, double secondRate) {
        const auto share = [](const char16_t* id, double rate, double money) {
            return Json(JsonMap{{u"ID"_s, QString::fromUtf16(id)},
                                {u"NAME"_s, QString::fromUtf16(id)},
                                {u"RATE"_s, rate},
                                {u"MONEY"_s, money}});
        };
        return QList<JsonMap>{JsonMap{{u"NAME"_s, u"A"_s},
                                      {u"GOODSMODE"_s, 1},
                                      {u"CALCTYPE"_s, 1},
                                      {u"CALCVALUE"_s, 3.8},
                                      {u"saleArr"_s,
                                       JsonList{share(u"e1", firstRate, 41.8 * firstRate / 100),
                                                share(u"e2", secondRate, 41.8 * secondRate / 100)}}}};
    };
    open(ServiceCardKind::calc, member());
    chooseItem(0);
    editLine(11, rules(50, 50));
    // The count drops after the split was made. At 2 uses the whole is 7.60, so each half becomes
    // 3.80 and not the 20.90 the editor handed back.
    type(u"posSvcPayCount"_s, u"2"_s);
    EXPECT_EQ(row(u"posSvcSaler"_s)->value(), u"Ae1:3.8元e2:3.8元"_s);
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return billsSent(ServiceCardKind::calc).size() == 1; }, kBound));
    EXPECT_EQ(billsSent(ServiceCardKind::calc).first().param(u"Qty"_s), u"2"_s);
    EXPECT_EQ(billsSent(ServiceCardKind::calc).first().param(u"commissionList"_s),
              uR"([{"EmpID":"e1","Name":"A","GoodsMode":1,"CalcType":1,"CalcValue":3.8,"Money":3.8},)"
              uR"({"EmpID":"e2","Name":"A","GoodsMode":1,"CalcType":1,"CalcValue":3.8,"Money":3.8}])"_s);

    open(ServiceCardKind::calc, member());
    chooseItem(0);
    // 150 and 50 make 200 percent, or 83.60 out of 41.80, which Confirm has to refuse.
    editLine(11, rules(150, 50));
    const qsizetype before = Hud::history().size();
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().size() > before; }, kBound));
    EXPECT_EQ(Hud::history().last(), u"提成比例不能大于100%"_s);
    // The one bill is from the first half of the test, as the requests were not cleared in
    // between.
    EXPECT_EQ(billsSent(ServiceCardKind::calc).size(), 1) << "nothing more booked";
}

TEST_F(CardSalePagesTest, TheStaffEditorStartsFromTheTypedUsesAndKeepsThem)
{
    LanguageScope zh(S::Kind::Zh);
    open(ServiceCardKind::calc, member());
    chooseItem(0);
    type(u"posSvcPayCount"_s, u"11"_s);
    click(row(u"posSvcSaler"_s));
    auto* editor = nav->window->findChild<GoodsModifyPage*>();
    ASSERT_NE(editor, nullptr);
    // The editor is confirmed untouched, so the quantity it returns is the one it started with.
    // Had it started from 1, the field would fall back from 11 to 1. The fixture's empty staff and
    // rule lists are enough for this.
    click(find(u"goodsModifyConfirm"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<GoodsModifyPage*>() == nullptr; }, kBound));
    NavHarness::settle();
    EXPECT_EQ(field(u"posSvcPayCount"_s), u"11"_s) << "choosing the staff keeps the uses";
}

TEST_F(CardSalePagesTest, RequiredStaffWithoutSharesAlertsAndSendsNothing)
{
    LanguageScope zh(S::Kind::Zh);
    // Set before the form opens; with the fixture's default the missing staff would not stop the
    // bill.
    setConfig(u"ISNEEDSALER"_s, true);
    open(ServiceCardKind::time, member());
    chooseItem(0);
    // Rules came back, but nobody was given a share.
    editLine(1, {JsonMap{{u"NAME"_s, u"A"_s}, {u"saleArr"_s, JsonList{}}}});
    confirm();
    QLabel* message = nullptr;
    // This message comes as a dialog, so it is looked for as a label on screen and not in the Hud
    // history.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (message = find<QLabel>(u"dialogMessage"_s)); }, kBound));
    EXPECT_EQ(message->text(), u"尚未录入员工提成，点击进行录入"_s);
    EXPECT_EQ(sent(), 0);
}

TEST_F(CardSalePagesTest, PasswordMembersConfirmBeforeTheBillGoesOut)
{
    const struct
    {
        const char* name;
        S::Kind lang;
        // A null pointer means that the dialog is closed, and is kept apart from an empty entry.
        const char* digits; // none: the dialog is closed
        bool sends;
        const char* amount;
    } cases[] = {
        {"correct", S::Kind::Zh, "123456", true, "2次"},
        {"correct, English", S::Kind::En, "123456", true, "2 uses"},
        {"wrong", S::Kind::Zh, "654321", false, "2次"},
        {"closed", S::Kind::Zh, nullptr, false, "2次"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageScope language(c.lang);
        server.clearRequests();
        // The fixture collects pauses through all cases, and each successful one expects a single
        // entry.
        pauses.clear();
        PosServiceCardSaleView* form =
            open(ServiceCardKind::calc, member({{u"ISUSEPASSWD"_s, true}, {u"PASSWORD"_s, kMd5Of123456}}));
        chooseItem(0);
        type(u"posSvcPayCount"_s, u"2"_s);
        confirm();
        QLabel* amount = nullptr;
        // The amount label marks the dialog as open. Its text is searched and not compared whole,
        // since other words may stand around the count.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (amount = find<QLabel>(u"payPasswordAmount"_s)); }, kBound));
        EXPECT_TRUE(amount->text().contains(QString::fromUtf8(c.amount))) << amount->text().toStdString();
        // Read once the dialog is up, so what is counted below can come from nothing but the
        // digits or the close button.
        const qsizetype before = Hud::history().size();
        if (c.digits)
            typePassword(QString::fromUtf8(c.digits));
        else
            click(find(u"payPasswordClose"_s));
        if (c.sends) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().last() == u"PosCompletePage"_s; }, kBound));
            // The successful path asks for one pause of 1000 ms before the completion page; the
            // hook noted it without waiting.
            EXPECT_EQ(pauses, QList<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});
            EXPECT_TRUE(form->isBusy()) << "Confirm stays off behind the completion page";
            EXPECT_EQ(billsSent(ServiceCardKind::calc).size(), 1);
        } else {
            // There is no event to wait for when nothing is sent, so the pending events are run
            // before the zero is checked.
            NavHarness::settle();
            EXPECT_EQ(sent(), 0);
            EXPECT_FALSE(form->isBusy());
            EXPECT_TRUE(find<QPushButton>(u"posSvcConfirm"_s)->isEnabled());
            if (!c.digits) {
                EXPECT_EQ(Hud::history().size(), before) << "closing the dialog says nothing";
            } else {
                // The message may come after the settle, so it is polled. The size is tested first
                // because last() must not be called on an empty history.
                EXPECT_TRUE(QTest::qWaitFor(
                    [] { return Hud::history().size() && Hud::history().last() == u"密码不正确"_s; }, kBound));
            }
        }
    }
}

TEST_F(CardSalePagesTest, AFailedBillKeepsEveryInputAndTakesConfirmAgain)
{
    const struct
    {
        const char* name;
        bool serverRefuses; // else the request fails before it reaches any server
    } cases[] = {{"refused by the server", true}, {"failed on the way", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageScope zh(S::Kind::Zh);
        refusal = c.serverRefuses ? u"剩余次数不足"_s : QString();
        // With an empty base address the request cannot reach the loopback server, so it fails on
        // the client's side.
        if (!c.serverRefuses)
            DeploySettings::override(DeploySettings::kBusinessServerBase, QString());
        PosServiceCardSaleView* form = open(ServiceCardKind::calc, member());
        chooseItem(0);
        type(u"posSvcPayCount"_s, u"7"_s);
        type(u"posSvcRemark"_s, u"备注"_s);
        const qsizetype before = Hud::history().size();
        confirm();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().size() > before; }, kBound));
        NavHarness::settle();
        // The exact words are known for the server's refusal alone; for the other case it is
        // enough that some message appeared.
        if (c.serverRefuses) {
            EXPECT_EQ(Hud::history().last(), u"剩余次数不足"_s);
        }
        EXPECT_FALSE(form->isBusy());
        EXPECT_TRUE(find<QPushButton>(u"posSvcConfirm"_s)->isEnabled());
        EXPECT_NE(nav->names().last(), u"PosCompletePage"_s);
        // The form must stay as it was, so that pressing Confirm again can send the same bill
        // without typing anything anew.
        EXPECT_EQ(field(u"posSvcPayCount"_s), u"7"_s);
        EXPECT_EQ(field(u"posSvcRemark"_s), u"备注"_s);
        EXPECT_EQ(row(u"posSvcService"_s)->value(), u"洗剪吹"_s);
        // Puts the server address back for whatever runs next; in the first case it changes
        // nothing.
        DeploySettings::override(DeploySettings::kBusinessServerBase, server.baseUrl());
    }
}

TEST_F(CardSalePagesTest, ASecondConfirmWhileSendingSendsNoSecondBill)
{
    open(ServiceCardKind::calc, member());
    chooseItem(0);
    // Looked up once and pressed directly, as the click() helper would run the events between the
    // presses and let the answer in.
    QWidget* button = find(u"posSvcConfirm"_s);
    ASSERT_NE(button, nullptr);
    // Both presses land before the server's answer is read.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().last() == u"PosCompletePage"_s; }, kBound));
    // Gives a second bill time to arrive before the bills are counted.
    NavHarness::settle();
    EXPECT_EQ(billsSent(ServiceCardKind::calc).size(), 1);
}

TEST_F(CardSalePagesTest, ABillPhotoIsCountedAndUploadedUnderTheNewBill)
{
    LanguageScope zh(S::Kind::Zh);
    open(ServiceCardKind::calc, member());
    EXPECT_EQ(find(u"posSvcPhoto"_s)->accessibleName(), u"添加单据照片"_s);
    // The photo is set before the tap, since the hook reads it at the moment the picker is asked.
    picked = QByteArray("jpeg-bytes");
    click(find(u"posSvcPhoto"_s));
    // Looks the tile up again on every poll, as it may be replaced when the photo changes. Its
    // accessible name tells whether a photo is held: add without one, change with one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return find(u"posSvcPhoto"_s) && find(u"posSvcPhoto"_s)->accessibleName() == u"更换单据照片"_s; },
        kBound));
    // Delete takes it away again, and a second pick brings it back.
    click(find(u"posRetail.photoDelete"_s));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return find(u"posSvcPhoto"_s) && find(u"posSvcPhoto"_s)->accessibleName() == u"添加单据照片"_s; },
        kBound));
    click(find(u"posSvcPhoto"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"posRetail.photoDelete"_s) != nullptr; }, kBound));

    // The item is chosen after the photo, so the bill below also shows that choosing an item does
    // not drop the photo.
    chooseItem(0);
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().last() == u"PosCompletePage"_s; }, kBound));
    EXPECT_EQ(billsSent(ServiceCardKind::calc).first().param(u"ImageCount"_s), u"1"_s);
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().first, QByteArray("jpeg-bytes"));
    // The upload needs the number from the server's reply, so it can happen only after the bill
    // was accepted; the first accepted bill of a test is B-1.
    EXPECT_EQ(uploads.first().second, u"B-1"_s);

    // A time card has no photo to take.
    open(ServiceCardKind::time, member());
    EXPECT_EQ(find(u"posSvcPhoto"_s), nullptr);
}

TEST_F(CardSalePagesTest, CardRowsAndUsedCountInEachLanguage)
{
    const struct
    {
        S::Kind lang;
        const char* countRow; // the second count card has one use left
        const char* timeRow;
        const char* usedBefore;
        const char* usedAfter; // the second time card, used once
    } cases[] = {
        {S::Kind::Zh, "1次", "有效期", "已经消费0次", "已经消费1次"},
        {S::Kind::ZhHant, "1次", "有效期", "已經消費0次", "已經消費1次"},
        {S::Kind::En, "1 use remaining", "Validity period", "Used 0 times", "Used 1 time"},
    };
    for (const auto& c : cases) {
        LanguageScope language(c.lang);
        SCOPED_TRACE(c.countRow);
        open(ServiceCardKind::calc, member());
        // Index 1 is G2 with one use left, which picks the singular in English.
        auto* countRow = nav->window->findChild<PosSvcServiceRow*>(u"posSvcCard-1"_s);
        ASSERT_NE(countRow, nullptr);
        EXPECT_EQ(countRow->texts().countLabel, QString::fromUtf8(c.countRow));
        EXPECT_EQ(nav->window->findChild<FormTextRow*>(u"posSvcUsed"_s), nullptr) << "count cards show no usage row";

        open(ServiceCardKind::time, member());
        auto* timeRow = nav->window->findChild<PosSvcServiceRow*>(u"posSvcCard-0"_s);
        ASSERT_NE(timeRow, nullptr);
        EXPECT_EQ(timeRow->texts().countLabel, QString::fromUtf8(c.timeRow));
        auto* used = nav->window->findChild<FormTextRow*>(u"posSvcUsed"_s);
        ASSERT_NE(used, nullptr);
        // No card is chosen yet, so the row shows 0 although the member's cards have been used.
        EXPECT_EQ(used->value(), QString::fromUtf8(c.usedBefore));
        chooseItem(1);
        // The same row object is read again, so choosing a card has to update it in place.
        EXPECT_EQ(used->value(), QString::fromUtf8(c.usedAfter));
    }
}

TEST_F(CardSalePagesTest, LayoutFollowsTheWindowWidth)
{
    const struct
    {
        int width;
        bool side;
        // Three layouts: the bar button at 500, a button under the stacked form at 700, and the
        // form beside the card from 900 on. The exact widths where they change are not fixed by
        // this test.
        bool barButton; // else the button under the form
    } cases[] = {{500, false, true}, {700, false, false}, {900, true, false}, {1280, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        PosServiceCardSaleView* form = open(ServiceCardKind::calc, member(), QSize(c.width, 800));
        EXPECT_EQ(form->isSideBySide(), c.side);
        auto* bar = nav->window->findChild<BottomButtonBar*>(u"posSvcBar"_s);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->isVisible(), c.barButton);
        // The two confirm buttons exclude each other, so at any tested width there is exactly one
        // to press.
        EXPECT_EQ(find(u"posSvcConfirm"_s) != nullptr, !c.barButton);
        if (!c.barButton) {
            EXPECT_EQ(find(u"posSvcConfirm"_s)->width(), 200);
        }
        QWidget* card = nav->window->findChild<QWidget*>(u"posSvcMember"_s);
        QWidget* fields = nav->window->findChild<QWidget*>(u"posSvcFields"_s);
        // The two widgets need not share a parent, so both positions are taken in window
        // coordinates before they are compared.
        const QPoint cardAt = card->mapTo(nav->window.get(), QPoint());
        const QPoint fieldsAt = fields->mapTo(nav->window.get(), QPoint());
        if (c.side) {
            // Measuring from the middle of the card leaves room for margins and still tells beside
            // from under.
            EXPECT_GT(fieldsAt.x(), cardAt.x() + card->width() / 2) << "the form stands beside the card";
        } else {
            EXPECT_GT(fieldsAt.y(), cardAt.y() + card->height() / 2) << "the form stands under the card";
        }
        saveShot(nav->window->grab(), u"card-sale-%1"_s.arg(c.width));
    }
    // The bar's button sends too on a narrow window.
    open(ServiceCardKind::calc, member(), QSize(500, 800));
    chooseItem(0);
    // confirm() would find no visible button at this width, so the bar's button is taken by its
    // index.
    click(nav->window->findChild<BottomButtonBar*>(u"posSvcBar"_s)->button(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return billsSent(ServiceCardKind::calc).size() == 1; }, kBound));
}

TEST_F(CardSalePagesTest, HomeReturnsToTheCashier)
{
    LanguageScope english(S::Kind::En);
    open(ServiceCardKind::time, member());
    auto* home = nav->window->findChild<QAbstractButton*>(u"posSvcHome"_s);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->toolTip(), u"Back to home"_s);
    home->click();
    NavHarness::settle();
    // Only the root is left, so the sale page was popped and not covered by another page.
    EXPECT_EQ(nav->names(), QStringList{u"PosPage"_s});
}

// Both forms in both looks, the three languages and three widths: the title follows the language,
// no row of the form is cut at the window's edge, and the confirm button sits where the width says.
TEST_F(CardSalePagesTest, BothFormsInEveryLookLanguageAndWidth)
{
    const struct
    {
        S::Kind kind;
        const char* name;
        // Indexed by k below: 0 is the count card's title and 1 the time card's.
        const char* titles[2];
    } languages[] = {{S::Kind::Zh, "zh", {"计次卡消费", "时段卡消费"}},
                     {S::Kind::ZhHant, "zh-Hant", {"計次卡消費", "時段卡消費"}},
                     {S::Kind::En, "en", {"Count-based card consumption", "Time-based card consumption"}}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const auto& lang : languages)
            for (ServiceCardKind kind : {ServiceCardKind::calc, ServiceCardKind::time})
                for (int width : {500, 900, 1280}) {
                    const int k = kind == ServiceCardKind::calc ? 0 : 1;
                    SCOPED_TRACE(testing::Message()
                                 << uiStyleName(style).toStdString() << " " << lang.name << " " << k << " " << width);
                    LookScope look(style);
                    LanguageScope language(lang.kind);
                    open(kind, member(), QSize(width, 900));
                    chooseItem(0);
                    // Fills the staff row with real amounts, so the widths are checked with
                    // content and not with the placeholder.
                    editLine(1, rulesAbc());
                    // The picture is thrown away; taking it makes Qt finish pending layouts, so
                    // the positions read next are final.
                    nav->window->grab();
                    auto* scaffold = nav->window->findChild<PosServiceCardSaleView*>()->findChild<NavScaffold*>();
                    ASSERT_TRUE(scaffold && scaffold->bar());
                    EXPECT_EQ(scaffold->bar()->titleLabel()->text(), QString::fromUtf8(lang.titles[k]));
                    for (const char* name : {"posSvcService", "posSvcSaler"}) {
                        QWidget* r = row(QString::fromUtf8(name));
                        // QRect::right() is left plus width minus 1, so a row that ends flush with
                        // the window gives width - 1.
                        const QRect at(r->mapTo(nav->window.get(), QPoint()), r->size());
                        EXPECT_LE(at.right(), width) << name;
                        EXPECT_GE(at.left(), 0) << name;
                    }
                    saveShot(nav->window->grab(),
                             u"card-sale-%1-%2-%3-%4"_s
                                 .arg(uiStyleName(style), QLatin1String(lang.name), k == 0 ? u"calc"_s : u"time"_s)
                                 .arg(width));
                }
}
