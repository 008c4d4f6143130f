// Form rows: label column and stacking rules, required marks, select-row layout, row heights,
// sections, and the fields' filters, keyboard actions, clear button and select-all on focus.

#include "core/app/app_navigator.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/keyboard_accessory_host.h"
#include "core/ui/form/keyboard_navigation.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_style.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A shown, active window to put rows in: focus and layout need one.
struct Window
{
    // Declared before column, whose initialiser needs the widget. The widget owns the layout and
    // everything added to it, so deleting w frees them all.
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QVBoxLayout* column = new QVBoxLayout(w.get());
    explicit Window(int width = 480)
    {
        column->setContentsMargins(0, 0, 0, 0);
        w->resize(width, 600);
        w->show();
        w->activateWindow();
        // hasFocus() and QApplication::focusWidget() only answer for the active window, so it is
        // set directly rather than left to the window system.
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    // Takes ownership of the widget through the layout and returns it for further checks.
    // Activating the layout and running the events gives the widget its final geometry, so callers
    // may read positions or click at once. The pointer is good only while the Window lives.
    template <typename T> T* add(T* widget)
    {
        column->addWidget(widget);
        column->activate();
        QApplication::processEvents();
        return widget;
    }
};

TEST(FormLabelRowLayout, FollowsWidthLabelAndTextScale)
{
    struct Case
    {
        const char* name;
        bool classic;
        double width, labelWidth, labelText, scale;
        bool stacked;
        double column; // expected label column, when side by side
    };
    // In modern, (420 - 16) / 3 is about 134.67: a 60 wide label fits in that, a 140 wide one does
    // not and stacks. In classic, a label width of 100 gives a 68 column, so text 70 wide stacks.
    // A width of 400 on a 300 row is held to 0.45 x 300 = 135, and one of 80 is brought to the
    // minimum of 64. A text scale of 1.5 stacks in both, however wide the row.
    const Case cases[] = {
        {"modern 390 stacks", false, 390, 100, 40, 1.0, true, 0},
        {"modern 420 short label takes a third", false, 420, 100, 60, 1.0, false, (420 - 16) / 3.0},
        {"modern label wider than its third stacks", false, 420, 100, 140, 1.0, true, 0},
        {"modern large text stacks", false, 900, 100, 40, 1.5, true, 0},
        {"classic 239 stacks", true, 239, 100, 40, 1.0, true, 0},
        {"classic 240 keeps the 68 column", true, 240, 100, 60, 1.0, false, 68},
        {"classic label over the column stacks", true, 300, 100, 70, 1.0, true, 0},
        {"classic column kept within 0.45 of the row", true, 300, 400, 100, 1.0, false, 135},
        {"classic column at least 64", true, 300, 80, 60, 1.0, false, 64},
        {"classic large text stacks", true, 600, 100, 40, 1.5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FormLabelRow::Layout l = FormLabelRow::layoutFor(c.classic, c.width, c.labelWidth, c.labelText, c.scale);
        EXPECT_EQ(l.stacked, c.stacked);
        // The column of a stacked case is only a filler 0, so it is compared just for rows that
        // stay side by side.
        if (!c.stacked) {
            EXPECT_NEAR(l.labelColumn, c.column, 0.01);
        }
    }
}

TEST(FormLabelRowLayout, ModernRowStacksBelow400AndSharesOneToTwoAbove)
{
    // Look and language are set before the window is made, so the row is built under them. Locals
    // are destroyed in reverse order, so the widgets are also gone before either scope ends.
    LookScope look(UiStyle::modern);
    LanguageScope zh(S::Kind::Zh);
    for (int width : {390, 600}) {
        SCOPED_TRACE(width);
        Window win(width);
        auto* row = win.add(new FormLabelRow(u"姓名"_s, new QLineEdit));
        EXPECT_EQ(row->isStacked(), width < 400);
        const QRect label = row->labelView()->geometry();
        // A widget's geometry is relative to its parent. The rectangle of the control's holder is
        // therefore the one to compare with the label's, not that of the line edit inside it.
        const QRect control = row->control()->parentWidget()->geometry();
        if (row->isStacked()) {
            EXPECT_GT(control.top(), label.bottom()) << "control under its label";
        } else {
            EXPECT_LT(label.right(), control.left());
            // The control gets two parts of the width and the label one. Geometry comes in whole
            // pixels, so the ratio can miss 2 by a little.
            EXPECT_NEAR(double(control.width()) / label.width(), 2.0, 0.1);
        }
    }
}

TEST(FormRowHeights, ClassicKeepsTheOlderRows)
{
    struct Case
    {
        bool classic;
        double given;
        int expected;
    };
    // Classic is not a plain clamp: 56 comes down to 50 and 40 goes up to 48, yet 60 is left
    // alone. Modern passes the given height through, even one under 48.
    const Case cases[] = {{true, 56, 50}, {true, 40, 48}, {true, 60, 60}, {false, 56, 56}, {false, 40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classic << " " << c.given);
        EXPECT_EQ(FormRow::effectiveMinHeight(c.classic, c.given), c.expected);
    }
    LookScope look(UiStyle::classic);
    Window win;
    auto* row = win.add(new FormRow(new QLabel(u"x"_s), FormRow::Options{{}, 56, true, {}, Qt::transparent}));
    // The built row has to apply the same mapping as the static function: it was given 56 and its
    // content asks for 50.
    EXPECT_EQ(row->findChild<QWidget*>(u"formRowContent"_s)->minimumHeight(), 50);
    EXPECT_TRUE(row->showsDivider());
}

TEST(FormLabelRowRequired, StarInErrorColourAndFieldReadsTheRow)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(lookName(style));
        LookScope look(style);
        Window win;
        FormInputRow::Options o;
        o.required = true;
        o.hint = u"请输入"_s;
        auto* row = win.add(new FormInputRow(u"手机号"_s, o));
        const QString html = row->labelView()->text();
        EXPECT_TRUE(html.contains(u"> *</span>"_s)) << html.toStdString();
        // The label is rich text with the star in a coloured span. The colour has to be searched
        // for in its #AARRGGBB form, since the shorter #RRGGBB form would not be found inside it.
        EXPECT_TRUE(html.contains(LookScope::theme().scheme.error.name(QColor::HexArgb))) << html.toStdString();
        EXPECT_EQ(row->field()->accessibleLabel(), u"手机号"_s);
        EXPECT_TRUE(row->field()->isRequired());
        EXPECT_EQ(row->field()->editor()->accessibleName(), u"手机号"_s) << "no star read aloud";
        EXPECT_EQ(row->field()->editor()->accessibleDescription(), u"请输入，必填"_s);
        // The error takes the hint's place in the description, while the required mark at the end
        // stays. Both texts must not be read together.
        row->field()->setErrorText(u"请输入手机号"_s);
        EXPECT_EQ(row->field()->editor()->accessibleDescription(), u"请输入手机号，必填"_s) << "tied to the field";
        // Asserted rather than expected, because last() may not be called on an empty list.
        ASSERT_FALSE(Announcer::history().isEmpty());
        EXPECT_EQ(Announcer::history().last(), u"请输入手机号"_s) << "said at once";
    }
    // Without a row a field has no label and is not required.
    AppTextField alone;
    EXPECT_TRUE(alone.accessibleLabel().isEmpty());
    EXPECT_FALSE(alone.isRequired());
}

