/*
 * Builds a filter form from two date rows, a shop row and one text field per requested input, then
 * gathers their values for a callback. The constructor reads the chosen shops before it builds the
 * rows, because the shop row takes its first text from them. Tapping a row starts a coroutine that
 * waits for a picker and then refreshes that row, provided the page still exists. Submitting a
 * field and the frame's confirm action both end in confirm().
 */
#include "features/reports/widgets/report_filter_body.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/fmt.h"
#include "features/common/filter_page_kit.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

ReportsAFilterBody::ReportsAFilterBody(QDateTime begin, QDateTime end, QList<ReportsAFilterInput> inputs, OnOk onOk,
                                       QWidget* parent)
    : AppPage(parent), beginDate_(std::move(begin)), endDate_(std::move(end)), inputs_(std::move(inputs)),
      onOk_(std::move(onOk))
{
    setObjectName(u"ReportsAFilterBody"_s);
    readShops();
    setupContent();
}

// Runs twice over: from the constructor, when shopRow_ is still null and only the members are
// filled, and after a shop pick, when the existing row must also show the new text.
void ReportsAFilterBody::readShops()
{
    const FilterPageKit::Shops shops = FilterPageKit::chosenShops();
    chosenShopIds_ = shops.ids;
    chosenShopNames_ = shops.names;
    chosenShopShown_ = shops.shown;
    if (shopRow_)
        shopRow_->setValue(chosenShopShown_);
}

void ReportsAFilterBody::setupContent()
{
    QPointer<ReportsAFilterBody> self = this;
    const S& s = L10n::current();
    beginRow_ =
        new FormSelectRow(s.pick(u"起始日期"_s, u"起始日期"_s, u"Start date"_s), Fmt::displayDate(beginDate_, s),
                          {.onTap = FilterPageKit::tapStarts(this, [this] { return pickDate(true); })});
    beginRow_->setObjectName(u"reportsAFilterBegin"_s);
    endRow_ = new FormSelectRow(s.pick(u"截止日期"_s, u"截止日期"_s, u"End date"_s), Fmt::displayDate(endDate_, s),
                                {.onTap = FilterPageKit::tapStarts(this, [this] { return pickDate(false); })});
    endRow_->setObjectName(u"reportsAFilterEnd"_s);
    shopRow_ = new FormSelectRow(s.pick(u"选择店铺"_s, u"選擇店鋪"_s, u"Select shops"_s), chosenShopShown_,
                                 {.onTap = FilterPageKit::tapStarts(this, [this] { return pickShops(); })});
    shopRow_->setObjectName(u"reportsAFilterShops"_s);

    QList<QWidget*> rows = {beginRow_, endRow_, shopRow_};
    const AppTheme& t = AppTheme::of(this);
    // Each input gets its title above its own field; with no inputs the section holds just the two
    // date rows and the shop row.
    for (const ReportsAFilterInput& input : inputs_) {
        auto* row = new QWidget;
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(PageLayout::marginsOf(Inset::page, this));
        column->setSpacing(PageLayout::spacingOf(Gap::item, this));
        auto* title = new QLabel(input.title);
        UiText::apply(title, t, t.textTheme.titleMedium, t.scheme.onSurface);
        column->addWidget(title);
        // Submitting from the keyboard confirms the whole filter, not just this field. The handler
        // holds a QPointer, so a submit that arrives after the page is gone does nothing.
        auto* field = new AppTextField({.hint = input.hint,
                                        .onSubmitted =
                                            [self](const QString&) {
                                                if (self)
                                                    self->confirm();
                                            },
                                        .textInputAction = InputAction::search,
                                        .semanticLabel = input.title});
        field->setObjectName(u"reportsAFilterInput"_s);
        // Kept in the order of inputs_, which confirm() relies on: the text at index i answers the
        // input at index i.
        fields_ << field;
        column->addWidget(field);
        rows << row;
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, this));
    column->addWidget(new FormSection(rows));
    // The stretch takes the spare height, so the section stays at the top.
    column->addStretch(1);

    FilterPageKit::frame(
        this, content, [this] { confirm(); }, u"reportsAFilterConfirm"_s);
}

QCoro::Task<void> ReportsAFilterBody::pickDate(bool begin)
{
    QPointer<ReportsAFilterBody> self = this;
    QCoro::Task<std::optional<QDateTime>> asking = pickRangeEnd(this, begin, beginDate_, endDate_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    // The page may be destroyed while the picker is open, so self is tested before any member is
    // touched. A cancelled pick gives no value and leaves the row as it was.
    if (self && picked)
        (begin ? beginRow_ : endRow_)->setValue(Fmt::displayDate(*picked, L10n::current()));
}

QCoro::Task<void> ReportsAFilterBody::pickShops()
{
    QPointer<ReportsAFilterBody> self = this;
    // The order of the operands matters: self is tested after the wait, when the page may already
    // be gone.
    if (co_await FilterPageKit::pickShops(this) && self)
        readShops();
}

// Texts are passed untrimmed, and an empty field still adds an empty string, so positions keep
// matching the inputs. Without a callback nothing happens.
void ReportsAFilterBody::confirm()
{
    QStringList texts;
    for (AppTextField* field : fields_)
        texts << field->text();
    if (onOk_)
        onOk_(beginDate_, endDate_, chosenShopIds_, texts);
}
