/*
 * Drives the discount type list, its add and edit pages and the picker against a loopback server,
 * then checks the requests sent and what reached the shared session. The fixture answers the list,
 * save and delete calls; a test pushes a page, fills its fields, awaits the save or delete and
 * reads back the recorded requests. The company config in the session is the state pages and tests
 * share: the add page writes a new default there and the editor takes its switch from it. A reply
 * queued for one call replaces the standing answer once, which is how the refusals are staged.
 */
#include "features/pickers/choose_discount_type_page.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/discount_type_page.h"

#include "core/l10n/s.h"
#include "core/ui/controls/switches.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/utils/detached_task.h"
#include "settings_fixture.h"
#include "support/language_scope.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

// The rate is taken as Json, so a row can hold the integer 1 or a fraction such as 0.9, as the
// caller writes it.
Json discount(const QString& id, const QString& name, const Json& rate)
{
    return Json(JsonMap{{u"ID"_s, id}, {u"NAME"_s, name}, {u"RATE"_s, rate}, {u"REMARK"_s, QString()}});
}

// Removes the four signing names so that a test can compare the rest as an exact list. That
// comparison is sensitive to order, and it fails on an extra parameter as well as on a missing
// one.
QStringList ownParams(const LoopbackRequest& r)
{
    QStringList names = r.paramNames();
    for (const QString& signing : {u"InterfaceCode"_s, u"appid"_s, u"timestamp"_s, u"signature"_s})
        names.removeAll(signing);
    return names;
}

class DiscountTypePageTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        grantEveryPermission();
        // The handler reads the member when a request arrives, so rows changed before a load show
        // up in its answer.
        server.on(PickersRequests::kDiscountTypesCode, [this](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"List"_s, rows}});
        });
        // D9 belongs to no row, so a test can tell the ID in the answer from the ID of the record
        // being edited.
        server.on(R::kSaveDiscountTypeCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"ID"_s, u"D9"_s}});
        });
        server.on(R::kDeleteDiscountTypeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    CompanyConfigModel config() const { return Session::instance().loginModelOrEmpty().CompanyConfig(); }

    JsonList rows = {discount(u"D1"_s, u"普通会员"_s, 1), discount(u"D2"_s, u"金卡九折"_s, 0.9),
                     discount(u"D3"_s, u"八折八"_s, 0.125)};
};

} // namespace

// The rate line: the list's label loses its Chinese spacing, the picker keeps it; rates pass
// through single precision and round half to even.
TEST(DiscountRateText, TheLabelFollowsTheMessagesAndTheRateRoundsThroughSinglePrecision)
{
    // 0.125 and 0.375 are exact in binary and lie midway between two results: 0.125 goes down to
    // 0.12 and 0.375 up to 0.38, the even digit both times. Rounding half up would give 0.13 and
    // cutting off would give 0.37, so the pair rules out both.
    const struct
    {
        S::Kind kind;
        double rate;
        const char16_t* text;
    } cases[] = {{S::Kind::Zh, 0.9, u"折扣率 0.90"},        {S::Kind::ZhHant, 0.9, u"折扣率 0.90"},
                 {S::Kind::En, 0.9, u"Discount rate 0.90"}, {S::Kind::Zh, 0.125, u"折扣率 0.12"},
                 {S::Kind::Zh, 0.375, u"折扣率 0.38"},      {S::Kind::En, 0.95, u"Discount rate 0.95"}};
    for (const auto& c : cases) {
        // The scope has to stand before L10n::current() is read, and it ends with the round.
        LanguageScope language(c.kind);
        EXPECT_EQ(discountRateText(&L10n::current(), c.rate), QString::fromUtf16(c.text)) << c.rate;
    }
    // Without messages the text falls back to the Chinese wording, here with its space.
    EXPECT_EQ(discountRateText(nullptr, 1), u"折扣率 1.00"_s) << "no message set";
}

