/*
 * Shows one gift rule as cards of label and value rows. The constructor draws the rule it was
 * handed at once, then load() asks the server for the stored one and, when that arrives, puts it
 * in rule_ and draws the page again. setupContent() builds everything from rule_ and the current
 * theme and language, so rebuild() can throw the scaffold away and call it again for new data, a
 * theme change or a language change alike. The page may close while the request is under way, so
 * the coroutine reaches it through a QPointer.
 */
#include "features/marketing/see_add_gift_page.h"

#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "core/utils/fmt.h"
#include "features/account/account_expense.h"
#include "features/marketing/widgets/mb_gift_rows.h"
#include "features/vip/vip_list_cell.h"
#include "features/vip_recharge/vip_recharge_requests.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// A top-up's gift rule opens this page by name, on the rule's map.
[[maybe_unused]] const bool kSeeAddGiftRoute =
    PageRoutes::add(u"SeeAddGiftPage"_s, [](const JsonMap& rule) { return new SeeAddGiftPage(AddGiftModel(rule)); });

// A label and its value: the value under the label (a description, or a narrow row) or at its end.
class ValueRow : public QWidget
{
public:
    // Both labels take their object names from the row's: seeAddGift.begin gives
    // seeAddGift.begin.label and seeAddGift.begin.value.
    ValueRow(const QString& label, const QString& value, bool description, std::optional<QColor> tone,
             const QString& name)
        : description_(description)
    {
        setObjectName(name);
        const AppTheme& t = AppTheme::of(nullptr);
        label_ = UiText::label(label, t, t.textTheme.bodyLarge, t.scheme.onSurfaceVariant, name + u".label"_s);
        value_ = UiText::label(value, t, t.textTheme.bodyLarge, tone.value_or(t.scheme.onSurface), name + u".value"_s,
                               {.wrap = true, .selectable = true});
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
        grid_->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        // The row has no control of its own, so it takes the Tab focus itself; a keyboard user
        // then reaches it and its accessible name gives label and value in one phrase.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(label + L10n::text(u"："_s, u"："_s, u": "_s) + value);
        // A first arrangement before the row has its real width; resizeEvent() corrects it once
        // the layout has sized the row.
        place();
    }
    QLabel* valueLabel() const { return value_; }
    bool isStacked() const { return stacked_; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        place();
    }

private:
    void place()
    {
        // A description stacks at every width. Other rows stack at 599 wide but not at 600, and at
        // text scale 1.3 (16 × 1.3 = 20.8) but not at 1.25, which gives exactly 20.
        const bool stacked =
            description_ || SeeAddGiftPage::valueUnderLabel(width() > 0 ? width() : 600, UiText::scale());
        // Resizes come in quick succession, so the grid is touched only when the arrangement
        // changes. placed_ lets the first call through: stacked_ starts as false, which would
        // otherwise pass for a side-by-side row already laid out.
        if (placed_ && stacked == stacked_)
            return;
        placed_ = true;
        stacked_ = stacked;
        // Both labels leave the grid before they are added again, so that neither holds its old
        // cell as well as the new one. They stay children of the row meanwhile.
        grid_->removeWidget(label_);
        grid_->removeWidget(value_);
        grid_->addWidget(label_, 0, 0);
        if (stacked) {
            value_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            grid_->addWidget(value_, 1, 0);
        } else {
            value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->addWidget(value_, 0, 1);
        }
    }

    bool description_;
    QLabel* label_ = nullptr;
    QLabel* value_ = nullptr;
    QGridLayout* grid_ = nullptr;
    bool stacked_ = false;
    bool placed_ = false;
};

} // namespace

