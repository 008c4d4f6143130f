#pragma once

// The forms of a recharge gift rule (gift lines of service items) and of a registration gift rule
// (gift coupons): four sections of icon rows, the check's marks under the failing field, and the
// values the save sends.

#include "core/ui/form/form_controls.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_b_logic.h"
#include "features/marketing/widgets/mb_gift_rows.h"
#include "shared/models/marketing_models.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class QVBoxLayout;

// What both forms share: title, content, the period and the two gift amounts.
class MbGiftFormBase : public QWidget
{
    Q_OBJECT
public:
    enum class Field { title, content, addMoney, money, integral };

    AppTextField* field(Field f) const { return fields_.value(int(f)); }
    MbIconRow* fieldRow(Field f) const { return rows_.value(int(f)); }
    MbIconTextRow* beginRow() const { return beginRow_; }
    MbIconTextRow* endRow() const { return endRow_; }
    MbAddItemRow* addRow() const { return addRow_; }
    std::optional<QDateTime> begin() const { return begin_; }
    std::optional<QDateTime> end() const { return end_; }
    // A new rule runs from the moment the form opened to the same time a calendar month later.
    void startAt(const QDateTime& now);
    QString text(Field f) const;
    // Read-only keeps every value as shown (and its colour) while nothing can be changed.
    void setEditable(bool on);
    bool isEditable() const { return editable_; }
    // The marks of the fields, cleared together.
    void clearFieldErrors();
    // Focuses the editor and scrolls its row into view after this frame, unless the form went.
    void focusAndReveal(QWidget* editor, QWidget* row);

protected:
    MbGiftFormBase(const QString& prefix, bool withAddMoney, QWidget* parent);
    // Builds the four sections; the last holds the add row and then the item rows.
    void build(const QString& addLabel, std::function<void()> onAdd);
    void setDates(const std::optional<QDateTime>& begin, const std::optional<QDateTime>& end);
    void markField(Field f, const QString& text);
    QVBoxLayout* items() const { return items_; }
    QString prefix_;

private:
    QCoro::Task<void> pickDate(bool begin);
    MbIconRow* textRow(Field f, const QString& icon, const QString& label, const QString& hint, bool required,
                       bool money, InputFormat format);

    bool withAddMoney_;
    QHash<int, AppTextField*> fields_;
    QHash<int, MbIconRow*> rows_;
    MbIconTextRow* beginRow_ = nullptr;
    MbIconTextRow* endRow_ = nullptr;
    MbAddItemRow* addRow_ = nullptr;
    QVBoxLayout* items_ = nullptr;
    std::optional<QDateTime> begin_;
    std::optional<QDateTime> end_;
    bool editable_ = true;
};

class MbAddGiftForm : public MbGiftFormBase
{
    Q_OBJECT
public:
    MbAddGiftForm(const QString& prefix, std::function<void()> onAddLine, QWidget* parent = nullptr);

    void fill(const AddGiftModel& rule);
    // The check, then the line list; none when the form may be sent.
    std::optional<MbCheckError> check() const;
    MarketingRequests::AddGift value(std::optional<QString> billId) const;
    void showValidationError(const MbCheckError& error, const QString& shown);
    void addGoods(const JsonMap& item);
    void removeDetail(const MbGiftLine& line);
    void clearDetailValidationError(const MbGiftLine& line);

    const QList<MbGiftLine>& lines() const { return lines_; }
    MbGiftLine invalidLine() const { return invalid_; }
    QString lineErrorText() const { return lineError_; }
    MbGiftDetailRow* rowOf(const MbGiftLine& line) const;
    MbSwipeDelete* swipeOf(const MbGiftLine& line) const { return swipes_.value(line.get()); }

private:
    void addRowFor(const MbGiftLine& line);
    void clearLines();

    QList<MbGiftLine> lines_;
    MbGiftLine invalid_;
    QString lineError_;
    QHash<const JsonMap*, QPointer<MbSwipeDelete>> swipes_;
};

// One coupon of a registration rule: its map, shared so that the same coupon chosen twice is two entries.
using MbGiftCoupon = std::shared_ptr<JsonMap>;

class MbRegGiftForm : public MbGiftFormBase
{
    Q_OBJECT
public:
    // The coupon card and the key of the coupon's identifier differ between the new and the edit page.
    MbRegGiftForm(const QString& prefix, std::function<void()> onAddCoupon,
                  std::function<QWidget*(const JsonMap&)> couponCard, QString idKey, QWidget* parent = nullptr);

    void fill(const RegGiftModel& rule, const QList<JsonMap>& coupons);
    std::optional<MbCheckError> check() const;
    MarketingRequests::RegGift value(std::optional<QString> billId) const;
    void showValidationError(const MbCheckError& error, const QString& shown);
    void addCoupon(const JsonMap& coupon);
    void removeCoupon(const MbGiftCoupon& coupon);

    const QList<MbGiftCoupon>& coupons() const { return coupons_; }
    MbSwipeDelete* swipeOf(const MbGiftCoupon& coupon) const { return swipes_.value(coupon.get()); }

private:
    void addRowFor(const MbGiftCoupon& coupon);

    std::function<QWidget*(const JsonMap&)> couponCard_;
    QString idKey_;
    QList<MbGiftCoupon> coupons_;
    QHash<const JsonMap*, QPointer<MbSwipeDelete>> swipes_;
};

// The services picker of the recharge forms and the coupon chooser of the registration forms, as
// a map of the chosen item or none; tests put their own in.
struct MbGiftPickers
{
    static inline std::function<QCoro::Task<std::optional<JsonMap>>(QWidget*)> service;
    static inline std::function<QCoro::Task<std::optional<JsonMap>>(QWidget*)> coupon;
};
QCoro::Task<std::optional<JsonMap>> mbPickService(QWidget* origin);
QCoro::Task<std::optional<JsonMap>> mbPickCoupon(QWidget* origin);
