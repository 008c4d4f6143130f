// The presence frames over Protocol Buffers: built and checked here, in the wire's module of the
// data folder (linked into the library for the tests).

#include "packages/talvo_presence/presence_protocol.h"

#include "packages/talvo_presence/presence_errors.h"

#include <QSet>

namespace talvo {

using namespace presence::v2;

namespace {

// Length checks measure the converted text, so limits count UTF-16 units and not bytes. A Chinese
// character of three UTF-8 bytes counts as one, an emoji outside the basic plane as two.
QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Broken frame rules end here as PresenceFormatError, apart from those in checkQuery, which throws
// PresenceArgumentError. A caller that handles refused frames has to expect both.
[[noreturn]] void fail(const QString& message)
{
    throw PresenceFormatError(message);
}

// With optional set, an empty product passes, as in a device query that names none. The comparison
// is exact, so a different letter case is refused.
void checkProduct(const std::string& text, bool optional)
{
    if (optional && text.empty())
        return;
    if (text != "mercavo" && text != "velisa")
        fail(QStringLiteral("产品编码无效"));
}

void checkUuid(const std::string& text, const char* name)
{
    if (!PresenceProtocol::isUuidV4(q(text)))
        fail(QString::fromLatin1(name) + QStringLiteral(" 必须是 UUID v4"));
}

void checkText(const std::string& text, const char* name, int max, bool required)
{
    const QString s = q(text);
    // Trimming affects only the required test. Three spaces fail a required field but pass an
    // optional one, and surrounding blanks count towards the limit.
    if (s.size() > max || (required && s.trimmed().isEmpty()))
        fail(QString::fromLatin1(name) + QStringLiteral(" 长度无效"));
}

// 64-bit unsigned fields are held as signed: values of 2^63 and above are refused.
void checkUnsigned(quint64 value, const char* name, bool positive)
{
    // A value of 2^63 or more becomes negative in the cast, so one signed test covers the upper
    // bound. Zero passes unless positive is set.
    const auto v = static_cast<qint64>(value);
    if (v < 0 || (positive && v == 0))
        fail(QString::fromLatin1(name) + QStringLiteral(" 数值无效"));
}

QDateTime checkDate(qint64 ms)
{
    // The range is tested before the conversion; callers in this file use the function for its
    // exception and drop the returned time.
    if (!PresenceProtocol::isValidTimeMs(ms))
        fail(QStringLiteral("服务端时间无效"));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

void checkIdentity(const std::string& product, const std::string& installationId, const std::string& organizationId,
                   const std::string& shopId, const std::string& shopName)
{
    // Passing false makes the product mandatory: a registering device has to say which one it is.
    checkProduct(product, false);
    checkUuid(installationId, "installationId");
    checkText(organizationId, "organizationId", 128, true);
    checkText(shopId, "shopId", 128, true);
    checkText(shopName, "shopName", 200, true);
}

void checkInfo(const DeviceInfo& info)
{
    // Collects pointers to avoid copying the strings. They stay valid because the accessors return
    // references into info, which outlives the loop. Only the length is limited, so a device that
    // reports no brand or model still passes.
    for (const std::string* s : {&info.manufacturer(), &info.brand(), &info.model(), &info.osversion()}) {
        if (q(*s).size() > 128)
            fail(QStringLiteral("设备信息 长度无效"));
    }
    checkText(info.osname(), "osName", 32, false);
    checkText(info.appversion(), "appVersion", 64, false);
    checkText(info.buildnumber(), "buildNumber", 32, false);
}

void checkQuery(quint32 page, quint32 pageSize, const std::string& query)
{
    // Page 0 is accepted; the upper bound is the largest signed 32-bit number.
    if (page > 2'147'483'647u)
        throw PresenceArgumentError(QStringLiteral("page"), QString::number(page), QStringLiteral("超出允许范围"));
    if (pageSize < 1 || pageSize > 100)
        throw PresenceArgumentError(QStringLiteral("pageSize"), QString::number(pageSize),
                                    QStringLiteral("超出允许范围"));
    // Measured after conversion, like the other text limits. The exception carries the length and
    // not the search text itself.
    const auto length = q(query).size();
    if (length > 128)
        throw PresenceArgumentError(QStringLiteral("query.length"), QString::number(length),
                                    QStringLiteral("超出允许范围"));
}

void checkVisits(const google::protobuf::RepeatedPtrField<PageVisit>& visits)
{
    // The count is tested first, so an oversized batch is refused before any visit is examined.
    if (visits.size() > PresenceProtocol::kMaxVisitsPerFrame)
        fail(QStringLiteral("页面记录超过单批上限"));
    for (const auto& v : visits) {
        // The journal numbers visits from 1, so 0 cannot be a real sequence.
        checkUnsigned(v.sequence(), "sequence", true);
        if (!PresenceProtocol::isPageId(q(v.page())))
            fail(QStringLiteral("页面标识无效"));
        checkDate(v.visitedatms());
        // Zero stands for a time that was not set. Visits sent in a ping are in this state,
        // because ping leaves the field alone.
        if (v.receivedatms() != 0)
            checkDate(v.receivedatms());
        // A visit recorded before login has no session, and ping then leaves the field empty.
        if (!v.loginsessionid().empty())
            checkUuid(v.loginsessionid(), "loginSessionId");
    }
}

void checkSnapshot(const Snapshot& s)
{
    checkUnsigned(s.revision(), "revision", false);
    // A snapshot has to carry a valid creation time; there is no exemption for 0 as there is for a
    // visit's received time.
    checkDate(s.generatedatms());
    QSet<QPair<QString, QString>> seen;
    for (const auto& shop : s.shops()) {
        checkText(shop.organizationid(), "organizationId", 128, true);
        checkText(shop.shopid(), "shopId", 128, true);
        checkText(shop.shopname(), "shopName", 200, true);
        // The organization is part of the key, so two organizations may use the same shop id. A
        // pair also keeps "a" with "bc" apart from "ab" with "c", which joined text would not.
        const QPair<QString, QString> key(q(shop.organizationid()), q(shop.shopid()));
        if (seen.contains(key))
            fail(QStringLiteral("快照门店重复"));
        seen.insert(key);
    }
}

void checkDevicePage(const DevicePage& p)
{
    checkUnsigned(p.revision(), "revision", false);
    // Zero is accepted here, while a DeviceQuery needs a positive request id.
    checkUnsigned(p.requestid(), "requestId", false);
    checkDate(p.generatedatms());
    // The page repeats the query's paging values and search text, so they are held to the query's
    // limits.
    checkQuery(p.page(), p.pagesize(), p.query());
    checkProduct(p.product(), true);
    const auto count = static_cast<quint64>(p.devices_size());
    // A page cannot hold more devices than its size or than the stated total: 21 devices with a
    // page size of 20 are refused, and so are 16 with a total of 15.
    if (p.pagesize() < count || p.total() < count)
        fail(QStringLiteral("设备分页数量无效"));
    QSet<QPair<QString, QString>> seen;
    for (const auto& d : p.devices()) {
        checkProduct(d.product(), false);
        checkUuid(d.installationid(), "installationId");
        checkText(d.organizationid(), "organizationId", 128, true);
        checkText(d.shopid(), "shopId", 128, true);
        checkText(d.shopname(), "shopName", 200, true);
        // Lower case makes one installation id written in two ways count as a duplicate. The
        // product belongs to the key, so the same installation may appear once under each product.
        const QPair<QString, QString> key(q(d.product()), q(d.installationid()).toLower());
        if (seen.contains(key))
            fail(QStringLiteral("设备分页存在重复设备"));
        seen.insert(key);
        checkText(d.userid(), "userId", 128, false);
        checkText(d.usercode(), "userCode", 128, false);
        checkText(d.username(), "userName", 128, false);
        checkText(d.organizationname(), "organizationName", 200, false);
        checkInfo(d.info());
        // Login and page change times may be 0 for not set; the connection and heartbeat times
        // below have no such exemption.
        if (d.loginatms() != 0)
            checkDate(d.loginatms());
        checkDate(d.connectedatms());
        checkDate(d.lastheartbeatatms());
        checkText(d.currentpage(), "currentPage", 128, false);
        if (d.pagechangedatms() != 0)
            checkDate(d.pagechangedatms());
    }
}

// Applies the same validateFrame as decode, so a frame that breaks the field rules fails at the
// sender. The size limit comes last, because the length is known only after serializing.
QByteArray encode(const Frame& frame)
{
    PresenceProtocol::validateFrame(frame);
    std::string out;
    if (!frame.SerializeToString(&out))
        fail(QStringLiteral("protobuf 消息过大"));
    if (out.size() > static_cast<size_t>(PresenceProtocol::kMaxFrameBytes))
        fail(QStringLiteral("protobuf 消息过大"));
    // Makes a deep copy, which is needed because out is destroyed on return.
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace

void PresenceProtocol::validateFrame(const Frame& frame)
{
    // The version comes first, so a frame of another version is not judged by these field rules.
    if (frame.version() != kVersion)
        fail(QStringLiteral("不支持的协议版本"));
    // Each accepted payload returns from its own case. Whatever leaves the switch ends in the
    // failure below, so a new payload type is refused until it gets a case here.
    switch (frame.payload_case()) {
    case Frame::kRegister: {
        const Register& r = frame.register_();
        checkIdentity(r.product(), r.installationid(), r.organizationid(), r.shopid(), r.shopname());
        // User fields have only an upper limit, so a device can register without a known user; the
        // identity fields above are required.
        checkText(r.userkey(), "userKey", 256, false);
        checkText(r.userid(), "userId", 128, false);
        checkText(r.usercode(), "userCode", 128, false);
        checkText(r.username(), "userName", 128, false);
        checkText(r.organizationname(), "organizationName", 200, false);
        // Empty means no login session, in line with the empty session of the journal.
        if (!r.loginsessionid().empty())
            checkUuid(r.loginsessionid(), "loginSessionId");
        checkInfo(r.info());
        return;
    }
    case Frame::kPing:
        // The current page is checked for length only and may be empty, whereas the page of each
        // visit has to be a valid page id.
        checkText(frame.ping().currentpage(), "currentPage", 128, false);
        checkVisits(frame.ping().visits());
        return;
    case Frame::kPong:
        // Zero is allowed: it means that nothing is confirmed, and
        // PresencePageJournal::acknowledge ignores it.
        checkUnsigned(frame.pong().acknowledgedvisitsequence(), "acknowledgedVisitSequence", false);
        if (!frame.pong().acknowledgedvisitsessionid().empty())
            checkUuid(frame.pong().acknowledgedvisitsessionid(), "acknowledgedVisitSessionId");
        return;
    case Frame::kSnapshot:
        checkSnapshot(frame.snapshot());
        return;
    case Frame::kDeviceQuery: {
        const DeviceQuery& d = frame.devicequery();
        checkQuery(d.page(), d.pagesize(), d.query());
        // Request ids of queries start at 1, so an unset id of 0 is refused.
        checkUnsigned(d.requestid(), "requestId", true);
        checkProduct(d.product(), true);
        return;
    }
    case Frame::kDevicePage:
        checkDevicePage(frame.devicepage());
        return;
    case Frame::kPageHistoryQuery: {
        const PageHistoryQuery& h = frame.pagehistoryquery();
        checkUnsigned(h.requestid(), "requestId", true);
        checkProduct(h.product(), false);
        checkUuid(h.installationid(), "installationId");
        // History has no search text; the empty argument lets the paging limits be reused.
        checkQuery(h.page(), h.pagesize(), {});
        return;
    }
    case Frame::kPageHistoryPage: {
        const PageHistoryPage& h = frame.pagehistorypage();
        checkUnsigned(h.requestid(), "requestId", true);
        checkUnsigned(h.total(), "total", false);
        checkProduct(h.product(), false);
        checkUuid(h.installationid(), "installationId");
        checkQuery(h.page(), h.pagesize(), {});
        checkVisits(h.visits());
        // The error text travels in the same payload as the visits, so an answer with an error
        // still has to pass the other checks.
        checkText(h.error(), "error", 64, false);
        const auto count = static_cast<quint64>(h.visits_size());
        // Same rule as for device pages: the visits must fit both the page size and the total.
        if (h.pagesize() < count || h.total() < count)
            fail(QStringLiteral("页面历史分页数量无效"));
        return;
    }
    case Frame::PAYLOAD_NOT_SET:
        break;
    }
    fail(QStringLiteral("protobuf 消息缺少有效载荷"));
}

// The trailing underscore is needed because register is a reserved word in C++. Throws when the
// registration breaks a rule, since encode validates the finished frame.
QByteArray PresenceProtocol::register_(const PresenceRegistration& registration)
{
    Frame frame;
    frame.set_version(kVersion);
    // Calling the mutable accessor also selects the payload case on which validateFrame switches.
    Register* r = frame.mutable_register_();
    r->set_product(registration.product.toStdString());
    r->set_installationid(registration.installationId.toStdString());
    r->set_organizationid(registration.organizationId.toStdString());
    r->set_shopid(registration.shopId.toStdString());
    r->set_shopname(registration.shopName.toStdString());
    r->set_userkey(registration.userKey.toStdString());
    r->set_userid(registration.userId.toStdString());
    r->set_usercode(registration.userCode.toStdString());
    r->set_username(registration.userName.toStdString());
    r->set_organizationname(registration.organizationName.toStdString());
    r->set_loginsessionid(registration.loginSessionId.toStdString());
    const PresenceDeviceInfo& d = registration.deviceInfo;
    DeviceInfo* info = r->mutable_info();
    info->set_manufacturer(d.manufacturer.toStdString());
    info->set_brand(d.brand.toStdString());
    info->set_model(d.model.toStdString());
    info->set_osname(d.osName.toStdString());
    info->set_osversion(d.osVersion.toStdString());
    info->set_appversion(d.appVersion.toStdString());
    info->set_buildnumber(d.buildNumber.toStdString());
    return encode(frame);
}

QByteArray PresenceProtocol::ping(const QString& currentPage, const QList<PresencePageVisit>& visits)
{
    Frame frame;
    frame.set_version(kVersion);
    // Marks the payload as a ping even when there is neither a page nor a visit, so a bare
    // heartbeat is still a valid frame.
    Ping* p = frame.mutable_ping();
    if (!currentPage.isEmpty())
        p->set_currentpage(currentPage.toStdString());
    // Surplus visits are not cut off here: more than kMaxVisitsPerFrame make encode throw, so the
    // caller has to keep its batches within that limit.
    for (const auto& v : visits) {
        PageVisit* out = p->add_visits();
        // A negative sequence would become a huge unsigned number here, which checkUnsigned then
        // refuses in encode.
        out->set_sequence(static_cast<quint64>(v.sequence()));
        out->set_page(v.page().toStdString());
        // Milliseconds since the epoch do not depend on the time zone the QDateTime is held in.
        out->set_visitedatms(v.visitedAt().toMSecsSinceEpoch());
        if (!v.session().isEmpty())
            out->set_loginsessionid(v.session().toStdString());
    }
    return encode(frame);
}

Frame PresenceProtocol::decode(const QByteArray& bytes)
{
    // Protobuf can accept zero bytes as a message of default values, so an empty one is refused by
    // length. Oversized input is turned away before any parsing.
    if (bytes.isEmpty() || bytes.size() > kMaxFrameBytes)
        fail(QStringLiteral("protobuf 消息长度无效"));
    Frame frame;
    if (!frame.ParseFromArray(bytes.constData(), static_cast<int>(bytes.size())))
        fail(QStringLiteral("protobuf 消息解析失败"));
    // Parsing proves only the encoding. After this call the field rules hold too, and the parse
    // functions below build on them.
    validateFrame(frame);
    return frame;
}

PresenceSnapshot PresenceProtocol::parseSnapshot(const Snapshot& snapshot)
{
    // Checked again because this function takes a bare Snapshot, which need not have come through
    // decode.
    checkSnapshot(snapshot);
    QList<PresenceShopCounts> shops;
    shops.reserve(snapshot.shops_size());
    for (const auto& s : snapshot.shops())
        shops.append(
            PresenceShopCounts(q(s.organizationid()), q(s.shopid()), q(s.shopname()), s.mercavo(), s.velisa()));
    // The cast keeps the value, since checkSnapshot has refused revisions of 2^63 and above.
    return PresenceSnapshot(static_cast<qint64>(snapshot.revision()),
                            QDateTime::fromMSecsSinceEpoch(snapshot.generatedatms(), Qt::UTC), std::move(shops));
}

// Expects a page that passed validateFrame, as one from decode has, because the casts below rely
// on its range checks. Only the request id and the visits are copied; a caller that needs the
// total or the error text reads them from the page.
PresencePageHistory PresenceProtocol::parsePageHistory(const PageHistoryPage& page)
{
    PresencePageHistory history;
    history.requestId = static_cast<qint64>(page.requestid());
    for (const auto& v : page.visits()) {
        // The received time is checked but not carried over into the PresencePageVisit.
        if (v.receivedatms() != 0)
            checkDate(v.receivedatms());
        history.visits.append(PresencePageVisit(static_cast<qint64>(v.sequence()), q(v.page()),
                                                QDateTime::fromMSecsSinceEpoch(v.visitedatms(), Qt::UTC),
                                                q(v.loginsessionid())));
    }
    return history;
}

} // namespace talvo
