#include "features/pickers/choose_pay_type_page.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/pay_type_page.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "settings_fixture.h"
#include "shots.h"
#include "support/tab_round.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

Json payType(const QString& id, const QString& name, bool system, const QString& remark = QString())
{
    return Json(JsonMap{{u"ID"_s, id}, {u"NAME"_s, name}, {u"ISSYS"_s, system}, {u"REMARK"_s, remark}});
}

// The request's own parameters, without the signing fields.
QStringList ownParams(const LoopbackRequest& r)
{
    QStringList names = r.paramNames();
    for (const QString& signing : {u"InterfaceCode"_s, u"appid"_s, u"timestamp"_s, u"signature"_s})
        names.removeAll(signing);
    return names;
}

const QStringList kCashierHidden = {u"余额支付"_s, u"欠款"_s, u"扫码支付"_s};

class PayTypePageTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        grantEveryPermission();
        server.on(R::kPayTypeListCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(types, r.param(u"PN"_s).toLongLong(), 20));
        });
        server.on(PickersRequests::kPayTypesCode, [this](const LoopbackRequest& r) {
            const qint64 page = r.param(u"PN"_s).toLongLong();
            const JsonList rows = page >= 1 && page <= pickerPages.size() ? pickerPages.at(page - 1) : JsonList();
            return LoopbackReply::ok(
                JsonMap{{u"PageData"_s,
                         JsonMap{{u"PN"_s, page}, {u"PageNumber"_s, pickerPages.size()}, {u"DataArr"_s, rows}}}});
        });
        for (const QString& code : {R::kSavePayTypeCode, R::kDeletePayTypeCode})
            server.on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    QStringList pickerRows() const
    {
        QStringList out;
        for (QWidget* w : nav->window->findChildren<QWidget*>())
            if (w->objectName().startsWith(u"choose-pay-type-row-"_s) && w->isVisibleTo(nav->window.get()))
                out << w->objectName().mid(20);
        return out;
    }
    static void type(AppTextField* field, const QString& text)
    {
        field->editor()->setFocus();
        // As typed: an insert is an edit, where setText is not.
        field->lineEdit()->insert(text);
    }

    JsonList types = {payType(u"1"_s, u"现金"_s, false), payType(u"2"_s, u"微信"_s, false, u"公众号收款"_s)};
    QList<JsonList> pickerPages;
};

} // namespace

// The list asks "21002060301_v1" with an empty name and the page number, and shows each row.
TEST_F(PayTypePageTest, TheListAsksWithAnEmptyNamePageByPage)
{
    for (int i = 3; i <= 25; ++i)
        types.append(payType(QString::number(i), u"方式 %1"_s.arg(i), false));
    auto* page = push(new PayTypePage);
    ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 20; }));
    const LoopbackRequest first = server.requestsFor(R::kPayTypeListCode).first();
    EXPECT_EQ(ownParams(first), (QStringList{u"Name"_s, u"PN"_s}));
    EXPECT_EQ(first.param(u"Name"_s), QString());
    EXPECT_EQ(first.param(u"PN"_s), u"1"_s);
    awaitTask(page->list()->loadMore());
    EXPECT_EQ(page->list()->itemCount(), 25);
    EXPECT_EQ(server.requestsFor(R::kPayTypeListCode).last().param(u"PN"_s), u"2"_s);
    EXPECT_NE(shown(u"pay-type-row-2"_s), nullptr);
}

// 10 MB in a pay type's name and remark: the list laid them out whole and held the window for over
// a minute; the rows show the start of each, and the page stands at once.
TEST_F(PayTypePageTest, AHostileAnswerStandsAtOnce)
{
    const QString huge = QString(u"方式 "_s).repeated(1536 * 1024); // 10 MB as UTF-8
    types = {payType(u"1"_s, huge, false, huge), payType(u"2"_s, u"微信"_s, false)};
    QElapsedTimer clock;
    clock.start();
    auto* page = push(new PayTypePage);
    ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 2; }));
    ASSERT_NE(shown(u"pay-type-row-1"_s), nullptr);
    NavHarness::settle();
    EXPECT_LE(clock.elapsed(), 2000) << "ms";
    for (QLabel* label : shown(u"pay-type-row-1"_s)->findChildren<QLabel*>())
        EXPECT_LE(label->text().size(), 4001) << label->objectName().toStdString();
    EXPECT_EQ(page->list()->items.at(0).NAME(), huge) << "the list keeps the whole text";
}

