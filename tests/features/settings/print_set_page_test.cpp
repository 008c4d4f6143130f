// The print settings page on this computer's preferences: the two texts and when they are stored,
// the switches and drop-downs, the printer summaries and the test print through a loopback printer.

#include "core/print/print_test_support.h"

#include "core/print/bluetooth_printer_list_page.h"
#include "core/print/esc_pos_builder.h"
#include "core/print/print_config.h"
#include "core/print/print_dispatch.h"
#include "core/print/print_self_test.h"
#include "core/print/printer_bluetooth.h"
#include "core/storage/pref_keys.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/switches.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "features/settings/print_set_page.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "settings_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// Drives the real print settings page through a navigation harness and checks both what it shows
// and what reaches the preferences. Each test starts from cleared print preferences, fake printer
// plugins and a login that supplies the shop name. Tests usually seed PrintConfig or PrinterRole,
// open the page, act on it through the helpers, then compare the widgets with PrintConfig and the
// raw stored map. Seeding comes before opening when the test is about what the page first shows.
// Event processing has to settle after each action, as focus, layout and saving may finish later.
class PrintSetPageTest : public SettingsPageTest
{
protected:
    // The base fixture is set up first. The login comes last, and its company name is what the
    // page falls back to when no title is stored.
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        PrintConfig::resetForTests();
        // Fakes stand in for the Bluetooth plugin and the spooler, so no test depends on the
        // printers of the machine it runs on.
        PrinterBluetooth::resetForTests(
            {std::make_shared<FakeBlePlugin>(), std::make_shared<FakeSpooler>(), [] { return qint64(0); }, {}});
        Session::instance().beginLogin(LoginModel(companyLogin()), u"sid"_s);
    }
    // Undoes SetUp in reverse: the window and its pages go before the preferences are reset,
    // because a page that closes while a text is being typed still writes that text to
    // PrintConfig.
    void TearDown() override
    {
        nav.reset();
        Hud::dismiss();
        PrintConfig::resetForTests();
        SettingsPageTest::TearDown();
    }
    // CompanyName is the very text the tests expect as the default title, so changing it here
    // means changing those expectations.
    static JsonMap companyLogin()
    {
        JsonMap m;
        m.insert(u"ShopID"_s, u"900101"_s);
        m.insert(u"CompanyName"_s, u"泰萨罗示范店"_s);
        return m;
    }
    // Pushes a fresh page and makes its window the active one. Qt gives keyboard focus only to
    // widgets of the active window, so without this the checks on focus, Tab and leaving a field
    // would fail.
    PrintSetPage* openPage()
    {
        auto* page = push(new PrintSetPage);
        nav->window->activateWindow();
        QApplication::setActiveWindow(nav->window.get());
        NavHarness::settle();
        return page;
    }
    // Reads the raw saved map rather than PrintConfig, whose getters fill in defaults. That lets a
    // test tell a key that was never written from one that holds its default. Nothing saved gives
    // an empty map.
    static JsonMap stored() { return Prefs::getJson(PrefKeys::printConfig).value_or(JsonMap()); }
    static void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        NavHarness::settle();
    }
    // Sets the language first and then sends the event, since sendEvent runs the page's handler
    // before it returns and the handler must already see the new texts. Only this page is
    // notified.
    void changeLanguage(PrintSetPage* page, S::Kind kind)
    {
        L10n::setCurrent(LanguageScope::setOf(kind));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
        NavHarness::settle();
    }
    // Collects the values behind the entries in list order, so the checks don't depend on
    // translated captions.
    static QList<QVariant> data(QComboBox* combo)
    {
        QList<QVariant> out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemData(i);
        return out;
    }
    // Acts like a user's choice. setCurrentIndex alone does not emit activated, which Qt reserves
    // for user interaction, so it is emitted by hand, after the index has changed so that a
    // handler reads the new entry. The combo isn't touched after settling, as the page may have
    // rebuilt its entries by then.
    static void pick(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        NavHarness::settle();
    }
    bool successShown() const { return told(u"测试内容已发送"_s); }
};

