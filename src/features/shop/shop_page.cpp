// The shop home: its state, its operations and its two looks.
#include "features/shop/shop_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/device_services.h"
#include "core/print/shop_qr_cache.h"
#include "core/report/report_simple_page.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/session/session_permissions.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "core/utils/no_figure.h"
#include "features/auth/shop_picker_view.h"
#include "features/reports/report_nav_entries.h"
#include "features/shop/shop_nav_entries.h"
#include "features/shop/shop_page_parts.h"
#include "features/shop/shop_requests.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

QString deniedViewText()
{
    return L10n::text(u"您没有权限查看"_s, u"您沒有權限查看"_s, u"You do not have permission to view this."_s);
}

// The failed load's message on the error colour, two lines at most.
QLabel* failureMessage(const QWidget* page, const QString& said)
{
    const AppTheme& t = AppTheme::of(page);
    auto* message = new ElidedLabel(said, 2);
    message->setObjectName(u"shop-figures-failure-text"_s);
    UiText::apply(message, t, t.textTheme.bodyMedium, t.scheme.onErrorContainer);
    return message;
}

// Loads the figures again.
QWidget* retryButton(ShopPage* page)
{
    auto* retry = new PaintedButton(
        L10n::text(u"重试"_s, u"重試"_s, u"Retry"_s),
        PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.onErrorContainer; }));
    retry->setObjectName(u"shop-figures-retry"_s);
    retry->setCursor(Qt::PointingHandCursor);
    QPointer<ShopPage> self = page;
    QObject::connect(retry, &QPushButton::clicked, page, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->initReportData();
        });
    });
    return retry;
}

} // namespace

ShopPage::ShopPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ShopPage"_s);
    // No figure before the answer: a zero would read as a day without takings.
    for (int i = 0; i < ShopRequests::kFigureCount; ++i)
        figures_.append(kNoFigure);
    // The page takes the focus when built; Tab passes it by.
    setFocusPolicy(Qt::ClickFocus);
    addCardShortcuts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    column_ = layout;
    setupContent();
    setFocus();
    connect(&Session::instance(), &Session::changed, this, [this] {
        // The title and the broadcast follow the session's store and company.
        QMetaObject::invokeMethod(
            this, [this] { setupContent(); }, Qt::QueuedConnection);
    });
    [[maybe_unused]] auto waiting = reloadOncePermitted();
}

ShopPage::~ShopPage() = default;

// Ctrl+1 member recharge, Ctrl+2 checkout.
void ShopPage::addCardShortcuts()
{
    const struct
    {
        Qt::Key key;
        int card;
    } keys[] = {{Qt::Key_1, 0}, {Qt::Key_2, 1}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | k.key), this);
        shortcut->setObjectName(u"shop-key-"_s + QString::number(k.card));
        // The whole window's while the page is the current one, as the cards' key texts promise:
        // a click in the sidebar takes the focus out of the page. Off while covered or away.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setEnabled(false);
        shortcut->setAutoRepeat(true);
        shortcuts_.append(shortcut);
        const int card = k.card;
        connect(shortcut, &QShortcut::activated, this, [this, card] { openCard(card); });
    }
}

QCoro::Task<void> ShopPage::reloadOncePermitted()
{
    QPointer<ShopPage> self = this;
    const bool admin = Session::instance().loginModelOrEmpty().IsAdmin();
    const bool waits = !admin && !Purview::instance().completed();
    QCoro::Task<void> load = ensureSessionPermissions();
    try {
        co_await std::move(load);
    } catch (...) {
        // A failed load is retried by the permissions themselves; the figures stay masked.
        co_return;
    }
    if (waits && self && Purview::instance().completed())
        co_await self->initReportData();
}

void ShopPage::viewWillAppear()
{
    for (QShortcut* shortcut : shortcuts_)
        shortcut->setEnabled(true);
    launchDetached([]() -> QCoro::Task<void> { co_await ShopQrCache::refreshIfNeeded(); });
    launchDetached([self = QPointer<ShopPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->initReportData();
    });
}

