// Every page that shows server text, against the demo's answers turned hostile on their way out: a
// 10 MB text in the rows' names, counts and amounts no figure can hold (the 64-bit limit, Infinity,
// NaN), and every load failing. Each page must stand at once, show no raw figure and no total made
// of one, show the dash (or its no-data text) where the figure was, and say a failure with a way to
// try again rather than show zeros.

#include "demo_fixture.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/net/app_network.h"
#include "core/session/purview.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/no_figure.h"
#include "features/account/account_page.h"
#include "features/expense/shop_money_out_page.h"
#include "features/marketing/discount_activity_page.h"
#include "features/marketing/reg_gift_page.h"
#include "features/reports/hycztj_report_page.h"
#include "features/settings/discount_type_page.h"
#include "features/settings/pay_type_page.h"
#include "features/settings/user_info_page.h"
#include "features/shop/shop_page.h"
#include "features/stock/purchase/pur_stock_list.h"
#include "features/stock/purchase/purchase_report_page.h"
#include "features/vip/vip_info_detail_page.h"
#include "features/vip/vip_info_page.h"
#include "support/language_scope.h"
#include "support/nav_harness.h"
#include "support/thread_cpu_clock.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum class Hostile { HugeText, Int64Max, Infinity, NaN, FailedLoad };

const char* hostileName(Hostile h)
{
    switch (h) {
    case Hostile::HugeText:
        return "HugeText";
    case Hostile::Int64Max:
        return "Int64Max";
    case Hostile::Infinity:
        return "Infinity";
    case Hostile::NaN:
        return "NaN";
    case Hostile::FailedLoad:
        return "FailedLoad";
    }
    return "";
}

struct PageCase
{
    const char* name;
    // Builds the page; the member is the demo's first member, for the pages about one.
    std::function<AppPage*(const JsonMap& member)> make;
    // Whether the page shows figures of the spoiled first rows (names, kinds and periods are none).
    bool figures = true;
};

const PageCase kPages[] = {
    {"MemberDetail", [](const JsonMap& m) { return static_cast<AppPage*>(new VipInfoDetailPage(VipInfoModel(m))); }},
    {"PurchaseInBills", [](const JsonMap&) { return static_cast<AppPage*>(new PurInStockPage); }},
    {"PurchaseStatistics", [](const JsonMap&) { return static_cast<AppPage*>(new CGTJReportPage); }},
    {"RegistrationGifts", [](const JsonMap&) { return static_cast<AppPage*>(new RegGiftPage); }, false},
    {"PayTypes", [](const JsonMap&) { return static_cast<AppPage*>(new PayTypePage); }, false},
    {"DiscountTypes", [](const JsonMap&) { return static_cast<AppPage*>(new DiscountTypePage); }},
    {"Users", [](const JsonMap&) { return static_cast<AppPage*>(new UserInfoPage); }, false},
    {"FundingAccounts", [](const JsonMap&) { return static_cast<AppPage*>(new AccountPage); }},
    {"MemberList", [](const JsonMap&) { return static_cast<AppPage*>(new VipInfoPage); }},
    {"DiscountActivities", [](const JsonMap&) { return static_cast<AppPage*>(new DiscountActivityPage); }, false},
    {"Expenses", [](const JsonMap&) { return static_cast<AppPage*>(new ShopMoneyOutPage); }},
    {"ShopHome", [](const JsonMap&) { return static_cast<AppPage*>(new ShopPage); }},
    {"RechargeReport", [](const JsonMap&) { return static_cast<AppPage*>(new HYCZTJReportPage); }},
};

// 10 MB as UTF-8.
const QString& hugeText()
{
    static const QString text = QString(u"名称 "_s).repeated(1536 * 1024);
    return text;
}

