// What a screen reader is told about the kit's controls: role, name (from the visible text where
// none was given, in the page's language), the states of a choice, and a press that does what a
// click does.

#include "core/ui/a11y/a11y.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/switches.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/image_label_button.h"
#include "core/ui/theme/section_header.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QAccessibleInterface* a11y(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w);
}

struct Built
{
    std::unique_ptr<QWidget> root; // what the case owns
    QWidget* control = nullptr; // the element asked about
    std::function<int()> presses = [] { return 0; }; // how often the control's action ran
};

struct KitCase
{
    const char* name;
    std::function<Built()> build;
    QAccessible::Role role;
    QString accessibleName; // empty: not checked beyond being non-empty
    bool pressable; // a screen reader's press runs the control's action once
};

void PrintTo(const KitCase& c, std::ostream* os)
{
    *os << c.name;
}

class KitControls : public ::testing::TestWithParam<KitCase>
{
protected:
    // As the application does when it starts.
    void SetUp() override { A11y::install(); }
};

// A card with a title and a value, tapped as a whole (the checkout's discount, coupon and points rows).
Built tapCard()
{
    auto counter = std::make_shared<int>(0);
    auto* card = new TapArea([counter] { ++*counter; }, {.keys = true, .immediate = true});
    card->setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(card);
    row->addWidget(new QLabel(u"折扣类型"_s));
    row->addWidget(new QLabel(u"会员折扣"_s));
    card->resize(320, 48);
    return {std::unique_ptr<QWidget>(card), card, [counter] { return *counter; }};
}

// An icon-only button that says only its tip (the × that clears a field, a sheet's close).
Built iconButton()
{
    auto counter = std::make_shared<int>(0);
    auto* b = new QToolButton;
    b->setToolTip(u"清除"_s);
    QObject::connect(b, &QToolButton::clicked, b, [counter] { ++*counter; });
    return {std::unique_ptr<QWidget>(b), b, [counter] { return *counter; }};
}

// The bar's title of every page.
Built pageTitle()
{
    auto* page = new NavScaffold({.title = u"收银台"_s, .body = new QWidget});
    return {std::unique_ptr<QWidget>(page), page->findChild<QLabel*>(u"navTitle"_s)};
}

// A segment of a single choice (the sale mode, the report periods).
Built segment()
{
    auto picked = std::make_shared<int>(0);
    auto* control = new SegmentedControl({.labels = {u"快速收银"_s, u"商品收银"_s, u"扫码收银"_s},
                                          .selected = 0,
                                          .onSelected = [picked](int i) { *picked += i == 1 ? 1 : 100; }});
    return {std::unique_ptr<QWidget>(control), control->findChild<QWidget*>(u"segment1"_s),
            [picked] { return *picked; }};
}

// Segments of a two-way switch.
Built switchSegment()
{
    auto changes = std::make_shared<int>(0);
    auto* control = new SegmentSwitch(u"按日"_s, u"按月"_s, false, [changes](bool right) { *changes += right; });
    return {std::unique_ptr<QWidget>(control), control->findChild<QWidget*>(u"segmentRight"_s),
            [changes] { return *changes; }};
}

// A container that holds the keys while no control does (a route's frame) says the page it holds.
Built pageFrame()
{
    auto* window = new QWidget;
    auto* frame = new QFrame(window);
    frame->setFocusPolicy(Qt::ClickFocus);
    (new QVBoxLayout(frame))->addWidget(new NavScaffold({.title = u"会员列表"_s, .body = new QWidget}));
    return {std::unique_ptr<QWidget>(window), frame};
}

// A cell of a table built of widgets that takes the keys while holding only labels says them.
Built textCell()
{
    auto* row = new QWidget;
    auto* cell = new QWidget(row);
    cell->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(cell);
    column->addWidget(new QLabel(u"商品消费"_s));
    column->addWidget(new QLabel(u"微信"_s));
    cell->resize(200, 60);
    return {std::unique_ptr<QWidget>(row), cell};
}

