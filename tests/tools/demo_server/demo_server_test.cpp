/*
 * Takes the demo server through what a new user meets: sign-in, permissions, registration, goods,
 * pictures and receipt QR codes, and at the end a printed receipt. Requests go through the
 * client's own API code, answers are unwrapped into maps and compared by names and counts, and
 * pages and goods pictures are fetched by plain HTTP. The printer is first tried alone over raw
 * sockets, then as the last link of a chain: sign in, save its address, sell, print and compare
 * the saved job with a receipt built from the same bill. The session and the printer hub are
 * single shared instances, so a test that relies on them signs in or resets the hub first.
 */
#include "demo_printer.h"
#include "demo_service.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/print/print_manager.h"
#include "core/print/print_test_support.h"
#include "core/print/printer_bluetooth.h"
#include "core/print/printer_role.h"
#include "core/print/receipt_mode.h"
#include "core/print/receipt_template.h"
#include "core/print/shop_qr_cache.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "demo_fixture.h"
#include "shared/models/bill_models.h"
#include "shared/models/login_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The demo handlers on the fixture's loopback server, with the client signing with the demo secret.
class DemoServerTest : public DemoTest
{
protected:
    // Lets a request's parameters be written in place as pairs. They are inserted in turn, so of
    // two equal keys the later value stands.
    static JsonMap params(std::initializer_list<std::pair<QString, Json>> entries)
    {
        JsonMap m;
        for (const auto& [k, v] : entries)
            m.insert(k, v);
        return m;
    }
    // Asks for the shops of the company and user in the given model, so the names are those this
    // login may list. Page 1 alone is read, which is enough for the one or two shops expected
    // here.
    QStringList shopNames(const LoginModel& model)
    {
        const JsonMap p = params({{QStringLiteral("Companyid"), model.CompanyID()},
                                  {QStringLiteral("isinvalid"), qint64(0)},
                                  {QStringLiteral("PN"), qint64(1)},
                                  {QStringLiteral("Filterstr"), QString()},
                                  {QStringLiteral("userid"), model.UserID()},
                                  {QStringLiteral("ClientType"), QStringLiteral("1")}});
        const JsonMap page = J::map(awaitTask(Api::call(QStringLiteral("2100132"), p)));
        QStringList names;
        for (const JsonMap& row : J::mapList(page.value(QStringLiteral("DataArr"))))
            names << J::str(row.value(QStringLiteral("NAME")));
        return names;
    }
};

} // namespace

TEST_F(DemoServerTest, ManagerSignsInAndListsTheTwoShops)
{
    // The three texts are the merchant code, the account and the password. The company, trade type
    // and shop read below come from the login answer itself.
    const LoginModel model(J::map(
        awaitTask(Api::login(QStringLiteral("18800000001"), QStringLiteral("admin"), QStringLiteral("demo123")))));
    EXPECT_EQ(model.CompanyID(), QStringLiteral("9001"));
    EXPECT_TRUE(model.IsAdmin());
    EXPECT_EQ(model.TradeType(), QStringLiteral("2"));
    EXPECT_EQ(model.ShopID(), QStringLiteral("900101"));
    EXPECT_EQ(shopNames(model).size(), 2);
    EXPECT_EQ(server.rejectedSignatures(), 0);
}

TEST_F(DemoServerTest, WrongPasswordAndWrongSecretAreRefused)
{
    // Runs while the client still signs with the demo secret, so the refusal is about the
    // password. The override below applies to the calls after it, so the two checks cannot change
    // places.
    EXPECT_EQ(apiError(Api::login(QStringLiteral("18800000001"), QStringLiteral("admin"), QStringLiteral("nope"))),
              QStringLiteral("商家代码、账号或密码错误"));
    DeploySettings::override(DeploySettings::kSignSecret, kSecret);
    // The credentials are right this time, which leaves the signature as the reason for the
    // refusal.
    EXPECT_EQ(apiError(Api::login(QStringLiteral("18800000001"), QStringLiteral("admin"), QStringLiteral("demo123"))),
              LoopbackServer::kBadSignature);
}

