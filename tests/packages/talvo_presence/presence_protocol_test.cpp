/*
 * Checks how PresenceProtocol builds version 2 protobuf frames and which received frames it
 * refuses. Small builders make frames or registrations that pass validation, and a case then
 * spoils one detail, so a refusal can be traced to that change alone. Received frames go through
 * serialize and decode, so the rules are tested on real bytes; sent frames are read back with
 * parse, which applies none of those rules. Refusals come in two kinds: format errors, compared by
 * message, and argument errors, which also carry the name of the argument and, for queries, its
 * value.
 */
#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_protocol.h"
#include "presence_test_support.h"

#include <functional>
#include <gtest/gtest.h>

using namespace talvo;
using namespace presence_test;
using talvo::presence::v2::Frame;

namespace {

// Sequences start at 1 because a visit with sequence 0 is refused. Times rise by one millisecond
// per visit, so the list is in order both by number and by time.
QList<PresencePageVisit> visits(int count, const QString& session = kSessionA)
{
    QList<PresencePageVisit> out;
    for (int i = 1; i <= count; ++i)
        out.append(PresencePageVisit(i, QStringLiteral("Page%1").arg(i), utc(1'700'000'000'000 + i), session));
    return out;
}

// Turns a refusal into a text that can be compared. If the action returns normally, the marker
// text comes back; it equals no expected message, so a missing refusal shows up as an ordinary
// mismatch. An exception of an unrelated type is not caught here and fails the test by itself.
QString formatErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const PresenceFormatError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A snapshot that is valid without any shop. Revision and time are set because a time of 0 is
// refused; tests overwrite one of them or add shops.
Frame snapshotFrame()
{
    Frame f;
    f.set_version(2);
    // Asking for the mutable payload also selects it in the frame, so no separate step marks which
    // payload is present.
    auto* s = f.mutable_snapshot();
    s->set_revision(9);
    s->set_generatedatms(1'714'550'400'000);
    return f;
}

// Adds to the snapshot already in the frame, so repeated calls build up a list. Organisation and
// shop id together identify a shop, which is why both are parameters; the name can be replaced to
// test a blank one.
void addShop(Frame& f, const char* org, const char* shop, const char* name = "Shop")
{
    auto* c = f.mutable_snapshot()->add_shops();
    c->set_organizationid(org);
    c->set_shopid(shop);
    c->set_shopname(name);
    c->set_mercavo(3);
    c->set_velisa(1);
}

// A page with room for ten devices and none listed yet. Size and total are both 10, so adding one
// or two devices keeps the counts consistent until a test lowers one.
Frame devicePageFrame()
{
    Frame f;
    f.set_version(2);
    auto* p = f.mutable_devicepage();
    p->set_generatedatms(1'714'550'400'000);
    p->set_pagesize(10);
    p->set_total(10);
    return f;
}

// Only the installation id varies, so two calls differ in nothing else and can show when two
// devices count as the same. The connection time must not be 0, or decoding refuses the page.
void addDevice(Frame& f, const char* installation)
{
    auto* d = f.mutable_devicepage()->add_devices();
    d->set_product("mercavo");
    d->set_installationid(installation);
    d->set_organizationid("C1");
    d->set_shopid("S1");
    d->set_shopname("Shop");
    d->set_connectedatms(1'714'550'400'000);
    d->set_lastheartbeatatms(1'714'550'400'000);
}

// One visit and a total of 1, so lowering the total to 0 is enough to make the counts contradict
// each other. The time of receipt is left at 0, which is accepted, unlike a visit time of 0.
Frame historyFrame()
{
    Frame f;
    f.set_version(2);
    auto* h = f.mutable_pagehistorypage();
    h->set_requestid(5);
    h->set_product("mercavo");
    h->set_installationid(kInstallation.toStdString());
    h->set_pagesize(10);
    h->set_total(1);
    auto* v = h->add_visits();
    v->set_sequence(1);
    v->set_page("HomePage");
    v->set_visitedatms(1'714'550'400'000);
    return f;
}

} // namespace

TEST(PresenceProtocolTest, PingBytesAreExact)
{
    // 08 02 is field 1 with version 2. 1A opens field 3, the ping, and 00 is its length: an empty
    // ping is still written, because the frame needs a payload. With a page, the ping is 0A (10)
    // bytes long: tag 0A, length 08 and the eight letters of HomePage.
    EXPECT_EQ(hex(PresenceProtocol::ping(QString(), {})), "08 02 1A 00");
    EXPECT_EQ(hex(PresenceProtocol::ping(QStringLiteral("HomePage"), {})), "08 02 1A 0A 0A 08 48 6F 6D 65 50 61 67 65");
}

