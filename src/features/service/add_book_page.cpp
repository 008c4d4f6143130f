/*
 * Shows a form for a new appointment, checks it and submits it. The pickers and input callbacks
 * change the page's fields, and redraw() then copies those fields into the widgets, so state goes
 * one way except for the typed texts, which are read from their editors. save() checks the
 * required entries, asks about an employee's clashing bookings where one is chosen, and then hands
 * over the write. Pickers, look-up and write are coroutines during which the page may be
 * destroyed, so a guarded pointer is tested before the page is used again.
 */
#include "features/service/add_book_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "core/utils/fmt.h"
#include "features/service/book_service_page.h"
#include "features/service/choose_service_employee_page.h"
#include "features/service/service_requests.h"
#include "features/service/widgets/service_logic.h"
#include "features/vip/vip_info_view.h"

#include <QEvent>
#include <QLocale>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

// The least card width given to the grid on expanded windows: two cards side by side need 720 plus
// the gap.
constexpr double kTile = 360;
constexpr int kSubmitWidth = 120;

// Each of these texts is used for both the row's error and the toast, so the two agree; the item
// and time texts also serve as placeholders.
QString itemText()
{
    return L10n::text(u"请选择预约项目"_s, u"請選擇預約項目"_s, u"Select an appointment item"_s);
}
QString timeText()
{
    return L10n::text(u"请选择预约时间"_s, u"請選擇預約時間"_s, u"Select an appointment time"_s);
}
QString quantityText()
{
    return L10n::text(u"请输入预约数量"_s, u"請輸入預約數量"_s, u"Enter the appointment quantity"_s);
}
QString nameText()
{
    return L10n::text(u"客户姓名不能为空"_s, u"客戶姓名不能為空"_s, u"Customer name is required"_s);
}

// Opens the picker page and waits for its result. A result that is not a BookServiceModel, such as
// an empty one, counts as no choice.
QCoro::Task<std::optional<BookServiceModel>> defaultChooseBook(QWidget* origin)
{
    QCoro::Task<PageResultValue> picking =
        AppNavigator::pushAdaptive(new ChooseBookServicePage, PresentKind::dialog, true, origin);
    const PageResultValue picked = co_await std::move(picking);
    if (!picked.canConvert<BookServiceModel>())
        co_return std::nullopt;
    co_return picked.value<BookServiceModel>();
}

QCoro::Task<std::optional<QDateTime>> defaultChooseTime(QWidget* origin, QDateTime start)
{
    // One wheel of date and time to the minute, 1900 to 2099.
    const AppTheme& t = AppTheme::of(origin);
    const std::optional<QColor> accent = t.scheme.primary;
    QCoro::Task<std::optional<QDateTime>> picking = showWheelDateTimePicker(origin, accent, start, accent);
    co_return co_await std::move(picking);
}

// Works like defaultChooseBook, but hands the current booking time to the picker, which may be
// unset.
QCoro::Task<std::optional<ServiceEmployeeChoice>> defaultChooseEmployee(QWidget* origin, std::optional<QDateTime> time)
{
    QCoro::Task<PageResultValue> picking =
        AppNavigator::pushAdaptive(new ChooseServiceEmployeePage(time), PresentKind::dialog, true, origin);
    const PageResultValue picked = co_await std::move(picking);
    if (!picked.canConvert<ServiceEmployeeChoice>())
        co_return std::nullopt;
    co_return picked.value<ServiceEmployeeChoice>();
}

// Drops seconds and milliseconds, so 14:30:45 becomes 14:30:00 and the stored time is exactly the
// one shown in the row.
QDateTime toMinute(const QDateTime& t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

} // namespace

AddBookPage::AddBookPage(std::optional<VipInfoModel> member, QWidget* parent)
    : AppPage(parent), member_(std::move(member))
{
    setObjectName(u"AddBookPage"_s);
    // A picker that is already set is kept; the default fills only an empty one. After this, the
    // pick methods can call all three without a test.
    if (!chooseBook)
        chooseBook = defaultChooseBook;
    if (!chooseTime)
        chooseTime = defaultChooseTime;
    if (!chooseEmployee)
        chooseEmployee = defaultChooseEmployee;
    // The price and total texts must be set before setupContent, because the rows take them as
    // their first values. redraw must come last, since it touches widgets that setupContent
    // creates.
    priceText_ = Fmt::fixed(Json(0.0));
    totalText_ = priceText_;
    setupContent();
    redraw();
}

