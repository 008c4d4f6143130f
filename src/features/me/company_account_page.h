#pragma once

// The merchant account overview: who the merchant is, its shops, the signed-in user and the SMS
// service (signature, the three SMS pages for administrators, the message counters).

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/login_model.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

class CompanyAccountPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit CompanyAccountPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("CompanyAccountPage"); }

    // Loaded each time the page shows again, so a saved profile is read back.
    void viewWillAppear() override;
    QCoro::Task<void> loadData();
    const std::optional<CompanyAccountModel>& record() const { return record_; }

    // "1 time", "2 times"; "1次" in Chinese.
    static QString countText(qint64 count, bool messages);

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    QWidget* merchantCard();
    QWidget* storeCard();
    QWidget* userCard();
    QWidget* smsCard();
    void openCompanyInfo();
    QCoro::Task<void> showShops();

    std::optional<CompanyAccountModel> record_;
    QWidget* content_ = nullptr;
    quint64 loads_ = 0;
};
