/*
 * Drives the consent dialogs by button, key and link and checks the answer, the stored flag and
 * the exit call. PrivacyConsent::ensure answers true without a dialog when consent is stored;
 * otherwise it shows one, and a refusal leads to a second, confirming dialog.
 * ConsentGateDialog::ask returns an answer and leaves storing to its caller. Tests that open a
 * dialog start the task, settle until the dialog is up, answer it and then await the task, because
 * awaiting first would wait for a press that never comes. Preferences, exit function and asset
 * reader are global, so the fixture resets them around each test.
 */
#include "features/privacy/privacy_consent.h"

#include "await_task.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"
#include "features/privacy/legal_document_page.h"
#include "language_scope.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The members are public because the gate test's lambdas reach press and topContent through a
// reference to this base class, which protected access would not allow from a derived test.
class PrivacyConsentTest : public testing::Test
{
public:
    void SetUp() override
    {
        // Reset comes before init, so an agreement stored by an earlier test can't answer for this
        // one.
        Prefs::resetForTests();
        awaitTask(Prefs::init());
        // Counts instead of ending the process, which would take the test run with it.
        PrivacyConsent::setExitFunction([this] { ++exits; });
        // Documents opened from links load instantly from a tiny valid asset.
        LegalDocumentPage::setAssetReader([](const QString&) -> std::optional<QByteArray> {
            return QByteArray(R"({"title":"T","updated":"U","sections":[]})");
        });
        nav.setRoot(QStringLiteral("LoginPage"));
    }
    // Runs before the members are destroyed, so the exit function that captures this is gone
    // before the counter is.
    void TearDown() override
    {
        PrivacyConsent::setExitFunction(nullptr);
        LegalDocumentPage::setAssetReader(nullptr);
        Prefs::resetForTests();
    }

    QWidget* topContent() const
    {
        Route* top = nav.navigator->top();
        return top ? top->content() : nullptr;
    }
    QString topName() const { return nav.navigator->top() ? nav.navigator->top()->name() : QString(); }
    // Looks in the top route alone, so a button of a covered dialog is not found. A failed ASSERT
    // leaves this function but not the calling test, which goes on with its own checks.
    void press(const QString& button)
    {
        QWidget* content = topContent();
        ASSERT_NE(content, nullptr);
        auto* b = content->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button.toStdString() << " on " << topName().toStdString();
        b->click();
        NavHarness::settle();
    }

    NavHarness nav{QSize(900, 700)};
    // Tests that check this case by case set it back to 0 each time, as the fixture lives through
    // the whole loop.
    int exits = 0;
};

} // namespace

TEST_F(PrivacyConsentTest, StoredConsentShowsNothing)
{
    awaitTask(Prefs::setBool(PrefKeys::privacyAgreed, true));
    EXPECT_TRUE(awaitTask(PrivacyConsent::ensure(nav.navigator)));
    EXPECT_EQ(nav.names().size(), 1);
}