// A form row that opens something when tapped (an account row with its chevron): its title and value.
Built tapRow()
{
    auto counter = std::make_shared<int>(0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(u"门店数量"_s));
    column->addWidget(new QLabel(u"3"_s));
    auto* row = new FormRow(content, {.onTap = [counter] { ++*counter; }});
    row->resize(320, 64);
    return {std::unique_ptr<QWidget>(row), row, [counter] { return *counter; }};
}

// A picture over its label, painted as one tile that reacts to a tap (a shortcut of the dashboard).
Built imageTile()
{
    auto counter = std::make_shared<int>(0);
    auto* tile = new ImageLabelButton(u"g扫一扫"_s, u"扫码"_s, [counter] { ++*counter; });
    return {std::unique_ptr<QWidget>(tile), tile, [counter] { return *counter; }};
}

// The titles of a form's sections, in the modern and the classic look.
Built gradientSection()
{
    auto* header = new GradientSectionHeader(u"基本信息"_s);
    return {std::unique_ptr<QWidget>(header), header};
}

Built classicSection()
{
    auto* header = new ClassicSectionHeader(u"支付方式"_s);
    return {std::unique_ptr<QWidget>(header), header->label()};
}

TEST_P(KitControls, TellTheirRoleNameAndPress)
{
    const KitCase& c = GetParam();
    Built built = c.build();
    ASSERT_NE(built.control, nullptr);
    built.root->show();
    QAccessibleInterface* iface = a11y(built.control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), c.role);
    const QString name = iface->text(QAccessible::Name);
    if (c.accessibleName.isEmpty())
        EXPECT_FALSE(name.isEmpty());
    else
        EXPECT_EQ(name, c.accessibleName);
    QAccessibleActionInterface* actions = iface->actionInterface();
    if (!c.pressable) {
        EXPECT_TRUE(!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        return;
    }
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()))
        << "a toggle of its own leaves the choice behind";
    actions->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(built.presses(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    A11y, KitControls,
    ::testing::Values(KitCase{"tapCard", tapCard, QAccessible::Button, u"折扣类型，会员折扣"_s, true},
                      KitCase{"iconButton", iconButton, QAccessible::Button, u"清除"_s, true},
                      KitCase{"pageTitle", pageTitle, QAccessible::Heading, u"收银台"_s, false},
                      KitCase{"segment", segment, QAccessible::RadioButton, u"商品收银"_s, true},
                      KitCase{"switchSegment", switchSegment, QAccessible::RadioButton, u"按月"_s, true},
                      KitCase{"pageFrame", pageFrame, QAccessible::Client, u"会员列表"_s, false},
                      KitCase{"textCell", textCell, QAccessible::Client, u"商品消费，微信"_s, false},
                      KitCase{"tapRow", tapRow, QAccessible::Button, u"门店数量，3"_s, true},
                      KitCase{"imageTile", imageTile, QAccessible::Button, u"扫码"_s, true},
                      KitCase{"gradientSection", gradientSection, QAccessible::Heading, u"基本信息"_s, false},
                      KitCase{"classicSection", classicSection, QAccessible::Heading, u"支付方式"_s, false}),
    [](const ::testing::TestParamInfo<KitCase>& info) { return std::string(info.param.name); });

// Pressing a segment through the screen reader picks it alone, as a click does.
TEST(A11ySegments, APressChecksOnlyThePickedSegment)
{
    int picked = -1;
    SegmentedControl control(
        {.labels = {u"日"_s, u"周"_s, u"月"_s}, .selected = 0, .onSelected = [&](int i) { picked = i; }});
    control.show();
    QAccessibleInterface* group = a11y(&control);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    a11y(control.findChild<QWidget*>(u"segment2"_s))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picked, 2);
    QList<bool> checked;
    for (int i = 0; i < 3; ++i)
        checked << a11y(control.findChild<QWidget*>(u"segment%1"_s.arg(i)))->state().checked;
    EXPECT_EQ(checked, (QList<bool>{false, false, true}));
}

