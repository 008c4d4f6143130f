/*
 * Builds the in-memory data of a demo shop server from a folder of JSON files and answers the
 * client's numbered requests and picture downloads from it. Loading comes first and yields the
 * service; its constructor seeds stock per shop, and install() then puts the handlers on a server.
 * The handlers share one State through a shared pointer, so a registration, a new password or a
 * saved profile shows in the requests that follow. JSON maps act as handles on shared storage:
 * writing into one taken from the state changes the state, which is why answers are built on
 * copies.
 */
#include "demo_service.h"
#include "demo_ledger.h"
#include "demo_state.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Gives 32 lowercase hex digits of the UTF-8 text. The comparison in passwordMatches is
// case-sensitive, so the digest a client sends has to be lowercase too.
QString md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The first match wins. Sign-in finds the company by this code, and registration uses the same
// search to refuse a mobile number that is already taken as a code.
std::optional<JsonMap> companyByCode(const JsonList& companies, const QString& authCode)
{
    for (const Json& c : companies) {
        if (J::str(c.mapValue().value(u"AuthCode"_s)) == authCode)
            return c.mapValue();
    }
    return std::nullopt;
}

// The map returned is a handle on the company in the list, not a private copy; take a deepCopy of
// whatever part an answer is going to alter.
std::optional<JsonMap> companyById(const JsonList& companies, const QString& id)
{
    for (const Json& c : companies) {
        if (J::str(c.mapValue().value(u"CompanyID"_s)) == id)
            return c.mapValue();
    }
    return std::nullopt;
}

// Searches only the users of the given company, so two companies may both have an account of the
// same name. The caller picks the field to compare, and nullopt means no user carries that value.
std::optional<JsonMap> userOf(const JsonMap& company, const QString& field, const QString& value)
{
    for (const Json& u : company.value(u"users"_s).listValue()) {
        if (J::str(u.mapValue().value(field)) == value)
            return u.mapValue();
    }
    return std::nullopt;
}

// The typed password arrives as its MD5 digest; a 32-character password is its own digest.
bool passwordMatches(const JsonMap& user, const QString& sent)
{
    // Seeded accounts can hold readable passwords while registration and password reset store the
    // value as it was sent, so both forms occur in the data. A stored "abc" is hashed before
    // comparing; a stored text of 32 characters may also equal the sent value directly.
    const QString stored = J::str(user.value(u"Password"_s));
    return sent == md5(stored) || (stored.size() == 32 && sent == stored);
}

// Builds the answer to a sign-in from the stored company and user. It writes into new maps only,
// so neither record is changed by signing in.
JsonMap loginRecord(const JsonMap& company, const JsonMap& user)
{
    JsonMap out;
    out.insert(u"CompanyID"_s, J::str(company.value(u"CompanyID"_s)));
    out.insert(u"CompanyCode"_s, J::str(company.value(u"AuthCode"_s)));
    out.insert(u"CompanyName"_s, J::str(company.value(u"CompanyName"_s)));
    out.insert(u"TradeType"_s, J::str(company.value(u"TradeType"_s)));
    out.insert(u"UserID"_s, J::str(user.value(u"UserID"_s)));
    out.insert(u"UserCode"_s, J::str(user.value(u"UserCode"_s)));
    out.insert(u"UserName"_s, J::str(user.value(u"UserName"_s)));
    out.insert(u"IsAdmin"_s, J::boolean(user.value(u"IsAdmin"_s)));
    // The shop of the record only while the user may still work in it, else none: the picker
    // preselects the shop named here and would let it be entered.
    QString shopId = J::str(user.value(u"ShopID"_s));
    // An account made by registration has no ShopID. Its shopId is empty here, matches no shop
    // with an ID and stays empty in the record.
    const JsonList allowed = demo::shopsOfUser(company.value(u"shops"_s).listValue(), user);
    if (std::none_of(allowed.begin(), allowed.end(),
                     [&](const Json& s) { return J::str(s.mapValue().value(u"ID"_s)) == shopId; }))
        shopId.clear();
    out.insert(u"ShopID"_s, shopId);
    // The name is looked up after shopId may have been cleared, so a shop the user can no longer
    // enter is not named either and ShopName stays empty.
    QString shopName;
    for (const Json& s : company.value(u"shops"_s).listValue()) {
        if (J::str(s.mapValue().value(u"ID"_s)) == shopId)
            shopName = J::str(s.mapValue().value(u"NAME"_s));
    }
    out.insert(u"ShopName"_s, shopName);
    const QString password = J::str(user.value(u"Password"_s));
    // The client gets the digest in either case: a password of 32 characters passes through
    // unchanged, since hashing it again would give a value that differs from the one
    // passwordMatches accepts for it.
    out.insert(u"Passwd"_s, password.size() == 32 ? password : md5(password));
    out.insert(u"Broadcast"_s, J::str(company.value(u"Broadcast"_s)));
    out.insert(u"isShowPhoneNo"_s, true);
    JsonMap config;
    config.insert(u"AUTOGENGOODSCODE"_s, true);
    config.insert(u"AUTOGENVIPCODE"_s, true);
    config.insert(u"INTEGRALRATE"_s, qint64(100));
    config.insert(u"DELETEDAY"_s, qint64(0));
    // A company's own settings (sale rules, points) go over the defaults.
    const JsonMap own = company.value(u"CompanyConfig"_s).mapValue();
    // insert() replaces an existing key, so the order matters: defaults first, own settings
    // second. A company with INTEGRALRATE 50 gets 50 instead of 100 and keeps the other three
    // defaults.
    for (const QString& key : own.keys())
        config.insert(key, own.value(key));
    out.insert(u"CompanyConfig"_s, config);
    return out;
}

