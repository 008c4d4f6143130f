// The entry, the templates page, the editor and its consent-proof card, driven as a user would.

#include "core/platform/platform_fakes.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/theme/app_theme.h"
#include "features/sms_group/sms_group_editor_page.h"
#include "features/sms_group/sms_group_entry.h"
#include "features/sms_group/sms_group_materials_section.h"
#include "features/sms_group/sms_group_templates_page.h"
#include "sms_group_fixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Drives the editor through its controls, found by object name. Tests set server-side values such
// as materials and templateRefusal before the step that sends the request, then read the page, the
// recorded calls and result.
class SmsGroupEditorTest : public SmsGroupPageTest
{
protected:
    // Pushes the page and settles, so a caller can look up its controls at once. An empty sign
    // takes away the name alone, as the sign id stays S1.
    SmsGroupEditorPage* openEditor(SmsGroupEditorMode mode, std::optional<SmsGroupTemplate> t, QString sign = u"小店"_s)
    {
        SmsGroupEditorPage::Options o;
        o.mode = mode;
        o.templ = std::move(t);
        o.signName = std::move(sign);
        o.signId = u"S1"_s;
        o.maxCount = 8;
        o.gateway = gateway;
        auto* page = new SmsGroupEditorPage(o);
        // The task is kept instead of awaited: it becomes ready when the page closes, and waiting
        // here would block before the test could act on the page. A second openEditor replaces it.
        result = std::make_unique<QCoro::Task<PageResultValue>>(AppNavigator::push(page));
        FrameScheduler::settle();
        return page;
    }
    QPlainTextEdit* body() const
    {
        auto* field = shown<AppTextField>(u"sms-group-content"_s);
        return field ? field->textEdit() : nullptr;
    }
    std::unique_ptr<QCoro::Task<PageResultValue>> result;
};

} // namespace

// A retry goes out as two template calls. SAVE carries the locked body and the ticked proofs, then
// RETRY follows with the template's id alone, so the proofs must be stored before the second call.
TEST_F(SmsGroupEditorTest, RetrySendsTheStoredBodyWithTheProofsThenRetriesAlone)
{
    materials = JsonList{material(u"M1"_s, u"UPLOADED"_s)};
    const SmsGroupTemplate failed = SmsGroupTemplate::fromJson(
        templ(u"T9"_s, u"SUBMIT_FAILED"_s, {{u"Content"_s, u"旧正文"_s}, {u"MaterialIds"_s, JsonList{u"M1"_s}}}));
    SmsGroupEditorPage* page = openEditor(SmsGroupEditorMode::retry, failed);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-material-M1"_s) != nullptr; }));
    EXPECT_EQ(shown(u"sms-group-save"_s), nullptr) << "the only button is the retry";
    auto* submit = shown<QAbstractButton>(u"sms-group-submit"_s);
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(submit->text(), u"重试提交"_s);
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_FALSE(body()->isEnabled()) << "the body is locked";
    EXPECT_TRUE(page->issues().isEmpty());

    click(u"sms-group-submit"_s);
    ASSERT_TRUE(waitFor([&] { return result->isReady(); }));
    const QList<LoopbackRequest> calls = templateCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].param(u"Action"_s), u"SAVE"_s);
    EXPECT_EQ(calls[0].param(u"TemplateId"_s), u"T9"_s);
    EXPECT_EQ(calls[0].param(u"Content"_s), u"旧正文"_s);
    EXPECT_EQ(calls[0].param(u"MaterialIds"_s), u"[\"M1\"]"_s);
    EXPECT_EQ(calls[1].param(u"Action"_s), u"RETRY"_s);
    EXPECT_EQ(calls[1].param(u"TemplateId"_s), u"T9"_s);
    EXPECT_FALSE(calls[1].hasParam(u"Content"_s));
    EXPECT_FALSE(calls[1].hasParam(u"MaterialIds"_s));
    EXPECT_TRUE(QCoro::waitFor(*result).toBool());
    EXPECT_TRUE(told(u"已提交审核"_s));
}