TEST(A11yStates, SelectedAndExpandedFollowTheWidget)
{
    QWidget entry;
    A11y::setSelected(&entry, false);
    A11y::setExpanded(&entry, false);
    QAccessible::State s = a11y(&entry)->state();
    EXPECT_TRUE(s.selectable);
    EXPECT_FALSE(s.selected);
    EXPECT_TRUE(s.expandable);
    EXPECT_TRUE(s.collapsed);
    A11y::setSelected(&entry, true);
    A11y::setExpanded(&entry, true);
    s = a11y(&entry)->state();
    EXPECT_TRUE(s.selected);
    EXPECT_TRUE(s.expanded);
    EXPECT_FALSE(s.collapsed);
}

// A role set after Qt made its interface (a name set first makes one) still holds.
TEST(A11yStates, ARoleSetLateReplacesQtsInterface)
{
    QLabel title(u"会员"_s);
    title.setAccessibleName(u"会员"_s);
    ASSERT_EQ(a11y(&title)->role(), QAccessible::StaticText);
    A11y::heading(&title);
    EXPECT_EQ(a11y(&title)->role(), QAccessible::Heading);
    EXPECT_EQ(a11y(&title)->text(QAccessible::Name), u"会员"_s);
}

// Links inside a sentence (the consent text, the agreement line) are link elements that a press opens.
TEST(A11yLinks, ALabelsLinksAreLinksAPressActivates)
{
    QLabel label(uR"(我已阅读并同意<a href="service">《服务协议》</a>和<a href="policy"><b>《隐私</b>政策》</a>)"_s);
    label.setTextInteractionFlags(Qt::TextBrowserInteraction);
    A11y::exposeLinks(&label);
    QStringList activated;
    QObject::connect(&label, &QLabel::linkActivated, [&](const QString& href) { activated << href; });
    label.show();
    QAccessibleInterface* iface = a11y(&label);
    QList<QAccessibleInterface*> links;
    for (int i = 0; i < iface->childCount(); ++i)
        if (iface->child(i)->role() == QAccessible::Link)
            links << iface->child(i);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0]->text(QAccessible::Name), u"《服务协议》"_s);
    EXPECT_EQ(links[1]->text(QAccessible::Name), u"《隐私政策》"_s) << "one link across its styles";
    EXPECT_EQ(links[1]->parent(), iface);
    ASSERT_NE(links[1]->actionInterface(), nullptr);
    links[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(activated, QStringList{u"policy"_s});
}

// The window's name is the title of the page in view, following it as it changes.
TEST(A11yWindow, IsNamedByThePageTitle)
{
    QWidget window;
    window.setWindowTitle(u"Tessaro"_s);
    auto* body = new QWidget;
    auto* button = new QPushButton(u"结账"_s, body);
    auto* page = new NavScaffold({.title = u"收银台"_s, .body = body});
    (new QVBoxLayout(&window))->addWidget(page);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    EXPECT_EQ(a11y(&window)->text(QAccessible::Name), u"收银台"_s);
    page->setTitle(u"商品收银"_s);
    EXPECT_EQ(a11y(&window)->text(QAccessible::Name), u"商品收银"_s);
}

// Qt's defaults that each page would otherwise put right: a scrolling area is no stop of its own, a
// table one stop that Tab leaves; what a page set on purpose, and the controls that need the keys, stay.
struct StopDefault
{
    const char* name;
    std::function<QWidget*()> make;
    bool takesTab;
    bool tabWalksCells;
};

void PrintTo(const StopDefault& c, std::ostream* os)
{
    *os << c.name;
}

class StopDefaults : public ::testing::TestWithParam<StopDefault>
{
protected:
    void SetUp() override { A11y::install(); }
};

TEST_P(StopDefaults, HoldAsTheWidgetIsFirstShown)
{
    const StopDefault& c = GetParam();
    std::unique_ptr<QWidget> w(c.make());
    w->show();
    EXPECT_EQ(bool(w->focusPolicy() & Qt::TabFocus), c.takesTab);
    EXPECT_EQ(a11y(w.get())->state().focusable, c.takesTab) << "a screen reader is told it takes the focus";
    if (auto* view = qobject_cast<QAbstractItemView*>(w.get())) {
        EXPECT_EQ(view->tabKeyNavigation(), c.tabWalksCells);
    }
}