// Draws a banner of 750 by 300 pixels with a gradient from the top left to the bottom right corner
// and returns it as PNG bytes. It is called once per banner while the handlers are installed, not
// per download.
QByteArray bannerPng(const QColor& from, const QColor& to)
{
    QImage image(750, 300, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, image.width(), image.height());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    // White at alpha 60 of 255 is about a quarter opaque, so the gradient shows through the
    // circles. Both reach past the edge and are clipped: the first, centred at y 60 with radius
    // 150, starts 90 pixels above the image.
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(620, 60), 150, 150);
    p.drawEllipse(QPointF(120, 280), 110, 110);
    // Painting has to end before the image is encoded, as the painter still holds the image until
    // then.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so bytes must be declared first and outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One page for every language the client speaks: the browser shows it before the user has
// chosen anything, so all three say the same.
QByteArray customerServicePage()
{
    return QStringLiteral(
               "<!DOCTYPE html>\n"
               "<html lang=\"zh-Hans\">\n"
               "<head><meta charset=\"utf-8\"><title>Tessaro 客服 · 客服 · Customer service</title></head>\n"
               "<body style=\"font-family: sans-serif; max-width: 36em; margin: 3em auto; line-height: 1.6\">\n"
               "<section lang=\"zh-Hans\"><h1>联系客服</h1>"
               "<p>这是演示服务器的占位页面。演示环境没有在线客服；正式部署时，请将客服地址设置为贵公司的客服页面。</"
               "p></section>\n"
               "<section lang=\"zh-Hant\"><h1>聯絡客服</h1>"
               "<p>這是示範伺服器的佔位頁面。示範環境沒有線上客服；正式部署時，請將客服網址設定為貴公司的客服頁面。</"
               "p></section>\n"
               "<section lang=\"en\"><h1>Customer service</h1>"
               "<p>This is the demo server's placeholder page. The demo has no support desk; a real deployment sets "
               "the customer-service address to its own support page.</p></section>\n"
               "</body>\n"
               "</html>\n")
        .toUtf8();
}

// Rows per page for both the goods types and the goods list; the two handlers pass it to
// GoodsQuery::page.
constexpr qint64 kGoodsPageSize = 20;

// A goods photo: the colour of the demo data behind the first character of the name; the
// extra photos turn the gradient a little further each.
QByteArray goodsPng(const QColor& colour, const QString& name, int variant)
{
    QImage image(240, 240, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 240, 240);
    // Qt reads these factors as percentages. Variant 0 uses lighter(130) and darker(110), variant
    // 2 uses lighter(170) and darker(140), so the contrast grows from photo to photo while the hue
    // stays that of the item.
    g.setColorAt(0, colour.lighter(130 + 20 * variant));
    g.setColorAt(1, colour.darker(110 + 15 * variant));
    p.fillRect(image.rect(), g);
    // Qt needs a QGuiApplication before a QFont is made, so one must exist by the time install()
    // draws the goods photos.
    QFont font;
    font.setPixelSize(120);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 230));
    // Only the first character is drawn, centred; an item without a name gets the plain gradient.
    p.drawText(image.rect(), Qt::AlignCenter, name.left(1));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bill queries of the five receipt kinds.
const QStringList kReceiptBillCodes{u"210020533_v1"_s, u"210020530_v1"_s, u"210020531_v1"_s, u"210020532_v1"_s,
                                    u"210020150_v1"_s};

} // namespace

// The company whose shop the request is for: the "ShopId" parameter, else the client's shop
// header; a request naming no known shop sees the first company with a catalogue.
std::optional<JsonMap> demo::companyOfShop(const JsonList& companies, const LoopbackRequest& r)
{
    // The parameter outranks the header: the header is read only when the parameter is missing or
    // empty.
    QString shopId = r.param(u"ShopId"_s);
    if (shopId.isEmpty())
        shopId = QString::fromUtf8(r.header("client-shopId"));
    // A shop's ID decides even if its company has no goods. A newly registered company therefore
    // sees its own empty list, not the catalogue of another one.
    for (const Json& c : companies) {
        for (const Json& s : c.mapValue().value(u"shops"_s).listValue())
            if (!shopId.isEmpty() && J::str(s.mapValue().value(u"ID"_s)) == shopId)
                return c.mapValue();
    }
    // Reached for an empty or unknown shop ID. If no company has goods either, the result is
    // nullopt, and the goods handlers here answer that with empty lists or an empty record.
    for (const Json& c : companies)
        if (!c.mapValue().value(u"goods"_s).listValue().isEmpty())
            return c.mapValue();
    return std::nullopt;
}

