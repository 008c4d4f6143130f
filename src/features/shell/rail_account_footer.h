#pragma once

#include "core/ui/theme/theme_follower.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QAbstractButton;
class QBoxLayout;
class QToolButton;
class RailAvatar;
class LoginModel;

// Who is signed in, as the footer shows it.
struct RailAccount
{
    QString name; // UserName, else UserCode, trimmed
    QString company; // CompanyName, trimmed
    QString shop; // ShopName, trimmed
    QString initial; // first character of name, upper case; empty without a name
    QString tooltip; // the non-empty ones of name, company, shop, one a line

    static RailAccount from(const LoginModel& model);
};

// The signed-in user with a log-out button, at the bottom of the sidebar (extended) and of the
// navigation rail (compact). Extension t: given, or that of the rail (never
// extended here, so 0). Rebuilds whenever the session changes.
class RailAccountFooter : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    explicit RailAccountFooter(std::optional<double> extension, QWidget* parent = nullptr);

    double extension() const { return t_; }
    bool isExtended() const { return t_ >= 0.75; }
    QAbstractButton* logoutButton() const { return logout_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QToolButton* logoutButton();
    QBoxLayout* nameLines(const RailAccount& account);
    // Fonts, colours and the fitted texts of the theme in force.
    void applyTheme() override;

    double t_;
    QWidget* body_ = nullptr;
    QAbstractButton* logout_ = nullptr;
    QList<std::pair<QLabel*, QString>> texts_; // name first, then company and shop
};
