/*
 * Opens the account pages one after another in a harness window and checks their geometry and
 * opacity. The test runs twelve rounds, two styles by two brightnesses by three languages; a round
 * sets look and language first, opens a window, then shows, inspects and pops each page in turn.
 * The fixture answers trade and shop requests from canned replies, and pages that load data are
 * inspected in full only once their loaded state is reached. Dialogs run as tasks that are held
 * while the page is inspected.
 */
#include "features/auth/auth_requests.h"
#include "features/auth/demo_login.h"
#include "features/auth/forget_password_page.h"
#include "features/auth/register_page.h"
#include "features/auth/select_trade_page.h"
#include "features/auth/shop_picker_view.h"
#include "features/privacy/legal_document_page.h"

#include "core/ui/adaptive/adaptive_dialog.h"
#include "login_test_support.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// Every account screen in each look, brightness and language: nothing a user types into or
// presses is cut by a parent (a lost border or corner), and no frame shows what lies beneath.
// With TESSARO_SHOTS set the screens are written there for a look.
class AccountLooksTest : public LoginScreenTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the replies below are registered on the server it
        // provides.
        LoginScreenTest::SetUp();
        server.onFixture(AuthRequests::kTradesCode, fixture(u"auth/trades_services.json"_s));
        server.onFixture(AuthRequests::kShopsFirstPageCode, fixture(u"login/shops_page1.json"_s));
        server.onFixture(AuthRequests::kShopsLaterPageCode, fixture(u"login/shops_page2.json"_s));
        // The reader is set on the class, not on a page, so one set by an earlier test could still
        // be in force here.
        LegalDocumentPage::setAssetReader(nullptr);
    }

    // A scroll area keeps its widget inside a viewport, so the area is two parents up. The last
    // comparison leaves out other children of a viewport, and a missing parent gives false.
    static bool isScrolledContent(const QWidget* w)
    {
        const QWidget* viewport = w->parentWidget();
        auto* scroll = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
        return scroll && scroll->widget() == w;
    }

    // Each visible field and button lies whole inside every parent up to the scrolled content or
    // the page.
    static void expectControlsWhole(QWidget* page)
    {
        QList<QWidget*> controls;
        for (QLineEdit* e : page->findChildren<QLineEdit*>())
            controls << e;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            controls << b;
        for (QWidget* w : controls) {
            // A control in a hidden section or with no width has no border to lose, so it is
            // skipped rather than reported.
            if (!w->isVisibleTo(page) || w->width() <= 0)
                continue;
            for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
                // Maps the control into the parent's coordinates. A 100x40 field placed at x = -1
                // in a 100x40 parent covers -1 to 98, which the parent's rect does not contain, so
                // its left border is reported.
                const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
                EXPECT_TRUE(p->rect().contains(r))
                    << w->metaObject()->className() << " '" << w->objectName().toStdString() << "' cut by "
                    << p->metaObject()->className() << " '" << p->objectName().toStdString() << "' at " << r.x() << ","
                    << r.y() << " " << r.width() << "x" << r.height() << " in " << p->width() << "x" << p->height();
                // The stop comes after the check, so the scrolled content itself must still hold
                // the control. The viewport above it is left out, since content taller than the
                // viewport is normal there.
                if (p == page || isScrolledContent(p))
                    break;
            }
        }
    }

    // The frame is opaque wherever it is drawn: no pixel of the grab is see-through.
    static void expectOpaque(QWidget* w, const QString& what)
    {
        // Samples every fourth pixel in both directions, one in sixteen. A see-through patch of at
        // least 4x4 pixels is sure to contain a sample; a thinner one can fall between them.
        const QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int clear = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                clear += qAlpha(image.pixel(x, y)) < 255;
        EXPECT_EQ(clear, 0) << what.toStdString() << " has see-through pixels";
    }

    // Every card of a short list is shown whole without scrolling: the dialog asked for room.
    static void expectShownWhole(const QList<QWidget*>& cards, const QString& what)
    {
        // Without this an empty list would pass, as the loop would have nothing to check. The
        // assertion leaves only this helper; the calling test goes on.
        ASSERT_FALSE(cards.isEmpty()) << what.toStdString();
        // The visible region is clipped by parents, so a card half scrolled out has a smaller
        // bounding rect than its own. A hidden card has an empty region and fails as well.
        for (QWidget* card : cards)
            EXPECT_EQ(card->visibleRegion().boundingRect(), card->rect())
                << what.toStdString() << " '" << card->objectName().toStdString() << "' only partly shown";
    }

    void look(QWidget* page, const QString& name)
    {
        // Geometry is read only after pending layout work has run; the picture then shows the same
        // state that was measured.
        NavHarness::settle();
        expectControlsWhole(page);
        saveShot(nav->window->grab(), u"account_"_s + name);
    }

    QWidget* top() const { return nav->navigator->top()->content(); }
};

} // namespace

