#pragma once

// The photos a table paints in its cells, by address: each asked of the network once while it is
// kept, and the table told when one comes so that it paints it. A column of photos then costs no
// widget a row. Only the last few hundred addresses are kept; a dropped one is asked again when a
// row of it comes near the view.

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

class NetReply;

class CellPictures : public QObject
{
    Q_OBJECT
public:
    static constexpr int kKept = 300;

    explicit CellPictures(QObject* parent = nullptr);
    ~CellPictures() override;

    // Asks for the picture at an address not asked yet; blank addresses and anything but http(s)
    // never reach the network.
    void want(const QString& address);
    // Whether the address was asked of the network (and is still kept).
    bool requested(const QString& address) const { return entries_.contains(address); }
    // The picture once it has come; null while it loads and when it failed.
    QPixmap picture(const QString& address) const;
    // How many fetches were started since the store was made.
    int fetches() const { return fetches_; }

signals:
    // A fetch has ended, with a picture or without one.
    void settled(const QString& address);

private:
    struct Entry
    {
        QPixmap picture;
        QPointer<NetReply> reply;
    };
    void forget(const QString& address);

    QHash<QString, Entry> entries_;
    QStringList order_;
    int fetches_ = 0;
};