// Tries the ordinary match first and, only if that fails, searches the name by its pinyin reading.
// Both ways end in GoodsQuery::matches, so the remaining filters of the request are judged in one
// place.
bool demo::goodsMatches(const DemoService::State& st, const JsonMap& goods, const LoopbackRequest& r)
{
    if (GoodsQuery::matches(goods, r))
        return true;
    const QString filter = r.param(u"FilterStr"_s).trimmed().toLower();
    // A reading consists of the letters a to z alone. With an empty filter, or one holding a
    // digit, space or Chinese character, the refusal of the first test stands.
    if (filter.isEmpty() || std::any_of(filter.begin(), filter.end(), [](QChar c) { return c < u'a' || c > u'z'; }))
        return false;
    const JsonMap table = st.data.value(u"goods_catalogue"_s).mapValue().value(u"pinyin"_s).mapValue();
    // Two spellings are collected in one pass. If the table gives "ke" and "le" for a name of two
    // characters, full is "kele" and initials is "kl", so "kele", "el" and "kl" all find it. A
    // character without a syllable goes into full in lower case and is left out of initials.
    QString full, initials;
    for (const QChar c : J::str(goods.value(u"NAME"_s))) {
        const QString syllable = J::str(table.value(QString(c)));
        full += syllable.isEmpty() ? c.toLower() : syllable;
        if (!syllable.isEmpty())
            initials += syllable.front();
    }
    if (!full.contains(filter) && !initials.contains(filter))
        return false;
    // The name is found by its reading: the other filters still apply.
    JsonMap named = goods.shallowCopy();
    named.insert(u"NAME"_s, filter);
    return GoodsQuery::matches(named, r);
}

// A row as the server sends it: the demo's drawing hint and stock per shop stay here.
JsonMap demo::goodsRow(const JsonMap& goods, const QString& shopId)
{
    // The deep copy lets fields be removed and added without touching the catalogue, which still
    // needs picture and SHOPSTOCK for later requests.
    JsonMap row = goods.deepCopy();
    row.remove(u"picture"_s);
    row.remove(u"SHOPSTOCK"_s);
    // The demo keeps its goods at the price they were bought for: that is their cost, which counts
    // and transfers carry.
    if (!row.contains(u"COSTPRICE"_s) && row.contains(u"PURPRICE"_s))
        row.insert(u"COSTPRICE"_s, row.value(u"PURPRICE"_s));
    // A text already present in the data is kept; otherwise the price is written with two
    // decimals, so 3.5 becomes "3.50".
    if (!row.contains(u"PURPRICETEXT"_s) && row.contains(u"PURPRICE"_s))
        row.insert(u"PURPRICETEXT"_s, QString::number(J::dbl(row.value(u"PURPRICE"_s)), 'f', 2));
    // Stock is counted per shop only for items of GOODSMODE 0. For these the row shows the asking
    // shop's quantity; without a shop ID, or in another mode, the STOCKQTY of the data is left as
    // it is.
    if (!shopId.isEmpty() && J::integer(goods.value(u"GOODSMODE"_s)) == 0)
        row.insert(u"STOCKQTY"_s, demo::stockOf(goods, shopId));
    return row;
}

// Reads demo.json, then every other .json file in the folder, and builds the service from the
// combined map. One file that cannot be read or parsed fails the whole load with nullopt. The
// error pointer may be null, in which case no reason is given.
std::optional<DemoService> DemoService::load(const QString& dataDir, QString* error)
{
    QFile f(QDir(dataDir).filePath(u"demo.json"_s));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"cannot read "_s + f.fileName();
        return std::nullopt;
    }
    // The view does not own the bytes: they belong to the temporary of readAll(), which lives to
    // the end of this statement. Parsing has to happen within it.
    const std::optional<Json> value = Json::parse(QByteArrayView(f.readAll()));
    if (!value || !value->isMap()) {
        if (error)
            *error = f.fileName() + u" is not a JSON object"_s;
        return std::nullopt;
    }
    // Each area may keep its data in a file of its own: "pay_types.json" is read as "pay_types".
    JsonMap data = value->mapValue();
    const QDir dir(dataDir);
    // Files come in name order, so when several are broken the error names the first of them.
    // demo.json is skipped because it is already the base that the others are added to.
    for (const QString& name : dir.entryList({u"*.json"_s}, QDir::Files, QDir::Name)) {
        if (name == u"demo.json"_s)
            continue;
        QFile part(dir.filePath(name));
        // A file that does not open and one that does not parse both end as nullopt and share the
        // message below. Unlike demo.json, a part may be any JSON value, such as a list.
        const std::optional<Json> v =
            part.open(QIODevice::ReadOnly) ? Json::parse(QByteArrayView(part.readAll())) : std::nullopt;
        if (!v) {
            if (error)
                *error = part.fileName() + u" is not JSON"_s;
            return std::nullopt;
        }
        // A file named like a key of demo.json ("settings") adds its keys to that map.
        const QString key = name.chopped(5);
        // Only two maps are merged, and only at their top level: on an equal key the separate file
        // wins and a nested map is replaced whole. If either side is not a map, the file's value
        // takes the place of the key in demo.json.
        if (data.value(key).isMap() && v->isMap()) {
            JsonMap merged = data.value(key).mapValue().deepCopy();
            const JsonMap part = v->mapValue();
            for (const QString& k : part.keys())
                merged.insert(k, part.value(k));
            data.insert(key, merged);
            continue;
        }
        data.insert(key, *v);
    }
    return DemoService(data);
}

