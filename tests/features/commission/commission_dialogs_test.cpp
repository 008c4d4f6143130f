// The per-item commission dialogs: the rule lists they build, the process table's row states, the
// save steps they share (one request at a time, open after a failure) and their frame's sizes.

#include "features/commission/commission_dialogs.h"

#include "core/app/app_navigator.h"
#include "core/pay/pay_json.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/route_view.h"
#include "core/utils/completion.h"
#include "support/hostile_numbers.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for waits on a save or a closing dialog; a wait ends as soon as its
// condition holds.
constexpr int kBound = 5000;

// The newest message shown, or an empty text if there has been none.
QString lastToast()
{
    const QStringList h = Hud::history();
    return h.isEmpty() ? QString() : h.last();
}

// A sellable item as the dialogs receive it: mode 0 is a product and the tests use mode 1 for a
// service. The two prices differ, 12.5 and 8, so that a mix-up of the sale and purchase labels
// would show.
GoodsModel item(const QString& id, qint64 mode)
{
    return GoodsModel(JsonMap{{u"ID"_s, id},
                              {u"NAME"_s, mode == 0 ? u"矿泉水"_s : u"洗剪吹"_s},
                              {u"GOODSMODE"_s, mode},
                              {u"PRICE"_s, 12.5},
                              {u"PURPRICE"_s, qint64(8)},
                              {u"UNITNAME"_s, u"次"_s}});
}

// A stored rule. Type 0 is a percentage and type 1 a fixed amount. Stored rules use upper-case
// keys, while the lists sent by a save use Name, CalcType and CalcValue.
GoodsCommissionModel rule(const QString& name, qint64 type, double value)
{
    return GoodsCommissionModel(JsonMap{{u"NAME"_s, name}, {u"CALCTYPE"_s, type}, {u"CALCVALUE"_s, value}});
}

// A dialog shown over a plain root page, and a save whose answer the test holds.
class CommissionDialogTest : public ::testing::Test
{
protected:
    // The named root page is what dialogOpen measures against: anything else on top counts as a
    // dialog.
    void SetUp() override
    {
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(u"SettingsRoot"_s);
        Hud::dismiss();
    }
    void TearDown() override
    {
        // A save still waiting at the gate is let through first, so that its coroutine can end
        // while the fixture it writes to exists.
        if (gate)
            gate->finish();
        // Dialogs are closed one by one from the top, since a test may leave several open.
        while (nav->navigator->canPop()) {
            nav->navigator->pop();
            nav->settle();
        }
        // The dialog's task goes before the window it belongs to.
        shown.reset();
        nav.reset();
    }

