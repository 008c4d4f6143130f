/*
 * Builds the form that creates a product or service, validates it, sends it as one write and hands
 * the server's answer to the photo upload. Typed values live in form_, which the sections reach
 * through a pointer, while images_ holds the photos. Switching mode resets the mode-dependent
 * values and rebuilds the sections over the same form. User changes raise edited_, which the
 * route's back guard reads to decide whether to ask; a confirmed or saved exit goes through
 * leave(), which lifts that guard. The coroutines hold a QPointer to the page because it can be
 * destroyed while they wait.
 */
#include "features/goods/add_goods_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/permission_codes.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/goods/goods_images.h"
#include "features/goods/goods_requests.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The sale views' empty goods grid opens this page by name.
[[maybe_unused]] const bool kAddGoodsRoute =
    PageRoutes::add(u"AddGoodsPage"_s, [](const JsonMap&) { return new AddGoodsPage; });

QString photoTitle(bool goods)
{
    return goods ? L10n::text(u"商品图片"_s, u"商品圖片"_s, u"Product images"_s)
                 : L10n::text(u"服务图片"_s, u"服務圖片"_s, u"Service images"_s);
}

} // namespace

// Exactly 1 selects a service; no mode, or another number such as 3, falls back to 0, a product.
AddGoodsPage::AddGoodsPage(std::optional<int> mode, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), goodsMode_(mode == 1 ? 1 : 0)
{
    setObjectName(u"AddGoodsPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kGoodsManagement);
    images_ = new GoodsImagesController({}, {}, this);
    // A photo change counts as unsaved input just like typing, so back will ask after it.
    connect(images_, &GoodsImagesController::changed, this, [this] { edited_ = true; });
    form_.typeName = u"请选择分类"_s;
    form_.unitName = u"请选择单位"_s;
    // Runs before setupContent() so the sections are built over a form that already holds its
    // defaults.
    resetForMode();
    setupContent();
}

QString AddGoodsPage::titleText() const
{
    return goodsMode_ == 1 ? L10n::text(u"新增服务"_s, u"新增服務"_s, u"Add service"_s)
                           : L10n::text(u"新增商品"_s, u"新增商品"_s, u"Add product"_s);
}

void AddGoodsPage::setupContent()
{
    const bool compact = WindowClass::of(this) == WindowClass::compact;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, Gap::none, Gap::loose, this));
    column->setSpacing(0);

    photoCard_ = new SectionCard({.title = photoTitle(goodsMode_ == 0)});
    photoCard_->setObjectName(u"addGoods.photos"_s);
    photos_ = new GoodsImageUploadField(images_, L10n::text(u"商品"_s, u"商品"_s, u"Product"_s));
    photoCard_->addChild(photos_);
    column->addWidget(photoCard_);

    column->addWidget(new GoodsModeSegment({L10n::text(u"新增商品"_s, u"新增商品"_s, u"Add product"_s),
                                            L10n::text(u"新增服务"_s, u"新增服務"_s, u"Add service"_s)},
                                           goodsMode_, [this](int mode) { changeMode(mode); }));

    const bool tradeOne = Session::instance().loginModelOrEmpty().TradeType() == u"1"_s;
    GoodsFormSections::Options o;
    o.form = &form_;
    o.addPage = true;
    o.goods = goodsMode_ == 0;
    // The stock row needs both conditions: a product under trade type "1" gets it, a service under
    // the same trade type does not.
    o.stockRow = goodsMode_ == 0 && tradeOne;
    sections_ = new GoodsFormSections(o);
    // Typing in a field withdraws the error shown on that field. setErrors() takes the code and
    // name errors together, so the one that is not being cleared is read back and passed in again;
    // with both flagged, typing a code leaves the name error standing.
    sections_->onEdited = [this](const QString& key) {
        if (!filling_)
            edited_ = true;
        if (key == u"code"_s && !sections_->codeError().isEmpty())
            sections_->setErrors(QString(), sections_->nameError());
        if (key == u"name"_s) {
            if (!sections_->nameError().isEmpty())
                sections_->setErrors(sections_->codeError(), QString());
            // The photos are named after the item for screen readers.
            const QString name = form_.name.trimmed();
            photos_->setTitle(name.isEmpty() ? L10n::text(u"商品"_s, u"商品"_s, u"Product"_s) : name);
        }
    };
    column->addWidget(sections_);
    column->addStretch(1);

    // Kept in a member because save() passes the bar to busyOn() together with saving_.
    bar_ = BottomButtonBar::single(
        L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"addGoods.save"_s);

    NavScaffoldOptions s;
    s.title = titleText();
    s.body = PageBody::scrolling(
        content, compact ? AppTheme::of(this).components.bodyWidth : AppTheme::of(this).components.wideBodyWidth);
    s.bottomBar = bar_;
    scaffold_ = new NavScaffold(s);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scaffold_);
}

// Puts the prices, stock figures and service minutes that depend on the mode back to their
// starting values. The name, the code and the photos are not touched, so they survive a switch
// between product and service.
void AddGoodsPage::resetForMode()
{
    form_.purPrice.clear();
    form_.stockNumber.clear();
    form_.serviceMinute.clear();
    form_.minStock = u"0"_s;
    form_.maxStock = u"0"_s;
    form_.isStockTips = false;
}

