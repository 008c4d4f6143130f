/*
 * Turns one bill and its options into the bytes of a printed receipt. buildReceipt() creates the
 * builder for the paper width, picks the strings and hands both to a Receipt, whose methods append
 * to that one builder, so call order is print order. The title group chooses the heading and the
 * mode chooses the body. QR block, footer, feed and cut then follow for every mode.
 */
#include "core/print/receipt_template.h"

#include "core/print/esc_pos_builder.h"
#include "core/print/legacy_format.h"
#include "core/print/receipt_strings.h"
#include "core/utils/fmt.h"
#include "shared/models/bill_models.h"

using namespace Qt::StringLiterals;

namespace {

// Lives only within one buildReceipt() call: all four members are references, so the builder,
// bill, options and strings must outlive it.
struct Receipt
{
    EscPosBuilder& b;
    const PrintBillModel& bill;
    const ReceiptOptions& o;
    const ReceiptStrings& s;

    // Bill fields are looked up by name and formatted on the way out; the pair helpers below
    // differ only in which formatter they apply to the value.
    Json v(const QString& key) const { return bill.raw(key); }
    QString text(const QString& key) const { return LegacyFormat::s(v(key)); }
    QString money(const QString& key) const { return Fmt::money(v(key)); }
    QString count(const QString& key) const { return Fmt::zi(v(key)); }

    void pairText(const QString& label, const QString& key) { b.titleValue(label, text(key)); }
    void pairMoney(const QString& label, const QString& key) { b.titleValue(label, money(key)); }
    void pairCount(const QString& label, const QString& key) { b.titleValue(label, count(key)); }
    void pairDate(const QString& label, const QString& key) { b.titleValue(label, LegacyFormat::d(v(key))); }

    // A bill belongs to a member when VIPID is present and not null. The value itself is not
    // examined, so 0 or an empty text still counts.
    bool hasMember() const
    {
        const Json* id = bill.values().find(u"VIPID"_s);
        return id && !id->isNull();
    }
    // Points spent are shown only when the caller also set payIntegral, which is not a print
    // setting.
    bool memberAndPoints() const { return hasMember() && o.payIntegral; }

    void header(const QString& title)
    {
        // A blank configured header falls back to the company name from the bill.
        const QString top = LegacyFormat::blank(o.header) ? text(u"COMPANYNAME"_s) : o.header;
        b.text(top, PosAlign::center, PosFontSize::middle);
        b.text(text(u"SHOPNAME"_s) + title, PosAlign::center);
        if (o.isBillNo)
            pairText(s.billNo, u"BILLNO"_s);
        if (o.isBillDate)
            b.titleValue(s.billDate, LegacyFormat::dt(v(u"BILLDATE"_s)));
        if (o.isUserName)
            pairText(s.cashier, u"USERNAME"_s);
        b.separator();
    }

    // The caller names the balance field because bills differ: sales and exchanges carry VIPMONEY,
    // recharges CURRMONEY.
    void vip(const QString& balanceKey)
    {
        bool wrote = false;
        if (o.isVipCode) {
            pairText(s.cardNo, u"VIPCODE"_s);
            wrote = true;
        }
        if (o.isVipName) {
            pairText(s.memberName, u"VIPNAME"_s);
            wrote = true;
        }
        if (o.isMoney) {
            pairMoney(s.storedBalance, balanceKey);
            wrote = true;
        }
        if (o.isIntegral) {
            pairCount(s.pointsBalance, u"CURRINTEGRAL"_s);
            wrote = true;
        }
        // The section before has already drawn its own line, so with all four switches off a
        // separator here would print two in a row.
        if (wrote)
            b.separator();
    }

    // Pass false to leave out the closing line; as in vip(), nothing is drawn when no row was
    // written.
    void shop(bool trailingSeparator = true)
    {
        bool wrote = false;
        if (o.isShopTel) {
            pairText(s.shopPhone, u"SHOPTEL"_s);
            wrote = true;
        }
        if (o.isShopAddress) {
            pairText(s.shopAddress, u"SHOPADDRESS"_s);
            wrote = true;
        }
        if (o.isRemark) {
            pairText(s.remark, u"REMARK"_s);
            wrote = true;
        }
        if (wrote && trailingSeparator)
            b.separator();
    }

