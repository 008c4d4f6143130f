// The own-signature overview and the application wizard against the loopback server behind TLS:
// the refresh after a submission, the cancel key, the details check, the slot rows, the phone
// code and the submission.

#include "core/app/app_navigator.h"
#include "core/app/deploy_settings.h"
#include "core/platform/platform_channels.h"
#include "core/platform/platform_fakes.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/completion.h"
#include "features/sms_sign/sms_sign_apply_page.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_overview_page.h"
#include "features/sms_sign/sms_sign_requests.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives the overview page and the wizard inside a harness window while canned handlers on the
// loopback server answer their requests. The overview handler reads the fixture's status, actions
// and contract on each request, so a test moves the server to a new state by assigning them before
// the next load. Page coroutines are awaited with QCoro::waitFor, widgets are looked up by object
// name, and NavHarness::settle() lets the window catch up between a step and its check. The
// uploader, day picker and clock are static hooks shared by all tests, so each test replaces them
// and the teardown puts them back. The bound below caps, in milliseconds, the waits on a
// condition.
constexpr int kBound = 5000;

// Fixture for both pages. The handlers registered in SetUp capture it, so its members are the
// server's state as well as the test's.
class SmsSignPagesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The pages refuse a plain HTTP service address, so without the certificate no request
        // would get through. The fatal assertion keeps the test body from running at all.
        ASSERT_TRUE(useSmsTls()) << "openssl could not make the test certificate";
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(u"CompanyAccountPage"_s);
        // With an empty status the reply has no application entry, which is how a company that has
        // not applied yet looks. Otherwise it is application A1 at version 2, the same pair that
        // openWizard() passes in.
        server.on(SmsSignApi::kOverviewCode, [this](const LoopbackRequest&) {
            ++overviews;
            JsonMap r{{u"activeSignName"_s, u"平台签名"_s}, {u"contract"_s, contract}};
            if (!status.isEmpty())
                r.insert(u"application"_s,
                         JsonMap{{u"applyId"_s, u"A1"_s},
                                 {u"version"_s, qint64(2)},
                                 {u"status"_s, status},
                                 {u"stage"_s, u"QUALIFICATION"_s},
                                 {u"availableActions"_s, actions}});
            return result(r);
        });
        // The details hold only the sign name and the purpose; no enterprise or identity data
        // comes back from the server.
        server.on(SmsSignApi::kDetailCode, [](const LoopbackRequest&) {
            return result(JsonMap{{u"application"_s, JsonMap{{u"applyId"_s, u"A1"_s}, {u"version"_s, qint64(2)}}},
                                  {u"signName"_s, u"小店"_s},
                                  {u"usageScene"_s, u"会员通知"_s}});
        });
        server.on(SmsSignApi::kCancelCode, [](const LoopbackRequest&) { return result(JsonMap()); });
        // These return references to static hooks that outlive the test, so the current values are
        // kept for TearDown.
        previousUploader = SmsSignApplyPage::uploaderFactory();
        previousPicker = SmsSignApplyPage::dayPicker();
        previousClock = SmsSignApplyPage::clock();
        // The wizard's today is fixed at 10 June 2024, 10:00, so the validity checks give the same
        // answer whatever day the tests run.
        SmsSignApplyPage::clock() = [] { return QDateTime(QDate(2024, 6, 10), QTime(10, 0)); };
    }
    void TearDown() override
    {
        // The window goes first, with the pages in it, so that no page is still alive when the
        // hooks, the platform channels and the base fixture are taken down.
        nav.reset();
        SmsSignApplyPage::uploaderFactory() = previousUploader;
        SmsSignApplyPage::dayPicker() = previousPicker;
        SmsSignApplyPage::clock() = previousClock;
        PlatformChannels::reset();
        LoopbackTest::TearDown();
    }

    // Wraps a payload under Result inside a successful reply, the shape the handlers here share.
    static LoopbackReply result(const Json& r) { return LoopbackReply::ok(JsonMap{{u"Result"_s, r}}); }

    // Searches the whole window, not just the top page, and returns null when nothing matches.
    // With several pages holding the same name it may return a widget of a lower one.
    template <typename W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    // Asks whether the widget would be visible if the window were, so the window itself need not
    // be on screen. A missing widget counts as not shown, so a false result does not prove that it
    // exists.
    bool shown(const QString& name) const
    {
        QWidget* w = find(name);
        return w && w->isVisibleTo(nav->window.get());
    }
    // A missing label and an empty one both give an empty string. Checks for a particular text are
    // therefore also checks that the label exists.
    QString label(const QString& name) const
    {
        auto* l = find<QLabel>(name);
        return l ? l->text() : QString();
    }

    // Pushes the page and returns once its first overview has arrived, with the page still open.
    // Set status, actions and contract before the call. It fails its wait when loading fails, so
    // the test of a refused address pushes the page itself.
    SmsSignOverviewPage* openOverview()
    {
        auto* page = new SmsSignOverviewPage;
        auto pushed = AppNavigator::push(page);
        Q_UNUSED(pushed);
        NavHarness::settle();
        EXPECT_TRUE(QTest::qWaitFor([page] { return page->overview().has_value(); }, kBound));
        NavHarness::settle();
        return page;
    }

    // Opens the wizard directly for application A1, version 2, without going through the overview.
    // The contract is parsed here, once, so a test must assign it before the call; the two texts
    // prefill the name and purpose fields.
    SmsSignApplyPage* openWizard(QString signName = {}, QString usage = {})
    {
        auto* page = new SmsSignApplyPage({SmsSignContract::fromJson(Json(contract)), std::optional<QString>(u"A1"_s),
                                           2, std::move(signName), std::move(usage), std::make_shared<SmsSignApi>()});
        auto pushed = AppNavigator::push(page);
        Q_UNUSED(pushed);
        NavHarness::settle();
        return page;
    }

    // By default the overview reports an application under review that offers only a refresh.
    QString status = u"PROCESSING"_s;
    JsonList actions{u"REFRESH"_s};
    JsonMap contract;
    // Counts overview requests since SetUp. Tests compare differences, because opening a page
    // already costs at least one.
    int overviews = 0;
    std::unique_ptr<NavHarness> nav;
    SmsSignApplyPage::UploaderFactory previousUploader;
    SmsSignApplyPage::DayPicker previousPicker;
    std::function<QDateTime()> previousClock;
};

} // namespace

