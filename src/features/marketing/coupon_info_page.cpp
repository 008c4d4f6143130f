/*
 * Shows one coupon with its recipients and offers to stop or resume its issue. The constructor
 * derives the possible action and the recipient loader from the coupon, then setupContent() builds
 * the classic or the modern look, which differ in card, grid and action bar but share the list,
 * the folding and submit(). The summary sits in a clipping holder above the list; the event filter
 * turns wheel movement into a fold offset first and lets the list scroll once the summary is
 * folded away. submit() sends the write, with setBusy() locking whichever button was built.
 */
#include "features/marketing/coupon_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_grid_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "core/utils/fmt.h"
#include "features/account/account_expense.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_chip.h"
#include "shared/widgets/coupon_cards.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

// Stopped is tested first, so a coupon with both flags set reads as stopped. A true ISVALID
// selects the expired text, whatever the name suggests.
QString stateText(const CouponModel& c)
{
    if (c.ISSTOP())
        return L10n::text(u"已停用"_s, u"已停用"_s, u"Stopped"_s);
    if (c.ISVALID())
        return L10n::text(u"已失效"_s, u"已失效"_s, u"Expired"_s);
    return L10n::text(u"发行中"_s, u"發行中"_s, u"Issuing"_s);
}

// Both ends go through the same lambda, as display text or, when spoken, as wording for screen
// readers. A null or unreadable date becomes empty text while the separator stays, so a missing
// end date leaves the start followed by " to ".
QString rangeOf(const CouponModel& c, bool spoken)
{
    const auto end = [&](const Json& value) {
        const std::optional<QDateTime> date = value.isNull() ? std::nullopt : Fmt::tryLongToDate(value);
        if (!date)
            return QString();
        return spoken ? A11yFormat::date(*date, L10n::current()) : Fmt::displayDate(*date, L10n::current());
    };
    return end(c.raw(u"BEGINDATE"_s)) + L10n::text(u"至"_s, u"至"_s, u" to "_s) + end(c.raw(u"ENDDATE"_s));
}

// Used both on the card and in its accessible name, so the two cannot drift apart.
QString countsOf(const CouponModel& c)
{
    const QString q = Fmt::zi(c.raw(u"QTY"_s));
    const QString r = Fmt::zi(c.raw(u"RECEQTY"_s));
    const QString u = Fmt::zi(c.raw(u"USEQTY"_s));
    return L10n::text(u"发行数量:"_s + q + u"张,已领取:"_s + r + u"张,已使用:"_s + u + u"张"_s,
                      u"發行數量:"_s + q + u"張,已領取:"_s + r + u"張,已使用:"_s + u + u"張"_s,
                      u"Issued: "_s + q + u"; claimed: "_s + r + u"; used: "_s + u);
}