// The cashier's permissions differ from the manager's: only the listed codes are granted.
TEST_F(DemoServerTest, CashierGetsOnlyItsPermissions)
{
    const LoginModel model(J::map(
        awaitTask(Api::login(QStringLiteral("18800000002"), QStringLiteral("cashier"), QStringLiteral("demo123")))));
    EXPECT_FALSE(model.IsAdmin());
    EXPECT_EQ(model.TradeType(), QStringLiteral("1"));
    EXPECT_TRUE(model.ShopID().isEmpty()) << "the cashier picks a shop";
    // The session has to know the cashier before the permissions are loaded for it.
    Session::instance().beginLogin(model, QStringLiteral("00000000-0000-4000-8000-000000000000"));
    awaitTask(Purview::instance().load());
    // One granted and one withheld code are checked together, so neither granting all nor refusing
    // all would pass.
    EXPECT_TRUE(Purview::instance().check(QStringLiteral("21004010101")));
    EXPECT_FALSE(Purview::instance().check(QStringLiteral("21004040101")));
}

TEST_F(DemoServerTest, DemoAccountOfEachModeSignsIn)
{
    // The mode asked for and the trade type answered are numbered apart: mode 0 gives trade type 1
    // and mode 1 gives trade type 2.
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        const JsonMap account =
            awaitTask(Api::callMap(QStringLiteral("2100113_v1"),
                                   params({{QStringLiteral("versionText"), QString()},
                                           {QStringLiteral("tradeMode"), QString::fromLatin1(mode)}})));
        // Signs in with exactly what the demo account answer returned, so an account that is
        // offered but does not work fails here.
        const LoginModel model(J::map(awaitTask(Api::login(J::str(account.value(QStringLiteral("authCode"))),
                                                           J::str(account.value(QStringLiteral("userCode"))),
                                                           J::str(account.value(QStringLiteral("password")))))));
        EXPECT_EQ(model.TradeType(), QString::fromLatin1(mode) == u"0" ? QStringLiteral("1") : QStringLiteral("2"));
        EXPECT_FALSE(model.ShopID().isEmpty()) << "the demo answer names its shop";
    }
}

// A newcomer registers with the SMS code, then signs in; a reset changes the password.
TEST_F(DemoServerTest, RegistrationAndResetWork)
{
    // The number is unknown to the demo until the registration below. The first attempt sends a
    // wrong code and must leave it unregistered, or the real one could not follow.
    const QString mobile = QStringLiteral("13700001234");
    EXPECT_EQ(apiError(Api::call(
                  QStringLiteral("2100101_v1"),
                  params({{QStringLiteral("mobileno"), mobile}, {QStringLiteral("verifycode"), QStringLiteral("1")}}))),
              QStringLiteral("验证码错误"));
    // The code has to be requested before it is used. No message is sent to a phone in the test,
    // so verifyCode() reads it from the demo object.
    awaitTask(Api::call(QStringLiteral("2100124"), params({{QStringLiteral("MobileNo"), mobile}})));
    awaitTask(Api::call(QStringLiteral("2100101_v1"),
                        params({{QStringLiteral("mobileno"), mobile},
                                {QStringLiteral("companyname"), QStringLiteral("新店")},
                                {QStringLiteral("tradeid"), QStringLiteral("101")},
                                {QStringLiteral("linker"), QStringLiteral("张")},
                                {QStringLiteral("verifycode"), demo->verifyCode()},
                                {QStringLiteral("password"), QStringLiteral("pw1")},
                                {QStringLiteral("platform"), qint64(0)}})));
    // After registering, the mobile number serves as both merchant code and account name.
    const LoginModel fresh(J::map(awaitTask(Api::login(mobile, mobile, QStringLiteral("pw1")))));
    EXPECT_EQ(fresh.TradeType(), QStringLiteral("1"));
    // The company name given at registration is also the name of its one shop.
    EXPECT_EQ(shopNames(fresh), QStringList{QStringLiteral("新店")});

    // The reset asks for a code of its own and reads it again, rather than relying on the one from
    // the registration.
    awaitTask(Api::call(QStringLiteral("2100124"), params({{QStringLiteral("MobileNo"), mobile}})));
    awaitTask(Api::call(QStringLiteral("20660201"),
                        params({{QStringLiteral("mobileno"), mobile},
                                {QStringLiteral("newpassword"), QStringLiteral("pw2")},
                                {QStringLiteral("verifycode"), demo->verifyCode()}})));
    // The old password has to stop working, not just the new one start.
    EXPECT_FALSE(apiError(Api::login(mobile, mobile, QStringLiteral("pw1"))).isEmpty());
    awaitTask(Api::login(mobile, mobile, QStringLiteral("pw2")));
}

