#pragma once

// Pictures of report rows: a picture by its full address, the server pictures of bills, goods and
// employees, and the icon of a pay type.

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class NetReply;

class ReportImage
{
public:
    // A square picture with cover fit; a blank address, loading and failures show the placeholder
    // application image. A corner radius rounds the picture and the placeholder alike.
    static QWidget* url(const QString& address, const QString& placeholder = QStringLiteral("g头像"), int size = 50,
                        double cornerRadius = 0);
    // The server pictures (folders "billimage", "goodsimage", "empimage") named by the identifier;
    // a tap callback makes the picture tappable.
    static QWidget* bill(const QString& billId, std::function<void()> onTap = {}, int size = 50);
    static QWidget* goods(const QString& goodsId, std::function<void()> onTap = {}, bool service = false, int size = 50,
                          double cornerRadius = 0);
    static QWidget* emp(const QString& empId, int size = 50);
    // The pay type's icon as an application image, picked for the UI style in force now.
    static QWidget* payType(const QString& name, int size = 50);

    // The classic icon of a pay type: "zf" + name when that picture exists, else "zf其它".
    static QString payTypeImageName(const QString& name);
    // The modern icon: bank cards share the card picture.
    static QString modernPayTypeImageName(const QString& name);
};

// The view behind ReportImage::url.
class ReportUrlImage : public QWidget
{
    Q_OBJECT
public:
    ReportUrlImage(const QString& address, const QString& placeholder, int size, double cornerRadius = 0,
                   QWidget* parent = nullptr);
    ~ReportUrlImage() override;

    // "placeholder" or "network".
    QString showing() const { return picture_.isNull() ? QStringLiteral("placeholder") : QStringLiteral("network"); }
    QString requestedUrl() const { return requested_; }
    QSize sizeHint() const override { return QSize(size_, size_); }
    double cornerRadius() const { return radius_; }

signals:
    // The fetch has ended, with a picture or without one.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
    double radius_;
    QString requested_;
    QString placeholderName_;
    QWidget* placeholder_ = nullptr;
    QPixmap picture_;
    QPointer<NetReply> reply_;
};