    // The save handed to single-item dialogs. It records the rules, waits if the test has set a
    // gate, and then returns the prepared answer. The captured pointer lives in the function
    // object and not in the coroutine, so the holder must keep that object until the save has
    // ended.
    SingleCommissionSubmit single()
    {
        return [this](JsonList rules) -> QCoro::Task<bool> {
            // Recorded before the wait, so a test can count the saves that have started while one
            // is still held.
            sent.append(PayJson::encode(Json(rules)));
            if (gate)
                co_await Completion::wait(gate);
            // Read after the gate has opened, so the value that counts is the one set at that
            // time.
            co_return answer;
        };
    }
    // The save for batch dialogs, which also records the scope. It has no gate and answers at
    // once.
    BatchCommissionSubmit batch()
    {
        return [this](int scope, JsonList rules) -> QCoro::Task<bool> {
            scopes.append(scope);
            sent.append(PayJson::encode(Json(rules)));
            co_return answer;
        };
    }
    // Keeps the dialog's task in the fixture, where it stays until the next show or TearDown.
    // After settling, the dialog's controls can be looked up.
    void show(QCoro::Task<void> task)
    {
        shown = std::make_unique<QCoro::Task<void>>(std::move(task));
        nav->settle();
    }
    // False with no route at all as well as on the root page.
    bool dialogOpen() const { return nav->navigator->top() && nav->navigator->top()->name() != u"SettingsRoot"_s; }
    // Gives null for a control that is not in the window, which the tests also use to prove that a
    // button is absent.
    template <typename W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    void type(const QString& field, const QString& text)
    {
        auto* f = find<AppTextField>(field);
        ASSERT_NE(f, nullptr) << field.toStdString();
        // The old text is deleted explicitly, so typing an empty text leaves an empty field, as
        // the cases with a missing value need.
        f->lineEdit()->selectAll();
        f->lineEdit()->del();
        // Typed through the field's filter; keyClicks takes ASCII only.
        f->lineEdit()->insert(text);
    }
    void press(const QString& name)
    {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        // click() does nothing on a disabled button, so a press that is meant to be ignored can go
        // through here too.
        b->click();
        nav->settle();
    }
    void confirm()
    {
        press(u"commission.confirm"_s);
        // Confirming may first have to take over an edit still in progress. No edit may be left
        // pending after 100 ms, or the rules sent could lack the last text typed.
        EXPECT_TRUE(QTest::qWaitFor([] { return FormSubmit::pendingEditCount() == 0; }, 100))
            << "an edit was still waiting to be taken";
        nav->settle();
    }
    void tapOutside()
    {
        // The click goes to the route's own view, at a point near its corner where the dialog's
        // content does not reach.
        auto* view = qobject_cast<RouteView*>(nav->navigator->top()->view());
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(3, 3));
        nav->settle();
    }

    std::unique_ptr<NavHarness> nav;
    std::unique_ptr<QCoro::Task<void>> shown;
    // Shared by every dialog a test opens, so one dialog's type and rows can be seen by the next.
    // Each test starts with a new one.
    CommissionSessionPtr session = std::make_shared<CommissionSetSession>();
    // Null lets a save answer at once; when set, single-item saves wait until it is finished.
    std::shared_ptr<Completion> gate;
    // What the saves report: true closes the dialog, false keeps it open.
    bool answer = true;
    // The rules of each save as JSON text, in the order the saves began. Text is compared so that
    // the written form of a number counts too.
    QStringList sent;
    // The scope of each batch save, in step with the texts in sent.
    QList<int> scopes;
};

} // namespace