// Follows one body through four states: untouched, filled with line breaks, blank, and one
// character too long. Settling after each change lets the labels and buttons catch up.
TEST_F(SmsGroupEditorTest, ALineBreakNeverReachesTheBodyAndIssuesFollowEachKeystroke)
{
    SmsGroupEditorPage* page = openEditor(SmsGroupEditorMode::create, std::nullopt);
    ASSERT_NE(body(), nullptr);
    EXPECT_EQ(shown<QLabel>(u"sms-group-preview"_s)->text(), u"【小店】拒收请回复R"_s);
    EXPECT_EQ(shown(u"sms-group-issue-empty"_s), nullptr) << "an untouched body is not told off";
    EXPECT_FALSE(shown<QAbstractButton>(u"sms-group-save"_s)->isEnabled());
    EXPECT_FALSE(shown<QAbstractButton>(u"sms-group-submit"_s)->isEnabled());

    body()->setFocus();
    // Inserting text and pressing Return are two ways for a break to get in, so both are tried.
    // The inserted text loses its three break characters and keeps four others.
    body()->insertPlainText(u"周末\n8折\r\n"_s);
    QTest::keyClick(body(), Qt::Key_Return);
    FrameScheduler::settle();
    EXPECT_EQ(page->body(), u"周末8折"_s);
    EXPECT_EQ(body()->toPlainText(), u"周末8折"_s);
    EXPECT_EQ(shown<QLabel>(u"sms-group-preview"_s)->text(), u"【小店】周末8折拒收请回复R"_s);
    // The count covers the whole message: 【小店】 is 4, 周末8折 is 4 and 拒收请回复R is 6, which makes 14 and
    // fits one segment.
    EXPECT_EQ(shown<QLabel>(u"sms-group-count"_s)->text(), u"共 14 字，每人 1 条"_s);
    EXPECT_TRUE(shown<QAbstractButton>(u"sms-group-submit"_s)->isEnabled());

    body()->setPlainText(u"  "_s);
    FrameScheduler::settle();
    ASSERT_NE(shown<QLabel>(u"sms-group-issue-empty"_s), nullptr);
    EXPECT_EQ(shown<QLabel>(u"sms-group-issue-empty"_s)->text(), u"请输入短信正文"_s);
    EXPECT_FALSE(shown<QAbstractButton>(u"sms-group-submit"_s)->isEnabled());

    // With the ending's 6 characters 495 becomes 501, one over the limit of 500; the signature is
    // not part of this sum.
    body()->setPlainText(QString(495, u'字'));
    FrameScheduler::settle();
    ASSERT_NE(shown<QLabel>(u"sms-group-issue-tooLong"_s), nullptr);
    EXPECT_EQ(shown<QLabel>(u"sms-group-issue-tooLong"_s)->text(), u"正文加结尾不能超过 500 字"_s);
    EXPECT_EQ(shown<QLabel>(u"sms-group-count"_s)->palette().color(QPalette::WindowText),
              AppTheme::of(page).scheme.error);
}

TEST_F(SmsGroupEditorTest, WithoutASignatureNothingCanBeSentAndARefusalKeepsTheText)
{
    openEditor(SmsGroupEditorMode::create, std::nullopt, QString());
    EXPECT_EQ(shown<QLabel>(u"sms-group-sign"_s)->text(), u"还没有可用的自有签名，请先申请签名"_s);
    body()->setPlainText(u"周末8折"_s);
    FrameScheduler::settle();
    EXPECT_FALSE(shown<QAbstractButton>(u"sms-group-submit"_s)->isEnabled());

    // Going back to the root takes the first editor away, so the lookups by object name below find
    // the second one.
    nav->setRoot(u"RootPage"_s);
    openEditor(SmsGroupEditorMode::create, std::nullopt);
    // Set before the click, as that sends the save request. The reply's own text is not shown: the
    // code picks the message, and the maximum of 8 from openEditor fills it.
    templateRefusal = u"[SMS_GROUP_TEMPLATE_FULL] 模板已满"_s;
    body()->setPlainText(u"周末8折"_s);
    FrameScheduler::settle();
    click(u"sms-group-save"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"最多保存 8 条模板，请先删除不用的模板"_s); }));
    ASSERT_TRUE(waitFor([&] { return shown<QAbstractButton>(u"sms-group-save"_s)->isEnabled(); }));
    EXPECT_FALSE(result->isReady()) << "the editor stays open";
    EXPECT_EQ(body()->toPlainText(), u"周末8折"_s);
}

