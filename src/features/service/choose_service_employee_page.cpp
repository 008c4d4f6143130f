/*
 * Lets the user pick an employee to serve a booking at a chosen date-time and look at one
 * employee's bookings for it. The picker loads employees page by page for its current date-time
 * and builds a card for each row, with a painted grid of 24 free or booked hours. Tapping a card
 * pops the employee together with that date-time, while the card's button pushes the bookings page
 * with the same pair. Changing the date-time updates the header first and then loads the list
 * again, because the loader reads the page's field at request time. Both pages own their list
 * controller, dispose of it in their destructor and reload when they are about to appear.
 */
#include "features/service/choose_service_employee_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/service/add_book_page.h"
#include "features/service/service_requests.h"
#include "features/service/widgets/service_book_card.h"
#include "features/service/widgets/service_logic.h"
#include "shared/nav/nav_entry.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

constexpr int kAvatar = 40;
constexpr int kGlyph = 16;
// From this width up, placeHeader() puts the button beside the two date lines; 479 still gets the
// narrow arrangement.
constexpr int kWideHeader = 480;
// cellRect() derives both row and column from this. heightForWidth() assumes the two rows that 24
// / 12 gives, so the two must change together.
constexpr int kHoursPerRow = 12;

// Shared by the legend and the spoken cell labels, as is busyText(), so a screen reader says the
// same words that explain the glyphs on screen.
QString freeText()
{
    return L10n::text(u"可预约"_s, u"可預約"_s, u"Available"_s);
}
QString busyText()
{
    return L10n::text(u"已预约"_s, u"已預約"_s, u"Booked"_s);
}

// Theme and pixel ratio come from the context widget, because the new labels have no parent yet to
// take them from.
QWidget* legendItem(Glyph glyph, const QString& text, QWidget* context)
{
    const AppTheme& t = AppTheme::of(context);
    auto* icon = new QLabel;
    icon->setPixmap(UiGlyphs::pixmap(glyph, t.scheme.onSurfaceVariant, kGlyph, context->devicePixelRatioF()));
    auto* label = new QLabel(text);
    UiText::apply(label, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    return row({icon, label}, Gap::tight);
}

// Default for the openEmployees hook, installed by the picker's constructor when nothing else has
// been set.
void openEmployeeEntry(QWidget* context)
{
    openNavEntryById(context, u"employee"_s);
}

// Spoken form of the date-time for the header label, whose visible text is purely numeric. The
// date uses the locale's long format and the time its short one.
QString serviceDateSpoken(const QDateTime& t)
{
    const S& set = L10n::current();
    // The locale follows the language chosen in the app, not the system's, so date words match the
    // surrounding text. Traditional Chinese maps to zh_TW, and whatever is neither that nor
    // English falls to zh_CN.
    const QLocale locale(set.kind() == S::Kind::En ? u"en"_s : set.kind() == S::Kind::ZhHant ? u"zh_TW"_s : u"zh_CN"_s);
    const QString date = locale.toString(t.date(), QLocale::LongFormat);
    const QString time = locale.toString(t.time(), QLocale::ShortFormat);
    return L10n::text(u"预约时间"_s, u"預約時間"_s, u"Appointment time"_s) + u' ' + date
        + (set.isChinese() ? u" "_s : u" at "_s) + time;
}

} // namespace

// ---- the hour grid ---------------------------------------------------------------------------------

ServiceHourGrid::ServiceHourGrid(const std::array<bool, 24>& busy, QWidget* parent) : QWidget(parent), busy_(busy)
{
    setObjectName(u"service-hours"_s);
    setAccessibleName(L10n::text(u"预约时段"_s, u"預約時段"_s, u"Booking hours"_s));
    // Each hour is an element of its own for a screen reader, the grid still one painted widget.
    A11y::setPaintedItems(this, [this] {
        QList<A11y::PaintedItem> cells;
        // Labels and rectangles are worked out when the callback runs, so they match the grid's
        // width at that moment and not its width at construction.
        for (int h = 0; h < 24; ++h)
            cells.append({u"service-hour-"_s + QString::number(h), cellLabel(h, busy_[size_t(h)]), cellRect(h)});
        return cells;
    });
}

// The hour is padded to two digits: hour 9 when booked gives "09:00, Booked" in English and
// "09点：已预约" in Simplified Chinese. The painted number is not padded.
QString ServiceHourGrid::cellLabel(int hour, bool busy)
{
    const QString hh = QString::number(hour).rightJustified(2, u'0');
    return hh + L10n::text(u"点："_s, u"點："_s, u":00, "_s) + (busy ? busyText() : freeText());
}

