/*
 * Builds the pickers for a date, a date range and a date-time, and returns what was picked as an
 * awaited optional. The content sits in a route or dialog on the root navigator and pops a value,
 * or nothing when dismissed, which the waiting coroutine turns into the result. A settled wheel
 * row goes to an owner, which limits the date and rebuilds the wheels from it. Range ends can also
 * be asked one at a time through the single-date picker, checked for order and then written into
 * the page's variables.
 */
#include "core/ui/dialogs/date_pickers.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/paint_utils.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A calendar in the language in force. Made without a parent it takes the default locale; the
// window it then joins may carry the locale it was made with, and that change lays the days out
// again from another first weekday without moving the marked day (the 17th was marked on the
// 18th's cell).
QCalendarWidget* newCalendar()
{
    auto* calendar = new QCalendarWidget;
    calendar->setLocale(QLocale());
    return calendar;
}

} // namespace

// A month outside 1..12 is clamped before it indexes the table, so 13 reads December's 31 instead
// of running past the end.
int DateMath::daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[std::clamp(month, 1, 12) - 1];
}

QString DateMath::two(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Parts not given come from the shown date, and the day is cut to the resulting month. Shown 29
// February 2024 with year 2023 gives min(29, 28), so 28 February 2023.
QDate DateMath::changeWheel(const QDate& shown, std::optional<int> year, std::optional<int> month,
                            std::optional<int> day)
{
    const int y = year.value_or(shown.year());
    const int m = month.value_or(shown.month());
    const int d = std::min(day.value_or(shown.day()), daysInMonth(y, m));
    return QDate(y, m, d);
}

DateRangeState::DateRangeState(const QDate& begin, const QDate& end, int currentYear)
    : begin_(normalise(begin, currentYear)), end_(normalise(end, currentYear)), currentYear_(currentYear)
{}

// Clamps the year into a hundred-year window, then limits the day again for the new year. With
// current year 2024 the window is 1974..2073, so 29 February 2080 becomes 28 February 2073.
QDate DateRangeState::normalise(const QDate& d, int currentYear)
{
    const int year = std::clamp(d.year(), currentYear - 50, currentYear + 49);
    return QDate(year, d.month(), std::min(d.day(), DateMath::daysInMonth(year, d.month())));
}

std::pair<QDateTime, QDateTime> DateRangeState::result() const
{
    const QDate a = std::min(begin_, end_);
    const QDate b = std::max(begin_, end_);
    return {a.startOfDay(), b.startOfDay()};
}

WheelDateState::WheelDateState(const QDateTime& initial, const QDateTime& first, const QDateTime& last)
    : first_(first), last_(last)
{
    const QDateTime d = initial < first ? first : initial;
    scrollTo_ = d;
    setFrom(d);
}

// Fills the row indexes only; callers set scrollTo_ to the same moment so that row() and value()
// agree. Year row 0 is 1900 and row 199 is 2099, and a year outside is clamped to the nearer one.
void WheelDateState::setFrom(const QDateTime& d)
{
    yearIndex_ = std::clamp(d.date().year() - 1900, 0, 199);
    monthIndex_ = d.date().month() - 1;
    dayIndex_ = d.date().day() - 1;
    hour_ = d.time().hour();
    minute_ = d.time().minute();
}

int WheelDateState::rows(Unit unit) const
{
    switch (unit) {
    case Unit::year:
        return 200;
    case Unit::month:
        return 12;
    case Unit::day:
        return DateMath::daysInMonth(1900 + yearIndex_, monthIndex_ + 1);
    case Unit::hour:
        return 24;
    case Unit::minute:
        return 60;
    }
    return 0;
}

int WheelDateState::row(Unit unit) const
{
    int r = 0;
    switch (unit) {
    case Unit::year:
        r = yearIndex_;
        break;
    case Unit::month:
        r = monthIndex_;
        break;
    case Unit::day:
        r = dayIndex_;
        break;
    case Unit::hour:
        r = hour_;
        break;
    case Unit::minute:
        r = minute_;
        break;
    }
    return std::clamp(r, 0, rows(unit) - 1);
}

// Stores the chosen row, repairs the day for the new month, then checks the whole moment against
// the bounds. Changing one unit can thus move others, so a view must reread them all afterwards.
void WheelDateState::choose(Unit unit, int row)
{
    switch (unit) {
    case Unit::year:
        yearIndex_ = row;
        break;
    case Unit::month:
        monthIndex_ = row;
        break;
    case Unit::day:
        dayIndex_ = row;
        break;
    case Unit::hour:
        hour_ = row;
        break;
    case Unit::minute:
        minute_ = row;
        break;
    }
    const int days = DateMath::daysInMonth(1900 + yearIndex_, monthIndex_ + 1);
    // Must run before the QDate is built, as 31 April would be invalid and could not be compared.
    // The cut is kept: 31 March, then April, then May ends on the 30th, not the 31st.
    dayIndex_ = std::min(dayIndex_, days - 1);
    const QDateTime c(QDate(1900 + yearIndex_, monthIndex_ + 1, dayIndex_ + 1), QTime(hour_, minute_));
    // A moment before first resets all five rows. With first at 10 March 09:00, choosing hour 7 on
    // 10 March gives 07:00, so rows and value return to 10 March 09:00. The bounds themselves are
    // allowed.
    if (c < first_) {
        setFrom(first_);
        scrollTo_ = first_;
    } else if (c > last_) {
        setFrom(last_);
        scrollTo_ = last_;
    } else {
        scrollTo_ = c;
    }
}

QDateTime WheelDateState::value() const
{
    // Built from scrollTo_, not from the rows. An opening value of 14:30:45 that was not changed
    // comes back as 14:30:00.
    return QDateTime(scrollTo_.date(), QTime(scrollTo_.time().hour(), scrollTo_.time().minute()));
}

QCoro::Task<std::optional<std::pair<QDateTime, QDateTime>>> showDateRangeDialog(QWidget* context, const QDate& begin,
                                                                                const QDate& end)
{
    // Built only for its limits, which depend on the current year alone: in 2024 they run from 1
    // January 1974 to 31 December 2073.
    const DateRangeState open(begin, end, QDate::currentDate().year());
    co_return co_await showDateRangeDialog(context, begin, end, open.firstDate(), open.lastDate());
}

QCoro::Task<std::optional<std::pair<QDateTime, QDateTime>>>
showDateRangeDialog(QWidget* context, const QDate& begin, const QDate& end, QDate first, QDate last)
{
    Q_UNUSED(context);
    Navigator* root = AppNavigator::state();
    if (!root)
        co_return std::nullopt;
    // Both calendars' handlers and the confirm handler copy this pointer, so the state lives as
    // long as their connections. begin and end are references and are last read here, before the
    // first co_await, after which the caller's dates may be gone.
    auto state = std::make_shared<DateRangeState>(begin, end, QDate::currentDate().year());
    auto* content = new QFrame;
    content->setObjectName(u"DateRangeDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 16);
    auto* grid = new QGridLayout;
    auto picker = [&](const QDate& date, int index, auto setter) {
        auto* calendar = newCalendar();
        calendar->setObjectName(index == 0 ? u"rangeBegin"_s : u"rangeEnd"_s);
        calendar->setDateRange(first, last);
        calendar->setSelectedDate(date);
        // Never narrower than its seven columns: squeezed, it cut off Friday to Sunday.
        calendar->setMinimumWidth(calendar->sizeHint().width());
        // Connected after the opening day is set, so that selection is not reported; only later
        // changes are written. setter is the DateRangeState member that takes this calendar's end.
        QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                         [state, calendar, setter] { ((*state).*setter)(calendar->selectedDate()); });
        return calendar;
    };
    QCalendarWidget* calendars[] = {picker(state->begin(), 0, &DateRangeState::setBegin),
                                    picker(state->end(), 1, &DateRangeState::setEnd)};
    const QString titles[] = {L10n::text(u"起始日期"_s, u"開始日期"_s, u"Start date"_s),
                              L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s)};
    // Side by side only when both fit the dialog's width; else one above the other.
    const QMargins margins = column->contentsMargins();
    // The grid has no parent layout yet, so its spacing can come back negative; the 8 stands in
    // then. Two calendars of 300 need 300 + 300 + 8 + 24 + 24 = 656.
    const int bothWide = calendars[0]->minimumWidth() + calendars[1]->minimumWidth()
        + std::max(grid->horizontalSpacing(), 8) + margins.left() + margins.right();
    const bool sideBySide = root->width() >= 840 && bothWide <= DialogConstraints::forWindow(root->size()).maxWidth;
    for (int index = 0; index < 2; ++index) {
        // Title and calendar take two rows. Stacked, index 1 starts at row 2; side by side, both
        // start at row 0 and index 1 goes to column 1.
        const int r = sideBySide ? 0 : index * 2;
        const int c = sideBySide ? index : 0;
        grid->addWidget(new QLabel(titles[index]), r, c);
        grid->addWidget(calendars[index], r + 1, c);
    }
    column->addLayout(grid);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s));
    cancel->setObjectName(u"rangeCancel"_s);
    auto* ok = new QPushButton(L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s));
    ok->setObjectName(u"rangeConfirm"_s);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    column->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, content, [content] {
        if (Navigator* n = Navigator::of(content))
            n->pop();
    });
    // A result carries one value, so the pair travels as a two-item list and is unpacked by
    // position after the await; begin must stay first.
    QObject::connect(ok, &QPushButton::clicked, content, [content, state] {
        if (Navigator* n = Navigator::of(content))
            n->pop(QVariant::fromValue(QList<QDateTime>{state->result().first, state->result().second}));
    });
    const PageResultValue result = co_await Dialogs::showDialog(content, false, u"DateRangeDialog"_s);
    // A plain pop() leaves the result invalid, which is how Cancel is told from a confirmed range.
    if (!result.isValid())
        co_return std::nullopt;
    const auto pair = result.value<QList<QDateTime>>();
    co_return std::make_pair(pair.value(0), pair.value(1));
}