// A default text is only displayed. It becomes a stored value when its field loses focus, so
// merely opening the page writes neither key.
TEST_F(PrintSetPageTest, DefaultTitleIsShownAndStoredOnlyOnceTheFieldIsLeft)
{
    PrintSetPage* page = openPage();
    EXPECT_EQ(page->headerField()->text(), u"泰萨罗示范店"_s);
    EXPECT_EQ(page->footerField()->text(), u"谢谢惠顾.欢迎下次光临!"_s);
    EXPECT_FALSE(stored().contains(u"header"_s));
    EXPECT_FALSE(stored().contains(u"footer"_s));

    focus(page->headerField()->lineEdit());
    ASSERT_TRUE(page->headerField()->lineEdit()->hasFocus());
    EXPECT_FALSE(stored().contains(u"header"_s)) << "stored while still in the field";
    // Moving to the footer is what takes focus from the title and stores it. The footer has only
    // just gained focus, so its key must still be missing.
    focus(page->footerField()->lineEdit());
    EXPECT_EQ(PrintConfig::instance().header(), u"泰萨罗示范店"_s);
    EXPECT_FALSE(stored().contains(u"footer"_s));
}

TEST_F(PrintSetPageTest, BlankFooterFollowsTheLanguageUnlessItIsBeingTyped)
{
    // An empty footer and a title of three spaces are both saved values, yet both must show the
    // default text.
    PrintConfig::instance().setFooter(u""_s);
    PrintConfig::instance().setHeader(u"   "_s);
    PrintSetPage* page = openPage();
    EXPECT_EQ(page->headerField()->text(), u"泰萨罗示范店"_s) << "blanks count as no title";
    EXPECT_EQ(page->footerField()->text(), u"谢谢惠顾.欢迎下次光临!"_s);
    changeLanguage(page, S::Kind::ZhHant);
    EXPECT_EQ(page->footerField()->text(), u"謝謝惠顧.歡迎下次光臨!"_s);
    changeLanguage(page, S::Kind::En);
    EXPECT_EQ(page->footerField()->text(), u"Thank you for your purchase. Please come again!"_s);

    // Typing in the footer: a language change keeps the typed text and refills the title.
    focus(page->footerField()->lineEdit());
    page->footerField()->lineEdit()->setText(u"下次再来"_s);
    // Changed behind the page's back, so that the refill during the language change can be seen:
    // the title has no focus and picks up the new value, while the focused footer keeps its text.
    PrintConfig::instance().setHeader(u"新标题"_s);
    changeLanguage(page, S::Kind::Zh);
    EXPECT_EQ(page->footerField()->text(), u"下次再来"_s);
    EXPECT_EQ(page->headerField()->text(), u"新标题"_s);
    // The typed text is still only in the field; the language change must not have saved it.
    EXPECT_EQ(PrintConfig::instance().footer(), u""_s);

    // Closing the page while typing stores what is typed.
    AppNavigator::pop(page);
    EXPECT_TRUE(waitFor([&] { return PrintConfig::instance().footer() == u"下次再来"; }));
}

// The counterpart of the blank footer: once a text is stored, no language replaces it with its own
// default.
TEST_F(PrintSetPageTest, AStoredFooterIsShownAsItIsInEveryLanguage)
{
    PrintConfig::instance().setFooter(u"欢迎光临"_s);
    PrintSetPage* page = openPage();
    for (S::Kind kind : {S::Kind::En, S::Kind::ZhHant, S::Kind::Zh}) {
        changeLanguage(page, kind);
        EXPECT_EQ(page->footerField()->text(), u"欢迎光临"_s);
    }
}

// Goes through the switches one by one on the same page, so each must start on even after the
// earlier ones were turned off; a switch that wrote another's key would show up here.
TEST_F(PrintSetPageTest, EachSwitchStoresItsKeyAtOnce)
{
    const QStringList keys = {u"autoPrint"_s, u"isBillNo"_s,  u"isBillDate"_s,    u"isUserName"_s,
                              u"isRemark"_s,  u"isShopTel"_s, u"isShopAddress"_s, u"isQR"_s,
                              u"isVipCode"_s, u"isVipName"_s, u"isMoney"_s,       u"isIntegral"_s};
    PrintSetPage* page = openPage();
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        SevenSwitch* toggle = page->switchOf(key);
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->value()) << "unset reads as on";
        click(toggle);
        // Kept in a local because find returns a pointer into the map; calling it on the temporary
        // from stored() would leave v dangling on the next line.
        const JsonMap saved = stored();
        const Json* v = saved.find(key);
        ASSERT_NE(v, nullptr);
        // Compares with a JSON false, so the value must have been saved as a boolean and not as a
        // number or text.
        EXPECT_EQ(*v, Json(false));
        EXPECT_FALSE(PrintConfig::instance().getBool(key));
        EXPECT_FALSE(page->switchOf(key)->value());
    }
    EXPECT_FALSE(PrintConfig::instance().isRemark());
    EXPECT_EQ(page->switchOf(u"isRemark"_s)->accessibleName(), u"打印备注"_s);
}