TEST_F(DemoServerTest, IndustriesPerKindAndTheBannerIndex)
{
    // The first industry's id begins with the digit of its type, as the 101 used in the
    // registration test begins with 1.
    for (qint64 type : {1, 2}) {
        const JsonMap data =
            awaitTask(Api::callMap(QStringLiteral("2100122"), params({{QStringLiteral("Type"), type}})));
        const QList<JsonMap> list = J::mapList(data.value(QStringLiteral("List")));
        EXPECT_EQ(list.size(), 4);
        EXPECT_TRUE(J::str(list.first().value(QStringLiteral("ID"))).startsWith(QString::number(type)));
    }
    // The index is named .txt but has to parse as JSON, since the file names are read from its
    // body.
    const ApiJsonResponse index = awaitTask(
        Api::sendJson("GET", server.baseUrl() + QStringLiteral("/resources/banner/version3.txt"), std::nullopt, {}));
    EXPECT_EQ(index.statusCode, 200);
    ASSERT_TRUE(index.body.has_value());
    const QList<JsonMap> files = J::mapList(index.body->mapValue().value(QStringLiteral("files")));
    // The first entry is used next, so a wrong count ends the test here.
    ASSERT_EQ(files.size(), 3);
    // The name is taken from the index, so this checks that a listed banner is really served.
    const ApiJsonResponse image = awaitTask(Api::sendJson("GET",
                                                          server.baseUrl() + QStringLiteral("/resources/banner/")
                                                              + J::str(files.first().value(QStringLiteral("name"))),
                                                          std::nullopt, {}));
    EXPECT_EQ(image.statusCode, 200);
}

// The demo run's support button opens this page; the browser must get it whole and as UTF-8.
TEST_F(DemoServerTest, CustomerServiceIsAPlaceholderPageInThreeLanguages)
{
    // Declared before the reply, so the reply is destroyed first and the manager does not delete
    // it a second time.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/customer-service")))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QStringLiteral("text/html")));
    // The case of the charset name is left open, since UTF-8 and utf-8 mean the same in this
    // header.
    EXPECT_TRUE(reply->header(QNetworkRequest::ContentTypeHeader)
                    .toString()
                    .contains(QStringLiteral("UTF-8"), Qt::CaseInsensitive));
    const QString page = QString::fromUtf8(reply->readAll());
    for (const QString& heading : {QStringLiteral("<h1>联系客服</h1>"), QStringLiteral("<h1>聯絡客服</h1>"),
                                   QStringLiteral("<h1>Customer service</h1>")})
        EXPECT_TRUE(page.contains(heading)) << heading.toStdString();
    // The closing tag at the end shows that the body was not cut short.
    EXPECT_TRUE(page.trimmed().endsWith(QStringLiteral("</html>")));
}

