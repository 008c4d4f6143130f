// The merchant's profile form.
#include "features/me/company_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/photo_picker.h"
#include "core/platform/server_image.h"
#include "core/platform/server_image_view.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/auth/select_trade_page.h"
#include "features/me/me_requests.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The same id names the logo when it is shown and when it is uploaded, so the form and the
// background upload address one picture; keep every use on this helper.
QString companyId()
{
    return Session::instance().loginModelOrEmpty().CompanyID();
}

// With required set, the returned QLabel is only a holder with no text of its own: the title is
// its first child and the star its second. Calling setText() on the result would therefore not
// change such a title.
QLabel* titleLabel(const QString& text, bool required, QWidget* context)
{
    QLabel* label = UiText::label(text, UiText::Role{&TextTheme::bodyLarge}, {}, {.plain = true}, context);
    if (!required)
        return label;
    // The mark in the error colour beside the plain title.
    auto* holder = new QLabel;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(PageLayout::spacingOf(Gap::hair, context));
    QLabel* mark = UiText::label(u"*"_s, UiText::Role{&TextTheme::bodyLarge, UiText::Ink::error}, {}, {}, context);
    row->addWidget(label);
    row->addWidget(mark);
    // The stretch takes the spare width, which keeps the star right after the title instead of
    // drifting towards the far edge.
    row->addStretch(1);
    return holder;
}

// A title above its one-line field, on the card's row inset.
QWidget* fieldRow(const QString& title, AppTextField* field, bool required, QWidget* context)
{
    auto* box = PageLayout::column({titleLabel(title, required, context), field}, Gap::tight);
    return new FormRow(box, {.minHeight = 0, .padding = PageLayout::marginsOf(PageLayout::Inset::row, context)});
}

// The text is set before the caller can connect to the field, so filling in the stored value does
// not run a handler such as the one that clears the name's error.
AppTextField* textField(const QString& name, const QString& hint, const QString& text, InputAction action)
{
    auto* f = new AppTextField({.hint = hint, .textInputAction = action});
    f->setObjectName(name);
    f->setText(text);
    return f;
}

} // namespace

CompanyInfoPage::LogoPicker& CompanyInfoPage::logoPicker()
{
    // Created on the first call and handed out by reference, so an assignment through it holds for
    // every page in the process until it is assigned again. pickLogo() asks for it at each pick
    // and keeps no copy.
    static LogoPicker picker = [](QWidget* context) { return PhotoPicker::pick(context, true, true); };
    return picker;
}

CompanyInfoPage::CompanyInfoPage(CompanyAccountModel record, QWidget* parent)
    : AppPage(parent), record_(std::move(record))
{
    setObjectName(u"CompanyInfoPage"_s);
    // The cards read their starting texts from record_, so this may run only once the initialiser
    // list has filled it.
    setupContent();
}

// The order matters: the cards create the fields, saveActions() creates both save controls, and
// only then can the column and the scaffold take them in.
void CompanyInfoPage::setupContent()
{
    QWidget* business = businessCard();
    QWidget* contact = contactCard();
    // Two tiles at their minimum width plus the gap between them come to 360 + 24 + 360 = 744.
    auto* grid = new AdaptiveGrid({.minTileWidth = 360, .spacing = 24, .runSpacing = 24});
    grid->addTile(business);
    grid->addTile(contact);
    saveActions();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::loose, this));
    column->addWidget(grid);
    column->addWidget(wideActions_);
    column->addSpacing(PageLayout::spacingOf(Gap::section, this));
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"账户信息"_s, u"帳戶資訊"_s, u"Account information"_s);
    body_ = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    o.body = body_;
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
    // Comes last because it touches wideActions_, bar_ and body_, and all three have to exist by
    // then.
    showActions();
}

// The merchant card: logo, name, industry.
QWidget* CompanyInfoPage::businessCard()
{
    // The callbacks hold a QPointer, which turns null when the page is destroyed, so one that runs
    // late finds null and not a dangling page.
    QPointer<CompanyInfoPage> self = this;
    auto* business =
        new SectionCard({.title = L10n::text(u"商家信息"_s, u"商家資訊"_s, u"Merchant"_s), .dividers = true});
    business->setObjectName(u"company-info-business-section"_s);
    business->addChild(logoRow());

    name_ = textField(u"company-info-name"_s,
                      L10n::text(u"请输入商家名称"_s, u"請輸入商家名稱"_s, u"Enter merchant name"_s), record_.name(),
                      InputAction::next);
    // Any edit clears the error that save() put on the field. Whether the name is still empty is
    // not judged here but at the next save.
    connect(name_, &AppTextField::textChanged, this, [self] {
        if (self)
            self->name_->setErrorText(QString());
    });
    business->addChild(fieldRow(L10n::text(u"商家名称"_s, u"商家名稱"_s, u"Merchant name"_s), name_, true, this));

    trade_ = new FormSelectRow(L10n::text(u"所属行业"_s, u"所屬行業"_s, u"Industry"_s), record_.tradename(),
                               {.onTap = [self] {
                                   // The tap handler is a plain callback and cannot wait, so the
                                   // coroutine is started detached. It tests self on its own
                                   // before it touches the page.
                                   launchDetached([self]() -> QCoro::Task<void> {
                                       if (self)
                                           co_await self->pickTrade();
                                   });
                               }});
    trade_->setObjectName(u"company-info-trade"_s);
    trade_->setMinimumHeight(72);
    business->addChild(trade_);
    return business;
}

