/*
 * Shows a filter page with two dates, the shared shop choice and one text field for each given
 * input, and hands the result to a callback. Date picks stay in this page's members until confirm
 * passes them on, while a shop pick is written to the session at once. The rows and the button
 * start their work through a guarded pointer, because the pickers are awaited and the page may be
 * gone when they return.
 */
#include "features/reports/widgets/reports_a_filter_body.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/date_pickers.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_text.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/common/filter_date_shop_page.h"
#include "features/settings/choose_shop_info_page.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ReportsAFilterBody::ReportsAFilterBody(QDateTime begin, QDateTime end, QList<ReportsAFilterInput> inputs, OnOk onOk,
                                       QWidget* parent)
    : AppPage(parent), beginDate_(std::move(begin)), endDate_(std::move(end)), inputs_(std::move(inputs)),
      onOk_(std::move(onOk))
{
    setObjectName(u"ReportsAFilterBody"_s);
    // Read before the rows are built, since the shop row takes its first value from the names
    // gathered here.
    readShops();
    setupContent();
}

void ReportsAFilterBody::readShops()
{
    // The shops every date-and-shop filter shares; the signed-in shop when none is chosen yet.
    const QList<ShopModel> shops = FilterDateShopPage::ensureChooseShops();
    chosenShopIds_ = FilterDateShopPage::shopIdsOf(shops);
    QStringList names;
    for (const ShopModel& shop : shops)
        names << shop.NAME();
    chosenShopNames_ = names.join(u',');
    // The first call comes from the constructor, before the row exists; later calls refresh it.
    if (shopRow_)
        shopRow_->setValue(chosenShopNames_);
}

void ReportsAFilterBody::setupContent()
{
    QPointer<ReportsAFilterBody> self = this;
    const S& s = L10n::current();
    // Wraps a page action as a tap handler. The page is checked at the tap and again when the
    // detached task starts, so the action is never begun on a deleted page.
    auto tapped = [self](std::function<QCoro::Task<void>(ReportsAFilterBody*)> action) {
        return [self, action] {
            if (self)
                launchDetached([self, action]() -> QCoro::Task<void> {
                    if (self)
                        co_await action(self);
                });
        };
    };
    beginRow_ = new FormSelectRow(s.pick(u"起始日期"_s, u"起始日期"_s, u"Start date"_s), Fmt::displayDate(beginDate_, s),
                                  {.onTap = tapped([](ReportsAFilterBody* b) { return b->pickDate(true); })});
    beginRow_->setObjectName(u"reportsAFilterBegin"_s);
    endRow_ = new FormSelectRow(s.pick(u"截止日期"_s, u"截止日期"_s, u"End date"_s), Fmt::displayDate(endDate_, s),
                                {.onTap = tapped([](ReportsAFilterBody* b) { return b->pickDate(false); })});
    endRow_->setObjectName(u"reportsAFilterEnd"_s);
    shopRow_ = new FormSelectRow(s.pick(u"选择店铺"_s, u"選擇店鋪"_s, u"Select shops"_s), chosenShopNames_,
                                 {.onTap = tapped([](ReportsAFilterBody* b) { return b->pickShops(); })});
    shopRow_->setObjectName(u"reportsAFilterShops"_s);

    QList<QWidget*> rows = {beginRow_, endRow_, shopRow_};
    const AppTheme& t = AppTheme::of(this);
    for (const ReportsAFilterInput& input : inputs_) {
        auto* row = new QWidget;
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(8);
        auto* title = new QLabel(input.title);
        UiText::apply(title, t, t.textTheme.titleMedium, t.scheme.onSurface);
        column->addWidget(title);
        // Submitting from the keyboard takes the same path as the confirm button, whichever field
        // has the focus.
        auto* field = new AppTextField({.hint = input.hint,
                                        .onSubmitted = [self](const QString&) {
                                            if (self)
                                                self->confirm();
                                        },
                                        .textInputAction = InputAction::search,
                                        .semanticLabel = input.title});
        field->setObjectName(u"reportsAFilterInput"_s);
        // Kept in the order of inputs_, which is the order in which confirm hands over the texts.
        fields_ << field;
        column->addWidget(field);
        rows << row;
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 12);
    column->addWidget(new FormSection(rows));
    column->addStretch(1);

    auto* bar = BottomButtonBar::single(
        s.pick(u"确定"_s, u"確定"_s, u"Confirm"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                self->confirm();
            // Nothing is awaited here, but this makes the lambda a coroutine, as its return type
            // requires.
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(u"reportsAFilterConfirm"_s);
    NavScaffoldOptions o;
    o.title = s.pick(u"选择其它"_s, u"選擇其他"_s, u"Other filters"_s);
    o.body = PageBody::scrolling(content, 720);
    o.bottomBar = bar;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

QCoro::Task<void> ReportsAFilterBody::pickDate(bool begin)
{
    // Taken before the wait: afterwards only this pointer can tell whether the members may still
    // be touched.
    QPointer<ReportsAFilterBody> self = this;
    const std::optional<QDateTime> picked = co_await showDateSheet(this, begin ? beginDate_ : endDate_);
    // A sheet closed without a choice leaves both the date and its row as they were.
    if (!self || !picked)
        co_return;
    (begin ? beginDate_ : endDate_) = *picked;
    (begin ? beginRow_ : endRow_)->setValue(Fmt::displayDate(*picked, L10n::current()));
}

QCoro::Task<void> ReportsAFilterBody::pickShops()
{
    QPointer<ReportsAFilterBody> self = this;
    // The picker opens with the session's present choice.
    auto* picker = new ChooseShopInfoPage(Session::instance().chosenShops(), true);
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    // An invalid result means nothing was chosen, so the session keeps its shops.
    if (!self || !picked.isValid())
        co_return;
    // The choice holds for every later filter, confirmed or not.
    Session::instance().setChosenShops(picked.value<QList<ShopModel>>());
    // Brings the ids, the names and the row up to date together, so confirm does not pass on ids
    // that differ from the names on show.
    self->readShops();
}

void ReportsAFilterBody::confirm()
{
    // One text for each input, as typed and without trimming; a field left blank still gives an
    // empty entry, so positions keep matching the inputs.
    QStringList texts;
    for (AppTextField* field : fields_)
        texts << field->text();
    // Nothing here closes the page; what follows a confirm is up to the callback, and without one
    // the press has no effect.
    if (onOk_)
        onOk_(beginDate_, endDate_, chosenShopIds_, texts);
}
