#pragma once

// The details of a signature application as the wizard edits them: validity periods, the two
// persons and their identity document types, and the form with its 12-member snapshot.

#include "core/model/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class S;

// A document's validity period; a picked date can be replaced but not cleared.
struct SmsPeriod
{
    std::optional<QDate> start;
    std::optional<QDate> end;
    bool longTerm = false;

    static QDate longTermEnd() { return QDate(2099, 12, 31); }

    SmsPeriod copyWith(std::optional<QDate> start, std::optional<QDate> end = std::nullopt,
                       std::optional<bool> longTerm = std::nullopt) const;
    bool isComplete() const { return start && (longTerm || end); }
    bool endsBeforeStart() const;
    // The end day itself still counts as valid.
    bool isExpired(const QDateTime& now) const;
    // "2024-03-01~2099-12-31"; an incomplete period raises std::logic_error "period incomplete".
    QString toWire() const;
    bool operator==(const SmsPeriod&) const = default;
};

enum class SmsIdType { identityCard, passport, homeReturnPermit, taiwanCompatriotPermit, residencePermit, other };

namespace SmsIdTypes {
inline constexpr SmsIdType kAll[] = {SmsIdType::identityCard,     SmsIdType::passport,
                                     SmsIdType::homeReturnPermit, SmsIdType::taiwanCompatriotPermit,
                                     SmsIdType::residencePermit,  SmsIdType::other};
QString wire(SmsIdType type);
QString label(const S& s, SmsIdType type);
} // namespace SmsIdTypes

struct SmsPersonForm
{
    QString name;
    SmsIdType idType = SmsIdType::identityCard;
    QString idNumber;
    SmsPeriod idValidityPeriod;

    bool isComplete() const;
};

struct SmsSignForm
{
    QString signName;
    QString usageScene;
    QString enterpriseName;
    QString unifiedSocialCreditCode;
    SmsPeriod businessLicenseValidityPeriod;
    SmsPersonForm legalRepresentative;
    SmsPersonForm qualificationAdmin;
    SmsPeriod authorizationLetterValidityPeriod;

    static constexpr qsizetype kMaxValueCodePoints = 500;

    bool snapshotComplete() const;
    // The company details for the qualification session; raises SmsClientException formInvalid when
    // a detail is missing or a value is longer than 500 code points.
    JsonMap toSnapshotJson() const;
};
