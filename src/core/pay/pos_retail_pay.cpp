// The retail payment step: sheet, balance password, then the page's sale.

#include "core/pay/pos_retail_pay.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_sign.h"
#include "core/pay/pay_money.h"
#include "core/session/session.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/completion.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "shared/sale/pos_retail_calc.h"

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

std::function<QCoro::Task<void>(std::chrono::milliseconds)> PosRetailPay::pause =
    [](std::chrono::milliseconds delay) -> QCoro::Task<void> { co_await QCoro::sleepFor(delay); };

PosRetailPay::PosRetailPay(QWidget* host, QString subject)
    : PendingScanPayGuard(host), host_(host), subject_(std::move(subject))
{}

// Either match is enough, so a renamed pay type with identifier -199 still counts.
bool PosRetailPay::paysFromBalance(const PayTypeModel& payType)
{
    // Checkout debits the balance by the identifier; the name is what cashiers see.
    return payType.ID() == u"-199"_s || payType.NAME() == u"余额支付"_s;
}

// Shows the pay-type sheet and waits for it; a choice made there is passed to handleChoice in a
// detached task. The handedOver completion joins the two, so this task ends only after the page's
// sale has, or at once when nothing was chosen.
QCoro::Task<void> PosRetailPay::showPosRetailPay(QString bizInterface, BuildParams buildParams, QString moneyText,
                                                 OnPaid onPaid, std::optional<VipInfoModel> member)
{
    const LoginModel login = Session::instance().loginModelOrEmpty();
    const bool withMember = member.has_value();
    // A walk-in customer has neither a balance nor an account to owe on.
    std::optional<QStringList> hidden;
    if (!withMember)
        hidden = QStringList{u"余额支付"_s, u"欠款"_s};

    // Becomes null when the page is destroyed. The guard is mixed into that page, so the callbacks
    // check this pointer before they touch any member.
    QPointer<QWidget> host = host_;
    auto handedOver = std::make_shared<Completion>();
    // Written by reference from onChoice, which therefore has to run before the sheet's task
    // completes, while this frame is still waiting.
    bool chosen = false;
    ChoosePayTypeArgs args{
        .context = host_,
        .bizInterface = bizInterface,
        .buildParams = [buildParams](const PayTypeModel& payType, const Decimal& amount, qint64 points,
                                     const Decimal& covered) -> std::optional<JsonMap> {
            // There is no client serial at this point; handleChoice passes the one from the choice
            // when it has to build the parameters itself.
            return buildParams(payType, amount, points, covered, std::nullopt);
        },
        .descStr = withMember ? member->NAME() : QString(),
        .memberPoints = withMember ? J::integer(member->raw(u"INTEGRAL"_s)) : 0,
        .allowPoints = withMember && login.CompanyConfig().ISPAYINTEGRAL(),
        .amount = PayMoney::parse(moneyText),
        .hiddenSystemPayTypeNames = hidden,
        .onChoice =
            [this, host, handedOver, &chosen, buildParams, onPaid, member](const PayChoice& choice) {
                chosen = true;
                if (!host) {
                    // With the page gone no sale will run, but chosen is already set, so the
                    // completion must be finished here or the wait at the end would have nothing
                    // to end it.
                    handedOver->finish();
                    return;
                }
                launchDetached([this, host, handedOver, choice, buildParams, onPaid, member]() -> QCoro::Task<void> {
                    // Its destructor finishes the completion on every way out of this coroutine, a
                    // thrown error included.
                    struct Done
                    {
                        std::shared_ptr<Completion> completion;
                        ~Done() { completion->finish(); }
                    } done{handedOver};
                    if (host) {
                        QCoro::Task<void> handled = handleChoice(choice, buildParams, onPaid, member);
                        co_await std::move(handled);
                    }
                });
            },
        .onPendingScanPay = pendingScanPayCallback(),
        .subject = subject_,
        .shopId = login.ShopID(),
    };
    // Named tasks: g++ 12 may destroy temporaries of a co_await expression twice.
    QCoro::Task<void> sheet = ChoosePayTypeSheet::show(std::move(args));
    co_await std::move(sheet);
    // The sheet hands over without waiting; the step ends when the page's sale has.
    if (chosen)
        co_await Completion::wait(handedOver, false);
}

// Runs after the sheet: settles the parameters, marks a scan payment as pending, asks for the
// balance password where needed, then awaits the page's sale. An early return leaves onPaid
// uncalled and still lets showPosRetailPay complete.
QCoro::Task<void> PosRetailPay::handleChoice(PayChoice choice, BuildParams buildParams, OnPaid onPaid,
                                             std::optional<VipInfoModel> member)
{
    QPointer<QWidget> host = host_;
    // Parameters that came with the choice are used unchanged, so the sale sends the same ones;
    // they are built here only when the choice has none.
    const JsonMap params = choice.params
        ? *choice.params
        : buildParams(choice.payType, choice.amount, choice.payIntegral, choice.integralMoney, choice.clientSn);
    // A scan payment is pending from here until the sale has gone through.
    markPendingScanPay(choice.clientSn, params);

    // The password is asked only when a member pays from the balance and the account requires one;
    // other payments go straight to the sale.
    if (member && paysFromBalance(choice.payType) && member->ISUSEPASSWD()) {
        const QString amountText = PayMoney::fixed2(choice.amount);
        const QString title = L10n::text(u"支付密码"_s, u"支付密碼"_s, u"Payment password"_s);
        QCoro::Task<std::optional<QString>> asked = Dialogs::payPassword(amountText, title);
        const std::optional<QString> entered = co_await std::move(asked);
        // The page may have closed while the dialog was open, or the cashier dismissed it; both
        // end the step without a sale.
        if (!host || !entered)
            co_return;
        // The entry is hashed first because the member record is compared as an MD5 hex digest. A
        // wrong entry is not asked for again; the step ends.
        if (ApiSign::md5Hex(*entered) != member->PASSWORD()) {
            Hud::error(L10n::text(u"密码不正确"_s, u"密碼不正確"_s, u"Incorrect password"_s));
            co_return;
        }
        QCoro::Task<void> paused = pause(kPasswordPause);
        co_await std::move(paused);
        // The pause is another wait during which the page can close, so the host is checked again
        // before its callback runs.
        if (!host)
            co_return;
    }
    // The pending mark is not cleared here, even after onPaid returns; that is left to the page,
    // through clearPendingScanPay, or to the synchronised event.
    QCoro::Task<void> paid = onPaid(params, choice);
    co_await std::move(paid);
}