// The list comes in one answer and asks for no second page; rows show the rate line.
TEST_F(DiscountTypePageTest, TheListIsOneAnswerWithTheRateLine)
{
    auto* page = push(new DiscountTypePage);
    ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 3; }));
    // Name is the sole parameter besides the signing ones, so no page number goes out.
    EXPECT_EQ(ownParams(server.requestsFor(PickersRequests::kDiscountTypesCode).first()), QStringList{u"Name"_s});
    EXPECT_TRUE(page->list()->isLastPage()) << "the view asks for no further page";
    QWidget* row = shown(u"discount-type-D2"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accessibleName(), u"金卡九折, 折扣率 0.90"_s);
}

// Adding as default: the answer's ID and the typed name become the company's default and the
// session tells its listeners; an empty rate goes as an empty "Rate".
TEST_F(DiscountTypePageTest, AnAddedDefaultBecomesTheCompanysDefaultAtOnce)
{
    openWindow(QSize(700, 800));
    // The spy starts before the page exists, so no signal from the save is missed. Its name hides
    // the fixture's told(), which is why the call below goes through this.
    QSignalSpy told(&Session::instance(), &Session::changed);
    auto* page = push(new AddDiscountTypePage);
    // The name is still empty, so this save has to stop before the server; the zero count below
    // makes the later count of one belong to the second save.
    awaitTask(page->save());
    EXPECT_EQ(page->fields().name->field()->errorLabel()->text(), u"折扣类型不能为空"_s);
    EXPECT_TRUE(this->told(u"折扣类型不能为空"_s));
    EXPECT_EQ(sent(R::kSaveDiscountTypeCode), 0);

    // The blanks around the name are deliberate: both the request and the session must hold the
    // text untrimmed.
    page->fields().name->field()->setText(u" 钻卡 "_s);
    page->fields().isDefault->switchView()->click();
    awaitTask(page->save());
    ASSERT_EQ(sent(R::kSaveDiscountTypeCode), 1);
    const LoopbackRequest r = server.requestsFor(R::kSaveDiscountTypeCode).first();
    // ID and Rate are in the list although their values are empty: an add sends the keys rather
    // than leaving them out.
    EXPECT_EQ(ownParams(r), (QStringList{u"ID"_s, u"Name"_s, u"Rate"_s, u"Remark"_s, u"isDef"_s}));
    EXPECT_EQ(r.param(u"ID"_s), QString());
    EXPECT_EQ(r.param(u"Name"_s), u" 钻卡 "_s);
    EXPECT_EQ(r.param(u"Rate"_s), QString());
    EXPECT_EQ(r.param(u"isDef"_s), u"true"_s);
    // The ID comes from the answer, while the name can come only from the form, because the answer
    // carries none.
    EXPECT_EQ(config().str(u"DISCOUNTTYPEID"_s), u"D9"_s);
    EXPECT_EQ(config().str(u"DISCOUNTTYPENAME"_s), u" 钻卡 "_s);
    EXPECT_GE(told.count(), 1);
}

// A refused save leaves the session's default as it was; a save without the switch does too.
TEST_F(DiscountTypePageTest, TheDefaultChangesOnlyAfterASuccessfulSaveWithTheSwitchOn)
{
    openWindow(QSize(700, 800));
    auto* page = push(new AddDiscountTypePage);
    page->fields().name->field()->setText(u"银卡"_s);
    page->fields().rate->field()->setText(u"0.95"_s);
    page->fields().isDefault->switchView()->click();
    // This refusal covers one call. The edit further down gets the standing success answer, so
    // there it is the switch, not a failure, that leaves the default alone.
    server.once(R::kSaveDiscountTypeCode, LoopbackReply::fail(u"名称重复"_s));
    awaitTask(page->save());
    EXPECT_TRUE(told(u"名称重复"_s));
    // Asks for the key itself, since an empty value written by the refused save would also be a
    // change.
    EXPECT_FALSE(config().has(u"DISCOUNTTYPEID"_s));
    EXPECT_EQ(page->fields().name->field()->text(), u"银卡"_s);

    auto* edit = push(new EditDiscountTypePage(DiscountModel(rows.at(1).mapValue())));
    edit->fields().name->field()->setText(u"金卡"_s);
    awaitTask(edit->save());
    EXPECT_EQ(server.requestsFor(R::kSaveDiscountTypeCode).last().param(u"isDef"_s), u"false"_s);
    EXPECT_FALSE(config().has(u"DISCOUNTTYPEID"_s));
}

