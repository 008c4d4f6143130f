#include "core/print/windows/win32_spooler.h"

#include "core/l10n/l10n.h"
#include "core/print/print_exception.h"
#include "core/utils/time_limit.h"

#include <QDebug>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

struct JobOutcome
{
    std::optional<SpoolResult> result;
    QString error; // set when the worker failed unexpectedly
};

QString quotedName(const QString& name)
{
    return u'"' + name + u'"';
}

template <typename T> QCoro::Task<T> awaitFuture(QFuture<T> future)
{
    co_return co_await future;
}

void debugLine(const QString& line)
{
    qDebug().noquote() << line;
}

} // namespace

Win32Spooler::Win32Spooler(std::shared_ptr<Spooler> spooler) : spooler_(std::move(spooler)) {}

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

bool Win32Spooler::isVirtualPrinter(const QString& name)
{
    const QString n = name.toLower();
    return n == u"microsoft print to pdf" || n == u"microsoft xps document writer" || n == u"fax"
        || n.contains(u"onenote");
}

QCoro::Task<bool> Win32Spooler::printerExists(QString name) const
{
    auto spooler = spooler_;
    auto future = QtConcurrent::run([spooler, name]() -> JobOutcome {
        try {
            const auto handle = spooler->openPrinter(name);
            if (!handle)
                return {SpoolResult{SpoolStatus::notFound, spooler->lastError()}, {}};
            spooler->closePrinter(*handle);
            return {SpoolResult{}, {}};
        } catch (const std::exception& e) {
            return {std::nullopt, QString::fromUtf8(e.what())};
        }
    });
    const JobOutcome outcome = co_await awaitFuture(future);
    if (!outcome.result) {
        debugLine(QStringLiteral("USB print: open printer ") + quotedName(name) + QStringLiteral(" failed: ")
                  + outcome.error);
        co_return false;
    }
    co_return outcome.result->status == SpoolStatus::ok;
}

QCoro::Task<QStringList> Win32Spooler::listPrinters() const
{
    auto spooler = spooler_;
    auto future = QtConcurrent::run([spooler]() -> std::pair<std::optional<QStringList>, QString> {
        try {
            return {spooler->enumPrinters().value_or(QStringList()), {}};
        } catch (const std::exception& e) {
            return {std::nullopt, QString::fromUtf8(e.what())};
        }
    });
    const auto [names, error] = co_await awaitFuture(future);
    if (!names) {
        debugLine(QStringLiteral("USB print: list printers failed: ") + error);
        co_return QStringList();
    }
    QStringList out;
    for (const QString& n : *names) {
        if (!isVirtualPrinter(n))
            out << n;
    }
    co_return out;
}

QCoro::Task<void> Win32Spooler::sendRaw(QString name, QByteArray bytes) const
{
    auto spooler = spooler_;
    auto guard = std::make_shared<SpoolJobGuard>();
    auto future = QtConcurrent::run([spooler, name, bytes, guard]() -> JobOutcome {
        try {
            return {runRawJob(*spooler, name, bytes, *guard), {}};
        } catch (const std::exception& e) {
            return {std::nullopt, QString::fromUtf8(e.what())};
        }
    });
    auto outcome = co_await withTimeLimit<JobOutcome>(awaitFuture(future), sendLimit);
    if (!outcome && !guard->abandon()) {
        // The worker already ended the document: the job is in the spooler's hands, so wait for
        // its answer rather than invite a second copy.
        outcome = co_await withTimeLimit<JobOutcome>(awaitFuture(future), sendLimit);
    }
    if (!outcome) {
        debugLine(QStringLiteral("USB print: send to ") + quotedName(name) + QStringLiteral(" timed out"));
        throw PrintException(sendFailedMessage());
    }
    if (!outcome->result) {
        debugLine(QStringLiteral("USB print failed on its worker: ") + outcome->error);
        throw PrintException(sendFailedMessage());
    }
    switch (outcome->result->status) {
    case SpoolStatus::ok:
        co_return;
    case SpoolStatus::notFound:
        debugLine(QStringLiteral("USB print: printer ") + quotedName(name) + QStringLiteral(" not found"));
        throw PrintException(notFoundMessage());
    case SpoolStatus::failed:
        debugLine(QStringLiteral("USB print failed, win32 error ") + QString::number(outcome->result->code));
        throw PrintException(sendFailedMessage());
    }
}