TEST_F(PrintSetPageTest, DropDownsOfferTheirRangesAndStoreTheChoice)
{
    PrintSetPage* page = openPage();
    // Both ends are included: numbers(0, 10) gives eleven entries. As these lists start at 0, an
    // entry's index equals its value, which the picks below rely on.
    const auto numbers = [](int from, int to) {
        QList<QVariant> out;
        for (int i = from; i <= to; ++i)
            out << i;
        return out;
    };
    EXPECT_EQ(data(page->comboOf(u"receiptLanguage"_s)), (QList<QVariant>{u"zh"_s, u"en"_s}));
    EXPECT_EQ(data(page->comboOf(u"receiptPaperMm"_s)), (QList<QVariant>{58, 80}));
    EXPECT_EQ(data(page->comboOf(u"tailFeedLines"_s)), numbers(0, 10));
    EXPECT_EQ(data(page->comboOf(u"labelGapMm"_s)), numbers(0, 8));
    EXPECT_EQ(data(page->comboOf(u"labelDensity"_s)), numbers(0, 15));
    QComboBox* size = page->comboOf(u"labelSize"_s);
    ASSERT_EQ(size->count(), 16);
    EXPECT_EQ(size->itemText(0), u"30 × 20 mm"_s);
    EXPECT_EQ(size->itemText(15), u"100 × 60 mm"_s);
    // Nothing is stored yet, so this is the default label size.
    EXPECT_EQ(size->currentData(), QVariant(QSize(40, 30)));

    pick(page->comboOf(u"receiptLanguage"_s), 1);
    EXPECT_EQ(*stored().find(u"receiptLanguage"_s), Json(u"en"_s));
    pick(page->comboOf(u"receiptLanguage"_s), 0);
    EXPECT_EQ(PrintConfig::instance().receiptLanguage(), u"zh"_s);
    pick(page->comboOf(u"tailFeedLines"_s), 10);
    EXPECT_EQ(PrintConfig::instance().tailFeedLines(), 10);
    pick(page->comboOf(u"labelDensity"_s), 15);
    EXPECT_EQ(PrintConfig::instance().labelDensity(), 15);
    pick(page->comboOf(u"labelGapMm"_s), 0);
    EXPECT_EQ(PrintConfig::instance().labelGapMm(), 0);

    // Index 15 is the last preset, 100 × 60 mm. One choice has to write two keys, width and
    // height.
    pick(size, 15);
    const QStringList keys = stored().keys();
    // Needed before comparing positions: indexOf gives -1 for a missing key, so a missing width
    // would otherwise pass as coming first.
    ASSERT_TRUE(keys.contains(u"labelWidthMm"_s) && keys.contains(u"labelHeightMm"_s));
    // Width must be listed before height in the saved map.
    EXPECT_LT(keys.indexOf(u"labelWidthMm"_s), keys.indexOf(u"labelHeightMm"_s));
    EXPECT_EQ(PrintConfig::instance().labelWidthMm(), 100);
    EXPECT_EQ(PrintConfig::instance().labelHeightMm(), 60);
}