namespace {

// The goods page request as the sale grid sends it.
JsonMap goodsPageParams(qint64 page, std::optional<QString> filter, std::optional<QString> typeId, qint64 mode = -1)
{
    JsonMap p;
    p.insert(QStringLiteral("PN"), page);
    // An absent filter leaves the key out, while an empty one is sent as an empty text. The two
    // are different requests, and the goods test has a case for the empty one.
    if (filter)
        p.insert(QStringLiteral("FilterStr"), *filter);
    p.insert(QStringLiteral("status"), qint64(-1));
    p.insert(QStringLiteral("Mode"), mode);
    p.insert(QStringLiteral("ShopId"), QStringLiteral("900101"));
    if (typeId)
        p.insert(QStringLiteral("TypeID"), *typeId);
    return p;
}

// Keeps the order of the rows, so comparing two results also compares their sorting.
QStringList namesOf(const JsonMap& page)
{
    QStringList names;
    for (const JsonMap& row : J::mapList(page.value(QStringLiteral("DataArr"))))
        names << J::str(row.value(QStringLiteral("NAME")));
    return names;
}

} // namespace

TEST_F(DemoServerTest, GoodsTypesOfTheRetailShop)
{
    const JsonMap page =
        awaitTask(Api::callMap(QStringLiteral("21002030104"), params({{QStringLiteral("PN"), qint64(1)}})));
    // Compared as a list, so the types must come in this order.
    EXPECT_EQ(namesOf(page),
              (QStringList{QStringLiteral("饮料"), QStringLiteral("零食"), QStringLiteral("日用品"),
                           QStringLiteral("服务")}));
    EXPECT_EQ(J::integer(page.value(QStringLiteral("PageNumber"))), 1);
}

// Pages of 20; the filter matches names and barcodes, the type and the kind narrow the rows.
TEST_F(DemoServerTest, GoodsPagesHonourTheFilterTheTypeAndTheKind)
{
    const JsonMap first =
        awaitTask(Api::callMap(QStringLiteral("21002030101_v2"), goodsPageParams(1, std::nullopt, std::nullopt)));
    const qint64 total = J::integer(first.value(QStringLiteral("TotalNumber")));
    EXPECT_GE(total, 40);
    EXPECT_EQ(namesOf(first).size(), 20);
    // Rounds up to whole pages: 45 goods give (45 + 19) / 20 = 3, and 40 give 59 / 20 = 2.
    EXPECT_EQ(J::integer(first.value(QStringLiteral("PageNumber"))), (total + 19) / 20);
    const JsonMap last = awaitTask(
        Api::callMap(QStringLiteral("21002030101_v2"), goodsPageParams((total + 19) / 20, std::nullopt, std::nullopt)));
    // The last page holds what the full pages before it leave: 45 - 20 * 2 = 5, and with exactly
    // 40 goods 40 - 20 * 1 = 20, not 0.
    EXPECT_EQ(namesOf(last).size(), total - 20 * ((total + 19) / 20 - 1));
    for (const JsonMap& row : J::mapList(first.value(QStringLiteral("DataArr"))))
        EXPECT_FALSE(row.contains(QStringLiteral("picture"))) << "the demo's drawing hint stays on the server";

    // A case is one request and the exact names it must return, in order. The filter and the type
    // apply together, so the colas found by name vanish once type T02 is asked for as well. The
    // last case sends filter and type as empty texts and must equal the first page.
    struct Case
    {
        const char* what;
        JsonMap params;
        QStringList names;
    };
    const Case cases[] = {
        {"name part",
         goodsPageParams(1, QStringLiteral("可乐"), std::nullopt),
         {QStringLiteral("可口可乐 330ml"), QStringLiteral("百事可乐 330ml")}},
        {"barcode",
         goodsPageParams(1, QStringLiteral("6900001000372"), std::nullopt),
         {QStringLiteral("可口可乐 330ml")}},
        {"filter and type", goodsPageParams(1, QStringLiteral("可乐"), QStringLiteral("T02")), {}},
        {"services by type",
         goodsPageParams(1, std::nullopt, QStringLiteral("T04")),
         {QStringLiteral("手机贴膜"), QStringLiteral("快递代收"), QStringLiteral("充电宝租借"),
          QStringLiteral("礼品包装"), QStringLiteral("送货上门")}},
        {"services by kind", goodsPageParams(1, QStringLiteral("送"), std::nullopt, 1), {QStringLiteral("送货上门")}},
        {"empty filter is every row", goodsPageParams(1, QString(), QString()), namesOf(first)},
    };
    for (const Case& c : cases) {
        const JsonMap page = awaitTask(Api::callMap(QStringLiteral("21002030101_v2"), c.params));
        EXPECT_EQ(namesOf(page), c.names) << c.what;
    }
}

