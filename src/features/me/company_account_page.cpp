// The merchant account overview of the Me tab.
#include "features/me/company_account_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/server_image_view.h"
#include "core/session/session.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/me/company_info_page.h"
#include "features/me/me_requests.h"
#include "features/sms_group/sms_group_entry.h"
#include "features/sms_records/sms_records_page.h"
#include "features/sms_sign/sms_sign_overview_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// Asks the session on each call instead of keeping a copy in the page, so a card rebuilt after a
// load or a language change shows the login as it is at that moment.
LoginModel login()
{
    return Session::instance().loginModelOrEmpty();
}

// The label comes back without a parent, so the caller has to put it into a layout. The context is
// used only to find the theme.
ElidedLabel* textLine(const QString& text, int lines, bool title, QWidget* context)
{
    auto* label = new ElidedLabel(text, lines);
    const AppTheme& t = AppTheme::of(context);
    if (title)
        UiText::apply(label, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    else
        UiText::apply(label, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    return label;
}

// A title over its value, with a chevron when it opens something.
FormRow* valueTile(const QString& name, const QString& title, const QString& value, std::function<void()> onTap,
                   QWidget* context)
{
    // These widgets start without a parent; adding them to a layout, and the line to the row,
    // hands them over to the tile.
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::hair, context));
    auto* titleLabel = textLine(title, 2, true, context);
    // The parts are named after the tile: "company-account-user" gives
    // "company-account-user-title" and "company-account-user-value".
    titleLabel->setObjectName(name + u"-title"_s);
    auto* valueLabel = textLine(value, 2, false, context);
    valueLabel->setObjectName(name + u"-value"_s);
    column->addWidget(titleLabel);
    column->addWidget(valueLabel);
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the texts all the spare width, which pushes the chevron to the trailing
    // edge.
    row->addWidget(texts, 1);
    // An empty function, passed as {} by the display-only rows, tests false here and leaves the
    // chevron out. The test has to come before the std::move below, after which onTap can no
    // longer be relied on.
    if (onTap)
        row->addWidget(new FormArrow);
    auto* tile = new FormRow(line,
                             {.onTap = std::move(onTap),
                              .minHeight = 64,
                              .padding = PageLayout::marginsOf(PageLayout::Inset::row, context)});
    tile->setObjectName(name);
    // The row says its value with its title; one that opens something is a button (the kit's row).
    QPointer<FormRow> guard = tile;
    // The name is worked out when it is asked for, not now. The guard turns null once the tile is
    // destroyed, and the name is then empty.
    A11y::setNameSource(tile, [guard] { return guard ? A11y::visibleText(guard) : QString(); });
    return tile;
}

// The card starts without rows; the caller adds them and hands the finished card to the grid.
SectionCard* card(const QString& name, const QString& title)
{
    // The grid's spacing parts the cards; a card's own window margin would add to it.
    auto* c = new SectionCard({.title = title, .margin = QMargins(), .dividers = true});
    c->setObjectName(name);
    return c;
}

} // namespace

CompanyAccountPage::CompanyAccountPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"CompanyAccountPage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setupContent();
}

// Only the English text depends on the number: 1 gives "1 message", while 0 and 2 give "0
// messages" and "2 messages". The flag picks between counting messages and counting times.
QString CompanyAccountPage::countText(qint64 count, bool messages)
{
    const QString n = QString::number(count);
    if (messages)
        return L10n::text(n + u"条"_s, n + u"條"_s, n + (count == 1 ? u" message"_s : u" messages"_s));
    return L10n::text(n + u"次"_s, n + u"次"_s, n + (count == 1 ? u" time"_s : u" times"_s));
}

bool CompanyAccountPage::event(QEvent* event)
{
    // The texts and styles are set while the cards are built, so a new language or theme needs a
    // full rebuild.
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) {
        QPointer<CompanyAccountPage> self = this;
        // Queued, so the children are replaced from the event loop after this event has gone
        // through the base class, not in the middle of its delivery.
        QMetaObject::invokeMethod(
            this, [self] { self ? self->setupContent() : void(); }, Qt::QueuedConnection);
    }
    return AppPage::event(event);
}

void CompanyAccountPage::viewWillAppear()
{
    // Nothing waits for this load. The page may go away before or during it, so the task holds a
    // guarded pointer here and loadData() checks its own again after the request.
    launchDetached([self = QPointer<CompanyAccountPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadData();
    });
}

// Fetches the record, stores it and rebuilds the page. When the request throws an ApiException,
// record_ is left alone, so the content already on screen stays.
QCoro::Task<void> CompanyAccountPage::loadData()
{
    // Taken before the co_await, because the page can be destroyed while the request is pending;
    // after it, members are reached only through this pointer.
    QPointer<CompanyAccountPage> self = this;
    // Each load takes the next number. If load 2 starts while load 1 is pending, loads_ is 2 when
    // the answer to load 1 arrives; 2 differs from 1, so that answer is dropped.
    const quint64 load = ++loads_;
    try {
        const QString companyId = login().CompanyID();
        const CompanyAccountModel record = co_await MeRequests::companyAccount(companyId);
        // A later load's answer is the one to keep.
        if (!self || self->loads_ != load)
            co_return;
        // Stored before the rebuild, since the cards read record_ while they are being built.
        self->record_ = record;
        self->setupContent();
    } catch (const ApiException& e) {
        Hud::error(e.message());
    }
}