TEST(GoodsConfigArr, ReadsOnlyTheChosenFieldAndWritesTheShortestValue)
{
    LanguageScope zh(S::Kind::Zh);
    // The type decides which field is read: with type 0 the 9 in the fixed field is ignored, and a
    // 5 there does not make up for an empty percent field. A percentage of 150 is accepted here, a
    // single dot counts as 0, and a sixth integer digit is refused.
    const struct
    {
        int type;
        const char* percent;
        const char* fixed;
        const char* configArr; // nullptr: refused with a toast
        const char* toast;
    } cases[] = {
        {0, "5", "", R"([{"Name":"商品消费","CalcType":0,"CalcValue":5}])", nullptr},
        {0, "0.1", "9", R"([{"Name":"商品消费","CalcType":0,"CalcValue":0.1}])", nullptr},
        {0, "150", "", R"([{"Name":"商品消费","CalcType":0,"CalcValue":150}])", nullptr},
        {0, ".", "", R"([{"Name":"商品消费","CalcType":0,"CalcValue":0}])", nullptr},
        {0, "1.2.3", "", nullptr, "只能输入数字和小数点"},
        {0, "99999.99", "", R"([{"Name":"商品消费","CalcType":0,"CalcValue":99999.99}])", nullptr},
        {1, "", "100000", nullptr, "整数部分最多5位"},
        {1, "", "1e3", nullptr, "只能输入数字和小数点"},
        {1, "", "2.5", R"([{"Name":"商品消费","CalcType":1,"CalcValue":2.5}])", nullptr},
        {1, "5", "", nullptr, "请输入固定支付金额提成值！"},
        {0, "", "5", nullptr, "请输入客户支付百分比提成值！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.percent) + "|" + c.fixed);
        Hud::dismiss();
        // A refusal gives an empty optional and a toast, never an empty list, so a caller can tell
        // it from a valid result.
        const std::optional<JsonList> rules =
            goodsConfigArr(c.type, QString::fromUtf8(c.percent), QString::fromUtf8(c.fixed));
        if (c.configArr) {
            ASSERT_TRUE(rules.has_value());
            // Shows that 5 is written as 5 and 0.1 as 0.1, without padding or digits left over
            // from a conversion.
            EXPECT_EQ(PayJson::encode(Json(*rules)), QString::fromUtf8(c.configArr));
        } else {
            EXPECT_FALSE(rules.has_value());
            EXPECT_EQ(lastToast(), QString::fromUtf8(c.toast));
        }
    }
}

TEST(ProcessRules, AnOpenRowBlocksAddingAndExportingAndClosedRowsExportInOrder)
{
    LanguageScope zh(S::Kind::Zh);
    CommissionSetSession s;
    // Dereferenced directly because a session without rules must still give a list; only an open
    // row makes the optional empty.
    EXPECT_EQ(PayJson::encode(Json(*processConfigArr(s))), u"[]"_s) << "no list reads as empty";

    // The mode and the price arrive as text, so the checks on the new row show the conversion: "1"
    // becomes the integer 1 and "30" the number 30.0.
    s.goods = GoodsModel(JsonMap{{u"ID"_s, u"S1"_s}, {u"GOODSMODE"_s, u"1"_s}, {u"PRICE"_s, u"30"_s}});
    ASSERT_TRUE(addProcess(s));
    EXPECT_TRUE(s.editing);
    ASSERT_EQ(s.ruleList().size(), 1);
    const GoodsCommissionModel added = s.ruleList().first();
    EXPECT_EQ(added.NAME(), u"未命名工序提成"_s);
    EXPECT_EQ(added.raw(u"GOODSMODE"_s), Json(qint64(1))) << "the mode is read as an integer";
    EXPECT_EQ(added.raw(u"PRICE"_s), Json(30.0));

    // The row just added is still open, and one open row is the limit: both a second row and the
    // export are refused, each with its own message.
    EXPECT_FALSE(addProcess(s));
    EXPECT_EQ(lastToast(), u"请先保存工序提成,再添加工序！"_s);
    EXPECT_FALSE(processConfigArr(s).has_value());
    EXPECT_EQ(lastToast(), u"请先保存工序提成！"_s);

    // Replacing the list removes the open row, so the export goes through. A percentage and a
    // fixed amount show that type, value and order are kept.
    s.rules = QList<GoodsCommissionModel>{rule(u"洗发"_s, 0, 0.1), rule(u"吹干"_s, 1, 2.5)};
    EXPECT_EQ(PayJson::encode(Json(*processConfigArr(s))),
              uR"([{"Name":"洗发","CalcType":0,"CalcValue":0.1},{"Name":"吹干","CalcType":1,"CalcValue":2.5}])"_s);
}

TEST(CommissionDialogGeometry, WidthsAndHeightsByWindow)
{
    // The width is the window less 32, up to 560, or 720 for a full-screen dialog: 500 gives 468.
    // The height is the window less 24 at top and bottom, up to 560; full screen takes 44 and 40
    // off and has no such limit, so 900 gives 816. A window of 20 by 40 ends at 0, not below.
    const struct
    {
        QSize window;
        bool fullScreen;
        int maxWidth;
        int maxHeight;
        int top;
    } cases[] = {
        {{500, 800}, false, 468, 560, 24}, {{1400, 900}, false, 560, 560, 24}, {{1400, 900}, true, 720, 816, 44},
        {{500, 800}, true, 468, 716, 44},  {{700, 500}, false, 560, 452, 24},  {{20, 40}, false, 0, 0, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        const CommissionDialogGeometry g = CommissionDialogGeometry::forWindow(c.window, QMargins(), c.fullScreen);
        EXPECT_EQ(g.maxWidth, c.maxWidth);
        EXPECT_EQ(g.maxHeight, c.maxHeight);
        EXPECT_EQ(g.insets.top(), c.top);
        EXPECT_EQ(g.topAligned, c.fullScreen);
    }
    // The margins at the top, 20, and at the bottom, 10, come off in addition to the fixed 44 and
    // 40, leaving 786.
    EXPECT_EQ(fullDialogHeight(QSize(800, 900), QMargins(0, 20, 0, 10)), 900 - 20 - 44 - 10 - 40);
}

TEST(GoodsCommissionCalc, PriceDropsTrailingZeros)
{
    // The price may come as a number or as text, and both are shown the same way.
    EXPECT_EQ(GoodsCommissionCalc::price(Json(12.0)), u"¥12"_s);
    EXPECT_EQ(GoodsCommissionCalc::price(Json(12.5)), u"¥12.5"_s);
    EXPECT_EQ(GoodsCommissionCalc::price(Json(u"8"_s)), u"¥8"_s);
}

TEST_F(CommissionDialogTest, ShownDialogsKeepToTheirFrameWidth)
{
    const struct
    {
        QSize window;
        bool service;
        int atMost;
    } cases[] = {{{500, 800}, false, 468}, {{1400, 900}, false, 560}, {{1400, 900}, true, 720}};
    // The window is resized before each dialog opens, so the frame is worked out for the new size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atMost);
        nav->resize(c.window);
        show(c.service ? showServiceCommissionDialog(nav->window.get(), false, item(u"S1"_s, 1), single(), session)
                       : showGoodsCommissionDialog(nav->window.get(), false, item(u"G1"_s, 0), single(), session));
        QWidget* content = nav->navigator->top()->content();
        ASSERT_NE(content, nullptr);
        EXPECT_LE(content->width(), c.atMost);
        // An upper limit alone would also accept a collapsed dialog. For 468 the content has to be
        // at least 428 wide.
        EXPECT_GE(content->width(), c.atMost - 40) << "it takes the width it is allowed";
        // Closed before the next pass, which would otherwise open its dialog on top of this one.
        nav->navigator->pop();
        nav->settle();
    }
}

TEST_F(CommissionDialogTest, ConfiguredFixedRuleOpensOnTheFixedTypeAndTheChoiceCarriesOver)
{
    LanguageScope zh(S::Kind::Zh);
    // A rule of type 1 with value 3 must fill the fixed field as 3.00 and leave the percent field
    // empty.
    session->rules = QList<GoodsCommissionModel>{rule(u"商品消费"_s, 1, 3)};
    show(showGoodsCommissionDialog(nav->window.get(), true, item(u"G1"_s, 0), single(), session));
    EXPECT_EQ(find<AppTextField>(u"goodsCommission.fixed"_s)->text(), u"3.00"_s);
    EXPECT_EQ(find<AppTextField>(u"goodsCommission.percent"_s)->text(), QString());
    EXPECT_TRUE(find<QRadioButton>(u"goodsCommission.fixed.radio"_s)->isChecked());
    EXPECT_EQ(find<QLabel>(u"commission.price"_s)->text(), u"商品售价：¥12.5"_s);
    EXPECT_EQ(find<QLabel>(u"commission.purPrice"_s)->text(), u"商品进价：¥8"_s);
    press(u"commission.cancel"_s);
    EXPECT_FALSE(dialogOpen());

    // The next unconfigured item starts on the same type with empty fields.
    show(showGoodsCommissionDialog(nav->window.get(), false, item(u"G2"_s, 0), single(), session));
    // The fixed type comes from the session, where the first dialog left it; the value 3.00 is not
    // taken along.
    EXPECT_TRUE(find<QRadioButton>(u"goodsCommission.fixed.radio"_s)->isChecked());
    EXPECT_EQ(find<AppTextField>(u"goodsCommission.fixed"_s)->text(), QString());
    // The error names the fixed amount, which shows that the carried-over type also decides which
    // field is required.
    confirm();
    EXPECT_EQ(lastToast(), u"请输入固定支付金额提成值！"_s);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(dialogOpen());
    // Opening a dialog puts its item into the shared session, even though nothing was saved.
    EXPECT_EQ(session->goods->ID(), u"G2"_s);
}

TEST_F(CommissionDialogTest, ASecondConfirmWhileSavingSendsNothingAndAFailedSaveStaysOpen)
{
    // Set before the first confirm, so the save is held and the second confirm falls within it.
    gate = std::make_shared<Completion>();
    answer = false;
    show(showGoodsCommissionDialog(nav->window.get(), false, item(u"G1"_s, 0), single(), session));
    find<QRadioButton>(u"goodsCommission.percent.radio"_s)->click();
    type(u"goodsCommission.percent"_s, u"5"_s);
    confirm();
    confirm();
    // One entry after two confirms: the second was dropped, not queued for later.
    EXPECT_EQ(sent, QStringList{uR"([{"Name":"商品消费","CalcType":0,"CalcValue":5}])"_s});
    gate->finish();
    nav->settle();
    // Waits for either outcome, the dialog gone or its button enabled again, so that a wrongly
    // closed dialog fails in the check below and does not use up the time limit.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !find<QAbstractButton>(u"commission.confirm"_s)
                || find<QAbstractButton>(u"commission.confirm"_s)->isEnabled();
        },
        kBound));
    EXPECT_TRUE(dialogOpen()) << "a refused save keeps the dialog";
    EXPECT_EQ(find<AppTextField>(u"goodsCommission.percent"_s)->text(), u"5"_s);

    // Without a gate the retry answers at once, and this time with success.
    gate.reset();
    answer = true;
    confirm();
    // The refused save and the retry: a failure must free the dialog to send again.
    EXPECT_EQ(sent.size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogOpen(); }, kBound));
}