SeeAddGiftPage::SeeAddGiftPage(AddGiftModel rule, QWidget* parent) : AppPage(parent), rule_(std::move(rule))
{
    setObjectName(u"SeeAddGiftPage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setupContent();
    QPointer<SeeAddGiftPage> self = this;
    // The request runs detached, so the constructor returns with the handed rule already on view.
    launchDetached([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    });
}

// Needs the page's layout to exist and to hold no scaffold: the constructor creates the layout
// first, and rebuild() deletes the old scaffold before calling.
void SeeAddGiftPage::setupContent()
{
    const AppTheme& t = AppTheme::of(nullptr);
    // A theme without semantic colours leaves this empty, and ValueRow then falls back to the
    // ordinary text colour.
    const std::optional<QColor> money =
        t.semanticColors ? std::optional<QColor>(t.semanticColors->money) : std::optional<QColor>();
    const auto section = [](const QString& name, QList<QWidget*> rows) {
        auto* card = new SectionCard({});
        card->setObjectName(name);
        for (QWidget* r : rows)
            card->addChild(r);
        return card;
    };
    QList<QWidget*> sections{
        section(u"seeAddGift.section-info"_s,
                {new ValueRow(L10n::text(u"活动主题"_s, u"活動主題"_s, u"Campaign name"_s), rule_.NAME(), true,
                              std::nullopt, u"seeAddGift.name"_s),
                 new ValueRow(L10n::text(u"活动内容"_s, u"活動內容"_s, u"Campaign details"_s), rule_.REMARK(), true,
                              std::nullopt, u"seeAddGift.remark"_s)}),
        section(u"seeAddGift.section-period"_s,
                {new ValueRow(L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s), vipDateStr(rule_.BEGINDATE()),
                              false, std::nullopt, u"seeAddGift.begin"_s),
                 new ValueRow(L10n::text(u"截止日期"_s, u"截止日期"_s, u"End date"_s), vipDateStr(rule_.ENDDATE()),
                              false, std::nullopt, u"seeAddGift.end"_s)}),
        section(u"seeAddGift.section-value"_s,
                {new ValueRow(L10n::text(u"充值金额"_s, u"充值金額"_s, u"Recharge amount"_s),
                              Fmt::fixed(rule_.raw(u"ADDMONEY"_s), 2), false, money, u"seeAddGift.addMoney"_s),
                 new ValueRow(L10n::text(u"赠送余额"_s, u"贈送餘額"_s, u"Gift balance"_s),
                              Fmt::fixed(rule_.raw(u"MONEY"_s), 2), false, money, u"seeAddGift.money"_s),
                 new ValueRow(L10n::text(u"赠送积分"_s, u"贈送積分"_s, u"Gift points"_s), Fmt::zi(rule_.INTEGRAL()),
                              false, money, u"seeAddGift.integral"_s)}),
    };
    // Lines are shown as the server sent them, quantity 0 too.
    const QList<JsonMap> lines = J::mapList(rule_.raw(u"CalcList"_s));
    // A rule without gift lines gets no fourth card, rather than an empty one.
    if (!lines.isEmpty()) {
        QList<QWidget*> rows;
        // Each row works on its own deep copy of the line, apart from the map held in rule_.
        for (const JsonMap& m : lines)
            rows << new MbGiftDetailRow(std::make_shared<JsonMap>(m.deepCopy()), {.readOnly = true});
        sections << section(u"seeAddGift.section-lines"_s, rows);
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::page, content));
    column->setSpacing(PageLayout::spacingOf(Gap::section, content));
    for (QWidget* s : sections)
        column->addWidget(s);
    // The stretch takes up spare height, so the cards keep their size at the top of a tall window.
    column->addStretch(1);
    NavScaffoldOptions o;
    o.title = L10n::text(u"查看充值好礼"_s, u"查看充值好禮"_s, u"View recharge gift"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    scaffold_ = new NavScaffold(o);
    layout()->addWidget(scaffold_);
}

void SeeAddGiftPage::rebuild()
{
    // Deleting the scaffold takes it out of the page's layout and sets the QPointer to null;
    // setupContent() then fills both again.
    delete scaffold_;
    setupContent();
}

QCoro::Task<void> SeeAddGiftPage::load()
{
    // No identifier, no request: the server would answer with another rule or none.
    const std::optional<QString> billId = AccountExpense::rawStr(rule_, u"BILLID"_s);
    if (!billId)
        co_return;
    // The page may be destroyed during the wait, so members are reached through this pointer, and
    // only after a check.
    QPointer<SeeAddGiftPage> self = this;
    try {
        QCoro::Task<AddGiftModel> call = VipRechargeRequests::giftRule(*billId);
        const AddGiftModel fresh = co_await std::move(call);
        if (!self)
            co_return;
        self->rule_ = fresh;
        self->rebuild();
    } catch (...) {
        // On failure rule_ is left as it was, so the handed rule stays on view under the error
        // message.
        if (self)
            Hud::error(
                errorText(std::current_exception(), L10n::text(u"操作失败"_s, u"操作失敗"_s, u"Operation failed"_s)));
    }
}

bool SeeAddGiftPage::event(QEvent* e)
{
    // The base class handles the event first, so the rebuild comes after its own reaction. The
    // scaffold_ check covers events that arrive before any content is built.
    const bool handled = AppPage::event(e);
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        rebuild();
    return handled;
}
