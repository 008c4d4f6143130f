/*
 * Gives the group-SMS page tests a signed-in session, canned server answers and helpers that find,
 * click and read widgets by object name. SetUp installs handlers that read the fixture's fields
 * when a request arrives, so a test steers the service by changing a field, even after a page is
 * open. Pages talk to the server through the gateway, and texts told to the user are collected in
 * a list that tests search. TearDown takes down the window before the server goes.
 */
#pragma once

// The group-SMS pages against the loopback server (a small in-memory service of templates and
// proofs), signed in as an administrator, in a window with the root navigator.

#include "core/app/app_navigator.h"
#include "core/net/local_error_text.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/sms_group/sms_group_requests.h"
#include "shared/models/login_model.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class SmsGroupPageTest : public LoopbackTest
{
protected:
    // Upper limit in milliseconds for one wait, not a fixed delay: a wait ends as soon as its
    // condition holds.
    static constexpr int kBound = 5000;

    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{QStringLiteral("ShopID"), QStringLiteral("900101")},
                                                          {QStringLiteral("IsAdmin"), true}}),
                                       QStringLiteral("sid"));
        // Records the text as it comes in, before it is localized, so told() must be given the
        // unlocalized form. The callback holds this fixture's pointer, which is why TearDown
        // removes it.
        Hud::setTextLocalizer([this](const QString& text) {
            toldTexts << text;
            return LocalErrorText::localize(text);
        });
        server.on(SmsGroupApi::kTemplatesCode, [this](const LoopbackRequest&) { return result(templates); });
        server.on(SmsGroupApi::kMaterialCode, [this](const LoopbackRequest& r) {
            if (r.param(QStringLiteral("Action")) == u"LIST")
                return result(JsonMap{{QStringLiteral("Items"), materials}});
            return result(JsonMap{});
        });
        // The fields have an order of precedence: a delay answers with success and looks at
        // nothing else, and a refusal comes before the recording, so deleted lists only the
        // deletions that were accepted.
        server.on(SmsGroupApi::kTemplateCode, [this](const LoopbackRequest& r) {
            if (templateDelayMs > 0)
                return result(JsonMap{}).after(templateDelayMs);
            if (!templateRefusal.isEmpty())
                return LoopbackReply::fail(templateRefusal);
            if (r.param(QStringLiteral("Action")) == u"DELETE")
                deleted << r.param(QStringLiteral("TemplateId"));
            return result(JsonMap{});
        });
        gateway = std::make_shared<SmsGroupApi>();
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(QStringLiteral("RootPage"));
    }
    // The window goes first, so that its pages are destroyed while the server and the text
    // callback are still there.
    void TearDown() override
    {
        nav.reset();
        Hud::setTextLocalizer({});
        LoopbackTest::TearDown();
    }
    // Wraps a body in the Result envelope that the service's answers carry.
    static LoopbackReply result(const JsonMap& r) { return LoopbackReply::ok(JsonMap{{QStringLiteral("Result"), r}}); }

    // A template with usable defaults; entries in more are laid over them last, so a caller can
    // replace a default as well as add a field.
    static JsonMap templ(const QString& id, const QString& status, JsonMap more = {})
    {
        JsonMap t{{QStringLiteral("Id"), id},
                  {QStringLiteral("SignId"), QStringLiteral("S1")},
                  {QStringLiteral("SignName"), QStringLiteral("小店")},
                  {QStringLiteral("Content"), QStringLiteral("周末饮料第二件半价")},
                  {QStringLiteral("Preview"), QStringLiteral("【小店】周末饮料第二件半价拒收请回复R")},
                  {QStringLiteral("Status"), status},
                  {QStringLiteral("CharCount"), 20},
                  {QStringLiteral("Segments"), 1},
                  {QStringLiteral("CanDelete"), true}};
        for (const QString& k : more.keys())
            t.insert(k, more.value(k));
        return t;
    }
    static JsonMap material(const QString& id, const QString& status)
    {
        return JsonMap{{QStringLiteral("Id"), id},
                       {QStringLiteral("Name"), QStringLiteral("同意书") + id},
                       {QStringLiteral("FileName"), id + QStringLiteral(".pdf")},
                       {QStringLiteral("FileSize"), 2049},
                       {QStringLiteral("Status"), status}};
    }
    // Parses the same map the server would send, so a test gets the model without making a
    // request.
    SmsGroupTemplateList list() const
    {
        return SmsGroupTemplateList::fromJson(JsonMap{{QStringLiteral("Result"), templates}});
    }

    // Keeps the event loop running while it waits, which the replies need to arrive. Returns false
    // on a timeout, so callers have to check the result.
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] { return done(); }, kBound);
    }
    // Several pages in the stack may have a widget of the same name; hidden ones are passed over.
    // Visibility is judged relative to the window. Null means none is showing, which tests also
    // use to prove absence.
    template <typename W = QWidget> W* shown(const QString& name) const
    {
        for (W* w : nav->window->findChildren<W*>(name))
            if (w->isVisibleTo(nav->window.get()))
                return w;
        return nullptr;
    }
    QLabel* question() const
    {
        auto* l = nav->window->findChild<QLabel*>(QStringLiteral("dialogMessage"));
        return l && l->isVisible() ? l : nullptr;
    }
    // Answers the open question and returns its text, or an empty string if none appeared in time.
    // The text is read before the click because the label may go with the dialog.
    QString answer(const QString& button)
    {
        if (!waitFor([&] { return question() != nullptr; }))
            return QString();
        const QString asked = question()->text();
        QTest::mouseClick(nav->window->findChild<QAbstractButton*>(button), Qt::LeftButton);
        waitFor([&] { return question() == nullptr; });
        FrameScheduler::settle();
        return asked;
    }
    // The ASSERT ends only this helper when the button is not showing; the test itself continues
    // with the failure recorded.
    void click(const QString& name)
    {
        auto* b = shown<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        FrameScheduler::settle();
    }
    // Matches a whole text, not a part of one, and looks at everything told since the fixture was
    // set up.
    bool told(const QString& text) const { return toldTexts.contains(text); }
    QList<LoopbackRequest> templateCalls() const { return server.requestsFor(SmsGroupApi::kTemplateCode); }

    // The default has no Items entry, so a test that sets nothing gets an account without saved
    // templates.
    JsonMap templates{{QStringLiteral("SavedCount"), 0},
                      {QStringLiteral("ActiveSignId"), QStringLiteral("S1")},
                      {QStringLiteral("ActiveSignName"), QStringLiteral("小店")}};
    JsonList materials;
    QString templateRefusal;
    int templateDelayMs = 0;
    QStringList deleted;
    QStringList toldTexts;
    std::shared_ptr<SmsGroupGateway> gateway;
    std::unique_ptr<NavHarness> nav;
};
