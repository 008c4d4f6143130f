#pragma once

// The bookable item as the publish and edit pages hold it, the form view they share, the row of an
// item in the list and the picker, and the picture banner of the form.

#include "core/ui/controls/tap_area.h"
#include "core/ui/theme/theme_follower.h"
#include "features/marketing/widgets/goods_image_banner.h"
#include "features/service/service_requests.h"
#include "shared/models/commission_models.h"
#include "shared/models/goods_models.h"

#include <QDateTime>
#include <QFrame>
#include <functional>
#include <optional>

class AdaptiveGrid;
class FormInputRow;
class FormSelectRow;
class FormTextAreaRow;
class QLabel;
class QVBoxLayout;
class SectionCard;

// The form's banner: the square alone, empty while no item is chosen.
class ServiceGoodsBanner : public GoodsImageBanner
{
    Q_OBJECT
public:
    ServiceGoodsBanner(QString goodsId, int imageCount, QWidget* parent = nullptr);
};

// The editable state of one bookable item; the view writes what is typed into it.
struct ServiceBookServiceForm
{
    QString goodsId;
    int goodsMode = 0;
    std::optional<QString> goodsName;
    int imageCount = 0;
    std::optional<QString> goodsError;
    std::optional<QString> priceError;
    QDateTime beginDate;
    QDateTime endDate;
    QString priceText;
    QString serviceQtyText;
    QString limitQtyText;
    QString remarkText;

    // A new item from now to the same time one month later.
    static ServiceBookServiceForm add(const QDateTime& now = QDateTime::currentDateTime());
    static ServiceBookServiceForm edit(const BookServiceModel& item);

    // An empty price, 0, 0.00 or a text that does not begin with a number.
    bool priceIsZero() const;
    // The chosen item's own price replaces whatever was typed; both errors go.
    void applyGoods(const GoodsModel& goods);
    void clearPriceError() { priceError.reset(); }
    ServiceRequests::BookServiceFields fields() const;
};

// The form of the publish and edit pages: the banner, the item and price, the period, the
// quantities (goods items only) and the remark.
class ServiceBookServiceFormView : public QWidget
{
    Q_OBJECT
public:
    // The form lives as long as the page; `onChanged` runs after every change to redraw.
    ServiceBookServiceFormView(ServiceBookServiceForm* form, std::function<void()> onChanged,
                               QWidget* parent = nullptr);

    // Shows the form's state: the item, errors, the period, which sections stand.
    void refresh();
    FormSelectRow* goodsRow() const { return goodsRow_; }
    FormInputRow* priceRow() const { return priceRow_; }
    ServiceGoodsBanner* banner() const { return banner_; }
    bool showsQuantities() const { return quantitiesShown_; }
    // The fields in reading order, for the keyboard.
    QList<QWidget*> focusChain() const;

    // The goods picker; tests replace it.
    static inline std::function<QCoro::Task<std::optional<GoodsModel>>(QWidget*)> chooseGoods;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void layoutSections();
    void makeGoodsRow();
    QCoro::Task<void> pickGoods();
    QCoro::Task<void> pickDate(bool end);

    ServiceBookServiceForm* form_;
    std::function<void()> onChanged_;
    QWidget* bannerCard_ = nullptr;
    ServiceGoodsBanner* banner_ = nullptr;
    QWidget* goodsHost_ = nullptr;
    FormSelectRow* goodsRow_ = nullptr;
    FormInputRow* priceRow_ = nullptr;
    FormSelectRow* beginRow_ = nullptr;
    FormSelectRow* endRow_ = nullptr;
    FormInputRow* serviceQtyRow_ = nullptr;
    FormInputRow* limitQtyRow_ = nullptr;
    FormTextAreaRow* remarkRow_ = nullptr;
    QList<SectionCard*> sections_; // item, period, quantities, notes
    QVBoxLayout* gridHost_ = nullptr;
    AdaptiveGrid* grid_ = nullptr;
    bool quantitiesShown_ = true;
    bool wideGrid_ = false;
    QString goodsTitle_;
};

// The row of a bookable item in the list and the picker.
class ServiceBookServiceCell : public ThemeFollower<TapArea>
{
    Q_OBJECT
public:
    ServiceBookServiceCell(BookServiceModel item, std::function<void()> onTap, bool selected,
                           QWidget* parent = nullptr);
    // "预约价:¥19.90" in the current language.
    static QString priceLabel(double price);
    bool isSelected() const { return selected_; }
    bool isNarrow() const { return narrow_; }
    QString spokenLabel() const { return accessibleName(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTheme() override;
    void arrange();

    BookServiceModel item_;
    bool selected_;
    bool narrow_ = false;
    QLabel* title_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* remark_ = nullptr;
    QLabel* price_ = nullptr;
    QLabel* priceBelow_ = nullptr;
};
