// Back-office forms whose save answer is lost: the page says the save may have taken effect, a
// second press asks before anything goes, a no sends nothing and a yes sends it once more. A
// form opened without its permission closes, and its save sends nothing.

#include "core/net/api.h"
#include "core/net/unanswered_writes.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "features/settings/discount_type_page.h"
#include "features/settings/integral_type_page.h"
#include "features/settings/pay_type_page.h"
#include "features/settings/widgets/settings_b_integral.h"
#include "settings_fixture.h"
#include "support/await_task.h"

#include <QPointer>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

enum class Loss { late, closed };

struct Form
{
    const char* name;
    QString code;
    QString purview;
    std::function<AppPage*()> open; // the filled-in form
    std::function<QCoro::Task<void>(QWidget*)> save;
};

QList<Form> forms()
{
    return {
        {"discount type", R::kSaveDiscountTypeCode, PermissionCodes::kDiscountTypeSettings,
         [] {
             auto* page = new AddDiscountTypePage;
             page->fields().name->field()->setText(u"钻卡"_s);
             return page;
         },
         [](QWidget* w) { return static_cast<AddDiscountTypePage*>(w)->save(); }},
        {"pay type", R::kSavePayTypeCode, PermissionCodes::kPayTypeSettings,
         [] {
             auto* page = new AddPayTypePage;
             page->nameRow()->field()->setText(u"现金"_s);
             return page;
         },
         [](QWidget* w) { return static_cast<AddPayTypePage*>(w)->save(); }},
        {"points multiplier", R::kSaveIntegralTypeCode, PermissionCodes::kPointsSettings,
         [] {
             auto* page = new AddIntegralTypePage;
             page->form()->moneyRow()->field()->setText(u"10"_s);
             page->form()->pointsRow()->field()->setText(u"1"_s);
             return page;
         },
         [](QWidget* w) { return static_cast<AddIntegralTypePage*>(w)->save(); }},
    };
}

class RecordWritePagesTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        Api::instance().setTimeout(std::chrono::milliseconds(300));
        for (const Form& f : forms())
            server.on(f.code, [this](const LoopbackRequest&) {
                LoopbackReply reply = LoopbackReply::ok(JsonMap{{u"ID"_s, u"N1"_s}});
                if (const std::optional<Loss> loss = std::exchange(nextLoss, std::nullopt))
                    return *loss == Loss::late ? reply.after(3000) : reply.hold();
                return reply;
            });
    }
    // Starts the page's save; the task runs until the page waits or is done.
    QCoro::Task<void> press(const Form& f, QWidget* page) { return f.save(page); }

    std::optional<Loss> nextLoss;
};

TEST_F(RecordWritePagesTest, ALostSaveIsToldAsPossiblyDoneAndIsSentAgainOnlyWhenTheUserSaysSo)
{
    grantEveryPermission();
    for (const Form& f : forms()) {
        for (const Loss loss : {Loss::late, Loss::closed}) {
            SCOPED_TRACE(std::string(f.name) + (loss == Loss::late ? ", answer too late" : ", connection closed"));
            UnansweredWrites::instance().clear();
            server.clearRequests();
            toldTexts.clear();
            openWindow(QSize(700, 800));
            QPointer<AppPage> page = push(f.open());

            nextLoss = loss;
            QCoro::Task<void> first = press(f, page);
            if (loss == Loss::closed) {
                ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
                server.dropHeld();
            }
            // Told, with the offer to check the list it came from; closed, the form stays.
            EXPECT_EQ(answer(u"dialogButton1"_s), UnansweredWrites::lostText());
            awaitTask(std::move(first));
            EXPECT_EQ(sent(f.code), 1);
            EXPECT_FALSE(told(u"请求超时。"_s));
            ASSERT_TRUE(page) << "the form stays with its input";

            // The same save again: asked first, and a no sends nothing.
            QCoro::Task<void> second = press(f, page);
            EXPECT_EQ(answer(u"dialogCancel"_s), UnansweredWrites::resendQuestion());
            awaitTask(std::move(second));
            EXPECT_EQ(sent(f.code), 1);
            ASSERT_TRUE(page);

            // After checking, the user sends it once more.
            QCoro::Task<void> third = press(f, page);
            EXPECT_EQ(answer(u"dialogConfirm"_s), UnansweredWrites::resendQuestion());
            awaitTask(std::move(third));
            EXPECT_EQ(sent(f.code), 2);
            EXPECT_TRUE(waitFor([&] { return page.isNull() || !page->isVisible(); })) << "saved, the form closes";
            nav.reset();
        }
    }
}

