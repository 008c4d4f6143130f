// Pictures of the supplier pages in both looks and the three languages, written only when
// TESSARO_SHOTS names a folder.

#include "features/stock/suppliers/choose_supplier_page.h"
#include "features/stock/suppliers/supplier_check_money_list_page.h"
#include "features/stock/suppliers/supplier_check_money_page.h"
#include "features/stock/suppliers/supplier_edit_pages.h"
#include "features/stock/suppliers/supplier_page.h"

#include "features/stock/suppliers/supplier_test_support.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace supplier_test;

namespace {

// Upper limit in milliseconds for the waits below. A wait ends as soon as its condition holds, so
// only a page that fails to load takes the full five seconds.
constexpr int kBound = 5000;

class SupplierPicturesTest : public LoopbackTest
{
protected:
    void TearDown() override
    {
        // The window and the pages in it are destroyed before the base class tears down, so no
        // page is left alive once the fixture's own cleanup starts.
        nav.reset();
        LoopbackTest::TearDown();
    }
    std::unique_ptr<NavHarness> nav;
};

// Three suppliers with the IDs S1 to S3, each differing in something a page may draw: the second
// is stopped, the third has no LASTTIME, and only the first has a remark.
JsonList suppliers()
{
    JsonList rows;
    const QStringList names = {u"华润饮料有限公司"_s, u"统一食品"_s, u"康师傅饮品有限公司"_s};
    for (int i = 0; i < names.size(); ++i) {
        JsonMap r = supplierRow(i + 1, u"S"_s + QString::number(i + 1), names.at(i), i == 1);
        // The amount grows with the row, so the pictures tell the rows apart: 12800.5, 25601 and
        // 38401.5.
        r.insert(u"PURCHASEMONEY"_s, 12800.5 * (i + 1));
        r.insert(u"PAYMONEY"_s, 9000);
        r.insert(u"RETURNGOODSMONEY"_s, 120);
        r.insert(u"RETURNPAYMONEY"_s, 60);
        // The third row goes without the key altogether rather than with a zero.
        if (i != 2)
            r.insert(u"LASTTIME"_s, QDateTime(QDate(2026, 5, 18), QTime(9, 30)).toMSecsSinceEpoch());
        r.insert(u"REMARK"_s, i == 0 ? u"每周二、周五送货"_s : u""_s);
        rows.append(r);
    }
    return rows;
}

// Three statement lines, newest first: 18, 17 and 16 May with CURRMONEY 1520.5, 1420.5 and 1320.5.
// The middle one is the return, marked by both its type name and BILLTYPE. TOTALMONEY is
// GOODSMONEY less FAVORMONEY, 300 - 6 = 294.
JsonMap statement()
{
    JsonList lines;
    for (int i = 0; i < 3; ++i)
        lines.append(JsonMap{{u"RN"_s, i + 1},
                             {u"BILLDATE"_s, QDateTime(QDate(2026, 5, 18 - i), QTime(10, 0)).toMSecsSinceEpoch()},
                             {u"BILLTYPENAME"_s, i == 1 ? u"采购退货"_s : u"采购进货"_s},
                             {u"BILLTYPE"_s, i == 1},
                             {u"CURRMONEY"_s, 1520.5 - i * 100},
                             {u"GOODSMONEY"_s, 300},
                             {u"TOTALMONEY"_s, 294},
                             {u"FAVORMONEY"_s, 6},
                             {u"PAYMONEY"_s, 150},
                             {u"OTHERMONEY"_s, 0},
                             {u"PAYTYPENAME"_s, u"现金"_s},
                             {u"SHOPNAME"_s, u"演示便利店总店"_s},
                             {u"REMARK"_s, i == 0 ? u"月结"_s : u""_s}});
    JsonMap answer = envelope(lines, 1, 1, 3);
    // The totals travel beside the rows in the same answer, so one request fills both. LASTMONEY
    // repeats the CURRMONEY of the newest line.
    answer.insert(u"TotalObj"_s,
                  JsonMap{{u"FIRSTMONEY"_s, 500},
                          {u"INTOTALMONEY"_s, 1234.56},
                          {u"INPAYMONEY"_s, 300},
                          {u"OUTTOTALMONEY"_s, 294},
                          {u"OUTPAYMONEY"_s, 150},
                          {u"LASTMONEY"_s, 1520.5}});
    return answer;
}

} // namespace