// The README's demo barcodes: a plain item, the item without discount, the low-stock item;
// an unknown code is answered with an empty record, not a failure.
TEST_F(DemoServerTest, BarcodeLookupFindsTheReadmeCodesAndAnswersAnUnknownOneEmpty)
{
    // An empty name stands for a code nobody knows, and an empty flag means that no flag is
    // checked for that item.
    struct Case
    {
        QString code;
        QString name;
        QString flag;
    };
    const Case cases[] = {
        {QStringLiteral("6900001000372"), QStringLiteral("可口可乐 330ml"), QString()},
        {QStringLiteral("6900001003335"), QStringLiteral("红牛 250ml"), QStringLiteral("ISNODISCOUNT")},
        {QStringLiteral("6900001006299"), QStringLiteral("德芙巧克力 43g"), QStringLiteral("ISSTOCKTIPS")},
        {QStringLiteral("0000000000000"), QString(), QString()},
    };
    for (const Case& c : cases) {
        const JsonMap data = awaitTask(Api::callMap(
            QStringLiteral("21002030110"),
            params({{QStringLiteral("ShopId"), QStringLiteral("900101")}, {QStringLiteral("Code"), c.code}})));
        const JsonMap obj = J::map(data.value(QStringLiteral("obj")));
        EXPECT_EQ(J::str(obj.value(QStringLiteral("NAME"))), c.name) << c.code.toStdString();
        // An unknown code must give a record with no fields at all, not one with an empty name.
        EXPECT_EQ(obj.isEmpty(), c.name.isEmpty()) << c.code.toStdString();
        if (!c.flag.isEmpty()) {
            EXPECT_TRUE(J::boolean(obj.value(c.flag))) << c.code.toStdString();
        }
    }
}

TEST_F(DemoServerTest, GoodsWithAPictureHaveTheirPhotosServed)
{
    const JsonMap data = awaitTask(
        Api::callMap(QStringLiteral("21002030101_v2"), goodsPageParams(1, QStringLiteral("三只松鼠"), std::nullopt)));
    const QList<JsonMap> rows = J::mapList(data.value(QStringLiteral("DataArr")));
    // The filter has to hit a single item, as its id names the files fetched below.
    ASSERT_EQ(rows.size(), 1);
    const QString id = J::str(rows.first().value(QStringLiteral("ID")));
    ASSERT_EQ(J::integer(rows.first().value(QStringLiteral("IMAGECOUNT"))), 2);
    QNetworkAccessManager network;
    // Two images make three files: the plain id, and the id with D0 and D1.
    for (const QString& name : {id, id + QStringLiteral("D0"), id + QStringLiteral("D1")}) {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
            QUrl(server.baseUrl() + QStringLiteral("/resources/goodsimage/") + name + QStringLiteral(".png")))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << name.toStdString();
        // The body is decoded as well, since status 200 alone would also fit an error page or an
        // empty file.
        EXPECT_FALSE(QImage::fromData(reply->readAll(), "PNG").isNull()) << name.toStdString();
    }
}

// ---- printing

