// Adding, changing and deleting one supplier.

#include "features/stock/suppliers/supplier_edit_pages.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/error_text.h"
#include "features/stock/stock_requests.h"
#include "features/stock/suppliers/supplier_form.h"

#include <QApplication>
#include <QPointer>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Adds a supplier, or changes or deletes an existing one. The shared base page owns the form and
// the save sequence; each concrete page supplies its view, title and buttons through compose,
// which has to run before save or remove can use the bar. Both operations check the ID first, go
// out through RecordWrite::submit and turn a failure into a message. The flags saving_ and
// deleting_ stop a repeated press while a write is under way.
QString unknownError()
{
    return L10n::text(u"操作失败"_s, u"操作失敗"_s, u"The operation failed"_s);
}

// Holds the detail form at most one body column wide, centred, so it stays one column. The form
// scrolls by itself, so it takes the box's height rather than its own as a PageBody would give it.
class CentredBox : public QWidget
{
public:
    explicit CentredBox(QWidget* child)
    {
        // The child alone has a stretch above zero, so it takes the width first. Once it reaches
        // this maximum, the rest is split between the two sides.
        child->setMaximumWidth(AppTheme::of(child).components.bodyWidth);
        PageLayout::row({PageLayout::stretch(0), PageLayout::part(child, 1), PageLayout::stretch(0)}, Gap::none,
                        Inset::none, this);
    }
};

} // namespace

// The concrete page creates the form and hands it over here; as a child of the page it is deleted
// together with it.
SupplierFormPage::SupplierFormPage(StockOtherSupplierForm* form, QWidget* parent) : AppPage(parent), form_(form)
{
    form_->setParent(this);
}

void SupplierFormPage::compose(const QString& title, QWidget* body, BottomButtonBar* bar)
{
    // Kept because save and remove disable buttons on this bar while they are sending.
    bar_ = bar;
    NavScaffoldOptions o;
    o.title = title;
    o.body = body;
    o.bottomBar = bar;
    NavScaffold::mount(this, o);
}

QCoro::Task<void> SupplierFormPage::save()
{
    // A second press while the first is out sends nothing.
    if (saving_)
        co_return;
    // The first problem found in the form ends the save before anything is sent.
    if (const auto message =
            form_->validate(StockOtherSupplierForm::codeMessage(), StockOtherSupplierForm::nameMessage())) {
        Hud::toast(*message);
        co_return;
    }
    if (!hasId()) {
        // Without its ID the server would add a second supplier.
        Hud::message(SupplierInfoPage::missingIdMessage());
        co_return;
    }
    // Taking the focus away ends editing in the current field, and it is done before the form is
    // read below.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QPointer<SupplierFormPage> self = this;
    // The button number is read once, so the button disabled at the start is the one enabled again
    // at the end.
    const int button = saveButton();
    // The form is read once into a copy that both the request record and the send function use, so
    // typing during the wait cannot make them differ.
    const JsonMap params = form_->params(saveId());
    RecordWrite::Request write{
        .code = StockRequests::kSupplierSaveCode,
        .params = params,
        .send = [params] { return StockRequests::sendSupplierRequest(StockRequests::kSupplierSaveCode, params); },
        .busy =
            [this, button](bool on) {
                // The flag and the button change together: the flag turns away further calls of
                // save, the button shows the user that it is busy.
                saving_ = on;
                bar_->setButtonEnabled(button, !on);
            },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        const QString message = errorText(std::current_exception(), unknownError());
        // The page may have closed during the wait; the error is then not shown.
        if (self)
            Hud::message(message);
    }
}

// The base constructor stores the new form in form_ before this body runs, so the view can be
// built on it.
AddSupplierPage::AddSupplierPage(QWidget* parent) : SupplierFormPage(new StockOtherSupplierForm, parent)
{
    setObjectName(u"AddSupplierPage"_s);
    view_ = new StockOtherSupplierFormView(form_);
    compose(L10n::text(u"添加供应商"_s, u"新增供應商"_s, u"Add supplier"_s), view_,
            BottomButtonBar::single(
                L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), [this] { return save(); },
                QColor::fromRgba(BottomButtonBar::kLegacyOrange), true));
}

// The record is copied into the form, not moved, so its values are still complete when id_ is
// taken from them.
SupplierInfoPage::SupplierInfoPage(SupplierModel supplier, QWidget* parent)
    : SupplierFormPage(new StockOtherSupplierForm(supplier), parent),
      id_(StockRequests::supplierIdOf(supplier.values()))
{
    setObjectName(u"SupplierInfoPage"_s);
    view_ = new StockOtherSupplierFormView(form_);
    // Delete is the first action of the pair and save the second; the number given by saveButton()
    // has to match this order.
    compose(L10n::text(u"供应商信息"_s, u"供應商資訊"_s, u"Supplier information"_s), new CentredBox(view_),
            BottomButtonBar::pair([this] { return remove(); }, [this] { return save(); }));
}

QString SupplierInfoPage::missingIdMessage()
{
    // The text names both actions because save and remove share it.
    return L10n::text(u"该记录缺少编号，无法保存或删除。"_s, u"該記錄缺少編號，無法儲存或刪除。"_s,
                      u"This record has no ID, so it cannot be saved or deleted."_s);
}

QCoro::Task<void> SupplierInfoPage::remove()
{
    if (deleting_)
        co_return;
    if (!hasId()) {
        // There would be nothing to name the record by.
        Hud::message(missingIdMessage());
        co_return;
    }
    QPointer<SupplierInfoPage> self = this;
    const QString question = L10n::text(u"您确定要删除此供应商？"_s, u"您確定要刪除此供應商嗎？"_s,
                                        u"Are you sure you want to delete this supplier?"_s);
    const bool confirmed = co_await Dialogs::ask(question, QString(), true);
    // A refusal and a page closed while the question was open both end here, before id_ is read
    // from the page.
    if (!confirmed || !self)
        co_return;
    const JsonMap params = StockRequests::supplierDeleteParams(id_);
    // The automatic pop is off because done leaves the page itself; with both, navigation would go
    // back too far. done holds the guarded pointer, since the answer may arrive after the page has
    // closed.
    RecordWrite::Request write{
        .code = StockRequests::kSupplierDeleteCode,
        .params = params,
        .send = [params] { return StockRequests::sendSupplierRequest(StockRequests::kSupplierDeleteCode, params); },
        .busy = RecordWrite::busyOn(deleting_, bar_),
        // This page and the list beneath it.
        .done =
            [self](const Json&) {
                if (self)
                    AppNavigator::popCount(self);
            },
        .pop = false,
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        const QString message = errorText(std::current_exception(), unknownError());
        if (self)
            Hud::message(message);
    }
}
