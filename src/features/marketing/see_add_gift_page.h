#pragma once

// The marketing area holds the promotion pages built so far: this view of a recharge-gift rule.
//
// A read-only view of one recharge-gift rule: what it asks for and what it gives. It reloads the
// rule each time it appears.

#include "core/ui/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/marketing_models.h"

#include <QPointer>

class NavScaffold;

class SeeAddGiftPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit SeeAddGiftPage(AddGiftModel rule, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SeeAddGiftPage"); }
    void viewWillAppear() override;

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    void rebuild();
    QCoro::Task<void> reload();

    AddGiftModel rule_;
    QPointer<NavScaffold> scaffold_;
};