TEST_F(DemoServerTest, EachDemoShopHasItsReceiptQrAndAnUnknownShopNone)
{
    // A shop without a code is marked by an empty optional, and the demo answers it with a null
    // BarCode, not with an error.
    const struct
    {
        QString shop;
        std::optional<QString> qr;
    } cases[] = {
        {QStringLiteral("900101"), QStringLiteral("https://tessaro.example/vip/join?shop=900101")},
        {QStringLiteral("900202"), QStringLiteral("https://tessaro.example/vip/join?shop=900202")},
        {QStringLiteral("1"), std::nullopt},
    };
    for (const auto& c : cases) {
        const JsonMap data =
            awaitTask(Api::callMap(QStringLiteral("2100130"), params({{QStringLiteral("ShopID"), c.shop}})));
        const Json barCode = data.value(QStringLiteral("BarCode"));
        // Checked on its own so that a missing code and an unexpected one both fail. The text is
        // compared below just for the shops that have one.
        EXPECT_EQ(barCode.isNull(), !c.qr.has_value()) << c.shop.toStdString();
        if (c.qr) {
            EXPECT_EQ(J::str(barCode), *c.qr);
        }
    }

    // The cache the receipts read fills from it for the shop signed in to.
    Session::instance().beginLogin(
        LoginModel(J::map(
            awaitTask(Api::login(QStringLiteral("18800000002"), QStringLiteral("admin"), QStringLiteral("demo123"))))),
        QStringLiteral("s"));
    // Runs after the sign-in, because the shop comes from the session. It is 900201, which no case
    // above asked for.
    awaitTask(ShopQrCache::refreshIfNeeded());
    EXPECT_EQ(ShopQrCache::qrFor(QStringLiteral("900201")),
              std::optional<QString>(QStringLiteral("https://tessaro.example/vip/join?shop=900201")));
}

// One connection from connect to close, as a client sends one job.
static void sendJob(quint16 port, const QByteArray& job)
{
    // A failed ASSERT in this function ends the function and not the test that called it, so the
    // caller still has to wait for the jobs it expects.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(job);
    // With an empty job there is nothing to write and waitForBytesWritten would return false, so
    // that case is let through.
    ASSERT_TRUE(job.isEmpty() || socket.waitForBytesWritten(5000));
    socket.disconnectFromHost();
    // The socket may already be closed when disconnectFromHost returns, and waitForDisconnected
    // fails on a closed socket.
    if (socket.state() != QAbstractSocket::UnconnectedState) {
        ASSERT_TRUE(socket.waitForDisconnected(5000));
    }
}