// A blank name is refused under the field and as a toast, with the focus there; a name with spaces
// around it goes as typed with ID ""; two quick saves send one request.
TEST_F(PayTypePageTest, TheAddFormRefusesABlankNameAndSendsOneRequestAsTyped)
{
    openWindow(QSize(700, 800));
    auto* page = push(new AddPayTypePage);
    type(page->nameRow()->field(), u"   "_s);
    awaitTask(page->save());
    EXPECT_EQ(page->nameRow()->field()->errorLabel()->text(), u"支付方式不能为空"_s);
    EXPECT_TRUE(told(u"支付方式不能为空"_s));
    EXPECT_EQ(QApplication::focusWidget(), page->nameRow()->field()->editor());
    EXPECT_EQ(sent(R::kSavePayTypeCode), 0);

    page->nameRow()->field()->setText(QString());
    type(page->nameRow()->field(), u" 现金 "_s);
    EXPECT_TRUE(page->nameRow()->field()->errorLabel()->text().isEmpty()) << "typing takes the error away";
    page->remarkRow()->field()->setText(u"柜台"_s);
    QPointer<AddPayTypePage> alive = page;
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    ASSERT_TRUE(waitSent(R::kSavePayTypeCode, 1));
    ASSERT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    ASSERT_EQ(sent(R::kSavePayTypeCode), 1);
    const LoopbackRequest r = server.requestsFor(R::kSavePayTypeCode).first();
    EXPECT_EQ(ownParams(r), (QStringList{u"ID"_s, u"Name"_s, u"Remark"_s}));
    EXPECT_EQ(r.param(u"ID"_s), QString());
    EXPECT_EQ(r.param(u"Name"_s), u" 现金 "_s);
    EXPECT_EQ(r.param(u"Remark"_s), u"柜台"_s);
    EXPECT_TRUE(told(u"保存成功"_s));
}