// Opening the overview on an application under review must not start polling by itself; that is
// kept for the time after a submission.
TEST_F(SmsSignPagesTest, AProcessingApplicationIsRefreshedOnlyByHand)
{
    SmsSignOverviewPage* page = openOverview();
    EXPECT_TRUE(shown(u"sms-sign-action-refresh"_s));
    EXPECT_FALSE(page->isAutoRefreshing());
    EXPECT_FALSE(shown(u"sms-sign-polling"_s));
    EXPECT_FALSE(shown(u"sms-sign-poll-stopped"_s));
    // The timer may not have been created yet, which is as good as a stopped one.
    EXPECT_FALSE(page->pollTimer() && page->pollTimer()->isActive());
}

TEST_F(SmsSignPagesTest, AfterASubmissionTheOverviewFollowsTheReviewUntilItSettlesOrTwoMinutesPass)
{
    // Cleared before the page opens, so that the first overview has no application and offers only
    // creation.
    status.clear();
    actions = {u"CREATE"_s};
    SmsSignOverviewPage* page = openOverview();
    // create() opens the wizard and stays suspended until the wizard is popped, so it is held here
    // and awaited only after the pop below.
    auto created = page->create();
    NavHarness::settle();
    auto* wizard = nav->window->findChild<SmsSignApplyPage*>();
    ASSERT_TRUE(wizard);
    // The server's state changes before the pop, so the load that follows the wizard's return
    // already finds the application under review.
    status = u"PROCESSING"_s;
    actions = {u"REFRESH"_s};
    // The pop carries true as the wizard's result, standing for a submission that went through,
    // without filling in the form.
    AppNavigator::pop(wizard, QVariant(true));
    QCoro::waitFor(created);
    NavHarness::settle();
    ASSERT_TRUE(page->isAutoRefreshing());
    EXPECT_EQ(page->pollTimer()->interval(), 4000);
    EXPECT_TRUE(shown(u"sms-sign-polling"_s));
    // Taken after the load that followed the wizard, so only the ticks below are counted.
    const int before = overviews;

    // Two ticks still processing, the third finds the signature available and stops there.
    QCoro::waitFor(page->tick());
    QCoro::waitFor(page->tick());
    // Changed between ticks: the third tick still makes its request and learns from the reply that
    // it should stop, hence three requests in the check below.
    status = u"AVAILABLE"_s;
    actions = {u"CREATE"_s};
    QCoro::waitFor(page->tick());
    NavHarness::settle();
    EXPECT_EQ(overviews, before + 3);
    EXPECT_FALSE(page->isAutoRefreshing());
    EXPECT_FALSE(page->pollTimer()->isActive());
    EXPECT_FALSE(shown(u"sms-sign-poll-stopped"_s)) << "no refresh button, so no stopped note";

    // Still processing after 116 s: the tick at 120 s loads nothing and the note changes.
    status = u"PROCESSING"_s;
    actions = {u"REFRESH"_s};
    // Starts a fresh two-minute run. The explicit load brings the page back to the processing
    // state, and the count is taken after it so that it is not included.
    page->startPolling();
    QCoro::waitFor(page->load());
    const int start = overviews;
    // The ticks are called by hand, so no real time has to pass. At 4 s each, ticks 1 to 29 stand
    // for 4 s to 116 s and load once each; tick 30 reaches 120 s and stops, giving 29 requests.
    for (int i = 0; i < 30; ++i)
        QCoro::waitFor(page->tick());
    NavHarness::settle();
    EXPECT_EQ(overviews, start + 29);
    EXPECT_FALSE(page->isAutoRefreshing());
    EXPECT_TRUE(shown(u"sms-sign-poll-stopped"_s));
    // Only the beginning is compared, so the rest of the sentence can change without breaking the
    // test.
    EXPECT_TRUE(label(u"sms-sign-poll-stopped"_s).startsWith(u"已停止自动刷新"_s));
}

TEST_F(SmsSignPagesTest, ACancelLostInTransportIsRepeatedWithTheSameKey)
{
    actions = {u"REFRESH"_s, u"CANCEL_AND_RESTART"_s};
    SmsSignOverviewPage* page = openOverview();
    // Only the next cancel request gets this empty 502; later ones fall back to the handler from
    // SetUp. With no readable reply the page cannot know whether the cancellation took effect, so
    // the key has to be kept.
    server.once(SmsSignApi::kCancelCode, LoopbackReply::raw("", 502));
    auto first = page->cancelAndRestart();
    // cancelAndRestart() is waiting on its confirmation dialog at this point. Awaiting it before
    // the click would not end, so the dialog is given time to appear and is confirmed first.
    NavHarness::settle();
    auto* confirm = find<QPushButton>(u"dialogConfirm"_s);
    ASSERT_TRUE(confirm);
    confirm->click();
    QCoro::waitFor(first);
    NavHarness::settle();
    // Exactly one request: a transport failure is not repeated behind the user's back.
    ASSERT_EQ(server.requestsFor(SmsSignApi::kCancelCode).size(), 1);
    EXPECT_FALSE(page->isBusy()) << "the buttons are usable again";
    const QString key = server.requestsFor(SmsSignApi::kCancelCode).first().param(u"IdempotencyKey"_s);
    // The key is held under a name that contains the application id A1 and version 2, so it
    // belongs to this version of this application.
    EXPECT_TRUE(page->keys().holds(u"F|A1|2"_s));

    // The second try sends the same key; a coded refusal after it spends the key.
    server.once(SmsSignApi::kCancelCode, LoopbackReply::fail(u"[SMS_VERSION_CONFLICT] 版本已变化"_s));
    auto second = page->cancelAndRestart();
    NavHarness::settle();
    find<QPushButton>(u"dialogConfirm"_s)->click();
    QCoro::waitFor(second);
    NavHarness::settle();
    ASSERT_EQ(server.requestsFor(SmsSignApi::kCancelCode).size(), 2);
    // The same key lets the server recognise the second request as a repeat of the first instead
    // of a new cancellation.
    EXPECT_EQ(server.requestsFor(SmsSignApi::kCancelCode).at(1).param(u"IdempotencyKey"_s), key);
    // A coded refusal is a definite answer, unlike the 502, so the key is given up and a later
    // attempt would not reuse it.
    EXPECT_FALSE(page->keys().holds(u"F|A1|2"_s));
}

