/*
 * Sends a code request on a click and then holds the button disabled for a countdown of kSeconds
 * ticks. A click launches tap(), which awaits the request and starts the ticker on success;
 * onTick() counts and ends the wait. enabled_ and elapsed_ carry the state, and refresh() must
 * follow a change to them to show it.
 */
#include "core/ui/controls/verify_code_button.h"

#include "core/l10n/l10n.h"
#include "core/utils/detached_task.h"

#include <QPointer>

using namespace Qt::StringLiterals;

VerifyCodeButton::VerifyCodeButton(Request request, SecondTicker* ticker, QWidget* parent)
    : QPushButton(parent), request_(std::move(request)), ticker_(ticker ? ticker : new SecondTicker(this))
{
    setObjectName(u"verifyCodeButton"_s);
    ticker_->setParent(this);
    ticker_->wire();
    setFlat(true);
    setMinimumSize(48, 48);
    connect(ticker_, &SecondTicker::tick, this, &VerifyCodeButton::onTick);
    connect(this, &QPushButton::clicked, this, [this] { launchDetached([this] { return tap(); }); });
    refresh();
}

VerifyCodeButton::~VerifyCodeButton()
{
    ticker_->stop();
}

QCoro::Task<void> VerifyCodeButton::tap()
{
    if (!enabled_)
        co_return;
    enabled_ = false;
    refresh();
    QPointer<VerifyCodeButton> self = this;
    bool sent = false;
    try {
        sent = co_await request_();
    } catch (...) {
        sent = false; // the request shows its own error; the user may retry at once
    }
    // The button may be destroyed while the request runs; no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (sent) {
        ticker_->stop();
        // At 0 the label still reads "Get code" on a disabled button; the first tick shows 59.
        elapsed_ = 0;
        ticker_->start();
    } else {
        enabled_ = true;
    }
    refresh();
}

void VerifyCodeButton::onTick()
{
    if (!elapsed_)
        return;
    *elapsed_ += 1;
    if (*elapsed_ >= kSeconds) {
        ticker_->stop();
        elapsed_.reset();
        enabled_ = true;
    }
    refresh();
}

void VerifyCodeButton::refresh()
{
    QString label;
    if (enabled_ || !elapsed_ || *elapsed_ <= 0) {
        label = L10n::text(u"获取验证码"_s, u"取得驗證碼"_s, u"Get code"_s);
    } else {
        const QString n = QString::number(kSeconds - *elapsed_);
        label = L10n::text(n + u"秒后重发"_s, n + u" 秒後重新發送"_s, u"Resend in "_s + n + u"s"_s);
    }
    setText(label);
    setEnabled(enabled_);
}
