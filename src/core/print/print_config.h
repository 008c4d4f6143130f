#pragma once

#include "core/model/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The local print settings: one JSON object under the preference "print_config". Nothing is
// held in memory; every read takes the stored object afresh and every write rewrites it whole,
// keeping keys this version does not know. Bounds and defaults apply on reading only.
class PrintConfig
{
public:
    static PrintConfig& instance();

    QCoro::Task<void> init();

    qint64 getInt(const QString& key, qint64 defaultValue, qint64 max, qint64 min) const;
    bool getBool(const QString& key) const;
    QString getString(const QString& key) const;

    int receiptPaperMm() const;
    int tailFeedLines() const;
    int labelWidthMm() const;
    int labelHeightMm() const;
    int labelGapMm() const;
    int labelDensity() const;
    QString receiptLanguage() const;
    QString header() const;
    QString footer() const;
    bool isBillNo() const { return getBool(QStringLiteral("isBillNo")); }
    bool isBillDate() const { return getBool(QStringLiteral("isBillDate")); }
    bool isUserName() const { return getBool(QStringLiteral("isUserName")); }
    bool isRemark() const { return getBool(QStringLiteral("isRemark")); }
    bool isShopTel() const { return getBool(QStringLiteral("isShopTel")); }
    bool isShopAddress() const { return getBool(QStringLiteral("isShopAddress")); }
    bool isQR() const { return getBool(QStringLiteral("isQR")); }
    bool isVipCode() const { return getBool(QStringLiteral("isVipCode")); }
    bool isVipName() const { return getBool(QStringLiteral("isVipName")); }
    bool isMoney() const { return getBool(QStringLiteral("isMoney")); }
    bool isIntegral() const { return getBool(QStringLiteral("isIntegral")); }

    // Setters return at once; the store sees the value immediately and saves it afterwards.
    void setReceiptPaperMm(qint64 v) { set(QStringLiteral("receiptPaperMm"), v); }
    void setTailFeedLines(qint64 v) { set(QStringLiteral("tailFeedLines"), v); }
    void setLabelWidthMm(qint64 v) { set(QStringLiteral("labelWidthMm"), v); }
    void setLabelHeightMm(qint64 v) { set(QStringLiteral("labelHeightMm"), v); }
    void setLabelGapMm(qint64 v) { set(QStringLiteral("labelGapMm"), v); }
    void setLabelDensity(qint64 v) { set(QStringLiteral("labelDensity"), v); }
    void setHeader(const QString& v) { set(QStringLiteral("header"), v); }
    void setFooter(const QString& v) { set(QStringLiteral("footer"), v); }
    void setIsBillNo(bool v) { set(QStringLiteral("isBillNo"), v); }
    void setIsBillDate(bool v) { set(QStringLiteral("isBillDate"), v); }
    void setIsUserName(bool v) { set(QStringLiteral("isUserName"), v); }
    void setIsRemark(bool v) { set(QStringLiteral("isRemark"), v); }
    void setIsShopTel(bool v) { set(QStringLiteral("isShopTel"), v); }
    void setIsShopAddress(bool v) { set(QStringLiteral("isShopAddress"), v); }
    void setIsQR(bool v) { set(QStringLiteral("isQR"), v); }
    void setIsVipCode(bool v) { set(QStringLiteral("isVipCode"), v); }
    void setIsVipName(bool v) { set(QStringLiteral("isVipName"), v); }
    void setIsMoney(bool v) { set(QStringLiteral("isMoney"), v); }
    void setIsIntegral(bool v) { set(QStringLiteral("isIntegral"), v); }
    void setAutoPrint(bool v) { set(QStringLiteral("autoPrint"), v); }
    // "en" stays "en"; anything else is stored as "zh".
    void setReceiptLanguage(const QString& v);

    // Reads the stored object, sets one key and stores the whole object again.
    QCoro::Task<void> put(const QString& key, Json value);

    // Tests: forgets that init ran; counts how often its load step started.
    static void resetForTests();
    static int loadCountForTests();

private:
    PrintConfig() = default;
    JsonMap stored() const;
    void set(const QString& key, Json value);
};