AddBookPage::~AddBookPage() = default;

void AddBookPage::setupContent()
{
    QWidget* services = servicesCard();
    QWidget* customer = customerCard();
    // On smaller windows the huge least width of 1e6 leaves no room for a second column, so the
    // two cards stand one under the other.
    auto* grid = new AdaptiveGrid(
        {.spacing = double(spacingOf(Gap::loose, this)),
         .runSpacing = double(spacingOf(Gap::section, this)),
         .minTileWidthOf = [this](double) { return WindowClass::of(this) >= WindowClass::expanded ? kTile : 1e6; }});
    grid->addTile(services);
    grid->addTile(customer);
    grid_ = grid;
    // Both submit widgets must exist before the content column and the scaffold options take them
    // below.
    submitButtons();

    QWidget* memberCard = nullptr;
    if (member_)
        memberCard = new VipInfoView(*member_, VipInfoViewOptions{});
    // memberCard is null when no member was given, and is passed to the column as it is.
    auto* content = column({memberCard, grid, row({stretch(), inlineSubmit_}, Gap::none)}, Gap::section, Inset::page);

    const QString homeText = L10n::text(u"返回首页"_s, u"返回首頁"_s, u"Back to home"_s);
    auto* home = new NavAction({.icon = Glyph::home, .tooltip = homeText, .semanticLabel = homeText, .onPressed = [] {
                                    AppNavigator::popToRoot();
                                }});
    home->setObjectName(u"addBook.home"_s);
    NavScaffoldOptions s;
    s.title = L10n::text(u"添加预约"_s, u"新增預約"_s, u"Add appointment"_s);
    s.body = PageBody::scrolling(content, AppTheme::of(this).components.wideBodyWidth, false);
    s.bottomBar = bar_;
    s.actions = {home};
    NavScaffold::mount(this, s);
    // Tab order needs the widgets in one window, so it is linked after mounting. arrange() follows
    // because it uses the grid and both submit widgets.
    linkTabOrder();
    arrange();
}

// The booked service: item, time, employee, price, quantity and total.
QWidget* AddBookPage::servicesCard()
{
    // Turns a pick method into a plain callback that starts its coroutine and returns at once. The
    // inner lambda copies the method pointer, as the outer one is gone when a row is tapped.
    auto later = [this](QCoro::Task<void> (AddBookPage::*pick)()) {
        return [this, pick] { launchDetached([this, pick] { return (this->*pick)(); }); };
    };
    itemRow_ = new FormSelectRow(L10n::text(u"预约项目"_s, u"預約項目"_s, u"Appointment item"_s), QString(),
                                 {.placeholder = itemText(), .onTap = later(&AddBookPage::pickBook), .required = true});
    itemRow_->setObjectName(u"addBook.item"_s);
    timeRow_ = new FormSelectRow(L10n::text(u"预约时间"_s, u"預約時間"_s, u"Appointment time"_s), QString(),
                                 {.placeholder = timeText(), .onTap = later(&AddBookPage::pickTime), .required = true});
    timeRow_->setObjectName(u"addBook.time"_s);
    employeeRow_ = new FormSelectRow(
        L10n::text(u"预约员工"_s, u"預約員工"_s, u"Service employee"_s), QString(),
        {.placeholder = L10n::text(u"请选择预约员工"_s, u"請選擇預約員工"_s, u"Select a service employee"_s),
         .onTap = later(&AddBookPage::pickEmployee)});
    employeeRow_->setObjectName(u"addBook.employee"_s);
    priceRow_ = new FormTextRow(L10n::text(u"预约价格"_s, u"預約價格"_s, u"Appointment price"_s), priceText_,
                                FormTextStyles::amount());
    priceRow_->setObjectName(u"addBook.price"_s);
    quantityRow_ = new FormInputRow(L10n::text(u"预约数量"_s, u"預約數量"_s, u"Quantity"_s),
                                    {.hint = u"0"_s,
                                     .keyboardType = KeyboardType::number,
                                     .inputFormat = InputFormat::integer,
                                     .onChanged =
                                         [this](const QString&) {
                                             // Typing only clears a standing error. The total is
                                             // worked out when the field loses focus, not on each
                                             // key.
                                             if (quantityError_) {
                                                 quantityError_ = false;
                                                 redraw();
                                             }
                                         },
                                     .required = true,
                                     .textAlign = Qt::AlignRight});
    quantityRow_->setObjectName(u"addBook.quantity"_s);
    // The filter sits on the inner editor because that is the widget that gets the focus events;
    // eventFilter compares against the same object.
    quantityRow_->field()->editor()->installEventFilter(this);
    totalRow_ = new FormTextRow(L10n::text(u"合计金额"_s, u"合計金額"_s, u"Total amount"_s), totalText_,
                                FormTextStyles::amount());
    totalRow_->setObjectName(u"addBook.total"_s);
    auto* services = new SectionCard({.title = L10n::text(u"预约服务"_s, u"預約服務"_s, u"Booking services"_s)});
    services->setObjectName(u"addBook.appointmentCard"_s);
    for (QWidget* w : QList<QWidget*>{itemRow_, timeRow_, employeeRow_, priceRow_, quantityRow_, totalRow_})
        services->addChild(w);
    return services;
}

