/*
 * Runs the list, add and edit pages of two kinds of gift rule, recharge and registration, from one
 * set of templates. GiftKind holds the names, request codes and texts that differ, and GiftOps
 * ties a rule model to its form, pages, requests and picker; the templates reach the differences
 * through these two. The list opens the add or edit page, the edit page loads the stored rule
 * before it unlocks its form, and both save through RecordWrite with the same code. Flags on the
 * page hold back repeated writes, and a QPointer is tested after an await because the page may
 * have closed.
 */
#include "features/marketing/gift_rule_pages.h"

#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/permission_codes.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "features/account/account_expense.h"
#include "features/marketing/add_add_gift_page.h"
#include "features/marketing/add_reg_gift_page.h"
#include "features/marketing/edit_add_gift_page.h"
#include "features/marketing/edit_reg_gift_page.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/mb_gift_forms.h"
#include "features/marketing/widgets/mb_gift_rows.h"
#include "features/vip_recharge/vip_recharge_requests.h"
#include "shared/widgets/coupon_cards.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

// A text in its three variants, said in the language in force.
struct GiftText
{
    // All three variants are kept and one is chosen at the call, so a GiftKind built once can
    // still follow a later change of language.
    QString zh, zhHant, en;
    QString operator()() const { return L10n::text(zh, zhHant, en); }
};

// What sets the two kinds of rule apart, their form aside: names, requests and texts.
struct GiftKind
{
    // The routes double as object names: the add and edit pages set theirs from here.
    QString listRoute, addRoute, editRoute;
    QString list, add, edit; // the object-name prefixes of the list, add and edit pages
    // Used both to guard the opening of the add and edit pages and as the permission of their
    // writes.
    QString purview;
    // One save code serves new and stored rules; the two differ in the identifier that goes into
    // the parameters.
    QString saveCode, deleteCode;
    GiftText listTitle, addTitle, editTitle, saved, deleted;
    Gap listSides; // the list column's left and right inset
    bool emptyView; // the plain empty view when the list has no rows
    bool leadingTile; // the rule's row leads with its tile
};

const GiftKind& rechargeKind()
{
    // Built at the first call and kept until the program ends. The list page's row callback relies
    // on this, as it holds a reference to the kind. Building it at first use also avoids reading
    // constants of other sources before they are set up.
    static const GiftKind kind{
        .listRoute = u"AddGiftPage"_s,
        .addRoute = u"AddAddGiftPage"_s,
        .editRoute = u"EditAddGiftPage"_s,
        .list = u"addGift"_s,
        .add = u"addAddGift"_s,
        .edit = u"editAddGift"_s,
        .purview = PermissionCodes::kRechargeGifts,
        .saveCode = MarketingRequests::kSaveAddGiftCode,
        .deleteCode = MarketingRequests::kDeleteAddGiftCode,
        .listTitle = {u"充值好礼"_s, u"充值好禮"_s, u"Recharge gifts"_s},
        .addTitle = {u"添加充值好礼"_s, u"新增充值好禮"_s, u"Add recharge gift"_s},
        .editTitle = {u"编辑充值好礼"_s, u"編輯充值好禮"_s, u"Edit recharge gift"_s},
        .saved = {u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s},
        .deleted = {u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s},
        .listSides = Gap::none,
        .emptyView = false,
        .leadingTile = false,
    };
    return kind;
}

