#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class NetReply;

enum class ImageFit { contain, cover, fill };

// Shows a server picture (or freshly picked bytes) with a placeholder while it loads or when it
// fails; fetches again when a picture of this run was uploaded.
class ServerImageView : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString folder;
        QString name;
        QString placeholder; // image asset name, optional
        std::optional<int> width;
        std::optional<int> height;
        ImageFit fit = ImageFit::cover;
        std::optional<double> cornerRadius;
        std::optional<QByteArray> bytes;
    };
    explicit ServerImageView(Options options, QWidget* parent = nullptr);
    ~ServerImageView() override;

    QSize sizeHint() const override;
    // What is shown now: "bytes", "network", or "placeholder".
    QString showing() const;
    QString requestedUrl() const { return requestedUrl_; }

    // Only http and https addresses are ever fetched.
    static bool isFetchable(const QString& address);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    Options options_;
    QPixmap picture_;
    QString requestedUrl_;
    QPointer<NetReply> reply_;
    bool fromBytes_ = false;
};
