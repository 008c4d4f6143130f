/*
 * Tests the recharge-count rules of the settings: the check of the form values, the summary line,
 * the list page, the add and edit forms, and when the menu entry is offered. The page tests run
 * against a loopback server whose list answer comes from the fixture's rows, and with a fake
 * service picker, so no chooser opens. They fill the forms through their rows, call save() or
 * remove(), and then look at the error texts, the messages and the requests the server received.
 * The pure checks and the menu test use no window.
 */
#include "features/settings/add_calc_count_set_page.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/utils/detached_task.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "features/shell/nav_catalog.h"
#include "settings_fixture.h"
#include "support/language_scope.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTextLayout>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

// All terms but the days are fixed, so tests can expect 3 uses, an amount of 300 and 30 points
// from whatever rule they build.
JsonMap rule(const QString& id, const QString& name, qint64 days)
{
    return JsonMap{{u"ID"_s, id},           {u"NAME"_s, name}, {u"GOODSID"_s, u"S1"_s}, {u"GOODSNAME"_s, u"洗剪吹"_s},
                   {u"ADDMONEY"_s, 300},    {u"QTY"_s, 3},     {u"DAYCOUNT"_s, days},   {u"GETINTEGRAL"_s, 30},
                   {u"REMARK"_s, u"新客"_s}};
}

// The lines a word-wrapping label shows of its text at its width, without the invisible joiners.
QStringList labelLines(const QLabel* label)
{
    // Lays the text out again with the label's own font and width, as the label does not tell
    // where it breaks its lines. The result stands for what is seen only as long as the label
    // itself wraps by words.
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Each line needs its width before the next one is created, since the next starts where
        // this one ends.
        line.setLineWidth(label->contentsRect().width());
        // The positions count the joiners too, so the piece is cut from the full text first and
        // the joiners are removed afterwards; the other way round the positions would no longer
        // fit.
        lines << label->text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Leaves out what the signing adds and keeps the names in the order received, so a test can check
// the sorted order on the wire.
QStringList ownParams(const LoopbackRequest& r)
{
    QStringList names = r.paramNames();
    for (const QString& signing : {u"InterfaceCode"_s, u"appid"_s, u"timestamp"_s, u"signature"_s})
        names.removeAll(signing);
    return names;
}

// Keeps the server's list, the two write requests and the service picker under the test's control.
// The list handler reads rows at each request, so a test can replace them, but has to do so before
// it opens the page.
class CalcCountSetPageTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        server.on(PickersRequests::kCalcCountSetsCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20));
        });
        for (const QString& code : {R::kSaveCalcCountSetCode, R::kDeleteCalcCountSetCode})
            server.on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        // The picker answers at once with S7, a service different from the S1 of the sample rules,
        // so a sent S7 proves that the choice was used.
        CalcCountSetForm::servicePicker = [](QWidget*) -> QCoro::Task<std::optional<GoodsModel>> {
            co_return GoodsModel(JsonMap{{u"ID"_s, u"S7"_s}, {u"NAME"_s, u"肩颈按摩"_s}});
        };
    }
    void TearDown() override
    {
        // The picker is shared by all forms in the process, so it is emptied again; otherwise
        // later tests would inherit the fake.
        CalcCountSetForm::servicePicker = {};
        SettingsPageTest::TearDown();
    }

    // One day and thirty days, so both the singular and the plural of the summary occur in the
    // list.
    JsonList rows = {Json(rule(u"R1"_s, u"洗剪吹3次"_s, 1)), Json(rule(u"R2"_s, u"洗剪吹10次"_s, 30))};
};

} // namespace

