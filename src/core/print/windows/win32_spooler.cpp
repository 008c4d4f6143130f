/*
 * Runs blocking spooler calls on a thread pool under a time limit and turns their outcome into a
 * plain result or a PrintException with localized text. Each coroutine packs its call into a
 * lambda with copies of what it needs, awaits it, and then tells apart a worker that threw, a
 * limit that passed and a result that came back. The worker collects the error code and text
 * itself, and the coroutine chooses the message. System wording passes through
 * serviceFailedMessage, which maps known phrases to translated reasons.
 */
#include "core/print/windows/win32_spooler.h"

#include "core/l10n/l10n.h"
#include "core/print/print_exception.h"
#include "core/utils/blocking_pool.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

// What a worker learnt about the printer list: none when it could not be read.
struct ListOutcome
{
    std::optional<QStringList> names;
    // Filled in together with detail, and only when names is empty.
    quint32 code = 0;
    QString detail;
};

QString quotedName(const QString& name)
{
    return u'"' + name + u'"';
}

void debugLine(const QString& line)
{
    // noquote stops QDebug from adding quotes and escapes of its own, so a name appears just as
    // quotedName wrapped it.
    qDebug().noquote() << line;
}

// A spooler that failed to answer: its own words when it said any, else that it did not answer.
PrintException serviceFailure(const SpoolResult& r)
{
    return PrintException(Win32Spooler::serviceFailedMessage(r.detail));
}

} // namespace

Win32Spooler::Win32Spooler(std::shared_ptr<Spooler> spooler, std::shared_ptr<BlockingPool> pool)
    : spooler_(std::move(spooler)), pool_(std::move(pool))
{}

std::shared_ptr<BlockingPool> Win32Spooler::defaultPool()
{
    // A few threads: enough for a list, a check and a job at once, while stuck calls stay bounded.
    static const auto pool = std::make_shared<BlockingPool>(4);
    return pool;
}

// Like the other messages, gives the Simplified Chinese, Traditional Chinese and English texts in
// that order, and L10n::text picks one.
QString Win32Spooler::notFoundMessage()
{
    return L10n::text(QStringLiteral("未找到该打印机，请确认已连接并安装驱动"),
                      QStringLiteral("找不到此印表機，請確認已連接並安裝驅動程式"),
                      QStringLiteral("Printer not found. Make sure it is connected and its driver is installed"));
}

QString Win32Spooler::notSelectedMessage()
{
    return L10n::text(QStringLiteral("未选择 USB 打印机"), QStringLiteral("未選擇 USB 印表機"),
                      QStringLiteral("No USB printer selected"));
}

QString Win32Spooler::sendFailedMessage()
{
    return L10n::text(QStringLiteral("发送失败，请检查打印机是否开机并已连接"),
                      QStringLiteral("傳送失敗，請檢查印表機是否開機並已連接"),
                      QStringLiteral("Failed to send data. Check that the printer is on and connected"));
}

// Used both when a time limit passes and when the spooler's own words amount to no answer.
QString Win32Spooler::notAnsweringMessage()
{
    return L10n::text(
        QStringLiteral("系统打印服务没有响应，请检查打印服务后重试"),
        QStringLiteral("系統列印服務沒有回應，請檢查列印服務後重試"),
        QStringLiteral("The system print service is not answering. Check the print service and try again"));
}

namespace {

// The system's words for the common ways a print service fails, in the program's language. The
// words come in the system's language whatever the program's, so they are never shown as such.
struct ServiceReason
{
    // One phrase found anywhere in the detail, whatever its case, is enough to choose this reason.
    QStringList systemWords;
    const char16_t* zh;
    const char16_t* zhHant;
    const char16_t* en;
};

const QList<ServiceReason>& serviceReasons()
{
    static const QList<ServiceReason> reasons{
        {{u"Host is down"_s, u"Connection refused"_s, u"No such file or directory"_s},
         u"打印服务未运行",
         u"列印服務未執行",
         u"the print service is not running"},
        {{u"Network is unreachable"_s, u"No route to host"_s, u"Name or service not known"_s,
          u"Temporary failure in name resolution"_s},
         u"无法连接到打印服务所在的电脑",
         u"無法連線至列印服務所在的電腦",
         u"the computer of the print service cannot be reached"},
        {{u"Permission denied"_s, u"Forbidden"_s, u"Unauthorized"_s, u"Not authorized"_s},
         u"没有使用打印服务的权限",
         u"沒有使用列印服務的權限",
         u"no permission to use the print service"},
        {{u"Connection reset"_s, u"Broken pipe"_s, u"Bad file descriptor"_s},
         u"与打印服务的连接中断",
         u"與列印服務的連線中斷",
         u"the connection to the print service broke off"},
    };
    return reasons;
}

// Words that say the service did not answer, rather than why it failed.
bool saysNoAnswer(const QString& detail)
{
    // "Success" has to be the whole text, while the other phrases may stand anywhere: "Connection
    // timed out" counts as no answer, but "Success: queue full" does not.
    return detail.isEmpty() || detail.compare(u"Success", Qt::CaseInsensitive) == 0
        || detail.contains(u"timed out", Qt::CaseInsensitive)
        || detail.contains(u"Resource temporarily unavailable", Qt::CaseInsensitive);
}

} // namespace