TEST(FormSelectRowLayout, InlineOnlyWhenTextFitsBesideTheLabel)
{
    struct Case
    {
        const char* name;
        double scale, text;
        bool arrow;
        double label, width;
        bool inlineRow;
    };
    // The limit is 0.55 x 400 = 220. A 200 wide value stays under it alone but not once the
    // arrow's width is added, which is why the second and third cases differ only in the arrow. In
    // the last case both texts are 20 wide and would easily fit, so only the text scale can refuse
    // it.
    const Case cases[] = {
        {"short value fits", 1.0, 80, true, 60, 400, true},
        {"value over 0.55 of the row", 1.0, 200, true, 60, 400, false},
        {"arrow width counts", 1.0, 200, false, 60, 400, true},
        {"label and value over the row", 1.0, 150, true, 180, 400, false},
        {"large text", 1.5, 20, true, 20, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormSelectRow::fitsInline(c.scale, c.text, c.arrow, c.label, c.width), c.inlineRow);
    }
}

TEST(FormSelectRowText, PlaceholderInVariantColourValueInItsStyle)
{
    LookScope look(UiStyle::modern);
    Window win;
    FormSelectRow::Options o;
    o.placeholder = u"请选择"_s;
    o.valueStyle = FormTextStyles::amount();
    // An empty value makes the row show its placeholder, and the placeholder's colour wins over
    // the amount style given in the options. Once setValue supplies a text, that style's money
    // colour applies.
    auto* row = win.add(new FormSelectRow(u"会员等级"_s, QString(), o));
    EXPECT_TRUE(row->showsPlaceholder());
    EXPECT_EQ(row->valueView()->text(), u"请选择"_s);
    EXPECT_EQ(row->valueColor(), LookScope::theme().scheme.onSurfaceVariant);
    row->setValue(u"128.00"_s);
    EXPECT_EQ(row->valueView()->text(), u"128.00"_s);
    EXPECT_EQ(row->valueColor(), semanticColorsOf(LookScope::theme()).money);

    int taps = 0;
    o.onTap = [&taps] { ++taps; };
    auto* tappable = win.add(new FormSelectRow(u"门店"_s, u"总店"_s, o));
    QTest::mouseClick(tappable, Qt::LeftButton, {}, tappable->rect().center());
    EXPECT_EQ(taps, 1);
}