// A single next() must mark all missing details at once, not stop at the first, and must stay on
// step 0 without saving a draft.
TEST_F(SmsSignPagesTest, NextOnAnEmptyFormSendsNothingAndShowsEveryError)
{
    SmsSignApplyPage* page = openWizard();
    QCoro::waitFor(page->next());
    NavHarness::settle();
    EXPECT_TRUE(server.requestsFor(SmsSignApi::kSaveDraftCode).isEmpty());
    EXPECT_EQ(page->step(), 0);
    // The name field has its own wording, so only the presence of an error is checked; the other
    // text fields share one message.
    EXPECT_FALSE(find<AppTextField>(u"sms-sign-name"_s)->errorLabel()->text().isEmpty());
    for (const QString& f :
         {u"sms-sign-usage"_s, u"sms-sign-enterprise"_s, u"sms-sign-credit-code"_s, u"sms-sign-legal-name"_s,
          u"sms-sign-legal-id-number"_s, u"sms-sign-admin-name"_s, u"sms-sign-admin-id-number"_s})
        EXPECT_EQ(find<AppTextField>(f)->errorLabel()->text(), u"请填写此项"_s) << f.toStdString();
    for (const QString& p : {u"sms-sign-period-license"_s, u"sms-sign-period-legal"_s, u"sms-sign-period-admin"_s,
                             u"sms-sign-period-letter"_s})
        EXPECT_EQ(label(p + u"-error"_s), u"请选择完整的有效期"_s) << p.toStdString();
}

TEST_F(SmsSignPagesTest, PeriodErrorsFollowTheDates)
{
    // Same moment as the fixture's clock, so the table and the page part below agree on what today
    // is.
    const QDateTime now(QDate(2024, 6, 10), QTime(10, 0));
    // The first period is both reversed and, by this clock, already over; expecting the order
    // message pins that the order is checked first. The next two pin the boundary: an end on 9
    // June has expired, while an end on 10 June still counts for the whole day. A long-term period
    // needs no end date.
    const struct
    {
        const char* name;
        SmsPeriod period;
        QString error;
    } cases[] = {
        {"the day before the start", {QDate(2024, 6, 10), QDate(2024, 6, 9)}, u"结束日期不能早于开始日期"_s},
        {"ended yesterday", {QDate(2020, 1, 1), QDate(2024, 6, 9)}, u"已经过了有效期，请更新证照后再申请"_s},
        {"ends today", {QDate(2020, 1, 1), QDate(2024, 6, 10)}, QString()},
        {"long term", {QDate(2024, 3, 1), std::nullopt, true}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SmsSignApplyPage::periodError(c.period, now), c.error);
    }
    // On the page: a picked end before the start shows under that period.
    SmsSignApplyPage::dayPicker() =
        [picks = std::make_shared<QList<QDate>>(QList<QDate>{QDate(2024, 6, 10), QDate(2024, 6, 9)})](
            QWidget*, QDate) -> QCoro::Task<std::optional<QDate>> {
        // Each opening of the picker takes the next date: 10 June for the start, then 9 June for
        // the end. The list is shared through a pointer, so copies of the hook use up the same
        // list. A third pick would find it empty.
        const QDate next = picks->takeFirst();
        co_return next;
    };
    SmsSignApplyPage* page = openWizard();
    // Run on the empty form first, so the errors are already showing and the picks have to replace
    // the incomplete-period message with the one about the order.
    QCoro::waitFor(page->next());
    find<QPushButton>(u"sms-sign-period-license-start"_s)->click();
    NavHarness::settle();
    find<QPushButton>(u"sms-sign-period-license-end"_s)->click();
    NavHarness::settle();
    EXPECT_EQ(label(u"sms-sign-period-license-error"_s), u"结束日期不能早于开始日期"_s);
}

// What the server does not hand back must be typed again, so a correction starts with the
// enterprise and identity fields empty.
TEST_F(SmsSignPagesTest, ACorrectionOpensWithOnlyTheNameAndPurpose)
{
    openWizard(u"小店"_s, u"会员通知"_s);
    EXPECT_EQ(find<AppTextField>(u"sms-sign-name"_s)->text(), u"小店"_s);
    EXPECT_EQ(find<AppTextField>(u"sms-sign-usage"_s)->text(), u"会员通知"_s);
    for (const QString& f :
         {u"sms-sign-enterprise"_s, u"sms-sign-credit-code"_s, u"sms-sign-legal-name"_s, u"sms-sign-admin-id-number"_s})
        EXPECT_TRUE(find<AppTextField>(f)->text().isEmpty()) << f.toStdString();
    // The button carries its caption, not a date, as long as no start has been chosen.
    EXPECT_EQ(find<QPushButton>(u"sms-sign-period-letter-start"_s)->text(), u"开始日期"_s);
}

