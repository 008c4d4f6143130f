#pragma once

// About us: the product's identity with its version, the maker's contacts and the two legal
// documents.

#include "core/ui/nav/app_page.h"

class UsInfoingPage : public AppPage
{
    Q_OBJECT
public:
    explicit UsInfoingPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("UsInfoingPage"); }

    // "版本:1.4.0(128)", "版本：1.4.0（128）" or "Version: 1.4.0 (128)" by the language in force.
    static QString versionLine(const QString& version, const QString& build);

private:
    void setupContent();
};