// The checks in their order: name, service, amount above 0, uses and days at least 1.
TEST(CalcCountSetValidate, TheFirstFailingCheckIsReportedInOrder)
{
    // Each row passes the checks before the one it is meant for and fails there, often with later
    // fields wrong as well, which proves the order. A name of blanks counts as empty, and 0.01 is
    // the smallest amount that passes.
    const struct
    {
        const char16_t *name, *amount, *count, *days;
        bool service;
        const char16_t* error; // empty: valid
    } cases[] = {{u"  ", u"", u"", u"", false, u"规则名称不能为空"},
                 {u"卡", u"", u"", u"", false, u"请选择服务项目"},
                 {u"卡", u"", u"1", u"1", true, u"充值金额不能小等于零"},
                 {u"卡", u"0", u"1", u"1", true, u"充值金额不能小等于零"},
                 {u"卡", u"0.00", u"1", u"1", true, u"充值金额不能小等于零"},
                 {u"卡", u"0.01", u"0", u"1", true, u"充值次数不能小等于零"},
                 {u"卡", u"0.01", u"1", u"", true, u"有效天数不能小等于零"},
                 {u"卡", u"0.01", u"1", u"1", true, u""}};
    for (const auto& c : cases) {
        // The arguments are not in the order of the checks: amount, days, service, name, count.
        // Four of them are texts, so a swap would compile without notice.
        const std::optional<QString> error =
            R::calcCountSetValidate(QString::fromUtf16(c.amount), QString::fromUtf16(c.days),
                                    c.service ? std::optional<QString>(u"S1"_s) : std::nullopt,
                                    QString::fromUtf16(c.name), QString::fromUtf16(c.count));
        EXPECT_EQ(error.value_or(QString()), QString::fromUtf16(c.error)) << QString::fromUtf16(c.amount).toStdString();
    }
}

// The summary counts days in English by number; the list card says it and the price.
TEST_F(CalcCountSetPageTest, TheListCardsSayTheirTermsInEachLanguage)
{
    const struct
    {
        S::Kind kind;
        const char16_t *oneDay, *thirtyDays;
    } cases[] = {{S::Kind::Zh, u"充值次数:3 有效天数:1天", u"充值次数:3 有效天数:30天"},
                 {S::Kind::ZhHant, u"儲值次數:3 有效天數:1天", u"儲值次數:3 有效天數:30天"},
                 {S::Kind::En, u"Uses: 3 · Valid for 1 day", u"Uses: 3 · Valid for 30 days"}};
    for (const auto& c : cases) {
        // The scope ends with each pass, so no language leaks into the next case.
        LanguageScope language(c.kind);
        EXPECT_EQ(R::calcCountSetSummary(AddCalcCountSetModel(rule(u"R1"_s, u"x"_s, 1))), QString::fromUtf16(c.oneDay));
        EXPECT_EQ(R::calcCountSetSummary(AddCalcCountSetModel(rule(u"R2"_s, u"x"_s, 30))),
                  QString::fromUtf16(c.thirtyDays));
    }
    // Set before the page is built, so the card's texts are made in English; the names and notes
    // from the record stay as they are.
    LanguageScope language(S::Kind::En);
    auto* page = push(new AddCalcCountSetPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 2; }));
    QWidget* card = shown(u"calc-count-set-row-R1"_s);
    ASSERT_NE(card, nullptr);
    // The comparison stops before the amount, whose spoken form is not fixed here; the visible
    // price is checked on its own below.
    EXPECT_TRUE(card->accessibleName().startsWith(u"洗剪吹3次, service: 洗剪吹, Uses: 3 · Valid for 1 day, amount "_s))
        << card->accessibleName().toStdString();
    EXPECT_EQ(card->accessibleDescription(), u"新客"_s);
    EXPECT_EQ(card->findChild<QLabel*>(u"calc-count-set-money"_s)->text(), u"¥300.00"_s);
}