// A refused save shows the server's message, keeps the input and can be sent again; account mode
// changes only the words.
TEST_F(PayTypePageTest, ARefusalKeepsTheInputAndAccountModeIsWordedForAnAccount)
{
    openWindow(QSize(700, 800));
    auto* page = push(new AddPayTypePage(true));
    auto* title = page->findChild<QLabel*>(u"navTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"添加资金账户"_s);
    awaitTask(page->save());
    EXPECT_EQ(page->nameRow()->field()->errorLabel()->text(), u"资金账户不能为空"_s);
    page->nameRow()->field()->setText(u"招商银行"_s);
    server.once(R::kSavePayTypeCode, LoopbackReply::fail(u"名称重复"_s));
    awaitTask(page->save());
    EXPECT_TRUE(told(u"名称重复"_s));
    EXPECT_EQ(page->nameRow()->field()->text(), u"招商银行"_s);
    awaitTask(page->save());
    EXPECT_EQ(sent(R::kSavePayTypeCode), 2);
}

// The picker hides the named system types only, never an ordinary type of the same name, and no
// row starts chosen.
TEST_F(PayTypePageTest, ThePickerHidesOnlyTheNamedSystemTypesAndStartsWithNoChoice)
{
    pickerPages = {{payType(u"-199"_s, u"余额支付"_s, true), payType(u"-197"_s, u"欠款"_s, true),
                    payType(u"1"_s, u"现金"_s, false), payType(u"-198"_s, u"扫码支付"_s, true),
                    payType(u"9"_s, u"欠款"_s, false), payType(u"-196"_s, u"积分抵现"_s, true)}};
    std::optional<QCoro::Task<PageResultValue>> chosen;
    chosen.emplace(AppNavigator::pushAdaptive(new ChoosePayTypePage(kCashierHidden), PresentKind::dialog));
    NavHarness::settle();
    ASSERT_TRUE(waitFor([&] { return pickerRows().size() == 3; }));
    EXPECT_EQ(pickerRows(), (QStringList{u"1"_s, u"9"_s, u"-196"_s}));
    const auto radios = nav->window->findChildren<QRadioButton*>(u"choose-pay-type-radio"_s);
    ASSERT_EQ(radios.size(), 3);
    for (QRadioButton* radio : radios)
        EXPECT_FALSE(radio->isChecked());
    EXPECT_EQ(ownParams(server.requestsFor(PickersRequests::kPayTypesCode).first()), (QStringList{u"Name"_s, u"PN"_s}));
    click(shown(u"choose-pay-type-row-9"_s));
    ASSERT_TRUE(waitFor([&] { return chosen->isReady(); }));
    const PageResultValue result = QCoro::waitFor(*chosen);
    EXPECT_EQ(result.value<PayTypeModel>().ID(), u"9"_s);
}

// A page whose rows are all hidden is passed over while the server has more pages, and the next
// request continues after it; with no list every system type shows.
TEST_F(PayTypePageTest, APageOfHiddenRowsIsPassedOverAndPagingContinuesAfterIt)
{
    JsonList first, system, third;
    for (int i = 1; i <= 20; ++i)
        first.append(payType(QString::number(i), u"方式 %1"_s.arg(i), false));
    system = {payType(u"-199"_s, u"余额支付"_s, true), payType(u"-198"_s, u"扫码支付"_s, true),
              payType(u"-197"_s, u"欠款"_s, true)};
    third = {payType(u"21"_s, u"方式 21"_s, false), payType(u"22"_s, u"方式 22"_s, false)};
    pickerPages = {system, first, system, third};
    auto skipped = std::make_shared<int>(0);
    const PageResult<PayTypeModel> p1 = awaitTask(PickersRequests::payTypesSkippingHidden(1, kCashierHidden, skipped));
    EXPECT_EQ(p1.items.size(), 20) << "the first page of hidden rows is passed over";
    EXPECT_EQ(*skipped, 1);
    const PageResult<PayTypeModel> p2 = awaitTask(PickersRequests::payTypesSkippingHidden(2, kCashierHidden, skipped));
    ASSERT_EQ(p2.items.size(), 2);
    EXPECT_EQ(p2.items.first().ID(), u"21"_s);
    EXPECT_EQ(*skipped, 2);
    QStringList asked;
    for (const LoopbackRequest& r : server.requestsFor(PickersRequests::kPayTypesCode))
        asked << r.param(u"PN"_s);
    EXPECT_EQ(asked, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    // Page 1 again starts over.
    awaitTask(PickersRequests::payTypesSkippingHidden(1, kCashierHidden, skipped));
    EXPECT_EQ(*skipped, 1);
    // The last page, hidden, ends the list instead of asking past it.
    pickerPages = {first, system};
    awaitTask(PickersRequests::payTypesSkippingHidden(1, kCashierHidden, skipped));
    const int asks = sent(PickersRequests::kPayTypesCode);
    const PageResult<PayTypeModel> last =
        awaitTask(PickersRequests::payTypesSkippingHidden(2, kCashierHidden, skipped));
    EXPECT_TRUE(last.items.isEmpty());
    EXPECT_EQ(sent(PickersRequests::kPayTypesCode), asks + 1);
    awaitTask(PickersRequests::payTypesSkippingHidden(1, {}, skipped));
    const PageResult<PayTypeModel> all = awaitTask(PickersRequests::payTypesSkippingHidden(2, {}, skipped));
    EXPECT_EQ(all.items.size(), 3);
}

// Through the picker: every page of the server is reached, the hidden one passed over.
TEST_F(PayTypePageTest, ThePickerReachesThePayTypesBehindAHiddenPage)
{
    JsonList first, third;
    for (int i = 1; i <= 20; ++i)
        first.append(payType(QString::number(i), u"方式 %1"_s.arg(i), false));
    third = {payType(u"21"_s, u"方式 21"_s, false)};
    pickerPages = {first, {payType(u"-199"_s, u"余额支付"_s, true), payType(u"-197"_s, u"欠款"_s, true)}, third};
    auto* picker = new ChoosePayTypePage(kCashierHidden);
    [[maybe_unused]] auto shownTask = AppNavigator::pushAdaptive(picker, PresentKind::dialog);
    NavHarness::settle();
    ASSERT_TRUE(waitFor([&] { return picker->list()->itemCount() == 20; }));
    awaitTask(picker->list()->loadMore());
    EXPECT_EQ(picker->list()->itemCount(), 21);
    EXPECT_EQ(picker->list()->items.last().ID(), u"21"_s);
    EXPECT_TRUE(picker->list()->isLastPage());
}

// On a medium window a row opens its editor as a dialog; a second tap meanwhile opens none, and the
// list reloads once the dialog closes.
TEST_F(PayTypePageTest, OnAMediumWindowASecondTapOpensNoSecondEditor)
{
    openWindow(QSize(700, 800));
    auto* page = push(new PayTypePage);
    ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 2; }));
    QWidget* row = shown(u"pay-type-row-1"_s);
    click(row);
    click(row);
    NavHarness::settle();
    EXPECT_EQ(nav->window->findChildren<EditPayTypePage*>().size(), 1);
    const int loads = sent(R::kPayTypeListCode);
    AppNavigator::pop(nav->window->findChild<EditPayTypePage*>());
    NavHarness::settle();
    EXPECT_TRUE(waitSent(R::kPayTypeListCode, loads + 1));
    NavHarness::settle();
    EXPECT_EQ(sent(R::kPayTypeListCode), loads + 1);
}