// Who books: name, phone and a remark; a chosen member fills the first two.
QWidget* AddBookPage::customerCard()
{
    nameRow_ = new FormInputRow(L10n::text(u"客户姓名"_s, u"客戶姓名"_s, u"Customer name"_s),
                                {.hint = L10n::text(u"请输入客户姓名"_s, u"請輸入客戶姓名"_s, u"Enter customer name"_s),
                                 .onChanged =
                                     [this](const QString&) {
                                         // The test avoids a redraw on each key, and it keeps a
                                         // text set while the form is still being built from
                                         // reaching rows that do not exist yet.
                                         if (nameError_) {
                                             nameError_ = false;
                                             redraw();
                                         }
                                     },
                                 .required = true});
    nameRow_->setObjectName(u"addBook.name"_s);
    phoneRow_ =
        new FormInputRow(L10n::text(u"联系电话"_s, u"聯絡電話"_s, u"Contact phone"_s),
                         {.hint = L10n::text(u"请输入联系电话"_s, u"請輸入聯絡電話"_s, u"Enter contact phone"_s)});
    phoneRow_->setObjectName(u"addBook.phone"_s);
    remarkRow_ = new FormInputRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s),
                                  {.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter remarks"_s)});
    remarkRow_->setObjectName(u"addBook.remark"_s);
    // The member's data is only a starting value; both fields stay open to editing, and save()
    // reads the fields, not the member, for name and phone.
    if (member_) {
        nameRow_->field()->setText(member_->NAME());
        phoneRow_->field()->setText(member_->MOBILENO());
    }
    auto* customer = new SectionCard({.title = L10n::text(u"客户预约"_s, u"客戶預約"_s, u"Customer appointments"_s)});
    customer->setObjectName(u"addBook.customerCard"_s);
    for (QWidget* w : QList<QWidget*>{nameRow_, phoneRow_, remarkRow_})
        customer->addChild(w);
    return customer;
}