// Besides names and texts, this kind differs from the recharge one in the layout of its list: it
// is inset at the sides, shows the empty view and leads its rows with a tile.
const GiftKind& registrationKind()
{
    static const GiftKind kind{
        .listRoute = u"RegGiftPage"_s,
        .addRoute = u"AddRegGiftPage"_s,
        .editRoute = u"EditRegGiftPage"_s,
        .list = u"regGift"_s,
        .add = u"addRegGift"_s,
        .edit = u"editRegGift"_s,
        .purview = PermissionCodes::kRegistrationGifts,
        .saveCode = MarketingRequests::kSaveRegGiftCode,
        .deleteCode = MarketingRequests::kDeleteRegGiftCode,
        .listTitle = {u"注册好礼"_s, u"註冊好禮"_s, u"Registration gifts"_s},
        .addTitle = {u"添加注册好礼"_s, u"新增註冊好禮"_s, u"Add registration gift"_s},
        .editTitle = {u"编辑注册好礼"_s, u"編輯註冊好禮"_s, u"Edit registration gift"_s},
        .saved = {u"保存成功"_s, u"儲存成功"_s, u"Registration gift saved"_s},
        .deleted = {u"删除成功"_s, u"刪除成功"_s, u"Registration gift deleted"_s},
        .listSides = Gap::card,
        .emptyView = true,
        .leadingTile = true,
    };
    return kind;
}

// The parts of a kind that follow its form's type.
template <class Rule> struct GiftOps;

// The templates call both specialisations with the same arguments, so a parameter one kind has no
// use for, such as the last bool of form and add, is still there but unnamed.
template <> struct GiftOps<AddGiftModel>
{
    using Form = MbAddGiftForm;
    using AddPage = AddAddGiftPage;
    using EditPage = EditAddGiftPage;
    static const GiftKind& kind() { return rechargeKind(); }
    static QCoro::Task<PageResult<AddGiftModel>> list(int page, int segment)
    {
        return MarketingRequests::addGiftList(page, segment);
    }
    static Form* form(const QString& prefix, std::function<void()> onAdd, bool)
    {
        return new MbAddGiftForm(prefix, std::move(onAdd));
    }
    static void fill(Form* form, const AddGiftModel& rule) { form->fill(rule); }
    // The recharge text depends on the message alone; the form is taken just to match the
    // registration version.
    static QString checkText(const Form*, const MbCheckError& failed) { return mbAddGiftCheckText(failed.message); }
    static JsonMap params(const Form* form, std::optional<QString> billId)
    {
        return MarketingRequests::addGiftParams(form->value(std::move(billId)));
    }
    // The stored recharge rule comes from VipRechargeRequests, while the list and the save
    // parameters come from MarketingRequests.
    static QCoro::Task<AddGiftModel> load(const QString& billId) { return VipRechargeRequests::giftRule(billId); }
    static QCoro::Task<std::optional<JsonMap>> pick(QWidget* origin) { return mbPickService(origin); }
    static void add(Form* form, const JsonMap& item, bool) { form->addGoods(item); }
};

// The bool passed to form and add must be the same for one page, false for a new rule and true for
// a stored one, because it settles which key the coupons are held under.
template <> struct GiftOps<RegGiftModel>
{
    using Form = MbRegGiftForm;
    using AddPage = AddRegGiftPage;
    using EditPage = EditRegGiftPage;
    static const GiftKind& kind() { return registrationKind(); }
    static QCoro::Task<PageResult<RegGiftModel>> list(int page, int segment)
    {
        return MarketingRequests::regGiftList(page, segment);
    }
    // The coupon card and the key of the coupon's identifier differ between the new and the
    // stored rule.
    static Form* form(const QString& prefix, std::function<void()> onAdd, bool edit)
    {
        // Coupons of a stored rule have their own model and carry their identifier under
        // CONPONBILLID.
        if (edit)
            return new MbRegGiftForm(
                prefix, std::move(onAdd),
                [](const JsonMap& coupon) -> QWidget* { return GiftCouponCard::regGift(RegGiftDetailModel(coupon)); },
                u"CONPONBILLID"_s);
        // On a new rule the coupons stay as the picker returned them, with the identifier under
        // BILLID.
        return new MbRegGiftForm(
            prefix, std::move(onAdd),
            [](const JsonMap& coupon) -> QWidget* { return GiftCouponCard::coupon(CouponModel(coupon)); }, u"BILLID"_s);
    }
    // The coupons lie inside the rule as a raw list, which is turned into maps and passed beside
    // it.
    static void fill(Form* form, const RegGiftModel& rule) { form->fill(rule, J::mapList(rule.raw(u"CouponList"_s))); }
    static QString checkText(const Form* form, const MbCheckError& failed)
    {
        // The form's title is handed along as the text for a failed check may name it.
        return mbRegGiftCheckText(failed, form->text(MbGiftFormBase::Field::title));
    }
    static JsonMap params(const Form* form, std::optional<QString> billId)
    {
        return MarketingRequests::regGiftParams(form->value(std::move(billId)));
    }
    static QCoro::Task<RegGiftModel> load(const QString& billId) { return MarketingRequests::regGift(billId); }
    static QCoro::Task<std::optional<JsonMap>> pick(QWidget* origin) { return mbPickCoupon(origin); }
    static void add(Form* form, const JsonMap& coupon, bool edit)
    {
        // The edit form looks for CONPONBILLID, so a picked coupon is rebuilt there: BILLID 7
        // becomes CONPONBILLID 7. The add form takes the map unchanged.
        form->addCoupon(edit ? EditRegGiftPage::detailFromCoupon(CouponModel(coupon)).values() : coupon);
    }
};