// The whole row opens the picker, also over its leading tile and its labels; its message sits under it and
// goes with an empty text.
TEST(FormSelectRowParts, LeadingTileTakesNoClickAndTheErrorShowsUnderTheRow)
{
    LookScope look(UiStyle::modern);
    Window win;
    int taps = 0;
    FormSelectRow::Options o;
    o.placeholder = u"请选择"_s;
    o.onTap = [&taps] { ++taps; };
    // Made without a parent: the row adopts it, as the assertion below confirms, and so deletes it
    // too.
    auto* tile = new QWidget;
    tile->setFixedSize(32, 32);
    o.leading = tile;
    auto* row = win.add(new FormSelectRow(u"所在行业"_s, QString(), o));
    ASSERT_EQ(tile->parentWidget(), row);
    // Clicks are routed as a user's would be: each part of the row lets them through to it.
    const std::pair<const char*, QWidget*> parts[] = {
        {"tile", tile}, {"required label", row->labelView()}, {"placeholder", row->valueView()}};
    for (const auto& [name, part] : parts) {
        SCOPED_TRACE(name);
        // Counted afresh for each part, so a click has to open the picker exactly once. A part
        // that swallowed the click would add 0, and one that handled it as well as the row would
        // add 2.
        const int before = taps;
        QTest::mouseClick(row, Qt::LeftButton, {}, part->mapTo(row, part->rect().center()));
        EXPECT_EQ(taps, before + 1);
    }
    EXPECT_TRUE(row->errorView()->isHidden());
    // Measured while the message is hidden, as the baseline that the row with an error must
    // exceed.
    const int plain = row->sizeHint().height();
    row->setErrorText(u"请选择您的所属行业"_s);
    EXPECT_FALSE(row->errorView()->isHidden());
    EXPECT_EQ(row->errorView()->palette().color(QPalette::WindowText), LookScope::theme().scheme.error);
    EXPECT_GT(row->sizeHint().height(), plain) << "the message adds to the row";
    EXPECT_GE(row->errorView()->y(), row->valueView()->geometry().bottom());
    row->setErrorText(QString());
    EXPECT_TRUE(row->errorView()->isHidden());
}

// A choice card picks wherever it is clicked, in a later turn, and only when it takes choices.
TEST(FormChoiceRowPick, AnywhereOnTheCardInALaterTurn)
{
    struct Case
    {
        const char* where;
        bool enabled;
        // A function rather than a fixed point, because the title and the radio have a position
        // only after the row has been laid out in its window.
        std::function<QPoint(FormChoiceRow*)> point;
        int picks;
    };
    const Case cases[] = {
        {"left edge", true, [](FormChoiceRow* r) { return QPoint(3, r->height() / 2); }, 1},
        {"on the title", true, [](FormChoiceRow* r) { return r->titleView()->geometry().center(); }, 1},
        {"on the radio", true, [](FormChoiceRow* r) { return r->radio()->geometry().center(); }, 1},
        {"no choice taken", false, [](FormChoiceRow* r) { return QPoint(3, r->height() / 2); }, 0},
    };
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(lookName(style)) + " " + c.where);
            Window win;
            int picks = 0;
            // Left empty, the callback marks the card as one that takes no choices. Nothing else
            // tells the disabled case from the first one.
            std::function<void()> pick;
            if (c.enabled)
                pick = [&picks] { ++picks; };
            auto* row = win.add(new FormChoiceRow(u"汽车服务"_s, {.selected = false, .onPick = pick}));
            QTest::mouseClick(row, Qt::LeftButton, {}, c.point(row)); // reaches the child there, as a user's would
            EXPECT_EQ(picks, 0) << "not inside the click";
            // Runs the posted pick. Without this turn of the event loop the count would still be 0
            // in the enabled cases, and the disabled case would pass without proving anything.
            QApplication::processEvents();
            EXPECT_EQ(picks, c.picks);
            EXPECT_FALSE(row->radio()->isChecked()) << "the radio shows the owner's choice, not the click";
        }
    }
}