TEST(DemoPrinter, KeepsEveryJobAsAFileAndReportsItInOneLine)
{
    // Declared before the printers, so the folder is removed after they are gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lines;
    DemoPrinter printer(dir.filePath(QStringLiteral("jobs")), [&](const QString& line) { lines << line; });
    // Port 0 lets the system choose a free port, so runs side by side do not collide. port() then
    // tells which one it is.
    ASSERT_TRUE(printer.start(0));
    // Has to listen before the first job is sent, or a signal could be missed.
    QSignalSpy saved(&printer, &DemoPrinter::jobSaved);

    // The receipt is 4 + 8 * 500 = 4004 bytes long, so its line must contain "4004 bytes" and the
    // file must hold all of them.
    const QByteArray receipt = QByteArray("\x1B\x40\x1B\x32", 4) + QByteArray("receipt\n").repeated(500);
    const QByteArray label("SIZE 40 mm, 30 mm\nGAP 3 mm,0\nPRINT 1\n");
    const QByteArray other("hello");
    // An empty connection is how the client checks that the printer answers: no job.
    for (const QByteArray& job : {receipt, QByteArray(), label, other})
        sendJob(printer.port(), job);
    // Four connections give three jobs. The blocking socket calls in sendJob do not run this
    // thread's event loop; the wait does, so the signals are counted here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 3; }, 5000)) << saved.size();

    // In the order the jobs were sent. The files, the signals and the lines are matched to it by
    // index.
    const struct
    {
        QByteArray bytes;
        const char* kind;
    } expected[] = {{receipt, "ESC/POS receipt"}, {label, "TSPL label"}, {other, "raw"}};
    ASSERT_EQ(lines.size(), 3);
    // Named by the run's start and process, counted in the run.
    const QRegularExpression jobName(
        QStringLiteral("^job-\\d{8}-\\d{6}-p%1(-\\d+)?-(\\d{3})\\.bin$").arg(QCoreApplication::applicationPid()));
    QSet<QString> names;
    for (int i = 0; i < 3; ++i) {
        const QString file = saved.at(i).at(0).toString();
        const QRegularExpressionMatch m = jobName.match(QFileInfo(file).fileName());
        ASSERT_TRUE(m.hasMatch()) << file.toStdString();
        // The second group is the running number, so the name of the second job ends in -002.bin.
        // The first group is the optional part after the process id.
        EXPECT_EQ(m.captured(2).toInt(), i + 1);
        names.insert(QFileInfo(file).fileName());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(f.readAll(), expected[i].bytes);
        // The signal carries the path first and the size in bytes second.
        EXPECT_EQ(saved.at(i).at(1).toLongLong(), expected[i].bytes.size());
        EXPECT_TRUE(lines[i].contains(QString::number(expected[i].bytes.size()) + QStringLiteral(" bytes")))
            << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(QString::fromLatin1(expected[i].kind))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith(file)) << lines[i].toStdString();
        EXPECT_FALSE(lines[i].contains(u'\n'));
    }
    EXPECT_EQ(printer.lastJob(), 3);

    // A second printer cannot take a port in use; one started on the same folder while the first
    // still runs names its jobs apart from the first one's, and each overwrites nothing.
    DemoPrinter busy(dir.filePath(QStringLiteral("other")), {});
    EXPECT_FALSE(busy.start(printer.port()));
    DemoPrinter next(dir.filePath(QStringLiteral("jobs")), {});
    ASSERT_TRUE(next.start(0));
    // The count belongs to the printer object, not to the folder: three files already lie there
    // and this one still starts at 0.
    EXPECT_EQ(next.lastJob(), 0);
    QSignalSpy nextSaved(&next, &DemoPrinter::jobSaved);
    sendJob(next.port(), label);
    sendJob(printer.port(), other);
    // The two jobs go to two printers, so both spies have to be waited for; either may finish
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextSaved.size() == 1 && saved.size() == 4; }, 5000));
    const QString nextName = QFileInfo(nextSaved.at(0).at(0).toString()).fileName();
    EXPECT_TRUE(jobName.match(nextName).hasMatch()) << nextName.toStdString();
    EXPECT_FALSE(names.contains(nextName));
    EXPECT_FALSE(names.contains(QFileInfo(saved.at(3).at(0).toString()).fileName()));
    // Both printers run in one process and may have started in the same second, so the names have
    // to differ by more than time and process id.
    EXPECT_NE(nextName, QFileInfo(saved.at(3).at(0).toString()).fileName());
    // Three jobs from the first round and one from each printer now make five files. A file
    // written over another would leave fewer.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("jobs"))).entryList(QDir::Files).size(), 5);
    // The oldest file is read once more to show that its content survived the second printer.
    QFile first(saved.at(0).at(0).toString());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), receipt);
}

namespace {

// A fresh printer hub for as long as it lives, without BLE or spooler printers.
struct FreshPrinterHub
{
    // Resets on both ends: at the start so that nothing from an earlier test is left in the shared
    // hub, at the end so that the printer saved here does not reach a later one.
    FreshPrinterHub() { PrinterBluetooth::resetForTests(services()); }
    ~FreshPrinterHub() { PrinterBluetooth::resetForTests(services()); }
    // Makes new fakes at each call, so the two resets share no state. The clock given to the hub
    // stands still at 0.
    static PrinterBluetooth::Services services()
    {
        return {std::make_shared<FakeBlePlugin>(), std::make_shared<FakeSpooler>(), [] { return qint64(0); }, {}};
    }
};

// The printing time differs between two layouts of one bill.
QString withoutTimes(const QByteArray& receipt)
{
    // The seconds are optional in the pattern, so times with and without them are replaced alike.
    static const QRegularExpression time(QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}(:\\d{2})?"));
    // Latin-1 turns each byte into one character, so the printer's control bytes and the encoded
    // text stay in the comparison. Decoding as UTF-8 could merge different invalid bytes into the
    // same replacement character.
    return QString::fromLatin1(receipt).replace(time, QStringLiteral("<time>"));
}

} // namespace