DemoService::DemoService(JsonMap data) : state_(std::make_shared<State>())
{
    // The deep copy separates the running state from the caller's map, because the seeding below
    // and the handlers write into these maps in place.
    state_->data = data.deepCopy();
    state_->companies = state_->data.value(u"companies"_s).listValue();
    // A goods item's opening stock is the head shop's, the company's first; the other shops start
    // empty, so the shops' stock adds up to the company's.
    for (const Json& c : state_->companies) {
        const JsonMap company = c.mapValue();
        const JsonList shops = company.value(u"shops"_s).listValue();
        if (shops.isEmpty())
            continue;
        const QString head = J::str(shops.at(0).mapValue().value(u"ID"_s));
        for (const Json& g : company.value(u"goods"_s).listValue()) {
            JsonMap goods = g.mapValue();
            // Goods whose data already gives a SHOPSTOCK map keep it. Otherwise, with head shop
            // "01" and STOCKQTY 12, the item gets {"01": 12}. goods is a handle on the stored
            // item, so the insert lands in the state.
            if (J::integer(goods.value(u"GOODSMODE"_s)) == 0 && !goods.value(u"SHOPSTOCK"_s).isMap())
                goods.insert(u"SHOPSTOCK"_s, JsonMap{{head, J::dbl(goods.value(u"STOCKQTY"_s))}});
        }
    }
}

// This and the getters below read the settings at each call, so they return the value held at that
// moment.
QString DemoService::appId() const
{
    return J::str(state_->settings().value(u"apiAppId"_s));
}
QString DemoService::signSecret() const
{
    return J::str(state_->settings().value(u"signSecret"_s));
}
QString DemoService::smsStorageHostSuffix() const
{
    return demo::smsStorageHostSuffix(*state_);
}
QString DemoService::verifyCode() const
{
    return J::str(state_->settings().value(u"verifyCode"_s));
}

// Gives one readable line per user of each company, in data order, with what is needed to sign in:
// company code, account and password as stored. Companies registered during the run are included
// if it is called later.
QStringList DemoService::accountLines() const
{
    QStringList lines;
    for (const Json& c : state_->companies) {
        const JsonMap company = c.mapValue();
        for (const Json& u : company.value(u"users"_s).listValue()) {
            const JsonMap user = u.mapValue();
            lines << u"%1 (%2)  company code %3  account %4  password %5"_s.arg(
                J::str(company.value(u"CompanyName"_s)),
                J::boolean(user.value(u"IsAdmin"_s)) ? u"manager"_s : u"cashier"_s,
                J::str(company.value(u"AuthCode"_s)), J::str(user.value(u"UserCode"_s)),
                J::str(user.value(u"Password"_s)));
        }
    }
    return lines;
}