// By keyboard alone: Tab reaches a card's radio, the card then wears a ring, and Enter, Return or
// Space picks it in a later turn, as a click does.
TEST(FormChoiceRowKeyboard, TabShowsARingAndEnterOrSpacePicks)
{
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        for (const Qt::Key key : keys) {
            SCOPED_TRACE(std::string(lookName(style)) + " " + QKeySequence(key).toString().toStdString());
            Window win;
            int picks = 0;
            // Gives Tab a place to start from. It is added before the card, so the card's radio is
            // the next stop.
            auto* first = win.add(new QLineEdit);
            auto* row = win.add(new FormChoiceRow(u"浙江省"_s, {.selected = false, .onPick = [&picks] { ++picks; }}));
            first->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // The reference picture is taken with the focus on the line edit. It is compared
            // twice: it must differ while the radio has the focus and match again afterwards.
            const QImage plain = row->grab().toImage();
            // The focus has to arrive by a real Tab press: setting it on the radio directly would
            // not show that the keyboard can reach it.
            QTest::keyClick(first, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), row->radio());
            EXPECT_NE(row->grab().toImage(), plain) << "a ring while the keyboard stands on it";
            QTest::keyClick(row->radio(), key);
            EXPECT_EQ(picks, 0) << "not inside the key press";
            QApplication::processEvents();
            EXPECT_EQ(picks, 1);
            first->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_EQ(row->grab().toImage(), plain) << "the ring goes with the focus";
        }
    }
}

// The chosen modern card is filled in the secondary container colour; the others stay on the surface.
TEST(FormChoiceRowLook, ChosenCardIsFilled)
{
    LookScope look(UiStyle::modern);
    Window win;
    auto* chosen = win.add(new FormChoiceRow(u"美容美发"_s, {.selected = true, .onPick = [] {}}));
    auto* other = win.add(new FormChoiceRow(u"宠物店"_s, {.selected = false, .onPick = [] {}}));
    const ColorScheme& s = LookScope::theme().scheme;
    const QImage a = chosen->grab().toImage();
    const QImage b = other->grab().toImage();
    // Halfway across and 4 pixels down, clear of the rounded corners and above the title, so the
    // pixel shows the card's fill and not its text.
    const QPoint inside(chosen->width() / 2, 4);
    // A grabbed image is measured in device pixels, so the point is scaled first: at a ratio of 2,
    // y = 4 becomes 8. Using the unscaled point could read the border on a dense screen.
    EXPECT_EQ(QColor(a.pixel(inside * a.devicePixelRatio())).rgb(), s.secondaryContainer.rgb());
    EXPECT_NE(QColor(b.pixel(inside * b.devicePixelRatio())).rgb(), s.secondaryContainer.rgb());
    EXPECT_TRUE(chosen->radio()->isChecked());
    EXPECT_FALSE(other->radio()->isChecked());
}

TEST(FormRowsAtLargeText, EveryLabelAndSelectRowStacks)
{
    LookScope look(UiStyle::modern);
    // The scale is global. It is set before the rows are built and put back only after the inner
    // block has destroyed them; left at 1.5, it would make rows stack in later tests.
    UiText::setScale(1.5);
    {
        // At 900 wide both rows have ample room, so it is the text scale alone that stacks them.
        Window win(900);
        auto* label = win.add(new FormLabelRow(u"名称"_s, new QLineEdit));
        auto* select = win.add(new FormSelectRow(u"等级"_s, u"金卡"_s, {}));
        EXPECT_TRUE(label->isStacked());
        EXPECT_FALSE(select->isInline());
    }
    UiText::setScale(1.0);
}

