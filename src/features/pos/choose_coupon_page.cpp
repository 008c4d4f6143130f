// The coupon chooser of a sale: offered coupons in two segments, and a coupon number typed or
// scanned that the server checks before it is taken.

#include "features/pos/choose_coupon_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/scanner.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/detached_task.h"
#include "shared/widgets/coupon_cards.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// What the code dialog hands back: a request to scan, or the typed text with the server's word.
struct DialogAction
{
    // Either `scan` is true and the rest is unset, or `scan` is false and `code` and `check` are
    // set together.
    bool scan = false;
    QString code;
    std::optional<PosRequests::CouponCheck> check;
};

// The coupon-number dialog; Confirm checks the number once at a time and closes only with an answer.
class CouponCodeDialog : public StyleAlertDialog
{
public:
    using Check = std::function<QCoro::Task<std::optional<PosRequests::CouponCheck>>(QString)>;

    // Builds and wires the whole dialog. Its result travels through `outcome`, which the caller
    // shares and reads once the dialog is gone; it stays empty when the dialog is cancelled or
    // closed without an answer.
    static CouponCodeDialog* create(Check check, std::shared_ptr<std::optional<DialogAction>> outcome)
    {
        auto* title = new QLabel(L10n::text(u"输入优惠券号码"_s, u"輸入優惠券號碼"_s, u"Enter coupon number"_s));
        title->setObjectName(u"dialogTitle"_s);
        title->setWordWrap(true);
        const AppTheme& theme = AppTheme::of(AppNavigator::state());
        title->setFont(UiText::font(theme, UiText::withWeight(theme.textTheme.titleLarge, 600)));

        const QString hint = L10n::text(u"请输入优惠券号码"_s, u"請輸入優惠券號碼"_s, u"Enter the coupon number"_s);
        auto* field = new AppTextField(
            {.hint = hint, .keyboardType = KeyboardType::number, .textAlign = Qt::AlignCenter, .semanticLabel = hint});
        field->setObjectName(u"couponCodeField"_s);
        auto* scan = new QToolButton;
        scan->setObjectName(u"couponCodeScan"_s);
        const QString scanTip = L10n::text(u"扫一扫"_s, u"掃一掃"_s, u"Scan"_s);
        scan->setToolTip(scanTip);
        scan->setAccessibleName(scanTip);
        scan->setAutoRaise(true);
        scan->setMinimumSize(40, 40);
        auto* scanIcon = AppImages::image(u"g扫一扫"_s, {.width = 24, .height = 24}, scan);
        // The icon lies on top of the button, so without this it would take the clicks meant for
        // the button.
        scanIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* scanLayout = new QHBoxLayout(scan);
        scanLayout->setContentsMargins(0, 0, 0, 0);
        scanLayout->addWidget(scanIcon, 0, Qt::AlignCenter);

        // The minimum height set below is the field's hint or 48, whichever is larger, plus 4: a
        // hint of 40 gives 52, a hint of 56 gives 60.
        QWidget* content = PageLayout::row({PageLayout::part(field, 1), scan}, Gap::item);
        // The row keeps its own height in the dialog's scrolling content.
        content->setMinimumSize(360, std::max(field->sizeHint().height(), 48) + 4);

        auto primary = [](const QWidget* w) { return UiColors::primary(w); };
        auto* cancel =
            new PaintedButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), PaintedButton::textLook(primary));
        cancel->setObjectName(u"couponCodeCancel"_s);
        // Not the dialog's default action: Enter in the field submits nothing.
        auto* confirm =
            new PaintedButton(L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s), PaintedButton::textLook(primary));
        confirm->setObjectName(u"couponCodeConfirm"_s);
        auto* dialog = new CouponCodeDialog(title, content, {cancel, confirm});
        // The filter is installed before `field_` is set, so events can reach eventFilter() while
        // `field_` is still null; that is why it tests the pointer first.
        field->editor()->installEventFilter(dialog);
        dialog->setFocusProxy(field->editor());
        // One row: it never needs to scroll, and a bar would cover the scan button.
        if (auto* scroll = dialog->findChild<QScrollArea*>(u"dialogContentScroll"_s))
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        dialog->field_ = field;

        // The dialog is the context object of these connections, so they end with it and the raw
        // pointer in the lambdas is not used after its deletion.
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->close(std::nullopt); });
        QObject::connect(scan, &QToolButton::clicked, dialog, [dialog] { dialog->close(DialogAction{.scan = true}); });
        QObject::connect(confirm, &QPushButton::clicked, dialog,
                         [dialog, check] { launchDetached([dialog, check] { return dialog->confirm(check); }); });
        // close() writes through `outcome_`, so it must be set before a button can be clicked;
        // clicks arrive only after create() has returned and the dialog is shown.
        dialog->outcome_ = std::move(outcome);
        return dialog;
    }

    QSize sizeHint() const override
    {
        // At most 560 and never wider than the window less 32; wide enough for the field and the
        // scan button side by side.
        QSize hint = StyleAlertDialog::sizeHint();
        // A dialog that is its own window has no surrounding width to respect and uses 560. Inside
        // a window 500 wide the room is 468, so a hint of 600 becomes 468; in a window of 400 the
        // result is 368, below the usual minimum of 440.
        const QWidget* win = window();
        const int room = win && win != this ? win->width() - 32 : 560;
        hint.setWidth(std::min({std::max(hint.width(), 440), 560, room}));
        return hint;
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        StyleAlertDialog::showEvent(event);
        // The number is typed at once, without a click into the field first.
        field_->editor()->setFocus(Qt::OtherFocusReason);
    }
    // Enter in the field submits nothing and keeps the focus inside the dialog.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (field_ && watched == field_->editor() && event->type() == QEvent::KeyPress) {
            // Returning true for either Enter key stops the event before the editor sees it; other
            // keys go on to the base class.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return StyleAlertDialog::eventFilter(watched, event);
    }