// ---- wheels and the two pickers ------------------------------------------------------------

namespace {

QFont styleFont(const AppTheme& t, const TextStyle& s)
{
    return UiText::font(t, s);
}

// A dialog or sheet route on the root navigator with the pickers' 40 % scrim.
Route* pickerRoute(QWidget* content, bool sheet, bool dismissible, const QString& name)
{
    auto* route = new Route(sheet ? RouteKind::bottomSheet : RouteKind::popup, name, content);
    route->setFrame(sheet ? RouteFrame::sheet : RouteFrame::dialog);
    route->setBarrierAlpha(0.4);
    route->setBarrierDismissible(dismissible);
    route->setBindsEscape(!sheet || dismissible);
    route->setMaxFrameWidth(sheet ? 640 : 720);
    return route;
}

void popWith(QWidget* content, const PageResultValue& value = {})
{
    if (Navigator* n = Navigator::of(content))
        n->pop(value);
}

QPushButton* flatButton(const QString& text, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setFlat(true);
    return b;
}

} // namespace

ClassicNumberWheel::ClassicNumberWheel(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("ClassicNumberWheel.") + options_.label);
    setFocusPolicy(Qt::WheelFocus);
    setAccessibleName(options_.label);
    const AppTheme& t = AppTheme::of(parent);
    const QColor color = options_.color.value_or(t.scheme.primary);
    heading_ = new QLabel(options_.label, this);
    heading_->setObjectName(QStringLiteral("ClassicNumberWheel.label"));
    heading_->setAlignment(Qt::AlignCenter);
    UiText::apply(heading_, t, t.textTheme.labelMedium, color);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(heading_);
    // The rows are painted, not child widgets, so the layout only keeps this height free under the
    // heading; wheelRect() describes the same strip.
    column->addSpacing(kWheelHeight);
    // An empty wheel still needs an upper limit of 0, since std::clamp requires the low bound not
    // to exceed the high one.
    selected_ = std::clamp(options_.initialItem, 0, std::max(0, options_.itemCount - 1));
}