// Both value fields keep their value when a text they cannot take is pasted, say why, and the
// rule sent carries the value still shown.
TEST_F(CommissionDialogTest, HostileNumbersAreRefusedWholeAndTheShownValueIsSent)
{
    LanguageScope zh(S::Kind::Zh);
    const struct
    {
        const char* field;
        int type;
    } fields[] = {{"goodsCommission.percent", 0}, {"goodsCommission.fixed", 1}};
    for (const auto& f : fields) {
        for (const HostileNumber& c : hostileNumbers()) {
            SCOPED_TRACE(std::string(f.field) + ": " + c.name);
            // Each pass expects exactly one save, so the record of the previous one is cleared.
            sent.clear();
            // The type is preset in the session before opening, so the dialog starts on the field
            // under test.
            session->calcType = f.type;
            show(showGoodsCommissionDialog(nav->window.get(), false, item(u"G1"_s, 0), single(), session));
            auto* field = find<AppTextField>(QString::fromLatin1(f.field));
            ASSERT_NE(field, nullptr);
            // A valid value to fall back on. The paste must leave it whole, not merge with it or
            // clear it.
            field->setText(u"12.5"_s);
            pasteInto(field, c.text);
            EXPECT_EQ(field->text(), u"12.5"_s);
            // The expected reason is worked out from the same kind of input rule, so each bad text
            // is matched with its own message.
            EXPECT_EQ(shownRefusal(field), hostileMessage(NumberInput::single(2), c));
            confirm();
            EXPECT_EQ(sent, QStringList{uR"([{"Name":"商品消费","CalcType":%1,"CalcValue":12.5}])"_s.arg(f.type)});
            // The dialog must be gone before the next pass, or a lookup by name could find the old
            // field.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogOpen(); }, kBound));
        }
    }
}