TEST_F(PrintSetPageTest, StoredValuesOutOfRangeShowTheDefaultAndACustomSizeIsOffered)
{
    // Written by key with put, and awaited so that the values are in place before the page reads
    // them. Paper width 70 is neither 58 nor 80 and falls back to 58; density 99 is above 15 and
    // falls back to 8.
    awaitTask(PrintConfig::instance().put(u"receiptPaperMm"_s, Json(70)));
    awaitTask(PrintConfig::instance().put(u"labelDensity"_s, Json(99)));
    awaitTask(PrintConfig::instance().put(u"labelWidthMm"_s, Json(45)));
    awaitTask(PrintConfig::instance().put(u"labelHeightMm"_s, Json(35)));
    PrintSetPage* page = openPage();
    EXPECT_EQ(page->comboOf(u"receiptPaperMm"_s)->currentData(), QVariant(58));
    EXPECT_EQ(page->comboOf(u"labelDensity"_s)->currentData(), QVariant(8));
    QComboBox* size = page->comboOf(u"labelSize"_s);
    // 45×35 is a valid size but no preset, so it is added after the sixteen presets as a
    // seventeenth entry at index 16 and selected.
    ASSERT_EQ(size->count(), 17);
    EXPECT_EQ(size->itemText(16), u"自定义 45×35 mm"_s);
    EXPECT_EQ(size->currentIndex(), 16);
    changeLanguage(page, S::Kind::En);
    EXPECT_EQ(page->comboOf(u"labelSize"_s)->itemText(16), u"Custom 45×35 mm"_s);
    // The combo is asked for again around each step instead of reusing size, so the test holds
    // even if the page replaces it.
    pick(page->comboOf(u"labelSize"_s), 3);
    EXPECT_EQ(page->comboOf(u"labelSize"_s)->count(), 16) << "the custom entry goes once a preset is chosen";
}

