// Every amount and count field of the product shows what it sends: each page is built, its number
// fields are found by walking its widgets, and each takes the same typed keys and refused paste.

#include "core/ui/form/form_controls.h"
#include "core/ui/form/number_input.h"
#include "features/account/account_book_forms.h"
#include "features/commission/saler_commission_page.h"
#include "features/expense/add_shop_money_out_page.h"
#include "features/goods/add_goods_page.h"
#include "features/goods/edit_goods_page.h"
#include "features/goods/goods_stock_move_page.h"
#include "features/goods/goods_type_page.h"
#include "features/goods/tag_goods_page.h"
#include "features/marketing/add_add_gift_page.h"
#include "features/marketing/add_coupon_page.h"
#include "features/marketing/add_direct_coupon_page.h"
#include "features/marketing/add_reg_gift_page.h"
#include "features/marketing/discount_activity_forms.h"
#include "features/marketing/discount_goods_forms.h"
#include "features/pos/goods_modify_page.h"
#include "features/service/add_book_page.h"
#include "features/service/service_fixture.h"
#include "features/settings/add_calc_count_set_page.h"
#include "features/settings/config_set_page.h"
#include "features/settings/discount_type_page.h"
#include "features/stock/purchase/pur_bill_editor.h"
#include "features/stock/purchase/pur_goods_editor.h"
#include "features/stock/stock_check_goods_page.h"
#include "features/stock/stock_transfer_goods_page.h"
#include "features/vip/add_vip_page.h"
#include "features/vip/vip_calc_change_page.h"
#include "features/vip/vip_integral_change_page.h"
#include "features/vip/vip_money_change_page.h"
#include "features/vip/vip_owe_money_page.h"
#include "features/vip_recharge/vip_add_count_page.h"
#include "features/vip_recharge/vip_add_money_page.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <functional>
#include <iostream>

using namespace Qt::StringLiterals;

namespace {

struct PageCase
{
    const char* name;
    std::function<AppPage*()> make;
};

VipInfoModel member()
{
    return VipInfoModel(JsonMap{
        {u"ID"_s, u"V1"_s}, {u"NAME"_s, u"王芳"_s}, {u"MONEY"_s, 100}, {u"INTEGRAL"_s, 50}, {u"OWEMONEY"_s, 20}});
}

GoodsModel goods()
{
    return GoodsModel(JsonMap{{u"ID"_s, u"G1"_s},
                              {u"NAME"_s, u"矿泉水"_s},
                              {u"PRICE"_s, 3.5},
                              {u"PURPRICE"_s, 2},
                              {u"SALEQTY"_s, 1},
                              {u"STOCKQTY"_s, 15}});
}

const PageCase kPages[] = {
    {"AddCouponPage", [] { return static_cast<AppPage*>(new AddCouponPage); }},
    {"AddDirectCouponPage", [] { return static_cast<AppPage*>(new AddDirectCouponPage({member()})); }},
    {"AddAddGiftPage", [] { return static_cast<AppPage*>(new AddAddGiftPage); }},
    {"AddRegGiftPage", [] { return static_cast<AppPage*>(new AddRegGiftPage); }},
    {"AddDiscountActivityPage", [] { return static_cast<AppPage*>(new AddDiscountActivityPage); }},
    {"AddDiscountGoodsPage", [] { return static_cast<AppPage*>(new AddDiscountGoodsPage); }},
    {"AddGoodsPage", [] { return static_cast<AppPage*>(new AddGoodsPage); }},
    {"EditGoodsPage", [] { return static_cast<AppPage*>(new EditGoodsPage(goods())); }},
    {"GoodsInStockPage", [] { return static_cast<AppPage*>(new GoodsInStockPage(goods())); }},
    {"GoodsOutStockPage", [] { return static_cast<AppPage*>(new GoodsOutStockPage(goods())); }},
    {"AddGoodsTypePage", [] { return static_cast<AppPage*>(new AddGoodsTypePage); }},
    {"TagGoodsPage", [] { return static_cast<AppPage*>(new TagGoodsPage); }},
    {"GoodsModifyPage", [] { return static_cast<AppPage*>(new GoodsModifyPage(goods())); }},
    {"SalerCommissionPage", [] { return static_cast<AppPage*>(new SalerCommissionPage(100, 10)); }},
    {"FirstAccountPage", [] { return static_cast<AppPage*>(new FirstAccountPage); }},
    {"MoveAccountPage", [] { return static_cast<AppPage*>(new MoveAccountPage); }},
    {"AddShopMoneyOutPage", [] { return static_cast<AppPage*>(new AddShopMoneyOutPage); }},
    {"AddBookPage", [] { return static_cast<AppPage*>(new AddBookPage); }},
    {"AddAddCalcCountSetPage", [] { return static_cast<AppPage*>(new AddAddCalcCountSetPage); }},
    {"ConfigSetPage", [] { return static_cast<AppPage*>(new ConfigSetPage); }},
    {"AddDiscountTypePage", [] { return static_cast<AppPage*>(new AddDiscountTypePage); }},
    {"AddPurInStockPage", [] { return static_cast<AppPage*>(new AddPurInStockPage); }},
    {"AddPurOutStockPage", [] { return static_cast<AppPage*>(new AddPurOutStockPage); }},
    {"PurInGoodsPage", [] { return static_cast<AppPage*>(new PurInGoodsPage(goods())); }},
    {"PurOutGoodsPage", [] { return static_cast<AppPage*>(new PurOutGoodsPage(goods())); }},
    {"CheckStockGoodsPage", [] { return static_cast<AppPage*>(new CheckStockGoodsPage(goods())); }},
    {"TransferGoodsPage", [] { return static_cast<AppPage*>(new TransferGoodsPage(goods())); }},
    {"AddVipPage", [] { return static_cast<AppPage*>(new AddVipPage); }},
    {"VipCalcChanagePage", [] { return static_cast<AppPage*>(new VipCalcChanagePage(member(), std::nullopt)); }},
    {"VipIntegralChanagePage", [] { return static_cast<AppPage*>(new VipIntegralChanagePage(member())); }},
    {"VipMoneyChanagePage", [] { return static_cast<AppPage*>(new VipMoneyChanagePage(member())); }},
    {"VipOweMoneyPage", [] { return static_cast<AppPage*>(new VipOweMoneyPage(member())); }},
    {"VipAddCountPage", [] { return static_cast<AppPage*>(new VipAddCountPage(member())); }},
    {"VipAddMoneyPage", [] { return static_cast<AppPage*>(new VipAddMoneyPage(member())); }},
};

// What a cashier types: each key is a digit, a point or a minus, so none may be dropped.
const QString kTyped[] = {u"1.235"_s, u"-5"_s, u"0.005"_s, u"12345678901234567890"_s, u"7"_s};

// A number field as the walk meets it: the kit's field or a bare line edit kept by the number rule.
struct NumberField
{
    QString where;
    QLineEdit* edit = nullptr;
    AppTextField* field = nullptr; // none for a bare line edit
    NumberRule rule;