TEST_F(SupplierPicturesTest, Pages)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    // The handlers ignore the request's parameters, so whatever page or filter is asked for, the
    // same three rows come back as page 1 of 1.
    server.on(StockRequests::kSupplierListCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(envelope(suppliers(), 1, 1, 3)); });
    server.on(StockRequests::kSupplierCheckCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(envelope(suppliers(), 1, 1, 3)); });
    server.on(StockRequests::kSupplierStatementCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(statement()); });
    // The info and statement pages take their supplier in the constructor. This is the same S1 the
    // list answer holds.
    const SupplierModel first(suppliers().at(0).mapValue());
    const struct
    {
        const char* name;
        // A function and not a finished page, because the page has to be built anew in each round,
        // under the look and language then in force.
        std::function<void()> open;
        QStringList shownWhenLoaded; // one of these stands once the answer is in; none: nothing to load
    } pages[] = {
        {"supplier-list", [] { AppNavigator::push(new SupplierPage); }, {u"supplier-card-2"_s}},
        {"supplier-add", [] { AppNavigator::pushAdaptive(new AddSupplierPage, PresentKind::dialog); }, {}},
        {"supplier-info", [first] { AppNavigator::push(new SupplierInfoPage(first)); }, {}},
        {"supplier-picker",
         [] { AppNavigator::pushAdaptive(new ChooseSupplierPage, PresentKind::largeDialog); },
         {u"chooseSupplier.option.S3"_s}},
        {"supplier-check",
         [] { AppNavigator::push(new SupplierCheckMoneyPage); },
         {u"supplier-check-cell-2"_s, u"pagedTableSummary"_s}},
        {"supplier-statement",
         [first] { AppNavigator::push(new SupplierCheckMoneyListPage(first)); },
         {u"supplier-check-bill-semantics-3"_s, u"supplier-check-detail-table"_s}},
    };
    // Two looks, three languages and two sizes make 12 rounds; with six pages each that is 72
    // pictures.
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En})
            for (const QSize size : {QSize(480, 900), QSize(1280, 860)}) {
                LookScope look(style);
                LanguageScope language(kind);
                // The language goes in as its enum number. The width alone is enough to name the
                // size, since the two sizes differ in it.
                const QString tag = u"%1-%2-%3"_s.arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s)
                                        .arg(int(kind))
                                        .arg(size.width());
                for (const auto& p : pages) {
                    // Reset first: assigning straight away would build the new window while the
                    // old one was still alive.
                    nav.reset();
                    nav = std::make_unique<NavHarness>(size);
                    nav->setRoot(u"StockPage"_s);
                    server.clearRequests();
                    p.open();
                    if (!p.shownWhenLoaded.isEmpty()) {
                        // Waiting runs the event loop, which lets the loopback answer arrive. A
                        // timeout is recorded as a failure but does not stop the loop, so the page
                        // is still pictured as it stands.
                        EXPECT_TRUE(QTest::qWaitFor(
                            [&] {
                                // A widget has to be visible, not merely present, and the first
                                // such name ends the search.
                                for (const QString& name : p.shownWhenLoaded)
                                    if (QWidget* w = nav->window->findChild<QWidget*>(name); w && w->isVisible())
                                        return true;
                                return false;
                            },
                            kBound));
                        // One more turn for the answer to reach the rows.
                        NavHarness::settle();
                    }
                    EXPECT_TRUE(saveShot(nav->window->grab(), QString::fromLatin1(p.name) + u"-"_s + tag));
                }
            }
}
