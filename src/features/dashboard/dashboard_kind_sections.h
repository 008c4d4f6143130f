#pragma once

// One report family of the dashboard (goods and services, the member reports): a titled card per
// kind, page 1 of each kind's report loaded in turn through the block's loop, and per kind the
// answer or the failure it brought. The family is a table: its kinds, grid and card keys, titles
// and the request of a kind's page 1; a family's block adds only what its cards show.

#include "core/l10n/l10n.h"
#include "core/ui/layout_settle.h"
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/dashboard_report_block.h"

#include <QHash>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

template <class Data> struct DashboardReportFamily
{
    int kinds = 0;
    QString gridKey; // the grid of the family's cards
    QString cardKeyPrefix; // the card of a kind: the prefix and the kind's name
    std::function<QString(int kind)> name;
    std::function<QString(const S& set, int kind)> title;
    // Page 1 of a kind's report in the given sections, for the block's inputs.
    std::function<QCoro::Task<Data>(const DashboardBlockInputs& inputs, int kind, const QStringList& sections)> load;
    // The failure kept when a request ended with neither an answer nor an error.
    const char* missingAnswer = "Report response missing.";
};

template <class Data> class DashboardKindSections : public DashboardReportBlock
{
public:
    bool hasData(int kind) const { return data_.contains(kind); }
    bool hasFailure(int kind) const { return bool(failures_.value(kind)); }
    std::optional<Data> dataOf(int kind) const
    {
        const auto it = data_.find(kind);
        return it == data_.end() ? std::nullopt : std::optional<Data>(*it);
    }

protected:
    DashboardKindSections(DashboardReportFamily<Data> family, QWidget* parent)
        : DashboardReportBlock(family.kinds, parent), family_(std::move(family))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(QMargins());
    }

    // Whether the answer that came for `kind` is still wanted; when not, it is dropped.
    virtual bool keepsAnswer(int) const { return true; }
    // What of an answer the block keeps.
    virtual Data kept(int, const Data& answer) const { return answer; }
    // What a kind's card shows now, and the view that shows it.
    virtual ContentKey contentKey(int kind) const = 0;
    virtual QWidget* reportCard(int kind) = 0;

    QCoro::Task<void> fetch(int kind, QStringList sections) override
    {
        pendingData_.reset();
        pendingFailure_ = nullptr;
        // The page may close while the answer is on its way: nothing is written into a block that is gone.
        QPointer<DashboardKindSections> self = this;
        const DashboardBlockInputs in = inputs_;
        std::optional<Data> answer;
        std::exception_ptr failure;
        try {
            QCoro::Task<Data> call = family_.load(in, kind, sections);
            answer = co_await std::move(call);
        } catch (...) {
            failure = normalizeDashboardFailure(std::current_exception());
        }
        if (!self)
            co_return;
        pendingData_ = std::move(answer);
        pendingFailure_ = failure;
    }

    void keep(int kind) override
    {
        if (!keepsAnswer(kind)) {
            drop(kind);
            return;
        }
        if (pendingData_) {
            data_.insert(kind, kept(kind, *pendingData_));
            noteAnswer(kind);
            failures_.remove(kind);
        } else {
            failures_.insert(kind,
                             pendingFailure_ ? pendingFailure_
                                             : std::make_exception_ptr(std::runtime_error(family_.missingAnswer)));
        }
        pendingData_.reset();
        pendingFailure_ = nullptr;
    }

    void drop(int) override
    {
        pendingData_.reset();
        pendingFailure_ = nullptr;
    }

    void clearResults() override
    {
        data_.clear();
        failures_.clear();
    }

    // Asks for a failed kind again, unless it asks for nothing, is on its way or waits out a rate limit.
    void retryKind(int kind)
    {
        const std::exception_ptr failure = failures_.value(kind);
        if (chartSections(kind).isEmpty() || !failure || loading_.contains(kind))
            return;
        if (const DashboardRateLimitFailure* limit = dashboardRateLimitOf(failure); limit && limit->isActive())
            return;
        failures_.remove(kind);
        requested_.remove(kind);
        if (!queue_.contains(kind))
            queue_.append(kind);
        rebuild();
        startQueueIfNeeded();
    }

    void rebuild() override
    {
        const LayoutSettleScope settle(this);
        const S& s = L10n::current();
        QStringList titles, keys;
        for (int kind = 0; kind < family_.kinds; ++kind) {
            titles.append(family_.title(s, kind));
            keys.append(family_.cardKeyPrefix + family_.name(kind));
        }
        showCards(family_.gridKey, titles, keys);
        for (int kind = 0; kind < family_.kinds; ++kind)
            placeContent(kind, contentKey(kind), [this, kind] { return reportCard(kind); });
    }

    const DashboardReportFamily<Data> family_;
    QHash<int, Data> data_;
    QHash<int, std::exception_ptr> failures_;

private:
    std::optional<Data> pendingData_;
    std::exception_ptr pendingFailure_;
};