// Replaces the whole content instead of updating labels, so the first build, a new record and a
// language or theme change share one path.
void CompanyAccountPage::setupContent()
{
    if (content_) {
        layout()->removeWidget(content_);
        // deleteLater() leaves the old content a child of the page until the event loop runs
        // again; hiding it keeps it from showing together with the new one.
        content_->hide();
        content_->deleteLater();
    }
    // Two tiles of 420 with a gap of 16 take 856; three would take 1292, more than the 1120 given
    // to the page body below.
    auto* grid = new AdaptiveGrid({.minTileWidth = 420, .spacing = 16, .runSpacing = 16});
    grid->addTile(merchantCard());
    grid->addTile(storeCard());
    grid->addTile(userCard());
    grid->addTile(smsCard());
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(PageLayout::inset(Gap::none, Gap::section, this));
    box->addWidget(grid);
    // Takes up the spare height, so the grid stays at the top when the cards are shorter than the
    // page.
    box->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"账户信息"_s, u"帳戶資訊"_s, u"Account information"_s);
    o.body = PageBody::scrolling(column, 1120);
    content_ = new NavScaffold(o);
    layout()->addWidget(content_);
}

// Mixes two sources: the logo and company name come from the login and are there at once, while
// the three lines below come from the record and fill in after the load.
QWidget* CompanyAccountPage::merchantCard()
{
    SectionCard* c =
        card(u"company-account-merchant-section"_s, L10n::text(u"商家信息"_s, u"商家資訊"_s, u"Merchant"_s));
    const LoginModel l = login();
    // The radius of 28 is half of the 56 side, which makes the picture a circle.
    auto* logo = new ServerImageView({.folder = u"headimage"_s,
                                      .name = l.CompanyID(),
                                      .placeholder = u"n店铺头像"_s,
                                      .width = 56,
                                      .height = 56,
                                      .fit = ImageFit::cover,
                                      .cornerRadius = 28});
    logo->setObjectName(u"company-account-logo"_s);
    // Decoration: the name beside it says who this is.
    logo->setAccessibleName(QString());
    logo->setFocusPolicy(Qt::NoFocus);
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
    auto* name = textLine(l.CompanyName(), 2, true, this);
    name->setObjectName(u"company-account-merchant-name"_s);
    column->addWidget(name);
    const CompanyAccountModel r = record_.value_or(CompanyAccountModel());
    const QStringList lines{r.linker(), r.tradename(), r.phoneno()};
    // A line is added even when its text is empty, so the numbers in the object names stay fixed:
    // 0 is linker, 1 is tradename and 2 is phoneno.
    for (int i = 0; i < lines.size(); ++i) {
        auto* line = textLine(lines.at(i), 1, false, this);
        line->setObjectName(u"company-account-merchant-line-"_s + QString::number(i));
        column->addWidget(line);
    }
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(PageLayout::spacingOf(Gap::item, this));
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addWidget(texts, 1);
    row->addWidget(new FormArrow);
    QPointer<CompanyAccountPage> self = this;
    // Built by hand instead of with valueTile(), because this row has a logo and several lines
    // under its title.
    auto* tile = new FormRow(body,
                             {.onTap =
                                  [self] {
                                      if (self)
                                          self->openCompanyInfo();
                                  },
                              .minHeight = 80,
                              .padding = PageLayout::marginsOf(PageLayout::Inset::row, this)});
    tile->setObjectName(u"company-account-merchant"_s);
    tile->setAccessibleName(l.CompanyName());
    c->addChild(tile);
    return c;
}

QWidget* CompanyAccountPage::storeCard()
{
    SectionCard* c =
        card(u"company-account-store-section"_s, L10n::text(u"店铺信息"_s, u"店鋪資訊"_s, u"Shop information"_s));
    QPointer<CompanyAccountPage> self = this;
    // Until a record is loaded the count reads "1".
    const QString count = record_ ? Fmt::zi(record_->ShopNumber()) : u"1"_s;
    // The pointer is tested twice: once when the tap arrives and again when the detached task
    // begins to run.
    c->addChild(valueTile(
        u"company-account-shop-count"_s, L10n::text(u"门店数量"_s, u"門店數量"_s, u"Store count"_s), count,
        [self] {
            if (self)
                launchDetached([self]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->showShops();
                });
        },
        this));
    c->addChild(valueTile(u"company-account-current-shop"_s,
                          L10n::text(u"当前门店"_s, u"目前門店"_s, u"Current store"_s), login().ShopName(), {}, this));
    return c;
}

// Reads only the login, so a loaded record changes nothing here.
QWidget* CompanyAccountPage::userCard()
{
    SectionCard* c = card(u"company-account-user-section"_s, L10n::text(u"用户信息"_s, u"使用者資訊"_s, u"User"_s));
    c->addChild(valueTile(u"company-account-user"_s, L10n::text(u"用户账户"_s, u"使用者帳戶"_s, u"User account"_s),
                          login().UserName(), {}, this));
    return c;
}