// M2 is stored with the template but has expired, so it leaves the selection while its row stays
// visible with a disabled box. The page's materialIds() follows what the section accepts.
TEST_F(SmsGroupEditorTest, ProofsAreTickedUpToTheMaximumAndExpiredOnesLeaveTheSelection)
{
    materials =
        JsonList{material(u"M1"_s, u"UPLOADED"_s), material(u"M2"_s, u"EXPIRED"_s), material(u"M3"_s, u"UPLOADED"_s)};
    SmsGroupTemplate t =
        SmsGroupTemplate::fromJson(templ(u"T1"_s, u"DRAFT"_s, {{u"MaterialIds"_s, JsonList{u"M2"_s}}}));
    SmsGroupEditorPage* page = openEditor(SmsGroupEditorMode::edit, t);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-material-M1"_s) != nullptr; }));
    EXPECT_TRUE(page->materialIds().isEmpty()) << "the expired proof left the selection";
    ASSERT_NE(shown(u"sms-group-material-expired-M2"_s), nullptr);
    ASSERT_NE(shown<QCheckBox>(u"sms-group-material-check-M2"_s), nullptr);
    EXPECT_FALSE(shown<QCheckBox>(u"sms-group-material-check-M2"_s)->isEnabled());
    ASSERT_NE(shown<QLabel>(u"sms-group-material-file-M1"_s), nullptr);
    EXPECT_EQ(shown<QLabel>(u"sms-group-material-file-M1"_s)->text(), u"M1.pdf  3 KB"_s);

    auto* section = nav->window->findChild<SmsGroupMaterialsSection*>();
    ASSERT_NE(section, nullptr);
    // Calling toggle on the section bypasses the boxes, so the M2 call below tests the section's
    // own rule and not just the disabled box.
    section->toggle(u"M1"_s, true);
    FrameScheduler::settle();
    EXPECT_EQ(page->materialIds(), QStringList{u"M1"_s});
    ASSERT_NE(shown<QLabel>(u"sms-group-material-selected"_s), nullptr);
    EXPECT_EQ(shown<QLabel>(u"sms-group-material-selected"_s)->text(), u"已选 1 / 5 份"_s);
    section->toggle(u"M2"_s, true);
    EXPECT_EQ(page->materialIds(), QStringList{u"M1"_s}) << "an expired proof cannot be ticked again";
}

// Runs the section alone, without an editor, so that the maximum can be set to 1. onChange fires
// for accepted changes and hands over the whole new selection.
TEST_F(SmsGroupEditorTest, TickingPastTheMaximumIsToldAndChangesNothing)
{
    materials = JsonList{material(u"M1"_s, u"UPLOADED"_s), material(u"M3"_s, u"UPLOADED"_s)};
    QList<QStringList> handed;
    SmsGroupMaterialsSection::Options o;
    o.gateway = gateway;
    o.maximum = 1;
    o.selection = {u"M1"_s};
    o.onChange = [&handed](QStringList ids) { handed << ids; };
    SmsGroupMaterialsSection section(o);
    ASSERT_TRUE(waitFor([&] { return section.materials().has_value(); }));
    section.toggle(u"M3"_s, true);
    EXPECT_TRUE(told(u"最多选 1 份材料"_s));
    EXPECT_TRUE(handed.isEmpty());
    section.toggle(u"M1"_s, false);
    section.toggle(u"M3"_s, true);
    // The refused tick left no entry. Unticking M1 hands over an empty list, and ticking M3 then
    // fits under the maximum again, hence two entries.
    EXPECT_EQ(handed, (QList<QStringList>{{}, {u"M3"_s}}));
}