private:
    using StyleAlertDialog::StyleAlertDialog;

    // The outcome is stored before the pop, because showCodeDialog() reads it as soon as its wait
    // for the dialog ends.
    void close(std::optional<DialogAction> action)
    {
        *outcome_ = std::move(action);
        if (Navigator* n = Navigator::of(this))
            n->pop(true);
    }

    // Takes `check` by value, so the coroutine owns its copy for as long as the request runs.
    QCoro::Task<void> confirm(Check check)
    {
        // A further click while a check is under way does nothing, so one dialog has at most one
        // request running.
        if (busy_)
            co_return;
        busy_ = true;
        // The dialog can be closed and deleted during the request; after the await no member may
        // be touched until `self` has been tested.
        QPointer<CouponCodeDialog> self = this;
        // Read before the await, so the code handed back is the one the server checked even if the
        // field is edited meanwhile.
        const QString code = field_->text();
        const std::optional<PosRequests::CouponCheck> result = co_await check(code);
        if (!self)
            co_return;
        busy_ = false;
        // An answer of unknown kind leaves the dialog open and silent.
        if (result)
            close(DialogAction{.code = code, .check = result});
    }

    AppTextField* field_ = nullptr;
    std::shared_ptr<std::optional<DialogAction>> outcome_;
    bool busy_ = false;
};

} // namespace

ChooseCouponPage::ChooseCouponPage(std::optional<VipInfoModel> member, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), member_(std::move(member))
{
    setObjectName(u"ChooseCouponPage"_s);
    // The fetch reads `member_` and `segment_` at each call, so a change of segment needs only a
    // reload, not a new controller.
    list_ = new PagedListController<ChooseCouponModel>(
        [this](int page) { return PosRequests::checkoutCoupons(member_, segment_, page); });
    list_->setParent(this);
    setupContent();
}

ChooseCouponPage::~ChooseCouponPage()
{
    // As a child, the controller is deleted only by the QObject base, after `member_` and
    // `segment_` are already destroyed. Its fetch reads both, so it is disposed here while they
    // still exist.
    list_->dispose();
}

QSize ChooseCouponPage::sizeHint() const
{
    return QSize(560, 680);
}

void ChooseCouponPage::viewWillAppear()
{
    // The constructor only builds the page; the first rows are asked for here, and asked for again
    // whenever the page is about to appear.
    launchDetached([this] { return list_->loadData(); });
}

