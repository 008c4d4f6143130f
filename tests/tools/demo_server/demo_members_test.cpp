/*
 * Checks the demo's member list through the client's own requests: paging, keyword search,
 * filters, filter options and the member detail. Most tests read the whole list with all() and
 * work out the expected answer from the raw records, so they rest on the kinds of member in the
 * demo data and not on fixed IDs. One test needs no server: it builds a DemoService::State by hand
 * and calls demo::members on it, to show that sales and the member list share the same records.
 */
#include "demo_service.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "demo_fixture.h"

#include "core/ui/list/page_data.h"
#include "demo_state.h"
#include "features/vip/vip_list_filter.h"
#include "features/vip/vip_requests.h"

#include <QDateTime>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The demo's member list and filter options, asked through the client's requests as the retail
// manager.
class DemoMembersTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }

    // Every member answering the filter, walking all pages.
    QList<VipInfoModel> all(const VipListFilter& f, const QString& keyword = {})
    {
        QList<VipInfoModel> out;
        // A page with fewer than 20 rows ends the walk: 55 members come as 20, 20 and 15. A total
        // of exactly 60 takes a fourth, empty page to stop. The bound of 19 pages keeps a server
        // that ignores the page number from looping forever.
        for (int page = 1; page < 20; ++page) {
            const JsonMap answer = awaitTask(VipRequests::vipListPage(f.params(keyword, page)));
            const PageResult<VipInfoModel> rows = VipRequests::vipListFrom(Json(answer));
            out += rows.items;
            if (rows.items.size() < 20)
                break;
        }
        return out;
    }
};

} // namespace

TEST_F(DemoMembersTest, AboutSixtyMembersInPagesOfTwentyWithTheirTotal)
{
    const JsonMap first = awaitTask(VipRequests::vipListPage(VipListFilter().params({}, 1)));
    const PageData envelope = PageData::from(Json(first));
    EXPECT_EQ(envelope.DataArr().size(), 20);
    EXPECT_GE(envelope.TotalNumber(), 55);
    EXPECT_EQ(J::integer(first.value(u"VipCount"_s)), envelope.TotalNumber());
    const QList<VipInfoModel> members = all(VipListFilter());
    EXPECT_EQ(members.size(), envelope.TotalNumber());
    QSet<QString> ids;
    // Counts the unusual records the client has to cope with; the loop below wants at least one of
    // each. A missing OPENID and an empty one are counted apart, and a balance such as 0.4 is a
    // fraction: above 0, yet 0 as an integer.
    int withoutOpenId = 0, emptyOpenId = 0, fraction = 0, lost = 0, owing = 0, negative = 0;
    for (const VipInfoModel& m : members) {
        ids.insert(m.ID());
        withoutOpenId += !m.has(u"OPENID"_s);
        emptyOpenId += m.has(u"OPENID"_s) && J::str(m.raw(u"OPENID"_s)).isEmpty();
        fraction += J::dbl(m.raw(u"MONEY"_s)) > 0 && J::integer(m.raw(u"MONEY"_s)) == 0;
        lost += J::integer(m.raw(u"STATUS"_s)) == 2;
        owing += J::dbl(m.raw(u"OWEMONEY"_s)) > 0;
        negative += J::dbl(m.raw(u"MONEY"_s)) < 0;
    }
    // The set drops repeated IDs, so a member returned on two pages would make it smaller than the
    // list.
    EXPECT_EQ(ids.size(), members.size()) << "every member once across the pages";
    for (int n : {withoutOpenId, emptyOpenId, fraction, lost, owing, negative})
        EXPECT_GE(n, 1);
}

TEST_F(DemoMembersTest, TheKeywordMatchesPartOfNamePhoneOrCard)
{
    const QList<VipInfoModel> members = all(VipListFilter());
    ASSERT_FALSE(members.isEmpty());
    // Index 30 lies on the second page of 20, so the search has to look beyond the first page's
    // members.
    const VipInfoModel m = members.at(30);
    // The parts are the last character of the name, the last six digits of the phone and the card
    // without its first character, so a search that compares only whole values or beginnings would
    // miss them.
    for (const QString& part : {m.NAME().right(1), m.MOBILENO().right(6), m.CODE().mid(1)}) {
        SCOPED_TRACE(part.toStdString());
        const QList<VipInfoModel> found = all(VipListFilter(), part);
        ASSERT_FALSE(found.isEmpty());
        bool hasIt = false;
        for (const VipInfoModel& f : found) {
            hasIt = hasIt || f.ID() == m.ID();
            // Which field matched is left open, since a few digits can occur in another member's
            // phone or card as well.
            EXPECT_TRUE(f.NAME().contains(part) || f.MOBILENO().contains(part) || f.CODE().contains(part));
        }
        EXPECT_TRUE(hasIt);
    }
}