// The modern summary of the coupon: its face beside the texts, or above them when the card is
// narrow or the text large.
class CouponSummaryCard : public SectionCard
{
public:
    explicit CouponSummaryCard(const CouponModel& c) : SectionCard({})
    {
        setObjectName(u"coupon-info-summary"_s);
        face_ = new CouponFace(c.raw(u"MONEY"_s), c.raw(u"LIMITMONEY"_s), 110);
        // A targeted coupon shows its kind on the chip in place of its state, and its chip is not
        // muted even when stopped or expired. The state is still spoken in the accessible name.
        const bool targeted = c.ISLITMITVIP();
        const bool muted = !targeted && (c.ISSTOP() || c.ISVALID());
        auto* chip = new MarketingChip(targeted ? L10n::text(u"定向"_s, u"定向"_s, u"Targeted"_s) : stateText(c),
                                       muted ? MarketingChip::Tone::muted : MarketingChip::Tone::secondary);
        chip->setObjectName(u"coupon-info-summary-chip"_s);
        auto* range = UiText::label(rangeOf(c, false), UiText::kMuted, u"coupon-info-summary-range"_s);
        range->setWordWrap(true);
        const QString rules = CouponCard::remarkOf(c.raw(u"REMARK"_s));
        // The test is on the key, not on its content: the standard sentence appears only if REMARK
        // is absent, while a REMARK that is present shows whatever remarkOf() makes of it.
        const QString shownRules = c.values().contains(u"REMARK"_s)
            ? rules
            : L10n::text(u"最终解释权归商家所有"_s, u"最終解釋權歸商家所有"_s,
                         u"The merchant reserves the right of final interpretation."_s);
        auto* remark = UiText::label(shownRules, UiText::kMuted, u"coupon-info-summary-remark"_s);
        remark->setWordWrap(true);
        auto* counts = UiText::label(countsOf(c), UiText::kMuted, u"coupon-info-summary-counts"_s);
        counts->setWordWrap(true);
        // Drawn by the application's sheet in the theme's divider colour.
        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setProperty("tessaroDivider", true);

        auto* chipLine = new QHBoxLayout;
        chipLine->setSpacing(PageLayout::spacingOf(Gap::item, this));
        chipLine->addWidget(chip, 0, Qt::AlignVCenter);
        chipLine->addWidget(range, 1);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(PageLayout::spacingOf(Gap::snug, this));
        texts->addLayout(chipLine);
        texts->addWidget(remark);
        texts->addWidget(divider);
        texts->addWidget(counts);

        auto* inner = new QWidget;
        // Starts side by side; resizeEvent() switches the direction once the real width is known.
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, inner);
        box_->setContentsMargins(PageLayout::inset(Gap::card, Gap::card, inner));
        box_->setSpacing(PageLayout::spacingOf(Gap::card, inner));
        box_->addWidget(face_, 0, Qt::AlignTop);
        box_->addLayout(texts, 1);
        addChild(inner);

        const S& set = L10n::current();
        const QString a = A11yFormat::money(Json(J::integer(c.raw(u"MONEY"_s))), set);
        const QString l = A11yFormat::money(Json(J::integer(c.raw(u"LIMITMONEY"_s))), set);
        const QString kind = targeted ? L10n::text(u"定向"_s, u"定向"_s, u"Targeted"_s)
                                      : L10n::text(u"自领"_s, u"自領"_s, u"Self-claim"_s);
        const QString spokenRange = rangeOf(c, true);
        // The card is read out as one sentence, which also carries the kind and the state
        // together, where the chip has room for only one of them.
        setAccessibleName(
            L10n::text(u"优惠券，金额"_s + a + u"，使用门槛"_s + l + u"，类型"_s + kind + u"，状态"_s + stateText(c)
                           + u"，"_s + spokenRange + u"，"_s + shownRules + u"，"_s + countsOf(c),
                       u"優惠券，金額"_s + a + u"，使用門檻"_s + l + u"，類型"_s + kind + u"，狀態"_s + stateText(c)
                           + u"，"_s + spokenRange + u"，"_s + shownRules + u"，"_s + countsOf(c),
                       u"Coupon, amount "_s + a + u", minimum spend "_s + l + u", type "_s + kind + u", status "_s
                           + stateText(c) + u", "_s + spokenRange + u", "_s + shownRules + u", "_s + countsOf(c)));
    }
    // The face above the texts below 300 wide or beyond a text scale of 1.4.
    bool stacked() const { return box_->direction() == QBoxLayout::TopToBottom; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        SectionCard::resizeEvent(event);
        // At a width of 299 the card stacks; at 300 it stays side by side up to and including a
        // text scale of 1.4. The scale is read on a resize only.
        const bool stack = event->size().width() < 300 || UiText::scale() > 1.4;
        const auto direction = stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        // The layout is touched only when the direction really changes, so ordinary resizes do not
        // trigger another layout pass.
        if (box_->direction() != direction) {
            box_->setDirection(direction);
            // The alignment has to follow the direction: the face keeps to the top beside the
            // texts, and to the left edge above them.
            box_->setAlignment(face_, stack ? Qt::AlignLeft : Qt::AlignTop);
        }
    }

private:
    CouponFace* face_ = nullptr;
    QBoxLayout* box_ = nullptr;
};

