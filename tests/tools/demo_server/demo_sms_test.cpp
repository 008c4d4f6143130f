// The demo's group SMS over its TLS listener: the templates of each company, the limit of saved
// templates, the consent proofs and an upload that ends where no storage host runs.

#include "demo_fixture.h"
#include "features/sms_group/sms_group_flow.h"
#include "features/sms_group/sms_group_requests.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_validators.h"

using namespace Qt::StringLiterals;

namespace {

// Fixture of the group SMS tests, with the same TLS and storage host set-up as the signature
// tests. It adds a sign-in for the service shop, whose answers are compared with those of the
// retail shop, and one API object for the calls of a test.
class DemoSmsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        ASSERT_TRUE(useSmsTls());
        DeploySettings::override(DeploySettings::kObjectStorageHostSuffix, demo->smsStorageHostSuffix());
    }
    // Signs in the second company by hand: the login answer becomes the model from which the
    // session begins. A session of another company has to be cleared before this is called.
    void signInService()
    {
        const LoginModel model(J::map(awaitTask(Api::login(u"18800000002"_s, u"admin"_s, u"demo123"_s))));
        Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a963"_s);
    }
    SmsGroupApi api;
};

} // namespace

TEST_F(DemoSmsTest, TheRetailShopHasASignatureAndTwoTemplatesTheServiceShopNone)
{
    signInRetail();
    const SmsGroupTemplateList retail = awaitTask(api.listTemplates());
    EXPECT_TRUE(retail.hasActiveSign());
    // The size is asserted before templates[0] and templates[1] are indexed.
    ASSERT_EQ(retail.templates.size(), 2);
    EXPECT_EQ(retail.templates[0].status, u"APPROVED"_s);
    EXPECT_TRUE(retail.templates[0].canSend);
    // The preview is what the customer receives: the active signature in brackets, then the
    // content, then the suffix from the rules. Signature S, content C and suffix X give 【S】CX.
    EXPECT_EQ(retail.templates[0].preview,
              u"【"_s + *retail.activeSignName + u"】"_s + retail.templates[0].content + retail.rules.suffixText);
    EXPECT_EQ(retail.templates[1].status, u"REJECTED"_s);
    EXPECT_TRUE(retail.templates[1].auditReason.has_value());
    EXPECT_EQ(retail.savedCount, 2);
    EXPECT_FALSE(retail.rules.forbiddenRules.isEmpty());

    // Both the session and the API's own state are cleared, so nothing of the retail sign-in
    // carries over into the service shop's list.
    Session::instance().clear();
    Api::clearSession();
    signInService();
    const SmsGroupTemplateList service = awaitTask(api.listTemplates());
    EXPECT_FALSE(service.hasActiveSign());
    EXPECT_TRUE(service.templates.isEmpty());
}

TEST_F(DemoSmsTest, TemplatesAreKeptAndAnEleventhIsRefused)
{
    signInRetail();
    const SmsGroupTemplateChange change{u"会员日全场9折"_s, u"S9001"_s, QStringList{u"M9001-1"_s}};
    // An empty id makes each save a new template, even with equal content. The two seeded ones and
    // these eight make ten, which is the limit.
    for (int i = 0; i < 8; ++i)
        awaitTask(api.maintainTemplate(u"SAVE"_s, QString(), change));
    const SmsGroupTemplateList full = awaitTask(api.listTemplates());
    EXPECT_EQ(full.savedCount, 10);
    EXPECT_EQ(full.templates.last().status, u"DRAFT"_s);
    EXPECT_EQ(full.templates.last().materialIds, QStringList{u"M9001-1"_s});
    // Caught by hand because both the error code and the text shown for it are checked. The
    // ADD_FAILURE after the call reports a save that was accepted.
    try {
        awaitTask(api.maintainTemplate(u"SAVE"_s, QString(), change));
        ADD_FAILURE() << "the eleventh save must be refused";
    } catch (const SmsSignException& e) {
        EXPECT_EQ(e.code(), u"SMS_GROUP_TEMPLATE_FULL"_s);
        // std::current_exception() yields the exception only inside the handler, so the text has
        // to be built here. The limit of 10 in it comes from the list's maxCount.
        EXPECT_EQ(SmsGroupTexts::error(L10n::current(), std::current_exception(), {full.maxCount}),
                  u"最多保存 10 条模板，请先删除不用的模板"_s);
    }
    // Deleting one brings the count from 10 to 9, and that makes room for the submission below.
    // Without an id, SUBMIT adds a new template at the end, in AUDITING instead of DRAFT.
    awaitTask(api.maintainTemplate(u"DELETE"_s, full.templates.last().id, {}));
    EXPECT_EQ(awaitTask(api.listTemplates()).savedCount, 9);
    awaitTask(api.maintainTemplate(u"SUBMIT"_s, QString(), change));
    EXPECT_EQ(awaitTask(api.listTemplates()).templates.last().status, u"AUDITING"_s);
}

TEST_F(DemoSmsTest, ProofsAndAnUploadThatFindsNoStorageHost)
{
    signInRetail();
    const SmsGroupMaterialPage page = awaitTask(api.listMaterials());
    QStringList states;
    for (const SmsGroupMaterial& m : page.items)
        states << m.status;
    // Compared as a whole list, so the order and the number of the proofs count as well as their
    // states.
    EXPECT_EQ(states, (QStringList{u"UPLOADED"_s, u"UPLOADED"_s, u"EXPIRED"_s}));

    // The configuration is ready on the second read, for a host the policy accepts.
    const QString id = awaitTask(api.requestUploadConfig(u"pdf"_s, u"新同意书.pdf"_s, 4, u"新同意书"_s));
    EXPECT_EQ(awaitTask(api.getUploadConfig(id)).status, u"CONFIG_PENDING"_s);
    const SmsGroupUploadConfig ready = awaitTask(api.getUploadConfig(id));
    EXPECT_EQ(ready.status, u"CONFIG_READY"_s);
    EXPECT_TRUE(SmsOssHostPolicy::resolve(ready.host).has_value()) << ready.host.toStdString();

    SmsGroupMaterialUploader::Options o;
    o.gateway = std::make_shared<SmsGroupApi>();
    o.storage = std::make_shared<HttpSmsOssUploader>(HttpSmsOssUploader::Limits{std::chrono::milliseconds(5000)});
    int waits = 0;
    // Replaces the real pause between configuration reads: it counts the call and returns at once,
    // so polling costs no time.
    o.delay = [&waits](std::chrono::milliseconds) -> QCoro::Task<void> {
        ++waits;
        co_return;
    };
    try {
        // The temporary uploader lives until the end of the full expression, and awaitTask
        // finishes the coroutine within it.
        awaitTask(SmsGroupMaterialUploader(o).upload("%PDF", u"新同意书.pdf"_s, u"新同意书"_s, {}));
        ADD_FAILURE() << "no storage host answers";
    } catch (const SmsClientException& e) {
        EXPECT_EQ(e.kind(), SmsClientError::uploadFailed);
    }
    // The first read is pending and the second ready, so the uploader pauses exactly once before
    // it tries the storage host.
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(awaitTask(api.listMaterials()).items.size(), 3) << "an upload not registered is not listed";
}
