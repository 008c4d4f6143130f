#pragma once

// Who is signed in, and where: the merchant, the current store and the user, read from the
// session and drawn again whenever it changes.

#include <QString>
#include <QWidget>

class LoginModel;

class DashboardIdentityCard : public QWidget
{
    Q_OBJECT
public:
    struct Identity
    {
        QString merchant, shop, user;
        bool isEmpty() const { return merchant.isEmpty() && shop.isEmpty() && user.isEmpty(); }
    };
    // How the modern card places its header and detail items at a width.
    enum class Arrangement { row, single, sideBySide, stacked };

    explicit DashboardIdentityCard(QWidget* parent = nullptr);

    // The trimmed names; the user is "UserName", or "UserCode" when the name is blank.
    static Identity identityOf(const LoginModel& login);
    // The first character of the merchant's name, a whole code point.
    static QString avatarText(const QString& merchant);
    // One row from 560 × the text scale (at least 1); below it two details go side by side from 240 × the scale.
    static double rowMinWidth(double textScale);
    static double sideBySideMinWidth(double textScale);
    static Arrangement arrangementFor(double width, double textScale, int detailItems);

    const Identity& identity() const { return identity_; }
    Arrangement arrangement() const { return arrangement_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void arrange(int width);

    Identity identity_;
    Arrangement arrangement_ = Arrangement::single;
    bool classic_ = false;
    QWidget* card_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* header_ = nullptr;
    QList<QWidget*> details_;
};