// A single-item dialog may be dismissed by a tap beside it, while a batch dialog has to be closed
// on purpose. The batch dialogs stay open here and TearDown pops them.
TEST_F(CommissionDialogTest, ATapOutsideClosesASingleItemDialogButNotABatchDialog)
{
    show(showGoodsCommissionDialog(nav->window.get(), false, item(u"G1"_s, 0), single(), session));
    tapOutside();
    EXPECT_FALSE(dialogOpen());
    show(showBatchGoodsDialog(nav->window.get(), session, batch()));
    tapOutside();
    EXPECT_TRUE(dialogOpen());
    show(showBatchServiceDialog(nav->window.get(), session, false, 1, batch()));
    tapOutside();
    EXPECT_TRUE(dialogOpen());
}

TEST_F(CommissionDialogTest, BatchGoodsSendsTheChosenScope)
{
    show(showBatchGoodsDialog(nav->window.get(), session, batch()));
    find<QRadioButton>(u"batchGoods.percent.radio"_s)->click();
    type(u"batchGoods.percent"_s, u"8"_s);
    auto* scope = find<SegmentedControl>(u"commission.scope"_s);
    ASSERT_NE(scope, nullptr);
    // The position of the chosen segment is what reaches the save as the scope, here 2.
    scope->segment(2)->click();
    nav->settle();
    confirm();
    EXPECT_EQ(scopes, QList<int>{2});
    EXPECT_EQ(sent, QStringList{uR"([{"Name":"商品消费","CalcType":0,"CalcValue":8}])"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogOpen(); }, kBound));
}

