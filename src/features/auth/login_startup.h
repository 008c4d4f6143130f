#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

// Work the login page starts once consent is given: the refresh of the banner addresses that
// the Me tab's carousel reads from "ImageArr".
class LoginStartup
{
public:
    static inline const QString kIndexPath = QStringLiteral("/resources/banner/version3.txt");
    static inline const QString kBannerFolder = QStringLiteral("/resources/banner/");

    struct IndexAnswer
    {
        int status = 0;
        QString body;
    };

    // Never fails; failures end up on the debug console only.
    static QCoro::Task<void> loadBannerList();
    // One GET of the banner index; every HTTP status is an answer. Transport failures throw.
    static QCoro::Task<IndexAnswer> get();

    // The banner addresses an index text names, in order; names are percent-encoded so they
    // stay one path segment inside the banner folder.
    static QStringList addressesFrom(const QString& base, const QString& indexText);
    // Where debug lines go (tests collect them).
    static void setDebugSink(std::function<void(const QString&)> sink);
};