// The confirm button beside the form on wide windows, and the bar under it otherwise.
void AddBookPage::submitButtons()
{
    const QString confirm = L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s);
    inlineSubmit_ = new PaintedButton(
        confirm, PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    inlineSubmit_->setObjectName(u"addBook.submit"_s);
    inlineSubmit_->setFixedWidth(kSubmitWidth);
    // The inline button and the bottom bar lead to the same save(), so checks and the busy state
    // are shared.
    connect(inlineSubmit_, &QPushButton::clicked, this, [this] { launchDetached([this] { return save(); }); });
    bar_ = BottomButtonBar::single(
        confirm, [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"addBook.submitBar"_s);
}

// Follows the form from top to bottom. The price and total rows are left out because they only
// show values, and input rows are linked by their inner editors, which take the focus.
void AddBookPage::linkTabOrder()
{
    const QList<QWidget*> chain{itemRow_,
                                timeRow_,
                                employeeRow_,
                                quantityRow_->field()->editor(),
                                nameRow_->field()->editor(),
                                phoneRow_->field()->editor(),
                                remarkRow_->field()->editor(),
                                inlineSubmit_};
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// Shows exactly one of the two submit widgets. The grid is told to measure again because its least
// tile width depends on the same window class.
void AddBookPage::arrange()
{
    wide_ = WindowClass::of(this) >= WindowClass::expanded;
    inlineSubmit_->setVisible(wide_);
    bar_->setVisible(!wide_);
    grid_->updateGeometry();
}

// The window class can change with each resize, so the arrangement is decided again here.
void AddBookPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    arrange();
}

// Writes the whole state into the widgets, so callers change fields first and then call this once.
// It can be repeated freely, as it changes none of the page's own fields.
void AddBookPage::redraw()
{
    itemRow_->setValue(itemName_.value_or(QString()));
    itemRow_->setErrorText(itemError_ ? itemText() : QString());
    timeRow_->setValue(time_ ? Fmt::format(*time_, u"yyyy-MM-dd HH:mm"_s) : QString());
    timeRow_->setErrorText(timeError_ ? timeText() : QString());
    // The spoken form uses a worded date and the locale's short time in place of the digits shown
    // in the row.
    if (time_)
        timeRow_->setAccessibleName(timeRow_->labelView()->text() + u", "_s + A11yFormat::date(*time_, L10n::current())
                                    + u' ' + QLocale().toString(time_->time(), QLocale::ShortFormat));
    // The employee row belongs to items with a mode other than 0; in mode 0 it is hidden and the
    // quantity can be edited instead.
    employeeRow_->setVisible(goodsMode_ != 0);
    employeeRow_->setValue(employeeName_.value_or(QString()));
    priceRow_->setValue(priceText_);
    priceRow_->setAccessibleName(priceRow_->labelView()->text() + u", "_s
                                 + A11yFormat::money(Json(priceText_), L10n::current()));
    // A service is booked once: its quantity stands at 1.
    quantityRow_->field()->setEnabledField(goodsMode_ == 0);
    quantityRow_->field()->setErrorText(quantityError_ ? quantityText() : QString());
    // The prefix appears once recalcTotal has run; until then the bare starting amount is shown.
    // The spoken name below uses the number without the prefix.
    const QString total = totalShown_ ? L10n::text(u"合计:¥"_s, u"合計:¥"_s, u"Total: ¥"_s) + totalText_ : totalText_;
    totalRow_->setValue(total);
    totalRow_->setAccessibleName(totalRow_->labelView()->text() + u", "_s
                                 + A11yFormat::money(Json(totalText_), L10n::current()));
    nameRow_->field()->setErrorText(nameError_ ? nameText() : QString());
    // Both buttons follow saving_, so whichever one the window shows is off while a save is
    // running.
    inlineSubmit_->setEnabled(!saving_);
    bar_->setButtonEnabled(0, !saving_);
}

void AddBookPage::setSaving(bool on)
{
    saving_ = on;
    redraw();
}

// Reads the quantity from the field and the price from priceText_, so both must be up to date
// before the call. It ends in a redraw, which saves callers their own.
void AddBookPage::recalcTotal()
{
    totalText_ = ServiceLogic::addBookTotal(quantityRow_->field()->text(), priceText_);
    totalShown_ = true;
    redraw();
}

// The total is brought up to date when the quantity editor loses focus. The event still goes on to
// the base class, so normal focus handling is kept.
bool AddBookPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == quantityRow_->field()->editor())
        recalcTotal();
    return AppPage::eventFilter(watched, event);
}

// Takes over the chosen item and resets what depends on it: mode, quantity, price and total.
// Closing the picker without a choice leaves the form as it was.
QCoro::Task<void> AddBookPage::pickBook()
{
    QPointer<AddBookPage> self = this;
    QCoro::Task<std::optional<BookServiceModel>> picking = chooseBook(this);
    const std::optional<BookServiceModel> item = co_await std::move(picking);
    // The page may have been destroyed while the picker was open, so self is tested before any
    // member is touched.
    if (!self || !item)
        co_return;
    itemId_ = item->BILLID();
    itemGoodsId_ = item->GOODSID();
    itemName_ = item->GOODSNAME();
    goodsMode_ = int(item->GOODSMODE());
    // The quantity goes back to 1 and the price is set before recalcTotal, which reads both: a
    // price of 30 is then totalled for one unit, not for the quantity typed for an earlier item.
    quantityRow_->field()->setText(u"1"_s);
    priceText_ = ServiceLogic::floatFixed(item->PRICE());
    itemError_ = false;
    quantityError_ = false;
    recalcTotal();
}