// A recipient's coupon code and its used chip: side by side, or the chip under the code at the
// end when the cell is narrow (below 300, or below 600 beyond a text scale of 1.4).
class RecipientTitleLine : public QWidget
{
public:
    // Starts side by side. With adaptive false, resizeEvent() never rearranges it, which is how
    // the classic look keeps one line at any width.
    RecipientTitleLine(QWidget* title, QWidget* chip, bool adaptive) : title_(title), chip_(chip), adaptive_(adaptive)
    {
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        grid_->setColumnStretch(0, 1);
        place(false);
    }
    // A width of 299 stacks at any scale. At a scale of 1.5, 599 stacks and 600 does not; at 1.4,
    // 300 stays on one line.
    static bool stacks(int width, double textScale) { return width < 300 || (textScale > 1.4 && width < 600); }
    bool stacked() const { return stacked_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (adaptive_)
            place(stacks(event->size().width(), UiText::scale()));
    }

private:
    void place(bool stack)
    {
        // The count is tested because the first call asks for false while stacked_ is already
        // false; without it the widgets would never enter the grid.
        if (grid_->count() > 0 && stack == stacked_)
            return;
        stacked_ = stack;
        // Both are taken out before being placed anew, so the chip leaves its old cell empty. On
        // the first call there is nothing to remove.
        grid_->removeWidget(title_);
        grid_->removeWidget(chip_);
        grid_->addWidget(title_, 0, 0);
        if (stack)
            grid_->addWidget(chip_, 1, 0, Qt::AlignRight);
        else
            grid_->addWidget(chip_, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    QWidget* title_;
    QWidget* chip_;
    bool adaptive_;
    bool stacked_ = false;
    QGridLayout* grid_ = nullptr;
};

// The modern action bar: an outlined button in the error colour to stop, a filled one to resume,
// across the bar below 840, at its end from there.
class CouponStateBar : public QFrame
{
public:
    CouponStateBar(bool stop, std::function<void()> onPressed)
    {
        setObjectName(u"coupon-info-state-bar"_s);
        const QString label = stop ? L10n::text(u"停止发行"_s, u"停止發行"_s, u"Stop issuing"_s)
                                   : L10n::text(u"恢复发行"_s, u"恢復發行"_s, u"Resume issuing"_s);
        // The looks are given functions of a widget, not fixed colours, so the colour comes from
        // the theme in force when they are called.
        const auto error = [](const QWidget* w) { return AppTheme::of(w).scheme.error; };
        const auto primary = [](const QWidget* w) { return AppTheme::of(w).scheme.primary; };
        button_ = new PaintedButton(
            label, stop ? PaintedButton::outlinedLook(error, error) : PaintedButton::filledLook(primary), this);
        button_->setObjectName(u"coupon-info-state-action"_s);
        connect(button_, &QPushButton::clicked, this, [onPressed] { onPressed(); });
        // Leaves exactly 48 for the button between the margins of 16 used in resizeEvent(): 80 -
        // 16 - 16 = 48.
        setFixedHeight(80);
    }
    QPushButton* button() const { return button_; }
    static constexpr int kWideWidth = 840;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        const QRect content = rect().adjusted(16, 16, -16, -16);
        // Below 840 the button fills the content: a bar 400 wide gives 368. From 840 it takes its
        // hinted width, though at least 120.
        const int w = width() < kWideWidth ? content.width() : std::max(120, button_->sizeHint().width());
        const int h = std::max(48, button_->sizeHint().height());
        // QRect::right() is the last pixel inside, hence the + 1. In a bar 1000 wide
        // content.right() is 983, so a button of 120 starts at 864 and ends 16 short of the edge.
        // A button taller than the content is centred over it: a height of 60 in 48 starts at 10
        // instead of 16.
        button_->setGeometry(content.right() + 1 - w, content.top() + (content.height() - h) / 2, w, h);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The theme is asked at each paint, so a repaint after a theme change picks up the new
        // surface colour.
        p.fillRect(rect(), AppTheme::of(this).scheme.surface);
    }

private:
    PaintedButton* button_ = nullptr;
};

} // namespace

