#pragma once

// Coupons shown the same way everywhere: a face in the primary colour with the amount and the
// minimum spend, the coupon's details beside it. None of the cards calls the server.

#include "core/model/json.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/theme/theme_follower.h"
#include "shared/models/marketing_models.h"
#include "shared/models/vip_models.h"

#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QPushButton;
class S;

// Coupon money as the server holds it: exact, trailing zeros dropped (12.50 → "12.5", 100 → "100").
QString couponMoneyText(const Json& value);

// The amount and the minimum-spend line, painted on the primary colour.
class CouponFace : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDefaultMinHeight = 108.5;
    CouponFace(Json money, Json limitMoney, double width, std::optional<double> minHeight = std::nullopt,
               QWidget* parent = nullptr);

    QString amountText() const;
    QString limitText() const;
    // What a screen reader says for the face.
    QString spokenText() const;
    static QString spokenText(const Json& money, const Json& limitMoney, const S& set);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Json money_;
    Json limit_;
    double width_;
    double minHeight_;
};

// A coupon definition (`coupon`) or a coupon offered at checkout (`choose`).
class CouponCard : public TapArea
{
    Q_OBJECT
public:
    static constexpr QRgb kOrange = 0xFFFF8548;
    static constexpr QRgb kGrey = 0xFFDBDBDB;
    static inline const QMargins kDefaultMargin{12, 12, 12, 0};

    static CouponCard* coupon(const CouponModel& model, QMargins margin = kDefaultMargin,
                              std::function<void()> onTap = {});
    static CouponCard* choose(const ChooseCouponModel& model, std::function<void()> onTap);

    static QColor issueStatus(const CouponModel& model);
    // The remark of a value; the merchant's default sentence (in Chinese) when there is none.
    static QString remarkOf(const Json& value);

    struct Data;
    ~CouponCard() override;

    QString chipText() const;
    QString lineText() const;
    QString remarkText() const;
    QString footerText() const;
    QString spokenText() const;
    QMargins effectiveMargin() const;
    CouponFace* face() const { return face_; }
    bool isTappable() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    explicit CouponCard(std::unique_ptr<Data> data, QWidget* parent = nullptr);
    void applyTheme();
    void retranslate();

    std::unique_ptr<Data> d_;
    CouponFace* face_ = nullptr;
    QLabel* chip_ = nullptr;
    QLabel* line_ = nullptr;
    QLabel* remark_ = nullptr;
    QLabel* footer_ = nullptr;
    QWidget* inner_ = nullptr;
};

// A coupon given as a registration gift.
class GiftCouponCard : public QFrame
{
    Q_OBJECT
public:
    static GiftCouponCard* coupon(const CouponModel& model);
    static GiftCouponCard* regGift(const RegGiftDetailModel& model);

    QString rangeText() const;
    QString remarkText() const;
    QString spokenText() const;
    CouponFace* face() const { return face_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    GiftCouponCard(Json money, Json limit, Json begin, Json end, std::optional<QString> remark, bool remarkIsDefault);
    void applyTheme();

    Json money_, limit_, begin_, end_;
    std::optional<QString> remark_;
    bool remarkIsDefault_;
    CouponFace* face_ = nullptr;
    QLabel* range_ = nullptr;
    QLabel* remarkLabel_ = nullptr;
    QWidget* inner_ = nullptr;
};

// A coupon a member holds, drawn as one ticket.
class VipCouponCard : public QFrame
{
    Q_OBJECT
public:
    explicit VipCouponCard(VipCouponModel model, QWidget* parent = nullptr);

    QString numberText() const;
    QString remarkText() const;
    QString validityText() const;
    QString spokenText() const;
    CouponFace* face() const { return face_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyTheme();
    QRect ticketRect() const;

    VipCouponModel model_;
    CouponFace* face_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* remark_ = nullptr;
    QLabel* validity_ = nullptr;
    QWidget* ticket_ = nullptr;
};

// The member of a coupon record: avatar, name, card number and the mobile with call actions.
class CouponVipLine : public QWidget
{
    Q_OBJECT
public:
    CouponVipLine(QString imageUrl, QString name, QString code, std::optional<QString> mobile, bool quiet,
                  QWidget* parent = nullptr);
    // Calls the mobile when there is one.
    void call();

    QToolButton* phoneButton() const { return phone_; }
    QPushButton* callLink() const { return link_; }

private:
    std::optional<QString> mobile_;
    QToolButton* phone_ = nullptr;
    QPushButton* link_ = nullptr;
};

// One coupon receipt or use record.
class CouponUseCard : public ThemeFollower<TapArea>
{
    Q_OBJECT
public:
    CouponUseCard(CouponUseModel model, std::function<void()> onTap, QWidget* parent = nullptr);

    QString spokenText() const;
    CouponFace* face() const { return face_; }
    CouponVipLine* vipLine() const { return vip_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme() override;

    CouponUseModel model_;
    CouponFace* face_ = nullptr;
    CouponVipLine* vip_ = nullptr;
    QList<QLabel*> muted_;
    QList<QLabel*> plain_;
    QLabel* chip_ = nullptr;
    QWidget* inner_ = nullptr;
};