// Registers the handlers on the server; the data must be loaded before. Most handlers look things
// up when a request comes in, but the secret, the pictures and the banner index are fixed here.
void DemoService::install(LoopbackServer& server)
{
    server.setSecret(signSecret());
    // The handlers capture this pointer by value, so the state lives as long as any of them does,
    // even after the DemoService object is gone.
    std::shared_ptr<State> st = state_;

    server.on(u"2100100"_s, [](const LoopbackRequest&) {
        JsonMap data;
        data.insert(u"ServerTime"_s, QDateTime::currentMSecsSinceEpoch());
        return LoopbackReply::ok(data);
    });

    server.on(u"2100102_v1"_s, [st](const LoopbackRequest& r) {
        const auto company = companyByCode(st->companies, r.param(u"AuthCode"_s));
        // The user is looked up only inside the company found. A wrong company code, account or
        // password gives the same message, so the answer does not tell which one was wrong.
        const auto user = company ? userOf(*company, u"UserCode"_s, r.param(u"UserCode"_s)) : std::nullopt;
        if (!user || !passwordMatches(*user, r.param(u"Password"_s)))
            return LoopbackReply::fail(u"商家代码、账号或密码错误"_s);
        // The session names who made each bill, held sale and payment from now on.
        LoopbackReply reply = LoopbackReply::ok(loginRecord(*company, *user));
        reply.headers.append({"Set-Cookie", demo::openSession(*st, J::str(user->value(u"UserID"_s)))});
        return reply;
    });

    // The company's SMS account: its balance and the signature it sends under.
    server.on(u"2100104_v1"_s, [st](const LoopbackRequest& r) {
        // Every entry with its grant, for the user added or changed in this run too; "" is the template.
        JsonMap data;
        data.insert(u"List"_s, demo::userPurview(*st, r.param(u"UserID"_s)));
        return LoopbackReply::ok(data);
    });

    // One handler serves both codes registered below it. The shops all go on page 1; later pages
    // are empty with a total of 0, so a client that keeps paging comes to an end.
    auto shops = [st](const LoopbackRequest& r) {
        // A missing or non-numeric PN converts to 0 and is raised to 1, so such a request gets the
        // first page. The paged lists further down do the same.
        const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
        JsonList rows;
        // The shops the user's record allows, as the sign-in and the shop switch offer them.
        if (const auto company = companyById(st->companies, r.param(u"Companyid"_s)); company && page == 1) {
            // The user stays empty when the userid is not found in this company, and shopsOfUser
            // is then asked without one.
            std::optional<JsonMap> user;
            for (const Json& u : company->value(u"users"_s).listValue())
                if (J::str(u.mapValue().value(u"UserID"_s)) == r.param(u"userid"_s))
                    user = u.mapValue();
            rows = demo::shopsOfUser(company->value(u"shops"_s).listValue(), user);
        }
        JsonMap data;
        data.insert(u"PageNumber"_s, qint64(1));
        data.insert(u"PN"_s, page);
        data.insert(u"PageSize"_s, qint64(20));
        data.insert(u"TotalNumber"_s, qint64(page == 1 ? rows.size() : 0));
        data.insert(u"DataArr"_s, rows);
        return LoopbackReply::ok(data);
    };
    server.on(u"2100132"_s, shops);
    server.on(u"2100132_v1"_s, shops);

    // Returns the sign-in data of the first user marked "demo" in a company whose demoMode equals
    // the requested mode. A matching company without such a user is passed over and the search
    // goes on.
    server.on(u"2100113_v1"_s, [st](const LoopbackRequest& r) {
        const QString mode = r.param(u"tradeMode"_s);
        for (const Json& c : st->companies) {
            const JsonMap company = c.mapValue();
            if (J::str(company.value(u"demoMode"_s)) != mode)
                continue;
            for (const Json& u : company.value(u"users"_s).listValue()) {
                if (!J::boolean(u.mapValue().value(u"demo"_s)))
                    continue;
                JsonMap data;
                data.insert(u"authCode"_s, J::str(company.value(u"AuthCode"_s)));
                data.insert(u"userCode"_s, J::str(u.mapValue().value(u"UserCode"_s)));
                data.insert(u"password"_s, J::str(u.mapValue().value(u"Password"_s)));
                return LoopbackReply::ok(data);
            }
        }
        return LoopbackReply::fail(u"暂无体验账号"_s);
    });

    server.on(u"2100124"_s, [st](const LoopbackRequest& r) {
        const QString mobile = r.param(u"MobileNo"_s);
        const QString code = J::str(st->settings().value(u"verifyCode"_s));
        // Registration and password reset accept only a number that has an entry here, so this
        // request has to come before them. Asking again overwrites the entry; the code is the
        // verifyCode setting for every number.
        st->pendingCodes.insert(mobile, code);
        QTextStream(stdout) << "demo-server: verification code for " << mobile << " is " << code << Qt::endl;
        return LoopbackReply::ok();
    });

    server.on(u"2100122"_s, [st](const LoopbackRequest& r) {
        const qint64 type = r.param(u"Type"_s).toLongLong();
        JsonList list;
        for (const Json& i : st->data.value(u"industries"_s).listValue()) {
            // Only industries of the requested Type are listed, each cut down to its ID and name.
            if (J::integer(i.mapValue().value(u"Type"_s)) != type)
                continue;
            JsonMap item;
            item.insert(u"ID"_s, J::str(i.mapValue().value(u"ID"_s)));
            item.insert(u"NAME"_s, J::str(i.mapValue().value(u"NAME"_s)));
            list.append(item);
        }
        JsonMap data;
        data.insert(u"List"_s, list);
        return LoopbackReply::ok(data);
    });

    // contains() is needed because value() returns an empty string for an unknown number: without
    // it, an empty code would pass for a number that never asked for one.
    auto codeAccepted = [st](const QString& mobile, const QString& code) {
        return st->pendingCodes.contains(mobile) && st->pendingCodes.value(mobile) == code;
    };

    // Creates a company with one shop and one manager in memory. Nothing is stored unless the code
    // is right and the number is new, and a refusal leaves the pending code usable for another
    // try.
    server.on(u"2100101_v1"_s, [st, codeAccepted](const LoopbackRequest& r) {
        const QString mobile = r.param(u"mobileno"_s);
        if (!codeAccepted(mobile, r.param(u"verifycode"_s)))
            return LoopbackReply::fail(u"验证码错误"_s);
        if (companyByCode(st->companies, mobile))
            return LoopbackReply::fail(u"该手机号已注册"_s);
        // Type "2" is the default: it holds for an unknown trade ID as well as for each industry
        // whose Type is not 1.
        QString tradeType = u"2"_s;
        for (const Json& i : st->data.value(u"industries"_s).listValue()) {
            if (J::str(i.mapValue().value(u"ID"_s)) == r.param(u"tradeid"_s))
                tradeType = J::integer(i.mapValue().value(u"Type"_s)) == 1 ? u"1"_s : u"2"_s;
        }
        // The IDs derive from the number of companies. With two present, the new company is 9102,
        // its shop 910201 and its manager 91021. The count grows with each registration, so the
        // next one gets 9103.
        const QString id = QString::number(9100 + st->companies.size());
        JsonMap shop;
        shop.insert(u"ID"_s, id + u"01"_s);
        shop.insert(u"NAME"_s, r.param(u"companyname"_s));
        shop.insert(u"REMARK"_s, QString());
        JsonList shopList;
        shopList.append(shop);
        JsonMap user;
        user.insert(u"UserID"_s, id + u"1"_s);
        // The mobile number is both the account and, below, the AuthCode of the company, so the
        // new manager enters it in both fields when signing in.
        user.insert(u"UserCode"_s, mobile);
        user.insert(u"UserName"_s, r.param(u"linker"_s));
        user.insert(u"Password"_s, r.param(u"password"_s));
        user.insert(u"IsAdmin"_s, true);
        JsonList users;
        users.append(user);
        JsonMap company;
        company.insert(u"AuthCode"_s, mobile);
        company.insert(u"CompanyID"_s, id);
        company.insert(u"CompanyName"_s, r.param(u"companyname"_s));
        company.insert(u"TradeType"_s, tradeType);
        company.insert(u"TradeID"_s, r.param(u"tradeid"_s));
        company.insert(u"shops"_s, shopList);
        company.insert(u"users"_s, users);
        st->companies.append(company);
        // The code is used up only once the company is stored; the next registration or reset for
        // this number needs a new one.
        st->pendingCodes.remove(mobile);
        return LoopbackReply::ok();
    });

    // Finds the company by its AuthCode, not by a user's account, and gives the new password to
    // each of its administrators. Other users keep theirs. The pending code is removed on success
    // only.
    server.on(u"20660201"_s, [st, codeAccepted](const LoopbackRequest& r) {
        const QString mobile = r.param(u"mobileno"_s);
        if (!codeAccepted(mobile, r.param(u"verifycode"_s)))
            return LoopbackReply::fail(u"验证码错误"_s);
        for (const Json& c : st->companies) {
            JsonMap company = c.mapValue();
            if (J::str(company.value(u"AuthCode"_s)) != mobile)
                continue;
            for (const Json& u : company.value(u"users"_s).listValue()) {
                JsonMap user = u.mapValue();
                if (J::boolean(user.value(u"IsAdmin"_s)))
                    user.insert(u"Password"_s, r.param(u"newpassword"_s)); // shared map: written in place
            }
            st->pendingCodes.remove(mobile);
            return LoopbackReply::ok();
        }
        return LoopbackReply::fail(u"该手机号未注册"_s);
    });

    server.on(u"21002030104"_s, [st](const LoopbackRequest& r) {
        const auto company = demo::companyOfShop(st->companies, r);
        const JsonList types = company ? company->value(u"goodsTypes"_s).listValue() : JsonList();
        return LoopbackReply::ok(
            GoodsQuery::page(types, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), kGoodsPageSize));
    });

    server.on(u"21002030101_v2"_s, [st](const LoopbackRequest& r) {
        JsonList rows;
        if (const auto company = demo::companyOfShop(st->companies, r)) {
            // The rows are filtered before they are cut into pages, so paging counts matching
            // goods only. Each match is turned into a copy fitted to the asking shop.
            for (const Json& g : company->value(u"goods"_s).listValue())
                if (demo::goodsMatches(*st, g.mapValue(), r))
                    rows.append(demo::goodsRow(g.mapValue(), demo::shopOfRequest(r)));
        }
        return LoopbackReply::ok(
            GoodsQuery::page(rows, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), kGoodsPageSize));
    });

    // An unknown code is no failure: the record comes back empty.
    server.on(u"21002030110"_s, [st](const LoopbackRequest& r) {
        JsonMap record;
        const QString code = r.param(u"Code"_s);
        if (const auto company = demo::companyOfShop(st->companies, r)) {
            for (const Json& g : company->value(u"goods"_s).listValue())
                if (!code.isEmpty() && J::str(g.mapValue().value(u"CODE"_s)) == code) {
                    record = demo::goodsRow(g.mapValue(), demo::shopOfRequest(r));
                    break;
                }
        }
        JsonMap data;
        data.insert(u"obj"_s, record);
        return LoopbackReply::ok(data);
    });

    // The photos are drawn once, for the goods present at this point, and each handler keeps its
    // own finished PNG. Goods without a picture colour get no path from this loop.
    for (const Json& c : st->companies) {
        for (const Json& g : c.mapValue().value(u"goods"_s).listValue()) {
            const JsonMap goods = g.mapValue();
            const QString colour = J::str(goods.value(u"picture"_s));
            if (colour.isEmpty())
                continue;
            const QString id = J::str(goods.value(u"ID"_s));
            const QString name = J::str(goods.value(u"NAME"_s));
            const qint64 extra = J::integer(goods.value(u"IMAGECOUNT"_s));
            // Index -1 stands for the main photo and the rest for the extras. With ID "7" and
            // IMAGECOUNT 2 the files are 7.png, 7D0.png and 7D1.png, drawn as variants 0, 1 and 2.
            for (qint64 i = -1; i < extra; ++i) {
                const QString file = i < 0 ? id : id + u"D"_s + QString::number(i);
                const QByteArray png = goodsPng(QColor(colour), name, int(i + 1));
                server.onPath("GET", u"/resources/goodsimage/"_s + file + u".png"_s,
                              [png](const LoopbackRequest&) { return LoopbackReply::raw(png, 200, "image/png"); });
            }
        }
    }

    // The member QR printed at the foot of receipts; a shop without one gets none.
    server.on(u"2100130"_s, [st](const LoopbackRequest& r) {
        const JsonMap codes = st->data.value(u"shopQrCodes"_s).mapValue();
        // find() gives a pointer into codes, or null for an unknown shop, so codes has to stay in
        // scope until the answer is filled. An unknown shop is answered with a null BarCode, not
        // with a failure.
        const Json* code = codes.find(r.param(u"ShopID"_s));
        JsonMap data;
        data.insert(u"BarCode"_s, code ? *code : Json());
        return LoopbackReply::ok(data);
    });

    // A receipt's bill: the bill of the books that the query names, as it stands now.
    const LoopbackServer::Handler receiptBill = [st](const LoopbackRequest& r) {
        const std::optional<JsonMap> bill = demo::billById(*st, r.param(u"BillId"_s).trimmed());
        if (!bill)
            return LoopbackReply::fail(u"单据不存在"_s);
        JsonMap data;
        data.insert(u"Obj"_s, demo::billAnswer(*bill));
        return LoopbackReply::ok(data);
    };
    // The five receipt kinds differ only in their request code; the BillId alone decides which
    // bill comes back.
    for (const QString& code : kReceiptBillCodes)
        server.on(code, receiptBill);

    server.on(u"LogOut"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(); });

    JsonList files;
    // The same name goes into the index and into the path of the picture, so what a client reads
    // in version3.txt can be fetched under /resources/banner/.
    for (const Json& b : st->data.value(u"banners"_s).listValue()) {
        const JsonMap banner = b.mapValue();
        const QString name = J::str(banner.value(u"name"_s));
        JsonMap file;
        file.insert(u"name"_s, name);
        files.append(file);
        const QByteArray png =
            bannerPng(QColor(J::str(banner.value(u"from"_s))), QColor(J::str(banner.value(u"to"_s))));
        server.onPath("GET", u"/resources/banner/"_s + name,
                      [png](const LoopbackRequest&) { return LoopbackReply::raw(png, 200, "image/png"); });
    }
    JsonMap index;
    index.insert(u"files"_s, files);
    // The index is encoded after the loop, when it lists all the banners, and is then served as
    // fixed text.
    const QByteArray indexText = Json(index).encode();
    server.onPath("GET", u"/resources/banner/version3.txt"_s, [indexText](const LoopbackRequest&) {
        return LoopbackReply::raw(indexText, 200, "text/plain;charset=UTF-8");
    });

    // The demo has no support desk; the support button of a demo run lands here instead of nowhere.
    server.onPath("GET", u"/customer-service"_s, [](const LoopbackRequest&) {
        return LoopbackReply::raw(customerServicePage(), 200, "text/html;charset=UTF-8");
    });

    // Each area registers its own requests on the same server and gets the same state, so what one
    // area changes, the others see.
    demo::installPayTypeHandlers(server, st);
    demo::installScanPayHandlers(server, st);
    demo::installCouponHandlers(server, st);
    demo::installPickerHandlers(server, st);
    demo::installSaleHandlers(server, st);
    demo::installFastSaleHandlers(server, st);
    demo::installHeldSaleHandlers(server, st);
    demo::installPayRecoveryHandlers(server, st);
    demo::installMemberListHandlers(server, st);
    demo::installMemberEditHandlers(server, st);
    demo::installReportHandlers(server, st);
    demo::installStockReportHandlers(server, st);
    demo::installServiceCashierHandlers(server, st);
    demo::installRechargeHandlers(server, st);
    demo::installAccountHandlers(server, st);
    demo::installGoodsCatalogueHandlers(server, st);
    demo::installSupplierHandlers(server, st);
    demo::installPurchaseHandlers(server, st);
    demo::installBillHandlers(server, st);
    demo::installCommissionHandlers(server, st);
    demo::installPointsExchangeHandlers(server, st);
    demo::installStockPageHandlers(server, st);
    demo::installStockBillHandlers(server, st);
    demo::installReportPageHandlers(server, st);
    demo::installDashboardHandlers(server, st);
    demo::installBookingHandlers(server, st);
    demo::installShopHomeHandlers(server, st);
    demo::installSettingsHandlers(server, st);
    demo::installSmsHandlers(server, st);
    demo::installMoneySettingsHandlers(server, st);
    demo::installMemberCareHandlers(server, st);
    demo::installMarketingHandlers(server, st);
    demo::installUserHandlers(server, st);
    demo::installSmsSignHandlers(server, st);
    demo::installMeHandlers(server, st);

    // The merchant account: the company's profile, its shops and SMS counters; a saved profile is
    // kept on the company, so the next sign-in greets it by its new name.
    server.on(u"2100110_v1"_s, [st](const LoopbackRequest& r) {
        const auto company = companyById(st->companies, r.param(u"Companyid"_s));
        if (!company)
            return LoopbackReply::fail(u"商家不存在"_s);
        const QString id = J::str(company->value(u"CompanyID"_s));
        // The SMS data is kept apart from the company, under sms, signatures, companies and then
        // the company's ID. A company without an entry there, such as a newly registered one,
        // yields an empty map and so no seeded profile or counters.
        const JsonMap sms = st->data.value(u"sms"_s)
                                .mapValue()
                                .value(u"signatures"_s)
                                .mapValue()
                                .value(u"companies"_s)
                                .mapValue()
                                .value(id)
                                .mapValue();
        // The profile as saved in this run, else as the data seeds it.
        JsonMap out = (company->contains(u"profile"_s) ? company->value(u"profile"_s) : sms.value(u"profile"_s))
                          .mapValue()
                          .deepCopy();
        out.insert(u"SmsSign"_s, sms.value(u"activeSignName"_s));
        // A company with a signature of its own signs its notice messages with it.
        out.insert(u"IsUseSign"_s, !J::str(sms.value(u"activeSignName"_s)).isEmpty());
        const JsonMap counters = sms.value(u"counters"_s).mapValue();
        // The counters go in as they are named in the data. The company's name, trade and shops
        // are inserted afterwards and would replace a counter of the same name.
        for (const QString& key : counters.keys())
            out.insert(key, counters.value(key));
        out.insert(u"name"_s, J::str(company->value(u"CompanyName"_s)));
        const QString trade = J::str(company->value(u"TradeID"_s));
        out.insert(u"tradeid"_s, trade);
        for (const Json& i : st->data.value(u"industries"_s).listValue())
            if (J::str(i.mapValue().value(u"ID"_s)) == trade)
                out.insert(u"tradename"_s, J::str(i.mapValue().value(u"NAME"_s)));
        const JsonList shops = company->value(u"shops"_s).listValue();
        out.insert(u"ShopNumber"_s, qint64(shops.size()));
        JsonList list;
        for (const Json& shop : shops)
            list.append(
                JsonMap{{u"ID"_s, shop.mapValue().value(u"ID"_s)}, {u"NAME"_s, shop.mapValue().value(u"NAME"_s)}});
        out.insert(u"ShopList"_s, list);
        return LoopbackReply::ok(out);
    });
    // The company changed is the one that employs the user of the request, not one named by a
    // parameter. A request without a known user is therefore answered with the sign-in message
    // before anything is written.
    server.on(u"2100112_v1"_s, [st](const LoopbackRequest& r) {
        const std::optional<JsonMap> user = demo::requestUser(*st, r);
        std::optional<JsonMap> company;
        for (const Json& c : st->companies)
            for (const Json& u : c.mapValue().value(u"users"_s).listValue())
                if (user && J::str(u.mapValue().value(u"UserID"_s)) == J::str(user->value(u"UserID"_s)))
                    company = c.mapValue();
        if (!company)
            return LoopbackReply::fail(u"请先登录!"_s);
        if (r.param(u"CompanyName"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"商家名称不能为空"_s);
        // company holds a handle on the stored record, so these inserts change the company in the
        // state. loginRecord reads CompanyName from there at the next sign-in.
        company->insert(u"CompanyName"_s, r.param(u"CompanyName"_s));
        // The trade is overwritten only if it was sent, so leaving it out keeps the old one.
        if (r.hasParam(u"TradeID"_s))
            company->insert(u"TradeID"_s, r.param(u"TradeID"_s));
        // The profile is replaced as a whole, not merged. Once it is on the company, the account
        // request above prefers it to the seeded one, so the values saved here are what the client
        // reads back.
        JsonMap profile;
        profile.insert(u"linker"_s, r.param(u"Linker"_s));
        profile.insert(u"phoneno"_s, r.param(u"PhoneNo"_s));
        profile.insert(u"address"_s, r.param(u"Address"_s));
        company->insert(u"profile"_s, profile);
        return LoopbackReply::ok();
    });
    demo::installAccountBookHandlers(server, st);
}