TEST(PresenceProtocolTest, PingCarriesVisitsInOrderWithoutServerFields)
{
    // The second visit has a null session, which must go out as an empty field and not stop the
    // ping.
    const QList<PresencePageVisit> sent = {
        PresencePageVisit(1, "HomePage", utc(1'700'000'000'123), kSessionA),
        PresencePageVisit(2, "Cashier", utc(1'700'000'000'999), QString()),
    };
    const Frame f = parse(PresenceProtocol::ping(QStringLiteral("Cashier"), sent));
    ASSERT_EQ(f.ping().visits_size(), 2);
    EXPECT_EQ(f.ping().currentpage(), "Cashier");
    EXPECT_EQ(f.ping().visits(0).sequence(), 1u);
    EXPECT_EQ(f.ping().visits(0).visitedatms(), 1'700'000'000'123);
    EXPECT_EQ(f.ping().visits(0).loginsessionid(), kSessionA.toStdString());
    EXPECT_EQ(f.ping().visits(1).page(), "Cashier");
    EXPECT_TRUE(f.ping().visits(1).loginsessionid().empty());
    // Protobuf reads a field that was not set as 0, so this shows that the sender leaves the time
    // of receipt alone.
    EXPECT_EQ(f.ping().visits(1).receivedatms(), 0);
}

TEST(PresenceProtocolTest, BatchLimitIsOneHundredVisits)
{
    // 100 is the last accepted size and 101 the first refused one. The batch is refused as a whole
    // and not cut, so a caller has to split longer lists itself.
    EXPECT_NO_THROW(PresenceProtocol::ping(QString(), visits(100)));
    EXPECT_EQ(formatErrorOf([] { PresenceProtocol::ping(QString(), visits(101)); }), "页面记录超过单批上限");
}

TEST(PresenceProtocolTest, RegisterCopiesEveryField)
{
    const Frame f = parse(PresenceProtocol::register_(registration()));
    EXPECT_EQ(f.version(), 2u);
    // The trailing underscore comes from protobuf's C++ generator, since register is a C++
    // keyword.
    ASSERT_TRUE(f.has_register_());
    const auto& r = f.register_();
    EXPECT_EQ(r.product(), "mercavo");
    EXPECT_EQ(r.installationid(), kInstallation.toStdString());
    EXPECT_EQ(r.shopname(), "Main street");
    EXPECT_EQ(r.userkey(), "id:7");
    EXPECT_EQ(r.username(), "Lin");
    EXPECT_EQ(r.organizationname(), "Lin Hair");
    EXPECT_EQ(r.loginsessionid(), kSessionA.toStdString());
    EXPECT_TRUE(r.has_info());
    EXPECT_EQ(r.info().osname(), "Linux");
    EXPECT_EQ(r.info().buildnumber(), "73");
}