TEST_F(CommissionDialogTest, AnUnconfiguredServiceOpensOneOpenRowThatBlocksAddAndConfirm)
{
    LanguageScope zh(S::Kind::Zh);
    show(showServiceCommissionDialog(nav->window.get(), false, item(u"S1"_s, 1), single(), session));
    // A service without rules does not start with an empty table but with one row of default name
    // and value, already open for editing.
    EXPECT_EQ(find<AppTextField>(u"process.name.0"_s)->text(), u"人工提成"_s);
    EXPECT_EQ(find<AppTextField>(u"process.value.0"_s)->text(), u"0.00"_s);
    // An open row has only its save button; edit and minus belong to closed rows.
    EXPECT_EQ(find<QWidget>(u"process.edit.0"_s), nullptr);
    EXPECT_EQ(find<QWidget>(u"process.minus.0"_s), nullptr);
    press(u"process.add"_s);
    EXPECT_EQ(lastToast(), u"请先保存工序提成,再添加工序！"_s);
    // Confirming does not save the open row by itself. It is refused, and nothing is sent until
    // the row has been closed.
    confirm();
    EXPECT_EQ(lastToast(), u"请先保存工序提成！"_s);
    EXPECT_TRUE(sent.isEmpty());

    // The switch on and 2.5: a fixed amount.
    find<QAbstractButton>(u"process.switch.0"_s)->click();
    nav->settle();
    type(u"process.value.0"_s, u"2.5"_s);
    // Saving the row replaces its fields by a sentence and frees the dialog's confirm. The
    // sentence shows 2.50, while the rule is sent as 2.5.
    press(u"process.save.0"_s);
    ASSERT_NE(find<QLabel>(u"process.desc.0"_s), nullptr);
    EXPECT_EQ(find<QLabel>(u"process.desc.0"_s)->text(), u"固定支付金额 2.50元 给员工提成"_s);
    EXPECT_NE(find<QWidget>(u"process.edit.0"_s), nullptr);
    confirm();
    EXPECT_EQ(sent, QStringList{uR"([{"Name":"人工提成","CalcType":1,"CalcValue":2.5}])"_s});
}