// The size check sits between picking and asking the server: the picker has been used once, yet
// the material interface has seen nothing but LIST.
TEST_F(SmsGroupEditorTest, ATooLargeFileIsRefusedBeforeAnythingIsAsked)
{
    auto picker = std::make_shared<FakeFilePicker>();
    PlatformChannels::setFilePicker(picker);
    QTemporaryDir dir;
    QFile big(dir.filePath(u"big.pdf"_s));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 5 MB is 5 * 1024 * 1024 = 5242880 bytes, so this file is one byte over. resize sets the
    // length without writing content.
    big.resize(5242881);
    big.close();
    picker->answer = big.fileName();
    openEditor(SmsGroupEditorMode::create, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-materials-empty"_s) != nullptr; }));
    click(u"sms-group-material-upload"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"文件超过 5 MB 上限"_s); }));
    ASSERT_EQ(picker->asked.size(), 1);
    EXPECT_EQ(picker->asked.first().label, u"consent"_s);
    EXPECT_EQ(picker->asked.first().extensions, (QStringList{u"jpg"_s, u"jpeg"_s, u"png"_s, u"pdf"_s}));
    for (const LoopbackRequest& r : server.requestsFor(SmsGroupApi::kMaterialCode))
        EXPECT_EQ(r.param(u"Action"_s), u"LIST"_s);
    PlatformChannels::reset();
}

namespace {

// Opens the templates page over the list the fixture holds at that moment, so a test fills
// templates first and calls openPage afterwards.
class SmsGroupTemplatesTest : public SmsGroupPageTest
{
protected:
    SmsGroupTemplatesPage* openPage()
    {
        auto* page = new SmsGroupTemplatesPage(list(), gateway);
        [[maybe_unused]] auto pushed = AppNavigator::push(page);
        FrameScheduler::settle();
        return page;
    }
};

} // namespace

// Ten saved templates against a maximum of ten block adding. Deleting one gives 9 of 10, which
// must remove the hint and enable the create button without reopening the page.
TEST_F(SmsGroupTemplatesTest, AFullListShowsTheHintAndCannotAddUntilOneIsDeleted)
{
    JsonList rows;
    for (int i = 0; i < 10; ++i)
        rows.append(templ(u"T"_s + QString::number(i), u"APPROVED"_s, {{u"CanSend"_s, true}}));
    templates.insert(u"Templates"_s, rows);
    templates.insert(u"SavedCount"_s, 10);
    openPage();
    ASSERT_NE(shown<QLabel>(u"sms-group-full-hint"_s), nullptr);
    EXPECT_EQ(shown<QLabel>(u"sms-group-full-hint"_s)->text(), u"最多保存 10 条模板，请先删除不用的模板"_s);
    EXPECT_EQ(shown<QLabel>(u"sms-group-saved-count"_s)->text(), u"已保存 10 / 10 条"_s);
    EXPECT_FALSE(shown<QAbstractButton>(u"sms-group-create"_s)->isEnabled());
    EXPECT_NE(shown(u"sms-group-send-T0"_s), nullptr);
    EXPECT_EQ(shown(u"sms-group-presubmit-T0"_s), nullptr) << "an approved template only sends";
    EXPECT_EQ(shown(u"sms-group-edit-T0"_s), nullptr);

    // The click just brings up the question. The served count is lowered while it is open, before
    // the answer lets the delete run, so that a load after the delete meets 9.
    click(u"sms-group-delete-T3"_s);
    rows.removeAt(3);
    templates.insert(u"SavedCount"_s, 9);
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"确定删除这条模板吗？"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-template-T3"_s) == nullptr; }));
    EXPECT_EQ(deleted, QStringList{u"T3"_s});
    EXPECT_TRUE(told(u"已删除"_s));
    EXPECT_EQ(shown(u"sms-group-full-hint"_s), nullptr);
    EXPECT_TRUE(shown<QAbstractButton>(u"sms-group-create"_s)->isEnabled());
}