// Taking the offer closes the form, and the list it came from reads itself again; the write is
// not sent.
TEST_F(RecordWritePagesTest, AfterALostSaveTheUserMayGoBackToTheListToCheck)
{
    grantEveryPermission();
    for (const Form& f : forms()) {
        SCOPED_TRACE(f.name);
        UnansweredWrites::instance().clear();
        server.clearRequests();
        openWindow(QSize(700, 800));
        QPointer<AppPage> page = push(f.open());
        nextLoss = Loss::late;
        QCoro::Task<void> first = press(f, page);
        EXPECT_EQ(answer(u"dialogButton0"_s), UnansweredWrites::lostText());
        awaitTask(std::move(first));
        EXPECT_TRUE(waitFor([&] { return page.isNull() || !page->isVisible(); }));
        EXPECT_EQ(sent(f.code), 1);
        nav.reset();
    }
}

struct Removal
{
    const char* name;
    QString code;
    QString question;
    std::function<AppPage*()> open; // the editor of record "R1"
    std::function<QCoro::Task<void>(QWidget*)> remove;
};

QList<Removal> removals()
{
    const JsonMap record{{u"ID"_s, u"R1"_s}, {u"NAME"_s, u"钻卡"_s}, {u"MONEY"_s, 10}, {u"INTEGRAL"_s, 1}};
    return {
        {"discount type", R::kDeleteDiscountTypeCode, u"您是否要删除?"_s,
         [record] { return new EditDiscountTypePage(DiscountModel(record)); },
         [](QWidget* w) { return static_cast<EditDiscountTypePage*>(w)->remove(); }},
        {"points multiplier", R::kDeleteIntegralTypeCode, u"您是否要删除?"_s,
         [record] { return new EditIntegralTypePage(IntegralTypeModel(record)); },
         [](QWidget* w) { return static_cast<EditIntegralTypePage*>(w)->remove(); }},
        {"pay type", R::kDeletePayTypeCode, u"您是否要删除?"_s,
         [record] { return new EditPayTypePage(PayTypeModel(record)); },
         [](QWidget* w) { return static_cast<EditPayTypePage*>(w)->remove(); }},
    };
}

// A delete asks first: while the question stands a second tap asks nothing, a no sends nothing and
// keeps the editor, a yes sends the delete once and closes it.
TEST_F(RecordWritePagesTest, ADeleteIsSentOnlyOnceTheUserSaidYes)
{
    grantEveryPermission();
    for (const Removal& r : removals()) {
        SCOPED_TRACE(r.name);
        server.on(r.code, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.clearRequests();
        openWindow(QSize(700, 800));
        QPointer<AppPage> page = push(r.open());

        QCoro::Task<void> first = r.remove(page);
        QCoro::Task<void> second = r.remove(page);
        EXPECT_EQ(answer(u"dialogCancel"_s), r.question);
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        EXPECT_EQ(question(), nullptr) << "the second tap asked again";
        EXPECT_EQ(sent(r.code), 0);
        ASSERT_TRUE(page) << "declined, the editor stays";

        QCoro::Task<void> third = r.remove(page);
        EXPECT_EQ(answer(u"dialogConfirm"_s), r.question);
        awaitTask(std::move(third));
        ASSERT_EQ(sent(r.code), 1);
        EXPECT_EQ(server.requestsFor(r.code).first().param(u"ID"_s), u"R1"_s);
        EXPECT_TRUE(waitFor([&] { return page.isNull() || !page->isVisible(); })) << "deleted, the editor closes";
        nav.reset();
    }
}

// Opened by whatever means, a form without its permission says so and closes; its save asks
// the server nothing.
TEST_F(RecordWritePagesTest, AFormWithoutItsPermissionClosesAndSendsNothing)
{
    Api::instance().setTimeout(Api::kDefaultTimeout);
    QStringList notices;
    Purview::instance().setNoticeHandler([&](Purview::NoticeKind, const QString& text) { notices << text; });
    // The list is loaded and grants nothing.
    server.on(Purview::kLoadCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"List"_s, JsonList{}}});
    });
    awaitTask(Purview::instance().load());
    ASSERT_TRUE(Purview::instance().loaded()) << notices.join(u" | "_s).toStdString();
    for (const Form& f : forms()) {
        SCOPED_TRACE(f.name);
        // Its save, even from a form that never showed.
        notices.clear();
        QPointer<AppPage> unshown = f.open();
        awaitTask(press(f, unshown));
        EXPECT_EQ(sent(f.code), 0);
        EXPECT_EQ(notices, QStringList{u"您无权进行此操作."_s});
        delete unshown.data();

        notices.clear();
        openWindow(QSize(700, 800));
        // Watched before it goes up: it may be gone by the time the push has settled.
        QPointer<AppPage> page = f.open();
        push(page.data());
        EXPECT_TRUE(waitFor([&] { return page.isNull() || !page->isVisible(); })) << "the form closes";
        EXPECT_EQ(notices, QStringList{u"您无权进行此操作."_s});
        nav.reset();
    }
    Purview::instance().setNoticeHandler({});
}

} // namespace
