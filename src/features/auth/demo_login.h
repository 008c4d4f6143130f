#pragma once

#include "core/ui/theme/theme_follower.h"

#include <QFrame>
#include <QList>
#include <functional>
#include <qcoro/qcorotask.h>

class NavScaffold;
class QAbstractButton;

// The chooser of the demo industry: service ("0") or retail ("1"). A choice runs onTry with the
// chooser itself (the context to close) and the trade mode; both choices are disabled meanwhile.
class TryUseView : public ThemeFollower<QFrame>
{
    Q_OBJECT
public:
    static inline const QString kServiceMode = QStringLiteral("0");
    static inline const QString kRetailMode = QStringLiteral("1");

    using OnTry = std::function<QCoro::Task<void>(QWidget* chooser, QString tradeMode)>;
    explicit TryUseView(OnTry onTry, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    QCoro::Task<void> tryMode(QString tradeMode);
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupContent();
    QAbstractButton* option(const QString& mode);
    void retranslate();
    void applyTheme() override;
    void setBusy(bool busy);

    OnTry onTry_;
    bool busy_ = false;
    NavScaffold* scaffold_ = nullptr;
    QList<QAbstractButton*> options_;
};
