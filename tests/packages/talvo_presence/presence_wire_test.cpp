/*
 * Runs one set of presence wire checks against two instances of the same interface: the wire
 * linked into the test program and the one obtained from a module loaded at run time. The boolean
 * test parameter picks the instance through wire(), and SetUp proves that the module loaded before
 * a test body uses it. Outgoing calls are compared with the protocol's own bytes, while incoming
 * frames are built with the generated message classes, serialized and handed to read(). What
 * read() returns is checked by kind and content, and refused input has to surface as
 * PresenceFormatError on both instances.
 */
#include "core/platform/data_module.h"
#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_protocol.h"
#include "packages/talvo_presence/presence_wire.h"
#include "presence_test_support.h"

#include <gtest/gtest.h>

using namespace talvo;
using namespace presence_test;
using talvo::presence::v2::Frame;

namespace {

// The wire linked into this library, and the program's: the module loaded on its own.
class PresenceWireTest : public ::testing::TestWithParam<bool>
{
protected:
    static const PresenceWire* module()
    {
        // The function-local static loads the module on the first call and keeps the result for
        // later tests. A failed load is kept too: the pointer stays null and is not tried again.
        static const PresenceWire* const wire = [] {
            QString error;
            // The loader hands back an untyped address, so this signature must match the module's
            // entry function exactly; the compiler cannot check it.
            const auto entry = reinterpret_cast<const PresenceWire* (*)()>(
                DataModule::load(QStringLiteral(TESSARO_PRESENCE_WIRE_MODULE), kPresenceWireEntry, &error));
            EXPECT_NE(entry, nullptr) << error.toStdString();
            return entry ? entry() : nullptr;
        }();
        return wire;
    }

    const PresenceWire& wire() const { return GetParam() ? *module() : PresenceWire::get(); }

    void SetUp() override
    {
        if (GetParam()) {
            // A fatal failure in SetUp keeps the test body from running, so wire() does not
            // dereference a null module pointer. The second check matters because a module that
            // resolved to the linked instance would make both runs test the same object.
            ASSERT_NE(module(), nullptr);
            ASSERT_NE(module(), &PresenceWire::get()) << "the module's own wire";
        }
    }
};

Frame withVersion()
{
    Frame f;
    f.set_version(2);
    return f;
}

} // namespace

TEST_P(PresenceWireTest, SendsTheProtocolsBytes)
{
    EXPECT_EQ(wire().register_(registration()), PresenceProtocol::register_(registration()));
    // Read as protobuf: 08 02 is field 1 with version 2, 1A 0A opens field 3 with 10 bytes, and
    // inside it 0A 08 is field 1 with the 8 bytes of "HomePage". The empty second argument adds no
    // bytes.
    EXPECT_EQ(hex(wire().ping(QStringLiteral("HomePage"), {})), "08 02 1A 0A 0A 08 48 6F 6D 65 50 61 67 65");
    // A registration the protocol refuses is refused as one, whichever library threw it.
    PresenceRegistration tooLong = registration();
    tooLong.userName = QString(200, 'u');
    EXPECT_THROW(wire().register_(tooLong), PresenceFormatError);
}

TEST_P(PresenceWireTest, ReadsEachKindOfServerFrame)
{
    const PresenceInbound pong = wire().read(pongFrame(7, kSessionA));
    EXPECT_EQ(pong.kind, PresenceInbound::Kind::pong);
    EXPECT_EQ(pong.acknowledgedSequence, 7);
    EXPECT_EQ(pong.acknowledgedSession, kSessionA);
    EXPECT_FALSE(pong.snapshot);

    Frame snapshot = withVersion();
    snapshot.mutable_snapshot()->set_revision(9);
    snapshot.mutable_snapshot()->set_generatedatms(1'714'550'400'000);
    auto* shop = snapshot.mutable_snapshot()->add_shops();
    shop->set_organizationid("C1");
    shop->set_shopid("S1");
    shop->set_shopname("本店");
    shop->set_mercavo(3);
    shop->set_velisa(1);
    const PresenceInbound counts = wire().read(serialize(snapshot));
    ASSERT_EQ(counts.kind, PresenceInbound::Kind::snapshot);
    ASSERT_TRUE(counts.snapshot);
    EXPECT_EQ(counts.snapshot->revision(), 9);
    EXPECT_EQ(counts.snapshot->generatedAt(), utc(1'714'550'400'000));
    ASSERT_EQ(counts.snapshot->shops().size(), 1);
    // The expected value comes from parsing the same message directly, so this compares whatever
    // toJson() writes without listing each field here.
    EXPECT_EQ(counts.snapshot->toJson(), PresenceProtocol::parseSnapshot(snapshot.snapshot()).toJson());
    EXPECT_TRUE(counts.snapshot->toJson().dump().find("本店") != std::string::npos);

    Frame devices = withVersion();
    devices.mutable_devicepage()->set_generatedatms(1'714'550'400'000);
    devices.mutable_devicepage()->set_pagesize(10);
    devices.mutable_devicepage()->set_total(10);
    EXPECT_EQ(wire().read(serialize(devices)).kind, PresenceInbound::Kind::devicePage);

    Frame history = withVersion();
    auto* page = history.mutable_pagehistorypage();
    page->set_requestid(5);
    page->set_product("mercavo");
    page->set_installationid(kInstallation.toStdString());
    page->set_pagesize(10);
    page->set_total(1);
    auto* visit = page->add_visits();
    visit->set_sequence(1);
    visit->set_page("HomePage");
    visit->set_visitedatms(1'714'550'400'000);
    EXPECT_EQ(wire().read(serialize(history)).kind, PresenceInbound::Kind::pageHistoryPage);
}

TEST_P(PresenceWireTest, RefusesWhatTheClientMustNotTakeAsFormatErrors)
{
    Frame ping = withVersion();
    ping.mutable_ping()->set_currentpage("HomePage");
    // Starts from a pong that reads correctly and changes the version alone, so nothing else can
    // be the reason for the refusal.
    Frame oldVersion = parse(pongFrame(1, kSessionA));
    oldVersion.set_version(1);
    Frame badVisit = withVersion();
    auto* page = badVisit.mutable_pagehistorypage();
    page->set_requestid(5);
    page->set_product("mercavo");
    page->set_installationid(kInstallation.toStdString());
    page->set_pagesize(10);
    page->set_total(1);
    page->add_visits()->set_page("HomePage"); // no sequence, no time
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"no bytes", QByteArray()},
        {"not protobuf", QByteArray("\xff\xff\xff\xff", 4)},
        {"a frame only a client sends", serialize(ping)},
        {"another version", serialize(oldVersion)},
        {"a history visit without its fields", serialize(badVisit)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(wire().read(c.bytes), PresenceFormatError);
    }
}

// Bool() yields false and then true, which the name generator turns into Linked and TheModule in
// the test names.
INSTANTIATE_TEST_SUITE_P(Libraries, PresenceWireTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TheModule" : "Linked");
                         });