// Takes the row and count the owner has accepted. initialItem is that accepted row, while
// selected_ is the row shown; they differ when a user settles on a row the owner corrects.
void ClassicNumberWheel::rebuild(int initialItem, int itemCount)
{
    options_.initialItem = initialItem;
    options_.itemCount = itemCount;
    // Trims at once so that the next paint has a row in range: row 30 of 31 days becomes row 27
    // when February has 28.
    if (selected_ >= itemCount)
        selected_ = std::max(0, itemCount - 1);
    update();
    // After the frame, a wheel left on another row jumps to its row without reporting it.
    QPointer<ClassicNumberWheel> self = this;
    FrameScheduler::instance().addPostFrameCallback([self] {
        // The wheel may be gone by now, and a hidden one is left as it is until a later rebuild.
        // Options are read here, not captured, so the last of several rebuilds counts.
        if (!self || !self->isVisible())
            return;
        if (self->selected_ != self->options_.initialItem) {
            self->selected_ = std::clamp(self->options_.initialItem, 0, std::max(0, self->options_.itemCount - 1));
            self->update();
        }
    });
}

// Wheel, drag, tap and keys all end here, so they may pass any row and rely on the clamp. It drops
// the drag offset and reports only a row other than the accepted one: Down on the last row clamps
// back and, if that row was accepted, stays silent.
void ClassicNumberWheel::settleOn(int row)
{
    if (options_.itemCount <= 0)
        return;
    selected_ = std::clamp(row, 0, options_.itemCount - 1);
    dragOffset_ = 0;
    update();
    if (selected_ != options_.initialItem && options_.onSelected)
        options_.onSelected(selected_);
}

