// The balance records: cards on narrow windows, a table on wide ones, one controller behind both.

#include "features/vip/vip_info_detail_money_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/utils/a11y_format.h"
#include "core/utils/fmt.h"
#include "features/account/account_card.h"
#include "features/account/account_figures.h"
#include "features/account/account_tones.h"
#include "features/reports/widgets/report_tone.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The sign and the colour both ask this one test, so a zero change gets a plus and the red of a
// gain together.
bool gains(const Json& money)
{
    return J::dbl(money) >= 0;
}

QColor moneyChangeColor(const QWidget* w, const Json& money)
{
    return gains(money) ? AccountTones::red(w) : AccountTones::amber(w);
}

// Heads the table column, each balance cell, the card's last line and the spoken text, so they all
// change together.
QString balancePrefix()
{
    return L10n::text(u"当前余额:"_s, u"當前餘額:"_s, u"Current balance: "_s);
}

// A null remark becomes empty text, which lets the table and the spoken label append it without a
// test of their own.
QString remarkOf(const VipIntegralMoneyModel& row)
{
    const Json remark = row.raw(u"BILLREMARK"_s);
    return remark.isNull() ? QString() : J::str(remark);
}

} // namespace

// The member now lives in the base, so setupContent works from member_; the moved parameter must
// not be read here.
VipInfoDetailMoneyPage::VipInfoDetailMoneyPage(VipInfoModel member, QWidget* parent)
    : VipInfoDetailRecordsPage(std::move(member), AccountRequests::AccountHistory::balance, parent)
{
    setObjectName(u"VipInfoDetailMoneyPage"_s);
    setupContent();
}

// The sign is decided on the unformatted value; vipbF2 then writes the figure, and with it the
// minus of a loss.
QString VipInfoDetailMoneyPage::signedChange(const Json& money)
{
    return (gains(money) ? u"+"_s : QString()) + vipbF2(money);
}

// Amounts go through A11yFormat::money instead of vipbF2, so the spoken form may differ from the
// figures on the card. The change is spoken without the added plus.
QString VipInfoDetailMoneyPage::rowSemanticLabel(const VipIntegralMoneyModel& row)
{
    const S& s = L10n::current();
    const QString spokenMoney = A11yFormat::money(row.raw(u"MONEY"_s), s);
    const QString spokenCurrent = A11yFormat::money(row.raw(u"CURRMONEY"_s), s);
    return spokenHead(row) + s.pick(u"，金额 "_s, u"，金額 "_s, u", amount "_s) + spokenMoney + u", "_s
        + balancePrefix() + spokenCurrent + s.pick(u"，操作员 "_s, u"，操作員 "_s, u", operator "_s) + row.USERNAME()
        + s.pick(u"，单号 "_s, u"，單號 "_s, u", bill "_s) + s.pick(u"，备注 "_s, u"，備註 "_s, u", remark "_s)
        + remarkOf(row);
}

void VipInfoDetailMoneyPage::setupContent()
{
    AccountHistoryBody::Options o;
    // Captures a copy of the member, so the summary shows the balance as it was when the page was
    // set up.
    o.summary = [member = member_] {
        auto* card = new AccountCard;
        const QString prefix = L10n::text(u"余额"_s, u"餘額"_s, u"Balance "_s);
        auto* text = new AccountLabel(prefix + vipbF2(member.raw(u"MONEY"_s)), AccountLabel::titleMedium(),
                                      [](const QWidget* w) { return AccountTones::red(w); });
        text->setObjectName(u"vipMoneySummary"_s);
        // The visible text is formatted by vipbF2, so the spoken form has to be set separately.
        text->setAccessibleName(prefix + A11yFormat::money(member.raw(u"MONEY"_s), L10n::current()));
        card->column()->addWidget(text);
        return static_cast<QWidget*>(card);
    };
    o.card = [this](int index) { return card(index); };
    // The order must match the texts returned by cells. The change has no column of its own: it is
    // the second line under details, at index 3.
    o.columns = {
        {L10n::text(u"行号"_s, u"行號"_s, u"Row"_s), 50},
        {L10n::text(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s), 120},
        {L10n::text(u"类型"_s, u"類型"_s, u"Type"_s), 160},
        {L10n::text(u"说明 / 金额"_s, u"說明 / 金額"_s, u"Details / amount"_s), 200},
        {L10n::text(u"操作员 / 单号"_s, u"操作員 / 單號"_s, u"Operator / bill"_s), 120},
        {balancePrefix(), 160},
        {L10n::text(u"备注"_s, u"備註"_s, u"Remark"_s), 180},
    };
    // The type and details cells hold two lines; aligning to the top keeps the one-line cells
    // level with their first line. It has to run after the columns are filled.
    for (PagedTableColumn& c : o.columns)
        c.alignment = Qt::AlignLeft | Qt::AlignTop;
    // The table may still ask for cells when the controller is gone, and the guard then answers
    // with an empty row, as it does for an index past the loaded rows.
    QPointer<PagedListController<VipIntegralMoneyModel>> list(list_);
    o.cells = [list](int i) -> QStringList {
        if (!list || i >= list->itemCount())
            return {};
        const VipIntegralMoneyModel row = list->items.at(i);
        return {Fmt::zi(row.RN()),
                row.DATESTR(),
                row.CAPTION() + u"\n"_s + row.CAPTION1(),
                row.SM() + u"\n"_s + signedChange(row.raw(u"MONEY"_s)),
                row.USERNAME(),
                balancePrefix() + vipbF2(row.CURRMONEY()),
                remarkOf(row)};
    };
    // Index 3 is the details column, whose second line is the change; it must follow that column
    // if the order is altered.
    o.decorate = tintChange(3, u"MONEY"_s, moneyChangeColor);
    install(L10n::text(u"会员余额 - "_s, u"會員餘額 - "_s, u"Member balance - "_s) + member_.NAME(), o);
}

QWidget* VipInfoDetailMoneyPage::card(int index) const
{
    // Expects the index of a loaded row; the range is not tested here.
    const VipIntegralMoneyModel row = list_->items.at(index);
    AccountCard* card = recordCard(index, u"vipMoneyRow-"_s);
    QVBoxLayout* c = card->column();
    const Json money = row.raw(u"MONEY"_s);
    addChange(c, signedChange(money), money, moneyChangeColor, u"vipMoneyChange"_s);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(PageLayout::spacingOf(Gap::section));
    bottom->addWidget(new AccountLabel(L10n::text(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s) + row.USERNAME(),
                                       AccountLabel::bodyMedium()));
    // The stretch of 1 gives the balance the spare width of the line, while the operator keeps the
    // width of its text.
    bottom->addWidget(new AccountLabel(balancePrefix() + vipbF2(row.CURRMONEY()), AccountLabel::bodyMedium()), 1);
    c->addLayout(bottom);
    // The test is for null, not for empty text: an empty remark still adds its gap and label, a
    // null one adds neither.
    if (!row.raw(u"BILLREMARK"_s).isNull()) {
        c->addSpacing(PageLayout::spacingOf(Gap::item));
        auto* remark = new AccountLabel(remarkOf(row), AccountLabel::bodyMedium());
        remark->setObjectName(u"vipMoneyRemark"_s);
        c->addWidget(remark);
    }
    // One name for the whole card, so a screen reader can read the row as a single sentence,
    // remark included.
    card->setAccessibleName(rowSemanticLabel(row));
    return card;
}
