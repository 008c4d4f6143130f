/*
 * Holds one language's fixed receipt and label wording as plain fields, so that layout code picks
 * a set once through forLanguage() and then reads texts without asking for the language again.
 */
#pragma once

#include <QString>

// The label texts of receipts, goods labels and the self tests, in Chinese and English.
struct ReceiptStrings
{
    QString lang;
    // The three titles are appended straight to the shop name, so any gap between them must be
    // part of the text.
    QString titleExchange;
    QString titleSale;
    QString titleRecharge;
    // Column headings share a narrow line with others, so long wording competes for paper width.
    QString colGift;
    QString colQty;
    QString colPoints;
    QString colTotal;
    QString itemsRedeemed;
    QString pointsUsed;
    QString saleAmount;
    QString discount;
    QString payMethod;
    QString payAmount;
    QString pointsEarned;
    QString pointsDiscount;
    QString colProduct;
    QString colEach;
    QString colDisc;
    QString totalItems;
    QString totalAmount;
    QString amountDue;
    QString useItem;
    QString usedThisTime;
    QString remainingUses;
    QString validUntil;
    QString rechargeAmount;
    QString bonusAmount;
    QString totalRecharge;
    QString rechargeItem;
    QString rechargeUses;
    QString currentUses;
    QString rechargeTerm;
    QString billNo;
    QString billDate;
    QString cashier;
    QString cardNo;
    QString memberName;
    QString storedBalance;
    QString pointsBalance;
    QString shopPhone;
    QString shopAddress;
    QString remark;
    QString scanToJoin;
    // Printed as the footer when the configured one is blank.
    QString thanks;
    QString labelPrice;
    QString labelSpec;
    QString selfTestTitle;
    QString cjkTest;
    QString testItem;
    QString testLabelName;
    QString unitPiece;

    static const ReceiptStrings& zh();
    static const ReceiptStrings& en();
    // The English set for exactly "en", else the Chinese one.
    static const ReceiptStrings& forLanguage(const QString& language);
};