// A form holding only a name asks for the service first, under its row; once chosen, the save goes
// in the server's order with the points 0 when empty.
TEST_F(CalcCountSetPageTest, TheAddFormAsksForTheServiceFirstAndSendsInTheServersOrder)
{
    openWindow(QSize(700, 800));
    auto* page = push(new AddAddCalcCountSetPage);
    page->form()->nameRow()->field()->setText(u"按摩5次"_s);
    // Amount, uses and days are still empty too, but only the service is reported, as the checks
    // stop at the first failure. The error stands under the row and is also told as a message, and
    // nothing is sent.
    awaitTask(page->save());
    EXPECT_EQ(page->form()->serviceRow()->errorText(), u"请选择服务项目"_s);
    EXPECT_FALSE(page->form()->serviceRow()->labelView()->text().contains(u" *"_s)) << "never required here";
    EXPECT_TRUE(told(u"请选择服务项目"_s));
    EXPECT_EQ(sent(R::kSaveCalcCountSetCode), 0);

    awaitTask(page->form()->chooseService());
    EXPECT_EQ(page->form()->serviceRow()->value(), u"肩颈按摩"_s);
    // With name and service settled, the amount is the next check to fail. The uses and days are
    // already valid, so the later save needs only the amount corrected.
    page->form()->amountRow()->field()->setText(u"0.00"_s);
    page->form()->countRow()->field()->setText(u"5"_s);
    page->form()->daysRow()->field()->setText(u"90"_s);
    awaitTask(page->save());
    NavHarness::settle();
    EXPECT_EQ(page->form()->amountRow()->field()->errorLabel()->text(), u"充值金额不能小等于零"_s);
    // A refused save puts the cursor into the field at fault, so the user can correct it right
    // away.
    EXPECT_EQ(QApplication::focusWidget(), page->form()->amountRow()->field()->editor());

    page->form()->amountRow()->field()->editor()->setFocus();
    page->form()->amountRow()->field()->setText(QString());
    // Real key presses are sent, because the claim is about typing and not about a value set by
    // code.
    QTest::keyClicks(page->form()->amountRow()->field()->editor(), u"450.5"_s);
    EXPECT_TRUE(page->form()->amountRow()->field()->errorLabel()->text().isEmpty()) << "typing clears the error";
    // A successful save closes the page and may delete it. The guarded pointer lets the wait below
    // treat a deleted page and a hidden one alike.
    QPointer<AddAddCalcCountSetPage> alive = page;
    // The saves are started without waiting for them: the first is still on its way to the server
    // when the second begins, just as with a double tap.
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    ASSERT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    ASSERT_EQ(sent(R::kSaveCalcCountSetCode), 1) << "a second tap while saving is no second request";
    const LoopbackRequest r = server.requestsFor(R::kSaveCalcCountSetCode).first();
    // The key "GoosID" is spelled as the request sends it; changing the spelling on one side alone
    // would break the match.
    const QStringList order{u"ID"_s,       u"Name"_s, u"GoosID"_s,      u"Remark"_s,
                            u"AddMoney"_s, u"Qty"_s,  u"GetIntegral"_s, u"DayCount"_s};
    // The signer sends them sorted; the parameters themselves keep the server's order.
    QStringList sorted = order;
    sorted.sort();
    EXPECT_EQ(ownParams(r), sorted);
    // The wire order is sorted by the signer and says nothing about how the map was built, so the
    // building order is checked directly on a form's data.
    CalcCountSetFormData chosen;
    chosen.serviceId = u"S7"_s;
    EXPECT_EQ(chosen.params(QString()).keys(), order);
    EXPECT_EQ(r.param(u"ID"_s), QString());
    EXPECT_EQ(r.param(u"GoosID"_s), u"S7"_s);
    EXPECT_EQ(r.param(u"AddMoney"_s), u"450.5"_s);
    EXPECT_EQ(r.param(u"Qty"_s), u"5"_s);
    // The points were left empty in the form and go out as 0, not as an empty text.
    EXPECT_EQ(r.param(u"GetIntegral"_s), u"0"_s);
    EXPECT_EQ(r.param(u"DayCount"_s), u"90"_s);
}