// The form's add row: picks an item, while the page stands.
template <class Page> std::function<void()> addItemLater(Page* page)
{
    // Works for both the add and the edit page, as each has an addItem. The form keeps the
    // returned callback, so it holds a QPointer and tests it at the tap and once more when the
    // coroutine runs.
    QPointer<Page> self = page;
    return [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->addItem();
            });
    };
}

// The page's form in its scrolling body, named "<prefix>.scrollView".
QWidget* giftFormBody(QWidget* form, const QString& prefix)
{
    // The width limit comes from the theme's components, so the add and edit pages of both kinds
    // share it.
    auto* body =
        PageBody::scrolling(column({form}, Gap::section, Inset::page), AppTheme::of(form).components.wideBodyWidth);
    body->setObjectName(prefix + u".scrollView"_s);
    return body;
}

// The form's check; a failure marks its field and says why, as a toast or a message.
template <class Rule> bool giftFormPasses(QWidget* page, typename GiftOps<Rule>::Form* form)
{
    // Ending the current edit first lets a field settle its text before the check. Focus outside
    // the page, for instance in a list beside it, is left alone.
    if (QWidget* focused = QApplication::focusWidget(); focused && page->isAncestorOf(focused))
        focused->clearFocus();
    const std::optional<MbCheckError> failed = form->check();
    if (!failed)
        return true;
    // One text serves two places: it marks the failing field and is shown to the user, as a toast
    // if the check asks for one.
    const QString shown = GiftOps<Rule>::checkText(form, *failed);
    form->showValidationError(*failed, shown);
    failed->toast ? Hud::toast(shown) : Hud::message(shown);
    return false;
}

} // namespace

// ---- the list -----------------------------------------------------------------------------------