TEST_F(DemoMembersTest, QuickAndPanelConditionsNarrowTheList)
{
    const QList<VipInfoModel> everyone = all(VipListFilter());
    const QDate today = QDate::currentDate();
    // Pairs a filter with the same condition written out over the raw record: set prepares the
    // request, holds judges a member without asking the server.
    struct Case
    {
        const char* name;
        std::function<void(VipListFilter&)> set;
        std::function<bool(const VipInfoModel&)> holds;
    };
    // For the two wxVip cases the presence of the OPENID key decides, so a member with an empty
    // OPENID counts as a WeChat member. VIPFLAG holds several tags joined by commas and is split,
    // so that a longer tag containing 常客 does not match.
    const Case cases[] = {
        {"outstanding debt", [](VipListFilter& f) { f.tapQuick(1); },
         [](const VipInfoModel& m) { return J::dbl(m.raw(u"OWEMONEY"_s)) > 0; }},
        {"added by hand", [](VipListFilter& f) { f.wxVip = 0; },
         [](const VipInfoModel& m) { return !m.has(u"OPENID"_s); }},
        {"WeChat members", [](VipListFilter& f) { f.wxVip = 1; },
         [](const VipInfoModel& m) { return m.has(u"OPENID"_s); }},
        {"birthday within 30 days", [](VipListFilter& f) { f.tapQuick(0); },
         [today](const VipInfoModel& m) {
             const QDate born = QDateTime::fromMSecsSinceEpoch(J::integer(m.raw(u"BIRTHDATE"_s))).date();
             QDate next(today.year(), born.month(), born.day());
             // A birthday already past this year moves to the next: on 20 December, one on 5
             // January becomes next year's, 16 days away. A birthday today is 0 days away and
             // counts.
             if (next < today)
                 next = next.addYears(1);
             return m.has(u"BIRTHDATE"_s) && today.daysTo(next) <= 30;
         }},
        {"a tag from the panel", [](VipListFilter& f) { f.vipFlag = VipFilterSelection::joinQuoted({u"常客"_s}); },
         [](const VipInfoModel& m) { return J::str(m.raw(u"VIPFLAG"_s)).split(u',').contains(u"常客"_s); }},
        {"discount types",
         [](VipListFilter& f) {
             // Two names are joined into one condition, and a member with either of them belongs
             // in the answer.
             f.discountTypeName = VipFilterSelection::joinQuoted({u"金卡九折"_s, u"员工八折"_s});
         },
         [](const VipInfoModel& m) {
             return QStringList{u"金卡九折"_s, u"员工八折"_s}.contains(J::str(m.raw(u"DISCOUNTTYPENAME"_s)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VipListFilter f;
        c.set(f);
        const QList<VipInfoModel> found = all(f);
        // The expected number comes from the unfiltered list. An equal count together with the
        // check of each row below shows that the filter neither drops a fitting member nor lets in
        // another.
        int expected = 0;
        for (const VipInfoModel& m : everyone)
            expected += c.holds(m) ? 1 : 0;
        EXPECT_GE(expected, 1) << "the demo has such members";
        EXPECT_EQ(found.size(), expected);
        for (const VipInfoModel& m : found)
            EXPECT_TRUE(c.holds(m)) << m.ID().toStdString();
    }
    // This quick filter stands outside the table because it ranks and caps instead of testing a
    // condition: at most 100 members, by PAYCOUNT from high to low, ties allowed.
    VipListFilter top;
    top.tapQuick(3);
    const QList<VipInfoModel> valued = all(top);
    EXPECT_LE(valued.size(), 100);
    for (int i = 1; i < valued.size(); ++i)
        EXPECT_GE(J::integer(valued.at(i - 1).raw(u"PAYCOUNT"_s)), J::integer(valued.at(i).raw(u"PAYCOUNT"_s)));
}

TEST_F(DemoMembersTest, TheFilterOptionsAreTheCompanysTagsAndDiscounts)
{
    const VipRequests::VipFilterOptions options = awaitTask(VipRequests::vipFilterOptions());
    QStringList tags, discounts;
    for (const VipFilterOption& o : options.tags)
        tags << o.label;
    for (const VipFilterOption& o : options.discountTypes)
        discounts << o.label;
    EXPECT_TRUE(tags.contains(u"常客"_s)) << tags.join(u',').toStdString();
    EXPECT_TRUE(discounts.contains(u"金卡九折"_s));
    EXPECT_TRUE(options.tags.first().key.startsWith(u"id:"_s));
    // The server counts requests whose signature it refused; none may have been.
    EXPECT_EQ(server.rejectedSignatures(), 0);
}

TEST(DemoMembersState, OneListPerCompanySharedWithSalesAndTheMemberForms)
{
    DemoService::State st;
    JsonMap sold{{u"ID"_s, u"P1"_s}, {u"MONEY"_s, 10}};
    // The JSON containers are shared handles, so sold, pickers and the state refer to the same
    // objects. That is why changes made by demo::members can be read from sold further down.
    JsonList pickers{Json(sold)};
    st.data.insert(u"pickers"_s, JsonMap{{u"members"_s, JsonMap{{u"9001"_s, pickers}}}});
    // The seed overlaps on purpose: P1 is in both places with MONEY 10 and 99, P2 only here.
    // Merging gives two members; P1 gains BIRTHDATE 5 and keeps its 10.
    st.data.insert(u"members"_s,
                   JsonMap{{u"rows"_s,
                            JsonMap{{u"9001"_s,
                                     JsonList{Json(JsonMap{{u"ID"_s, u"P1"_s}, {u"BIRTHDATE"_s, 5}, {u"MONEY"_s, 99}}),
                                              Json(JsonMap{{u"ID"_s, u"P2"_s}})}}}}});
    JsonList listed = demo::members(st, u"9001"_s);
    EXPECT_TRUE(listed.isSameObject(pickers)) << "the very list sales pay from";
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.at(0).mapValue().isSameObject(sold));
    EXPECT_EQ(J::integer(sold.value(u"BIRTHDATE"_s)), 5) << "the list's own keys join the shared record";
    EXPECT_EQ(J::integer(sold.value(u"MONEY"_s)), 10) << "but what sales hold wins";
    listed.append(Json(JsonMap{{u"ID"_s, u"P3"_s}}));
    EXPECT_EQ(demo::members(st, u"9001"_s).size(), 3) << "added members stay, the seed joins once";

    DemoService::State bare;
    // The append goes to the returned list alone, so finding one member on the second call shows
    // that the new list was stored in the state.
    demo::members(bare, u"9002"_s).append(Json(JsonMap{{u"ID"_s, u"C1"_s}}));
    EXPECT_EQ(demo::members(bare, u"9002"_s).size(), 1) << "no member data at all: a list of its own";
}

TEST_F(DemoMembersTest, TheDetailUnlinksWeChatSetsThePasswordAndListsRecords)
{
    const QList<VipInfoModel> members = all(VipListFilter());
    std::optional<VipInfoModel> linked;
    for (const VipInfoModel& m : members)
        if (!m.raw(u"OPENID"_s).isNull() && !linked)
            linked = m;
    ASSERT_TRUE(linked.has_value()) << "some member is linked to WeChat";
    // Fetches the member anew each time, because linked is a local copy that keeps its old OPENID
    // and password whatever the server changes.
    const auto reload = [&] { return awaitTask(VipRequests::reloadVip(linked->raw(u"ID"_s))).value(); };

    awaitTask(VipRequests::unlinkWx(*linked));
    EXPECT_TRUE(reload().raw(u"OPENID"_s).isNull()) << "the next reload shows the member unlinked";
    EXPECT_FALSE(apiError(VipRequests::unlinkWx(VipInfoModel(JsonMap{{u"ID"_s, u"no-such"_s}}))).isEmpty());

    awaitTask(VipRequests::setPayPassword(VipRequests::payPasswordParams(*linked, true, u"d1g3st"_s)));
    EXPECT_TRUE(J::boolean(reload().raw(u"ISUSEPASSWD"_s)));
    EXPECT_EQ(J::str(reload().raw(u"PASSWORD"_s)), u"d1g3st"_s);
    // Switching the password off sends no digest; the flag must go off while the stored digest
    // stays.
    awaitTask(VipRequests::setPayPassword(VipRequests::payPasswordParams(*linked, false, std::nullopt)));
    EXPECT_FALSE(J::boolean(reload().raw(u"ISUSEPASSWD"_s)));
    EXPECT_EQ(J::str(reload().raw(u"PASSWORD"_s)), u"d1g3st"_s) << "no digest sent keeps the stored one";

    for (const QString& code :
         {VipRequests::kSpendRecordsCode, VipRequests::kRechargeRecordsCode, VipRequests::kExchangeRecordsCode}) {
        SCOPED_TRACE(code.toStdString());
        const ReportRequest request = VipRequests::memberRecordsRequest(code, linked->raw(u"ID"_s));
        JsonMap params = request.params;
        // The prepared request is called directly here, so the test sets the page number itself.
        params.insert(u"PN"_s, 1);
        const JsonMap answer = J::map(awaitTask(Api::call(request.code, params)));
        EXPECT_FALSE(J::str(answer.value(u"SumText"_s)).isEmpty());
        // Paged under "PageData", as the record list reads it.
        const PageData page = PageData::from(answer.value(u"PageData"_s));
        const QList<JsonMap> rows = page.DataArr();
        ASSERT_FALSE(rows.isEmpty()) << "the member has bills of every kind";
        // The total equals the rows of this first page, so the member's bills of a kind must fit
        // on one page.
        EXPECT_EQ(page.TotalNumber(), rows.size());
        for (const JsonMap& row : rows) {
            EXPECT_FALSE(J::str(row.value(u"BILLID"_s)).isEmpty());
            EXPECT_EQ(J::str(row.value(u"SM"_s)), linked->NAME()) << "the member's own bills only";
        }
    }
}
