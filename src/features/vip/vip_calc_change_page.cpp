// The count-card adjustment: the page works on its own copy of the card it was given.

#include "features/vip/vip_calc_change_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_rows.h"
#include "core/utils/fmt.h"
#include "features/account/account_figures.h"
#include "features/account/account_negative_button.h"
#include "features/account/account_requests.h"
#include "features/account/account_service_choice.h"
#include "features/account/account_submit.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {
QString noItemText()
{
    return L10n::text(u"调整项目不能为空。"_s, u"調整項目不能為空。"_s, u"Please select an item to adjust."_s);
}
QString pickText()
{
    return L10n::text(u"请选择服务项目"_s, u"請選擇服務項目"_s, u"Select a service item"_s);
}
} // namespace

// The order counts: setupContent() creates the rows, so priceField_ can be filled only after it,
// and redraw() comes last because it writes service_ and date_ into those rows.
VipCalcChanagePage::VipCalcChanagePage(VipInfoModel member, std::optional<VipInfoServiceModel> card, QWidget* parent)
    : VipAccountChanagePage(std::move(member), u"vipCalc"_s, parent)
{
    setObjectName(u"VipCalcChanagePage"_s);
    // The deep copy keeps what happens to the record here away from the caller's card. Without a
    // card the model starts empty, so hasGoods() is false until an item is chosen.
    service_ = card ? VipInfoServiceModel(card->values().deepCopy()) : VipInfoServiceModel();
    if (card)
        date_ = vipbCardDate(service_.INVALIDDATE_DATE());
    setupContent();
    if (card)
        priceField_->setText(vipbF2(service_.CALCPRICE()));
    redraw();
}

// The presence of GOODSID tells a chosen item from the empty record: redraw() leaves the item rows
// blank without it and confirm() refuses to send.
bool VipCalcChanagePage::hasGoods() const
{
    return service_.has(u"GOODSID"_s);
}

// Creates all rows first and only then takes out the two price rows when the company setting
// ISCALCCOUNTPRICE is off, so redraw() and confirm() can use every field pointer whatever the
// setting.
void VipCalcChanagePage::setupContent()
{
    const bool calcPrice = Session::instance().loginModelOrEmpty().CompanyConfig().ISCALCCOUNTPRICE();
    const QString priceLabel = L10n::text(u"计次单价"_s, u"計次單價"_s, u"Price per use"_s);
    QList<QWidget*> card = cardRows(priceLabel);
    QWidget* priceRow = nullptr;
    QList<QWidget*> adjust = adjustRows(priceLabel, &priceRow);
    // Hidden, the price field still holds what goes out as "Price".
    if (!calcPrice) {
        // This takes the row out of the list only; the widget still exists without a parent until
        // it is handed to the column below.
        card.removeOne(price_);
        adjust.removeOne(priceRow);
    }
    afterUses_ =
        new FormTextRow(L10n::text(u"调后剩余次数"_s, u"調整後剩餘次數"_s, u"Remaining uses after adjustment"_s), {});
    afterUses_->setObjectName(u"vipCalcAfterUses"_s);
    afterDate_ =
        new FormTextRow(L10n::text(u"调后有效期限"_s, u"調整後有效期限"_s, u"Validity after adjustment"_s), {});
    afterDate_->setObjectName(u"vipCalcAfterDate"_s);

    QWidget* column =
        PageLayout::column({new FormSection(card), new FormSection(adjust), new FormSection({afterUses_, afterDate_}),
                            new FormSection({smsRow()}), PageLayout::stretch()},
                           Gap::snug);
    if (!calcPrice) {
        // Rows left out of their sections stay with the page, so their values live on.
        price_->setParent(column);
        priceRow->setParent(column);
        // Showing a parent also shows the children that were not hidden explicitly, so without
        // these calls both rows would appear in the column outside any layout.
        price_->hide();
        priceRow->hide();
    }

    install(L10n::text(u"计次卡调整"_s, u"計次卡調整"_s, u"Count-based card adjustment"_s), column, confirmBar());
}

// The card as it stands: the item, its uses and its price per use.
QList<QWidget*> VipCalcChanagePage::cardRows(const QString& priceLabel)
{
    item_ = new FormSelectRow(L10n::text(u"调整项目"_s, u"調整項目"_s, u"Item to adjust"_s), {},
                              {.placeholder = pickText(), .onTap = [this] { chooseItem(); }});
    item_->setObjectName(u"vipCalcItem"_s);
    item_->setFocusPolicy(Qt::StrongFocus);
    current_ = new FormTextRow(L10n::text(u"原有次数"_s, u"原有次數"_s, u"Current uses"_s), {});
    current_->setObjectName(u"vipCalcCurrent"_s);
    price_ = new FormTextRow(priceLabel, {}, FormTextStyles::amount());
    price_->setObjectName(u"vipCalcPrice"_s);
    return {item_, current_, price_};
}