void ShopPage::viewWillDisappear()
{
    for (QShortcut* shortcut : shortcuts_)
        shortcut->setEnabled(false);
}

QCoro::Task<void> ShopPage::initReportData()
{
    QPointer<ShopPage> self = this;
    const int load = ++figuresLoad_;
    Json answer;
    std::optional<QString> failure;
    try {
        QCoro::Task<Json> call = ShopRequests::today();
        answer = co_await std::move(call);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = errorText(std::current_exception(), u"Error"_s);
    }
    if (!self || load != self->figuresLoad_)
        co_return;
    // A failed load says so on the page and offers another try; figures of an earlier answer stay,
    // those never loaded keep showing none.
    self->figuresFailure_ = failure;
    self->showFiguresFailure();
    if (failure)
        co_return;
    // Checked now that the answer is here: a list loaded meanwhile counts.
    self->figures_ =
        ShopRequests::figureTexts(answer, [](const QString& code) { return Purview::instance().check(code); });
    self->applyFigures();
}

void ShopPage::showFiguresFailure()
{
    if (failureBar_) {
        column_->removeWidget(failureBar_);
        failureBar_->hide();
        failureBar_->deleteLater();
    }
    if (!figuresFailure_)
        return;
    auto* bar = new ShopParts::FillStrip([](const AppTheme& theme) { return theme.scheme.errorContainer; });
    bar->setObjectName(u"shop-figures-failure"_s);
    QLabel* message = failureMessage(this, *figuresFailure_);
    PageLayout::row({PageLayout::part(message, 1), PageLayout::part(retryButton(this), 0, Qt::AlignVCenter)}, Gap::item,
                    PageLayout::Inset::row, bar);
    column_->insertWidget(0, bar);
    failureBar_ = bar;
    const QString said = *figuresFailure_;
    QMetaObject::invokeMethod(
        message, [message, said] { Announcer::announce(message, said); }, Qt::QueuedConnection);
}

void ShopPage::applyFigures()
{
    if (refillFigures_)
        refillFigures_();
}

void ShopPage::openDetail(ReportBillKind kind, const QString& code, const QString& denial)
{
    if (!Purview::guard(code, denial))
        return;
    ReportSimplePage* page = reportBillDetailPage(kind, [] { return ShopRequests::detailParams(ShopRequests::now()); });
    [[maybe_unused]] auto pushed = AppNavigator::push(page);
}

void ShopPage::openDaySale()
{
    openDetail(ReportBillKind::daySale, u"21004010102"_s, deniedViewText());
}

void ShopPage::openShopExpense()
{
    openDetail(ReportBillKind::shopExpense, u"21004010204"_s,
               L10n::text(u"您无权进行此操作."_s, u"您無權進行此操作。"_s,
                          u"You are not authorized to perform this action."_s));
}

void ShopPage::openVipRecharge()
{
    openDetail(ReportBillKind::vipRecharge, u"21004010101"_s, deniedViewText());
}

void ShopPage::openVipSale()
{
    openDetail(ReportBillKind::vipSale, u"21004010102"_s, deniedViewText());
}

void ShopPage::openGain()
{
    if (!Purview::guard(u"21004040302"_s, deniedViewText()))
        return;
    // The balance report opens through its entry of the report menu, as the menu opens it.
    for (const NavSection& section : reportNavSections())
        for (const NavEntry& entry : section.entries)
            if (entry.id == u"p5ReportMainIncomeExpenditure") {
                openNavEntry(this, entry);
                return;
            }
}

void ShopPage::openMenu(QWidget* context, std::optional<QString> code, std::function<AppPage*()> builder)
{
    const bool passed = code ? Purview::guard(*code) : Purview::guardCompleted();
    if (!passed)
        return;
    [[maybe_unused]] auto pushed = AppNavigator::pushFrom(builder(), context ? context : this);
}

void ShopPage::openCard(int index, QWidget* from)
{
    const QList<NavEntry>& quick = shopQuickNavEntries();
    const NavEntry& entry = quick.at(index == 0 ? 0 : 1);
    openMenu(from, entry.code, entry.page);
}

