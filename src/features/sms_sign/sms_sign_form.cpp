/*
 * Checks the details entered for a signature application and turns them into a flat map of text
 * values. Dates pass through two stages: a period must be complete and not reversed, and only then
 * is it written as text. The person and form checks build on that period rule, and the snapshot
 * builder runs the form check before it formats anything. Identity document types get a fixed code
 * for the service and a separate label in the reader's language.
 */
#include "features/sms_sign/sms_sign_form.h"

#include "core/l10n/s.h"
#include "core/pay/pay_biz_order.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_validators.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Expiry is not part of this check: a period that ended years ago still passes, as long as it is
// complete and in order.
bool periodSound(const SmsPeriod& p)
{
    return p.isComplete() && !p.endsBeforeStart();
}

} // namespace

SmsPeriod SmsPeriod::copyWith(std::optional<QDate> newStart, std::optional<QDate> newEnd,
                              std::optional<bool> newLongTerm) const
{
    SmsPeriod p = *this;
    if (newStart)
        p.start = newStart;
    if (newEnd)
        p.end = newEnd;
    // Being optional, the flag can also be switched off: nullopt keeps the current value, while
    // false clears a long-term mark.
    if (newLongTerm)
        p.longTerm = *newLongTerm;
    return p;
}

bool SmsPeriod::endsBeforeStart() const
{
    // A half-filled or long-term period has nothing to compare, so it never counts as reversed. A
    // period that starts and ends on the same day is not reversed either.
    if (longTerm || !start || !end)
        return false;
    return *end < *start;
}

bool SmsPeriod::isExpired(const QDateTime& now) const
{
    if (longTerm || !end)
        return false;
    // The moment is converted to local time before its date is taken. With an end of 2024-03-01
    // the period holds through that local day and is expired from 2024-03-02 on.
    return *end < now.toLocalTime().date();
}

QString SmsPeriod::toWire() const
{
    // After this check start is set, and end is set unless longTerm is true, which is what the
    // dereferences below rely on.
    if (!isComplete())
        throw std::logic_error("period incomplete");
    return PayBizOrder::dateText(*start) + u'~' + PayBizOrder::dateText(longTerm ? longTermEnd() : *end);
}

QString SmsIdTypes::wire(SmsIdType type)
{
    switch (type) {
    case SmsIdType::identityCard:
        return u"IDENTITY_CARD"_s;
    case SmsIdType::passport:
        return u"PASSPORT"_s;
    case SmsIdType::homeReturnPermit:
        return u"HOME_RETURN_PERMIT"_s;
    case SmsIdType::taiwanCompatriotPermit:
        return u"TAIWAN_COMPATRIOT_PERMIT"_s;
    case SmsIdType::residencePermit:
        return u"RESIDENCE_PERMIT"_s;
    case SmsIdType::other:
        return u"OTHER"_s;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can still warn when a new type is not handled.
    return u"OTHER"_s;
}

QString SmsIdTypes::label(const S& s, SmsIdType type)
{
    switch (type) {
    case SmsIdType::identityCard:
        return s.pick(u"居民身份证"_s, u"居民身分證"_s, u"Resident ID card"_s);
    case SmsIdType::passport:
        return s.pick(u"护照"_s, u"護照"_s, u"Passport"_s);
    case SmsIdType::homeReturnPermit:
        return s.pick(u"港澳居民来往内地通行证"_s, u"港澳居民來往內地通行證"_s, u"Home return permit"_s);
    case SmsIdType::taiwanCompatriotPermit:
        return s.pick(u"台湾居民来往大陆通行证"_s, u"台灣居民來往大陸通行證"_s, u"Taiwan compatriot permit"_s);
    case SmsIdType::residencePermit:
        return s.pick(u"居住证"_s, u"居住證"_s, u"Residence permit"_s);
    case SmsIdType::other:
        return s.pick(u"其他"_s, u"其他"_s, u"Other"_s);
    }
    return QString();
}

bool SmsPersonForm::isComplete() const
{
    return !name.trimmed().isEmpty() && !idNumber.trimmed().isEmpty() && periodSound(idValidityPeriod);
}

bool SmsSignForm::snapshotComplete() const
{
    return !enterpriseName.trimmed().isEmpty() && !unifiedSocialCreditCode.trimmed().isEmpty()
        && periodSound(businessLicenseValidityPeriod) && legalRepresentative.isComplete()
        && qualificationAdmin.isComplete() && periodSound(authorizationLetterValidityPeriod);
}

JsonMap SmsSignForm::toSnapshotJson() const
{
    // Runs before the periods are formatted, so an unfinished form raises formInvalid and not the
    // std::logic_error of toWire().
    if (!snapshotComplete())
        throw SmsClientException(SmsClientError::formInvalid);
    const std::pair<QString, QString> members[] = {
        {u"enterpriseName"_s, enterpriseName.trimmed()},
        {u"unifiedSocialCreditCode"_s, unifiedSocialCreditCode.trimmed()},
        {u"businessLicenseValidityPeriod"_s, businessLicenseValidityPeriod.toWire()},
        {u"legalRepresentativeName"_s, legalRepresentative.name.trimmed()},
        {u"legalRepresentativeIdType"_s, SmsIdTypes::wire(legalRepresentative.idType)},
        {u"legalRepresentativeIdNumber"_s, legalRepresentative.idNumber.trimmed()},
        {u"legalRepresentativeIdValidityPeriod"_s, legalRepresentative.idValidityPeriod.toWire()},
        {u"qualificationAdminName"_s, qualificationAdmin.name.trimmed()},
        {u"qualificationAdminIdType"_s, SmsIdTypes::wire(qualificationAdmin.idType)},
        {u"qualificationAdminIdNumber"_s, qualificationAdmin.idNumber.trimmed()},
        {u"qualificationAdminIdValidityPeriod"_s, qualificationAdmin.idValidityPeriod.toWire()},
        {u"authorizationLetterValidityPeriod"_s, authorizationLetterValidityPeriod.toWire()},
    };
    JsonMap snapshot;
    for (const auto& [key, value] : members) {
        // The length is taken from the trimmed text in code points: 500 pass, 501 raise
        // formInvalid. The throw discards the whole snapshot, so a caller gets all the members or
        // none.
        if (value.isEmpty() || SmsValidators::codePoints(value) > kMaxValueCodePoints)
            throw SmsClientException(SmsClientError::formInvalid);
        snapshot.insert(key, value);
    }
    return snapshot;
}