QCoro::Task<void> AddBookPage::pickTime()
{
    QPointer<AddBookPage> self = this;
    // Opens at the time chosen before, or at the present moment when there is none.
    const QDateTime start = time_.value_or(QDateTime::currentDateTime());
    QCoro::Task<std::optional<QDateTime>> picking = chooseTime(this, start);
    const std::optional<QDateTime> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    time_ = toMinute(*picked);
    timeError_ = false;
    redraw();
}

// Sets employee and time together, since the picker returns both. A time chosen earlier is
// replaced, and a standing time error is cleared with it.
QCoro::Task<void> AddBookPage::pickEmployee()
{
    QPointer<AddBookPage> self = this;
    QCoro::Task<std::optional<ServiceEmployeeChoice>> picking = chooseEmployee(this, time_);
    const std::optional<ServiceEmployeeChoice> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    employeeId_ = picked->employee.ID();
    employeeName_ = picked->employee.NAME();
    // The picker's date-time becomes the booking's.
    time_ = toMinute(picked->time);
    timeError_ = false;
    redraw();
}

// Reports a failed check: the caller sets its error flag first, and redraw turns that flag into
// text. Rows without an editor pass a null focus. The row is brought into view last, when its
// error text is already set.
void AddBookPage::fail(QWidget* row, QWidget* focus, const QString& text)
{
    redraw();
    Hud::toast(text);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    PageBody::reveal(row);
}

// Checks the entries in the order of the form and stops at the first failure, so one message is
// shown at a time. Only then does it ask about clashes and write the booking.
QCoro::Task<void> AddBookPage::save()
{
    // The disabled buttons already hold back a second click; this also stops a call that comes by
    // another way while a save is running.
    if (saving_)
        co_return;
    if (itemId_.trimmed().isEmpty()) {
        itemError_ = true;
        fail(itemRow_, nullptr, itemText());
        co_return;
    }
    if (!time_) {
        timeError_ = true;
        fail(timeRow_, nullptr, timeText());
        co_return;
    }
    // A quantity that reads as the number 0 is refused here, with the focus put back into its
    // editor.
    if (J::integer(Json(quantityRow_->field()->text())) == 0) {
        quantityError_ = true;
        fail(quantityRow_, quantityRow_->field()->editor(), quantityText());
        co_return;
    }
    if (nameRow_->field()->text().trimmed().isEmpty()) {
        nameError_ = true;
        fail(nameRow_, nameRow_->field()->editor(), nameText());
        co_return;
    }
    // Taken before the first wait, so that a page destroyed during it can be noticed afterwards.
    QPointer<AddBookPage> self = this;
    // Clashes matter only where the item takes an employee and one has been chosen; otherwise the
    // write follows straight away.
    if (goodsMode_ != 0 && !employeeId_.isEmpty()) {
        QCoro::Task<bool> asking = goAheadOverEmployeeBookings();
        const bool goOn = co_await std::move(asking);
        if (!self || !goOn)
            co_return;
    }
    ServiceRequests::NewBooking booking;
    booking.billId = itemId_;
    // The id keeps the raw form it has in the member's data; without a member it is an empty text.
    booking.vipId = member_ ? member_->raw(u"ID"_s) : Json(QString());
    booking.remark = remarkRow_->field()->text();
    booking.name = nameRow_->field()->text();
    booking.phone = phoneRow_->field()->text();
    booking.quantityText = quantityRow_->field()->text();
    booking.goodsMode = goodsMode_;
    booking.employeeId = employeeId_;
    // Reading the optional is valid because the time check above has returned when it was unset.
    booking.time = *time_;
    const JsonMap params = ServiceRequests::addBookParams(booking, ServiceRequests::shopId());
    // busy drives the same flag as the clash look-up, so the buttons go off again for the write
    // itself. pop is false because done leaves the page on its own, by going back to the root.
    RecordWrite::Request write{
        .code = ServiceRequests::kAddBookCode,
        .params = params,
        .busy = [this](bool on) { setSaving(on); },
        // A late answer, after the page has gone, moves nothing.
        .done =
            [self](const Json&) {
                if (!self)
                    return;
                AppNavigator::popToRoot();
                Hud::loading(L10n::text(u"预约成功"_s, u"預約成功"_s, u"Appointment created successfully"_s));
            },
        .pop = false,
    };
    // A failed submit ends in a message and leaves the form filled in, so the user can try again.
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        Hud::message(
            errorText(std::current_exception(), L10n::text(u"操作失败"_s, u"操作失敗"_s, u"The operation failed"_s)));
    }
}