// The logo with the button that picks a new one.
QWidget* CompanyInfoPage::logoRow()
{
    QPointer<CompanyInfoPage> self = this;
    const QString logoTitle = L10n::text(u"商家Logo"_s, u"商家標誌"_s, u"Merchant logo"_s);
    // Kept as a member because pickLogo() later swaps the view inside this widget's layout.
    logoHolder_ = new QWidget;
    auto* logoBox = new QHBoxLayout(logoHolder_);
    logoBox->setContentsMargins(0, 0, 0, 0);
    // The radius of 36 is half of the 72 side, which rounds the square into a circle. pickLogo()
    // builds its replacement with the same values, so change both places together or the logo will
    // jump when a picture is picked.
    logoView_ = new ServerImageView({.folder = u"headimage"_s,
                                     .name = companyId(),
                                     .placeholder = u"n店铺头像"_s,
                                     .width = 72,
                                     .height = 72,
                                     .fit = ImageFit::cover,
                                     .cornerRadius = 36});
    logoView_->setObjectName(u"company-info-logo"_s);
    logoView_->setAccessibleName(logoTitle);
    auto* add =
        new PaintedButton(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s),
                          PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                                      [](const QWidget* w) { return AppTheme::of(w).scheme.outline; }));
    add->setObjectName(u"company-info-logo-picker"_s);
    // The icon's colour is read from the theme once, here, while the outlined look is given
    // functions that look their colours up from a widget.
    add->setIcon(UiGlyphs::icon(Glyph::add, AppTheme::of(this).scheme.primary, 18));
    add->setMinimumSize(88, 40);
    connect(add, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->pickLogo();
        });
    });
    logoBox->addWidget(logoView_, 0, Qt::AlignVCenter);
    logoBox->addStretch(1);
    logoBox->addWidget(add, 0, Qt::AlignVCenter);
    auto* logoColumn = PageLayout::column({titleLabel(logoTitle, false, this), logoHolder_}, Gap::tight);
    return new FormRow(logoColumn, {.minHeight = 0, .padding = PageLayout::marginsOf(PageLayout::Inset::row, this)});
}

// None of these three fields is required: they carry no star, and save() passes them on without a
// check, empty or not.
QWidget* CompanyInfoPage::contactCard()
{
    auto* contact =
        new SectionCard({.title = L10n::text(u"联系信息"_s, u"聯絡資訊"_s, u"Contact details"_s), .dividers = true});
    contact->setObjectName(u"company-info-contact-section"_s);
    linker_ =
        textField(u"company-info-linker"_s, L10n::text(u"请输入联系人"_s, u"請輸入聯絡人"_s, u"Enter contact person"_s),
                  record_.linker(), InputAction::next);
    phone_ = textField(u"company-info-phone"_s,
                       L10n::text(u"请输入联系电话"_s, u"請輸入聯絡電話"_s, u"Enter phone number"_s), record_.phoneno(),
                       InputAction::next);
    address_ =
        textField(u"company-info-address"_s, L10n::text(u"请输入联系地址"_s, u"請輸入聯絡地址"_s, u"Enter address"_s),
                  record_.address(), InputAction::done);
    contact->addChild(
        fieldRow(L10n::text(u"联  系  人"_s, u"聯  絡  人"_s, u"Contact person"_s), linker_, false, this));
    contact->addChild(fieldRow(L10n::text(u"联系电话"_s, u"聯絡電話"_s, u"Phone number"_s), phone_, false, this));
    contact->addChild(fieldRow(L10n::text(u"联系地址"_s, u"聯絡地址"_s, u"Address"_s), address_, false, this));
    return contact;
}

// Save beside the form on wide windows, and in the bar under it otherwise.
void CompanyInfoPage::saveActions()
{
    QPointer<CompanyInfoPage> self = this;
    const QString saveText = L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s);
    // Both controls get a copy of this one action, so whichever is showing leads to the same
    // save() and the same saving_ guard.
    auto saveAction = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->save();
    };
    wideActions_ = new AdaptiveActions({.label = saveText, .action = saveAction, .prominent = true});
    wideActions_->setObjectName(u"company-info-wide-save"_s);
    bar_ = new AdaptiveActions({.label = saveText, .action = saveAction, .prominent = true});
    bar_->setObjectName(u"company-info-save"_s);
}

void CompanyInfoPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    showActions();
}