    void qr()
    {
        if (!o.isQR)
            return;
        b.text(s.scanToJoin, PosAlign::center);
        b.newLine();
        // shopQr can still hold no value while isQR is on; the caption is printed regardless and
        // that case is left to qrImage().
        b.qrImage(o.shopQr);
        b.newLine();
    }

    // Keeps a missing name apart from one that is present but formats to an empty text, and leaves
    // the column calls to deal with the missing one.
    static std::optional<QString> nameOf(const PrintGoodsModel& g)
    {
        const Json* name = g.values().find(u"GOODSNAME"_s);
        if (!name)
            return std::nullopt;
        return LegacyFormat::s(*name);
    }

    void exchangeBody()
    {
        // The name column comes first and the braces hold the three figures after it; the rows
        // below must keep the same order as these headings.
        b.columns4(s.colGift, {s.colQty, s.colPoints, s.colTotal});
        for (const auto& g : bill.GOODSLIST()) {
            b.columns4(nameOf(g),
                       {Fmt::zi(g.raw(u"QTY"_s)), Fmt::zi(g.raw(u"INTEGRAL"_s)), Fmt::zi(g.raw(u"PAYINTEGRAL"_s))});
        }
        b.separator();
        pairCount(s.itemsRedeemed, u"GOODSQTY"_s);
        pairCount(s.pointsUsed, u"PAYINTEGRAL"_s);
        b.separator();
        // Called without the hasMember() check the other bodies make, so an exchange prints the
        // member rows on the switches alone.
        vip(u"VIPMONEY"_s);
        shop(false);
    }

    void fastSaleBody()
    {
        pairMoney(s.saleAmount, u"SUMSALEMONEY"_s);
        pairMoney(s.discount, u"FAVORMONEY"_s);
        pairText(s.payMethod, u"PAYTYPENAME"_s);
        pairMoney(s.payAmount, u"PAYMONEY"_s);
        pairCount(s.pointsEarned, u"GETINTEGRAL"_s);
        b.separator();
        // The extra separator sits inside the condition so that the points block brings its own
        // closing line.
        if (memberAndPoints()) {
            pairMoney(s.pointsDiscount, u"INTEGRALMONEY"_s);
            pairCount(s.pointsUsed, u"PAYINTEGRAL"_s);
            b.separator();
        }
        if (hasMember())
            vip(u"VIPMONEY"_s);
        shop();
    }

    void goodsSaleBody()
    {
        b.columns5(s.colProduct, {s.colEach, s.colQty, s.colDisc, s.colTotal});
        for (const auto& g : bill.GOODSLIST()) {
            // Price and line total go through shownG with 6, the discount through fixed with 2, so
            // a discount keeps its two decimals.
            b.columns5(nameOf(g),
                       {Fmt::shownG(g.raw(u"GOODSPRICE"_s), 6), Fmt::zi(g.raw(u"QTY"_s)),
                        Fmt::fixed(g.raw(u"DISCOUNT"_s), 2), Fmt::shownG(g.raw(u"MONEY"_s), 6)});
        }
        b.separator();
        pairCount(s.totalItems, u"GOODSQTY"_s);
        pairMoney(s.totalAmount, u"GOODSMONEY"_s);
        pairMoney(s.discount, u"FAVORMONEY"_s);
        // No separator here, unlike the fast sale: the points rows sit between the discount and
        // the amount due as part of one sum.
        if (memberAndPoints()) {
            pairMoney(s.pointsDiscount, u"INTEGRALMONEY"_s);
            pairCount(s.pointsUsed, u"PAYINTEGRAL"_s);
        }
        pairMoney(s.amountDue, u"PAYMONEY"_s);
        pairText(s.payMethod, u"PAYTYPENAME"_s);
        // Earned points are shown only for members here, whereas the fast sale prints that row for
        // every bill.
        if (hasMember())
            pairCount(s.pointsEarned, u"GETINTEGRAL"_s);
        b.separator();
        if (hasMember())
            vip(u"VIPMONEY"_s);
        shop();
    }