// Keys whose texts a page shows as a row's name or note.
bool isShownText(const QString& key)
{
    static const QRegularExpression re(u"NAME|REMARK|TITLE|MEMO|^SM$|TEXT|ADDRESS|CONTENT|NOTE"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(key).hasMatch();
}

// Keys whose numbers are no figure: paging, ids, codes, flags, kinds and times.
bool isFigureKey(const QString& key)
{
    static const QRegularExpression notFigure(
        u"^(PN|PageNumber|PageSize|TotalNumber|RN|ROWNUM)$|ID$|CODE|NO$|TYPE|^IS|STATE|STATUS|FLAG|DATE|TIME|SORT|LEVEL|PHONE|MOBILE"_s,
        QRegularExpression::CaseInsensitiveOption);
    return !notFigure.match(key).hasMatch();
}

bool isNumberText(const QString& text)
{
    static const QRegularExpression re(u"^-?\\d+(\\.\\d+)?$"_s);
    return re.match(text).hasMatch();
}

Json hostileFigure(Hostile h)
{
    switch (h) {
    case Hostile::Int64Max:
        return Json(std::numeric_limits<qint64>::max());
    case Hostile::Infinity:
        return Json(u"Infinity"_s);
    case Hostile::NaN:
        return Json(u"NaN"_s);
    default:
        return Json();
    }
}

// What a figure key of a spoiled row holds instead of its value.
using FigureOf = std::function<Json(const Json& was)>;

// Turns one row hostile: up to `texts` of its shown texts become 10 MB (or, for the control, the
// same 10 MB go into keys no page reads), or its figures become what `figure` makes of them.
void spoilRow(JsonMap& row, Hostile h, const FigureOf& figure, bool control, int& texts)
{
    if (h == Hostile::HugeText) {
        QStringList keys;
        for (const auto& [key, value] : row)
            if (value.isString() && isShownText(key))
                keys << key;
        for (const QString& key : keys) {
            if (texts <= 0)
                break;
            --texts;
            row.insert(control ? u"UNREAD_"_s + key : key, Json(hugeText()));
        }
        return;
    }
    for (auto& [key, value] : row)
        if (isFigureKey(key) && (value.isNumber() || (value.isString() && isNumberText(value.stringValue()))))
            value = figure(value);
}

// Spoils the answer's top map and the first row of every list in it, however deep.
void spoil(Json& value, Hostile h, const FigureOf& figure, bool control, int& texts, bool row)
{
    if (value.isMap()) {
        JsonMap map = value.mapValue();
        if (row)
            spoilRow(map, h, figure, control, texts);
        for (auto& [key, inner] : map)
            if (inner.isMap() || inner.isList())
                spoil(inner, h, figure, control, texts, inner.isMap());
    } else if (value.isList()) {
        JsonList list = value.listValue();
        if (!list.isEmpty())
            spoil(list[0], h, figure, control, texts, true);
    }
}

// A plain figure in place of the value, of the value's own kind: the probe that finds where the
// spoiled figures show.
Json probeFigure(const Json& was, qint64 figure)
{
    if (was.isString())
        return Json(QString::number(figure));
    if (was.isReal())
        return Json(double(figure));
    return Json(figure);
}

// A text the window shows, and where: the widget's class and name, and what of it holds the text;
// `key` tells the same place apart in another opening of the same page.
struct SeenText
{
    QString from;
    QString text;
    bool button = false;
    bool spoken = false; // what the widget tells a screen reader
    QString key;
};

// Every text the window shows: labels, buttons, fields and what widgets and their painted items
// tell a screen reader.
QList<SeenText> shownTexts(QWidget* root)
{
    QList<SeenText> out;
    QString at; // the key of the widget being read
    const auto add = [&out, &at](const QString& from, const QString& text, const QString& what, bool spoken = false) {
        if (!text.isEmpty())
            out.append({from, text, false, spoken, at + u' ' + what});
    };
    const auto fromAccessible = [&add](QAccessibleInterface* iface, const QString& from, const QString& path,
                                       auto&& self, int depth) -> void {
        if (!iface || depth > 6)
            return;
        add(from + u" name"_s, iface->text(QAccessible::Name), path + u"name"_s, true);
        add(from + u" value"_s, iface->text(QAccessible::Value), path + u"value"_s, true);
        add(from + u" description"_s, iface->text(QAccessible::Description), path + u"description"_s, true);
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            if (child && !child->object()) // painted sub-items only; widgets come on their own
                self(child, from + u" item"_s, path + QString::number(i) + u'/', self, depth + 1);
        }
    };
    // Hidden widgets keep their count, so that what one opening hides does not move the places.
    QHash<QString, int> seen;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString from = QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
        at = from + u'@' + QString::number(seen[from]++);
        if (!w->isVisibleTo(root))
            continue;
        // A scroll position is no figure.
        if (qobject_cast<QAbstractSlider*>(w))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            add(from, l->text(), u"text"_s);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            out.append({from, b->text(), true, false, at + u" text"_s});
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            add(from, e->text(), u"text"_s);
        add(from + u" tooltip"_s, w->toolTip(), u"tooltip"_s);
        fromAccessible(QAccessible::queryAccessibleInterface(w), from, QString(), fromAccessible, 0);
    }
    return out;
}

