#pragma once

// What the list benches share: a 1366 x 768 window with the navigator over an empty home page,
// signed in as the bench asks, and the catalogue's goods rows.

#include "core/app/app_navigator.h"
#include "core/model/json.h"
#include "core/session/session.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "shared/models/login_model.h"

#include <QChar>
#include <QVBoxLayout>
#include <QWidget>

class BenchWindow
{
public:
    explicit BenchWindow(const JsonMap& login)
    {
        Session::instance().beginLogin(LoginModel(login), QStringLiteral("sid"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* navigator = new Navigator;
        layout->addWidget(navigator);
        window.resize(1366, 768);
        window.show();
        AppNavigator::install(navigator);
        AppNavigator::setRoot(new Home);
        FrameScheduler::settle();
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    QWidget window;

private:
    class Home : public AppPage
    {
    public:
        QString routeName() const override { return QStringLiteral("HomePage"); }
    };
};

// Goods item n of the bench catalogue: a picture-less item, every seventh a service.
inline JsonMap benchGoodsRow(qint64 n)
{
    using namespace Qt::StringLiterals;
    return JsonMap{{u"ID"_s, u"G%1"_s.arg(n)},
                   {u"NAME"_s, u"商品 %1"_s.arg(n)},
                   {u"CODE"_s, u"69%1"_s.arg(n, 11, 10, QChar(u'0'))},
                   {u"PRICE"_s, 1 + n % 50},
                   {u"GOODSMODE"_s, n % 7 == 0 ? 1 : 0},
                   {u"STATUS"_s, 1},
                   {u"STOCKQTY"_s, n % 30},
                   {u"ISSTOCKTIPS"_s, n % 11 == 0},
                   {u"IMAGECOUNT"_s, 0}};
}
