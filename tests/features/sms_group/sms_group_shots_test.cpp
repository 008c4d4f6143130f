// Pictures of the templates page (a rejected and a failed template) and of the editor with issues
// and the proofs card, in the three languages and both looks; written only when TESSARO_SHOTS
// names a folder. Each picture's page is checked to show what it is meant to show.

#include "core/ui/theme/theme_controllers.h"
#include "features/sms_group/sms_group_editor_page.h"
#include "features/sms_group/sms_group_templates_page.h"
#include "sms_group_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

// The checks run on all six passes, two looks times three languages, even when no folder is named
// for the pictures. Root and pages are built anew inside the loops, while that pass's look and
// language are in force.
TEST_F(SmsGroupPageTest, ShotsOfTheTemplatesAndTheEditor)
{
    templates.insert(u"Templates"_s,
                     JsonList{templ(u"R"_s, u"REJECTED"_s, {{u"AuditReason"_s, u"正文缺少活动时间"_s}}),
                              templ(u"F"_s, u"SUBMIT_FAILED"_s, {{u"AuditReason"_s, u"运营商接口超时"_s}})});
    templates.insert(u"SavedCount"_s, 2);
    materials = JsonList{material(u"M1"_s, u"UPLOADED"_s), material(u"M2"_s, u"EXPIRED"_s)};
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            // The look and language go into the file name, so the two pictures of one pass do not
            // overwrite those of another.
            const QString suffix = QString::fromLatin1(lookName(style)) + u'-'
                + (kind == S::Kind::Zh           ? u"zh"_s
                       : kind == S::Kind::ZhHant ? u"zh-Hant"_s
                                                 : u"en"_s);
            nav->setRoot(u"RootPage"_s);
            // The list is reached through this-> because the variable being declared here is also
            // named list and hides the member from its own initializer on.
            [[maybe_unused]] auto list = AppNavigator::push(new SmsGroupTemplatesPage(this->list(), gateway));
            FrameScheduler::settle();
            ASSERT_NE(shown(u"sms-group-resubmit-R"_s), nullptr);
            ASSERT_NE(shown(u"sms-group-retry-F"_s), nullptr);
            saveShot(nav->window->grab(), u"sms-group-templates-"_s + suffix);

            // The content carries a link and a contact on purpose: they raise the url and contact
            // issues checked below. M1 is chosen as the template's proof, while M2 comes from the
            // materials as expired.
            SmsGroupEditorPage::Options o;
            o.mode = SmsGroupEditorMode::resubmit;
            o.templ = SmsGroupTemplate::fromJson(
                templ(u"R"_s, u"REJECTED"_s,
                      {{u"Content"_s, u"加微信 abc12345 领券 www.shop.com"_s}, {u"MaterialIds"_s, JsonList{u"M1"_s}}}));
            o.signName = u"小店"_s;
            o.signId = u"S1"_s;
            o.rules.forbiddenRules = {u"不得含联系方式"_s};
            o.gateway = gateway;
            [[maybe_unused]] auto editor = AppNavigator::push(new SmsGroupEditorPage(o));
            FrameScheduler::settle();
            // The proofs may arrive after the first settle, so M1 is waited for, and the second
            // settle lets the page come to rest before the checks and the picture.
            ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-material-M1"_s) != nullptr; }));
            FrameScheduler::settle();
            EXPECT_NE(shown(u"sms-group-issue-url"_s), nullptr);
            EXPECT_NE(shown(u"sms-group-issue-contact"_s), nullptr);
            EXPECT_NE(shown(u"sms-group-material-expired-M2"_s), nullptr);
            saveShot(nav->window->grab(), u"sms-group-editor-"_s + suffix);
        }
    }
}