// The width is ignored because cells only stretch sideways: two rows of 48 plus one gap, so 100
// with a gap of 4.
int ServiceHourGrid::heightForWidth(int) const
{
    return 2 * kCellHeight + spacingOf(Gap::tight, this);
}

// Asks for square cells, 12 * 48 = 576 wide, with the gaps not counted; cellRect() then fits the
// cells to whatever width is given.
QSize ServiceHourGrid::sizeHint() const
{
    return {kHoursPerRow * kCellHeight, heightForWidth(0)};
}

QRect ServiceHourGrid::cellRect(int hour) const
{
    // Twelve equal cells a row; the leftover pixels go to the first cells.
    const int gap = spacingOf(Gap::tight, this);
    // Width left for the cells once the 11 gaps are taken out: at 600 wide with a gap of 4 it is
    // 600 - 44 = 556.
    const int room = width() - (kHoursPerRow - 1) * gap;
    const int c = hour % kHoursPerRow;
    const int x = c * room / kHoursPerRow + c * gap;
    // Taking the difference of two rounded-down edges makes neighbours meet exactly and the row
    // end flush. With room 556 the edges run 0, 46, 92, 139, so cells 0 and 1 are 46 wide and cell
    // 2 is 47; the last cell starts at 509 + 44 = 553 and ends at 600.
    const int w = (c + 1) * room / kHoursPerRow - c * room / kHoursPerRow;
    // Integer division picks the row: hour 14 is column 2 of row 1, which starts 48 plus one gap
    // down.
    return {x, (hour / kHoursPerRow) * (kCellHeight + gap), w, kCellHeight};
}

void ServiceHourGrid::paintEvent(QPaintEvent* event)
{
    // Painted here rather than as 24 child widgets: a picker of a hundred employees would otherwise
    // make, show and place 2,400 widgets before its first frame.
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(UiText::font(t, t.textTheme.labelSmall));
    const double r = t.components.chipRadius;
    const qreal dpr = devicePixelRatioF();
    for (int h = 0; h < 24; ++h) {
        const QRect cell = cellRect(h);
        // Cells outside the region to repaint are skipped, so a partial update doesn't redraw all
        // 24.
        if (!event->rect().intersects(cell))
            continue;
        const bool busy = busy_[size_t(h)];
        const QColor fill = busy ? t.scheme.errorContainer : t.scheme.secondaryContainer;
        const QColor ink = busy ? t.scheme.onErrorContainer : t.scheme.onSecondaryContainer;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(cell), r, r);
        // The glyph takes at most a third of the cell height, which at 48 is exactly 16.
        const int g = std::min(kGlyph, cell.height() / 3);
        // The glyph sits in the upper half and ends one pixel above the middle: in a 48 high cell
        // it starts at 24 - 16 - 1 = 7. The hour number fills the lower half from 24 down, so the
        // two don't overlap.
        p.drawPixmap(cell.x() + (cell.width() - g) / 2, cell.y() + cell.height() / 2 - g - 1,
                     UiGlyphs::pixmap(busy ? Glyph::close : Glyph::check, ink, g, dpr));
        p.setPen(ink);
        p.drawText(QRect(cell.x(), cell.y() + cell.height() / 2, cell.width(), cell.height() / 2),
                   Qt::AlignHCenter | Qt::AlignTop, QString::number(h));
    }
}

// ---- the employee card -------------------------------------------------------------------------------