// The first-run dialog and its confirmation: accepting either stores consent, refusing both exits.
TEST_F(PrivacyConsentTest, AnswersDecideConsentAndExit)
{
    struct Case
    {
        const char* name;
        QStringList presses;
        bool result;
        int exits;
    };
    const Case cases[] = {
        {"accept", {"privacy-accept"}, true, 0},
        {"refuse then accept", {"privacy-refuse", "privacy-accept"}, true, 0},
        {"refuse twice", {"privacy-refuse", "privacy-refuse"}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case leaves the flag stored, and ensure would then show no dialog for the
        // next.
        awaitTask(Prefs::remove(PrefKeys::privacyAgreed));
        exits = 0;
        auto task = PrivacyConsent::ensure(nav.navigator);
        NavHarness::settle();
        // In "refuse then accept", pass 0 finds confirm() false and presses refuse, which brings
        // the confirming dialog for pass 1. The dialog is looked up again each time because the
        // first one has been replaced.
        for (int i = 0; i < c.presses.size(); ++i) {
            auto* dialog = qobject_cast<PrivacyDialog*>(topContent());
            ASSERT_NE(dialog, nullptr) << "dialog " << i;
            EXPECT_EQ(dialog->confirm(), i == 1);
            press(c.presses[i]);
        }
        EXPECT_EQ(awaitTask(std::move(task)), c.result);
        EXPECT_EQ(exits, c.exits);
        // After refusing twice the key is absent, not stored as false, so a later ensure asks
        // again.
        EXPECT_EQ(Prefs::containsKey(PrefKeys::privacyAgreed), c.result);
        EXPECT_EQ(Prefs::getBool(PrefKeys::privacyAgreed), c.result);
        EXPECT_EQ(nav.names().size(), 1) << "no dialog left behind";
    }
}

TEST_F(PrivacyConsentTest, OnlyTheButtonsCloseTheFirstRunDialog)
{
    auto task = PrivacyConsent::ensure(nav.navigator);
    NavHarness::settle();
    ASSERT_EQ(topName(), QStringLiteral("PrivacyDialog"));
    auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view->frameWidget(), Qt::Key_Escape);
    NavHarness::settle();
    // True says the request was dealt with, not that the route closed: the dialog is still on top
    // further down.
    EXPECT_TRUE(nav.navigator->maybePop());
    NavHarness::settle();
    // A tap on the barrier, outside the frame.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(3, 3));
    NavHarness::settle();
    EXPECT_EQ(topName(), QStringLiteral("PrivacyDialog"));
    press(QStringLiteral("privacy-accept"));
    EXPECT_TRUE(awaitTask(std::move(task)));
}

TEST_F(PrivacyConsentTest, ContextGoneAfterRefusalEndsWithoutExit)
{
    // Has no parent, so the test deletes it itself, and does so while ensure is waiting. The
    // refusal that follows gives false without a confirming dialog or an exit, unlike a refusal
    // with a living context.
    auto* context = new QWidget;
    auto task = PrivacyConsent::ensure(context);
    NavHarness::settle();
    delete context;
    press(QStringLiteral("privacy-refuse"));
    EXPECT_FALSE(awaitTask(std::move(task)));
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(Prefs::containsKey(PrefKeys::privacyAgreed));
    EXPECT_EQ(nav.names().size(), 1) << "no second dialog";
}

// A document link opens the document over the dialog; closing it returns to the waiting dialog.
TEST_F(PrivacyConsentTest, LinksOpenTheDocumentsOverTheDialog)
{
    for (bool policy : {false, true}) {
        SCOPED_TRACE(policy);
        awaitTask(Prefs::remove(PrefKeys::privacyAgreed));
        auto task = PrivacyConsent::ensure(nav.navigator);
        NavHarness::settle();
        auto* text = topContent()->findChild<PrivacyRichText*>();
        ASSERT_NE(text, nullptr);
        text->activate(policy ? QStringLiteral("policy") : QStringLiteral("service"));
        NavHarness::settle();
        auto* page = qobject_cast<LegalDocumentPage*>(topContent());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->policy(), policy);
        AppNavigator::pop(page);
        NavHarness::settle();
        // The same task is still pending here; closing the document must not count as an answer.
        ASSERT_EQ(topName(), QStringLiteral("PrivacyDialog"));
        press(QStringLiteral("privacy-accept"));
        EXPECT_TRUE(awaitTask(std::move(task)));
    }
}