// What the cashier changes: the uses, the validity, the price per use and the remark.
QList<QWidget*> VipCalcChanagePage::adjustRows(const QString& priceLabel, QWidget** priceRowOut)
{
    // The callback reads uses_, which is assigned further down; that works because it runs on a
    // tap, after the row exists. It redraws itself since setting the text from code neither leaves
    // the field nor presses Return.
    auto* negative = new VipbNegativeButton([this] {
        uses_->setText(vipbNegateText(uses_->text()));
        redraw();
    });
    auto* usesRow = new FormInputRow(L10n::text(u"调整次数"_s, u"調整次數"_s, u"Uses to adjust"_s),
                                     {.hint = L10n::text(u"请输入调整次数"_s, u"請輸入調整次數"_s, u"Number of uses"_s),
                                      .keyboardType = KeyboardType::decimal,
                                      .trailing = negative,
                                      // Uses are counted whole: a fraction typed stays as typed and
                                      // counts by its whole part, as the remaining uses show.
                                      .numberRule = NumberRule{9, 6, true}});
    uses_ = usesRow->field();
    uses_->setObjectName(u"vipCalcUses"_s);
    // The remaining uses are worked out when the field loses focus or Return is pressed, not at
    // each keystroke, so a half-typed number does not flicker through the result row.
    commitOnFocusOut(uses_->lineEdit(), [this] { redraw(); });
    connect(uses_->lineEdit(), &QLineEdit::returnPressed, this, [this] { redraw(); });
    dateRow_ = new FormSelectRow(L10n::text(u"调整期限"_s, u"調整期限"_s, u"Validity period adjustment"_s), {},
                                 {.onTap = [this] { chooseDate(); }});
    dateRow_->setObjectName(u"vipCalcDate"_s);
    auto* priceRow =
        new FormInputRow(priceLabel,
                         {.hint = L10n::text(u"请输入计次单价"_s, u"請輸入計次單價"_s, u"Enter a price per use"_s),
                          .keyboardType = KeyboardType::decimal,
                          .numberRule = NumberInput::money()});
    priceField_ = priceRow->field();
    priceField_->setObjectName(u"vipCalcPriceField"_s);
    *priceRowOut = priceRow;
    return {usesRow, dateRow_, priceRow, remarkLineRow()};
}

// Copies the state into the display rows and never writes to the input fields, so it can run at
// any time without losing typed text. The price row shows the card's own price, not the one being
// typed.
void VipCalcChanagePage::redraw()
{
    const bool goods = hasGoods();
    item_->setValue(goods ? service_.GOODSNAME() : QString());
    current_->setValue(goods ? J::str(service_.raw(u"CALCCOUNT"_s)) : QString());
    price_->setValue(u"¥"_s + vipbF2(service_.CALCPRICE()));
    // date_ is the new end of validity itself, not a number of days to add, so the choice row and
    // the result row show the same day. Both are blank while no date is set.
    const QString day = date_ ? Fmt::dateToDateStr(*date_) : QString();
    dateRow_->setValue(day);
    afterUses_->setValue(goods ? vipbAfterIntegral(service_.raw(u"CALCCOUNT"_s), uses_->text()) : QString());
    afterDate_->setValue(day);
}

void VipCalcChanagePage::chooseItem()
{
    pickService([this](const GoodsModel& goods) {
        // The choice is made from the member's cards and the current record, so it has to be
        // worked out before service_ is replaced below.
        const VipbCalcChoice choice =
            vipbChooseCalcService(member_.calcServicList(), service_, goods, QDateTime::currentDateTime());
        // The count was typed for the previous item and must not carry over to the new one.
        uses_->setText({});
        service_ = choice.record;
        date_ = choice.date;
        item_->setErrorText({});
        // A choice without a price leaves the price field as it is, including anything typed
        // there.
        if (choice.price)
            priceField_->setText(*choice.price);
        redraw();
    });
}

// The picker opens with the current date_, and only its callback changes it, so date_ keeps its
// value until a day is handed back.
void VipCalcChanagePage::chooseDate()
{
    pickDate(date_, [this](const QDateTime& day) {
        date_ = day;
        redraw();
    });
}

QCoro::Task<void> VipCalcChanagePage::confirm()
{
    // While a save is running, another confirm ends here and sends nothing.
    if (saving())
        co_return;
    if (!hasGoods()) {
        refuse(item_, noItemText());
        co_return;
    }
    // The amounts are read from the fields at this moment, not from the rows redraw() last filled.
    // The price field is read even when its row is hidden, and date_ may still be unset.
    const JsonMap params = AccountRequests::calcChangeParams(member_, service_, J::integer(Json(uses_->text())),
                                                             change(), date_, J::dbl(Json(priceField_->text())));
    // service_ travels along as the page's result, which is the model the opener receives after a
    // successful change.
    QCoro::Task<void> sending = submit(AccountRequests::kCalcChangeCode, params, AccountSubmit::adjustedNotice(),
                                       QVariant::fromValue(service_));
    co_await std::move(sending);
}
