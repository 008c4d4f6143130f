#pragma once

#include "core/model/json.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

// The signed-in user's permission codes (9- and 11-digit texts). Only codes known for the
// company's trade type can be granted; administrators may do everything. Listeners hear
// changed() when the list is loaded or reset.
class Purview : public QObject
{
    Q_OBJECT
public:
    // How a message reaches the user: the blocking prompt or the error bar of the message layer.
    enum class NoticeKind { Loading, Error };
    using NoticeHandler = std::function<void(NoticeKind, const QString&)>;

    // The pending retry of a failed load; replaceable so tests need not wait.
    class RetryTimer
    {
    public:
        virtual ~RetryTimer() = default;
        virtual void start(std::chrono::milliseconds delay, std::function<void()> action) = 0;
        virtual void cancel() = 0;
    };

    static inline const QString kLoadCode = QStringLiteral("2100104_v1");
    static constexpr std::chrono::milliseconds kRetryDelay{5000};

    static Purview& instance();

    QCoro::Task<void> load();
    bool check(const QString& code) const;
    // True for an administrator, else whether the list is loaded.
    bool completed() const;
    // Tells the user why when it returns false.
    static bool guard(const QString& code, const std::optional<QString>& deniedMessage = std::nullopt);
    static bool guardCompleted();
    // The shell's words for a refused action.
    static QString deniedMessage();
    void reset();

    bool loaded() const { return loaded_; }
    const QList<JsonMap>& permissions() const { return permissions_; }

    // The codes that can be granted for a trade type ("1", "2", anything else).
    static const QSet<QString>& whitelist(const QString& tradeType);

    void setNoticeHandler(NoticeHandler handler) { notice_ = std::move(handler); }
    void setRetryTimer(std::unique_ptr<RetryTimer> timer);

signals:
    void changed();

private:
    Purview();
    void tell(NoticeKind kind, const QString& text) const;

    bool loaded_ = false;
    QList<JsonMap> permissions_;
    std::unique_ptr<RetryTimer> retry_;
    int generation_ = 0;
    NoticeHandler notice_;
};

// One section of a dashboard report and the permission code that shows it.
struct DashboardPermissionSection
{
    QString key;
    QString code;
    QString labelKey;
};

// One dashboard report interface with its sections, in display order.
struct DashboardPermissionGroup
{
    QString key;
    QString interfaceCode;
    QString groupCode;
    QString labelKey;
    QList<DashboardPermissionSection> sections;
};

const QList<DashboardPermissionGroup>& dashboardPermissionCatalog();
// Section key -> permission code, in section order; empty for an interface no group has.
QList<std::pair<QString, QString>> dashboardSectionPermissions(const QString& interfaceCode);
