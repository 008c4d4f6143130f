#pragma once

// The editor's own estimate while writing a group message: the message as a member receives it
// (【signature】 + body + the fixed ending), its characters and billed segments, and the content
// problems the service would refuse. The service's counts are the ones charged.

#include "features/sms_group/sms_group_records.h"

#include <QList>
#include <QString>

struct SmsGroupCount
{
    qint64 charCount = 0;
    qint64 segments = 0;
    bool operator==(const SmsGroupCount&) const = default;
};

// In the order they are listed and shown.
enum class SmsGroupContentIssue { empty, tooLong, variable, brackets, url, phone, contact, separator, newline };

// "empty", "tooLong", ... (the element keys use it).
QString smsGroupIssueName(SmsGroupContentIssue issue);

class SmsGroupCalc
{
public:
    static QString preview(const QString& signName, const QString& body, const QString& suffix);
    // Characters are Unicode code points; above 70 a message is billed per 67.
    static SmsGroupCount count(const QString& signName, const QString& body, const QString& suffix);
    static QList<SmsGroupContentIssue> issues(const QString& body, const SmsGroupRules& rules);
};