// A DRAFT card offers presubmit, edit and delete, a SUBMIT_FAILED card presubmit, retry, materials
// and delete. While one card's delete runs, the buttons of both cards and the create button are
// locked.
TEST_F(SmsGroupTemplatesTest, EveryCardButtonWaitsWhileADeleteRuns)
{
    templates.insert(u"Templates"_s, JsonList{templ(u"A"_s, u"DRAFT"_s), templ(u"B"_s, u"SUBMIT_FAILED"_s)});
    templates.insert(u"SavedCount"_s, 2);
    SmsGroupTemplatesPage* page = openPage();
    for (const char* name : {"sms-group-presubmit-A", "sms-group-edit-A", "sms-group-delete-A", "sms-group-presubmit-B",
                             "sms-group-retry-B", "sms-group-materials-B", "sms-group-delete-B"})
        EXPECT_NE(shown(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(shown(u"sms-group-send-A"_s), nullptr);

    // Slows the answer down so that the busy state lasts long enough to be looked at.
    templateDelayMs = 400;
    click(u"sms-group-delete-A"_s);
    answer(u"dialogConfirm"_s);
    ASSERT_TRUE(waitFor([&] { return templateCalls().size() == 1; }));
    EXPECT_TRUE(page->busy());
    QList<QAbstractButton*> cardButtons;
    for (QAbstractButton* b : nav->window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(nav->window.get()) && b->objectName().startsWith(u"sms-group-"_s)
            && !b->objectName().startsWith(u"sms-group-batches"_s) && !b->objectName().startsWith(u"sms-group-unsub"_s))
            cardButtons << b;
    // Seven card buttons from the names above plus create make 8. The lower bound also keeps the
    // loop below from passing on an empty list.
    ASSERT_GE(cardButtons.size(), 8);
    for (QAbstractButton* b : cardButtons)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // A second delete while one runs is no request.
    click(u"sms-group-delete-B"_s);
    EXPECT_EQ(question(), nullptr);

    ASSERT_TRUE(waitFor([&] { return !page->busy(); }));
    EXPECT_TRUE(shown<QAbstractButton>(u"sms-group-delete-B"_s)->isEnabled());
    EXPECT_TRUE(shown<QAbstractButton>(u"sms-group-create"_s)->isEnabled());
    EXPECT_EQ(templateCalls().size(), 1);
}

// The card's retry sends RETRY straight away, with no SAVE ahead of it as in the editor. After a
// refusal the message uses the served MaxCount of 6, and the list is loaded again.
TEST_F(SmsGroupTemplatesTest, AFailedRetryTellsTheTextReloadsAndFreesTheButtons)
{
    templates.insert(u"Templates"_s,
                     JsonList{templ(u"B"_s, u"SUBMIT_FAILED"_s, {{u"AuditReason"_s, u"运营商接口超时"_s}})});
    templates.insert(u"SavedCount"_s, 1);
    templates.insert(u"MaxCount"_s, 6);
    SmsGroupTemplatesPage* page = openPage();
    EXPECT_EQ(shown<QLabel>(u"sms-group-reason-B"_s)->text(), u"原因：运营商接口超时"_s);
    EXPECT_EQ(shown<QLabel>(u"sms-group-status-B"_s)->text(), u"提交失败"_s);
    // Taken after the page has opened and before the click, so that a higher number means a reload
    // that followed the retry.
    const qsizetype loads = server.requestsFor(SmsGroupApi::kTemplatesCode).size();
    templateRefusal = u"[SMS_GROUP_TEMPLATE_FULL] 满了"_s;
    click(u"sms-group-retry-B"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"最多保存 6 条模板，请先删除不用的模板"_s); }));
    ASSERT_TRUE(waitFor([&] { return server.requestsFor(SmsGroupApi::kTemplatesCode).size() > loads; }));
    ASSERT_TRUE(waitFor([&] { return !page->busy(); }));
    EXPECT_EQ(templateCalls().first().param(u"Action"_s), u"RETRY"_s);
    EXPECT_TRUE(shown<QAbstractButton>(u"sms-group-retry-B"_s)->isEnabled());
}