TEST(FormSectionLook, TopGapAndDividersPerStyle)
{
    struct Case
    {
        UiStyle style;
        bool flushTop, header;
        int gap;
    };
    // The gap is 10 in classic and 12 in modern, and either a flush top or a header takes it away.
    // The two are not combined in any case here.
    const Case cases[] = {
        {UiStyle::classic, false, false, 10}, {UiStyle::classic, true, false, 0}, {UiStyle::classic, false, true, 0},
        {UiStyle::modern, false, false, 12},  {UiStyle::modern, true, false, 0},  {UiStyle::modern, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << lookName(c.style) << " flush=" << c.flushTop << " header=" << c.header);
        LookScope look(c.style);
        Window win;
        auto* section =
            win.add(new FormSection({new FormTextRow(u"a"_s, u"1"_s), new FormTextRow(u"b"_s, u"2"_s)}, c.flushTop,
                                    c.header ? new GradientSectionHeader(u"基本信息"_s) : nullptr));
        EXPECT_EQ(section->topGap(), c.gap);
        // Two rows give two dividers in classic, so they are not just placed between rows, and a
        // header does not change the number. Modern has none under this name.
        const int dividers = int(section->findChildren<QFrame*>(u"formSectionDivider"_s).size());
        EXPECT_EQ(dividers, c.style == UiStyle::classic ? 2 : 0);
    }
}