QRect ClassicNumberWheel::wheelRect() const
{
    const int top = heading_->sizeHint().height();
    return QRect(0, top, width(), kWheelHeight);
}

void ClassicNumberWheel::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& s = t.scheme;
    const QRect area = wheelRect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(area);
    const int h = rowHeight();
    const double centre = area.center().y() + 0.5;
    // The selector band.
    const QRectF band(area.left() + 4, centre - h / 2.0, area.width() - 8, h);
    QPainterPath bandPath;
    bandPath.addRoundedRect(band, 8, 8);
    p.fillPath(bandPath, withAlpha(ColorOps::orElse(s.surfaceContainerHighest, s.surfaceVariant), 0.9));
    QFont font = styleFont(t, t.textTheme.bodyLarge);
    p.setFont(font);
    // Rows drawn on each side of the selected one: half the visible rows plus two, for part rows
    // at the edges and those a drag brings in. If five rows fit, 5 / 2 + 2 = 4.
    const int span = kWheelHeight / h / 2 + 2;
    for (int i = selected_ - span; i <= selected_ + span; ++i) {
        if (i < 0 || i >= options_.itemCount)
            continue;
        // A drag shifts all rows by the same offset while selected_ stays put until the release.
        const double y = centre + (i - selected_) * h + dragOffset_;
        // 0 at the centre and 1 at the edge, so opacity falls from 1.0 through 0.625 halfway to
        // 0.25 at the edge; 0.15 is the floor for rows beyond it.
        const double distance = std::abs(y - centre) / (kWheelHeight / 2.0);
        QColor c = s.onSurface;
        c.setAlphaF(float(std::clamp(1.0 - 0.75 * distance, 0.15, 1.0)));
        p.setPen(c);
        const QString text = options_.labelBuilder ? options_.labelBuilder(i) : QString::number(i);
        p.drawText(QRectF(area.left(), y - h / 2.0, area.width(), h), Qt::AlignCenter, text);
    }
}

void ClassicNumberWheel::wheelEvent(QWheelEvent* event)
{
    // 120 units are one notch. Turning up is positive and goes to earlier rows: 240 from row 5
    // settles on row 3.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        settleOn(selected_ - steps);
    // Accepted even when no row moved, so the event does not go on to scroll a parent.
    event->accept();
}

void ClassicNumberWheel::mousePressEvent(QMouseEvent* event)
{
    dragStart_ = event->position().y();
    dragOffset_ = 0;
}

void ClassicNumberWheel::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragStart_)
        return;
    dragOffset_ = event->position().y() - *dragStart_;
    update();
}

void ClassicNumberWheel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragStart_)
        return;
    const double moved = event->position().y() - *dragStart_;
    dragStart_.reset();
    // Dragging down brings earlier rows to the centre, hence the minus. With rows 32 high, 70 down
    // is 2.19 rows, rounded to 2, so row 10 becomes 8.
    int row = selected_ - int(std::lround(moved / rowHeight()));
    // Under 4 pixels counts as a tap, measured from the centre instead: 40 below it with rows 32
    // high is 1.25, so the next row.
    if (std::abs(moved) < 4) {
        // A tap on a row above or below the selector picks that row.
        const double centre = wheelRect().center().y() + 0.5;
        row = selected_ + int(std::lround((event->position().y() - centre) / rowHeight()));
    }
    settleOn(row);
}

void ClassicNumberWheel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        settleOn(selected_ - 1);
        return;
    case Qt::Key_Down:
        settleOn(selected_ + 1);
        return;
    case Qt::Key_PageUp:
        settleOn(selected_ - 5);
        return;
    case Qt::Key_PageDown:
        settleOn(selected_ + 5);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Three wheels over one date_. A settled row becomes a year, month or day through its callback,