// The editor saves with the record's ID and the name as typed; it deletes only after the question
// and only a record with an ID.
TEST_F(PayTypePageTest, TheEditorSavesAndDeletesByIdAndOffersNoDeleteWithoutOne)
{
    openWindow(QSize(700, 800));
    auto* page = push(new EditPayTypePage(PayTypeModel(types.at(1).mapValue())));
    EXPECT_EQ(page->nameRow()->field()->text(), u"微信"_s);
    EXPECT_EQ(page->remarkRow()->field()->text(), u"公众号收款"_s);
    page->nameRow()->field()->setText(u"  "_s);
    awaitTask(page->save());
    EXPECT_TRUE(told(u"支付方式不能为空"_s));
    EXPECT_EQ(sent(R::kSavePayTypeCode), 0);

    page->nameRow()->field()->setText(u"微信 "_s);
    awaitTask(page->save());
    ASSERT_EQ(sent(R::kSavePayTypeCode), 1);
    const LoopbackRequest saved = server.requestsFor(R::kSavePayTypeCode).first();
    EXPECT_EQ(saved.param(u"ID"_s), u"2"_s);
    EXPECT_EQ(saved.param(u"Name"_s), u"微信 "_s);

    auto* editor = push(new EditPayTypePage(PayTypeModel(types.at(0).mapValue())));
    QPointer<EditPayTypePage> editorAlive = editor;
    ASSERT_TRUE(editor->canDelete());
    launchDetached([editor]() -> QCoro::Task<void> { co_await editor->remove(); });
    EXPECT_EQ(answer(u"dialogCancel"_s), u"您是否要删除?"_s);
    EXPECT_EQ(sent(R::kDeletePayTypeCode), 0) << "cancelled";
    launchDetached([editor]() -> QCoro::Task<void> { co_await editor->remove(); });
    answer(u"dialogConfirm"_s);
    ASSERT_TRUE(waitSent(R::kDeletePayTypeCode, 1));
    EXPECT_EQ(ownParams(server.requestsFor(R::kDeletePayTypeCode).first()), QStringList{u"ID"_s});
    ASSERT_TRUE(waitFor([&] { return editorAlive.isNull() || !editorAlive->isVisible(); }));
    NavHarness::settle();

    auto* noId = push(new EditPayTypePage(PayTypeModel(JsonMap{{u"NAME"_s, u"无编号"_s}})));
    EXPECT_FALSE(noId->canDelete());
    EXPECT_EQ(noId->findChild<QWidget*>(u"edit-pay-type-delete"_s), nullptr);
    awaitTask(noId->remove());
    EXPECT_EQ(sent(R::kDeletePayTypeCode), 1);
    awaitTask(noId->save());
    EXPECT_FALSE(server.requestsFor(R::kSavePayTypeCode).last().paramNames().contains(u"ID"_s));
}

