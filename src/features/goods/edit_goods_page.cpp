/*
 * Edits or deletes an existing product or service record. The record seeds both the form and the
 * photo controller, and it remains the source of the ID and mode that are sent back. Saving
 * validates the form, writes it, passes the answer to the photo upload and closes the page with
 * true; deleting asks first and then closes this page along with the one beneath. Each action has
 * its own flag against repeated presses, and both check a QPointer after waiting before they touch
 * the page.
 */
#include "features/goods/edit_goods_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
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
#include "core/ui/theme/app_theme.h"
#include "features/goods/goods_images.h"
#include "features/goods/goods_requests.h"
#include "shared/sale/pos_retail_calc.h"

#include <QApplication>
#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

// form_ is read from goods_ after the parameter has been moved into it, so goods_ must stay
// declared before form_ in the class.
EditGoodsPage::EditGoodsPage(GoodsModel goods, QWidget* parent)
    : AppPage(parent), goods_(std::move(goods)), form_(GoodsFormController::fromRecord(goods_))
{
    setObjectName(u"EditGoodsPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kGoodsManagement);
    // Needed before setupContent(), which hands the controller to the upload field. The page is
    // its parent.
    images_ = GoodsImagesController::fromRecord(goods_, this);
    setupContent();
}

bool EditGoodsPage::isGoods() const
{
    return GoodsText::isGoods(goods_);
}

// These nouns are not localised: they go to validate() and showFailure(). The page's visible title
// is put together separately in setupContent().
QString EditGoodsPage::title() const
{
    return isGoods() ? u"商品"_s : u"服务"_s;
}

void EditGoodsPage::setupContent()
{
    const bool goods = isGoods();
    const bool compact = WindowClass::of(this) == WindowClass::compact;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, Gap::none, Gap::loose, this));
    column->setSpacing(PageLayout::spacingOf(Gap::loose, this));

    auto* photoCard = new SectionCard({.title = goods ? L10n::text(u"商品图片"_s, u"商品圖片"_s, u"Product images"_s)
                                                      : L10n::text(u"服务图片"_s, u"服務圖片"_s, u"Service images"_s)});
    photoCard->addChild(new GoodsImageUploadField(images_, goods_.NAME()));
    column->addWidget(photoCard);

    GoodsFormSections::Options o;
    o.form = &form_;
    o.addPage = false;
    o.goods = goods;
    o.serviceNoun = !goods;
    // Only administrators pass this check today: it is outside every trade type's list.
    o.costEditable = Purview::instance().check(PermissionCodes::kGoodsCost);
    o.costText = goods_.str(u"PURPRICETEXT"_s);
    sections_ = new GoodsFormSections(o);
    // Clears the error of the field being typed in and passes the other one back unchanged,
    // because setErrors() replaces both. With both fields flagged, typing a name leaves the code
    // error in place.
    sections_->onEdited = [this](const QString& key) {
        if (key == u"code"_s && !sections_->codeError().isEmpty())
            sections_->setErrors(QString(), sections_->nameError());
        if (key == u"name"_s && !sections_->nameError().isEmpty())
            sections_->setErrors(sections_->codeError(), QString());
    };
    column->addWidget(sections_);
    column->addStretch(1);

    // The order matters: remove() marks button 0 as busy and save() marks button 1.
    bar_ = BottomButtonBar::pair([this] { return remove(); }, [this] { return save(); });
    bar_->setObjectName(u"editGoods.bar"_s);

    const QString N =
        goods ? L10n::text(u"商品"_s, u"商品"_s, u"Product"_s) : L10n::text(u"服务"_s, u"服務"_s, u"Service"_s);
    NavScaffoldOptions s;
    // N is already in the user's language, so each variant adds its own suffix to it; in English a
    // service gives "Service" + " details", shown as "Service details".
    s.title = L10n::text(N + u"信息"_s, N + u"資訊"_s, N + u" details"_s);
    s.body = PageBody::scrolling(
        content, compact ? AppTheme::of(this).components.bodyWidth : AppTheme::of(this).components.wideBodyWidth);
    s.bottomBar = bar_;
    NavScaffold::mount(this, s);
}