    // Why the shown text cannot be sent, as the field says it; empty when it says nothing.
    QString said() const
    {
        if (field)
            return field->errorLabel()->isVisible() ? field->errorLabel()->text() : QString();
        return edit->toolTip();
    }
};

QList<NumberField> numberFieldsOf(QWidget* page, const QString& name)
{
    QList<NumberField> found;
    for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(page) || !edit->isEnabled() || edit->isReadOnly())
            continue;
        AppTextField* owner = nullptr;
        for (QWidget* w = edit->parentWidget(); w && w != page; w = w->parentWidget())
            if ((owner = qobject_cast<AppTextField*>(w)))
                break;
        std::optional<NumberRule> rule = owner ? owner->numberRule() : std::nullopt;
        if (!rule)
            if (auto* v = qobject_cast<const NumberInputValidator*>(edit->validator()))
                rule = v->rule();
        if (!rule)
            continue;
        const QString id =
            edit->objectName() == u"appTextFieldEditor"_s && owner ? owner->objectName() : edit->objectName();
        found.append({name + u" / "_s + id, edit, owner, *rule});
    }
    return found;
}

class NumberFieldsWalkTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        // The forms that write close at once for a user without their permission.
        grantEveryPermission();
        openWindow(QSize(1300, 900));
    }
};

} // namespace

TEST_F(NumberFieldsWalkTest, EveryNumberFieldShowsWhatItSendsAndRefusesAPasteWhole)
{
    int fields = 0;
    int checks = 0;
    QStringList wrong;
    for (const PageCase& p : kPages) {
        SCOPED_TRACE(p.name);
        AppPage* page = push(p.make());
        const QList<NumberField> found = numberFieldsOf(page, QString::fromUtf8(p.name));
        fields += int(found.size());
        for (const NumberField& f : found) {
            for (const QString& typed : kTyped) {
                ++checks;
                // Focused first, as a user would: leaving the field before may fill in the others.
                f.edit->setFocus();
                f.edit->setText(QString());
                QTest::keyClicks(f.edit, typed);
                const QString shown = f.edit->text();
                const std::optional<Decimal> sent = NumberInput::value(f.rule, shown);
                // Shown = sent: the text typed is the text kept, and either it is the number the
                // page reads or the field says why it cannot be sent.
                const bool kept = shown == typed;
                const bool honest = sent ? *sent == *Decimal::parse(shown) : !f.said().isEmpty();
                if (!kept || !honest)
                    wrong << u"%1: typed %2, shows %3, says \"%4\""_s.arg(f.where, typed, shown, f.said());
            }
            // A refused paste leaves the text as it was and says why.
            ++checks;
            f.edit->setText(u"7"_s);
            QApplication::clipboard()->setText(u"1e9"_s);
            f.edit->selectAll();
            f.edit->paste();
            if (f.edit->text() != u"7"_s || f.said().isEmpty())
                wrong << u"%1: a paste of 1e9 leaves %2, says \"%3\""_s.arg(f.where, f.edit->text(), f.said());
        }
        AppNavigator::pop(page);
        NavHarness::settle();
    }
    // The walk reaches the forms' fields; a build that loses them must not pass as "no faults".
    EXPECT_GE(fields, 40);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << checks << " cases:\n" << wrong.join(u'\n').toStdString();
    std::cout << "number fields: " << fields << ", cases: " << checks << ", shown != sent: " << wrong.size()
              << std::endl;
}