namespace {

// Holds each upload at 37 % until told how it ends.
struct HeldUploader : SmsOssUploader
{
    // Shared by the test and the suspended upload. Finishing it with an exception makes the wait
    // below throw, which is how the test makes the upload fail.
    std::shared_ptr<Completion> release = std::make_shared<Completion>();
    // Ignores the bytes, the configuration and the address, so nothing is sent to a storage host.
    QCoro::Task<void> upload(QByteArray, SmsUploadConfig, QUrl, Progress progress) override
    {
        // Reported before suspending, so the row has a fixed value to show, 37 %, for as long as
        // the test needs it.
        progress(0.37);
        co_await Completion::wait(release);
    }
};

} // namespace

TEST_F(SmsSignPagesTest, SlotRowsShowTheirProgressAndFailure)
{
    auto uploader = std::make_shared<HeldUploader>();
    // The factory hands out this same instance, so the test keeps hold of the release that the
    // page's upload is waiting on.
    SmsSignApplyPage::uploaderFactory() = [uploader] { return uploader; };
    server.onPath("PUT", u"/prod-api"_s + SmsSignApi::kSessionPath,
                  [](const LoopbackRequest&) { return LoopbackReply::json(JsonMap()); });
    server.onPath("GET", u"/prod-api"_s + SmsSignApi::kSessionPath, [](const LoopbackRequest&) {
        return LoopbackReply::json(JsonMap{{u"status"_s, u"READY"_s}, {u"host"_s, u"bucket.oss.example.com"_s}});
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(u"licence.png"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Starts with the same bytes as a PNG file but is not a real picture. It is closed before the
    // picker can hand out its path, so the content is on disk when the page reads it.
    file.write("\x89PNG fake");
    file.close();
    // Answers with the path at once instead of opening a system dialog; the teardown resets the
    // channel.
    auto picker = std::make_shared<FakeFilePicker>();
    picker->answer = path;
    PlatformChannels::setFilePicker(picker);

    SmsSignApplyPage* page = openWizard();
    // Gives the same address for whatever host the session names, so the upload does not depend on
    // name resolution.
    page->flow().setHostResolver(
        [](const QString&) { return std::optional<QUrl>(QUrl(u"https://b.oss.example.com/"_s)); });
    EXPECT_EQ(label(u"sms-sign-materials-hint"_s), u"仅支持 jpg / jpeg / png / gif 图片，单个文件不超过 5 MB。"_s);
    // The flow has a capability once a draft was saved; give it one by saving the draft directly.
    server.on(SmsSignApi::kSaveDraftCode, [](const LoopbackRequest&) {
        // The expiry is worked out at each request from the real clock, 600000 ms or ten minutes
        // ahead, so the capability is still valid when it arrives.
        return result(JsonMap{{u"applyId"_s, u"A1"_s},
                              {u"qualificationSessionCapability"_s, u"cap"_s},
                              {u"capabilityExpiresAtMillis"_s, QDateTime::currentMSecsSinceEpoch() + 600000}});
    });
    // A session token comes with a draft save, which needs the details.
    find<AppTextField>(u"sms-sign-name"_s)->setText(u"小店"_s);
    find<AppTextField>(u"sms-sign-usage"_s)->setText(u"会员通知"_s);
    for (const QString& f : {u"sms-sign-enterprise"_s, u"sms-sign-credit-code"_s, u"sms-sign-legal-name"_s,
                             u"sms-sign-legal-id-number"_s, u"sms-sign-admin-name"_s, u"sms-sign-admin-id-number"_s})
        find<AppTextField>(f)->setText(u"填好"_s);
    // This test calls pickMaterial() without going through next(), so the details are also written
    // straight into the form that the flow saves. The four periods are set here without touching
    // the date buttons.
    SmsSignForm& form = page->flow().form();
    const SmsPeriod ok{QDate(2024, 1, 1), std::nullopt, true};
    form.businessLicenseValidityPeriod = form.authorizationLetterValidityPeriod = ok;
    form.legalRepresentative.idValidityPeriod = form.qualificationAdmin.idValidityPeriod = ok;
    form.signName = u"小店"_s;
    form.usageScene = u"会员通知"_s;
    form.enterpriseName = form.unifiedSocialCreditCode = u"填好"_s;
    form.legalRepresentative.name = form.legalRepresentative.idNumber = u"填好"_s;
    form.qualificationAdmin.name = form.qualificationAdmin.idNumber = u"填好"_s;
    server.onPath("POST", u"/prod-api"_s + SmsSignApi::kSessionPath,
                  [](const LoopbackRequest&) { return LoopbackReply::json(JsonMap()); });
    // The upload stays suspended in HeldUploader, so the task is only held here; awaiting it
    // before the release would not return.
    auto upload = page->pickMaterial(u"BUSINESS_LICENSE"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return label(u"sms-sign-slot-status-BUSINESS_LICENSE"_s) == u"上传中 37%"_s; }, kBound))
        << label(u"sms-sign-slot-status-BUSINESS_LICENSE"_s).toStdString();
    // While a file is on its way the row must not start a second upload for the same slot.
    EXPECT_FALSE(find<QPushButton>(u"sms-sign-slot-action-BUSINESS_LICENSE"_s)->isEnabled());
    EXPECT_EQ(page->flow().slot(u"BUSINESS_LICENSE"_s).fileName, u"licence.png"_s)
        << "the name of the file, never its folder";
    // Lets the held upload end with a client error. The awaited task then completes normally, and
    // the failure shows only in the slot's row.
    uploader->release->finish(std::make_exception_ptr(SmsClientException(SmsClientError::uploadFailed)));
    QCoro::waitFor(upload);
    NavHarness::settle();
    EXPECT_EQ(label(u"sms-sign-slot-status-BUSINESS_LICENSE"_s), u"上传失败"_s);
    EXPECT_EQ(label(u"sms-sign-slot-error-BUSINESS_LICENSE"_s), u"上传失败，请检查网络后重试"_s);
    // After a failure the button is the way to try again, so its caption changes.
    EXPECT_EQ(find<QPushButton>(u"sms-sign-slot-action-BUSINESS_LICENSE"_s)->text(), u"重试"_s);
    EXPECT_FALSE(page->flow().allMaterialsRegistered());
}

TEST_F(SmsSignPagesTest, TheConfirmationStepCountsDownChecksTheCodeAndSubmits)
{
    // The current terms version, v2, is among the accepted ones, which is what makes the terms box
    // usable. Assigned before the wizard opens, because the wizard reads the contract when it is
    // built.
    contract = JsonMap{{u"agencyAuthorization"_s,
                        JsonMap{{u"currentVersion"_s, u"v2"_s}, {u"acceptedVersions"_s, JsonList{u"v2"_s}}}}};
    // All slots come back registered with the draft, so the materials step can be passed without
    // uploading anything.
    JsonList slotList;
    for (const QString& code : kSmsMaterialSlotCodes)
        slotList.append(JsonMap{{u"code"_s, code}, {u"status"_s, u"REGISTERED"_s}});
    server.on(SmsSignApi::kSaveDraftCode, [this, slotList](const LoopbackRequest&) {
        return result(JsonMap{{u"applyId"_s, u"A1"_s},
                              {u"version"_s, qint64(2)},
                              {u"qualificationSessionCapability"_s, u"cap"_s},
                              {u"capabilityExpiresAtMillis"_s, QDateTime::currentMSecsSinceEpoch() + 600000},
                              {u"materialSlots"_s, slotList},
                              {u"contract"_s, contract}});
    });
    server.onPath("POST", u"/prod-api"_s + SmsSignApi::kSessionPath,
                  [](const LoopbackRequest&) { return LoopbackReply::json(JsonMap()); });
    server.on(SmsSignApi::kPhoneCodeCode, [](const LoopbackRequest&) {
        return result(JsonMap{{u"status"_s, u"SENT"_s}});
    });
    server.on(SmsSignApi::kSubmitCode, [](const LoopbackRequest&) {
        return result(JsonMap{{u"currentStage"_s, u"QUEUED"_s}});
    });
    // Any date button gets 1 January 2024, a start that lies before the fixed today.
    SmsSignApplyPage::dayPicker() = [](QWidget*, QDate) -> QCoro::Task<std::optional<QDate>> {
        co_return QDate(2024, 1, 1);
    };

    SmsSignApplyPage* page = openWizard(u"小店"_s, u"会员通知"_s);
    for (const QString& f : {u"sms-sign-enterprise"_s, u"sms-sign-credit-code"_s, u"sms-sign-legal-name"_s,
                             u"sms-sign-legal-id-number"_s, u"sms-sign-admin-name"_s, u"sms-sign-admin-id-number"_s})
        find<AppTextField>(f)->setText(u"填好"_s);
    for (const QString& p : {u"sms-sign-period-license"_s, u"sms-sign-period-legal"_s, u"sms-sign-period-admin"_s,
                             u"sms-sign-period-letter"_s}) {
        // The pick runs as a coroutine, so it is given time to finish before the period is made
        // long-term. The box replaces the end date, so one click per period completes it.
        find<QPushButton>(p + u"-start"_s)->click();
        NavHarness::settle();
        find<QCheckBox>(p + u"-long-term"_s)->setChecked(true);
    }
    // The first next() checks the details and saves the draft, and the reply fills the slots; the
    // second one leaves the materials step.
    QCoro::waitFor(page->next());
    ASSERT_EQ(page->step(), 1);
    EXPECT_TRUE(find<QPushButton>(u"sms-sign-next"_s)->isEnabled()) << "all six slots came back registered";
    QCoro::waitFor(page->next());
    ASSERT_EQ(page->step(), 2);

    QCoro::waitFor(page->sendCode());
    EXPECT_EQ(find<QPushButton>(u"sms-sign-code-send"_s)->text(), u"60 秒后重发"_s);
    // Called by hand in place of the one-second timer. This tick and the 59 below make 60, which
    // brings the count to zero, restores the caption and stops the timer.
    page->cooldownTick();
    EXPECT_EQ(find<QPushButton>(u"sms-sign-code-send"_s)->text(), u"59 秒后重发"_s);
    for (int i = 0; i < 59; ++i)
        page->cooldownTick();
    EXPECT_EQ(find<QPushButton>(u"sms-sign-code-send"_s)->text(), u"获取验证码"_s);
    EXPECT_FALSE(page->cooldownTimer()->isActive());

    find<QCheckBox>(u"sms-sign-terms-check"_s)->setChecked(true);
    // Three digits, one short of the minimum of four. The terms are already accepted, so the code
    // is what keeps the request from being sent.
    find<AppTextField>(u"sms-sign-code-input"_s)->setText(u"123"_s);
    QCoro::waitFor(page->submit());
    EXPECT_TRUE(server.requestsFor(SmsSignApi::kSubmitCode).isEmpty());
    EXPECT_EQ(find<AppTextField>(u"sms-sign-code-input"_s)->errorLabel()->text(), u"验证码应为 4 到 8 位数字"_s);

    find<AppTextField>(u"sms-sign-code-input"_s)->setText(u"1234"_s);
    QPointer<SmsSignApplyPage> alive = page;
    QCoro::waitFor(page->submit());
    const QList<LoopbackRequest> sent = server.requestsFor(SmsSignApi::kSubmitCode);
    // One request in total, so the refused attempt left nothing behind to be sent later.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().param(u"AgencyAuthorizationAccepted"_s), u"true"_s);
    EXPECT_EQ(sent.first().param(u"AdminVerifyCode"_s), u"1234"_s);
}

TEST_F(SmsSignPagesTest, StaleTermsKeepSubmitDisabled)
{
    // The current version v3 is not in the accepted list, which holds only v2, so the terms cannot
    // be agreed to.
    contract = JsonMap{{u"agencyAuthorization"_s,
                        JsonMap{{u"currentVersion"_s, u"v3"_s}, {u"acceptedVersions"_s, JsonList{u"v2"_s}}}}};
    SmsSignApplyPage* page = openWizard();
    Q_UNUSED(page);
    // The wizard is still on its first step: the widgets of the confirmation step exist from the
    // start and can be read without going there.
    EXPECT_EQ(label(u"sms-sign-terms-stale"_s), u"代理授权条款已更新，请返回刷新后重新确认。"_s);
    EXPECT_FALSE(find<QCheckBox>(u"sms-sign-terms-check"_s)->isEnabled());
    // Qt's disabled state blocks the user, not a call from code, so the box does become checked
    // here. Submit has to stay closed even so.
    find<QCheckBox>(u"sms-sign-terms-check"_s)->setChecked(true);
    EXPECT_FALSE(find<QPushButton>(u"sms-sign-submit"_s)->isEnabled());
}

// Pictures of the overview in four states and the wizard's three steps, in the three languages
// and both looks; written only when TESSARO_SHOTS names a folder.
TEST_F(SmsSignPagesTest, ShotsOfTheOverviewAndTheWizard)
{
    contract = JsonMap{
        {u"agencyAuthorization"_s, JsonMap{{u"currentVersion"_s, u"v2"_s}, {u"acceptedVersions"_s, JsonList{u"v2"_s}}}},
        {u"authorizationLetterTemplateUrl"_s, u"https://example.com/letter.docx"_s}};
    // An empty status makes the overview handler leave the application out. The button named in
    // each row must be visible before the picture is taken, which guards against saving a page in
    // the wrong state.
    const struct
    {
        const char* name;
        QString status;
        JsonList actions;
        QString button;
    } states[] = {
        {"none", QString(), {u"CREATE"_s}, u"sms-sign-action-create"_s},
        {"draft", u"DRAFT"_s, {u"EDIT"_s, u"CANCEL_AND_RESTART"_s}, u"sms-sign-action-edit"_s},
        {"processing", u"PROCESSING"_s, {u"REFRESH"_s, u"CANCEL_AND_RESTART"_s}, u"sms-sign-action-refresh"_s},
        {"available", u"AVAILABLE"_s, {u"CREATE"_s}, u"sms-sign-action-create"_s},
    };
    JsonList slotList;
    for (const QString& code : kSmsMaterialSlotCodes)
        slotList.append(JsonMap{{u"code"_s, code}, {u"status"_s, u"REGISTERED"_s}});
    server.on(SmsSignApi::kSaveDraftCode, [this, slotList](const LoopbackRequest&) {
        return result(JsonMap{{u"applyId"_s, u"A1"_s},
                              {u"version"_s, qint64(2)},
                              {u"qualificationSessionCapability"_s, u"cap"_s},
                              {u"capabilityExpiresAtMillis"_s, QDateTime::currentMSecsSinceEpoch() + 600000},
                              {u"materialSlots"_s, slotList},
                              {u"contract"_s, contract}});
    });
    server.onPath("POST", u"/prod-api"_s + SmsSignApi::kSessionPath,
                  [](const LoopbackRequest&) { return LoopbackReply::json(JsonMap()); });
    SmsSignApplyPage::dayPicker() = [](QWidget*, QDate) -> QCoro::Task<std::optional<QDate>> {
        co_return QDate(2024, 1, 1);
    };
    // Two looks by three languages give six rounds of four overview and three wizard pictures, 42
    // in all.
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        // Both scopes are set before the pages are built and end with their loop round, so each
        // page is created in the look and language its picture is named after.
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            const QString suffix = QString::fromLatin1(lookName(style)) + u'-'
                + (kind == S::Kind::Zh           ? u"zh"_s
                       : kind == S::Kind::ZhHant ? u"zh-Hant"_s
                                                 : u"en"_s);
            for (const auto& st : states) {
                status = st.status;
                actions = st.actions;
                // Each page starts from a new root, so that find() does not pick up a widget of
                // the same name from an earlier round.
                nav->setRoot(u"RootPage"_s);
                openOverview();
                ASSERT_TRUE(shown(st.button)) << st.name;
                saveShot(nav->window->grab(), u"sms-sign-overview-"_s + QString::fromLatin1(st.name) + u'-' + suffix);
            }
            nav->setRoot(u"RootPage"_s);
            SmsSignApplyPage* page = openWizard(u"小店"_s, u"会员通知"_s);
            // Meant to fail: only the name and purpose are filled, so the picture of the details
            // step includes its error messages. The assertion below makes sure they are there.
            QCoro::waitFor(page->next());
            NavHarness::settle();
            ASSERT_FALSE(label(u"sms-sign-period-license-error"_s).isEmpty());
            saveShot(nav->window->grab(), u"sms-sign-wizard-details-"_s + suffix);
            for (const QString& f :
                 {u"sms-sign-enterprise"_s, u"sms-sign-credit-code"_s, u"sms-sign-legal-name"_s,
                  u"sms-sign-legal-id-number"_s, u"sms-sign-admin-name"_s, u"sms-sign-admin-id-number"_s})
                find<AppTextField>(f)->setText(u"小店有限公司"_s);
            for (const QString& p : {u"sms-sign-period-license"_s, u"sms-sign-period-legal"_s,
                                     u"sms-sign-period-admin"_s, u"sms-sign-period-letter"_s}) {
                find<QPushButton>(p + u"-start"_s)->click();
                NavHarness::settle();
                find<QCheckBox>(p + u"-long-term"_s)->setChecked(true);
            }
            // With the details complete, this next() saves the draft and moves on.
            QCoro::waitFor(page->next());
            NavHarness::settle();
            ASSERT_EQ(page->step(), 1);
            saveShot(nav->window->grab(), u"sms-sign-wizard-materials-"_s + suffix);
            QCoro::waitFor(page->next());
            NavHarness::settle();
            ASSERT_EQ(page->step(), 2);
            ASSERT_TRUE(shown(u"sms-sign-terms-check"_s));
            saveShot(nav->window->grab(), u"sms-sign-wizard-confirm-"_s + suffix);
        }
    }
}