TEST(InputFormats, KeepWhatTheFormatAllows)
{
    struct Case
    {
        InputFormat format;
        const char* in;
        const char* out;
    };
    // Money is cut after two decimals but has no limit on the whole part. Decimal keeps the
    // leading stretch that is valid, so "1.2.3" gives "1.2", while "x5" and "-1" fail at their
    // first character and give nothing. Integer works differently: it drops everything but digits
    // wherever it stands, so "-3.5" closes up to "35", a different number.
    const Case cases[] = {
        {InputFormats::money, "12.345", "12.34"}, {InputFormats::money, "0.5", "0.5"},
        {InputFormats::decimal, "1.2.3", "1.2"},  {InputFormats::decimal, "x5", ""},
        {InputFormats::decimal, "-1", ""},        {InputFormats::integer, "a1b2", "12"},
        {InputFormats::integer, "-3.5", "35"},    {InputFormats::money, "123456789.1", "123456789.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(InputFormats::apply(c.format, QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
    Window win;
    AppTextFieldOptions o;
    o.inputFormat = InputFormats::money;
    // Collects each text the field reports, so the last entry shows what the owner was told after
    // the final key.
    QStringList changes;
    o.onChanged = [&changes](const QString& t) { changes << t; };
    auto* field = win.add(new AppTextField(o));
    field->editor()->setFocus();
    // A field keeps its number rule instead: a third decimal is not cut away unseen but stays,
    // flagged, and leaves nothing to send.
    QTest::keyClicks(field->editor(), u"12.345"_s);
    EXPECT_EQ(field->text(), u"12.345"_s);
    EXPECT_EQ(changes.last(), u"12.345"_s);
    EXPECT_EQ(field->numberProblem(), u"最多2位小数"_s);
    EXPECT_FALSE(field->number());
}

TEST(AppTextFieldSelectAll, WantedForAmountsOnly)
{
    struct Case
    {
        const char* name;
        AppTextFieldOptions options;
        bool applies;
    };
    // Builds options that differ from the defaults only in what the given setter changes, so each
    // case below isolates its own reason.
    auto with = [](auto set) {
        AppTextFieldOptions o;
        set(o);
        return o;
    };
    // A decimal keyboard, an amount style or the money format each turn selection on by
    // themselves; the decimal format does not. An explicit false beats the decimal keyboard and an
    // explicit true works for plain text, but not for a field of two lines. Hidden text refuses it
    // in spite of its decimal keyboard.
    const Case cases[] = {
        {"plain text", with([](auto&) {}), false},
        {"decimal keyboard", with([](auto& o) { o.keyboardType = KeyboardType::decimal; }), true},
        {"amount style", with([](auto& o) { o.style = FormTextStyles::amount(); }), true},
        {"money format", with([](auto& o) { o.inputFormat = InputFormats::money; }), true},
        {"decimal format is not money", with([](auto& o) { o.inputFormat = InputFormats::decimal; }), false},
        {"obscured", with([](auto& o) {
             o.keyboardType = KeyboardType::decimal;
             o.obscureText = true;
         }),
         false},
        {"turned off", with([](auto& o) {
             o.keyboardType = KeyboardType::decimal;
             o.selectAllOnFocus = false;
         }),
         false},
        {"asked for", with([](auto& o) { o.selectAllOnFocus = true; }), true},
        {"two lines", with([](auto& o) {
             o.selectAllOnFocus = true;
             o.maxLines = 2;
         }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppTextField field(c.options);
        EXPECT_EQ(field.selectAllApplies(), c.applies);
    }
}

TEST(AppTextFieldSelectAll, SelectsAfterTheFrameUnlessFocusLeftFirst)
{
    Window win;
    AppTextFieldOptions o;
    o.keyboardType = KeyboardType::decimal;
    auto* amount = win.add(new AppTextField(o));
    auto* other = win.add(new AppTextField());
    amount->setText(u"128.50"_s);

    amount->editor()->setFocus();
    ASSERT_TRUE(amount->editor()->hasFocus());
    EXPECT_FALSE(amount->lineEdit()->hasSelectedText()) << "not before the frame";
    // Runs the frame in which the selection is made. It is put off until then, so the check just
    // before must find nothing selected.
    FrameScheduler::settle();
    EXPECT_EQ(amount->lineEdit()->selectedText(), u"128.50"_s);

    other->editor()->setFocus();
    // Clears the selection left from the first half. Otherwise the last check could fail on old
    // state, whatever the second visit did.
    amount->lineEdit()->deselect();
    amount->editor()->setFocus();
    other->editor()->setFocus(); // leaves again before the frame
    FrameScheduler::settle();
    EXPECT_FALSE(amount->lineEdit()->hasSelectedText());
}

// The application's arrangement: the accessory host around the root navigator, a form page on it.
class FieldNavigationTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the harness exists when the page is handed
    // over as root. Settling then completes the page change before a test adds its fields.
    FieldNavigationTest()
    {
        page = new PlainPage(u"FormPage"_s);
        column = new QVBoxLayout(page);
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
    }
    // The body runs before the members are destroyed, so waiting frame work finishes while the
    // navigator and its window still exist.
    ~FieldNavigationTest() override { FrameScheduler::settle(); }
    // Adds to the page's column, or to the given widget, which must already have a layout. The
    // frame is settled before returning because a field's action depends on the fields around it,
    // and a test reads it straight away.
    AppTextField* addField(QWidget* into = nullptr)
    {
        AppTextFieldOptions o;
        o.onSubmitted = [this](const QString& t) { submitted << t; };
        auto* field = new AppTextField(o);
        if (into)
            into->layout()->addWidget(field);
        else
            column->addWidget(field);
        FrameScheduler::settle();
        return field;
    }
    // Activates the window before giving the focus, since hasFocus() is false in an inactive one,
    // and settles so that work started by the focus change is done.
    void focus(AppTextField* field)
    {
        nav.window->activateWindow();
        QApplication::setActiveWindow(nav.window.get());
        field->editor()->setFocus();
        FrameScheduler::settle();
    }

    // Has to stay ahead of the other members and be ready for the constructor body, which puts the
    // page on its navigator.
    NavHarness nav{QSize(500, 700), NavHost::keyboardAccessory};
    PlainPage* page = nullptr;
    QVBoxLayout* column = nullptr;
    QStringList submitted;
};

TEST_F(FieldNavigationTest, NextWhileAFieldFollowsDoneOnTheLast)
{
    auto* first = addField();
    auto* last = addField();
    // Read only after both fields are there: the action follows from what comes after a field, so
    // the first one owes its Next to the second.
    EXPECT_EQ(first->effectiveInputAction(), InputAction::next);
    EXPECT_EQ(last->effectiveInputAction(), InputAction::done);

    focus(first);
    QTest::keyClicks(first->editor(), u"a"_s);
    QTest::keyClick(first->editor(), Qt::Key_Return);
    FrameScheduler::settle();
    EXPECT_TRUE(last->editor()->hasFocus()) << "Enter moves on";
    QTest::keyClick(last->editor(), Qt::Key_Return);
    EXPECT_FALSE(last->editor()->hasFocus()) << "the last field gives up the focus";
    // Both Enters submit, including the one that moves on. The last field was never typed in, so
    // it submits an empty text.
    EXPECT_EQ(submitted, QStringList({u"a"_s, QString()}));
}

TEST_F(FieldNavigationTest, AnIsolatedBoundaryIsAGroupOfItsOwn)
{
    auto* outside = addField();
    auto* pane = new QWidget;
    // The layout installs itself on the pane. It is needed before addField(pane), which adds to
    // the pane's layout without making one.
    new QVBoxLayout(pane);
    column->addWidget(new KeyboardFieldBoundary(pane));
    auto* inPane = addField(pane);
    auto* secondInPane = addField(pane);
    // A field does follow on the same page, but behind the boundary. Without the boundary this
    // would be Next, as in the test above.
    EXPECT_EQ(outside->effectiveInputAction(), InputAction::done) << "Next does not jump into the pane";
    EXPECT_EQ(inPane->effectiveInputAction(), InputAction::next);
    EXPECT_EQ(secondInPane->effectiveInputAction(), InputAction::done);
}

TEST(AppTextFieldActions, WithoutKeyboardNavigationEveryFieldIsDone)
{
    Window win;
    // This window has no navigator or accessory host around it, so the field does not learn of the
    // one that follows and stays at Done.
    auto* first = win.add(new AppTextField());
    win.add(new AppTextField());
    EXPECT_EQ(first->effectiveInputAction(), InputAction::done);
    AppTextFieldOptions o;
    // An action given in the options is used as it is.
    o.textInputAction = InputAction::search;
    EXPECT_EQ(AppTextField(o).effectiveInputAction(), InputAction::search);
}

TEST(AppTextFieldLines, ObscuredIsOneLinePlainMultiLineGetsNewline)
{
    AppTextFieldOptions obscured;
    obscured.obscureText = true;
    // Ignored for hidden text: the field comes down to one line and uses the line edit, not the
    // text edit.
    obscured.maxLines = 3;
    AppTextField secret(obscured);
    EXPECT_EQ(secret.effectiveMaxLines(), 1);
    EXPECT_FALSE(secret.isMultiLine());
    EXPECT_NE(secret.lineEdit(), nullptr);

    AppTextFieldOptions notes;
    notes.maxLines = 4;
    AppTextField area(notes);
    EXPECT_TRUE(area.isMultiLine());
    // Enter has to start a new line here, so the field does not offer Next or Done, and the
    // keyboard type follows along.
    EXPECT_EQ(area.effectiveInputAction(), InputAction::newline);
    EXPECT_EQ(area.effectiveKeyboardType(), KeyboardType::multiline);
    EXPECT_NE(area.textEdit(), nullptr);
}

TEST(AppTextFieldClear, ShownWhileFocusedWithTextAndTellsOnce)
{
    Window win;
    QStringList changes;
    AppTextFieldOptions o;
    o.clearButton = true;
    o.onChanged = [&changes](const QString& t) { changes << t; };
    auto* field = win.add(new AppTextField(o));
    auto* other = win.add(new AppTextField());
    // Setting the text from code is not reported: the list checked after the click holds one
    // entry, the empty text from the clear button.
    field->setText(u"abc"_s);
    EXPECT_FALSE(field->clearButton()->isVisible()) << "not focused";
    field->editor()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(field->clearButton()->isVisible());
    // Clearing hides the button although the field had the focus, so focus and text are both
    // needed to show it.
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(changes, QStringList({QString()}));
    EXPECT_FALSE(field->clearButton()->isVisible()) << "empty";
    field->clearAndNotify();
    EXPECT_EQ(changes.size(), 1) << "clearing an empty field tells nobody";
    other->editor()->setFocus();
}

TEST(AppTextFieldClear, MultiLineFieldTellsItsChangesAndShowsClearOnlyWithText)
{
    Window win;
    AppTextFieldOptions o;
    o.clearButton = true;
    o.maxLines = 4;
    auto* field = win.add(new AppTextField(o));
    ASSERT_TRUE(field->isMultiLine());
    QStringList told;
    QObject::connect(field, &AppTextField::textChanged, [&told](const QString& t) { told << t; });
    field->editor()->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(field->editor(), u"ab"_s);
    EXPECT_TRUE(field->clearButton()->isVisible());
    // value() gives an empty string for an index outside the list, where last() would be invalid.
    // A field that reported nothing therefore fails this comparison and does not crash the test.
    EXPECT_EQ(told.value(told.size() - 1), u"ab"_s);
    // Deletes through the editor with a key, as a user would, so the button and the signal have to
    // follow the edit itself and not a call to clear.
    field->textEdit()->selectAll();
    QTest::keyClick(field->editor(), Qt::Key_Delete);
    EXPECT_FALSE(field->clearButton()->isVisible()) << "nothing left to clear";
    EXPECT_EQ(told.value(told.size() - 1), QString());
}

} // namespace

// The application sheet polishes the editor on its first show and hands it a palette of its own:
// a field's own text colour (amounts, errors) must survive that in both looks.
TEST(AppTextFieldColours, TheStyleColourSurvivesTheApplicationSheet)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(style == UiStyle::modern ? "modern" : "classic");
        LookScope look(style);
        // The sheet belongs to the whole application, so the old one is kept and put back at the
        // end of each pass. The checks in between are not fatal ones, so none of them can leave
        // the loop early and skip that.
        const QString kept = qApp->styleSheet();
        qApp->setStyleSheet(AppStyle::styleSheetFor(LookScope::theme()));
        TextStyle red = FormTextStyles::body();
        red.color = QColor(220, 0, 0);
        // Large digits leave enough solid pixels for the count below.
        red.size = 24;
        AppTextFieldOptions o;
        o.style = red;
        AppTextField field(o);
        field.setText(u"8888"_s);
        field.resize(200, 60);
        field.show();
        QCoreApplication::processEvents();
        // The palette alone does not prove what is drawn, because a style sheet can override it.
        // The picture is therefore checked as well.
        EXPECT_EQ(field.lineEdit()->palette().color(QPalette::Text), red.color);
        const QImage img = field.grab().toImage();
        int redPixels = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // The comparison adds 0 or 1. Pixels at the edge of a stroke are blended with the
                // background: halfway to white, the red of 220, 0, 0 has green and blue near 127
                // and is not counted. Only nearly pure text colour counts.
                redPixels += c.red() > 180 && c.green() < 60 && c.blue() < 60;
            }
        EXPECT_GT(redPixels, 20) << "the digits are drawn in the field's colour";
        // A state the sheet has rules for re-polishes the editor again.
        field.lineEdit()->setReadOnly(true);
        // Turning read-only on and off again puts the field back in its first state, so its colour
        // must be the same as before.
        field.lineEdit()->setReadOnly(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(field.lineEdit()->palette().color(QPalette::Text), red.color) << "after a read-only spell";
        qApp->setStyleSheet(kept);
    }
}