QString Win32Spooler::serviceFailedMessage(const QString& detail)
{
    // Trimming comes first so that a detail of blanks alone becomes empty and reads as no answer.
    const QString words = detail.trimmed();
    // A stuck service reads the same whether a print or the printer list ran into it.
    if (saysNoAnswer(words))
        return notAnsweringMessage();
    // The first match decides, so the order of the table matters. "connect: Connection refused"
    // matches the first entry and puts "the print service is not running" between the brackets.
    for (const ServiceReason& r : serviceReasons()) {
        for (const QString& w : r.systemWords) {
            if (!words.contains(w, Qt::CaseInsensitive))
                continue;
            // The language is chosen here, at each call, because the table is static and is built
            // only once.
            const QString reason =
                L10n::text(QString::fromUtf16(r.zh), QString::fromUtf16(r.zhHant), QString::fromUtf16(r.en));
            return L10n::text(u"系统打印服务不可用（%1），请检查打印服务后重试"_s,
                              u"系統列印服務無法使用（%1），請檢查列印服務後重試"_s,
                              u"The system print service is unavailable (%1). Check the print service and try again"_s)
                .arg(reason);
        }
    }
    // Words we do not know stay as a detail under the message, not inside it.
    return L10n::text(u"系统打印服务不可用，请检查打印服务后重试"_s, u"系統列印服務無法使用，請檢查列印服務後重試"_s,
                      u"The system print service is unavailable. Check the print service and try again"_s)
        + u'\n' + L10n::text(u"详情："_s, u"詳情："_s, u"Details: "_s) + words;
}

QString Win32Spooler::pendingMessage()
{
    return L10n::text(
        u"打印任务已进入系统打印队列，但尚未打印；打印服务恢复后会自动打印，请先查看打印队列，以免重复打印"_s,
        u"列印工作已進入系統列印佇列，但尚未列印；列印服務恢復後會自動列印，請先查看列印佇列，以免重複列印"_s,
        u"The print job is in the system's print queue but has not printed yet. It prints when the print service "
        u"resumes; check the queue before printing again"_s);
}

QString Win32Spooler::pausedMessage()
{
    return L10n::text(
        QStringLiteral("打印机已暂停，请在系统打印设置中恢复后重试"),
        QStringLiteral("印表機已暫停，請在系統列印設定中繼續後重試"),
        QStringLiteral("The printer is paused. Resume it in the system's printer settings and try again"));
}

QString Win32Spooler::rejectingMessage()
{
    return L10n::text(
        QStringLiteral("打印机不接受打印任务，请在系统打印设置中启用后重试"),
        QStringLiteral("印表機不接受列印工作，請在系統列印設定中啟用後重試"),
        QStringLiteral("The printer is not accepting jobs. Enable it in the system's printer settings and try again"));
}

// For a job whose fate is unknown: the limit passed too late to abandon it, or the worker reported
// it as left behind. pendingMessage is for a job known to be queued.
QString Win32Spooler::leftInQueueMessage()
{
    return L10n::text(QStringLiteral("打印任务可能仍在系统打印队列中，请先查看打印机和打印队列，以免重复打印"),
                      QStringLiteral("列印工作可能仍在系統列印佇列中，請先查看印表機與列印佇列，以免重複列印"),
                      QStringLiteral("The print job may still be in the system's print queue. Check the printer and "
                                     "the queue before printing again"));
}

bool Win32Spooler::isVirtualPrinter(const QString& name)
{
    // The name is lowered first, so the literals must be lower case too. Three names must match in
    // full and OneNote may stand anywhere: "Fax" is virtual, "Fax Room 2" is not, "OneNote
    // (Desktop)" is.
    const QString n = name.toLower();
    return n == u"microsoft print to pdf" || n == u"microsoft xps document writer" || n == u"fax"
        || n.contains(u"onenote");
}

QCoro::Task<bool> Win32Spooler::printerExists(QString name) const
{
    // The lambda owns a share of the spooler, so a worker left behind after the limit can finish
    // even if this object is gone.
    auto spooler = spooler_;
    const auto open = [spooler, name]() -> SpoolResult {
        // Opening the printer is the whole test; the handle is closed again at once and nothing is
        // sent.
        const auto handle = spooler->openPrinter(name);
        if (!handle) {
            // Read on the worker before any other spooler call can change it. Only
            // kServiceUnavailable means the service is down; any other code is taken as an unknown
            // printer.
            const quint32 code = spooler->lastError();
            return {code == Spooler::kServiceUnavailable ? SpoolStatus::unavailable : SpoolStatus::notFound, code,
                    spooler->lastErrorText()};
        }
        spooler->closePrinter(*handle);
        return {};
    };
    std::optional<SpoolResult> result;
    try {
        auto call = pool_->runWithin(open, openLimit);
        result = co_await std::move(call);
    } catch (const std::exception& e) {
        // A worker that threw is logged and reads as a missing printer, whereas a passed limit
        // raises an exception.
        debugLine(QStringLiteral("USB print: open printer ") + quotedName(name) + QStringLiteral(" failed: ")
                  + QString::fromUtf8(e.what()));
        co_return false;
    }
    // An empty optional means the limit passed before the worker answered.
    if (!result) {
        debugLine(QStringLiteral("USB print: open printer ") + quotedName(name) + QStringLiteral(" timed out"));
        throw PrintException(notAnsweringMessage());
    }
    if (result->status == SpoolStatus::unavailable)
        throw serviceFailure(*result);
    co_return result->status == SpoolStatus::ok;
}