TEST_F(SmsSignPagesTest, AnHttpServiceAddressIsRefusedBeforeAnythingIsSent)
{
    // Points the pages at the server's plain address in place of the TLS one from SetUp.
    DeploySettings::override(DeploySettings::kSmsServerBase, server.baseUrl() + u"/prod-api"_s);
    // Pushed by hand, since openOverview() would wait for an overview that does not arrive here.
    auto* page = new SmsSignOverviewPage;
    auto pushed = AppNavigator::push(page);
    Q_UNUSED(pushed);
    NavHarness::settle();
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown(u"sms-sign-error"_s); }, kBound));
    EXPECT_EQ(label(u"sms-sign-error"_s), u"签名接口地址必须使用 HTTPS"_s);
    // The address is checked before sending, so the server must not have seen even one request.
    EXPECT_TRUE(server.requestsFor(SmsSignApi::kOverviewCode).isEmpty());
    EXPECT_TRUE(shown(u"sms-sign-error-refresh"_s));
}

namespace {

// One slot of the six is not yet registered: the materials step keeps Next closed.
class SmsSignMaterialsGateTest : public SmsSignPagesTest, public ::testing::WithParamInterface<const char*>
{};

} // namespace

TEST_P(SmsSignMaterialsGateTest, NextStaysClosedUntilEverySlotIsRegistered)
{
    // The parameter is the code of the one slot that the reply leaves open; the other five come
    // back registered.
    const QString missing = QString::fromLatin1(GetParam());
    JsonList slotList;
    for (const QString& code : kSmsMaterialSlotCodes)
        slotList.append(JsonMap{{u"code"_s, code}, {u"status"_s, code == missing ? u"REQUIRED"_s : u"REGISTERED"_s}});
    server.on(SmsSignApi::kSaveDraftCode, [slotList](const LoopbackRequest&) {
        return result(JsonMap{{u"applyId"_s, u"A1"_s},
                              {u"version"_s, qint64(2)},
                              {u"qualificationSessionCapability"_s, u"cap"_s},
                              {u"capabilityExpiresAtMillis"_s, QDateTime::currentMSecsSinceEpoch() + 600000},
                              {u"materialSlots"_s, slotList}});
    });
    server.onPath("POST", u"/prod-api"_s + SmsSignApi::kSessionPath,
                  [](const LoopbackRequest&) { return LoopbackReply::json(JsonMap()); });
    SmsSignApplyPage::dayPicker() = [](QWidget*, QDate) -> QCoro::Task<std::optional<QDate>> {
        co_return QDate(2024, 1, 1);
    };

    SmsSignApplyPage* page = openWizard(u"小店"_s, u"会员通知"_s);
    for (const QString& f : {u"sms-sign-enterprise"_s, u"sms-sign-credit-code"_s, u"sms-sign-legal-name"_s,
                             u"sms-sign-legal-id-number"_s, u"sms-sign-admin-name"_s, u"sms-sign-admin-id-number"_s})
        find<AppTextField>(f)->setText(u"填好"_s);
    for (const QString& p : {u"sms-sign-period-license"_s, u"sms-sign-period-legal"_s, u"sms-sign-period-admin"_s,
                             u"sms-sign-period-letter"_s}) {
        find<QPushButton>(p + u"-start"_s)->click();
        NavHarness::settle();
        find<QCheckBox>(p + u"-long-term"_s)->setChecked(true);
    }
    QCoro::waitFor(page->next());
    ASSERT_EQ(page->step(), 1);
    // The draft itself was saved and the materials step reached, so what holds the wizard back
    // below is the slot alone.
    EXPECT_EQ(page->flow().slot(missing).status, u"REQUIRED"_s);
    EXPECT_FALSE(find<QPushButton>(u"sms-sign-next"_s)->isEnabled()) << missing.toStdString();
    // Calls the method directly, past the disabled button, so the check has to sit in next()
    // itself and not only in the button's state.
    QCoro::waitFor(page->next());
    EXPECT_EQ(page->step(), 1) << "the step cannot be passed by other means either";
}