TEST_F(PrivacyConsentTest, GateAnswersTrueOnlyOnAccept)
{
    struct Case
    {
        const char* name;
        std::function<void(PrivacyConsentTest&)> act;
        bool result;
    };
    const Case cases[] = {
        {"accept", [](PrivacyConsentTest& t) { t.press(QStringLiteral("LoginConsentGate.accept")); }, true},
        {"cancel", [](PrivacyConsentTest& t) { t.press(QStringLiteral("LoginConsentGate.cancel")); }, false},
        {"escape",
         [](PrivacyConsentTest& t) {
             // Unlike the first-run dialog, the gate takes Escape as a refusal.
             QTest::keyClick(t.topContent(), Qt::Key_Escape);
             NavHarness::settle();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto task = ConsentGateDialog::ask(nav.navigator);
        NavHarness::settle();
        ASSERT_EQ(topName(), QStringLiteral("ConsentGateDialog"));
        // A tap outside leaves the gate open.
        QTest::mouseClick(nav.navigator->top()->view(), Qt::LeftButton, {}, QPoint(3, 3));
        NavHarness::settle();
        ASSERT_EQ(topName(), QStringLiteral("ConsentGateDialog"));
        c.act(*this);
        EXPECT_EQ(awaitTask(std::move(task)), c.result);
        // Storing the agreement is the caller's business.
        EXPECT_FALSE(Prefs::containsKey(PrefKeys::privacyAgreed));
    }
}

TEST_F(PrivacyConsentTest, DialogTextsFollowTheLanguage)
{
    LanguageScope en(S::Kind::En);
    auto task = ConsentGateDialog::ask(nav.navigator);
    NavHarness::settle();
    auto* text = topContent()->findChild<PrivacyRichText*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->plainText(),
              QStringLiteral("Before you continue, please read and agree to the Terms of Service and "
                             "Privacy Policy."));
    press(QStringLiteral("LoginConsentGate.cancel"));
    // Cancelled and awaited so that the task does not outlive the test; the answer itself is not
    // checked.
    awaitTask(std::move(task));
}

// A language chosen while a consent dialog is open (the system's, say) reaches every text of it.
TEST_F(PrivacyConsentTest, OpenDialogsFollowALanguageChange)
{
    struct Case
    {
        const char* name;
        // A function and not a ready task, so each dialog opens inside the loop, after the one
        // before has closed.
        std::function<QCoro::Task<bool>()> open;
        const char* refuse;
        const char* accept;
        QString title, sentence, refuseText, acceptText;
    };
    // The sentence column is looked up with contains, so the first row can give just a part of the
    // text.
    const Case cases[] = {
        {"first run", [] { return PrivacyDialog::show(false); }, "privacy-refuse", "privacy-accept",
         QStringLiteral("Terms of Service and Privacy Policy"), QStringLiteral("You can read the Terms of Service"),
         QStringLiteral("Not now"), QStringLiteral("Agree and accept")},
        {"confirmation", [] { return PrivacyDialog::show(true); }, "privacy-refuse", "privacy-accept",
         QStringLiteral("Confirmation"),
         QStringLiteral("Before using the app, you need to agree to the Terms of Service and Privacy Policy, or the "
                        "app will exit."),
         QStringLiteral("Exit app"), QStringLiteral("Agree and continue")},
        {"gate", [this] { return ConsentGateDialog::ask(nav.navigator); }, "LoginConsentGate.cancel",
         "LoginConsentGate.accept", QStringLiteral("Agree to continue"),
         QStringLiteral("Before you continue, please read and agree to the Terms of Service and Privacy Policy."),
         QStringLiteral("Cancel"), QStringLiteral("Agree and continue")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto task = c.open();
        NavHarness::settle();
        QWidget* dialog = topContent();
        ASSERT_NE(dialog, nullptr);
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        auto* text = dialog->findChild<PrivacyRichText*>();
        auto* refuse = dialog->findChild<QPushButton*>(QString::fromLatin1(c.refuse));
        auto* accept = dialog->findChild<QPushButton*>(QString::fromLatin1(c.accept));
        ASSERT_TRUE(title && text && refuse && accept);
        // Shows that the English checks below can't pass merely because the dialog was in English
        // from the start.
        ASSERT_NE(title->text(), c.title) << "opened in Chinese";
        {
            LanguageScope en(S::Kind::En);
            QEvent change(QEvent::LanguageChange);
            // Sent to the window and not to the dialog, so the way down to the open dialog is
            // covered too.
            QCoreApplication::sendEvent(nav.window.get(), &change);
            EXPECT_EQ(title->text(), c.title);
            EXPECT_TRUE(text->plainText().contains(c.sentence)) << text->plainText().toStdString();
            EXPECT_FALSE(text->text().contains(QStringLiteral("，"))) << "no Chinese left in the sentence";
            EXPECT_EQ(refuse->text(), c.refuseText);
            EXPECT_EQ(accept->text(), c.acceptText);
        }
        press(QString::fromLatin1(c.accept));
        EXPECT_TRUE(awaitTask(std::move(task)));
    }
}

// The first-run dialogs from the keyboard alone: the keyboard starts on the accept button, Tab
// goes round the links and both buttons (every stop one that shows it), Enter and Space press the
// focused button.
TEST_F(PrivacyConsentTest, TheKeyboardAnswersTheFirstRunDialogs)
{
    // Qt reports no focus widget while the application has no active window, so the keys below
    // would have no target.
    nav.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav.window.get()));
    const auto focusName = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    };
    // Asks for the focus widget on every key, because Tab moves it.
    const auto key = [](Qt::Key k) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), k);
        NavHarness::settle();
    };
    struct Case
    {
        const char* name;
        QList<QList<Qt::Key>> answers; // per dialog: the keys after it opens
        bool result;
        int exits;
    };
    // From accept, Tab reaches the two links, then the refusal.
    const QList<Qt::Key> toRefuse = {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab};
    // Return and Enter are different Qt keys, so both appear. In "refuse, then accept", three Tabs
    // reach the refusal, Return presses it, and Enter presses the accept button that has the focus
    // in the second dialog.
    const Case cases[] = {
        {"enter accepts", {{Qt::Key_Return}}, true, 0},
        {"space accepts", {{Qt::Key_Space}}, true, 0},
        {"refuse, then accept", {toRefuse + QList<Qt::Key>{Qt::Key_Return}, {Qt::Key_Enter}}, true, 0},
        {"refuse twice",
         {toRefuse + QList<Qt::Key>{Qt::Key_Space}, toRefuse + QList<Qt::Key>{Qt::Key_Return}},
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(Prefs::remove(PrefKeys::privacyAgreed));
        exits = 0;
        auto task = PrivacyConsent::ensure(nav.navigator);
        NavHarness::settle();
        for (const QList<Qt::Key>& keys : c.answers) {
            ASSERT_EQ(topName(), QStringLiteral("PrivacyDialog"));
            // toRefuse counts its Tabs from accept; another starting point would press a different
            // button.
            ASSERT_EQ(focusName(), QStringLiteral("privacy-accept"));
            for (const Qt::Key k : keys) {
                key(k);
                // The two links share one widget, so both stops report PrivacyRichText; an unnamed
                // widget or a container that takes the focus fails here.
                if (k == Qt::Key_Tab) {
                    const QString name = focusName();
                    EXPECT_TRUE(name == QStringLiteral("PrivacyRichText") || name == QStringLiteral("privacy-refuse")
                                || name == QStringLiteral("privacy-accept"))
                        << "Tab stopped on " << name.toStdString();
                }
            }
        }
        EXPECT_EQ(awaitTask(std::move(task)), c.result);
        EXPECT_EQ(exits, c.exits);
        EXPECT_EQ(nav.names().size(), 1) << "no dialog left behind";
    }
}

