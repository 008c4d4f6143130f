// The member list over a 100,000-member answer: rows are made only near the view, so the answer,
// a tick in place and a scroll to the end cost no long frame, and a shorter list drops its rows.

#include "features/vip/vip_list_view.h"

#include "core/ui/list/lazy_row_block.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/vip/vip_list_cell.h"
#include "support/frame_probe.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMembers = 100'000;
constexpr int kMostBuilt = 4 * LazyRowBlock::kMarginRows + 6 * LazyRowBlock::kRunRows;

PageResult<VipInfoModel> members(int count)
{
    PageResult<VipInfoModel> r;
    r.items.reserve(count);
    for (int n = 0; n < count; ++n)
        r.items.append(VipInfoModel(JsonMap{{u"ID"_s, u"V%1"_s.arg(n)},
                                            {u"NAME"_s, u"会员 %1"_s.arg(n)},
                                            {u"MOBILENODISPLAY"_s, u"138****0001"_s},
                                            {u"CODE"_s, u"V%1"_s.arg(n, 6, 10, QChar(u'0'))}}));
    r.pageData = PageData(JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}});
    return r;
}

void settleTurns()
{
    for (int i = 0; i < 3; ++i) {
        FrameScheduler::settle();
        QCoreApplication::processEvents();
    }
}

TEST(VipListView, AHundredThousandMembersAreAFewRowsAndCostNoLongFrame)
{
    const PageResult<VipInfoModel> answer = members(kMembers);
    PageResult<VipInfoModel> next = answer;
    QWidget window;
    auto* list = new PagedListController<VipInfoModel>(
        [&next](int) -> QCoro::Task<PageResult<VipInfoModel>> { co_return next; });
    list->setParent(&window);
    auto* view = new VipListView(
        list, [list](int index) { return new VipListCell(list->items.at(index), {}); }, nullptr);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(900, 700);
    window.show();

    FrameProbe probe;
    list->loadData();
    settleTurns();
    EXPECT_EQ(list->items.size(), kMembers);
    EXPECT_GT(view->builtCount(), 0);
    EXPECT_LE(view->builtCount(), kMostBuilt);
    ASSERT_FALSE(view->cells().isEmpty());
    EXPECT_EQ(view->cells().first()->member().ID(), u"V0"_s);

    // A tick in place refreshes the rows it has, and builds none.
    const int built = view->builtCount();
    list->items[0].values().insert(u"isChoose"_s, true);
    list->notify();
    settleTurns();
    EXPECT_EQ(view->builtCount(), built) << "a tick built rows again";

    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    settleTurns();
    const QList<VipListCell*> atEnd = view->cells();
    ASSERT_FALSE(atEnd.isEmpty());
    EXPECT_EQ(atEnd.last()->member().ID(), u"V99999"_s);
    EXPECT_LE(atEnd.size(), kMostBuilt) << "rows far from the view were kept";
    // Building every row took over 60 s; the runs in view (two of member cells) still take more than
    // one 50 ms frame on a busy machine, so this holds the list to a few runs' work.
    EXPECT_LE(probe.largestGapMs(), 250) << "a frame of the event loop took too long";

    // A reload to a short list keeps nothing of the long one.
    next = members(4);
    list->loadData();
    settleTurns();
    QStringList ids;
    for (VipListCell* c : view->cells())
        ids << c->member().ID();
    EXPECT_EQ(ids, (QStringList{u"V0"_s, u"V1"_s, u"V2"_s, u"V3"_s}));
}

// A row holding the focus hands it on as it goes, which scrolls the list while the rows beyond a
// shorter answer are still being dropped: the rows built meanwhile are the shorter answer's own.
TEST(VipListView, AShorterListWhileARowHoldsTheFocusAsksForNoMemberBeyondIt)
{
    PageResult<VipInfoModel> next = members(2'000);
    QWidget window;
    auto* list = new PagedListController<VipInfoModel>(
        [&next](int) -> QCoro::Task<PageResult<VipInfoModel>> { co_return next; });
    list->setParent(&window);
    bool pastTheEnd = false;
    auto* view = new VipListView(
        list,
        [list, &pastTheEnd](int index) {
            if (index >= list->items.size()) {
                pastTheEnd = true;
                return new VipListCell(VipInfoModel(JsonMap{}), {});
            }
            return new VipListCell(list->items.at(index), {});
        },
        nullptr);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(900, 700);
    window.show();
    list->loadData();
    settleTurns();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settleTurns();
    const QList<VipListCell*> shown = view->cells();
    ASSERT_GT(shown.size(), 2);
    shown.at(shown.size() / 2)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), shown.at(shown.size() / 2));

    next = members(4);
    list->loadData();
    settleTurns();
    EXPECT_FALSE(pastTheEnd) << "a row was asked for beyond the shorter list";
    QStringList ids;
    for (VipListCell* c : view->cells())
        ids << c->member().ID();
    EXPECT_EQ(ids, (QStringList{u"V0"_s, u"V1"_s, u"V2"_s, u"V3"_s}));
}

} // namespace