// Exactly one of the two save controls shows at a time. Only visibility changes and nothing is
// rebuilt, so a resize in the middle of typing keeps what the fields hold.
void CompanyInfoPage::showActions()
{
    const bool wide = WindowClass::of(this).isWide();
    wideActions_->setVisible(wide);
    bar_->setVisible(!wide);
    PageBody::fitToWindow(body_, this);
}

// Both buttons are switched, not just the visible one, because a resize during the request can
// bring the other one up.
void CompanyInfoPage::setSaving(bool on)
{
    saving_ = on;
    for (AdaptiveActions* a : {bar_, wideActions_}) {
        a->primaryButton()->setEnabled(!on);
    }
}

// Only keeps the picture and shows it; the upload waits for save(). A later pick overwrites logo_,
// so the last one chosen is the one sent.
QCoro::Task<void> CompanyInfoPage::pickLogo()
{
    QPointer<CompanyInfoPage> self = this;
    const std::optional<QByteArray> bytes = co_await logoPicker()(this);
    // The page may be destroyed while the picker is open, so self is tested before any member is
    // used. No bytes means no pick, and an earlier choice stays in place.
    if (!self || !bytes)
        co_return;
    logo_ = *bytes;
    // The picked picture replaces the server's at once.
    auto* view = new ServerImageView({.folder = u"headimage"_s,
                                      .name = companyId(),
                                      .placeholder = u"n店铺头像"_s,
                                      .width = 72,
                                      .height = 72,
                                      .fit = ImageFit::cover,
                                      .cornerRadius = 36,
                                      .bytes = *bytes});
    view->setObjectName(u"company-info-logo"_s);
    // Copied from the outgoing view, so it has to happen before logoView_ is pointed at the new
    // one.
    view->setAccessibleName(logoView_->accessibleName());
    auto* box = static_cast<QHBoxLayout*>(logoHolder_->layout());
    // replaceWidget() hands back the old layout item, which the caller then owns. Deleting that
    // item does not delete the widget it held, so the old view is disposed of separately below.
    delete box->replaceWidget(logoView_, view);
    logoView_->deleteLater();
    logoView_ = view;
}

QCoro::Task<void> CompanyInfoPage::pickTrade()
{
    QPointer<CompanyInfoPage> self = this;
    auto* picker = new SelectTradePage;
    const PageResultValue result = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    // A missing result, or one that holds no TradeModel, leaves the industry as it was.
    if (!self || !result.isValid() || !result.canConvert<TradeModel>())
        co_return;
    const TradeModel trade = result.value<TradeModel>();
    // Into the shared record at once: the merchant account reads it back from the server anyway.
    self->record_.setTradeid(trade.ID());
    // The row shows the name while the record took the id; the id is what travels with the save.
    self->trade_->setValue(trade.NAME());
}

// Checks the name, sends the form, then starts the logo upload and leaves the page. A failed check
// or request keeps the page open with the entries intact.
QCoro::Task<void> CompanyInfoPage::save()
{
    // Backs up the disabled buttons: a call made while a request is under way returns without
    // sending a second one.
    if (saving_)
        co_return;
    QPointer<CompanyInfoPage> self = this;
    // Trimming serves only this test. A name of two spaces is refused, while " A " passes and is
    // handed on with its spaces.
    if (name_->text().trimmed().isEmpty()) {
        const QString message =
            L10n::text(u"商家名称不能为空"_s, u"商家名稱不可為空"_s, u"Merchant name cannot be empty"_s);
        name_->setErrorText(message);
        // Scrolling and focusing wait until the frame is done, so reveal() works on a form that
        // already shows the error text. The page may be gone by then, hence the test of self.
        FrameScheduler::instance().addPostFrameCallback([self] {
            if (!self)
                return;
            PageBody::reveal(self->name_);
            self->name_->editor()->setFocus(Qt::OtherFocusReason);
        });
        Hud::toast(message);
        co_return;
    }
    // The texts are copied before the wait, so typing during the request does not alter what is
    // sent. record_ goes along because the chosen industry's id is held there and not in info.
    const MeRequests::CompanyInfo info{name_->text(), linker_->text(), phone_->text(), address_->text()};
    setSaving(true);
    try {
        co_await MeRequests::saveCompanyInfo(info, record_);
    } catch (const ApiException& e) {
        // The message needs no page and is shown even if this one has been closed; only the
        // buttons depend on self.
        Hud::error(e.message());
        if (self)
            self->setSaving(false);
        co_return;
    }
    // After the wait the members may be gone, and everything below needs them. The buttons are not
    // enabled again on this path because the page is about to be popped.
    if (!self)
        co_return;
    // Starts only once the profile has been accepted, and is not awaited, so the page closes
    // without waiting for the picture. With no new pick, nothing is uploaded.
    if (self->logo_)
        ServerImage::uploadInBackground(*self->logo_, u"headimage"_s, companyId());
    Hud::loading(L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s));
    AppNavigator::pop(self);
}
