// How the targeted coupon, the notice SMS and the member-care send buttons stand at each window
// width: two columns of sections on wide windows, one column in reading order otherwise, and the
// send buttons stacked on compact windows.

#include "features/marketing/add_direct_coupon_page.h"
#include "features/marketing/send_sms_page.h"
#include "features/service/member_care_pages.h"
#include "features/service/service_requests.h"

#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "service_fixture.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Selects both the page that openForm() builds and the section names to look for, so a new value
// needs a branch in each.
enum class Form { coupon, sms };

struct ColumnCase
{
    const char* name;
    Form form;
    int windowWidth;
    bool twoColumns;
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each form is tried at the same four widths. Two columns are expected at 900 and one at 700, so
// the switch has to lie between them.
const ColumnCase kColumnCases[] = {
    {"CouponLarge", Form::coupon, 1366, true},  {"CouponExpanded", Form::coupon, 900, true},
    {"CouponMedium", Form::coupon, 700, false}, {"CouponCompact", Form::coupon, 400, false},
    {"SmsLarge", Form::sms, 1366, true},        {"SmsExpanded", Form::sms, 900, true},
    {"SmsMedium", Form::sms, 700, false},       {"SmsCompact", Form::sms, 400, false},
};

// The order matters to the test: on wide windows the first two names form the left column and the
// last two the right, and otherwise all four are read from top to bottom.
QStringList sectionNames(Form form)
{
    if (form == Form::coupon)
        return {u"direct-coupon-section-recipients"_s, u"direct-coupon-section-details"_s,
                u"direct-coupon-section-validity"_s, u"direct-coupon-section-notify"_s};
    return {u"send-sms-section-members"_s, u"send-sms-section-content"_s, u"send-sms-section-details"_s,
            u"send-sms-section-notice"_s};
}

QList<VipInfoModel> oneMember()
{
    return {VipInfoModel(JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"a"_s}, {u"MOBILENO"_s, u"13800000001"_s}})};
}

class MemberCareLayoutTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        // Granted before a page is built, so that no section or button is held back for lack of a
        // permission.
        grantEveryPermission();
        server.on(u"2100110_v1"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(JsonMap()); });
        // A valid page with no rows: the send button test needs the page and its bar, not any
        // members.
        const auto empty = [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{
                {u"PageData"_s,
                 JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"TotalNumber"_s, 0}, {u"DataArr"_s, JsonList()}}}});
        };
        server.on(ServiceRequests::kMonthAddVipsCode, empty);
    }
    AppPage* openForm(Form form, int width)
    {
        openWindow(QSize(width, 760));
        // Both branches are cast because the conditional operator finds no common type for
        // pointers to two different page classes.
        AppPage* page = form == Form::coupon ? static_cast<AppPage*>(push(new AddDirectCouponPage(oneMember())))
                                             : static_cast<AppPage*>(push(new SendSmsPage(oneMember())));
        // The callers measure geometry, so the layout has to be finished before the page is
        // returned.
        NavHarness::settle();
        return page;
    }
    // A widget's rectangle in the page's coordinates.
    static QRect placed(const QWidget* w, const QWidget* page)
    {
        // mapTo needs the second widget to be an ancestor of the first. Sharing one origin lets
        // widgets with different parents be compared.
        return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
    }
};

// Adds the test parameter to the fixture, keeping plain TEST_F tests of the base class free of it.
class SectionColumnsTest : public MemberCareLayoutTest, public ::testing::WithParamInterface<ColumnCase>
{};

} // namespace