// One run per slot. The codes have to match kSmsMaterialSlotCodes: one that matched none would
// leave all slots registered and the run would fail. A slot added to that list gets its own run
// only when it is added here too.
INSTANTIATE_TEST_SUITE_P(EachSlot, SmsSignMaterialsGateTest,
                         ::testing::Values("BUSINESS_LICENSE", "LEGAL_REPRESENTATIVE_ID_PORTRAIT",
                                           "LEGAL_REPRESENTATIVE_ID_NATIONAL_EMBLEM", "QUALIFICATION_ADMIN_ID_PORTRAIT",
                                           "QUALIFICATION_ADMIN_ID_NATIONAL_EMBLEM", "AUTHORIZATION_LETTER"));

// The notes above the cards stand under the cards' edges in both looks, not out at the body's.
TEST_F(SmsSignPagesTest, TheWizardsLooseLinesStandUnderTheCardsEdges)
{
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        nav->setRoot(u"CompanyAccountPage"_s);
        openWizard(u"小店"_s, u"会员通知"_s);
        auto* card = find<SectionCard>(u"sms-sign-card-sign"_s);
        ASSERT_NE(card, nullptr);
        // The card's widget is larger than what it paints, by its margin, so the margin is taken
        // off to get the edges a user sees.
        const QRect painted = card->rect().marginsRemoved(card->effectiveMargin());
        // The card and the notes can have different parents, so positions are compared in window
        // coordinates.
        const int cardLeft = card->mapTo(nav->window.get(), painted.topLeft()).x();
        const int cardRight = card->mapTo(nav->window.get(), painted.topRight()).x();
        for (const QString& name : {u"sms-sign-phone-notice"_s, u"sms-sign-memory-notice"_s}) {
            auto* note = find<QLabel>(name);
            ASSERT_NE(note, nullptr) << name.toStdString();
            const QPoint left = note->mapTo(nav->window.get(), QPoint(0, 0));
            EXPECT_EQ(left.x(), cardLeft) << lookName(style) << ' ' << name.toStdString();
            // The right edge of a QRect is its last pixel, hence the minus one: a note at x 20
            // with width 100 ends at 119. A note may be narrower than the card, so only the left
            // edges must be equal.
            EXPECT_LE(left.x() + note->width() - 1, cardRight) << lookName(style) << ' ' << name.toStdString();
        }
    }
}