ServiceEmployeeCard::ServiceEmployeeCard(ServiceEmployeeModel employee, std::function<void()> onChoose,
                                         std::function<void()> onBookings, QWidget* parent)
    : ThemeFollower(std::move(onChoose), {.keys = true}, parent)
{
    setObjectName(u"service-employee-"_s + employee.ID());
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The whole card is one tappable element, so its name carries the employee's details in a
    // single sentence.
    setAccessibleName(summary(employee));
    auto* photo = ReportImage::emp(employee.ID(), kAvatar);
    photo->setAccessibleName(L10n::text(u"员工头像"_s, u"員工頭像"_s, u"Employee avatar"_s));
    auto* name = new QLabel(employee.NAME());
    auto* code = new QLabel(employee.CODE());
    auto* position = new QLabel(employee.POSITION());
    position->setVisible(!employee.POSITION().isEmpty());
    // A missing phone number shows as a dash, and summary() uses the same rule for the spoken
    // text.
    auto* phone = new QLabel(employee.has(u"MOBILENO"_s) ? employee.MOBILENO() : u"-"_s);
    // applyTheme() styles exactly the labels listed here; a new text label on the card needs an
    // entry to get its font and colour there.
    tones_ = {{name, 0}, {code, 1}, {position, 1}, {phone, 1}};
    auto* who = column({row({name, code, position, stretch()}, Gap::item), phone}, Gap::hair);
    auto* bookings = new PaintedButton(
        L10n::text(u"当天预约详情"_s, u"當日預約詳情"_s, u"Today’s appointment details"_s),
        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }));
    bookings->setObjectName(u"service-employee-bookings"_s);
    // The wrapping lambda drops the checked flag that clicked carries, as onBookings takes no
    // arguments.
    connect(bookings, &QPushButton::clicked, this, [onBookings] { onBookings(); });
    // The grid keeps its own copy of the 24 flags and has no setter, so showing another day's
    // hours takes a new card.
    auto* grid = new ServiceHourGrid(ServiceLogic::hourOccupancy(employee));
    auto* legend =
        row({legendItem(Glyph::check, freeText(), this), legendItem(Glyph::close, busyText(), this), stretch()},
            Gap::section);
    // Only the name block stretches, which pushes the button and the arrow to the right edge. The
    // photo is pinned to the top, level with the name.
    column({row({part(photo, 0, Qt::AlignTop), part(who, 1), bookings, new FormArrow}, Gap::item), legend, grid},
           Gap::item, Inset::card, this);
    // Has to come after tones_ is filled, since it walks that list; earlier it would style
    // nothing.
    applyTheme();
}

QString ServiceEmployeeCard::summary(const ServiceEmployeeModel& e)
{
    const QString phone = e.has(u"MOBILENO"_s) ? e.MOBILENO() : u"-"_s;
    return L10n::text(u"员工 "_s, u"員工 "_s, u"Employee "_s) + e.NAME()
        + L10n::text(u"，工号 "_s, u"，工號 "_s, u", code "_s) + e.CODE()
        + L10n::text(u"，电话 "_s, u"，電話 "_s, u", phone "_s) + phone
        + L10n::text(u"，职位 "_s, u"，職位 "_s, u", position "_s) + e.POSITION();
}

// Tone 0, the name, gets the title font in the main text colour; the other labels get the small
// body font in the dimmer one. The closing update() repaints the background, whose colours
// paintEvent() reads from the theme each time.
void ServiceEmployeeCard::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    for (const auto& [label, tone] : tones_)
        UiText::apply(label, t, tone == 0 ? t.textTheme.titleSmall : t.textTheme.bodySmall,
                      tone == 0 ? t.scheme.onSurface : t.scheme.onSurfaceVariant);
    update();
}

void ServiceEmployeeCard::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    ShapePainter p(this, t.scheme.primary);
    p.setBrush(isClassicUi(t) ? t.scheme.surface : t.scheme.surfaceContainerLow);
    // Drawn one pixel inside the widget's edges, so the antialiased outline isn't cut off at the
    // border.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), t.components.cardRadius, t.components.cardRadius);
}

// ---- the picker ---------------------------------------------------------------------------------------