class PaintedScroll : public QAbstractScrollArea
{};

INSTANTIATE_TEST_SUITE_P(A11y, StopDefaults,
                         ::testing::Values(StopDefault{"scrollArea", [] { return new QScrollArea; }, false, false},
                                           StopDefault{"paintedScroll", [] { return new PaintedScroll; }, false, false},
                                           StopDefault{"scrollAreaSetByThePage",
                                                       [] {
                                                           auto* area = new QScrollArea;
                                                           area->setFocusPolicy(Qt::TabFocus);
                                                           return area;
                                                       },
                                                       true, false},
                                           StopDefault{"table", [] { return new QTableWidget(3, 3); }, true, false},
                                           StopDefault{"textField", [] { return new QPlainTextEdit; }, true, false}),
                         [](const ::testing::TestParamInfo<StopDefault>& info) {
                             return std::string(info.param.name);
                         });

TEST(A11yText, ForItemSaysWhichItem)
{
    EXPECT_EQ(A11y::forItem(u"增加数量"_s, u"可乐 500ml"_s), u"增加数量：可乐 500ml"_s);
    EXPECT_EQ(A11y::forItem(u"增加数量"_s, u"  "_s), u"增加数量"_s) << "no item, no dangling colon";
}

// A control repeated on every card says what it does with the card's title: its text, else its tip
// when the text is only a glyph (the chart's table button drawn as "▦").
TEST(A11yText, ARepeatedControlSaysItsCard)
{
    A11y::install();
    const struct
    {
        const char* name;
        QString text;
        QString tip;
        QString said;
    } cases[] = {
        {"text", u"查看明细"_s, u"打开明细"_s, u"查看明细：每日趋势"_s},
        {"glyph", u"▦"_s, u"查看数据表"_s, u"查看数据表：每日趋势"_s},
        {"iconOnly", QString(), u"查看数据表"_s, u"查看数据表：每日趋势"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget card;
        auto* column = new QVBoxLayout(&card);
        auto* title = new QLabel(u"每日趋势"_s);
        A11y::heading(title);
        column->addWidget(title);
        auto* button = new QPushButton(c.text);
        button->setToolTip(c.tip);
        column->addWidget(button);
        A11y::nameByHeading(button);
        card.show();
        EXPECT_EQ(a11y(button)->text(QAccessible::Name), c.said);
    }
}

// In a column of titled parts (a title, then its chart with its table action, then the next
// title), a control says the title it sits under, not the column's first.
TEST(A11yText, ARepeatedControlSaysTheTitleItSitsUnder)
{
    A11y::install();
    QWidget column;
    auto* parts = new QVBoxLayout(&column);
    // A control before every title of the column says none.
    auto* first = new QPushButton(u"刷新"_s);
    parts->addWidget(first);
    QList<QPushButton*> buttons;
    for (const QString& name : {u"每日趋势"_s, u"商品排行"_s, u"会员分布"_s}) {
        auto* title = new QLabel(name);
        A11y::heading(title);
        parts->addWidget(title);
        auto* chart = new QWidget;
        auto* chartColumn = new QVBoxLayout(chart);
        buttons << new QPushButton(u"查看明细"_s);
        chartColumn->addWidget(buttons.last());
        parts->addWidget(chart);
    }
    for (QPushButton* b : buttons)
        A11y::nameByHeading(b);
    A11y::nameByHeading(first);
    column.resize(320, 600);
    column.show();
    QApplication::processEvents();
    EXPECT_EQ(a11y(buttons[0])->text(QAccessible::Name), u"查看明细：每日趋势"_s);
    EXPECT_EQ(a11y(buttons[1])->text(QAccessible::Name), u"查看明细：商品排行"_s);
    EXPECT_EQ(a11y(buttons[2])->text(QAccessible::Name), u"查看明细：会员分布"_s);
    EXPECT_EQ(a11y(first)->text(QAccessible::Name), u"刷新"_s);
}

} // namespace
