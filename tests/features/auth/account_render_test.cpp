/*
 * Shows each account screen in a harness window and measures its fields, buttons and cards against
 * the window, their parents and their own minimum sizes. Four rounds combine two styles with a
 * wide and a compact size, each with its own harness. A round pushes a page, settles, measures,
 * triggers the empty-form error where there is a form, measures again and pops. Fields are
 * scrolled into view before they are measured, while main actions and cards must fit without
 * scrolling. The two consent dialogs are answered by real button clicks and their results checked.
 */
#include "features/auth/auth_requests.h"
#include "features/auth/forget_password_page.h"
#include "features/auth/register_page.h"
#include "features/auth/select_trade_page.h"
#include "features/privacy/legal_document_page.h"
#include "features/privacy/privacy_consent.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_rows.h"
#include "features/auth/auth_fields.h"
#include "loopback_fixture.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Draws each account screen in both styles in English (the longest texts) at a wide and a
// compact size, and checks what a user needs on it: the fields and actions present, inside the
// window (or reachable by scrolling) and at least as large as they ask to be. With TESSARO_SHOTS
// set, the pictures are written there for a look.
class AccountRenderTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        server.onFixture(AuthRequests::kTradesCode, fixture(QStringLiteral("auth/trades_services.json")));
    }
    static void shoot(NavHarness& nav, const QString& name)
    {
        // Settling comes before the early return, so it happens even when no pictures are wanted.
        // The callers rely on that: many measure right after this call.
        NavHarness::settle();
        const QString dir = qEnvironmentVariable("TESSARO_SHOTS");
        if (dir.isEmpty())
            return;
        // Saving does not create directories, so the target path is made first.
        QDir().mkpath(dir);
        nav.window->grab().save(dir + QStringLiteral("/account_") + name + QStringLiteral(".png"));
    }
    // Inside the window, shown, and not squeezed below the size it needs.
    static void expectInside(QWidget* window, QWidget* w, const QString& what, bool sizedByHint = true)
    {
        // A failed assertion leaves only this helper, so the test goes on with its next check. It
        // also keeps the null pointer from being used below.
        ASSERT_NE(w, nullptr) << what.toStdString();
        // Mapping needs the widget to be a descendant of the window; the result is in window
        // coordinates, where the window's own rect starts at 0,0.
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(window->rect().contains(r))
            << what.toStdString() << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        expectUncut(w, what, sizedByHint);
    }
    static void expectUncut(QWidget* w, const QString& what, bool sizedByHint = true)
    {
        ASSERT_NE(w, nullptr) << what.toStdString();
        // This is true only if the parents are shown too. A widget merely scrolled out of sight
        // still counts as visible.
        EXPECT_TRUE(w->isVisible()) << what.toStdString();
        if (sizedByHint) {
            // What a layout may give it at least: an explicit minimum wins over the hint, as in layouts.
            const QSize hint = w->minimumSizeHint();
            // Height and width are decided separately. With a minimum height of 48 and a hint of
            // 30 the widget needs 48; with no minimum height set it needs 30.
            const int needH = w->minimumHeight() > 0 ? w->minimumHeight() : hint.height();
            const int needW = w->minimumWidth() > 0 ? w->minimumWidth() : hint.width();
            EXPECT_GE(w->height(), needH) << what.toStdString() << " squeezed";
            EXPECT_GE(w->width(), needW) << what.toStdString() << " squeezed";
        }
        // No parent up to the scrolled content cuts off a border or a corner.
        for (QWidget* p = w->parentWidget(); p && !isScrolledContent(p); p = p->parentWidget()) {
            // The walk ends before the scrolled content, so a widget directly inside that content
            // is not compared with it. Without a scroll area the walk runs up to the top-level
            // window.
            const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
            EXPECT_TRUE(p->rect().contains(r))
                << what.toStdString() << " cut by " << p->metaObject()->className() << " '"
                << p->objectName().toStdString() << "' " << r.y() << "+" << r.height() << " in " << p->height();
        }
    }
    // Marks where clipping stops being a fault: above this widget only the viewport cuts, and the
    // user can scroll. A widget without a parent, or outside a scroll area, gives false.
    static bool isScrolledContent(QWidget* w)
    {
        QWidget* viewport = w->parentWidget();
        auto* scroll = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
        return scroll && scroll->widget() == w;
    }
    // A field scrolled into view lies inside the window, its box whole.
    static void expectFieldsUncut(QWidget* window, QWidget* page, const QStringList& names, const QString& prefix)
    {
        for (const QString& name : names) {
            // Object names are the page's prefix plus the field's name, so "reg." and "phone" look
            // up "reg.phone".
            auto* field = page->findChild<UiStyleAuthTextField*>(prefix + name);
            ASSERT_NE(field, nullptr) << name.toStdString();
            // Zero margins scroll just far enough to bring the field in, with no spare space to
            // hide a lost edge. A page without a scroll area skips this, and its field must
            // already be in the window.
            if (auto* scroll = qobject_cast<QScrollArea*>(scrollAreaOf(field)))
                scroll->ensureWidgetVisible(field, 0, 0);
            // The scroll moves the content and may trigger layout, so positions are read only
            // after that has settled.
            NavHarness::settle();
            // The modern box is the line edit's own border; a classic field draws its row itself,
            // at the height its row gives it for its width.
            if (field->isClassic())
                expectInside(window, field, prefix + name, false);
            else
                expectInside(window, field->lineEdit(), prefix + name);
        }
    }
    // Returns the nearest enclosing scroll area, or null if the widget has none.
    static QWidget* scrollAreaOf(QWidget* w)
    {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QScrollArea*>(p))
                return p;
        return nullptr;
    }
    // Takes the first button of the page's bottom bar. A page without a bar gives null, which the
    // caller's check reports as a failure.
    static QWidget* mainAction(QWidget* page)
    {
        auto* bar = page->findChild<BottomButtonBar*>();
        return bar ? bar->button(0) : nullptr;
    }
};

} // namespace