// A field that takes no input (a fixed text, a quantity a service keeps at 1) must not read as one
// that does: its text is drawn fainter than the same text in a field that can be edited, for one
// line and several, in both looks.
TEST(AppTextFieldDisabled, DrawsItsTextFainterThanAnEditableField)
{
    // The darkest grey of the drawn field: the text, on the light themes.
    auto darkest = [](QWidget* w) {
        // Grey runs from 0 for black to 255 for white, so the smallest value is the darkest pixel.
        // This works as a measure of the text only while the background is lighter than it.
        const QImage image = w->grab().toImage();
        int out = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                out = std::min(out, qGray(image.pixel(x, y)));
        return out;
    };
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        // One line and three use different editors, a line edit and a text edit, and each has to
        // draw the disabled state.
        for (const std::optional<int> lines : {std::optional<int>(1), std::optional<int>(3)}) {
            SCOPED_TRACE(std::string(style == UiStyle::modern ? "modern" : "classic")
                         + (lines == 1 ? " one line" : " several lines"));
            LookScope look(style);
            Window win;
            AppTextFieldOptions o;
            o.maxLines = lines;
            auto* editable = win.add(new AppTextField(o));
            // Changed only after the editable field has been built, so the two fields share every
            // other option, and the same text is given to both.
            o.enabled = false;
            auto* fixed = win.add(new AppTextField(o));
            fixed->setEnabledField(false);
            for (AppTextField* f : {editable, fixed})
                f->setText(u"回复T退订■■■"_s);
            QApplication::processEvents();
            // Fainter means a higher grey value: if the editable text reaches down to 30, the
            // fixed one may not go below 70. The margin of 40 keeps a barely visible difference
            // from passing.
            EXPECT_GE(darkest(fixed) - darkest(editable), 40)
                << "editable " << darkest(editable) << ", fixed " << darkest(fixed);
        }
    }
}