TEST_F(SmsGroupTemplatesTest, TheEditorInRetryModeKeepsTheTemplatesOwnSignature)
{
    templates.insert(
        u"Templates"_s,
        JsonList{templ(u"B"_s, u"SUBMIT_FAILED"_s, {{u"SignName"_s, u"老签名"_s}, {u"SignId"_s, u"S0"_s}})});
    openPage();
    click(u"sms-group-materials-B"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"SmsGroupEditorPage"_s) != nullptr; }));
    EXPECT_EQ(shown<QLabel>(u"sms-group-sign"_s)->text(), u"签名：【老签名】"_s);
}

// Cancel ends the entry with the stack untouched, while confirm leads to the signature overview.
// The missing sign is told from the loaded list, so ActiveSignId is emptied before the entry runs.
TEST_F(SmsGroupTemplatesTest, TheEntryWithoutASignatureAsksAndNeverOpensTheTemplates)
{
    templates.insert(u"ActiveSignId"_s, QString());
    auto entry = SmsGroupEntry::open(nav->window.get(), gateway);
    EXPECT_EQ(answer(u"dialogCancel"_s), u"需先开通自有签名，才能群发营销短信"_s);
    QCoro::waitFor(entry);
    EXPECT_EQ(shown(u"SmsGroupTemplatesPage"_s), nullptr);
    EXPECT_EQ(AppNavigator::stackObserver()->names(), QStringList{u"RootPage"_s});

    auto again = SmsGroupEntry::open(nav->window.get(), gateway);
    answer(u"dialogConfirm"_s);
    ASSERT_TRUE(waitFor([&] { return AppNavigator::stackObserver()->names().size() == 2; }));
    EXPECT_EQ(shown(u"SmsGroupTemplatesPage"_s), nullptr);
    EXPECT_EQ(AppNavigator::stackObserver()->names().last(), u"SmsSignOverviewPage"_s) << "the signature overview";
}

// The entry's task stays open as long as the page it pushed and ends once that is popped. On a
// refused load it ends by itself, with a message and nothing pushed.
TEST_F(SmsGroupTemplatesTest, TheEntryOpensTheTemplatesOrTellsTheLoadFailure)
{
    auto entry = SmsGroupEntry::open(nav->window.get(), gateway);
    ASSERT_TRUE(waitFor([&] { return shown(u"SmsGroupTemplatesPage"_s) != nullptr; }));
    EXPECT_NE(shown(u"sms-group-empty"_s), nullptr);
    AppNavigator::pop(shown(u"SmsGroupTemplatesPage"_s));
    ASSERT_TRUE(waitFor([&] { return entry.isReady(); }));

    server.once(SmsGroupApi::kTemplatesCode, LoopbackReply::fail(u"[SMS_NOT_ADMIN] no"_s));
    auto refused = SmsGroupEntry::open(nav->window.get(), gateway);
    ASSERT_TRUE(waitFor([&] { return refused.isReady(); }));
    EXPECT_TRUE(told(u"仅公司管理员可以进行短信营销"_s));
    EXPECT_EQ(AppNavigator::stackObserver()->names(), QStringList{u"RootPage"_s});
}