// Resolves to true when the booking may be written: no overlap was found, or the user agreed to
// one. A failed look-up gives false, so nothing is written without the check. It needs time_ to be
// set, which save() has made sure of.
QCoro::Task<bool> AddBookPage::goAheadOverEmployeeBookings()
{
    QPointer<AddBookPage> self = this;
    // The button stays off through the look-up and the question: a second click must not save twice.
    setSaving(true);
    // Holds the guarded pointer and not the page, so it does nothing when the page has gone. Each
    // way out with a living page has to call it, or the buttons would stay off.
    auto release = [self] {
        if (self)
            self->setSaving(false);
    };
    // Time, employee and item are copied before the first wait, so the whole check works on one
    // set of values even if the form changes meanwhile.
    const QDateTime at = *time_;
    const QString employee = employeeId_;
    const QString goodsId = itemGoodsId_;
    std::optional<BookManagerModel> clash;
    try {
        // The day's bookings, and the day before's: a late one may run past midnight into this one.
        QCoro::Task<QList<BookManagerModel>> fetching = ServiceRequests::employeeDayBooks(at, employee);
        QList<BookManagerModel> booked = co_await std::move(fetching);
        QCoro::Task<QList<BookManagerModel>> dayBefore = ServiceRequests::employeeDayBooks(at.addDays(-1), employee);
        const QList<BookManagerModel> before = co_await std::move(dayBefore);
        booked.append(before);
        // The length of the new booking is worked out from the bookings of both days and the item.
        // It is needed before it is known whether the following day must be fetched too.
        const qint64 minutes = ServiceLogic::newBookingMinutes(booked, goodsId);
        // At 23:30 a booking of 60 minutes ends at 00:30 on the next date, so that day is fetched
        // as well; at 14:00 it is not.
        if (at.addSecs(60 * minutes).date() > at.date()) {
            // The new booking itself runs into the next day.
            QCoro::Task<QList<BookManagerModel>> dayAfter = ServiceRequests::employeeDayBooks(at.addDays(1), employee);
            const QList<BookManagerModel> after = co_await std::move(dayAfter);
            booked.append(after);
        }
        // The search runs after all the days are joined, so a clash across midnight on either side
        // can be found.
        clash = ServiceLogic::overlappingBooking(booked, at, minutes);
    } catch (...) {
        Hud::message(
            errorText(std::current_exception(), L10n::text(u"操作失败"_s, u"操作失敗"_s, u"The operation failed"_s)));
        release();
        co_return false;
    }
    // The look-ups may have outlived the page; the question is then not asked.
    if (!self)
        co_return false;
    if (!clash) {
        release();
        co_return true;
    }
    // A start time that cannot be read is replaced by the new booking's own, so the question still
    // names a time.
    const QDateTime begin = Fmt::tryLongToDate(clash->SERVICETIME()).value_or(at);
    // A booking of another day names its date.
    const QString span = Fmt::format(begin, begin.date() == at.date() ? u"HH:mm"_s : u"yyyy-MM-dd HH:mm"_s) + u'-'
        + Fmt::format(begin.addSecs(60 * std::max<qint64>(clash->SERVICEMINUTE(), 0)), u"HH:mm"_s);
    const QString name = employeeName_.value_or(QString());
    const QString question = L10n::text(name + u"在 "_s + span + u" 已有预约，是否仍要预约？"_s,
                                        name + u"在 "_s + span + u" 已有預約，是否仍要預約？"_s,
                                        name + u" is already booked "_s + span + u". Book anyway?"_s);
    QCoro::Task<bool> asking = Dialogs::ask(question);
    const bool goOn = co_await std::move(asking);
    // Released before returning, whatever the answer: after a no the form can be used again, and
    // after a yes the write sets its own busy state.
    release();
    // A yes counts only while the page still exists, as the caller goes on to read its fields.
    co_return goOn && !self.isNull();
}