// Summaries are built by a static function, so no page is opened. They join the printer's name and
// the connection kind; with an empty name the address is shown instead, and the brackets follow
// the language.
TEST_F(PrintSetPageTest, PrinterSummaries)
{
    const struct
    {
        std::optional<PrinterEndpoint> endpoint;
        S::Kind kind;
        QString summary;
    } cases[] = {
        {std::nullopt, S::Kind::Zh, u"未设置"_s},
        {std::nullopt, S::Kind::En, u"Not set"_s},
        {PrinterEndpoint{PrintTransportKind::tcp, u"192.168.1.20:9100"_s, u"前台"_s}, S::Kind::Zh, u"前台（网络）"_s},
        {PrinterEndpoint{PrintTransportKind::tcp, u"192.168.1.20:9100"_s, u"前台"_s}, S::Kind::En, u"前台 (Network)"_s},
        {PrinterEndpoint{PrintTransportKind::usb, u"POS-80"_s, u"POS-80"_s}, S::Kind::Zh, u"POS-80（USB）"_s},
        {PrinterEndpoint{PrintTransportKind::ble, u"AA:BB:CC:DD:EE:FF"_s, u""_s}, S::Kind::ZhHant,
         u"AA:BB:CC:DD:EE:FF（藍牙）"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        // Lives for one case only, so the language is put back before the next one.
        LanguageScope language(c.kind);
        // The saved endpoint carries over from case to case, so a case without one has to clear it
        // explicitly.
        if (c.endpoint)
            awaitTask(PrinterRole(PrinterRole::label).saveEndpoint(*c.endpoint));
        else
            awaitTask(PrinterRole(PrinterRole::label).clearSaved());
        EXPECT_EQ(PrintSetPage::printerSummary(PrinterRole::label), c.summary);
    }
}

TEST_F(PrintSetPageTest, ClosingTheChooserRebuildsTheSummary)
{
    PrintSetPage* page = openPage();
    SaCell* row = page->printerRow(PrinterRole::receipt);
    EXPECT_EQ(page->shownSummary(PrinterRole::receipt), u"未设置"_s);
    // The summary stands under the role's title; the test button at the end under the row, inside
    // the row's insets.
    auto* title = row->findChild<QLabel*>(u"print-set-printer-title"_s);
    auto* summary = row->findChild<QLabel*>(u"print-set-printer-summary"_s);
    ASSERT_TRUE(title && summary);
    EXPECT_EQ(title->text(), u"小票打印机"_s);
    // Both positions are mapped into the row, since the labels may sit in different nested
    // containers and their own coordinates could not be compared.
    EXPECT_GE(summary->mapTo(row, QPoint(0, 0)).y(), title->mapTo(row, QPoint(0, 0)).y() + title->height());
    EXPECT_EQ(summary->mapTo(row, QPoint(0, 0)).x(), title->mapTo(row, QPoint(0, 0)).x());
    QPushButton* test = page->testButton(PrinterRole::receipt);
    // The row's right edge less its right margin, in page coordinates; the test button must end
    // exactly there.
    const int rowEnd = row->mapTo(page, QPoint(row->width(), 0)).x() - row->layout()->contentsMargins().right();
    EXPECT_EQ(test->mapTo(page, QPoint(test->width(), 0)).x(), rowEnd);
    EXPECT_GT(test->mapTo(page, QPoint(0, 0)).y(), row->mapTo(page, QPoint(0, row->height() - 1)).y());
    EXPECT_EQ(row->accessibleName(), u"小票打印机, 未设置"_s);

    click(row);
    ASSERT_TRUE(waitFor([&] { return top<ShowPrinterPage>() != nullptr; }));
    // Saved while the chooser is still open, to show that storing a printer does not itself
    // refresh the page below. Only closing the chooser does.
    awaitTask(PrinterRole(PrinterRole::receipt).saveEndpoint({PrintTransportKind::tcp, u"10.0.0.9:9100"_s, u"前台"_s}));
    EXPECT_EQ(page->shownSummary(PrinterRole::receipt), u"未设置"_s) << "the summary waits for the chooser";
    AppNavigator::pop(top<ShowPrinterPage>());
    EXPECT_TRUE(waitFor([&] { return page->shownSummary(PrinterRole::receipt) == u"前台（网络）"; }));
    EXPECT_EQ(row->accessibleName(), u"小票打印机, 前台（网络）"_s);
}

TEST_F(PrintSetPageTest, TestPrintSendsTheSelfTestOnceAndSaysSo)
{
    // Listens on this machine and records what it receives, so the whole path from button to bytes
    // is exercised.
    LoopbackPrinter printer;
    awaitTask(PrinterRole(PrinterRole::receipt).saveEndpoint({PrintTransportKind::tcp, printer.address(), u"前台"_s}));
    // Paper, language and feed lines all differ from what the page would use unset or are set
    // explicitly, and must match the arguments of buildReceiptSelfTest below.
    PrintConfig::instance().setReceiptPaperMm(80);
    PrintConfig::instance().setReceiptLanguage(u"en"_s);
    PrintConfig::instance().setTailFeedLines(2);
    PrintSetPage* page = openPage();
    QPushButton* receipt = page->testButton(PrinterRole::receipt);
    QPushButton* label = page->testButton(PrinterRole::label);
    // No events are processed between the two clicks, so the first must block the button at once
    // rather than when the job starts.
    receipt->click();
    receipt->click(); // the second tap of a quick pair
    EXPECT_TRUE(page->isTestPrinting(PrinterRole::receipt));
    EXPECT_FALSE(receipt->isEnabled());
    EXPECT_TRUE(label->isEnabled()) << "the other role stays free";

    const QByteArray expected = buildReceiptSelfTest(u"en"_s, PaperProfile::mm80(), 2);
    // Waits for at least the expected length; surplus bytes are caught by the exact comparison
    // further down.
    ASSERT_TRUE(waitFor([&] { return printer.received() >= expected.size() && successShown(); }));
    ASSERT_TRUE(waitFor([&] { return !page->isTestPrinting(PrinterRole::receipt); }));
    EXPECT_EQ(printer.jobsWithData(), 1);
    // All recorded jobs are joined, so stray data in any other connection would also make the
    // comparison fail.
    QByteArray all;
    for (const QByteArray& job : printer.jobs)
        all += job;
    EXPECT_EQ(all, expected);
    EXPECT_TRUE(receipt->isEnabled());
}

TEST_F(PrintSetPageTest, ATestPrintThatIsNotSentShowsNoSuccess)
{
    // No label printer saved: the chooser opens with the job; closing it cancels the print.
    PrintSetPage* page = openPage();
    QPushButton* label = page->testButton(PrinterRole::label);
    label->click();
    ASSERT_TRUE(waitFor([&] { return top<ShowTagPrinterPage>() != nullptr; }));
    EXPECT_FALSE(label->isEnabled());
    EXPECT_TRUE(page->testButton(PrinterRole::receipt)->isEnabled());
    // Closing the chooser with nothing chosen ends the job, which must free the button again.
    AppNavigator::pop(top<ShowTagPrinterPage>());
    ASSERT_TRUE(waitFor([&] { return !page->isTestPrinting(PrinterRole::label); }));
    EXPECT_TRUE(label->isEnabled());
    // Gives a late success message the chance to appear, as the check that follows would otherwise
    // pass too early.
    NavHarness::settle();
    EXPECT_FALSE(successShown());
}

} // namespace

