#pragma once

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/theme/theme_follower.h"

#include <functional>

class NavScaffold;
class QLabel;
class ShellIconView;
class S;

// Stands where a page of a part of the program that is not built yet will go: it says so
// plainly instead of opening something half-made. As a tab root it has no back button.
class UnavailablePage : public ThemeFollower<AppPage>, public PageLifecycle
{
    Q_OBJECT
public:
    using Title = std::function<QString(const S&)>;

    // routeName: the name the page reports (a tab root keeps the name of the page it stands for).
    UnavailablePage(QString routeName, Title title, bool withBack, QWidget* parent = nullptr);
    QString routeName() const override { return routeName_; }

    static QString noticeText(const S& s);
    // Nothing to refresh: the notice does not change while shown.
    void viewWillAppear() override {}

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupContent(bool withBack);
    void retranslate();
    void applyTheme() override;

    QString routeName_;
    Title title_;
    NavScaffold* scaffold_ = nullptr;
    QLabel* note_ = nullptr;
    ShellIconView* art_ = nullptr;
};