template <class Rule> GiftRuleListPage<Rule>::GiftRuleListPage(QWidget* parent) : ManagedListPage<Rule>(parent)
{
    using Ops = GiftOps<Rule>;
    // The kind lives as long as the program, which is why the row callback may hold it by
    // reference after the constructor has returned.
    const GiftKind& kind = Ops::kind();
    QPointer<GiftRuleListPage> self = this;
    // The title is resolved here, in the language in force when the page is made. The fetch
    // callback looks up segment_ at each call, so it follows the segment chosen last, and uses 0
    // if the page is gone.
    this->setup({
        .route = kind.listRoute,
        .title = kind.listTitle(),
        .keyPrefix = kind.list,
        .fetch = [self](int page) { return Ops::list(page, self ? self->segment_ : 0); },
        .row = [&kind](const Rule& rule, int, bool chosen, std::function<void()> tap) -> QWidget* {
            // The helper decides how the two dates are shown; the lambda supplies the localised
            // wording for a range with both ends.
            const QString period =
                mbActivityDateText(rule.BEGINDATE(), rule.ENDDATE(), [](const QString& b, const QString& e) {
                    return L10n::current().p5MarketingBActivityDateRange(b, e);
                });
            auto* row =
                new MbGiftRuleCard(rule.NAME(), rule.REMARK(), period, chosen, kind.leadingTile, std::move(tap));
            // The identifier makes the name distinct for each rule: a recharge rule with BILLID 15
            // is named "addGift.row.15".
            row->setObjectName(kind.list + u".row."_s + rule.BILLID());
            return row;
        },
        .identity = [](const Rule& rule) { return QVariant(rule.BILLID()); },
        .edit = [](const Rule& rule) -> AppPage* { return new typename Ops::EditPage(rule); },
        .add = []() -> AppPage* { return new typename Ops::AddPage; },
        .side = [this](ManagedListSide side) { return this->side(std::move(side)); },
        .choose = ManagedListPage<Rule>::Choose::inPlace,
        .emptyView = kind.emptyView,
        .listName = kind.list + u".list"_s,
        .appearAlwaysReloads = true,
    });
}

// Called by ManagedListPage with the finished list; it adds the segments above it and the add
// action in the title bar.
template <class Rule> QWidget* GiftRuleListPage<Rule>::side(ManagedListSide side)
{
    const GiftKind& kind = GiftOps<Rule>::kind();
    auto* segments = new MbGiftSegments(segment_, [this](int i) { changeSegment(i); });
    segments->setObjectName(kind.list + u".segments"_s);
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    // The sides follow the kind, none for recharge and the card gap for registration; the top gap
    // is the same for both and the bottom has none.
    box->setContentsMargins(inset(kind.listSides, Gap::item, kind.listSides, Gap::none, body));
    box->setSpacing(spacingOf(Gap::item, body));
    box->addWidget(segments);
    // The stretch gives the list the height that is left, while the segments keep their own.
    box->addWidget(side.list, 1);
    auto* add = NavAction::add(side.onAdd);
    add->setObjectName(kind.list + u".add"_s);
    NavScaffoldOptions s;
    s.title = side.title;
    s.body = new PageBody(body, 960);
    s.actions = {add};
    return new NavScaffold(s);
}

template <class Rule> void GiftRuleListPage<Rule>::changeSegment(int index)
{
    // Set before the reload, because fetch reads it. Choosing the segment already shown reloads as
    // well.
    segment_ = index;
    this->reload();
}

// ---- the new rule -------------------------------------------------------------------------------

