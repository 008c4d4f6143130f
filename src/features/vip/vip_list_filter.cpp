/*
 * Holds the search conditions of a member list and hands them on to build its request parameters.
 * The quick chips and the filter panel write the same condition fields, and each replaces what the
 * other left, so their conditions never mix. Empty text and -1 stand for no condition throughout.
 * Free functions beside it turn server records into the panel's chips and chosen names into quoted
 * text.
 */
#include "features/vip/vip_list_filter.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/session.h"
#include "features/vip/vip_requests.h"

#include <QDebug>
#include <QSet>

using namespace Qt::StringLiterals;

bool VipFilterSelection::isQuotable(const QString& name)
{
    for (const QChar c : name)
        if (c == u'\'' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString VipFilterSelection::joinQuoted(const QStringList& names)
{
    QString out;
    for (const QString& name : names) {
        if (!isQuotable(name)) {
            // Percent-encoded, so that a control character in the name cannot break up the log
            // line.
            qDebug().noquote() << "member filter: left out a name the quoted list cannot hold:"
                               << QString::fromLatin1(name.toUtf8().toPercentEncoding());
            continue;
        }
        out += u'\'' + name + u"',"_s;
    }
    return out;
}

JsonMap VipListFilter::params(const QString& keywordText, int page) const
{
    return VipRequests::vipFilterListParams(*this, keywordText, page);
}

// Leaves quickIndex alone on purpose: tapQuick calls this first and then still compares the tapped
// index with the old one.
void VipListFilter::clearConditions()
{
    vipFlag.clear();
    discountTypeName.clear();
    birthday = payCount = lossVip = wxVip = -1;
}

void VipListFilter::tapQuick(int index)
{
    clearConditions();
    // With chip 2 selected, a second tap on 2 ends here with nothing set; an index of 4 does the
    // same.
    if (index == quickIndex || index < 0 || index >= kQuickCount) {
        quickIndex = -1;
        return;
    }
    quickIndex = index;
    switch (index) {
    case 0:
        birthday = 30;
        break;
    case 1:
        vipFlag = u"'欠款会员'"_s;
        break;
    case 2:
        lossVip = 30;
        break;
    case 3:
        payCount = 100;
        break;
    }
}

void VipListFilter::applyPanel(const VipFilterSelection& s)
{
    quickIndex = -1;
    vipFlag = s.vipFlag;
    discountTypeName = s.discountTypeName;
    birthday = s.birthday;
    payCount = s.payCount;
    lossVip = s.lossVip;
    wxVip = s.wxVip;
}

bool VipListFilter::hasActiveConditions() const
{
    // A 0 counts as a condition.
    return !vipFlag.isEmpty() || !discountTypeName.isEmpty() || birthday != -1 || payCount != -1 || lossVip != -1
        || wxVip != -1;
}

QString VipListFilter::quickLabel(int index)
{
    switch (index) {
    case 0:
        return L10n::text(u"近30天生日"_s, u"近30天生日"_s, u"Birthday in 30 days"_s);
    case 1:
        return L10n::text(u"欠款未结清"_s, u"欠款未結清"_s, u"Outstanding debt"_s);
    case 2:
        return L10n::text(u"30天未消费"_s, u"30天未消費"_s, u"No spending in 30 days"_s);
    case 3:
        return L10n::text(u"优质会员"_s, u"優質會員"_s, u"Valued members"_s);
    }
    return {};
}

QList<VipFilterOption> vipFilterOptionsFrom(const Json& list, const QString& labelKey)
{
    QList<VipFilterOption> out;
    QSet<QString> seen;
    for (const JsonMap& record : J::mapList(list)) {
        if (!record.contains(labelKey))
            continue;
        const QString label = J::str(record.value(labelKey));
        const QString id = record.value(u"ID"_s).isNull() ? QString() : J::str(record.value(u"ID"_s)).trimmed();
        // The prefixes keep an ID of 5 ("id:5") apart from a record without ID labelled 5
        // ("value:5").
        const QString key = id.isEmpty() ? u"value:"_s + label : u"id:"_s + id;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append({key, label});
    }
    return out;
}
