#pragma once

// The card of one booking: the customer with a call button, the booked item with its quantity and
// time, an optional detail line and status, the remark, and on pending bookings the arrival and
// cancel buttons.

#include "core/ui/theme/theme_follower.h"
#include "shared/models/commission_models.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <functional>
#include <optional>

class PaintedButton;
class QLabel;
struct AppTheme;

// A missing callback shows its button disabled.
struct ServiceBookActions
{
    std::function<void()> onArrive;
    std::function<void()> onCancel;
};

class ServiceBookCard : public ThemeFollower<QFrame>
{
    Q_OBJECT
public:
    struct Options
    {
        QString detail; // under the time line; hidden when empty
        std::function<QColor(const AppTheme&)> detailColor; // default the secondary text colour
        std::optional<ServiceBookActions> actions;
        std::optional<QString> statusLabel;
    };
    ServiceBookCard(BookManagerModel booking, Options options, QWidget* parent = nullptr);

    // What a screen reader hears of the appointment time.
    static QString spokenTime(const Json& serviceTime);

    PaintedButton* arriveButton() const { return arrive_; }
    PaintedButton* cancelButton() const { return cancel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setupContent();
    void applyTheme() override;
    QLabel* label(const QString& text, const QString& name);

    BookManagerModel booking_;
    Options options_;
    PaintedButton* arrive_ = nullptr;
    PaintedButton* cancel_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* phone_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* goods_ = nullptr;
    QLabel* qty_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* detail_ = nullptr;
    QLabel* remark_ = nullptr;
};