TEST(PresenceProtocolTest, RegisterRefusesWhatTheServerWouldRefuse)
{
    struct Case
    {
        const char* name;
        std::function<void(PresenceRegistration&)> change;
        const char* message;
    };
    // Lengths are one above the limit: 201 for names of shops and organisations, 257 for the user
    // key, 129 for the model, 33 for the system name, 65 for the app version. The installation id
    // fails only because its third group starts with 3 and not 4. Two spaces as shop id count as
    // blank although the text has a length. The model is reported under the general label for
    // device information, while osName and appVersion are named.
    const Case cases[] = {
        {"unknown product", [](auto& r) { r.product = "other"; }, "产品编码无效"},
        {"installation id not v4", [](auto& r) { r.installationId = "11111111-2222-3333-8444-555555555555"; },
         "installationId 必须是 UUID v4"},
        {"blank shop id", [](auto& r) { r.shopId = "  "; }, "shopId 长度无效"},
        {"shop name 201", [](auto& r) { r.shopName = QString(201, 'x'); }, "shopName 长度无效"},
        {"organisation name 201", [](auto& r) { r.organizationName = QString(201, 'x'); }, "organizationName 长度无效"},
        {"user key 257", [](auto& r) { r.userKey = QString(257, 'k'); }, "userKey 长度无效"},
        {"session not uuid", [](auto& r) { r.loginSessionId = "abc"; }, "loginSessionId 必须是 UUID v4"},
        {"model 129", [](auto& r) { r.deviceInfo.model = QString(129, 'm'); }, "设备信息 长度无效"},
        {"os name 33", [](auto& r) { r.deviceInfo.osName = QString(33, 'o'); }, "osName 长度无效"},
        {"app version 65", [](auto& r) { r.deviceInfo.appVersion = QString(65, '1'); }, "appVersion 长度无效"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh valid registration, so changes do not add up and the
        // message belongs to this one field.
        PresenceRegistration r = registration();
        c.change(r);
        EXPECT_EQ(formatErrorOf([&] { PresenceProtocol::register_(r); }), QString::fromUtf8(c.message));
    }
    // Limits themselves pass; a character outside the BMP counts two.
    PresenceRegistration atLimit = registration();
    atLimit.organizationName = QString(200, 'x');
    // 126 letters and the two UTF-16 units of the emoji make exactly 128. The single letter
    // appended further down makes 129 and must be refused.
    atLimit.userName = QString(126, 'u') + QString::fromUtf8("😀");
    // An empty session is accepted, for it is optional; only a session that is present has to be a
    // UUID v4.
    atLimit.loginSessionId.clear();
    EXPECT_NO_THROW(PresenceProtocol::register_(atLimit));
    atLimit.userName += 'u';
    EXPECT_EQ(formatErrorOf([&] { PresenceProtocol::register_(atLimit); }), "userName 长度无效");
}

TEST(PresenceProtocolTest, DecodeRefusesBadLengthsVersionsAndPayloads)
{
    // A version without a payload is well-formed protobuf, so this frame gets past parsing and
    // must be caught by a check of its own.
    Frame noPayload;
    noPayload.set_version(2);
    Frame oldVersion = snapshotFrame();
    oldVersion.set_version(1);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // Protobuf would parse zero bytes as a valid empty message, so the length has to be checked
    // separately. The oversized case expects the length message too, although its zero bytes would
    // not parse, which shows that length is checked before parsing. In the malformed case 1A opens
    // field 3 and FF starts a length whose next byte is absent.
    const Case cases[] = {
        {"empty", QByteArray(), "protobuf 消息长度无效"},
        {"over 32 MiB", QByteArray(PresenceProtocol::kMaxFrameBytes + 1, '\0'), "protobuf 消息长度无效"},
        {"version 1", serialize(oldVersion), "不支持的协议版本"},
        {"no payload", serialize(noPayload), "protobuf 消息缺少有效载荷"},
        {"malformed", QByteArray::fromHex("0802 1AFF"), "protobuf 消息解析失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatErrorOf([&] { PresenceProtocol::decode(c.bytes); }), QString::fromUtf8(c.message));
    }
}

TEST(PresenceProtocolTest, ValidationRulesOfReceivedFrames)
{
    struct Case
    {
        const char* name;
        std::function<Frame()> make;
        const char* message; // nullptr: accepted
    };
    // Each entry builds its own frame when it runs. Neighbouring entries often mark both sides of
    // a limit, such as 128 and 129 characters, so moving a limit means changing both.
    const Case cases[] = {
        {"current page 128",
         [] {
             Frame f;
             f.set_version(2);
             f.mutable_ping()->set_currentpage(std::string(128, 'a'));
             return f;
         },
         nullptr},
        {"current page 129",
         [] {
             Frame f;
             f.set_version(2);
             f.mutable_ping()->set_currentpage(std::string(129, 'a'));
             return f;
         },
         "currentPage 长度无效"},
        {"pong of 0",
         [] {
             Frame f;
             f.set_version(2);
             // This call alone selects the pong. Sequence and session keep their defaults, 0 and
             // empty, and that pair is accepted.
             f.mutable_pong();
             return f;
         },
         nullptr},
        {"pong session upper case", [] { return parse(pongFrame(3, kSessionA.toUpper())); }, nullptr},
        {"pong session not uuid", [] { return parse(pongFrame(3, "nope")); },
         "acknowledgedVisitSessionId 必须是 UUID v4"},
        {"pong of 2^63", [] { return parse(pongFrame(1ull << 63, kSessionA)); }, "acknowledgedVisitSequence 数值无效"},
        {"visit at 0",
         [] {
             Frame f = historyFrame();
             // The time of a visit has to be above 0. The next entry leaves the time of receipt at
             // 0 and passes, so the two times follow different lower bounds.
             f.mutable_pagehistorypage()->mutable_visits(0)->set_visitedatms(0);
             return f;
         },
         "服务端时间无效"},
        {"received at 0", [] { return historyFrame(); }, nullptr},
        {"received after the last valid time",
         [] {
             Frame f = historyFrame();
             // The last valid time is 8,640,000,000,000,000 ms, which is 100 million days after
             // the epoch; this is one millisecond more.
             f.mutable_pagehistorypage()->mutable_visits(0)->set_receivedatms(8'640'000'000'000'001);
             return f;
         },
         "服务端时间无效"},
        {"visit sequence 0",
         [] {
             Frame f = historyFrame();
             f.mutable_pagehistorypage()->mutable_visits(0)->set_sequence(0);
             return f;
         },
         "sequence 数值无效"},
        {"visit page with hyphen",
         [] {
             Frame f = historyFrame();
             f.mutable_pagehistorypage()->mutable_visits(0)->set_page("Home-Page");
             return f;
         },
         "页面标识无效"},
        {"history total below visits",
         [] {
             Frame f = historyFrame();
             // The visit stays in the list while the total says 0. A total may exceed the visits
             // on a page but must not be below their number.
             f.mutable_pagehistorypage()->set_total(0);
             return f;
         },
         "页面历史分页数量无效"},
        {"history without product",
         [] {
             Frame f = historyFrame();
             f.mutable_pagehistorypage()->set_product("");
             return f;
         },
         "产品编码无效"},
        {"history error 65",
         [] {
             Frame f = historyFrame();
             f.mutable_pagehistorypage()->set_error(std::string(65, 'e'));
             return f;
         },
         "error 长度无效"},
        {"snapshot same shop id in two companies",
         [] {
             Frame f = snapshotFrame();
             addShop(f, "C1", "S1");
             // The same shop id under another organisation is a different shop. The next entry
             // repeats the whole pair and is refused.
             addShop(f, "C2", "S1");
             return f;
         },
         nullptr},
        {"snapshot same pair twice",
         [] {
             Frame f = snapshotFrame();
             addShop(f, "C1", "S1");
             addShop(f, "C1", "S1");
             return f;
         },
         "快照门店重复"},
        {"snapshot blank shop name",
         [] {
             Frame f = snapshotFrame();
             addShop(f, "C1", "S1", " ");
             return f;
         },
         "shopName 长度无效"},
        {"snapshot revision 2^63",
         [] {
             Frame f = snapshotFrame();
             // 2^63 fits the unsigned wire field but is one more than a signed 64-bit integer can
             // hold, so it is refused before it could turn negative.
             f.mutable_snapshot()->set_revision(1ull << 63);
             return f;
         },
         "revision 数值无效"},
        {"snapshot without time",
         [] {
             Frame f = snapshotFrame();
             f.mutable_snapshot()->set_generatedatms(0);
             return f;
         },
         "服务端时间无效"},
        {"device page valid",
         [] {
             Frame f = devicePageFrame();
             addDevice(f, "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
             return f;
         },
         nullptr},
        {"devices differing in case only",
         [] {
             Frame f = devicePageFrame();
             addDevice(f, "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
             // Both spellings are valid UUIDs, so each device passes alone; the page is refused
             // because ids are compared without regard to case.
             addDevice(f, "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
             return f;
         },
         "设备分页存在重复设备"},
        {"device page size below devices",
         [] {
             Frame f = devicePageFrame();
             // One device is listed against a total of 0. The page size of 10 is still large
             // enough, so the total alone causes the refusal.
             f.mutable_devicepage()->set_total(0);
             addDevice(f, "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
             return f;
         },
         "设备分页数量无效"},
        {"device never connected",
         [] {
             Frame f = devicePageFrame();
             addDevice(f, "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
             f.mutable_devicepage()->mutable_devices(0)->set_connectedatms(0);
             return f;
         },
         "服务端时间无效"},
        {"received register decodes", [] { return parse(PresenceProtocol::register_(registration())); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Serialising first means that decode gets bytes, as it would from a connection, and not a
        // frame object that skipped parsing.
        const QByteArray bytes = serialize(c.make());
        if (c.message)
            EXPECT_EQ(formatErrorOf([&] { PresenceProtocol::decode(bytes); }), QString::fromUtf8(c.message));
        else
            EXPECT_NO_THROW(PresenceProtocol::decode(bytes));
    }
}

TEST(PresenceProtocolTest, QueryBoundsAreArgumentErrors)
{
    struct Case
    {
        const char* name;
        std::function<void(Frame&)> change;
        const char* argument;
        const char* value;
    };
    // 2147483648 is 2^31, one more than a signed 32-bit integer holds, though the unsigned wire
    // field can carry it. For the overlong query the error reports the length, 129, under the name
    // query.length and not the text itself.
    const Case cases[] = {
        {"page size 0", [](Frame& f) { f.mutable_devicequery()->set_pagesize(0); }, "pageSize", "0"},
        {"page size 101", [](Frame& f) { f.mutable_devicequery()->set_pagesize(101); }, "pageSize", "101"},
        {"page beyond int32", [](Frame& f) { f.mutable_devicequery()->set_page(2'147'483'648u); }, "page",
         "2147483648"},
        {"query 129", [](Frame& f) { f.mutable_devicequery()->set_query(std::string(129, 'q')); }, "query.length",
         "129"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        f.set_version(2);
        // A valid query to start from: the page is left at 0 and the size of 20 lies within 1 to
        // 100, so only the case's change can be refused.
        f.mutable_devicequery()->set_requestid(1);
        f.mutable_devicequery()->set_pagesize(20);
        c.change(f);
        try {
            PresenceProtocol::decode(serialize(f));
            // Reached only when decode returned. A refusal of an unrelated type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const PresenceArgumentError& e) {
            EXPECT_EQ(e.name(), QString::fromUtf8(c.argument));
            EXPECT_EQ(e.value(), QString::fromUtf8(c.value));
        }
    }
}

TEST(PresenceProtocolTest, WireCompatibility)
{
    // Two payload fields: the later one wins.
    const QByteArray both = QByteArray::fromHex("0802") + QByteArray::fromHex("1A00") + QByteArray::fromHex("2202")
        + QByteArray::fromHex("0801");
    // After the version, 1A 00 is an empty ping in field 3. 22 02 opens field 4, the pong, with
    // two bytes: 08 01, sequence 1.
    const Frame f = PresenceProtocol::decode(both);
    EXPECT_EQ(f.payload_case(), Frame::kPong);
    EXPECT_FALSE(f.has_ping());
    EXPECT_EQ(f.pong().acknowledgedvisitsequence(), 1u);

    // Field 10 of Register has no meaning but must not break decoding.
    QByteArray withField10 = PresenceProtocol::register_(registration());
    const Frame plain = parse(withField10);
    talvo::presence::v2::Register r = plain.register_();
    std::string inner;
    r.SerializeToString(&inner);
    // 52 is field 10 with a length (10 × 8 + 2 = 82), 01 the length and x the content. Appending
    // works because a protobuf message is just its fields one after another. The field has to go
    // onto the inner Register bytes; at the end of the frame it would belong to Frame.
    inner += std::string("\x52\x01x", 3); // field 10, length 1
    Frame rebuilt;
    rebuilt.set_version(2);
    // Parsing the longer bytes into a new frame lets protobuf write the right outer length when it
    // is serialised again.
    ASSERT_TRUE(rebuilt.mutable_register_()->ParseFromString(inner));
    EXPECT_NO_THROW(PresenceProtocol::decode(serialize(rebuilt)));
    EXPECT_EQ(PresenceProtocol::decode(serialize(rebuilt)).register_().shopname(), "Main street");
}

TEST(PresenceProtocolTest, SnapshotBecomesValuesAndJson)
{
    Frame f = snapshotFrame();
    addShop(f, "C1", "S1", "North");
    addShop(f, "C1", "S2", "South");
    const PresenceSnapshot s = PresenceProtocol::parseSnapshot(f.snapshot());
    ASSERT_EQ(s.shops().size(), 2);
    EXPECT_EQ(s.shops().at(1).shopName(), "South");
    // The text is compared exactly, so the order of keys and the three digits of milliseconds are
    // part of the contract. The JSON has its own version, 1, although the frame has version 2.
    EXPECT_EQ(s.toJson().dump(),
              R"({"type":"snapshot","version":1,"revision":9,"generatedAt":"2024-05-01T08:00:00.000Z","shops":[)"
              R"({"organizationId":"C1","shopId":"S1","shopName":"North","mercavo":3,"velisa":1},)"
              R"({"organizationId":"C1","shopId":"S2","shopName":"South","mercavo":3,"velisa":1}]})");
}

TEST(PresenceProtocolTest, PageHistoryBecomesVisits)
{
    // The payload goes straight to the parser without decode, so this checks the conversion and
    // not the rules for received frames.
    const PresencePageHistory h = PresenceProtocol::parsePageHistory(historyFrame().pagehistorypage());
    EXPECT_EQ(h.requestId, 5);
    ASSERT_EQ(h.visits.size(), 1);
    EXPECT_EQ(h.visits.first().page(), "HomePage");
    EXPECT_EQ(h.visits.first().visitedAt(), utc(1'714'550'400'000));
}

TEST(PresenceProtocolTest, NegativeCountsAreRefusedByName)
{
    struct Case
    {
        std::function<void()> make;
        const char* name;
    };
    // Construction sits inside a lambda so that the exception arises within the try block below.
    // Each entry has a single negative number, so the name in the error can only come from that
    // argument.
    const Case cases[] = {
        {[] { PresenceShopCounts("C", "S", "N", -1, 0); }, "mercavo"},
        {[] { PresenceShopCounts("C", "S", "N", 0, -1); }, "velisa"},
        {[] { PresenceSnapshot(-1, utc(1), {}); }, "revision"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.make();
            ADD_FAILURE() << "accepted";
        } catch (const PresenceArgumentError& e) {
            EXPECT_EQ(e.name(), QString::fromUtf8(c.name));
            EXPECT_EQ(e.message(), "不能小于零");
        }
    }
}

TEST(PresenceProtocolTest, PatternsOfPagesAndSessions)
{
    struct Case
    {
        QString text;
        bool page;
        bool uuid;
    };
    // A page starts with a letter and has at most 128 characters: a and 127 underscores pass, one
    // more fails. Upper case is fine in a UUID. The last two entries break one digit each: the
    // third group starts with 3 and not 4, or the fourth starts with 7, outside 8, 9, a and b.
    const Case cases[] = {
        {"HomePage", true, false},
        {"a" + QString(127, '_'), true, false},
        {"a" + QString(128, '_'), false, false},
        {"Home-Page", false, false},
        {"1Home", false, false},
        {"", false, false},
        {kSessionA, false, true},
        {kSessionA.toUpper(), false, true},
        {"3f2b8c1e-5a6d-3e7f-8a9b-0c1d2e3f4a5b", false, false},
        {"3f2b8c1e-5a6d-4e7f-7a9b-0c1d2e3f4a5b", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PresenceProtocol::isPageId(c.text), c.page);
        EXPECT_EQ(PresenceProtocol::isUuidV4(c.text), c.uuid);
    }
}

TEST(PresenceProtocolTest, DisplayTextsAreFittedToTheWire)
{
    const QString smile = QString::fromUtf8("😀");
    struct Case
    {
        const char* name;
        QString text;
        int limit;
        QString expected;
    };
    // The emoji takes two UTF-16 units. After 199 letters it would end at 201, and a cut at 200
    // would leave half a pair, so the result has 199 units. After 198 letters it ends exactly at
    // 200 and stays.
    const Case cases[] = {
        {"trimmed", "  Lin  ", 10, "Lin"},
        {"cut", QString(300, 'a'), 128, QString(128, 'a')},
        {"pair not split", QString(199, 'a') + smile, 200, QString(199, 'a')},
        {"pair kept whole", QString(198, 'a') + smile, 200, QString(198, 'a') + smile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PresenceProtocol::displayText(c.text, c.limit), c.expected);
    }

    PresenceRegistration r = registration();
    r.shopName = QString(201, 's');
    r.userName = QString(300, 'u');
    r.userCode = QString(129, 'c');
    r.organizationName = QString(199, 'o') + smile;
    r.deviceInfo.osName = QString(40, 'l');
    // An id is not a display text: trimming it could make it name another shop, so the spaces must
    // survive fitting.
    r.shopId = QStringLiteral(" S1 ");
    const PresenceRegistration fitted = r.fittedToWire();
    EXPECT_EQ(fitted.shopName.size(), 200);
    EXPECT_EQ(fitted.userName, QString(128, 'u'));
    EXPECT_EQ(fitted.userCode.size(), 128);
    EXPECT_EQ(fitted.organizationName, QString(199, 'o'));
    EXPECT_EQ(fitted.deviceInfo.osName.size(), 32);
    EXPECT_EQ(fitted.shopId, " S1 ");
    // Fitting has to produce what registration accepts. Without it, the shop name of 201
    // characters alone would be refused.
    EXPECT_NO_THROW(PresenceProtocol::register_(fitted));
}