TEST_F(AccountRenderTest, AccountScreensShowTheirFieldsAndActionsUncut)
{
    LanguageScope en(S::Kind::En);
    struct Size
    {
        const char* name;
        QSize size;
    };
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope scope(style);
        const QString s = style == UiStyle::classic ? QStringLiteral("classic") : QStringLiteral("modern");
        for (const Size& size : {Size{"wide", QSize(1280, 800)}, Size{"compact", QSize(420, 760)}}) {
            SCOPED_TRACE((s + u' ' + QString::fromLatin1(size.name)).toStdString());
            const QString suffix = s + u'_' + QString::fromLatin1(size.name);
            // The harness lives for one size only, inside the look scope that covers both sizes,
            // so its widgets are gone before the style changes.
            NavHarness nav(size.size);
            nav.setRoot(QStringLiteral("LoginPage"));
            QWidget* window = nav.window.get();

            auto* regist = new RegistPage;
            AppNavigator::push(regist);
            shoot(nav, u"register_"_s + suffix);
            // Checked without scrolling, so the main action must be on screen even in the 420x760
            // window.
            expectInside(window, mainAction(regist), u"register action"_s);
            expectFieldsUncut(window, regist,
                              {u"phone"_s, u"password"_s, u"code"_s, u"company"_s, u"contact"_s, u"invitation"_s},
                              u"reg."_s);
            if (style == UiStyle::modern) {
                // Every modern field carries its leading icon tile, the industry row too.
                EXPECT_EQ(regist->findChildren<QWidget*>(u"reg.fieldIcon"_s).size(), 7);
            }
            // Only clipping and size are checked here, because this row has not been scrolled into
            // view and may lie outside the window.
            expectUncut(regist->tradeField(), u"industry"_s);
            awaitTask(regist->saveAction()); // an empty form shows its first error
            shoot(nav, u"register_error_"_s + suffix);
            ASSERT_TRUE(regist->field(u"phone"_s)->errorText().has_value());
            // The error text takes up room of its own, so the field is measured again now that it
            // is shown.
            expectFieldsUncut(window, regist, {u"phone"_s}, u"reg."_s);
            AppNavigator::pop(regist);
            NavHarness::settle();

            auto* forget = new ForgetPage;
            AppNavigator::push(forget);
            NavHarness::settle();
            expectInside(window, mainAction(forget), u"reset action"_s);
            expectFieldsUncut(window, forget, {u"mobile"_s, u"code"_s, u"password"_s, u"confirm"_s}, u"forget."_s);
            awaitTask(forget->save());
            shoot(nav, u"forget_error_"_s + suffix);
            expectFieldsUncut(window, forget, {u"mobile"_s}, u"forget."_s);
            AppNavigator::pop(forget);
            NavHarness::settle();

            auto trade = AppNavigator::pushAdaptive(new SelectTradePage, PresentKind::dialog);
            NavHarness::settle();
            // The picker is read back from the top of the navigator, and the cast fails if
            // something else was put there.
            auto* picker = qobject_cast<SelectTradePage*>(nav.navigator->top()->content());
            ASSERT_NE(picker, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([picker] { return !picker->isLoading(); }, 5000));
            NavHarness::settle();
            // Selecting index 1 needs at least two trades in the canned reply.
            picker->select(picker->trades().at(1));
            shoot(nav, u"trade_"_s + suffix);
            const QList<QWidget*> cards = picker->findChildren<QWidget*>(u"tradeCard"_s);
            EXPECT_EQ(cards.size(), picker->trades().size());
            // Cards are not scrolled to, so the whole list must fit the window at once, in the
            // compact size as well.
            for (QWidget* card : cards)
                expectInside(window, card, u"card "_s + card->property("tradeId").toString());
            expectInside(window, picker->findChild<QWidget*>(u"tradeConfirm"_s), u"confirm selection"_s);
            AppNavigator::pop(picker);
            NavHarness::settle();

            LegalDocumentPage::setAssetReader(nullptr);
            auto* legal = new LegalDocumentPage(true);
            AppNavigator::push(legal);
            // Waiting for the end of loading, not for success, lets a failed load show up at once
            // in the state check below instead of as a timeout.
            ASSERT_TRUE(QTest::qWaitFor([legal] { return legal->state() != LegalDocumentPage::State::loading; }, 5000));
            shoot(nav, u"legal_"_s + suffix);
            EXPECT_EQ(legal->state(), LegalDocumentPage::State::done);
            expectInside(window, legal->findChild<QWidget*>(u"legal-document-title"_s), u"document title"_s);
            AppNavigator::pop(legal);
            NavHarness::settle();

            // The task is awaited only after the click below, since it needs an answer from the
            // dialog; awaiting it first would leave it without one.
            auto consent = PrivacyDialog::show(false);
            shoot(nav, u"consent_"_s + suffix);
            auto* accept = nav.navigator->top()->content()->findChild<QPushButton*>(u"privacy-accept"_s);
            ASSERT_NE(accept, nullptr);
            expectInside(window, accept, u"consent accept"_s);
            accept->click();
            EXPECT_TRUE(awaitTask(std::move(consent)));
            // Same order as for the consent dialog, but answered with cancel, so the task must
            // give false.
            auto gate = ConsentGateDialog::ask(nav.navigator);
            shoot(nav, u"gate_"_s + suffix);
            auto* cancel = nav.navigator->top()->content()->findChild<QPushButton*>(u"LoginConsentGate.cancel"_s);
            ASSERT_NE(cancel, nullptr);
            expectInside(window, cancel, u"gate cancel"_s);
            cancel->click();
            EXPECT_FALSE(awaitTask(std::move(gate)));
            // Lets events queued by the closing dialogs run before the harness is destroyed at the
            // end of the round.
            NavHarness::settle();
        }
    }
}