// What a newcomer does: sign in to the demo, save the demo printer as the receipt printer and print
// a bill; the printer keeps exactly the receipt.
TEST_F(DemoServerTest, ReceiptOfADemoBillArrivesAtTheDemoPrinter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DemoPrinter printer(dir.path(), {});
    ASSERT_TRUE(printer.start(0));
    QSignalSpy saved(&printer, &DemoPrinter::jobSaved);
    // Has to be set up before the endpoint is saved, as a reset afterwards would come between
    // saving and printing. Declared after the printer, it is also torn down before it.
    FreshPrinterHub hub;
    // The printer chose its port at start, so the address can be put together only now. It serves
    // below for both text fields of the endpoint.
    const QString address = QStringLiteral("127.0.0.1:") + QString::number(printer.port());
    awaitTask(
        PrinterRole(PrinterRole::receipt).saveEndpoint(PrinterEndpoint{PrintTransportKind::tcp, address, address}));
    Session::instance().beginLogin(
        LoginModel(J::map(
            awaitTask(Api::login(QStringLiteral("18800000001"), QStringLiteral("admin"), QStringLiteral("demo123"))))),
        QStringLiteral("s"));

    // A walk-in's sale of two cans, then its receipt.
    const QString goods =
        QStringLiteral("[{\"GoodsId\":\"9001G001\",\"Qty\":2,\"Price\":\"3.00\",\"PayPrice\":\"6.00\"}]");
    // The money matches the goods: 2 * 3.00 = 6.00. The goods travel as JSON text inside the
    // parameter, not as a nested list.
    const QString billId =
        J::str(J::map(awaitTask(Api::call(QStringLiteral("210020502_v4"),
                                          params({{QStringLiteral("ShopId"), QStringLiteral("900101")},
                                                  {QStringLiteral("Money"), 6},
                                                  {QStringLiteral("PaytypeId"), QStringLiteral("1")},
                                                  {QStringLiteral("goodsdetail"), goods}}))))
                   .value(QStringLiteral("BillId")));
    // Without a bill id there is nothing to print, so the test ends here.
    ASSERT_FALSE(billId.isEmpty());
    EXPECT_TRUE(awaitTask(PrintManager::instance().printWithBillID(billId, 2)));
    // The print call and the saving of the job are separate events, so the file is read only after
    // the printer has reported it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 1; }, 5000));
    QFile f(saved.at(0).at(0).toString());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray job = f.readAll();
    // Shows that the job belongs to this sale before the full comparison below.
    EXPECT_TRUE(job.contains(billId.toLatin1()));

    // Fetches the bill again by its id, so the expected receipt is laid out from the demo's own
    // record of the sale and not from the values typed above.
    const JsonMap data = awaitTask(Api::callMap(
        QStringLiteral("210020531_v1"),
        params({{QStringLiteral("BillId"), billId}, {QStringLiteral("ShopId"), QStringLiteral("900101")}})));
    const PrintBillModel bill(data.value(QStringLiteral("Obj")).mapValue());
    // Both sides pass through withoutTimes, since the two layouts can fall in different seconds.
    // What remains must be equal, so lost, added or changed bytes outside the times would show.
    EXPECT_EQ(withoutTimes(job), withoutTimes(PrintManager::instance().buildReceiptData(ReceiptMode::goodsSale, bill)));
}
