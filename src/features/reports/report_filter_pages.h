#pragma once

// The custom filters of three reports: sales analysis (dates, shops, goods), checkout (dates,
// shops, negative bills) and service usage (dates, shops, goods, member). Each closes with its
// record on confirmation and with nothing otherwise; the shops chosen stay chosen either way.

#include "core/ui/nav/app_page.h"
#include "features/reports/widgets/report_filter_body.h"

#include <QDateTime>
#include <QMetaType>

class AppTextField;
class FormSelectRow;
class QLabel;
class SevenSwitch;

struct SPXSFXFilterResult
{
    QDateTime begin, end;
    QString shops;
    QString goods; // as typed
};

struct SYJZTJFilterResult
{
    QDateTime begin, end;
    QString shops;
    bool isBack = false;
};

struct JCXHFilterResult
{
    QDateTime begin, end;
    QString shops;
    QString goods, vip;
};

Q_DECLARE_METATYPE(SPXSFXFilterResult)
Q_DECLARE_METATYPE(SYJZTJFilterResult)
Q_DECLARE_METATYPE(JCXHFilterResult)

class SPXSFXFilterDateShopPage : public AppPage
{
    Q_OBJECT
public:
    SPXSFXFilterDateShopPage(QDateTime begin, QDateTime end, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SPXSFXFilterDateShopPage"); }
    SPXSFXFilterResult result() const;
    void confirm();

private:
    void setupContent();
    void readShops();
    QCoro::Task<void> pickDate(bool begin);
    QCoro::Task<void> pickShops();

    QDateTime beginDate_, endDate_;
    QString shopIds_, shopShown_;
    AppTextField* goods_ = nullptr;
    FormSelectRow* beginRow_ = nullptr;
    FormSelectRow* endRow_ = nullptr;
    FormSelectRow* shopRow_ = nullptr;
};

class SYJZTJFilterPage : public AppPage
{
    Q_OBJECT
public:
    SYJZTJFilterPage(QDateTime begin, QDateTime end, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SYJZTJFilterPage"); }
    SYJZTJFilterResult result() const;
    void confirm();

private:
    void setupContent();
    void readShops();
    QCoro::Task<void> pickDate(bool begin);
    QCoro::Task<void> pickShops();

    QDateTime beginDate_, endDate_;
    QString shopIds_, shopNames_, shopShown_;
    bool isBack_ = false;
    QLabel* beginValue_ = nullptr;
    QLabel* endValue_ = nullptr;
    QLabel* shopValue_ = nullptr;
};

// The report filter body with a goods and a member field.
class JCXHReportFilterPage : public AppPage
{
    Q_OBJECT
public:
    JCXHReportFilterPage(QDateTime begin, QDateTime end, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("JCXHReportFilterPage"); }
    ReportsAFilterBody* body() const { return body_; }

private:
    ReportsAFilterBody* body_ = nullptr;
};