// Going back a step is for looking again, so nothing typed is dropped on the way.
TEST_F(SmsSignPagesTest, BackAStepKeepsWhatWasTyped)
{
    // All slots are registered in each reply, so the wizard can go forward twice without uploads.
    JsonList slotList;
    for (const QString& code : kSmsMaterialSlotCodes)
        slotList.append(JsonMap{{u"code"_s, code}, {u"status"_s, u"REGISTERED"_s}});
    server.on(SmsSignApi::kSaveDraftCode, [this, slotList](const LoopbackRequest&) {
        return result(JsonMap{{u"applyId"_s, u"A1"_s},
                              {u"version"_s, qint64(2)},
                              {u"qualificationSessionCapability"_s, u"cap"_s},
                              {u"capabilityExpiresAtMillis"_s, QDateTime::currentMSecsSinceEpoch() + 600000},
                              {u"materialSlots"_s, slotList},
                              {u"contract"_s, contract}});
    });
    server.onPath("POST", u"/prod-api"_s + SmsSignApi::kSessionPath,
                  [](const LoopbackRequest&) { return LoopbackReply::json(JsonMap()); });
    SmsSignApplyPage::dayPicker() = [](QWidget*, QDate) -> QCoro::Task<std::optional<QDate>> {
        co_return QDate(2024, 1, 1);
    };
    const QStringList fields{u"sms-sign-enterprise"_s,      u"sms-sign-credit-code"_s, u"sms-sign-legal-name"_s,
                             u"sms-sign-legal-id-number"_s, u"sms-sign-admin-name"_s,  u"sms-sign-admin-id-number"_s};
    const QStringList periods{u"sms-sign-period-license"_s, u"sms-sign-period-legal"_s, u"sms-sign-period-admin"_s,
                              u"sms-sign-period-letter"_s};

    SmsSignApplyPage* page = openWizard(u"小店"_s, u"会员通知"_s);
    // Each field gets its own text, from 填好0 to 填好5, so a value that came back in the wrong field
    // would be noticed.
    for (int i = 0; i < fields.size(); ++i)
        find<AppTextField>(fields.at(i))->setText(u"填好%1"_s.arg(i));
    for (const QString& p : periods) {
        find<QPushButton>(p + u"-start"_s)->click();
        NavHarness::settle();
        find<QCheckBox>(p + u"-long-term"_s)->setChecked(true);
    }
    QCoro::waitFor(page->next());
    ASSERT_EQ(page->step(), 1);
    QCoro::waitFor(page->next());
    ASSERT_EQ(page->step(), 2);
    // Typed but not submitted, so it exists only in the field while the wizard goes back.
    find<AppTextField>(u"sms-sign-code-input"_s)->setText(u"4321"_s);

    // The step is checked right after the click, without settling: going back needs no request and
    // takes effect at once.
    find<QPushButton>(u"sms-sign-back"_s)->click();
    EXPECT_EQ(page->step(), 1);
    find<QPushButton>(u"sms-sign-back"_s)->click();
    ASSERT_EQ(page->step(), 0);
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_EQ(find<AppTextField>(fields.at(i))->text(), u"填好%1"_s.arg(i)) << fields.at(i).toStdString();
    for (const QString& p : periods) {
        // The button shows the picked day in place of its caption, so its text tells whether the
        // start date survived.
        EXPECT_EQ(find<QPushButton>(p + u"-start"_s)->text(), u"2024-01-01"_s) << p.toStdString();
        EXPECT_TRUE(find<QCheckBox>(p + u"-long-term"_s)->isChecked()) << p.toStdString();
    }

    // Goes forward without touching a field, so the check runs on what the form kept, not only on
    // what the widgets show.
    QCoro::waitFor(page->next());
    ASSERT_EQ(page->step(), 1) << "the kept details still pass the check";
    QCoro::waitFor(page->next());
    ASSERT_EQ(page->step(), 2);
    // The code has been through steps 2, 1, 0, 1 and 2, and the second draft save on the way must
    // not have cleared it.
    EXPECT_EQ(find<AppTextField>(u"sms-sign-code-input"_s)->text(), u"4321"_s);
}