template <class Rule> GiftRuleAddPage<Rule>::GiftRuleAddPage(QWidget* parent) : AppPage(parent)
{
    using Ops = GiftOps<Rule>;
    const GiftKind& kind = Ops::kind();
    setObjectName(kind.addRoute);
    RecordWrite::guardOpen(this, kind.purview);
    // The false selects the form for a new rule, whose coupons are keyed by BILLID; addItem passes
    // the same value.
    form_ = Ops::form(kind.add + u"."_s, addItemLater(this), false);
    // The period starts at the time clock gives, if one is set, and otherwise at the current time.
    form_->startAt(clock ? clock() : QDateTime::currentDateTime());
    bar_ = BottomButtonBar::single(
        L10n::text(u"确定发布"_s, u"確定發布"_s, u"Publish"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(kind.add + u".publish"_s);
    NavScaffoldOptions o;
    o.title = kind.addTitle();
    o.body = giftFormBody(form_, kind.add);
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

template <class Rule> QCoro::Task<void> GiftRuleAddPage<Rule>::addItem()
{
    QPointer<GiftRuleAddPage> self = this;
    QCoro::Task<std::optional<JsonMap>> picking = GiftOps<Rule>::pick(this);
    const std::optional<JsonMap> item = co_await std::move(picking);
    // Unlike on the edit page there is no loaded_ to wait for, as a new rule has nothing to fetch.
    if (self && item)
        GiftOps<Rule>::add(self->form_, *item, false);
}

template <class Rule> QCoro::Task<void> GiftRuleAddPage<Rule>::save()
{
    // The flag is tested first, so a second tap during a save neither checks the form again nor
    // shows its message.
    if (saving_ || !giftFormPasses<Rule>(this, form_))
        co_return;
    using Ops = GiftOps<Rule>;
    const GiftKind& kind = Ops::kind();
    // The form is read here, before the await, so what is sent is what was just checked. A new
    // rule has no stored identifier to pass.
    const JsonMap params = Ops::params(form_, QString());
    QPointer<GiftRuleAddPage> self = this;
    RecordWrite::Request write{
        .code = kind.saveCode,
        .params = params,
        .purview = kind.purview,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .doneText = L10n::text(u"发布成功"_s, u"發布成功"_s, u"Published successfully"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        // The page may have closed while the write was running, and then the failure is not shown.
        if (self)
            Hud::message(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}

// ---- the stored rule ----------------------------------------------------------------------------

template <class Rule>
GiftRuleEditPage<Rule>::GiftRuleEditPage(Rule rule, QWidget* parent)
    : AppPage(parent), model_(std::move(rule)), billId_(AccountExpense::rawStr(model_, u"BILLID"_s))
{
    using Ops = GiftOps<Rule>;
    // Nearly everything below depends on the kind alone; form and fill are where the model's type
    // matters.
    const GiftKind& kind = Ops::kind();
    setObjectName(kind.editRoute);
    RecordWrite::guardOpen(this, kind.purview);
    // The true makes the form expect coupons of a stored rule, which matches the true that addItem
    // passes on.
    form_ = Ops::form(kind.edit + u"."_s, addItemLater(this), true);
    // The values of the list row are shown at once, so the page is not blank while the full rule
    // is on its way.
    Ops::fill(form_, model_);
    // The row holds no gift lines: nothing is typed over, nor saved, before the rule is in.
    form_->setEditable(false);
    bar_ = BottomButtonBar::pair([this] { return remove(); }, [this] { return save(); });
    bar_->setObjectName(kind.edit + u".actions"_s);
    // Button 0 removes and button 1 saves. Removing is possible from the start if the rule has an
    // identifier; saving becomes possible when load succeeds.
    bar_->setButtonEnabled(0, billId_.has_value());
    bar_->setButtonEnabled(1, false);
    NavScaffoldOptions o;
    o.title = kind.editTitle();
    o.body = giftFormBody(form_, kind.edit);
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
    QPointer<GiftRuleEditPage> self = this;
    launchDetached([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    });
}

template <class Rule> QCoro::Task<void> GiftRuleEditPage<Rule>::load()
{
    // Without an identifier the server would answer with some other rule, or none.
    if (!billId_)
        co_return;
    QPointer<GiftRuleEditPage> self = this;
    try {
        QCoro::Task<Rule> loading = GiftOps<Rule>::load(*billId_);
        const Rule rule = co_await std::move(loading);
        // Nothing of the page may be touched after the await until this test has passed.
        if (!self)
            co_return;
        // The form is filled while still locked and then opened, so typed text cannot be lost to
        // the arriving rule. loaded_ is set once the form holds the stored values, because save
        // and addItem go by it.
        self->model_ = rule;
        GiftOps<Rule>::fill(self->form_, rule);
        self->form_->setEditable(true);
        self->loaded_ = true;
        self->bar_->setButtonEnabled(1, !self->saving_);
    } catch (...) {
        // loaded_ remains false, so the form stays locked and save keeps returning early; remove
        // still works.
        if (self)
            Hud::error(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}

template <class Rule> QCoro::Task<void> GiftRuleEditPage<Rule>::addItem()
{
    QPointer<GiftRuleEditPage> self = this;
    QCoro::Task<std::optional<JsonMap>> picking = GiftOps<Rule>::pick(this);
    const std::optional<JsonMap> item = co_await std::move(picking);
    // Besides a closed page and an empty choice, an item picked too early is dropped: load would
    // refill the form over it.
    if (self && item && self->loaded_)
        GiftOps<Rule>::add(self->form_, *item, true);
}

template <class Rule> QCoro::Task<void> GiftRuleEditPage<Rule>::save()
{
    // giftFormPasses comes last because it has effects of its own: it takes the focus away and
    // shows a message. It runs once the cheaper tests have let the save through.
    if (saving_ || !loaded_ || !billId_ || !giftFormPasses<Rule>(this, form_))
        co_return;
    using Ops = GiftOps<Rule>;
    const GiftKind& kind = Ops::kind();
    // Passing the stored identifier makes this a change to the existing rule, where the add page
    // sends the same code without one.
    const JsonMap params = Ops::params(form_, billId_);
    QPointer<GiftRuleEditPage> self = this;
    RecordWrite::Request write{
        .code = kind.saveCode,
        .params = params,
        .purview = kind.purview,
        .busy =
            [this](bool on) {
                // The flag blocks a second save and the button shows it; the remove button is left
                // as it was.
                saving_ = on;
                bar_->setButtonEnabled(1, !on);
            },
        .doneText = kind.saved(),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        if (self)
            Hud::message(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}

template <class Rule> QCoro::Task<void> GiftRuleEditPage<Rule>::remove()
{
    // The identifier is enough to delete, so a rule that failed to load is not refused here.
    if (deleting_ || !billId_)
        co_return;
    using Ops = GiftOps<Rule>;
    const GiftKind& kind = Ops::kind();
    QPointer<GiftRuleEditPage> self = this;
    // Built before the question is asked. deleting_ is handed over with the bar, so the write's
    // progress is kept apart from saving_.
    RecordWrite::Request write{
        .code = kind.deleteCode,
        .params = MarketingRequests::giftBillParams(*billId_),
        .purview = kind.purview,
        .busy = RecordWrite::busyOn(deleting_, bar_),
        .doneText = kind.deleted(),
    };
    try {
        const QString question =
            L10n::text(u"您是否要删除?"_s, u"您是否要刪除?"_s, u"Are you sure you want to delete?"_s);
        co_await RecordWrite::removeAsked(this, question, std::move(write));
    } catch (...) {
        // Tested because the user may leave while the question or the request is still open.
        if (self)
            Hud::message(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}

// Gives a picked coupon the shape of one in a stored rule, so that the edit form can show and key
// both alike. Fields other than these six are not carried over.
RegGiftDetailModel EditRegGiftPage::detailFromCoupon(const CouponModel& coupon)
{
    JsonMap m;
    m.insert(u"BEGINDATE"_s, coupon.raw(u"BEGINDATE"_s));
    m.insert(u"ENDDATE"_s, coupon.raw(u"ENDDATE"_s));
    // The one field whose name changes; the edit form is built with this key and finds the coupon
    // by it.
    m.insert(u"CONPONBILLID"_s, coupon.raw(u"BILLID"_s));
    m.insert(u"LIMITMONEY"_s, coupon.raw(u"LIMITMONEY"_s));
    m.insert(u"MONEY"_s, coupon.raw(u"MONEY"_s));
    m.insert(u"REMARK"_s, coupon.raw(u"REMARK"_s));
    return RegGiftDetailModel(m);
}

// The template members are defined in this source, so other sources can link against them just for
// the models instantiated here. A further kind of rule needs a GiftOps specialisation and its own
// three lines, for the list, add and edit pages.
template class GiftRuleListPage<AddGiftModel>;
template class GiftRuleListPage<RegGiftModel>;
template class GiftRuleAddPage<AddGiftModel>;
template class GiftRuleAddPage<RegGiftModel>;
template class GiftRuleEditPage<AddGiftModel>;
template class GiftRuleEditPage<RegGiftModel>;
