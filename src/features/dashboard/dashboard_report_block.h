#pragma once

// What the dashboard's goods/services and member blocks share: the inputs the page hands them and
// the one loop that asks for their kinds one after another, each request after the spacing wait
// and under a lease of the request gate. A block says which sections a kind may ask for, sends
// the request and keeps or drops the answer; the loop owns the tokens, leases and waits.

#include "core/utils/completion.h"
#include "features/dashboard/dashboard_request_scheduler.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class DashboardTimer;
class SectionCard;

struct DashboardBlockInputs
{
    QString shopId;
    QDateTime beginDate, endDate;
    int refreshVersion = 0;
    bool active = false;
};

class DashboardReportBlock : public QWidget
{
    Q_OBJECT
public:
    ~DashboardReportBlock() override;

    void setInputs(const DashboardBlockInputs& inputs);
    const DashboardBlockInputs& inputs() const { return inputs_; }
    bool isDraining() const { return draining_; }
    std::optional<int> activeKind() const { return activeKind_; }
    // The kind whose card holds `w`, or none.
    std::optional<int> kindHolding(const QWidget* w) const;

protected:
    DashboardReportBlock(int kinds, QWidget* parent);
    // A language change draws the block again from what it holds.
    bool event(QEvent* event) override;

    virtual QStringList chartSections(int kind) const = 0;
    // Whether the block may ask for the current shop at all now.
    virtual bool canLoadCurrentShop() const = 0;
    // Sends the kind's request and keeps its answer or failure for `keep` or `drop`.
    virtual QCoro::Task<void> fetch(int kind, QStringList sections) = 0;
    // The answer of the last fetch still counts: store it.
    virtual void keep(int kind) = 0;
    virtual void drop(int kind) = 0;
    virtual void rebuild() = 0;
    // Forgets every kind's data and failure.
    virtual void clearResults() = 0;

    // What a kind's card shows: a description of its state and view, and the failure it shows.
    struct ContentKey
    {
        QString view;
        std::exception_ptr failure;
        // A view the kind shows again and again (its loading row, at every range change and
        // refresh): once replaced it waits hidden in its card to be shown again for the same key.
        bool standsBy = false;
        bool operator==(const ContentKey&) const = default;
    };
    // One titled card per kind in a grid, each holding what its kind shows now. The grid and its
    // cards stay while their titles do (a language change makes them again), and a kind's content
    // is made again only when its key says it shows something else: a rebuild for one kind's
    // answer leaves the other kinds' views as they stand, unstyled, unlaid and unpainted.
    void showCards(const QString& gridKey, const QStringList& titles, const QStringList& cardKeys);
    void placeContent(int kind, const ContentKey& key, const std::function<QWidget*()>& make);
    SectionCard* card(int kind) const { return cards_.value(kind); }
    // A kind's answer was kept: its key tells it from the answer before.
    void noteAnswer(int kind) { answerSerial_.insert(kind, ++answers_); }
    // The view of a kind's kept answer over the sections it may read.
    QString answerKey(int kind, const QStringList& readable) const;
    // The view of a kind with no chart sections, which shows the block's context instead.
    QString contextKey(const QStringList& readable) const;

    bool sessionShopIsInput() const;
    bool anyChartSections() const;
    void startQueueIfNeeded();
    void cancelPendingWork();
    // New inputs or a changed permission set: everything starts from nothing, and loads again at
    // once unless `resume` is off.
    void restart(bool resume = true);
    void endInFlight();

    int kindCount_;
    DashboardBlockInputs inputs_;
    QSet<int> requested_, loading_;
    QList<int> queue_;
    std::optional<int> activeKind_;
    int generation_ = 0;

private:
    // Raised for every answer kept, so that a kind's key tells one answer from the next.
    QHash<int, int> answerSerial_;
    int answers_ = 0;
    bool hasPendingWork() const;
    std::optional<int> nextKind() const;
    QCoro::Task<bool> waitForRequestSpacing(int generation);
    QCoro::Task<void> drainQueue();
    bool stillWanted(int generation) const;

    QWidget* grid_ = nullptr;
    QList<SectionCard*> cards_;
    QList<QWidget*> slots_, contents_;
    QList<ContentKey> contentKeys_;
    // Per kind, the view waiting hidden to be shown again, and its key.
    QList<QPointer<QWidget>> standby_;
    QList<ContentKey> standbyKeys_;
    void dropStandbys();
    bool draining_ = false;
    std::unique_ptr<DashboardTimer> spacingTimer_;
    std::shared_ptr<Completion> spacingSignal_;
    std::shared_ptr<Completion> cancelSignal_;
    std::shared_ptr<DashboardRequestToken> token_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
