#include "demo_printer.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

DemoPrinter::DemoPrinter(QString folder, Log log, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), log_(std::move(log)), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_->nextPendingConnection()) {
            pending_.insert(s, QByteArray());
            connect(s, &QIODevice::readyRead, this, [this, s] { pending_[s] += s->readAll(); });
            connect(s, &QAbstractSocket::disconnected, this, [this, s] { finish(s); });
        }
    });
}

DemoPrinter::~DemoPrinter() = default;

bool DemoPrinter::start(quint16 port)
{
    if (!QDir().mkpath(folder_))
        return false;
    // A folder kept from an earlier run goes on numbering, so no earlier job is overwritten.
    static const QRegularExpression jobName(u"^job-(\\d+)\\.bin$"_s);
    for (const QString& name : QDir(folder_).entryList({u"job-*.bin"_s}, QDir::Files)) {
        if (const QRegularExpressionMatch m = jobName.match(name); m.hasMatch())
            jobs_ = qMax(jobs_, m.captured(1).toInt());
    }
    return server_->listen(QHostAddress::LocalHost, port);
}

quint16 DemoPrinter::port() const
{
    return server_->serverPort();
}

QString DemoPrinter::kindOf(const QByteArray& job)
{
    if (job.startsWith("\x1B\x40"))
        return u"ESC/POS receipt"_s;
    if (job.startsWith("SIZE "))
        return u"TSPL label"_s;
    return u"raw"_s;
}

void DemoPrinter::finish(QTcpSocket* socket)
{
    QByteArray job = pending_.take(socket) + socket->readAll();
    socket->deleteLater();
    // The client opens a connection without data to see whether the printer answers.
    if (job.isEmpty())
        return;
    ++jobs_;
    const QString file = QDir(folder_).filePath(u"job-%1.bin"_s.arg(jobs_, 3, 10, QChar(u'0')));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(job) != job.size() || !out.commit()) {
        if (log_)
            log_(u"demo-server: printer job %1 of %2 bytes could not be saved to %3"_s.arg(jobs_)
                     .arg(job.size())
                     .arg(file));
        return;
    }
    if (log_)
        log_(
            u"demo-server: printer job %1: %2, %3 bytes -> %4"_s.arg(jobs_).arg(kindOf(job)).arg(job.size()).arg(file));
    emit jobSaved(file, job.size());
}