// The editor starts from the record (the rate through single precision, the switch from the
// company's default), renames the default, deletes by ID and offers no delete without one.
TEST_F(DiscountTypePageTest, TheEditorStartsFromTheRecordAndRenamesTheDefault)
{
    openWindow(QSize(700, 800));
    CompanyConfigModel c = config();
    // Setting the value on this local model reaches the session, as the editor's switch shows
    // below; the model shares its data rather than holding a copy.
    c.set(u"DISCOUNTTYPEID"_s, u"D3"_s);
    auto* page = push(new EditDiscountTypePage(DiscountModel(rows.at(2).mapValue())));
    EXPECT_EQ(page->fields().rate->field()->text(), u"0.12"_s);
    EXPECT_TRUE(page->fields().isDefault->switchView()->value());
    page->fields().name->field()->setText(u"八折"_s);
    awaitTask(page->save());
    const LoopbackRequest r = server.requestsFor(R::kSaveDiscountTypeCode).last();
    EXPECT_EQ(r.param(u"ID"_s), u"D3"_s);
    // The rate field's text is what gets sent, so an untouched 0.125 goes back as 0.12.
    EXPECT_EQ(r.param(u"Rate"_s), u"0.12"_s);
    EXPECT_EQ(config().str(u"DISCOUNTTYPENAME"_s), u"八折"_s);
    // The save was answered with D9, yet the default keeps D3: a rename takes the ID from the
    // record, unlike an add.
    EXPECT_EQ(config().str(u"DISCOUNTTYPEID"_s), u"D3"_s);
    NavHarness::settle();

    auto* noId = push(new EditDiscountTypePage(DiscountModel(JsonMap{{u"NAME"_s, u"无编号"_s}})));
    EXPECT_FALSE(noId->canDelete());
    EXPECT_FALSE(noId->fields().isDefault->switchView()->value()) << "a missing ID never matches";
    // Calls the delete directly, past the missing button, so the method itself must decline a
    // record without an ID.
    awaitTask(noId->remove());
    EXPECT_EQ(sent(R::kDeleteDiscountTypeCode), 0);
}

// The picker's spoken load count moves with completed loads only: a failed reload keeps it.
TEST_F(DiscountTypePageTest, AFailedPickerLoadDoesNotAdvanceTheSpokenCount)
{
    [[maybe_unused]] auto picked = AppNavigator::pushAdaptive(new ChooseDiscountTypePage, PresentKind::dialog);
    NavHarness::settle();
    // The count is part of the label's object name. Hidden labels are passed over, and the result
    // is empty while none is showing.
    const auto region = [&]() -> QString {
        for (QLabel* l : nav->window->findChildren<QLabel*>())
            if (l->objectName().startsWith(u"choose-discount-loaded-"_s) && !l->isHidden())
                return l->objectName();
        return QString();
    };
    // The first load must be over before the failure is queued, or that load would use it up and
    // the count would never reach 1.
    ASSERT_TRUE(waitFor([&] { return region() == u"choose-discount-loaded-1"_s; }));
    server.once(PickersRequests::kDiscountTypesCode, LoopbackReply::fail(u"服务繁忙"_s));
    nav->window->findChild<QAbstractButton*>(u"choose-discount-refresh"_s)->click();
    // The message proves that the failed reload has ended; reading the count sooner would pass
    // without testing anything.
    ASSERT_TRUE(waitFor([&] { return told(u"服务繁忙"_s); }));
    NavHarness::settle();
    EXPECT_EQ(region(), u"choose-discount-loaded-1"_s);
    nav->window->findChild<QAbstractButton*>(u"choose-discount-refresh"_s)->click();
    // This is the third load but the second to succeed, so the count is 2.
    EXPECT_TRUE(waitFor([&] { return region() == u"choose-discount-loaded-2"_s; }));
}