// The save under the form's end is for a page of its own on a wide window; in a dialog the end
// can sit below the fold, so the bar holds it, outside the scrolling body.
TEST_F(CalcCountSetPageTest, TheSaveStaysInViewWhereverTheAddFormOpens)
{
    // The width alone does not decide: at 1300 a page uses the button under the form, while a
    // dialog uses the bar. The dialog windows are only 500 high, so that the form is likely to
    // need scrolling.
    const struct
    {
        const char* how;
        QSize window;
        bool dialog;
        const char16_t* save;
    } cases[] = {{"wide page", QSize(1300, 800), false, u"calc-count-set-add-save"},
                 {"wide dialog", QSize(1300, 500), true, u"calc-count-set-add-bar"},
                 {"medium dialog", QSize(700, 500), true, u"calc-count-set-add-bar"},
                 {"compact page", QSize(400, 700), false, u"calc-count-set-add-bar"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        openWindow(c.window);
        auto* page = c.dialog ? present(new AddAddCalcCountSetPage) : push(new AddAddCalcCountSetPage);
        NavHarness::settle();
        // Both savers exist in the page and exactly one may be visible: two would be confusing,
        // none would leave no way to save.
        QStringList visible;
        for (const QString& name : {u"calc-count-set-add-save"_s, u"calc-count-set-add-bar"_s})
            if (page->findChild<QWidget*>(name)->isVisibleTo(page))
                visible << name;
        // This has to stop the test when it fails, as the next line takes the first entry of the
        // list.
        ASSERT_EQ(visible, QStringList{QString::fromUtf16(c.save)});
        QWidget* save = page->findChild<QWidget*>(visible.first());
        if (!c.dialog)
            continue;
        // Walks up from the save to the page; a scroll area on the way would mean that the save
        // can scroll out of sight.
        for (QWidget* w = save; w && w != page; w = w->parentWidget())
            EXPECT_EQ(qobject_cast<QScrollArea*>(w), nullptr) << "the dialog's save scrolls with the form";
        // The whole rectangle is mapped into the page's coordinates, so a save that is partly cut
        // off fails as well.
        const QRect inPage(save->mapTo(page, QPoint(0, 0)), save->size());
        EXPECT_TRUE(page->rect().contains(inPage)) << "the save is within the dialog";
    }
}

// In the list column of a 1366 by 768 window a card keeps each term of its summary on one line and
// its notes inside the card, however long.
TEST_F(CalcCountSetPageTest, TheListCardKeepsItsTermsWholeAndItsNotesInside)
{
    // The remark is 11 characters repeated 8 times, 88 in all, far more than two lines of a list
    // card can hold.
    JsonMap longRule = rule(u"R3"_s, u"半年卡"_s, 180);
    longRule[u"REMARK"_s] = u"半年有效，节假日通用，"_s.repeated(8);
    // Replaced before the page opens, since the page loads the list when it appears. R4 keeps the
    // short remark for comparison.
    rows = {Json(longRule), Json(rule(u"R4"_s, u"月卡"_s, 180))};
    openWindow(QSize(1366, 768));
    auto* page = push(new AddCalcCountSetPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 2; }));
    NavHarness::settle();
    for (const QString& id : {u"R3"_s, u"R4"_s}) {
        SCOPED_TRACE(id.toStdString());
        QWidget* card = shown(u"calc-count-set-row-"_s + id);
        ASSERT_NE(card, nullptr);
        auto* summary = card->findChild<QLabel*>(u"calc-count-set-summary"_s);
        ASSERT_NE(summary, nullptr);
        // A copy, because remove() changes the text in place; the label keeps its joiners, which
        // the line check below depends on.
        QString plain = summary->text();
        EXPECT_EQ(plain.remove(QChar(0x2060)), u"充值次数:3 有效天数:180天"_s) << "the words stay as they are";
        // The real width comes first, then two narrower ones set by hand. Either both terms fit on
        // one line or the break falls between them; a break inside a term, such as before "180天",
        // fails.
        for (int width : {summary->contentsRect().width(), 150, 110}) {
            summary->resize(width, summary->height());
            const QStringList lines = labelLines(summary);
            EXPECT_TRUE(lines == QStringList{u"充值次数:3 有效天数:180天"_s}
                        || lines == (QStringList{u"充值次数:3"_s, u"有效天数:180天"_s}))
                << width << ": " << lines.join(u'|').toStdString();
        }
    }
    QWidget* card = shown(u"calc-count-set-row-R3"_s);
    auto* remark = card->findChild<QLabel*>(u"calc-count-set-remark"_s);
    ASSERT_NE(remark, nullptr);
    // The position is taken relative to the card, since the label may sit inside nested layouts
    // and its own coordinates say nothing about the card.
    const QRect inCard(remark->mapTo(card, QPoint(0, 0)), remark->size());
    EXPECT_TRUE(card->rect().contains(inCard)) << "the notes leave the card";
    // Two line heights plus the label's margins, with 2 pixels of slack for rounding. A third line
    // would go well beyond this.
    EXPECT_LE(remark->height(),
              2 * remark->fontMetrics().lineSpacing() + remark->contentsMargins().top()
                  + remark->contentsMargins().bottom() + 2)
        << "the notes take two lines at most";
}