void ChooseCouponPage::setupContent()
{
    // The order of the labels matters: the index becomes `segment_`, which goes into the coupon
    // request, and choose() accepts coupons only from index 0.
    segments_ = new SegmentedControl({.labels = {L10n::text(u"发行中"_s, u"發行中"_s, u"Issuing"_s),
                                                 L10n::text(u"已过期"_s, u"已過期"_s, u"Expired"_s)},
                                      .selected = 0,
                                      .maxLines = 1,
                                      .onSelected = [this](int i) { segmentChanged(i); }});
    segments_->setObjectName(u"ChooseCouponPage.segments"_s);
    QWidget* header = PageLayout::centred(segments_, 560, Inset::compact);

    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"ChooseCouponPage.list"_s);

    auto* bar = BottomButtonBar::single(
        L10n::text(u"优惠券号码"_s, u"優惠券號碼"_s, u"Coupon number"_s), [this] { return showCodeDialog(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->button(0)->setObjectName(u"ChooseCouponPage.code"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择优惠券"_s, u"選擇優惠券"_s, u"Select coupon"_s);
    o.body = view;
    o.header = header;
    o.bottomBar = bar;
    NavScaffold::mount(this, o);
}

QWidget* ChooseCouponPage::cell(int index)
{
    // The card keeps a copy of the coupon, as a reload can put another one at this index before a
    // tap is handled.
    const ChooseCouponModel coupon = list_->items.at(index);
    QPointer<ChooseCouponPage> self = this;
    CouponCard* card = CouponCard::choose(coupon, [self, coupon] {
        // In a later turn: choosing pops the page the tapped card is part of.
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, coupon] {
                if (self)
                    self->choose(coupon);
            },
            Qt::QueuedConnection);
    });
    card->setObjectName(u"ChooseCouponPage.row."_s + QString::number(index));
    return card;
}

void ChooseCouponPage::choose(const ChooseCouponModel& coupon)
{
    // Expired coupons are shown, never chosen.
    if (segment_ != 0)
        return;
    // The offered coupon brings its own money and code, so no server check is made here, unlike
    // for a typed or scanned number.
    AppNavigator::pop(this, QVariant::fromValue(CouponChoice{coupon.MONEY(), coupon.COUPONCODE()}));
}

void ChooseCouponPage::segmentChanged(int segment)
{
    // Tapping the current segment does not reload. Should setSelected() below report back through
    // `onSelected`, the call would also end here, because `segment_` already holds the new value.
    if (segment == segment_)
        return;
    segment_ = segment;
    segments_->setSelected(segment);
    launchDetached([this] { return list_->loadData(); });
}

// Runs the dialog to its end and then acts on the outcome: nothing when it is empty, a scan when
// that was asked for, otherwise the server's verdict on the typed number.
QCoro::Task<void> ChooseCouponPage::showCodeDialog()
{
    QPointer<ChooseCouponPage> self = this;
    auto outcome = std::make_shared<std::optional<DialogAction>>();
    // The check captures nothing of the page, so a request still running does not depend on the
    // page being alive.
    auto* dialog =
        CouponCodeDialog::create([](QString code) { return PosRequests::checkCoupon(std::move(code)); }, outcome);
    co_await Dialogs::showDialog(dialog, false, u"CouponCodeDialog"_s);
    if (!self || !*outcome)
        co_return;
    const DialogAction action = **outcome;
    if (action.scan) {
        // The scanner opens only now that the wait for the dialog is over, so the two are not
        // shown together.
        co_await scan();
        co_return;
    }
    if (action.check)
        handle(*action.check, action.code);
}

// Sends a scanned number through the same server check and the same handle() as a typed one.
// Coming back without a code, or getting no usable answer, leaves the page as it was.
QCoro::Task<void> ChooseCouponPage::scan()
{
    QPointer<ChooseCouponPage> self = this;
    const std::optional<QString> code = co_await Scanner::scanBarCode(this);
    // The page may have been deleted during either wait, so `self` is tested after each of them.
    if (!self || !code)
        co_return;
    const std::optional<PosRequests::CouponCheck> result = co_await PosRequests::checkCoupon(*code);
    if (!self || !result)
        co_return;
    handle(*result, *code);
}

// An accepted number closes the page with the money from the server's answer and the code as
// entered, whichever segment is showing. A refused one only shows the server's message and the
// page stays open for another try.
void ChooseCouponPage::handle(const PosRequests::CouponCheck& result, const QString& code)
{
    if (result.ok) {
        AppNavigator::pop(this, QVariant::fromValue(CouponChoice{result.money, code}));
        return;
    }
    if (result.error)
        Hud::error(result.message);
    else
        Hud::loading(result.message);
}