TEST_P(SectionColumnsTest, SectionsStandInTwoColumnsOnlyOnWideWindows)
{
    const ColumnCase& c = GetParam();
    AppPage* page = openForm(c.form, c.windowWidth);
    QList<QRect> r;
    for (const QString& name : sectionNames(c.form)) {
        auto* section = page->findChild<QWidget*>(name);
        ASSERT_NE(section, nullptr) << name.toStdString();
        // Asks whether the section would be visible with the page shown, so a hidden section
        // cannot pass on stale geometry.
        ASSERT_TRUE(section->isVisibleTo(page)) << name.toStdString();
        r << placed(section, page);
    }
    if (c.twoColumns) {
        EXPECT_EQ(r[0].left(), r[1].left()) << "the first two sections share the left column";
        EXPECT_EQ(r[2].left(), r[3].left()) << "the last two share the right column";
        // QRect::right() is the last pixel inside, hence the extra 1: a column from 0 with width
        // 300 has right 299, and one starting at 324 gives 324 - 299 - 1 = 24.
        EXPECT_EQ(r[2].left() - r[0].right() - 1, 24) << "the right column stands 24 beside the left one";
        EXPECT_EQ(r[0].top(), r[2].top()) << "both columns start at the top";
        EXPECT_EQ(r[1].top() - r[0].bottom() - 1, 24);
        EXPECT_EQ(r[3].top() - r[2].bottom() - 1, 24);
        auto* grid = page->findChild<AdaptiveGrid*>();
        ASSERT_NE(grid, nullptr);
        // The lower bound shows that the body really widens for two columns, and the upper one
        // that it stops growing even in a 1366 window.
        EXPECT_GT(grid->width(), 720) << "wide windows give the body up to 1080";
        EXPECT_LE(grid->width(), 1080);
    } else {
        // Each section is compared with the one before it, so the loop starts at 1 and also proves
        // the reading order.
        for (int i = 1; i < r.size(); ++i) {
            EXPECT_EQ(r[i].left(), r[0].left()) << "one column, section " << i;
            EXPECT_EQ(r[i].top() - r[i - 1].bottom() - 1, 24) << "reading order, 24 apart, section " << i;
        }
    }
}

// Uses the case names as test name suffixes, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Widths, SectionColumnsTest, ::testing::ValuesIn(kColumnCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberCareLayoutTest, TheIssueButtonFillsABarUnder600AndStandsAtItsEndFromThere)
{
    struct Case
    {
        int width;
        bool fills;
    };
    // 599 checks the last width below the limit of 600; 700 and 1366 cover the other side.
    for (const Case& c : {Case{400, true}, Case{599, true}, Case{700, false}, Case{1366, false}}) {
        SCOPED_TRACE(c.width);
        AppPage* page = openForm(Form::coupon, c.width);
        auto* bar = page->findChild<BottomButtonBar*>(u"direct-coupon-confirm"_s);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->width(), c.width) << "the bar spans the window";
        const QRect button = bar->button(0)->geometry();
        // The bar's inner area less 16 on each side, which is the space the button may use.
        const QRect content = bar->contentsRect().marginsRemoved(QMargins(16, 16, 16, 16));
        if (c.fills) {
            EXPECT_EQ(button.width(), content.width()) << "the button fills the bar";
        } else {
            // Half the content width leaves room for longer button texts while still telling a
            // natural width from a stretched one.
            EXPECT_LT(button.width(), content.width() / 2) << "the button keeps its own width";
            EXPECT_EQ(button.right(), content.right()) << "at the end of the bar";
        }
        EXPECT_GE(button.width(), 120);
        EXPECT_GE(button.height(), 48);
    }
}

TEST_F(MemberCareLayoutTest, TheSendButtonsStackOnCompactWindowsAndShareARowOtherwise)
{
    // One width on each side of 600, the value the branch below tests.
    for (const int width : {400, 1000}) {
        SCOPED_TRACE(width);
        openWindow(QSize(width, 760));
        auto* page = push(new MonthAddVipPage);
        NavHarness::settle();
        auto* bar = page->findChild<AdaptiveActions*>(u"service-vip-send-actions"_s);
        ASSERT_NE(bar, nullptr);
        auto* coupon = page->findChild<QPushButton*>(u"service-vip-coupon"_s);
        auto* sms = page->findChild<QPushButton*>(u"service-vip-sms"_s);
        ASSERT_TRUE(coupon && sms);
        // Both buttons are measured in the bar's coordinates, so its padding can be compared with
        // them directly.
        const QRect c = placed(coupon, bar), s = placed(sms, bar);
        const QMargins m = bar->padding();
        if (width < 600) {
            EXPECT_TRUE(bar->isCompact());
            EXPECT_LT(c.bottom(), s.top()) << "the coupon button stands over the SMS button";
            EXPECT_EQ(s.left(), m.left());
            EXPECT_EQ(s.width(), bar->width() - m.left() - m.right()) << "the SMS button spans the bar";
        } else {
            EXPECT_FALSE(bar->isCompact());
            EXPECT_EQ(c.top(), s.top()) << "one row";
            // The same inclusive edge applies here: 8 free pixels lie between the last pixel of
            // one button and the first of the other.
            EXPECT_EQ(s.left() - c.right() - 1, 8) << "8 apart, the coupon button first";
            EXPECT_GE(c.width(), 120);
            EXPECT_GE(s.width(), 120);
            // The coupon button is the leftmost, so if it starts past the middle both buttons are
            // in the right half.
            EXPECT_GT(c.left(), bar->width() / 2) << "at the end of the bar";
        }
    }
}
