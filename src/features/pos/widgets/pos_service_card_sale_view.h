#pragma once

// The form of a count-card or time-card use: the member card, the member's cards of the kind, the
// service item, the uses, the staff's commission, notes, a bill photo and the receipt and SMS
// switches. Confirm sends one bill and opens the completion page.

#include "core/ui/theme/theme_follower.h"
#include "features/pos/widgets/pos_service_card_sale.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class FormSelectRow;
class FormTextRow;
class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class VipInfoView;

// One of the member's card items: picture, kind and service, uses or validity and the dates.
class PosSvcServiceRow : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    struct Texts
    {
        QString imageName;
        QString kindLabel;
        QString countLabel;
        QString serviceName;
        QString dateText;
    };
    explicit PosSvcServiceRow(Texts texts, QWidget* parent = nullptr);
    // The row of a card item of the kind, in the current language.
    static Texts textsOf(ServiceCardKind kind, const VipInfoServiceModel& card);
    const Texts& texts() const { return texts_; }

private:
    void applyTheme() override;

    Texts texts_;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* date_ = nullptr;
};

class PosServiceCardSaleView : public QWidget
{
    Q_OBJECT
public:
    PosServiceCardSaleView(ServiceCardKind kind, VipInfoModel member, QWidget* parent = nullptr);
    ~PosServiceCardSaleView() override;

    static QString title(ServiceCardKind kind);
    // "已经消费3次" / "Used 1 time".
    static QString usedCountText(qint64 count);
    // The password dialog's amount: "2次" / "2 uses".
    static QString passwordAmountText(qint64 count);

    bool isBusy() const { return busy_; }
    // Card above the form, or side by side on wide windows.
    bool isSideBySide() const { return sideBySide_; }
    QCoro::Task<void> submit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* buildCards();
    QWidget* buildFields();
    QWidget* buildOptions();
    QWidget* buildPhotoCell();
    void refresh();
    // The commission rows take the uses typed now; the rates stay.
    void followCount();
    QString saleText() const;
    void rebuildPhoto();
    void relayout();
    void setBusy(bool busy);
    ServiceCardSale::Bill bill() const;

    QCoro::Task<void> chooseService();
    QCoro::Task<void> chooseSaler();
    QCoro::Task<void> pickPhoto();
    QCoro::Task<void> request(JsonMap params);

    ServiceCardKind kind_;
    VipInfoModel vip_;
    QList<VipInfoServiceModel> cards_;
    std::optional<GoodsModel> goods_;
    std::optional<QList<JsonMap>> commissionRows_;
    qint64 usedCount_ = 0;
    std::optional<QByteArray> photo_;
    bool print_ = true;
    bool sms_ = false;
    bool busy_ = false;
    bool sideBySide_ = false;

    VipInfoView* card_ = nullptr;
    QBoxLayout* split_ = nullptr;
    FormSelectRow* service_ = nullptr;
    AppTextField* count_ = nullptr;
    FormTextRow* used_ = nullptr;
    FormSelectRow* saler_ = nullptr;
    AppTextField* remark_ = nullptr;
    QVBoxLayout* photoBox_ = nullptr;
    QPointer<QWidget> photoCell_;
    QWidget* inlineConfirm_ = nullptr;
    QPushButton* confirm_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
};