TEST_F(AccountLooksTest, ScreensKeepTheirControlsWholeInEveryLook)
{
    struct Lang
    {
        S::Kind kind;
        const char* name;
    };
    const Lang langs[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zhHant"}, {S::Kind::En, "en"}};
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        for (Brightness brightness : {Brightness::light, Brightness::dark}) {
            for (const Lang& lang : langs) {
                // The tag ends in brightness and language, for example "_dark_zhHant", so twelve
                // rounds give twelve separate picture names for a page and a failure names its
                // round.
                const QString tag = QString::fromLatin1(lookName(style)) + u'_'
                    + (brightness == Brightness::dark ? u"dark"_s : u"light"_s) + u'_' + QString::fromLatin1(lang.name);
                SCOPED_TRACE(tag.toStdString());
                // Both scopes are named locals so that they last the whole round; the window and
                // pages below are built under them.
                LookScope scope(style, brightness);
                LanguageScope language(lang.kind);
                openWindow(QSize(1280, 800));
                nav->setRoot(u"LoginPage"_s);

                auto* regist = new RegistPage;
                AppNavigator::push(regist);
                look(regist, u"register_"_s + tag);
                awaitTask(regist->saveAction()); // the empty form shows its first error
                look(regist, u"register_error_"_s + tag);
                AppNavigator::pop(regist);

                auto* forget = new ForgetPage;
                AppNavigator::push(forget);
                NavHarness::settle();
                awaitTask(forget->save());
                look(forget, u"forget_error_"_s + tag);
                AppNavigator::pop(forget);

                auto trade = AppNavigator::pushAdaptive(new SelectTradePage, PresentKind::dialog);
                auto* picker = qobject_cast<SelectTradePage*>(top());
                ASSERT_NE(picker, nullptr);
                ASSERT_TRUE(waitFor([picker] { return !picker->isLoading() && !picker->trades().isEmpty(); }));
                // Index 1 is the second trade, so the canned reply must hold at least two; the
                // wait above only proves that there is one.
                picker->select(picker->trades().at(1));
                look(picker, u"trade_"_s + tag);
                expectShownWhole(picker->findChildren<QWidget*>(u"tradeCard"_s), u"industry"_s);
                AppNavigator::pop(picker);

                auto* legal = new LegalDocumentPage(true);
                AppNavigator::push(legal);
                ASSERT_TRUE(waitFor([legal] { return legal->state() == LegalDocumentPage::State::done; }));
                look(legal, u"legal_"_s + tag);
                AppNavigator::pop(legal);

                JsonMap m;
                m.insert(u"CompanyID"_s, u"C-9"_s);
                m.insert(u"UserID"_s, u"U-7"_s);
                // The task is kept and awaited only after the pop below, because its result
                // arrives with the pop; awaiting it here would leave nobody to close the view.
                auto shops = ShopPickerView::show(nav->navigator, LoginModel(m), false);
                NavHarness::settle();
                auto* shopPicker = nav->window->findChild<ShopPickerView*>(u"ShopPickerView"_s);
                ASSERT_NE(shopPicker, nullptr);
                // Opaque before its first page of shops arrives.
                expectOpaque(shopPicker, u"shop picker before its rows"_s);
                ASSERT_TRUE(waitFor([shopPicker] { return shopPicker->list()->loaded(); }));
                look(shopPicker, u"shops_"_s + tag);
                QList<QWidget*> rows;
                for (QWidget* w : shopPicker->findChildren<QWidget*>())
                    if (w->objectName().startsWith(u"ShopPickerView.row."_s))
                        rows << w;
                expectShownWhole(rows, u"shop"_s);
                AppNavigator::pop(shopPicker, false);
                // An optional holding false is not equal to an empty one, so this also proves that
                // the value given to pop reached the caller.
                EXPECT_EQ(awaitTask(std::move(shops)), std::optional<bool>(false));

                auto demo = AdaptiveDialog::show(nav->navigator, std::function<QWidget*()>([] {
                                                     return new TryUseView(
                                                         [](QWidget*, QString) -> QCoro::Task<void> { co_return; });
                                                 }));
                NavHarness::settle();
                auto* chooser = nav->window->findChild<TryUseView*>(u"TryUseView"_s);
                ASSERT_NE(chooser, nullptr);
                look(chooser, u"demo_"_s + tag);
                AppNavigator::pop(chooser);
                awaitTask(std::move(demo));
                // The harness is a member and would outlive this round's scopes. Dropping it here
                // destroys the window while the look and language it was built with still apply.
                nav.reset();
            }
        }
    }
}
