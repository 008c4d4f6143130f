// The points records: cards on narrow windows, a table on wide ones, one controller behind both.

#include "features/vip/vip_info_detail_integral_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/fmt.h"
#include "features/account/account_card.h"
#include "features/account/account_tones.h"

#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// Zero takes the red of a gain, which agrees with the "+" that signedChange puts before it; only a
// loss is amber.
QColor pointsChangeColor(const QWidget* w, const Json& points)
{
    return J::integer(points) < 0 ? AccountTones::amber(w) : AccountTones::red(w);
}

// Shared by the table header, the table cell, the card and the spoken label, so a new wording
// reaches all four.
QString previousPrefix()
{
    return L10n::text(u"原有积分:"_s, u"原有積分:"_s, u"Previous points: "_s);
}

} // namespace

// The argument has been moved into the base by the time the body runs, so setupContent has to read
// member_ and not the parameter.
VipInfoDetailIntergralPage::VipInfoDetailIntergralPage(VipInfoModel member, QWidget* parent)
    : VipInfoDetailRecordsPage(std::move(member), AccountRequests::AccountHistory::points, parent)
{
    setObjectName(u"VipInfoDetailIntergralPage"_s);
    setupContent();
}

// QString::number writes the minus of a loss itself, so a sign is added only from zero upwards.
QString VipInfoDetailIntergralPage::signedChange(const Json& points)
{
    const qint64 g = J::integer(points);
    return (g < 0 ? QString() : u"+"_s) + QString::number(g);
}

// Takes the change through signedChange, as the card and the table do, so the spoken sign and
// number match the visible ones.
QString VipInfoDetailIntergralPage::rowSemanticLabel(const VipIntegralMoneyModel& row)
{
    const S& s = L10n::current();
    return spokenHead(row) + u"\n"_s + previousPrefix() + Fmt::zi(row.CURRINTEGRAL())
        + s.pick(u"，金额 "_s, u"，金額 "_s, u", amount "_s) + s.pick(u"积分"_s, u"積分"_s, u"Points "_s)
        + signedChange(row.raw(u"GETINTEGRAL"_s)) + s.pick(u"，操作员 "_s, u"，操作員 "_s, u", operator "_s)
        + row.USERNAME() + s.pick(u"，单号 "_s, u"，單號 "_s, u", bill "_s)
        + s.pick(u"，备注 "_s, u"，備註 "_s, u", remark "_s);
}

// Collects the options first and hands them over in one call to install at the end.
void VipInfoDetailIntergralPage::setupContent()
{
    AccountHistoryBody::Options o;
    o.emptyAfterAnswer = true;
    // The lambda keeps its own copy of the member, so the summary can be built without reaching
    // back to the page.
    o.summary = [member = member_] {
        auto* card = new AccountCard;
        auto* text =
            new AccountLabel(L10n::text(u"积分"_s, u"積分"_s, u"Points "_s) + Fmt::zi(member.raw(u"INTEGRAL"_s)),
                             AccountLabel::titleMedium());
        text->setObjectName(u"vipIntegralSummary"_s);
        card->column()->addWidget(text);
        return static_cast<QWidget*>(card);
    };
    o.card = [this](int index) { return card(index); };
    // Seven headers for the seven texts that cells returns, in the same order; a column moved here
    // must move there too, and in the index given to tintChange.
    o.columns = {
        {L10n::text(u"行号"_s, u"行號"_s, u"Row"_s)},
        {L10n::text(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s)},
        {L10n::text(u"类型"_s, u"類型"_s, u"Type"_s)},
        {L10n::text(u"说明 / 金额"_s, u"說明 / 金額"_s, u"Details / amount"_s)},
        // The change sits under this header, as the server's own reports have it.
        {L10n::text(u"当前积分"_s, u"目前積分"_s, u"Current points"_s)},
        {L10n::text(u"操作员 / 单号"_s, u"操作員 / 單號"_s, u"Operator / bill"_s)},
        {previousPrefix()},
    };
    // Guarded because the lambda may outlive the controller; a vanished list or an index past the
    // loaded rows then yields an empty row.
    QPointer<PagedListController<VipIntegralMoneyModel>> list(list_);
    o.cells = [list](int i) -> QStringList {
        if (!list || i >= list->itemCount())
            return {};
        const VipIntegralMoneyModel row = list->items.at(i);
        return {Fmt::zi(row.RN()),
                row.DATESTR(),
                row.CAPTION() + u"\n"_s + row.CAPTION1(),
                row.SM(),
                signedChange(row.raw(u"GETINTEGRAL"_s)),
                row.USERNAME(),
                previousPrefix() + Fmt::zi(row.CURRINTEGRAL())};
    };
    // Counted from 0, column 4 holds signedChange; the colour is decided by the same field,
    // GETINTEGRAL.
    o.decorate = tintChange(4, u"GETINTEGRAL"_s, pointsChangeColor);
    install(L10n::text(u"会员积分 - "_s, u"會員積分 - "_s, u"Member points - "_s) + member_.NAME(), o);
}

QWidget* VipInfoDetailIntergralPage::card(int index) const
{
    // The index must belong to a loaded row: this path has no range test of its own, unlike the
    // cells.
    const VipIntegralMoneyModel row = list_->items.at(index);
    AccountCard* card = recordCard(index, u"vipIntegralRow-"_s);
    QVBoxLayout* c = card->column();
    c->addWidget(new AccountLabel(previousPrefix() + Fmt::zi(row.CURRINTEGRAL()), AccountLabel::titleSmall(),
                                  [](const QWidget* w) { return UiColors::error(w); }));
    // Kept as the raw value because the colour function needs the number, while the label needs
    // the signed text.
    const Json points = row.raw(u"GETINTEGRAL"_s);
    addChange(c, signedChange(points), points, pointsChangeColor, u"vipIntegralChange"_s);
    c->addWidget(new AccountLabel(L10n::text(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s) + row.USERNAME(),
                                  AccountLabel::bodyMedium()));
    card->setAccessibleName(rowSemanticLabel(row));
    return card;
}
