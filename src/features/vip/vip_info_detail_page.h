#pragma once

// One member and everything done to that member outside a sale: the member card, the record
// lists, owed money and cards, the WeChat link and payment password, and five actions. The member
// is reloaded each time the page becomes visible, so whatever a page opened from here changed
// shows when it closes.

#include "core/model/json.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/utils/queued_once.h"
#include "shared/models/vip_models.h"

#include <QList>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class LoadFailureView;
class NavScaffold;
class QVBoxLayout;
class VipInfoView;
class VipDetailRow;

class VipInfoDetailPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit VipInfoDetailPage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipInfoDetailPage"); }
    void viewWillAppear() override;

    const VipInfoModel& member() const { return member_; }

    // "Md5Pass": the digest of a non-blank entry, else the stored digest as it is (none without one).
    static std::optional<QString> md5Pass(const QString& entry, const Json& stored);
    // The refusal of an entry for the switch position, none when it may be sent.
    static std::optional<QString> payPasswordError(const QString& entry, bool on);
    // "3张", "1 card", "0 cards".
    static QString cardCountText(qsizetype count);
    // The wide bar: each action's width for its label width, and how many fit a bar W wide (the
    // rest go to the menu).
    static double actionWidth(double labelWidth);
    static int fittingActions(const QList<double>& widths, double barWidth);
    // The five action labels in index order.
    static QString actionLabel(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* buildBody();
    QWidget* buildActionGrid();
    void redraw();
    QCoro::Task<void> loadData();
    void performAction(int index);
    void openAction(int index);
    void openEdit();
    QCoro::Task<void> tapWx();
    QCoro::Task<void> tapPayPassword();
    void openReport(const QString& title, const QString& code);
    void openOweMoney();
    void openCards(int kind);
    bool linked() const;

    VipInfoModel member_;
    bool builtWide_ = false;
    QueuedOnce rebuildLater_;
    QVBoxLayout* box_ = nullptr;
    QPointer<NavScaffold> scaffold_;
    QPointer<VipInfoView> info_;
    QPointer<QWidget> sections_;
    QPointer<LoadFailureView> failure_;
    QList<QPointer<VipDetailRow>> rows_;
    // The list's record lacks figures the reload brings: until one reload was taken, a failed one
    // shows why and a retry instead of figures read from nothing.
    bool reloaded_ = false;
    QString loadFailure_;
};
