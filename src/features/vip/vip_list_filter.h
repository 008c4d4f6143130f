#pragma once

// The conditions every member list searches with, the result of the filter panel and the panel's
// tag and discount options.

#include "core/model/json.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the filter panel hands back: empty text and -1 mean no condition.
struct VipFilterSelection
{
    QString vipFlag;
    QString discountTypeName;
    int birthday = -1;
    int payCount = -1;
    int lossVip = -1;
    int wxVip = -1;

    // 'A','B', for A and B: each name quoted, each followed by a comma. A name holding a quote,
    // a backslash or a control character would break the server's list, so it is left out.
    static QString joinQuoted(const QStringList& names);
    // Whether joinQuoted takes the name.
    static bool isQuotable(const QString& name);
};

// The conditions of one member list, kept for the life of its page.
struct VipListFilter
{
    QString keyword;
    QString vipFlag;
    QString discountTypeName;
    int birthday = -1;
    int payCount = -1;
    int lossVip = -1;
    int wxVip = -1;
    int quickIndex = -1;

    static constexpr int kQuickCount = 4;

    // The member list request for that page, every key in the server's order.
    JsonMap params(const QString& keyword, int page) const;
    // A quick chip: conditions cleared, then the chip's one condition; the selected chip again
    // (or -1, the All chip) leaves none.
    void tapQuick(int index);
    // The panel's result replaces every condition; no quick chip stays selected.
    void applyPanel(const VipFilterSelection& selection);
    // Any condition beyond the keyword.
    bool hasActiveConditions() const;

    // The label of quick chip i, in the current language.
    static QString quickLabel(int index);

private:
    void clearConditions();
};

// One chip of the panel's tag or discount group.
struct VipFilterOption
{
    QString key; // "id:" + trimmed ID, else "value:" + label
    QString label;
    bool operator==(const VipFilterOption&) const = default;
};

// The options of one list of the filter answer: records without the label key give none, the
// first record of each key wins.
QList<VipFilterOption> vipFilterOptionsFrom(const Json& list, const QString& labelKey);