    // Serves both countSale and timeSale, so a change here alters both receipts.
    void cardUseBody()
    {
        pairText(s.useItem, u"GOODSNAME"_s);
        pairCount(s.usedThisTime, u"QTY"_s);
        pairCount(s.remainingUses, u"CURCOUNT"_s);
        pairDate(s.validUntil, u"INVALIDDATE"_s);
        b.separator();
        if (hasMember())
            vip(u"VIPMONEY"_s);
        shop();
    }

    void rechargeMoneyBody()
    {
        pairMoney(s.rechargeAmount, u"ADDMONEY"_s);
        pairMoney(s.bonusAmount, u"GIFTMONEY"_s);
        pairMoney(s.totalRecharge, u"ADDSUMMONEY"_s);
        pairText(s.payMethod, u"PAYTYPENAME"_s);
        b.separator();
        // From here on the three recharge bodies pass CURRMONEY as the balance field.
        if (hasMember())
            vip(u"CURRMONEY"_s);
        shop();
    }

    void rechargeCountBody()
    {
        pairText(s.rechargeItem, u"GOODSNAME"_s);
        pairCount(s.rechargeUses, u"ADDQTY"_s);
        // The amount comes from ADDSUMMONEY, which the money recharge prints as its total and the
        // time recharge as the amount paid.
        pairMoney(s.rechargeAmount, u"ADDSUMMONEY"_s);
        pairCount(s.currentUses, u"CURRQTY"_s);
        pairDate(s.validUntil, u"INVALIDDATE"_s);
        pairText(s.payMethod, u"PAYTYPENAME"_s);
        b.separator();
        if (hasMember())
            vip(u"CURRMONEY"_s);
        shop();
    }

    void rechargeTimeBody()
    {
        pairText(s.rechargeItem, u"GOODSNAME"_s);
        // The term is printed as the INVALIDDATE end date, not as a length of time.
        pairDate(s.rechargeTerm, u"INVALIDDATE"_s);
        pairMoney(s.payAmount, u"ADDSUMMONEY"_s);
        pairText(s.payMethod, u"PAYTYPENAME"_s);
        b.separator();
        if (hasMember())
            vip(u"CURRMONEY"_s);
        shop();
    }
};

} // namespace

// Builds the whole receipt in memory and sends nothing; the caller gets the finished bytes.
QByteArray buildReceipt(ReceiptMode mode, const PrintBillModel& bill, const ReceiptOptions& options)
{
    EscPosBuilder builder(PaperProfile::forPaper(options.paperMm));
    const ReceiptStrings& strings = ReceiptStrings::forLanguage(options.language);
    // Takes the builder by reference, so what r appends and the direct builder calls further down
    // end up in one stream.
    Receipt r{builder, bill, options, strings};

    switch (mode.titleGroup()) {
    case ReceiptMode::TitleGroup::exchange:
        r.header(strings.titleExchange);
        break;
    case ReceiptMode::TitleGroup::sales:
        r.header(strings.titleSale);
        break;
    case ReceiptMode::TitleGroup::recharge:
        r.header(strings.titleRecharge);
        break;
    }

    // There is no default case, so a new mode without a case here would print a heading and footer
    // with no body.
    switch (mode.value()) {
    case ReceiptMode::exchange:
        r.exchangeBody();
        break;
    case ReceiptMode::fastSale:
        r.fastSaleBody();
        break;
    case ReceiptMode::goodsSale:
        r.goodsSaleBody();
        break;
    case ReceiptMode::countSale:
    case ReceiptMode::timeSale:
        r.cardUseBody();
        break;
    case ReceiptMode::rechargeMoney:
        r.rechargeMoneyBody();
        break;
    case ReceiptMode::rechargeCount:
        r.rechargeCountBody();
        break;
    case ReceiptMode::rechargeTime:
        r.rechargeTimeBody();
        break;
    }

    r.qr();
    builder.footer(LegacyFormat::blank(options.footer) ? strings.thanks : options.footer);
    builder.newLine();
    builder.newLine();
    // These lines come on top of the two fixed ones: the default of 3 feeds five in all, and zero
    // or a negative setting leaves just the two. Feeding has to precede the cut to move the last
    // text past it.
    for (int i = 0; i < options.tailFeedLines; ++i)
        builder.newLine();
    // The shop tears nothing by hand on a printer with a cutter.
    builder.cut();
    return builder.build();
}
