// The stores a user's record allows: the sign-in's shop picker and every page's shop choice offer
// those and no others; an administrator is offered all of the company's.

#include "demo_fixture.h"

#include "features/auth/auth_requests.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/settings_requests.h"

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

class DemoStoreAccessTest : public DemoTest
{
protected:
    static QStringList ids(const PageResult<ShopModel>& page)
    {
        QStringList out;
        for (const ShopModel& s : page.items)
            out << s.ID();
        return out;
    }
    // What the sign-in offers the user and, once signed in, what a page's shop choice lists.
    static std::pair<QStringList, QStringList> offered(const QString& user, const QString& password)
    {
        const LoginModel model(J::map(awaitTask(Api::login(u"18800000001"_s, user, password))));
        Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        return {ids(awaitTask(AuthRequests::shopPage(model, 1))), ids(awaitTask(PickersRequests::shops(1)))};
    }
};

} // namespace

TEST_F(DemoStoreAccessTest, EachUserIsOfferedTheStoresItsRecordAllows)
{
    const QStringList both{u"900101"_s, u"900102"_s};
    const auto [signIn, choice] = offered(u"admin"_s, u"demo123"_s);
    EXPECT_EQ(signIn, both);
    EXPECT_TRUE(choice.contains(both[0]) && choice.contains(both[1])) << choice.join(u',').toStdString();
    EXPECT_EQ(offered(u"cashier"_s, u"demo123"_s), std::pair(QStringList{u"900101"_s}, QStringList{u"900101"_s}))
        << "the cashier's record allows one store";

    // A user given one store, then the other, is offered just that one each time.
    signInRetail();
    awaitTask(R::send(R::kAddUserCode,
                      R::addUserParams(u"clerk1"_s, u"店员 小林"_s, u"pw"_s,
                                       QList<ShopModel>{ShopModel(JsonMap{{u"ID"_s, u"900101"_s}})}, JsonList())));
    EXPECT_EQ(offered(u"clerk1"_s, u"pw"_s).first, QStringList{u"900101"_s});
    signInRetail();
    QString clerkId;
    for (const UserInfoModel& u : awaitTask(R::users(1)).items)
        if (u.USERCODE() == u"clerk1"_s)
            clerkId = u.USERID();
    ASSERT_FALSE(clerkId.isEmpty());
    awaitTask(R::send(R::kUserShopsCode,
                      R::userShopsParams(clerkId, QList<ShopModel>{ShopModel(JsonMap{{u"ID"_s, u"900102"_s}})})));
    EXPECT_EQ(offered(u"clerk1"_s, u"pw"_s), std::pair(QStringList{u"900102"_s}, QStringList{u"900102"_s}));
    EXPECT_TRUE(Session::instance().loginModel()->ShopID().isEmpty())
        << "the sign-in no longer names the store the record took away";
}