// change() builds the new date and hands it to onChanged_, and the owner answers with setDate(),
// which rebuilds all three. Year row 0 is firstYear: from year 1, 2024 is row 2023.
ClassicDateWheel::ClassicDateWheel(const QDate& date, int firstYear, int lastYear,
                                   std::function<void(const QDate&)> onChanged, QWidget* parent)
    : QWidget(parent), date_(date), firstYear_(firstYear), lastYear_(lastYear), onChanged_(std::move(onChanged))
{
    setObjectName(u"ClassicDateWheel"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const int first = firstYear_;
    ClassicNumberWheel::Options year{L10n::text(u"年"_s, u"年"_s, u"Year"_s),
                                     date.year() - first,
                                     lastYear - first + 1,
                                     [first](int i) { return QString::number(first + i); },
                                     [this, first](int i) { change(first + i, std::nullopt, std::nullopt); },
                                     {}};
    ClassicNumberWheel::Options month{L10n::text(u"月"_s, u"月"_s, u"Month"_s),
                                      date.month() - 1,
                                      12,
                                      [](int i) { return DateMath::two(i + 1); },
                                      [this](int i) { change(std::nullopt, i + 1, std::nullopt); },
                                      {}};
    ClassicNumberWheel::Options day{L10n::text(u"日"_s, u"日"_s, u"Day"_s),
                                    date.day() - 1,
                                    DateMath::daysInMonth(date.year(), date.month()),
                                    [](int i) { return DateMath::two(i + 1); },
                                    [this](int i) { change(std::nullopt, std::nullopt, i + 1); },
                                    {}};
    // setDate() addresses the wheels by this order: year, month, day.
    int i = 0;
    for (auto* options : {&year, &month, &day}) {
        wheels_[i] = new ClassicNumberWheel(std::move(*options), this);
        row->addWidget(wheels_[i], 1);
        ++i;
    }
}

// Only proposes a date; date_ and the wheels' accepted rows change in setDate(). An owner that
// does not call it leaves later changes to be worked out from the old date.
void ClassicDateWheel::change(std::optional<int> year, std::optional<int> month, std::optional<int> day)
{
    const QDate next = DateMath::changeWheel(date_, year, month, day);
    if (onChanged_)
        onChanged_(next);
}

// All three are rebuilt because one change can move another: 31 January turned to February in 2023
// needs 28 day rows and row 27.
void ClassicDateWheel::setDate(const QDate& date)
{
    date_ = date;
    wheels_[0]->rebuild(date.year() - firstYear_, lastYear_ - firstYear_ + 1);
    wheels_[1]->rebuild(date.month() - 1, 12);
    wheels_[2]->rebuild(date.day() - 1, DateMath::daysInMonth(date.year(), date.month()));
}

namespace {

// The classic sheet of one date: Cancel and Confirm over the three wheels.
QWidget* classicDateSheet(const QDateTime& initial)
{
    auto* sheet = new QFrame;
    sheet->setObjectName(u"ClassicDateSheet"_s);
    auto date = std::make_shared<QDate>(initial.date());
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    QPushButton* cancel = flatButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), u"dateSheetCancel"_s);
    QPushButton* confirm = flatButton(L10n::text(u"确认"_s, u"確認"_s, u"Confirm"_s), u"dateSheetConfirm"_s);
    bar->addWidget(cancel);
    bar->addStretch(1);
    bar->addWidget(confirm);
    column->addLayout(bar);
    auto* divider = new QFrame;
    divider->setProperty("tessaroDivider", true);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto* wheelHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(wheelHolder);
    holderLayout->setContentsMargins(16, 8, 16, 8);
    // The wheel reports to the sheet, which keeps the day and rebuilds the wheel with it.
    auto self = std::make_shared<QPointer<ClassicDateWheel>>();
    // The callback needs the very wheel it is being passed to, so it holds a shared slot that is
    // filled once the constructor has returned.
    auto* wheel = new ClassicDateWheel(
        *date, 1, 9999,
        [date, self](const QDate& d) {
            *date = d;
            if (*self)
                (*self)->setDate(d);
        },
        wheelHolder);
    *self = wheel;
    holderLayout->addWidget(wheel);
    column->addWidget(wheelHolder);
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { popWith(sheet); });
    QObject::connect(confirm, &QPushButton::clicked, sheet,
                     [sheet, date] { popWith(sheet, QDateTime(date->startOfDay())); });
    return sheet;
}

} // namespace