namespace {

// Narrow windows keep the header of the section being read pinned at the top; wide ones show
// titled cards and pin nothing.
TEST_F(PrintSetPageTest, TheSectionBeingReadKeepsItsHeaderOnNarrowWindows)
{
    for (const QSize size : {QSize(420, 700), QSize(1300, 700)}) {
        SCOPED_TRACE(size.width());
        openWindow(size);
        PrintSetPage* page = openPage();
        auto* body = page->findChild<QScrollArea*>(u"print-set-body"_s);
        auto* pinned = page->findChild<QLabel*>(u"print-set-pinned-header"_s);
        ASSERT_TRUE(body && pinned);
        // Checked before scrolling: at the very top the section's own header is still in view.
        EXPECT_FALSE(pinned->isVisible()) << "nothing is pinned at the top of the list";
        // Scroll the member name's row to the top of the view.
        QWidget* row = page->findChild<QWidget*>(u"print-set-row-isVipName"_s);
        // The row's offset inside the scrolled content is the scroll value that brings it to the
        // top edge. It lies in the member section, past that section's own header.
        body->verticalScrollBar()->setValue(row->mapTo(body->widget(), QPoint(0, 0)).y());
        NavHarness::settle();
        // Merely tells the two tested widths apart; it is not the page's own breakpoint.
        if (size.width() < 600) {
            ASSERT_TRUE(pinned->isVisible());
            EXPECT_EQ(pinned->text(), u"会员打印选项"_s);
        } else {
            EXPECT_FALSE(pinned->isVisible());
        }
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

} // namespace

namespace {

// Narrow windows run the sections down one list: the first row bare, each header across the list
// and its card 16 in from the sides; wide ones set titled cards in a grid 24 (large: 32) in from
// the sides. Each drop-down spans its row under its caption.
TEST_F(PrintSetPageTest, SectionsAndDropDownsFollowTheWidth)
{
    // The widths cover both layouts: 420 and 700 give the single list, 1000 and 1300 the grid with
    // its two side insets.
    const struct
    {
        int width;
        bool cards; // the first row on a card, the titles on the cards
        int side; // from the list's edge to the first card
    } cases[] = {{420, false, 16}, {700, false, 16}, {1000, true, 24}, {1300, true, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        openWindow(QSize(c.width, 800));
        PrintSetPage* page = openPage();
        auto* body = page->findChild<QScrollArea*>(u"print-set-body"_s);
        QWidget* viewport = body->viewport();
        // Measures from the viewport's left edge, so that cards and rows at different nesting
        // depths can be compared.
        const auto left = [&](QWidget* w) { return w->mapTo(viewport, QPoint(0, 0)).x(); };

        QWidget* autoPrint = page->findChild<QWidget*>(u"print-set-row-autoPrint"_s);
        const SectionCard* holding = nullptr;
        // Climbs from the row to the closest SectionCard around it and stops at the first one, or
        // with null at the top of the window.
        for (QWidget* w = autoPrint; w && !holding; w = w->parentWidget())
            holding = qobject_cast<SectionCard*>(w);
        ASSERT_NE(holding, nullptr);
        EXPECT_EQ(holding->property("bare").toBool(), !c.cards) << "the untitled row's card";
        EXPECT_EQ(left(autoPrint), c.cards ? c.side : 0);

        int nearest = c.width;
        int cards = 0;
        for (SectionCard* card : page->findChildren<SectionCard*>()) {
            if (card == holding)
                continue;
            ++cards;
            // In a grid some cards may stand further right, so only the leftmost one tells the
            // side inset. Starting from the window's width lets any card inside it lower the
            // value.
            nearest = std::min(nearest, left(card));
            ASSERT_EQ(card->titleLabel() != nullptr && card->titleLabel()->isVisible(), c.cards);
        }
        EXPECT_EQ(cards, 5);
        EXPECT_EQ(nearest, c.side);
        int headers = 0;
        for (auto* header : page->findChildren<GradientSectionHeader*>()) {
            // The pinned header is a floating copy and not a section of its own, so counting it
            // would spoil the total of five.
            if (header->objectName() == u"print-set-pinned-header" || !header->isVisible())
                continue;
            ++headers;
            EXPECT_EQ(left(header), 0);
            EXPECT_EQ(header->width(), viewport->width());
        }
        EXPECT_EQ(headers, c.cards ? 0 : 5);

        for (const QString& key : {u"receiptLanguage"_s, u"labelSize"_s}) {
            QComboBox* combo = page->comboOf(key);
            QWidget* row = page->findChild<QWidget*>(u"print-set-row-"_s + key);
            auto* caption = row->findChild<QLabel*>(u"formRowLabel"_s);
            const QMargins inset = row->layout()->contentsMargins();
            EXPECT_EQ(combo->width(), row->width() - inset.left() - inset.right()) << key.toStdString();
            EXPECT_LE(caption->geometry().bottom(), combo->geometry().top()) << "the caption stands above";
        }
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

} // namespace

namespace {

// Tab walks the rows in the order they are read, at both widths: the bare first row leads.
TEST_F(PrintSetPageTest, TabWalksTheRowsInReadingOrder)
{
    // The full walk is 24 stops: these four, eleven switches, five drop-downs, then each printer's
    // row followed by its test button.
    QStringList expected = {u"print-set-switch-autoPrint"_s, u"print-set-header"_s, u"print-set-footer"_s,
                            u"print-set-combo-receiptLanguage"_s};
    for (const char* key : {"isBillNo", "isBillDate", "isUserName", "isRemark", "isShopTel", "isShopAddress", "isQR",
                            "isVipCode", "isVipName", "isMoney", "isIntegral"})
        expected << u"print-set-switch-"_s + QLatin1StringView(key);
    for (const char* key : {"receiptPaperMm", "tailFeedLines", "labelSize", "labelGapMm", "labelDensity"})
        expected << u"print-set-combo-"_s + QLatin1StringView(key);
    expected << u"print-set-printer-receipt"_s << u"print-set-test-receipt"_s << u"print-set-printer-label"_s
             << u"print-set-test-label"_s;
    for (const int width : {420, 1300}) {
        SCOPED_TRACE(width);
        openWindow(QSize(width, 800));
        PrintSetPage* page = openPage();
        // Puts focus on the first stop by hand; the loop records the focused widget before each
        // Tab, so this one is counted too.
        page->switchOf(u"autoPrint"_s)->setFocus(Qt::TabFocusReason);
        QStringList walked;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            // A text field's editor stands for its field.
            if (w == page->headerField()->lineEdit() || w == page->footerField()->lineEdit())
                w = w == page->headerField()->lineEdit() ? page->headerField() : page->footerField();
            walked << w->objectName();
            // Sent to the widget that really has focus, since w may have been swapped for the
            // enclosing field just above.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(walked, expected);
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

} // namespace

namespace {

// Turning the wheel over a drop-down while scrolling down the page changes nothing and passes the
// wheel on to the page; a drop-down the user has focused takes it.
TEST_F(PrintSetPageTest, AWheelPassingOverADropDownChangesNothing)
{
    // A low window makes the page scroll, so the drop-down has to be brought into view first.
    openWindow(QSize(420, 500));
    PrintSetPage* page = openPage();
    QComboBox* language = page->comboOf(u"receiptLanguage"_s);
    PageBody::reveal(language);
    NavHarness::settle();
    // Whether the drop-down kept the wheel for itself.
    const auto turn = [](QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        // An angle delta of -120 is one notch of an ordinary wheel, turned down.
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Cleared so that the result reflects how the event was handled and not the state it was
        // created with.
        wheel.setAccepted(false);
        QCoreApplication::sendEvent(w, &wheel);
        NavHarness::settle();
        return wheel.isAccepted();
    };
    EXPECT_FALSE(turn(language)) << "the page does not get the wheel";
    EXPECT_EQ(language->currentData(), QVariant(u"zh"_s));
    EXPECT_FALSE(stored().contains(u"receiptLanguage"_s)) << "stored by a passing wheel";
    EXPECT_FALSE(language->hasFocus());

    // The same notch now counts as meant for the drop-down: it moves one entry on, from zh to en,
    // and the choice is stored.
    language->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(turn(language));
    EXPECT_EQ(language->currentData(), QVariant(u"en"_s));
    EXPECT_EQ(PrintConfig::instance().receiptLanguage(), u"en"_s);
}

} // namespace