void ShopPage::openEntry(QWidget* context, const NavEntry& entry)
{
    if (entry.open) {
        if (entry.code && !Purview::guard(*entry.code))
            return;
        entry.open(context ? context : this);
        return;
    }
    openMenu(context, entry.needsLoadedPermissions ? std::nullopt : entry.code, entry.page);
}

QCoro::Task<void> ShopPage::switchShop()
{
    QPointer<ShopPage> self = this;
    // The picker writes into a copy, so a cancelled choice leaves the session as it was.
    const LoginModel session = Session::instance().loginModelOrEmpty();
    const LoginModel copy(session.values().shallowCopy());
    QCoro::Task<std::optional<bool>> shown = ShopPickerView::show(this, copy, false);
    const std::optional<bool> chosen = co_await std::move(shown);
    if (!self || !chosen || !*chosen)
        co_return;
    const std::optional<LoginModel>& held = Session::instance().loginModel();
    if (!held || copy.ShopID() == held->ShopID())
        co_return;
    LoginModel target = *held;
    target.setShopID(copy.ShopID());
    target.setShopName(copy.ShopName());
    Session::instance().notifyListeners();
    self->setupContent();
    co_await self->initReportData();
}

QCoro::Task<void> ShopPage::contactCustomerService()
{
    QPointer<ShopPage> self = this;
    QCoro::Task<bool> asked =
        Dialogs::ask(L10n::text(u"您是否需要联系您的专属客服？"_s, u"您是否需要聯絡您的專屬客服？"_s,
                                u"Would you like to contact your dedicated support agent?"_s),
                     {}, false, true);
    const bool yes = co_await std::move(asked);
    if (!yes || !self)
        co_return;
    co_await WeChat::launchCustomerService();
}

bool ShopPage::showsKeyTexts() const
{
    InputMode mode = InputMode::pointer;
    try {
        mode = InputMode::of(this);
    } catch (const std::logic_error&) {
        // No scope around the page: a desktop pointer.
    }
    const QWidget* w = window();
    return mode == InputMode::pointer && w && w->width() >= 840;
}

bool ShopPage::event(QEvent* event)
{
    // The classic header's texts take their colours from the theme they were built in, so a
    // brightness or palette change builds them again, as a change of look does.
    if (event->type() == QEvent::LanguageChange || isThemeChange(event))
        QMetaObject::invokeMethod(
            this, [this] { setupContent(); }, Qt::QueuedConnection);
    return AppPage::event(event);
}

void ShopPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    if (int(WindowClass::of(this)) != windowClass_)
        QMetaObject::invokeMethod(
            this, [this] { setupContent(); }, Qt::QueuedConnection);
    else
        refitKeyTexts();
}

void ShopPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // A first touch after the pointer (or back) changes the key texts without any resize.
    InputModeScope* scope = nullptr;
    for (QWidget* w = parentWidget(); w && !scope; w = w->parentWidget())
        scope = qobject_cast<InputModeScope*>(w);
    if (scope && scope != watchedModeScope_) {
        watchedModeScope_ = scope;
        connect(scope, &InputModeScope::modeChanged, this, [this] { refitKeyTexts(); });
    }
}

void ShopPage::refitKeyTexts()
{
    if (showsKeyTexts() != keyTexts_)
        QMetaObject::invokeMethod(
            this, [this] { setupContent(); }, Qt::QueuedConnection);
}

void ShopPage::setupContent()
{
    classic_ = isClassicUi(AppTheme::of(this));
    windowClass_ = int(WindowClass::of(this));
    keyTexts_ = showsKeyTexts();
    const bool hadFocus = content_ && content_->isAncestorOf(QApplication::focusWidget());
    if (content_) {
        column_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    refillFigures_ = {};
    content_ = classic_ ? classicContent() : modernContent();
    column_->addWidget(content_);
    applyFigures();
    showFiguresFailure();
    PageLifecycle::mountSubtree(content_);
    if (hadFocus || !QApplication::focusWidget())
        setFocus();
}