// The state holds the value; classic mode fills wheels_ and the other mode fields_, one entry per
// unit in the order of units_. The other list stays empty, and field(), wheel() and refresh()
// check its size before they index it by unit.
WheelDatePicker::WheelDatePicker(Style, const QDateTime& initial, const QDateTime& first, const QDateTime& last,
                                 std::optional<QColor> accentColor, std::optional<QColor> buttonColor, bool classic,
                                 QWidget* parent)
    : QFrame(parent), state_(initial, first, last), classic_(classic)
{
    setObjectName(u"WheelDatePicker"_s);
    units_ = {Unit::year, Unit::month, Unit::day, Unit::hour, Unit::minute};
    const AppTheme& t = AppTheme::of(parent);
    const ColorScheme& s = t.scheme;
    const QColor accent = accentColor.value_or(s.primary);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    if (classic_) {
        column->setContentsMargins(10, 12, 10, 10);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        for (Unit unit : std::as_const(units_)) {
            ClassicNumberWheel::Options o{unitName(unit),
                                          state_.row(unit),
                                          state_.rows(unit),
                                          [unit](int i) { return rowText(unit, i); },
                                          [this, unit](int i) { choose(unit, i); },
                                          accent};
            auto* wheel = new ClassicNumberWheel(std::move(o), this);
            wheels_.append(wheel);
            row->addWidget(wheel, 1);
        }
        column->addLayout(row);
    } else {
        column->setContentsMargins(16, 16, 16, 16);
        auto* box = new QWidget;
        auto* flow = new FlowLayout(box, 8, 8);
        flow->setRowAlignment(Qt::AlignHCenter);
        flow->setContentsMargins(8, 8, 8, 8);
        for (Unit unit : std::as_const(units_)) {
            auto* field = new QWidget;
            field->setFixedWidth(fieldWidth(unit));
            auto* fieldColumn = new QVBoxLayout(field);
            fieldColumn->setContentsMargins(0, 0, 0, 0);
            fieldColumn->setSpacing(0);
            auto* name = new QLabel(unitName(unit));
            name->setContentsMargins(12, 4, 0, 2);
            UiText::apply(name, t, t.textTheme.labelMedium, accent);
            auto* combo = new QComboBox;
            combo->setObjectName(u"WheelDatePicker.field."_s + QString::number(int(unit)));
            combo->setAccessibleName(unitName(unit));
            combo->setFixedWidth(fieldWidth(unit));
            combo->setMaxVisibleItems(320 / 40);
            // activated fires for a user's choice only, so the index set by refresh() does not
            // come back through here. The item data carries the row number.
            QObject::connect(combo, &QComboBox::activated, this, [this, unit, combo](int index) {
                if (index >= 0)
                    choose(unit, combo->itemData(index).toInt());
            });
            fields_.append(combo);
            fieldColumn->addWidget(name);
            fieldColumn->addWidget(combo);
            flow->addWidget(field);
        }
        // The fields take 132 + 108 + 3 * 100 = 540 and the margins 16, so 84 remain for gaps and
        // all five can share a row.
        box->setMinimumWidth(640);
        column->addWidget(box);
    }
    // The caller's colour holds; the theme's primary follows a theme change.
    done_ = new PaintedButton(L10n::text(u"确定"_s, u"確定"_s, u"Done"_s), [buttonColor](const QWidget* w) {
        const AppTheme& theme = AppTheme::of(w);
        return ButtonLook{buttonColor.value_or(theme.scheme.primary), theme.scheme.onPrimary, QColor(),
                          theme.components.buttonRadius};
    });
    done_->setObjectName(u"wheelPickerDone"_s);
    done_->setMinimumHeight(48);
    if (classic_) {
        column->addWidget(done_);
    } else {
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        done_->setMinimumWidth(120);
        actions->addWidget(done_);
        column->addLayout(actions);
    }
    QObject::connect(done_, &QPushButton::clicked, this, [this] { popWith(this, state_.value()); });
    // The combo boxes are empty until this first call fills them.
    refresh();
}

QString WheelDatePicker::unitName(Unit unit)
{
    switch (unit) {
    case Unit::year:
        return L10n::text(u"年"_s, u"年"_s, u"Year"_s);
    case Unit::month:
        return L10n::text(u"月"_s, u"月"_s, u"Month"_s);
    case Unit::day:
        return L10n::text(u"日"_s, u"日"_s, u"Day"_s);
    case Unit::hour:
        return L10n::text(u"时"_s, u"時"_s, u"Hour"_s);
    case Unit::minute:
        return L10n::text(u"分"_s, u"分"_s, u"Minute"_s);
    }
    return {};
}