// The parameter has been moved from, so the body must read coupon_ and not coupon.
CouponInfoPage::CouponInfoPage(CouponModel coupon, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), coupon_(std::move(coupon))
{
    setObjectName(u"CouponInfoPage"_s);
    // Set before setupContent(), which builds an action bar only for an action other than none;
    // submit() reads it again to pick the request.
    action_ = MarketingA::couponInfoAction(coupon_);
    // Captured by value in the loader, which therefore does not need the page. A missing
    // identifier gives an empty page of results without a request.
    const std::optional<QString> billId = AccountExpense::rawStr(coupon_, u"BILLID"_s);
    list_ = new PagedListController<CouponVipModel>(
        [billId](int page) -> QCoro::Task<PageResult<CouponVipModel>> {
            // Without an identifier there is no coupon to ask about.
            if (!billId)
                co_return PageResult<CouponVipModel>{};
            co_return co_await MarketingRequests::couponVips(page, *billId);
        },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

CouponInfoPage::~CouponInfoPage()
{
    // Ends the list's work here, before the base destructor deletes it as a child of the page.
    list_->dispose();
}

void CouponInfoPage::setupContent()
{
    // Decided once and before anything is built, since cell() and the branches below all depend on
    // it.
    classic_ = UiStyleProbe::isClassic(this);
    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* card = nullptr;
    if (classic_) {
        card = CouponCard::coupon(coupon_, QMargins());
        card->setObjectName(u"coupon-info-summary"_s);
    } else {
        card = new CouponSummaryCard(coupon_);
    }
    // The coupon folds away as the recipients scroll, under the header that stays.
    summary_ = card;
    fold_ = new QWidget;
    fold_->setObjectName(u"coupon-info-fold"_s);
    // The card is a plain child, in no layout, so that setFold() can move it above the top edge of
    // fold_, which then clips it.
    card->setParent(fold_);
    // With no layout in fold_, the filter has to refit height and card whenever the width or the
    // card's size hint changes.
    fold_->installEventFilter(this);
    column->addWidget(fold_);
    // The header stays above the scrolling recipients.
    auto* header = UiText::label(L10n::text(u"领取人"_s, u"領取人"_s, u"Recipients"_s), UiText::kTitle,
                                 u"coupon-info-recipients-header"_s);
    header->setWordWrap(true);
    header->setMinimumHeight(48);
    header->setContentsMargins(PageLayout::inset(Gap::card, Gap::item, header));
    column->addWidget(header);

    auto* empty = new EmptyView(L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s));
    PagedListView* view = nullptr;
    if (classic_) {
        view = new PagedListView(
            list_, [this](int index) { return index < 0 ? nullptr : cell(index); }, empty);
        view->setObjectName(u"coupon-info-recipients"_s);
    } else {
        // The modern list scrolls over rows of one or two recipients, so the view's builder gets a
        // row number, and rowWidget() asks cell() for the recipients in it.
        rows_ = new PagedGridRows(list_, this);
        view = new PagedListView(
            rows_,
            [this](int row) {
                return rows_->rowWidget(
                    row, [this](int index) { return cell(index); }, 0);
            },
            empty);
        view->setObjectName(u"coupon-info-recipients-grid"_s);
        view->installEventFilter(this);
        // Set in the modern look only, which confines the column change in eventFilter() to it;
        // recipientsView_ below is set in both.
        recipients_ = view;
    }
    empty->hide();
    empty->setParent(view);
    // A scroll area gets its wheel events through the viewport, so a filter on the view itself
    // would not see them in time to fold the summary.
    view->viewport()->installEventFilter(this);
    recipientsView_ = view;
    bindPagedListRefresh(this, list_);

    const double maxWidth = classic_ ? AppTheme::of(this).components.bodyWidth : 1040;
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(new PageBody(top, maxWidth));
    bodyColumn->addWidget(new PageBody(view, maxWidth), 1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"优惠卡券详情"_s, u"優惠卡券詳情"_s, u"Coupon details"_s);
    o.body = body;
    // With no action there is no bar, and both bar_ and stateButton_ stay null. Otherwise exactly
    // one of them is set, according to the look.
    if (action_ != CouponInfoAction::none) {
        const bool stop = action_ == CouponInfoAction::stop;
        if (classic_) {
            bar_ = BottomButtonBar::single(
                stop ? L10n::text(u"停止发行"_s, u"停止發行"_s, u"Stop issuing"_s)
                     : L10n::text(u"恢复发行"_s, u"恢復發行"_s, u"Resume issuing"_s),
                [this] { return submit(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
            bar_->setObjectName(u"coupon-info-state-action"_s);
            o.bottomBar = bar_;
        } else {
            QPointer<CouponInfoPage> self = this;
            auto* stateBar =
                new CouponStateBar(stop, [self] { FormSubmit::start(self.data(), &CouponInfoPage::submit); });
            stateButton_ = stateBar->button();
            o.bottomBar = stateBar;
        }
    }
    NavScaffold::mount(this, o);
}

// The card's texts wrap, so its height depends on the width. Before the first layout, when the
// width may be 0, the size hint stands in.
int CouponInfoPage::summaryHeight() const
{
    const int w = fold_->width();
    return summary_->hasHeightForWidth() && w > 0 ? summary_->heightForWidth(w) : summary_->sizeHint().height();
}

// The offset is the part of the summary hidden at the top, kept between 0 and its full height.
// With a height of 200, an offset of 50 leaves 150 visible and puts the card at -50; an offset of
// 250 is cut to 200 and hides it all. Calling it with the current offset refits the card to a new
// size.
void CouponInfoPage::setFold(int offset)
{
    const int h = summaryHeight();
    // Stored before the height changes, because the resize that follows comes back here through
    // eventFilter() with this value.
    foldOffset_ = std::clamp(offset, 0, h);
    fold_->setFixedHeight(h - foldOffset_);
    summary_->setGeometry(0, -foldOffset_, fold_->width(), h);
}

// Returns whether the wheel movement was used up by the fold. Going down, the summary folds before
// the list scrolls; going up, it unfolds only after the list has reached its top.
bool CouponInfoPage::foldByWheel(QWheelEvent* wheel)
{
    const QPoint pixels = wheel->pixelDelta();
    // Qt reports movement towards the user as negative, so the sign is turned to make down
    // positive. Pixel deltas are taken as they are; otherwise a usual wheel step of -120 becomes
    // 60. With a summary of 200, four such steps fold it (60, 120, 180, then 240 cut to 200) and
    // the fifth goes to the list.
    const int down = pixels.isNull() ? -wheel->angleDelta().y() / 2 : -pixels.y();
    const bool atTop = recipientsView_ && recipientsView_->verticalScrollBar()->value() == 0;
    if ((down > 0 && foldOffset_ < summaryHeight()) || (down < 0 && atTop && foldOffset_ > 0)) {
        setFold(foldOffset_ + down);
        return true;
    }
    return false;
}

bool CouponInfoPage::eventFilter(QObject* watched, QEvent* event)
{
    // Does not end the event: fold_ still gets it after the refit. A LayoutRequest arrives here
    // when the card's size hint changes.
    if (watched == fold_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        setFold(foldOffset_);
    // Returning true keeps the event from the viewport, so one wheel step never both folds the
    // summary and scrolls the list. The null test is needed because fold_ is filtered before the
    // view exists.
    if (recipientsView_ && watched == recipientsView_->viewport() && event->type() == QEvent::Wheel
        && foldByWheel(static_cast<QWheelEvent*>(event)))
        return true;
    // Two recipients a row from a content width of 840 at a text scale up to 1.4.
    if (watched == recipients_ && event->type() == QEvent::Resize && rows_)
        rows_->setColumns(recipientColumns(recipients_->width(), UiText::scale()));
    return AppPage::eventFilter(watched, event);
}

int CouponInfoPage::recipientColumns(double contentWidth, double textScale)
{
    // Both conditions must hold: 840 at a scale of 1.4 gives two columns, while 839 at that scale,
    // or 840 at 1.5, gives one.
    return contentWidth >= 840 && textScale <= 1.4 ? 2 : 1;
}

// Builds the card of one recipient for either look; the index must lie within the loaded items.
// The model is copied, so the card holds no reference into the list.
QWidget* CouponInfoPage::cell(int index)
{
    const CouponVipModel vip = list_->items.at(index);
    auto* box = new SectionCard({});
    box->setObjectName(u"coupon-info-recipient-card-"_s + QString::number(index));
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(PageLayout::inset(Gap::card, Gap::card, inner));
    auto* first = new QHBoxLayout;
    first->addWidget(UiText::label(L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(vip.raw(u"RN"_s)),
                                   UiText::kMuted, u"couponVip.row"_s));
    first->addStretch(1);
    // A missing time leaves the label without a value, as the formatter is not called for null.
    const Json when = vip.WRITETIME();
    first->addWidget(UiText::label(L10n::text(u"领取时间 "_s, u"領取時間 "_s, u"Received "_s)
                                       + (when.isNull() ? QString() : Fmt::longToDateTimeStr(when)),
                                   UiText::kMuted, u"couponVip.time"_s));
    column->addLayout(first);
    auto* code = UiText::label(L10n::text(u"优惠券 "_s, u"優惠券 "_s, u"Coupon "_s) + vip.COUPONCODE(), UiText::kTitle,
                               u"couponVip.code"_s);
    auto* state = new MarketingChip(vip.ISUSE() ? L10n::text(u"已使用"_s, u"已使用"_s, u"Used"_s)
                                                : L10n::text(u"未使用"_s, u"未使用"_s, u"Unused"_s),
                                    vip.ISUSE() ? MarketingChip::Tone::muted : MarketingChip::Tone::secondary);
    state->setObjectName(u"couponVip.state"_s);
    // Only the modern look lets the chip drop below the code.
    auto* second = new RecipientTitleLine(code, state, !classic_);
    second->setObjectName(u"couponVip.title"_s);
    column->addWidget(second);
    // A missing number is passed on as no value, which keeps it distinct from one that is present
    // but empty.
    const std::optional<QString> mobile =
        vip.has(u"MOBILENO"_s) ? std::optional<QString>(vip.MOBILENO()) : std::nullopt;
    auto* line = new CouponVipLine(vip.IMAGEURL(), vip.VIPNAME(), vip.VIPCODE(), mobile, false);
    line->setAccessibleName(L10n::text(u"会员"_s + vip.VIPNAME() + u"，会员编号"_s + vip.VIPCODE(),
                                       u"會員"_s + vip.VIPNAME() + u"，會員編號"_s + vip.VIPCODE(),
                                       u"Member "_s + vip.VIPNAME() + u", member number "_s + vip.VIPCODE()));
    column->addWidget(line);
    box->addChild(inner);
    return box;
}

void CouponInfoPage::viewWillAppear()
{
    // Refreshes the recipients only; the summary keeps showing the coupon the page was opened
    // with.
    list_->reload();
}

// Works for either look, since the button that was not built is null. busy_ also blocks submit()
// itself, not just the button.
void CouponInfoPage::setBusy(bool busy)
{
    busy_ = busy;
    if (bar_)
        bar_->setButtonEnabled(0, !busy);
    if (stateButton_)
        stateButton_->setEnabled(!busy);
}

// Stops or resumes the issue, depending on action_. It returns without a request when a write is
// running, when there is no action, or when the coupon has no identifier.
QCoro::Task<void> CouponInfoPage::submit()
{
    if (busy_ || action_ == CouponInfoAction::none)
        co_return;
    const bool stop = action_ == CouponInfoAction::stop;
    const std::optional<QString> billId = AccountExpense::rawStr(coupon_, u"BILLID"_s);
    if (!billId)
        co_return;
    // The page can be closed while the write is awaited, so the failure branch tests this pointer
    // before it shows a message.
    QPointer<CouponInfoPage> self = this;
    RecordWrite::Request write{
        .code = stop ? MarketingRequests::kStopCouponCode : MarketingRequests::kResumeCouponCode,
        .params = MarketingRequests::couponBillParams(*billId),
        .busy = [this](bool on) { setBusy(on); },
        .errorBar = true,
        .doneText = stop ? L10n::text(u"停止发行成功"_s, u"停止發行成功"_s, u"Coupon issue stopped successfully"_s)
                         : L10n::text(u"恢复发行成功"_s, u"恢復發行成功"_s, u"Coupon issue resumed successfully"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        if (self)
            Hud::message(
                errorText(std::current_exception(), L10n::text(u"操作失败"_s, u"操作失敗"_s, u"Operation failed"_s)));
    }
}