void AddGoodsPage::changeMode(int mode)
{
    // Choosing the current mode again must not reach resetForMode(), which would wipe what was
    // typed.
    if (mode == goodsMode_)
        return;
    edited_ = true;
    // Set before the calls below: titleText() and photoTitle() are worked out from the new mode,
    // and the sections are rebuilt last, over the form that has just been reset.
    goodsMode_ = mode;
    resetForMode();
    scaffold_->bar()->setTitle(titleText());
    photoCard_->titleLabel()->setText(photoTitle(goodsMode_ == 0));
    // The stock row follows the mode as well: the sections are built again.
    sections_->setGoods(goodsMode_ == 0);
}

// The hook cannot wait, so the request runs detached. It may start again whenever the page
// reappears; initCode() itself stops once the form has a code.
void AddGoodsPage::viewWillAppear()
{
    launchDetached([this] { return initCode(); });
}

void AddGoodsPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    if (guardInstalled_)
        return;
    // Looked up on show and tried again on later shows until a route is found; guardInstalled_
    // then keeps the guard from being installed twice.
    if (Route* route = Route::of(this)) {
        guardInstalled_ = true;
        QPointer<AddGoodsPage> self = this;
        // What was typed is lost on the way out: back asks first once anything was entered.
        route->setWillPop([self] {
            // Lets the pop through when the page is gone, when leave() has started it, or when
            // nothing was entered.
            if (!self || self->leaving_ || !self->edited_)
                return true;
            // The guard has to answer at once and cannot wait for a dialog. It refuses this pop
            // and asks in a detached task; a yes then starts a new pop through leave().
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->askToLeave();
            });
            return false;
        });
    }
}

QCoro::Task<void> AddGoodsPage::askToLeave()
{
    // Pressing back again while the question is open would otherwise stack a second dialog.
    if (asking_)
        co_return;
    asking_ = true;
    QPointer<AddGoodsPage> self = this;
    QCoro::Task<bool> asking =
        Dialogs::ask(L10n::text(u"填写的内容尚未保存，确定离开吗？"_s, u"填寫的內容尚未儲存，確定離開嗎？"_s,
                                u"What you entered has not been saved. Leave anyway?"_s));
    const bool confirmed = co_await std::move(asking);
    // The page may have been destroyed while the dialog was open, so no member is touched before
    // this check.
    if (!self)
        co_return;
    asking_ = false;
    if (confirmed)
        leave(QVariant());
}

void AddGoodsPage::leave(const QVariant& result)
{
    // Raised before the pop because the back guard reads it: edited_ is still true here, and the
    // guard would refuse and ask again. If the pop does not happen the flag is lowered, so a later
    // back press asks as before.
    leaving_ = true;
    if (!AppNavigator::pop(this, result))
        leaving_ = false;
}

// Fills the code field with a server-generated code when the company's settings ask for one. The
// field is checked before the request and again after it, since the user can type in between.
QCoro::Task<void> AddGoodsPage::initCode()
{
    if (!form_.code.trimmed().isEmpty())
        co_return;
    if (!Session::instance().loginModelOrEmpty().CompanyConfig().AUTOGENGOODSCODE())
        co_return;
    QPointer<AddGoodsPage> self = this;
    try {
        const QString code = co_await GoodsCatalogRequests::generateGoodsCode();
        if (!self)
            co_return;
        // A code typed while the answer was on its way is kept.
        if (!form_.code.trimmed().isEmpty())
            co_return;
        // The server's code is not the user's entry: leaving still asks nothing.
        if (AppTextField* f = sections_->field(u"code"_s)) {
            // The flag is up just around setText(), so an onEdited call made from within it does
            // not raise edited_.
            filling_ = true;
            f->setText(code);
            filling_ = false;
        }
    } catch (...) {
        // No member is used here, as the page may be gone by the time the request fails. The code
        // field is left as it was and can still be filled by hand.
        Hud::message(PagedListNotifier::errorText(std::current_exception()));
    }
}

void AddGoodsPage::showFailure(const QString& key)
{
    sections_->showFailure(key, u"商品"_s);
}

QCoro::Task<void> AddGoodsPage::save()
{
    if (saving_)
        co_return;
    // validate() returns the key of what failed, which showFailure() passes to the sections;
    // nothing is sent in that case.
    if (const std::optional<QString> failure = form_.validate(u"商品"_s)) {
        showFailure(*failure);
        co_return;
    }
    QPointer<AddGoodsPage> self = this;
    // The empty ID makes this a new record, whereas the edit page passes the record's own. The
    // photos are represented here by their count; their upload follows the answer.
    const JsonMap params =
        GoodsCatalogRequests::goodsSaveParams(form_, Json(qint64(goodsMode_)), QString(), int(images_->subs().size()),
                                              Session::instance().loginModelOrEmpty().ShopID());
    // leave() closes the page with the new ID as its result, so the helper is told not to pop as
    // well.
    RecordWrite::Request write{
        .code = GoodsCatalogRequests::kGoodsSaveCode,
        .params = params,
        .purview = PermissionCodes::kGoodsManagement,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .done =
            [self](const Json& data) {
                // If the page went away during the write, its images_ went with it, so there is
                // neither an upload to start nor a page to close.
                if (!self)
                    return;
                // The new item's ID: the list shows it and opens it beside the list.
                self->leave(QVariant(self->images_->uploadAfterSaveAnswer(data)));
            },
        .pop = false,
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}
