#pragma once

// A read-only view of one recharge-gift rule: what it asks for and what it gives, with its gift
// lines. The stored value top-up opens it on the rule it offers; the stored rule is loaded once.

#include "core/ui/nav/app_page.h"
#include "shared/models/marketing_models.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class NavScaffold;

class SeeAddGiftPage : public AppPage
{
    Q_OBJECT
public:
    explicit SeeAddGiftPage(AddGiftModel rule, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SeeAddGiftPage"); }
    const AddGiftModel& rule() const { return rule_; }
    // A value row stands under its label when narrow or at large text.
    static bool valueUnderLabel(double width, double textScale) { return width < 600 || 16 * textScale > 20; }

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    void rebuild();
    QCoro::Task<void> load();

    AddGiftModel rule_;
    QPointer<NavScaffold> scaffold_;
};