TEST_F(CommissionDialogTest, SavingARowChecksNameAndValue)
{
    LanguageScope zh(S::Kind::Zh);
    show(showServiceCommissionDialog(nav->window.get(), false, item(u"S1"_s, 1), single(), session));
    // The order matters: the refused cases leave the row open for the next one, and the accepted
    // case closes it, so it has to be last. Two spaces pass as a name because the text is not
    // trimmed.
    const struct
    {
        const char* name;
        const char* value;
        const char* toast; // nullptr: saved
    } cases[] = {{"", "1", "提成方式名称不能为空！"}, {"洗发", "", "提成值不能为空！"}, {"  ", "1", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hud::dismiss();
        type(u"process.name.0"_s, QString::fromUtf8(c.name));
        type(u"process.value.0"_s, QString::fromUtf8(c.value));
        press(u"process.save.0"_s);
        if (c.toast) {
            EXPECT_EQ(lastToast(), QString::fromUtf8(c.toast));
            EXPECT_NE(find<QWidget>(u"process.save.0"_s), nullptr) << "the row stays open";
        } else {
            EXPECT_EQ(find<QWidget>(u"process.save.0"_s), nullptr);
            EXPECT_EQ(session->ruleList().first().NAME(), u"  "_s) << "the name is kept as typed";
        }
    }
}

TEST_F(CommissionDialogTest, MinusArmsTheDeleteAndMovesBetweenRowsAndDeletingAllSendsAnEmptyList)
{
    session->rules = QList<GoodsCommissionModel>{rule(u"洗发"_s, 0, 10), rule(u"吹干"_s, 1, 5)};
    show(showServiceCommissionDialog(nav->window.get(), true, item(u"S1"_s, 1), single(), session));
    EXPECT_NE(find<QWidget>(u"process.edit.0"_s), nullptr);
    EXPECT_NE(find<QWidget>(u"process.minus.1"_s), nullptr);

    // The first press only brings up the delete button; the row is removed by a second, separate
    // press.
    press(u"process.minus.0"_s);
    EXPECT_NE(find<QWidget>(u"process.delete.0"_s), nullptr);
    EXPECT_EQ(find<QWidget>(u"process.delete.1"_s), nullptr);
    press(u"process.minus.1"_s);
    EXPECT_EQ(find<QWidget>(u"process.delete.0"_s), nullptr) << "arming another row disarms the first";
    EXPECT_NE(find<QWidget>(u"process.delete.1"_s), nullptr);
    // Removes the second of the two rows, so the one that stays must be the first.
    press(u"process.delete.1"_s);
    ASSERT_EQ(session->ruleList().size(), 1);
    EXPECT_EQ(session->ruleList().first().NAME(), u"洗发"_s);
    press(u"process.minus.0"_s);
    press(u"process.delete.0"_s);
    EXPECT_TRUE(session->ruleList().isEmpty());
    confirm();
    // With no rows left, confirming is allowed and sends an empty list, which is how an item's
    // rules are cleared.
    EXPECT_EQ(sent, QStringList{u"[]"_s});
}

TEST_F(CommissionDialogTest, EditingARowHidesEveryOtherEditAndDelete)
{
    session->rules = QList<GoodsCommissionModel>{rule(u"洗发"_s, 0, 10), rule(u"吹干"_s, 1, 5)};
    show(showServiceCommissionDialog(nav->window.get(), true, item(u"S1"_s, 1), single(), session));
    // Only one row can be open at a time, so the other one loses its buttons until this row is
    // saved.
    press(u"process.edit.1"_s);
    EXPECT_EQ(find<AppTextField>(u"process.value.1"_s)->text(), u"5.00"_s);
    EXPECT_EQ(find<QWidget>(u"process.edit.0"_s), nullptr);
    EXPECT_EQ(find<QWidget>(u"process.minus.0"_s), nullptr);
    type(u"process.value.1"_s, u"7"_s);
    press(u"process.save.1"_s);
    // Opened again to show that the value comes from the saved rule: 7 was typed and 7.00 comes
    // back.
    press(u"process.edit.1"_s);
    EXPECT_EQ(find<AppTextField>(u"process.value.1"_s)->text(), u"7.00"_s) << "a reopened row shows its saved value";
}

TEST_F(CommissionDialogTest, BatchServiceStartsEmptyOnTheConfiguredTabWhateverASingleDialogLeft)
{
    // A single dialog closed without saving leaves its rows in the holder.
    session->rules = QList<GoodsCommissionModel>{rule(u"洗发"_s, 0, 10)};
    // The third argument stands for the configured tab, which starts without rows; the rule left
    // in the session must be neither shown nor sent.
    show(showBatchServiceDialog(nav->window.get(), session, true, 1, batch()));
    EXPECT_EQ(find<QWidget>(u"process.row.0"_s), nullptr);
    confirm();
    EXPECT_EQ(sent, QStringList{u"[]"_s});
    // No segment was chosen, so the scope is the first one.
    EXPECT_EQ(scopes, QList<int>{0});
}

TEST_F(CommissionDialogTest, BatchServiceOnTheUnconfiguredTabStartsWithOneOpenRow)
{
    show(showBatchServiceDialog(nav->window.get(), session, false, 1, batch()));
    EXPECT_EQ(find<AppTextField>(u"process.name.0"_s)->text(), u"人工提成"_s);
    // The new row takes its mode from the number passed to the dialog and keeps it as an integer.
    EXPECT_EQ(session->ruleList().first().raw(u"GOODSMODE"_s), Json(qint64(1)));
    press(u"process.save.0"_s);
    // Adding works only because the first row was saved just before. The new row gets the next
    // index and the name for untitled rows.
    press(u"process.add"_s);
    EXPECT_EQ(find<AppTextField>(u"process.name.1"_s)->text(), u"未命名工序提成"_s);
}

TEST_F(CommissionDialogTest, Pictures)
{
    // Makes pictures to look at and checks nothing, so it is skipped in ordinary runs.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS is set";
    // Two styles, three languages and two widths make 12 looks, and with four dialogs each 48
    // pictures.
    for (UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En})
            for (int width : {500, 1280}) {
                LookScope look(style);
                LanguageScope language(kind);
                nav->resize(QSize(width, 800));
                const QString tag =
                    u"_"_s + uiStyleName(style) + u"_"_s + QString::number(int(kind)) + u"_"_s + QString::number(width);
                // Set again for each look, because the dialogs share the session and change its
                // rows.
                session->rules = QList<GoodsCommissionModel>{rule(u"洗发"_s, 0, 10), rule(u"吹干"_s, 1, 5)};
                // Kept as functions so that each dialog opens only at its turn, with the look then
                // in force. Their order must match the names below, which are picked by the same
                // index.
                const std::function<QCoro::Task<void>()> dialogs[] = {
                    [&] {
                        return showGoodsCommissionDialog(nav->window.get(), false, item(u"G1"_s, 0), single(), session);
                    },
                    [&] { return showBatchGoodsDialog(nav->window.get(), session, batch()); },
                    [&] {
                        return showServiceCommissionDialog(nav->window.get(), true, item(u"S1"_s, 1), single(),
                                                           session);
                    },
                    [&] { return showBatchServiceDialog(nav->window.get(), session, false, 1, batch()); }};
                const char* names[] = {"goods", "batch_goods", "service", "batch_service"};
                for (int i = 0; i < 4; ++i) {
                    show(dialogs[i]());
                    saveShot(nav->window->grab(), u"commission_"_s + QString::fromLatin1(names[i]) + tag);
                    // Closed before the next one opens, so each picture shows a single dialog over
                    // the root page.
                    nav->navigator->pop();
                    nav->settle();
                }
            }
}