// On a wide page an error under a field does not push the save button down.
TEST_F(CalcCountSetPageTest, TheWideSaveKeepsItsPlaceWhenAnErrorShows)
{
    openWindow(QSize(1366, 768));
    auto* page = push(new AddAddCalcCountSetPage);
    NavHarness::settle();
    QWidget* save = page->findChild<QWidget*>(u"calc-count-set-add-save"_s);
    // Stops here if the window were not wide enough for the button under the form, as a hidden
    // button's position would prove nothing.
    ASSERT_TRUE(save->isVisibleTo(page));
    // Taken in page coordinates before the first error, and compared after an error on the service
    // row and after one on a field, because the two show their errors by different means.
    const QPoint before = save->mapTo(page, QPoint(0, 0));
    page->form()->nameRow()->field()->setText(u"按摩5次"_s);
    awaitTask(page->save());
    NavHarness::settle();
    ASSERT_EQ(page->form()->serviceRow()->errorText(), u"请选择服务项目"_s);
    EXPECT_EQ(save->mapTo(page, QPoint(0, 0)), before) << "after the service error";
    // The service has to be chosen and the amount valid, or the save would stop at an earlier
    // check and the error under the count would not appear.
    awaitTask(page->form()->chooseService());
    page->form()->amountRow()->field()->setText(u"10"_s);
    page->form()->countRow()->field()->setText(u"0"_s);
    awaitTask(page->save());
    NavHarness::settle();
    ASSERT_EQ(page->form()->countRow()->field()->errorLabel()->text(), u"充值次数不能小等于零"_s);
    EXPECT_EQ(save->mapTo(page, QPoint(0, 0)), before) << "after the count error";
}

// The editor fills the form from the record and saves by its ID; without an ID it offers no delete.
TEST_F(CalcCountSetPageTest, TheEditorSavesByIdAndDeletesOnlyWithOne)
{
    openWindow(QSize(700, 800));
    auto* page = push(new EditAddCalcCountSetPage(AddCalcCountSetModel(rows.at(0).mapValue())));
    // The record holds the number 300; the form shows it with two decimals.
    EXPECT_EQ(page->form()->amountRow()->field()->text(), u"300.00"_s);
    EXPECT_EQ(page->form()->serviceRow()->value(), u"洗剪吹"_s);
    EXPECT_TRUE(page->form()->serviceRow()->labelView()->text().contains(u" *"_s)) << "required in the editor";
    ASSERT_TRUE(page->canDelete());
    QPointer<EditAddCalcCountSetPage> alive = page;
    // Started without waiting, because remove() stays suspended until the question is answered,
    // and it is the test itself that answers it on the next line.
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->remove(); });
    EXPECT_EQ(answer(u"dialogCancel"_s), u"您是否要删除?"_s);
    EXPECT_EQ(sent(R::kDeleteCalcCountSetCode), 0);
    // Saved without any change, so the request must carry the record's own values: ID R1, service
    // S1 and 30 points.
    awaitTask(page->save());
    const LoopbackRequest r = server.requestsFor(R::kSaveCalcCountSetCode).last();
    EXPECT_EQ(r.param(u"ID"_s), u"R1"_s);
    EXPECT_EQ(r.param(u"GoosID"_s), u"S1"_s);
    EXPECT_EQ(r.param(u"GetIntegral"_s), u"30"_s);
    // The first editor has to be gone before the second is pushed, so that its closing cannot
    // interfere with the new page.
    ASSERT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    NavHarness::settle();

    // The key is removed altogether and not just emptied. The delete button is then not created at
    // all, and calling remove() directly still sends nothing.
    JsonMap withoutId = rule(u"R3"_s, u"无编号"_s, 7);
    withoutId.remove(u"ID"_s);
    auto* noId = push(new EditAddCalcCountSetPage(AddCalcCountSetModel(withoutId)));
    EXPECT_FALSE(noId->canDelete());
    EXPECT_EQ(noId->findChild<QWidget*>(u"edit-calc-count-set-delete"_s), nullptr);
    awaitTask(noId->remove());
    EXPECT_EQ(sent(R::kDeleteCalcCountSetCode), 0);
}

// The settings entry is offered to service shops (trade type "1") only.
TEST(CalcCountSetEntry, IsOfferedForTradeTypeOneOnly)
{
    // Looks the entry up in the sections and asks its visibility at the moment of the call, so it
    // follows whoever is signed in then. An entry that is not found counts as not offered.
    const auto offered = [] {
        for (const QList<NavEntry>& section : tradeConfigNavSections())
            for (const NavEntry& e : section)
                if (e.id == u"recharge-count"_s)
                    return e.visible();
        return false;
    };
    // An empty trade type is covered too: it must hide the entry just as "0" does.
    for (const auto& [tradeType, shown] : {std::pair{u"1"_s, true}, {u"0"_s, false}, {u""_s, false}}) {
        LoginModel login;
        login.set(u"TradeType"_s, tradeType);
        Session::instance().beginLogin(login, u"sid"_s);
        EXPECT_EQ(offered(), shown) << tradeType.toStdString();
    }
    // The session is one object for the whole process; without this, later tests would start out
    // signed in.
    Session::instance().clear();
}