// The dialog's sentence is laid out at the widths the dialog passes through on its way to its
// frame, not first at the size a new scroll area starts with: each measure lays the rich text out
// anew, up to four times.
TEST_F(PrivacyConsentTest, TheSentenceIsMeasuredAtFewWidths)
{
    // Its hint, its minimum hint, its own width and the one the scroll bar's trial leaves.
    constexpr int kMostMeasures = 4;
    struct Case
    {
        const char* name;
        QSize window;
        bool confirm;
    };
    const Case cases[] = {
        {"first_wide", QSize(1280, 800), false},
        {"first_narrow", QSize(390, 700), false},
        {"confirm_wide", QSize(1280, 800), true},
        {"confirm_narrow", QSize(390, 700), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is set and settled first, so the dialog is measured in its final window and not
        // during a resize.
        nav.window->resize(c.window);
        NavHarness::settle();
        // Opened directly and not through ensure, so no stored flag decides whether it appears and
        // none has to be removed between cases.
        auto task = PrivacyDialog::show(c.confirm);
        NavHarness::settle();
        ASSERT_EQ(topName(), QStringLiteral("PrivacyDialog"));
        auto* sentence = topContent()->findChild<PrivacyRichText*>();
        ASSERT_NE(sentence, nullptr);
        EXPECT_LE(sentence->measureCount(), kMostMeasures);
        // A low count alone could come from a text that was never laid out; the height rules that
        // out.
        EXPECT_GT(sentence->height(), 0);
        saveShot(nav.window->grab(), QStringLiteral("privacy_dialog_") + QLatin1String(c.name));
        press(QStringLiteral("privacy-accept"));
        EXPECT_TRUE(awaitTask(std::move(task)));
    }
}