QHash<QString, QString> byPlace(const QList<SeenText>& texts)
{
    QHash<QString, QString> out;
    for (const SeenText& t : texts)
        out.insert(t.key, t.text);
    return out;
}

// The probe's figure as a page writes it: with or without grouping, decimals or a currency.
bool showsProbe(const QString& text, qint64 figure)
{
    const QString digits = QString::number(figure);
    const QRegularExpression re(u"(?<![\\d.,])"_s + digits.left(1) + u",?"_s + digits.mid(1) + u"(?![\\d,])"_s);
    return re.match(text).hasMatch();
}

// What stands where no figure is: the dash, or the page's text for no data.
bool showsNoFigure(const QString& text)
{
    static const QRegularExpression re(u"\u2014|暂无|无数据"_s);
    return re.match(text).hasMatch();
}

// A text that shows a raw value instead of a figure, or a figure made with one.
bool showsRawValue(const QString& text)
{
    static const QRegularExpression re(u"922337|9\\.22\\d*e|\\binf(inity)?\\b|\\bnan\\b|\\de\\+?\\d\\d"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// A figure of zero: what a page that ignored its failure shows.
bool isZeroFigure(const QString& text)
{
    static const QRegularExpression re(u"^[¥￥]?\\s*-?0(\\.0+)?\\s*(元|笔|人|单|个|件|次)?$"_s);
    return re.match(text.trimmed()).hasMatch();
}

const QString kFailure = u"服务繁忙，请稍后再试"_s;

class HostileAnswersTest : public DemoTest, public ::testing::WithParamInterface<std::tuple<int, Hostile>>
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
        grantEveryPermission();
        const JsonMap page = J::map(awaitTask(
            Api::call(u"210020104_1_2"_s, JsonMap{{u"ShopId"_s, u"900101"_s}, {u"PN"_s, 1}, {u"Name"_s, QString()}})));
        const QList<JsonMap> members = J::mapList(page.value(u"DataArr"_s));
        ASSERT_FALSE(members.isEmpty());
        member = members.first();
        Hud::setTextLocalizer([this](const QString& text) {
            told << text;
            return text;
        });
        server.setReplyFilter([this](const LoopbackRequest& r, LoopbackReply& reply) { filter(r, reply); });
        nav = std::make_unique<NavHarness>(QSize(1280, 860));
        nav->setRoot(u"RootPage"_s);
    }
    void TearDown() override
    {
        nav.reset();
        server.setReplyFilter({});
        Hud::setTextLocalizer({});
        DemoTest::TearDown();
    }

    void filter(const LoopbackRequest& r, LoopbackReply& reply)
    {
        // The server shares the thread: what it spends spoiling is no cost of the page's.
        const ThreadCpuClock spent;
        spoilReply(r, reply);
        filterMs += spent.elapsedMs();
    }
    void spoilReply(const LoopbackRequest& r, LoopbackReply& reply)
    {
        ++answered;
        if (!spoiling || r.interfaceCode.isEmpty() || r.interfaceCode == Api::kLoginCode
            || r.interfaceCode == Api::kServerTimeCode || r.interfaceCode == Purview::kLoadCode)
            return;
        if (hostile == Hostile::FailedLoad) {
            reply = LoopbackReply::fail(kFailure);
            return;
        }
        std::optional<Json> body = Json::parse(QByteArrayView(reply.body));
        if (!body || !body->isMap())
            return;
        JsonMap envelope = body->mapValue();
        Json data = envelope.value(u"data"_s);
        int texts = 2;
        const FigureOf figure = [this](const Json& was) {
            return probe ? probeFigure(was, *probe) : hostileFigure(hostile);
        };
        spoil(data, hostile, figure, control, texts, true);
        envelope.insert(u"data"_s, data);
        reply.body = Json(envelope).encode();
    }

    // Whether no request is on its way and the page has taken what came.
    static bool nothingInFlight()
    {
        for (QNetworkReply* r : AppNetwork::manager().findChildren<QNetworkReply*>())
            if (!r->isFinished())
                return false;
        return true;
    }

    struct Shown
    {
        double cpuMs = 0;
        qint64 wallMs = 0;
        QList<SeenText> texts;
    };

    // Opens the page, waits until its loads have come and gone, and reads what it shows.
    Shown show(const PageCase& p, bool asControl)
    {
        control = asControl;
        spoiling = true;
        answered = 0;
        filterMs = 0;
        told.clear();
        Shown out;
        QElapsedTimer wall;
        wall.start();
        ThreadCpuClock cpu;
        AppPage* page = p.make(member);
        AppNavigator::push(page);
        int streak = 0;
        const bool settled = QTest::qWaitFor(
            [&] {
                FrameScheduler::settle();
                streak = answered > 0 && nothingInFlight() ? streak + 1 : 0;
                return streak >= 3;
            },
            30000);
        out.cpuMs = cpu.elapsedMs() - filterMs;
        out.wallMs = wall.elapsed();
        EXPECT_TRUE(settled) << "the page's loads did not end";
        out.texts = shownTexts(nav->window.get());
        spoiling = false;
        AppNavigator::pop(page);
        NavHarness::settle();
        return out;
    }

    std::unique_ptr<NavHarness> nav;
    JsonMap member;
    QStringList told;
    // Opens the page with the spoiled figures all `figure`, and reads it by place.
    QHash<QString, QString> probed(const PageCase& p, qint64 figure)
    {
        probe = figure;
        const Shown s = show(p, false);
        probe.reset();
        return byPlace(s.texts);
    }

    Hostile hostile = Hostile::HugeText;
    std::optional<qint64> probe; // the plain figure the spoiled figures are, when probing
    bool control = false;
    bool spoiling = false;
    int answered = 0;
    double filterMs = 0;
};