// Turns a row into its label with the same bases as WheelDateState: year row 124 is 2024, month
// row 0 is 01, hour row 0 is 00.
QString WheelDatePicker::rowText(Unit unit, int row)
{
    switch (unit) {
    case Unit::year:
        return QString::number(1900 + row);
    case Unit::month:
    case Unit::day:
        return DateMath::two(row + 1);
    case Unit::hour:
    case Unit::minute:
        return DateMath::two(row);
    }
    return {};
}

int WheelDatePicker::fieldWidth(Unit unit)
{
    switch (unit) {
    case Unit::year:
        return 132;
    case Unit::month:
        return 108;
    default:
        return 100;
    }
}

QComboBox* WheelDatePicker::field(Unit unit) const
{
    const int i = int(units_.indexOf(unit));
    return i >= 0 && i < fields_.size() ? fields_[i] : nullptr;
}

ClassicNumberWheel* WheelDatePicker::wheel(Unit unit) const
{
    const int i = int(units_.indexOf(unit));
    return i >= 0 && i < wheels_.size() ? wheels_[i] : nullptr;
}

// The state may cut the day or jump to a bound, so all units are refreshed, not just the chosen
// one.
void WheelDatePicker::choose(Unit unit, int row)
{
    state_.choose(unit, row);
    refresh();
}

void WheelDatePicker::refresh()
{
    for (int i = 0; i < units_.size(); ++i) {
        const Unit unit = units_[i];
        if (i < wheels_.size())
            wheels_[i]->rebuild(state_.row(unit), state_.rows(unit));
        if (i < fields_.size()) {
            QComboBox* combo = fields_[i];
            // Blocks the signals of clear() and setCurrentIndex() until the end of this block.
            const QSignalBlocker quiet(combo);
            // A row's text depends on its unit and number alone, so an equal count means equal
            // items; after the first fill only the day list changes, as from 31 to 30.
            if (combo->count() != state_.rows(unit)) {
                combo->clear();
                for (int r = 0; r < state_.rows(unit); ++r)
                    combo->addItem(rowText(unit, r), r);
            }
            combo->setCurrentIndex(state_.row(unit));
        }
    }
}

QCoro::Task<std::optional<QDateTime>> showDateSheet(QWidget* context, std::optional<QDateTime> initial)
{
    Navigator* root = AppNavigator::state();
    if (!root)
        co_return std::nullopt;
    const QDateTime start = initial.value_or(QDateTime::currentDateTime());
    const bool classic = isClassicUi(AppTheme::of(context ? context : root));
    QWidget* content = nullptr;
    // Both branches pop a date-time at the start of the picked day, so the code after the push
    // serves either.
    if (classic) {
        content = classicDateSheet(start);
    } else {
        auto* dialog = new QFrame;
        dialog->setObjectName(u"DateSheetDialog"_s);
        auto* column = new QVBoxLayout(dialog);
        column->setContentsMargins(16, 16, 16, 12);
        auto* calendar = newCalendar();
        calendar->setObjectName(u"dateSheetCalendar"_s);
        calendar->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
        calendar->setSelectedDate(start.date());
        calendar->setGridVisible(false);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setMinimumWidth(calendar->sizeHint().width());
        column->addWidget(calendar);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        QPushButton* cancel = flatButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), u"dateSheetCancel"_s);
        QPushButton* confirm = flatButton(L10n::text(u"确认"_s, u"確認"_s, u"Confirm"_s), u"dateSheetConfirm"_s);
        actions->addWidget(cancel);
        actions->addWidget(confirm);
        column->addLayout(actions);
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { popWith(dialog); });
        QObject::connect(confirm, &QPushButton::clicked, dialog,
                         [dialog, calendar] { popWith(dialog, QDateTime(calendar->selectedDate().startOfDay())); });
        // A double click or Enter on a day confirms it at once.
        QObject::connect(calendar, &QCalendarWidget::activated, dialog,
                         [dialog](const QDate& d) { popWith(dialog, QDateTime(d.startOfDay())); });
        content = dialog;
    }
    // The sheet shows no title; a screen reader hears what it asks for.
    content->setAccessibleName(L10n::text(u"选择日期"_s, u"選擇日期"_s, u"Choose a date"_s));
    Route* route = pickerRoute(content, classic, true, u"DateSheet"_s);
    // Replaces the 0.4 that pickerRoute() has just set, so it must come after that call.
    if (!classic)
        route->setBarrierAlpha(0.54);
    root->push(route);
    const PageResultValue picked = co_await route->result();
    if (!picked.isValid())
        co_return std::nullopt;
    // The chosen day keeps the time of day it was opened with.
    QDateTime combined = start;
    // Only the date of the popped value is used: opening at 10 May 14:30 and picking 20 May
    // returns 20 May 14:30.
    combined.setDate(picked.toDateTime().date());
    co_return combined;
}

