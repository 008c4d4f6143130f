#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

// A pretend raw network printer for trying printing: listens on 127.0.0.1, takes every connection's
// bytes as one job, keeps it as a file in its folder and reports it in one line.
class DemoPrinter : public QObject
{
    Q_OBJECT
public:
    using Log = std::function<void(const QString& line)>;

    DemoPrinter(QString folder, Log log, QObject* parent = nullptr);
    ~DemoPrinter() override;

    // Creates the folder and listens on the port (0 picks a free one). Jobs are named
    // "job-<yyyyMMdd-HHmmss>-p<process>-<NNN>.bin", counted from 1 in each run.
    bool start(quint16 port);
    quint16 port() const;
    const QString& folder() const { return folder_; }
    // The number of the last job kept in this run.
    int lastJob() const { return jobs_; }

    // "ESC/POS receipt", "TSPL label" or "raw" by how the bytes begin.
    static QString kindOf(const QByteArray& job);

signals:
    void jobSaved(const QString& file, qint64 bytes);

private:
    void finish(QTcpSocket* socket);

    QString folder_;
    Log log_;
    QTcpServer* server_ = nullptr;
    QHash<QTcpSocket*, QByteArray> pending_;
    QString runTag_;
    int jobs_ = 0;
};