TEST_P(HostileAnswersTest, ThePageStandsAndShowsNoRawFigure)
{
    LanguageScope zh(S::Kind::Zh);
    const PageCase& p = kPages[std::get<0>(GetParam())];
    hostile = std::get<1>(GetParam());

    if (hostile == Hostile::HugeText) {
        // The same bytes in keys no page reads cost the transport and decoding alone; what the page
        // adds on top for laying the text out is the cost of its handling. The best of five runs
        // each keeps a busy machine's noise out.
        double controlMs = 1e9, hostileMs = 1e9;
        Shown spoiled;
        for (int run = 0; run < 5; ++run) {
            controlMs = std::min(controlMs, show(p, true).cpuMs);
            Shown s = show(p, false);
            if (s.cpuMs < hostileMs) {
                hostileMs = s.cpuMs;
                spoiled = s;
            }
        }
        std::cout << p.name << ": handling a 10 MB text " << (hostileMs - controlMs) << " ms (answer " << controlMs
                  << " ms, with the page " << hostileMs << " ms of main thread)" << std::endl;
        EXPECT_LT(hostileMs - controlMs, 50.0) << "ms of main thread to show the answer";
        // What is laid out: labels, buttons, fields and tips (a screen reader's texts are not).
        for (const SeenText& t : spoiled.texts)
            if (!t.spoken) {
                EXPECT_LE(t.text.size(), 5000) << t.from.toStdString();
            }
        return;
    }

    const Shown s = show(p, false);
    if (hostile == Hostile::FailedLoad) {
        bool said = told.contains(kFailure);
        for (const SeenText& t : s.texts)
            said = said || t.text.contains(kFailure);
        EXPECT_TRUE(said) << "the failure is said";
        const QStringList retry = {L10n::current().dashboardRetry(), u"重试"_s};
        bool offered = false;
        QStringList buttons;
        for (const SeenText& t : s.texts)
            if (t.button) {
                offered = offered || retry.contains(t.text);
                buttons << t.from + u"="_s + t.text;
            }
        EXPECT_TRUE(offered) << "a way to try again; buttons: " << buttons.join(u" | "_s).toStdString();
        QStringList zeros;
        for (const SeenText& t : s.texts)
            if (isZeroFigure(t.text))
                zeros << t.from + u": "_s + t.text;
        EXPECT_TRUE(zeros.isEmpty()) << zeros.join(u" | "_s).toStdString();
        return;
    }
    QStringList raw;
    for (const SeenText& t : s.texts)
        if (showsRawValue(t.text))
            raw << t.from + u": "_s + t.text.left(80);
    EXPECT_TRUE(raw.isEmpty()) << raw.join(u" | "_s).toStdString();

    // Where the spoiled figures show: the places that read one plain figure, then another, in their
    // stead. A place that reads neither but changes with them is made of them (a total, a share);
    // with the figures left at 0 it reads the rest alone.
    constexpr qint64 kOne = 7777, kOther = 8888;
    const QHash<QString, QString> one = probed(p, kOne), other = probed(p, kOther), none = probed(p, 0);
    const QHash<QString, QString> hostileAt = byPlace(s.texts);
    QStringList figures, totals, noDash, summed;
    for (auto it = one.constBegin(); it != one.constEnd(); ++it) {
        const QString& place = it.key();
        if (!other.contains(place) || !none.contains(place))
            continue; // not the same place in every opening
        const QString shown = hostileAt.value(place);
        if (showsProbe(it.value(), kOne) && showsProbe(other.value(place), kOther)) {
            figures << place;
            if (!showsNoFigure(shown))
                noDash << place + u": "_s + it.value().left(60) + u" -> "_s + shown.left(60);
        } else if (it.value() != other.value(place)) {
            totals << place;
            if (shown != none.value(place) && !showsNoFigure(shown))
                summed << place + u": "_s + none.value(place).left(60) + u" -> "_s + shown.left(60);
        }
    }
    std::cout << p.name << ": " << figures.size() << " places of the figures, " << totals.size() << " made of them"
              << std::endl;
    // Else the check would hold of nothing: the probe must find the figures the page shows.
    EXPECT_EQ(!figures.isEmpty(), p.figures) << "places of the spoiled figures found";
    EXPECT_TRUE(noDash.isEmpty()) << "no dash where the figure was: " << noDash.join(u" | "_s).toStdString();
    EXPECT_TRUE(summed.isEmpty()) << "a total takes the value in: " << summed.join(u" | "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryPage, HostileAnswersTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kPages))),
                                            ::testing::Values(Hostile::HugeText, Hostile::Int64Max, Hostile::Infinity,
                                                              Hostile::NaN, Hostile::FailedLoad)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Hostile>>& info) {
                             return std::string(kPages[std::get<0>(info.param)].name) + "_"
                                 + hostileName(std::get<1>(info.param));
                         });

} // namespace