QCoro::Task<std::optional<QDateTime>> showWheelDateTimePicker(QWidget* context, std::optional<QColor> buttonColor,
                                                              const QDateTime& initial,
                                                              std::optional<QColor> accentColor)
{
    Navigator* root = AppNavigator::state();
    if (!root)
        co_return std::nullopt;
    const bool classic = isClassicUi(AppTheme::of(context ? context : root));
    // These bounds match the 200 year rows of WheelDateState, 1900 to 2099.
    const QDateTime first(QDate(1900, 1, 1), QTime(0, 0));
    const QDateTime last(QDate(2099, 12, 31), QTime(23, 59));
    // Made under root so that the constructor can look up the theme through its parent, then
    // detached before the route takes it as content.
    auto* picker = new WheelDatePicker(WheelDatePicker::Style::ymdhm, initial, first, last, accentColor, buttonColor,
                                       classic, root);
    picker->setParent(nullptr);
    Route* route = pickerRoute(picker, classic, true, u"WheelDatePicker"_s);
    root->push(route);
    if (!classic && route->view())
        route->view()->setAccessibleName(L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s));
    const PageResultValue picked = co_await route->result();
    if (!picked.isValid())
        co_return std::nullopt;
    co_return picked.toDateTime();
}

QString DateRangeCheck::message()
{
    return L10n::text(QStringLiteral("结束日期不能早于开始日期"), QStringLiteral("結束日期不能早於開始日期"),
                      QStringLiteral("The end date cannot be before the start date"));
}

// Asks for one end, opening on that end's own value, and compares it with the other. A reversed
// choice shows the message and returns nothing, so a caller sees it just like a cancel.
QCoro::Task<std::optional<QDateTime>>
showRangeDateSheet(QWidget* context, bool begin, std::optional<QDateTime> beginValue, std::optional<QDateTime> endValue)
{
    QCoro::Task<std::optional<QDateTime>> asking = showDateSheet(context, begin ? beginValue : endValue);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (!picked)
        co_return std::nullopt;
    // The picked day replaces its own side and the other comes from the stored value, or is a null
    // date if not set. Picking begin 8 May against end 5 May gives from 8 May, to 5 May.
    const QDate from = begin ? picked->date() : (beginValue ? beginValue->date() : QDate());
    const QDate to = begin ? (endValue ? endValue->date() : QDate()) : picked->date();
    if (DateRangeCheck::isReversed(from, to)) {
        Hud::toast(DateRangeCheck::message());
        co_return std::nullopt;
    }
    co_return picked;
}

namespace {

// One body for plain and optional ends. beginValue and endValue are references held across the
// await, so they must live at least as long as page, as members of it do.
template <typename Value>
QCoro::Task<std::optional<QDateTime>> pickRangeEndInto(QWidget* page, bool begin, Value& beginValue, Value& endValue)
{
    QPointer<QWidget> self = page;
    QCoro::Task<std::optional<QDateTime>> asking = showRangeDateSheet(page, begin, beginValue, endValue);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    // Checked before the write below: with page gone, references to its members would point at
    // freed memory.
    if (!self || !picked)
        co_return std::nullopt;
    (begin ? beginValue : endValue) = *picked;
    co_return picked;
}

} // namespace

// Not a coroutine itself: it hands on the task, and the references reach the caller's own
// variables.
QCoro::Task<std::optional<QDateTime>> pickRangeEnd(QWidget* page, bool begin, QDateTime& beginValue,
                                                   QDateTime& endValue)
{
    return pickRangeEndInto(page, begin, beginValue, endValue);
}

QCoro::Task<std::optional<QDateTime>> pickRangeEnd(QWidget* page, bool begin, std::optional<QDateTime>& beginValue,
                                                   std::optional<QDateTime>& endValue)
{
    return pickRangeEndInto(page, begin, beginValue, endValue);
}