void EditGoodsPage::showFailure(const QString& key)
{
    sections_->showFailure(key, title());
}

QCoro::Task<void> EditGoodsPage::save()
{
    if (saving_)
        co_return;
    // Takes the focus off a field of this page first, so that whatever the field does on losing
    // focus has happened before the form is validated and read. Focus outside the page is left
    // alone.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    if (const std::optional<QString> failure = form_.validate(title())) {
        showFailure(*failure);
        co_return;
    }
    // Without an ID the server would store the save as a new item.
    const std::optional<QString> id = GoodsCatalogRequests::recordId(goods_);
    if (!id) {
        Hud::message(GoodsCatalogRequests::missingIdText());
        co_return;
    }
    QPointer<EditGoodsPage> self = this;
    // The mode goes back as the raw value from the record, so an edit cannot turn a product into a
    // service. Unlike the add page, no shop is passed.
    const JsonMap params =
        GoodsCatalogRequests::goodsSaveParams(form_, goods_.raw(u"GOODSMODE"_s), *id, int(images_->subs().size()));
    // Both callbacks below close the page themselves, with true as the result, so the helper's own
    // pop is turned off.
    RecordWrite::Request write{
        .code = GoodsCatalogRequests::kGoodsSaveCode,
        .params = params,
        .purview = PermissionCodes::kGoodsManagement,
        .busy = RecordWrite::busyOn(saving_, bar_, 1),
        .done =
            [self](const Json& data) {
                if (!self)
                    return;
                // Called before the pop because images_ belongs to this page. The returned ID is
                // not needed here, as the record already has one.
                self->images_->uploadAfterSaveAnswer(data);
                // True: the pages beneath show the record again as it is now.
                AppNavigator::pop(self, QVariant(true));
            },
        // The pages beneath read the record again when this one closes.
        .refresh = [self] { AppNavigator::pop(self, QVariant(true)); },
        .pop = false,
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// Deletes the record after a confirmation. The ID is checked before the question, so the user is
// not asked about a delete that could not be sent.
QCoro::Task<void> EditGoodsPage::remove()
{
    if (deleting_)
        co_return;
    const std::optional<QString> id = GoodsCatalogRequests::recordId(goods_);
    if (!id) {
        Hud::message(GoodsCatalogRequests::missingIdText());
        co_return;
    }
    QPointer<EditGoodsPage> self = this;
    const bool goods = isGoods();
    // Lower case in English because the noun stands inside the sentence: "Delete this " +
    // "product" + "?".
    const QString n =
        goods ? L10n::text(u"商品"_s, u"商品"_s, u"product"_s) : L10n::text(u"服务"_s, u"服務"_s, u"service"_s);
    // Held while asking too, so a second press asks nothing.
    deleting_ = true;
    const bool confirmed = co_await Dialogs::ask(
        L10n::text(u"您确定要删除此"_s + n, u"您確定要刪除此"_s + n, u"Delete this "_s + n + u"?"_s));
    // The page can be destroyed while the question is open; deleting_ would then be gone too.
    if (!self)
        co_return;
    if (!confirmed) {
        // Without this release, declining once would make later presses of delete return at the
        // top.
        deleting_ = false;
        co_return;
    }
    JsonMap params;
    params.insert(u"ID"_s, *id);
    RecordWrite::Request write{
        .code = GoodsCatalogRequests::kGoodsDeleteCode,
        .params = params,
        .purview = PermissionCodes::kGoodsManagement,
        .busy = RecordWrite::busyOn(deleting_, bar_, 0),
        // This page and the detail beneath it.
        .done =
            [self](const Json&) {
                // A result is not passed back here, unlike after a save, since the page showing
                // the deleted record closes as well.
                if (self)
                    AppNavigator::popCount(self);
            },
        .pop = false,
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
    // Held from the question on; a write that was not allowed never took it.
    if (self)
        self->deleting_ = false;
}