// The picker's rows are one radio group: each row is read as one radio button with its name and
// notes, none checked; the arrow keys move along the group without choosing, Space or Enter
// chooses the focused row.
TEST_F(PayTypePageTest, ThePickerRowsAreOneRadioGroupForKeysAndScreenReaders)
{
    pickerPages = {{payType(u"1"_s, u"现金"_s, false), payType(u"2"_s, u"微信"_s, false, u"公众号收款"_s),
                    payType(u"3"_s, u"银行卡"_s, false)}};
    const struct
    {
        const char* how;
        QList<int> keys; // after focusing the first row
        const char16_t* chosen;
    } cases[] = {
        {"space on the first", {Qt::Key_Space}, u"1"},
        {"down, then enter", {Qt::Key_Down, Qt::Key_Return}, u"2"},
        {"down twice, up, space", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Space}, u"2"},
        {"down past the end stays on the last", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}, u"3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        openWindow(QSize(700, 800));
        std::optional<QCoro::Task<PageResultValue>> chosen;
        chosen.emplace(AppNavigator::pushAdaptive(new ChoosePayTypePage(kCashierHidden), PresentKind::dialog));
        NavHarness::settle();
        ASSERT_TRUE(waitFor([&] { return pickerRows().size() == 3; }));
        QList<QAbstractButton*> rows;
        for (const QString& id : pickerRows())
            rows << shown<QAbstractButton>(u"choose-pay-type-row-"_s + id);
        ASSERT_EQ(rows.size(), 3);
        for (QAbstractButton* row : rows) {
            EXPECT_EQ(row->group(), rows.first()->group());
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(row);
            ASSERT_NE(spoken, nullptr);
            EXPECT_EQ(spoken->role(), QAccessible::RadioButton);
            EXPECT_TRUE(spoken->state().checkable);
            EXPECT_FALSE(spoken->state().checked);
            EXPECT_EQ(spoken->childCount(), 0) << "the icon and labels are not read apart";
        }
        ASSERT_NE(rows.first()->group(), nullptr);
        EXPECT_TRUE(rows.first()->group()->exclusive());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(rows.at(1))->text(QAccessible::Name), u"微信"_s);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(rows.at(1))->text(QAccessible::Description), u"公众号收款"_s);

        rows.first()->setFocus(Qt::TabFocusReason);
        for (int key : c.keys) {
            ASSERT_FALSE(chosen->isReady()) << "only Space or Enter chooses";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            NavHarness::settle();
        }
        ASSERT_TRUE(waitFor([&] { return chosen->isReady(); }));
        EXPECT_EQ(QCoro::waitFor(*chosen).value<PayTypeModel>().ID(), QString::fromUtf16(c.chosen));
    }
}

// One add control per window class: the floating button on compact windows, the bar's action on
// medium ones, the strip above the list on wide ones; each opens one add form.
TEST_F(PayTypePageTest, EachWindowClassAddsWithItsOwnControl)
{
    const struct
    {
        QSize window;
        const char16_t* control;
    } cases[] = {{QSize(400, 760), u"pay-type-add-fab"},
                 {QSize(700, 760), u"pay-type-add"},
                 {QSize(1300, 760), u"pay-type-add-button"}};
    const QStringList all{u"pay-type-add-fab"_s, u"pay-type-add"_s, u"pay-type-add-button"_s};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.control).toStdString());
        openWindow(c.window);
        auto* page = push(new PayTypePage);
        ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 2; }));
        QStringList visible;
        for (const QString& name : all)
            if (shown(name))
                visible << name;
        ASSERT_EQ(visible, QStringList{QString::fromUtf16(c.control)});
        QWidget* control = shown(QString::fromUtf16(c.control));
        if (visible.first() == all.first()) {
            EXPECT_EQ(control->toolTip(), u"添加"_s);
            // Floating: over the list, at the lower trailing corner.
            const QRect at(control->mapTo(nav->window.get(), QPoint(0, 0)), control->size());
            EXPECT_GT(at.center().x(), c.window.width() / 2);
            EXPECT_GT(at.center().y(), c.window.height() / 2);
            saveShot(nav->window->grab(), u"money_pay_types_compact_add"_s);
        }
        click(control);
        click(control);
        NavHarness::settle();
        EXPECT_EQ(nav->window->findChildren<AddPayTypePage*>().size(), 1);
    }
}

// Tab round the pay-type form: from any stop, every control of the form in one round and back.
TEST_F(PayTypePageTest, TabGoesRoundEveryControlOfTheForm)
{
    openWindow(QSize(700, 800));
    nav->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
    push(new AddPayTypePage);
    EXPECT_EQ(tab_round::faults(nav->navigator->top()->view()), QStringList()) << "the add form";
}

// The page opens on its first control, not on the route's frame, and Tab never passes the frame.
TEST_F(PayTypePageTest, OpensOnAControlAndTabNeverPassesItsFrame)
{
    auto* page = push(new PayTypePage);
    ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 2; }));
    NavHarness::settle();
    EXPECT_EQ(tab_round::openingFaults(page), QStringList());
}