ChooseServiceEmployeePage::ChooseServiceEmployeePage(std::optional<QDateTime> serviceDate, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), serviceDate_(serviceDate.value_or(QDateTime::currentDateTime()))
{
    setObjectName(u"ChooseServiceEmployeePage"_s);
    // The hook is static and shared by every picker, and it is filled only while empty. A
    // replacement set before the first page is built therefore stays in place.
    if (!pickDateTime)
        pickDateTime = [](QWidget* context, QDateTime initial) -> QCoro::Task<std::optional<QDateTime>> {
            const AppTheme& t = AppTheme::of(context);
            const std::optional<QColor> primary = t.scheme.primary;
            // Falls back to the main text colour when the theme defines no valid variant colour.
            const std::optional<QColor> accent =
                t.scheme.onSurfaceVariant.isValid() ? t.scheme.onSurfaceVariant : t.scheme.onSurface;
            QCoro::Task<std::optional<QDateTime>> picking = showWheelDateTimePicker(context, primary, initial, accent);
            co_return co_await std::move(picking);
        };
    if (!openEmployees)
        openEmployees = openEmployeeEntry;
    // The loader reads serviceDate_ on each call and keeps no copy, so assigning the field and
    // loading again is enough to switch days. Failures are shown as a short message.
    list_ = new PagedListController<ServiceEmployeeModel>(
        [this](int page) { return ServiceRequests::serviceEmployees(serviceDate_, page); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

ChooseServiceEmployeePage::~ChooseServiceEmployeePage()
{
    // Runs while serviceDate_ is still alive. The controller is a child object, so it is deleted
    // only later in the base destructor, after the members its loader reads are gone.
    list_->dispose();
}

// The header widgets and their fields must exist before placeHeader() and showDate() run, as both
// use them without null checks.
void ChooseServiceEmployeePage::setupContent()
{
    const AppTheme& t = AppTheme::of(this);
    auto* label = new QLabel(L10n::text(u"预约时间"_s, u"預約時間"_s, u"Appointment time"_s));
    UiText::apply(label, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    date_ = new QLabel;
    date_->setObjectName(u"service-employee-date"_s);
    UiText::apply(date_, t, t.textTheme.titleMedium, t.scheme.onSurface);
    auto* choose =
        new PaintedButton(L10n::text(u"选择"_s, u"選擇"_s, u"Select"_s),
                          PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                                      [](const QWidget* w) { return AppTheme::of(w).scheme.outline; }));
    choose->setObjectName(u"service-employee-choose-date"_s);
    choose->setIcon(UiGlyphs::icon(Glyph::history, t.scheme.primary, kGlyph));
    connect(choose, &QPushButton::clicked, this, [this] { launchDetached([this] { return chooseDate(); }); });
    header_ = new QWidget;
    header_->setObjectName(u"service-employee-header"_s);
    // placeHeader() casts header_'s layout to QGridLayout unchecked, so this has to remain a grid.
    auto* grid = new QGridLayout(header_);
    grid->setContentsMargins(marginsOf(Inset::bar, this));
    grid->setHorizontalSpacing(spacingOf(Gap::item, this));
    grid->setVerticalSpacing(spacingOf(Gap::hair, this));
    dateTitle_ = label;
    chooseButton_ = choose;
    placeHeader();
    showDate();

    // Callbacks that may outlive the page hold this guarded pointer, which turns null once the
    // page is deleted.
    QPointer<ChooseServiceEmployeePage> self = this;
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"service-employee-list"_s);
    bindPagedListRefresh(this, list_);
    auto* add = NavAction::add([self] {
        if (self)
            openEmployees(self);
    });
    add->setObjectName(u"service-employee-add"_s);
    auto* bar = BottomButtonBar::single(
        L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Edit mode"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                openEmployees(self);
            // Nothing is awaited here; the co_return is what makes the lambda a coroutine, so that
            // it returns the task type the bar expects.
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(u"service-employee-edit"_s);
    NavScaffoldOptions s;
    s.title = L10n::text(u"选择服务员工"_s, u"選擇服務員工"_s, u"Select service employee"_s);
    s.header = header_;
    s.body = view;
    s.bottomBar = bar;
    s.actions = {add};
    NavScaffold::mount(this, s);
}

void ChooseServiceEmployeePage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    placeHeader();
}

// Can be called repeatedly: all three widgets are taken out of the grid and put back in the
// positions for the current width. Removing them leaves them children of header_, and on the first
// call, when they aren't in the grid yet, it does nothing.
void ChooseServiceEmployeePage::placeHeader()
{
    auto* grid = static_cast<QGridLayout*>(header_->layout());
    QWidget* label = dateTitle_;
    QWidget* button = chooseButton_;
    grid->removeWidget(label);
    grid->removeWidget(date_);
    grid->removeWidget(button);
    if (header_->width() >= kWideHeader || width() >= kWideHeader) {
        grid->addWidget(label, 0, 0);
        grid->addWidget(date_, 1, 0);
        // Spans both rows of the second column, so the button is centred against the title and the
        // date-time together.
        grid->addWidget(button, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    } else {
        grid->addWidget(label, 0, 0);
        grid->addWidget(button, 0, 1, Qt::AlignRight);
        // Spans both columns, so the date-time has the full width below the title and the button.
        grid->addWidget(date_, 1, 0, 1, 2);
    }
}

// Keeps the visible and the spoken text in step; it has to be called after each change of
// serviceDate_, as nothing else refreshes the label.
void ChooseServiceEmployeePage::showDate()
{
    date_->setText(Fmt::format(serviceDate_, u"yyyy-MM-dd HH:mm"_s));
    date_->setAccessibleName(serviceDateSpoken(serviceDate_));
}

QWidget* ChooseServiceEmployeePage::cell(int index)
{
    // A copy, because the tap callbacks run later, when a reload may have put another employee at
    // this index or shortened the list.
    const ServiceEmployeeModel employee = list_->items.at(index);
    QPointer<ChooseServiceEmployeePage> self = this;
    auto* card = new ServiceEmployeeCard(
        employee,
        [self, employee] {
            // The date-time is read at the tap and not when the cell is built, so the caller gets
            // the employee along with the picker's current value.
            if (self)
                AppNavigator::pop(self, QVariant::fromValue(ServiceEmployeeChoice{employee, self->serviceDate_}));
        },
        [self, employee] {
            // The bookings page gets its own copies of the employee and the date-time. The result
            // of the push is not used, so the picker doesn't wait for that page to close.
            if (self) [[maybe_unused]]
                auto shown = AppNavigator::push(new EmployeeBookPage(employee, self->serviceDate_), self);
        });
    // The box holds the space between cards outside the card itself, so it is neither painted nor
    // tappable as part of the card.
    auto* box = column({card}, Gap::none);
    box->layout()->setContentsMargins(inset(Gap::section, Gap::none, Gap::section, Gap::item, this));
    return box;
}

// Asks for a new date-time, starting from the current one, and reloads the employees for it. The
// task finishes once that load is done.
QCoro::Task<void> ChooseServiceEmployeePage::chooseDate()
{
    QPointer<ChooseServiceEmployeePage> self = this;
    QCoro::Task<std::optional<QDateTime>> picking = pickDateTime(this, serviceDate_);
    const std::optional<QDateTime> picked = co_await std::move(picking);
    // The page may be deleted while the wheel is open, so the guard is tested before a member is
    // touched. A dismissed wheel returns no value and leaves both date and list as they were.
    if (!self || !picked)
        co_return;
    // Must precede loadData(), whose loader reads this field; the other way round, the list would
    // be fetched for the old day.
    serviceDate_ = *picked;
    showDate();
    co_await list_->loadData();
}

// Fetches again on each appearance, so bookings changed on a page opened from here show up in the
// hour grids on return.
void ChooseServiceEmployeePage::viewWillAppear()
{
    list_->reload();
}

// ---- one employee's bookings ------------------------------------------------------------------------

EmployeeBookPage::EmployeeBookPage(ServiceEmployeeModel employee, QDateTime serviceDate, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), employee_(std::move(employee)), serviceDate_(std::move(serviceDate))
{
    setObjectName(u"EmployeeBookPage"_s);
    // Date and employee are read from the members, which nothing here changes after construction,
    // so each page of results belongs to the same query.
    list_ = new PagedListController<BookManagerModel>(
        [this](int page) { return ServiceRequests::employeeBooks(page, serviceDate_, employee_.ID()); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    auto* view = new PagedListView(list_, [this](int index) -> QWidget* {
        // Copied out of the list, so the card is built from a value that doesn't depend on the
        // list's storage.
        const BookManagerModel booking = list_->items.at(index);
        const QString minutes = QString::number(booking.SERVICEMINUTE());
        ServiceBookCard::Options o;
        o.detail = L10n::text(u"服务"_s + minutes + u"分钟"_s, u"服務"_s + minutes + u"分鐘"_s,
                              u"Service: "_s + minutes + u" min"_s);
        // Given as a function of the theme and not as a fixed colour, so the colour is looked up
        // in the theme passed in.
        o.detailColor = [](const AppTheme& t) { return t.scheme.error; };
        o.statusLabel = booking.STATUSNAME();
        auto* card = new ServiceBookCard(booking, o);
        auto* box = column({card}, Gap::none);
        box->layout()->setContentsMargins(inset(Gap::none, Gap::tight, this));
        return box;
    });
    view->setObjectName(u"employee-book-list"_s);
    bindPagedListRefresh(this, list_);
    NavScaffoldOptions s;
    // Uses the members: the constructor's parameters have been moved from by now and may be empty.
    s.title = title(employee_.NAME(), serviceDate_);
    s.body = new PageBody(view, 960);
    NavScaffold::mount(this, s);
}

EmployeeBookPage::~EmployeeBookPage()
{
    // Disposed here while employee_ and serviceDate_, which the loader reads, still exist.
    list_->dispose();
}

// Whole sentences per language, because the word order differs: for Ann the Chinese forms begin
// "[Ann]" followed by the day, while English gives "Appointments for Ann on" and then the day. The
// time of day is left out.
QString EmployeeBookPage::title(const QString& name, const QDateTime& date)
{
    const QString day = Fmt::dateToDateStr(date);
    return L10n::text(u"["_s + name + u"]"_s + day + u"预约情况"_s, u"["_s + name + u"]"_s + day + u"預約情況"_s,
                      u"Appointments for "_s + name + u" on "_s + day);
}

void EmployeeBookPage::viewWillAppear()
{
    list_->reload();
}
