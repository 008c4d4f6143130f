#include "demo_printer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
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
    // Servers may share a folder, at once or one after another: each run names its jobs by its start
    // time and process (and, for a second printer of the process, its place), so none overwrites
    // another's jobs.
    static int started = 0;
    QString tag = u"job-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s) + u"-p"_s
        + QString::number(QCoreApplication::applicationPid());
    if (++started > 1)
        tag += u"-"_s + QString::number(started);
    for (int n = 2; !QDir(folder_).entryList({tag + u"-*"_s}, QDir::Files).isEmpty(); ++n)
        tag = tag.section(u'-', 0, 3) + u"-"_s + QString::number(started * 100 + n);
    runTag_ = tag;
    jobs_ = 0;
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
    const QString file = QDir(folder_).filePath(runTag_ + u"-%1.bin"_s.arg(jobs_, 3, 10, QChar(u'0')));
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