// The signature and the four counts are shown to everyone, and admins get three more rows between
// them that open other pages: five rows or eight.
QWidget* CompanyAccountPage::smsCard()
{
    SectionCard* c = card(u"company-account-sms-section"_s, L10n::text(u"短信信息"_s, u"簡訊資訊"_s, u"SMS"_s));
    // A default model stands in before the first load, so the rows below need no check of their
    // own.
    const CompanyAccountModel r = record_.value_or(CompanyAccountModel());
    c->addChild(valueTile(u"company-account-sms-sign"_s, L10n::text(u"短信签名"_s, u"簡訊簽名"_s, u"SMS signature"_s),
                          r.str(u"SmsSign"_s), {}, this));
    if (login().IsAdmin()) {
        QPointer<CompanyAccountPage> self = this;
        c->addChild(valueTile(
            u"company-account-sms-own-sign"_s, L10n::text(u"自有短信签名"_s, u"自有簡訊簽名"_s, u"Own SMS signature"_s),
            L10n::text(u"申请企业自有签名，查看审核进度"_s, u"申請企業自有簽名，查看審核進度"_s,
                       u"Apply for your own company signature and track the review"_s),
            [self] {
                if (self)
                    AppNavigator::push(new SmsSignOverviewPage, self);
            },
            this));
        c->addChild(valueTile(
            u"company-account-sms-group"_s, L10n::text(u"短信群发"_s, u"簡訊群發"_s, u"SMS campaigns"_s),
            L10n::text(u"编辑群发模板，上传会员同意材料"_s, u"編輯群發範本，上傳會員同意材料"_s,
                       u"Edit campaign templates and upload consent proofs"_s),
            [self] {
                if (self)
                    launchDetached([self]() -> QCoro::Task<void> {
                        if (self)
                            co_await SmsGroupEntry::open(self);
                    });
            },
            this));
        c->addChild(valueTile(
            u"company-account-sms-records"_s,
            L10n::text(u"短信发送记录"_s, u"簡訊發送記錄"_s, u"SMS delivery records"_s),
            L10n::text(u"查看每条短信的发送状态和退还情况"_s, u"查看每則簡訊的發送狀態和退還情況"_s,
                       u"View the delivery status and refund of each SMS"_s),
            [self] {
                if (self)
                    AppNavigator::push(new SmsRecordsPage, self);
            },
            this));
    }
    // Recharges are counted as times, so false is passed; the three rows after it count messages
    // and pass true.
    c->addChild(valueTile(u"company-account-sms-add-count"_s, L10n::text(u"充值次数"_s, u"儲值次數"_s, u"Recharges"_s),
                          countText(r.integer(u"SMSAddCount"_s), false), {}, this));
    c->addChild(valueTile(u"company-account-sms-add-number"_s,
                          L10n::text(u"充值数量"_s, u"儲值數量"_s, u"Messages topped up"_s),
                          countText(r.integer(u"SMSAddNumber"_s), true), {}, this));
    c->addChild(valueTile(u"company-account-sms-send-number"_s,
                          L10n::text(u"发送数量"_s, u"已傳送數量"_s, u"Messages sent"_s),
                          countText(r.integer(u"SMSSendNumber"_s), true), {}, this));
    c->addChild(valueTile(u"company-account-sms-number"_s,
                          L10n::text(u"剩余数量"_s, u"剩餘數量"_s, u"Messages remaining"_s),
                          countText(r.integer(u"SMSNumber"_s), true), {}, this));
    return c;
}

// The info page is built from the loaded record, so it opens only when there is one.
void CompanyAccountPage::openCompanyInfo()
{
    if (!record_) {
        Hud::loading(L10n::text(u"商家信息未加载,请稍后再试..."_s, u"商家資訊尚未載入,請稍後再試..."_s,
                                u"Merchant information is still loading. Please try again shortly."_s));
        // Starts a fresh load but does not open the page when it ends; the user taps again. The
        // new load also raises loads_, so the answer to one still pending is dropped.
        launchDetached([self = QPointer<CompanyAccountPage>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->loadData();
        });
        return;
    }
    AppNavigator::push(new CompanyInfoPage(*record_), this);
}

// Lists the shops of the record already loaded and makes no request; without a record the list is
// empty.
QCoro::Task<void> CompanyAccountPage::showShops()
{
    QStringList lines;
    if (record_) {
        const QString current = login().ShopID();
        const QList<ShopModel> shops = record_->ShopList();
        // The shop whose ID equals the login's is marked: with shops A and B and the login in B,
        // the English lines are "A" and "B (current)". The space before the bracket belongs to the
        // English text only.
        for (const ShopModel& shop : shops)
            lines << shop.NAME()
                    + (shop.ID() == current ? L10n::text(u"(当前)"_s, u"(目前)"_s, u" (current)"_s) : QString());
    }
    const QString title = L10n::text(u"旗下门店"_s, u"旗下門店"_s, u"Stores"_s);
    // The choice is only a look at the list.
    co_await Dialogs::select(lines, title);
}