QCoro::Task<QStringList> Win32Spooler::listPrinters() const
{
    auto spooler = spooler_;
    const auto list = [spooler]() -> ListOutcome {
        ListOutcome o;
        o.names = spooler->enumPrinters();
        if (!o.names) {
            o.code = spooler->lastError();
            o.detail = spooler->lastErrorText();
        }
        return o;
    };
    std::optional<ListOutcome> outcome;
    try {
        auto call = pool_->runWithin(list, listLimit);
        outcome = co_await std::move(call);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("USB print: list printers failed: ") + QString::fromUtf8(e.what()));
        // A worker that threw yields an empty list; only a timeout or an unreadable list is raised
        // to the caller.
        co_return QStringList();
    }
    if (!outcome) {
        debugLine(QStringLiteral("USB print: list printers timed out"));
        throw PrintException(notAnsweringMessage());
    }
    // No list is a failure, but a list without entries is a valid answer and goes on to an empty
    // result.
    if (!outcome->names) {
        debugLine(QStringLiteral("USB print: list printers failed, error ") + QString::number(outcome->code) + u' '
                  + outcome->detail);
        throw PrintException(serviceFailedMessage(outcome->detail));
    }
    QStringList out;
    for (const QString& n : *outcome->names) {
        if (!isVirtualPrinter(n))
            out << n;
    }
    co_return out;
}

QCoro::Task<void> Win32Spooler::sendRaw(QString name, QByteArray bytes) const
{
    auto spooler = spooler_;
    // Shared between this coroutine and the worker, so each can still read it after the other has
    // ended. It records how far the job got.
    auto guard = std::make_shared<SpoolJobGuard>();
    const auto job = [spooler, name, bytes, guard]() { return runRawJob(*spooler, name, bytes, *guard); };
    std::optional<SpoolResult> result;
    try {
        auto call = pool_->runWithin(job, sendLimit);
        result = co_await std::move(call);
    } catch (const PrintException&) {
        throw;
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("USB print failed on its worker: ") + QString::fromUtf8(e.what()));
        throw PrintException(sendFailedMessage());
    }
    if (!result) {
        debugLine(QStringLiteral("USB print: send to ") + quotedName(name) + QStringLiteral(" timed out"));
        // The worker is left behind. Before the document was ended it aborts the job once it
        // wakes; after, the job is the spooler's and may still print.
        if (!guard->abandon())
            throw PrintException(leftInQueueMessage());
        // Reached only when the job could still be abandoned. If it had started, sending is what
        // failed; if not, the service never got as far as taking it.
        throw PrintException(guard->started() ? sendFailedMessage() : notAnsweringMessage());
    }
    // Only ok returns normally. Each other status writes its technical details to the log and then
    // throws the text meant for the user.
    switch (result->status) {
    case SpoolStatus::ok:
        co_return;
    case SpoolStatus::notFound:
        debugLine(QStringLiteral("USB print: printer ") + quotedName(name) + QStringLiteral(" not found"));
        throw PrintException(notFoundMessage());
    case SpoolStatus::paused:
        debugLine(QStringLiteral("USB print: printer ") + quotedName(name) + QStringLiteral(" is paused"));
        throw PrintException(pausedMessage());
    case SpoolStatus::rejecting:
        debugLine(QStringLiteral("USB print: printer ") + quotedName(name) + QStringLiteral(" rejects jobs"));
        throw PrintException(rejectingMessage());
    case SpoolStatus::unavailable:
        debugLine(QStringLiteral("USB print: print service unavailable: ") + result->detail);
        throw serviceFailure(*result);
    // Raised as an error even though the whole job is queued, because a caller told of plain
    // success or plain failure might lead the user to print twice.
    case SpoolStatus::pending:
        debugLine(QStringLiteral("USB print: job to ") + quotedName(name)
                  + QStringLiteral(" is queued but not reported printed"));
        throw PrintException(pendingMessage());
    case SpoolStatus::left:
        debugLine(QStringLiteral("USB print: failed job left in the queue, win32 error ")
                  + QString::number(result->code));
        throw PrintException(leftInQueueMessage());
    case SpoolStatus::failed:
        debugLine(QStringLiteral("USB print failed, win32 error ") + QString::number(result->code) + u' '
                  + result->detail);
        throw PrintException(sendFailedMessage());
    }
}
