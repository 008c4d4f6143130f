/*
 * Builds and shows the four modal dialogs that set commission rules: goods with one percentage or
 * fixed value, services with a table of processes, each for a single item or in bulk. A show
 * function constructs the dialog, pushes it as a route and waits for the route's result. While it
 * is open, the radios and the add button write their changes into the shared session. Confirm has
 * the subclass turn session and fields into a JSON rule list, passes that to the caller's submit
 * callback and closes the dialog only when the callback reports success. Each subclass calls
 * compose as the last step of its constructor, since heading, scroll area and action bar are
 * created there.
 */
#include "features/commission/commission_dialogs.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/fmt.h"
#include "features/commission/commission_calc.h"
#include "features/commission/commission_dialog_parts.h"
#include "features/commission/commission_process_table.h"
#include "features/commission/commission_requests.h"
#include "shared/sale/pos_retail_calc.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// From this width an item header puts the picture beside its text, and a type row goes on one line.
constexpr int kWideRow = 480;

// Goes into the rule item that is submitted, not onto the screen, so it stays the same in every
// display language.
const QString kGoodsRuleName = u"商品消费"_s;

QString productCommissionTitle()
{
    return L10n::text(u"商品消费提成"_s, u"商品消費抽成"_s, u"Product sales commission"_s);
}

QString serviceCommissionTitle()
{
    return L10n::text(u"服务消费提成"_s, u"服務消費抽成"_s, u"Service commission"_s);
}

QString cancelLabel()
{
    return L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s);
}

// A row that lays itself out again for its width: one line from 480 wide, else stacked.
class WidthArrangedRow : public QWidget
{
protected:
    // Called for each resize and once from the constructors below. An override must set the
    // complete arrangement for the width it gets, because it may be called repeatedly on the same
    // side of the limit or jump across it.
    virtual void arrange(int width) = 0;
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange(event->size().width());
    }
};

// The picture of an item and its text beside it from 480 wide, else above it.
class ItemHeader : public WidthArrangedRow
{
public:
    // Adding both widgets to the box makes them children of this row, so they are deleted with it.
    ItemHeader(QWidget* image, QWidget* text) : image_(image), text_(text)
    {
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(PageLayout::marginsOf(Inset::page));
        box_->addWidget(image_, 0, Qt::AlignTop | Qt::AlignLeft);
        box_->addWidget(text_, 1);
        // No resize event has arrived yet, so the row starts in its wide form and the first real
        // width corrects it.
        arrange(kWideRow);
    }

private:
    void arrange(int width) override
    {
        // The limit itself counts as wide: 480 puts the picture beside the text, 479 puts it
        // above.
        const bool wide = width >= kWideRow;
        box_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        box_->setSpacing(PageLayout::spacingOf(wide ? Gap::section : Gap::card));
    }
    QWidget* image_;
    QWidget* text_;
    QBoxLayout* box_;
};

// One calculation type: its radio, its value field with the unit, and what the value means.
class CalcTypeRow : public WidthArrangedRow
{
public:
    // The value becomes the radio's id in the group. calcTypeRows writes that id to the session as
    // the calculation type, so it must agree with the meaning goodsConfigArr gives it: 0 for the
    // percentage, otherwise the fixed amount.
    CalcTypeRow(int value, const QString& label, const QString& unit, AppTextField* field, QButtonGroup* group)
        : field_(field)
    {
        radio_ = new QRadioButton(label);
        // The field must already have its object name here. For example, "batchGoods.fixed" gives
        // the radio "batchGoods.fixed.radio".
        radio_->setObjectName(field->objectName() + u".radio"_s);
        group->addButton(radio_, value);
        unit_ = new QLabel(unit);
        tail_ = new QLabel(CommissionDialogParts::employeeCommissionText());
        tail_->setWordWrap(true);
        field_->setMinimumWidth(80);
        outer_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        outer_->setContentsMargins(PageLayout::inset(Gap::none, Gap::item));
        outer_->setSpacing(PageLayout::spacingOf(Gap::item));
        inner_ = new QHBoxLayout;
        inner_->setSpacing(PageLayout::spacingOf(Gap::item));
        inner_->addWidget(field_, 1);
        inner_->addWidget(unit_);
        inner_->addWidget(tail_, 1);
        outer_->addWidget(radio_, 2);
        // The field, unit and explanation form their own horizontal line, so when the outer box
        // turns vertical they stay together under the radio.
        outer_->addLayout(inner_, 1);
        arrange(kWideRow);
    }

private:
    void arrange(int width) override
    {
        const bool oneLine = width >= kWideRow;
        outer_->setDirection(oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        if (oneLine)
            field_->setFixedWidth(160);
        else {
            // setFixedWidth has set both the minimum and the maximum to 160. Both must be released
            // again here, or the field would stay 160 wide after the row has become narrow.
            field_->setMinimumWidth(80);
            field_->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        // On one line the spare room goes to the explanation alone, as the field is fixed.
        // Stacked, the two share it with equal stretch.
        inner_->setStretchFactor(field_, oneLine ? 0 : 1);
    }
    AppTextField* field_;
    QRadioButton* radio_;
    QLabel* unit_;
    QLabel* tail_;
    QBoxLayout* outer_;
    QHBoxLayout* inner_;
};

// The two type rows of the goods dialogs over the holder's one choice.
QWidget* calcTypeRows(QWidget* owner, const CommissionSessionPtr& session, AppTextField* percent, AppTextField* fixed)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(PageLayout::inset(Gap::section, Gap::none));
    column->setSpacing(0);
    // The button group is no widget and no layout takes it over, so the owning dialog is its
    // parent. It makes the two radios exclusive although they sit in different rows.
    auto* group = new QButtonGroup(owner);
    auto* first = new CalcTypeRow(0, CommissionDialogParts::customerPayLabel(), u"%"_s, percent, group);
    first->setObjectName(percent->objectName() + u".row"_s);
    auto* second =
        new CalcTypeRow(1, CommissionDialogParts::fixedPayLabel(), CommissionDialogParts::yuanUnit(), fixed, group);
    second->setObjectName(fixed->objectName() + u".row"_s);
    column->addWidget(first);
    column->addWidget(second);
    // Every type other than 0 checks the fixed row, the same split that goodsConfigArr makes. The
    // handler is connected only afterwards, so this first check does not write to the session.
    if (QAbstractButton* b = group->button(session->calcType == 0 ? 0 : 1))
        b->setChecked(true);
    // Changing the choice reports two toggles, one for the radio that goes off and one for the
    // radio that comes on. Only the second carries the new type.
    QObject::connect(group, &QButtonGroup::idToggled, owner, [session](int id, bool on) {
        if (on)
            session->calcType = id;
    });
    // Puts the fixed value's editor directly after the percentage editor in the tab chain.
    QWidget::setTabOrder(percent->editor(), fixed->editor());
    return box;
}

// The order of the labels carries meaning: the bulk dialogs keep the number reported by onChanged
// as their scope and hand it to the submit callback. Reordering the labels would change what a
// submitted number stands for.
QWidget* applySegment(int value, std::function<void(int)> onChanged)
{
    auto* segment =
        new SegmentedControl({.labels = {L10n::text(u"应用到未配置"_s, u"套用至尚未設定"_s, u"Apply to unconfigured"_s),
                                         L10n::text(u"应用到已配置"_s, u"套用至已設定"_s, u"Apply to configured"_s),
                                         L10n::text(u"应用到所有"_s, u"套用至全部"_s, u"Apply to all"_s)},
                              .selected = value,
                              .onSelected = std::move(onChanged)});
    segment->setObjectName(u"commission.scope"_s);
    return segment;
}

QColor tonalFill(const QWidget* w)
{
    return AppTheme::of(w).scheme.secondaryContainer;
}

// The caller's function is moved into the click handler, and the button is the handler's context,
// so the connection ends when the button is deleted.
PaintedButton* addProcessButton(std::function<void()> onPressed)
{
    auto* b = new PaintedButton(u"+  "_s + L10n::text(u"添加工序"_s, u"新增工序"_s, u"Add process"_s),
                                PaintedButton::filledLook(tonalFill));
    b->setObjectName(u"process.add"_s);
    // The width is measured from the translated text, so no language gets cut off. A text 90 wide
    // gives a minimum of 138 by 48.
    b->setMinimumSize(b->fontMetrics().horizontalAdvance(b->text()) + 48, CommissionDialogParts::kTouch);
    QObject::connect(b, &QPushButton::clicked, b, [onPressed = std::move(onPressed)] { onPressed(); });
    return b;
}

} // namespace

namespace {

// The frame of every commission dialog: the title, a body that scrolls and gives up height
// first, and the action bar; confirm runs the shared save steps.
class CommissionDialog : public QFrame
{
public:
    CommissionDialog(const QString& name, bool fullScreen) : fullScreen_(fullScreen)
    {
        // showCommissionDialog also reads this name and gives it to the route.
        setObjectName(name);
        setFrameShape(QFrame::NoFrame);
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
    }

    // Asks for the full permitted width, and for the height the three parts need up to the limit.
    // In a window of 1280 by 800 the limit is 560: a heading of 60, a body of 300 plus 16 and
    // actions of 70 give 446, while a body of 700 gives 560 and scrolls. A full-screen dialog
    // takes its whole limit, whatever it holds.
    QSize sizeHint() const override
    {
        const QWidget* top = window();
        const QSize win = top ? top->size() : QSize(1280, 800);
        const CommissionDialogGeometry g = CommissionDialogGeometry::forWindow(win, QMargins(), fullScreen_);
        // The body scrolls, so its own hint says little: ask what its content needs at this width.
        const int w = g.maxWidth;
        // A part that does not exist counts as 0, so the hint also works before compose has run.
        // Wrapped text gets taller as it gets narrower, so such parts are asked for their height
        // at the dialog's width.
        auto need = [w](const QWidget* part) {
            return !part ? 0 : part->hasHeightForWidth() ? part->heightForWidth(w) : part->sizeHint().height();
        };
        const int content = need(heading_) + (scroll_ ? need(scroll_->widget()) + 16 : 0) + need(actions_);
        const int h = fullScreen_ ? g.maxHeight : std::min(g.maxHeight, content);
        return QSize(g.maxWidth, std::max(h, 0));
    }
    // QWidget would otherwise answer from its layout, where wrapping labels make the height depend
    // on the width. A parent layout would then use that height and pass over the limits worked out
    // in sizeHint.
    bool hasHeightForWidth() const override { return false; }

protected:
    // Builds the rule list, or none after its toast.
    virtual std::optional<JsonList> buildRules() = 0;
    // Receives a list that buildRules has accepted. True closes the dialog; false leaves it open
    // with the input kept, so the user can try again.
    virtual QCoro::Task<bool> submit(JsonList rules) = 0;

    // To be called once, with a finished body, since a second call would add another set of parts.
    // Only the scroll area gets a stretch factor, so in a low window the heading and the action
    // bar stay visible.
    void compose(const QString& title, QWidget* body, const QString& confirmLabel)
    {
        heading_ =
            UiText::label(title, UiText::Role{&TextTheme::titleLarge, UiText::Ink::normal}, {}, {.wrap = true}, this);
        heading_->setObjectName(u"commission.title"_s);
        heading_->setContentsMargins(PageLayout::inset(Gap::loose, Gap::loose, Gap::loose, Gap::item));
        column_->addWidget(heading_);
        if (body) {
            scroll_ = new QScrollArea;
            scroll_->setObjectName(u"commission.body"_s);
            scroll_->setFrameShape(QFrame::NoFrame);
            // The body follows the width of the viewport, so its rows receive resize events and
            // rearrange themselves. This matters because the horizontal scroll bar is off and
            // anything wider could not be reached.
            scroll_->setWidgetResizable(true);
            scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll_->viewport()->setAutoFillBackground(false);
            scroll_->setWidget(body);
            column_->addWidget(scroll_, 1);
        }
        // The actions are coroutines held by the action bar, and one may run when the dialog is
        // already gone. They therefore check a guarded pointer instead of using a bare this.
        QPointer<CommissionDialog> self = this;
        actions_ = new AdaptiveActions(ActionSpec{.label = confirmLabel,
                                                  .action = [self]() -> QCoro::Task<void> {
                                                      if (self)
                                                          co_await self->confirm();
                                                  },
                                                  .prominent = true},
                                       {ActionSpec{.label = cancelLabel(), .action = [self]() -> QCoro::Task<void> {
                                                       if (self)
                                                           AppNavigator::pop(self);
                                                       co_return;
                                                   }}});
        if (QPushButton* b = actions_->primaryButton())
            b->setObjectName(u"commission.confirm"_s);
        if (!actions_->secondaryButtons().isEmpty())
            actions_->secondaryButtons().first()->setObjectName(u"commission.cancel"_s);
        column_->addWidget(actions_);
    }

    // Runs one save from validation to closing. Without a list it simply stops, as buildRules has
    // already shown its toast. An empty list is still a list and is submitted.
    QCoro::Task<void> confirm()
    {
        // Stops a second press while a save is pending. In the classic style the button stays
        // enabled during the save, so there this flag alone prevents a double submit.
        if (saving_)
            co_return;
        const std::optional<JsonList> rules = buildRules();
        if (!rules)
            co_return;
        // Read once and used for both locking and unlocking, so a style change during the save
        // cannot leave the button disabled.
        const bool classic = UiStyleProbe::isClassic(this);
        setSaving(true, classic);
        // The dialog can be closed and destroyed while the submit is awaited. After the await,
        // members may be used only once this pointer has been checked.
        QPointer<CommissionDialog> self = this;
        bool ok = false;
        try {
            QCoro::Task<bool> saving = submit(*rules);
            ok = co_await std::move(saving);
        } catch (...) {
            // Unlocks before the exception travels on. Otherwise saving_ would stay true and each
            // later confirm would return at once.
            if (self)
                self->setSaving(false, classic);
            throw;
        }
        // The save has finished but its dialog is gone, so there is nothing left to unlock or
        // close.
        if (!self)
            co_return;
        setSaving(false, classic);
        if (ok)
            AppNavigator::pop(this);
    }

    QScrollArea* scroll_ = nullptr;

private:
    // The flag is set in each style; the button's enabled state is changed only outside the
    // classic one.
    void setSaving(bool on, bool classic)
    {
        saving_ = on;
        if (!classic && actions_ && actions_->primaryButton())
            actions_->primaryButton()->setEnabled(!on);
    }

    bool fullScreen_;
    bool saving_ = false;
    QVBoxLayout* column_;
    QLabel* heading_ = nullptr;
    AdaptiveActions* actions_ = nullptr;
};

// The flags and the extra widget fit one header to two dialogs. The goods dialog shows the name
// and both prices. The service dialog already has the name as its title, so it shows only the
// retail price and passes its add button as extra.
QWidget* itemHeader(const GoodsModel& goods, QWidget* context, bool withName, bool withPurchase, QWidget* extra)
{
    auto* card = new SectionCard({});
    card->setObjectName(u"commission.header"_s);
    auto* text = new QWidget;
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::item));
    if (withName) {
        QLabel* name = UiText::label(goods.str(u"NAME"_s), UiText::Role{&TextTheme::titleSmall, UiText::Ink::normal},
                                     {}, {.wrap = true}, context);
        name->setObjectName(u"commission.name"_s);
        column->addWidget(name);
    }
    QLabel* price = UiText::label(L10n::text(u"商品售价："_s, u"商品售價："_s, u"Retail price: "_s)
                                      + GoodsCommissionCalc::price(goods.raw(u"PRICE"_s)),
                                  AppTheme::of(context), AppTheme::of(context).textTheme.bodyMedium,
                                  CommissionDialogParts::moneyRed(context), {}, {.wrap = true});
    price->setObjectName(u"commission.price"_s);
    column->addWidget(price);
    if (withPurchase) {
        QLabel* pur = UiText::label(L10n::text(u"商品进价："_s, u"商品進價："_s, u"Purchase price: "_s)
                                        + GoodsCommissionCalc::price(goods.raw(u"PURPRICE"_s)),
                                    AppTheme::of(context), AppTheme::of(context).textTheme.bodyMedium,
                                    CommissionDialogParts::moneyRed(context), {}, {.wrap = true});
        pur->setObjectName(u"commission.purPrice"_s);
        column->addWidget(pur);
    }
    if (extra)
        column->addWidget(extra, 0, Qt::AlignLeft);
    // Takes up the spare height, so the lines stay at the top when the picture is taller than the
    // text.
    column->addStretch(1);
    QWidget* image = ReportImage::goods(goods.ID(), {}, goods.GOODSMODE() != 0, 72, 12);
    card->addChild(new ItemHeader(image, text));
    return card;
}

class GoodsCommissionDialog : public CommissionDialog
{
public:
    // Shares the session with the caller: choosing a radio changes its calcType at once, even if
    // the dialog is cancelled afterwards. The typed values stay in the fields until confirm.
    GoodsCommissionDialog(CommissionSessionPtr session, const GoodsModel& goods, bool isConfig,
                          SingleCommissionSubmit onSubmit)
        : CommissionDialog(u"GoodsCommissionDialog"_s, false), session_(std::move(session)),
          onSubmit_(std::move(onSubmit))
    {
        percent_ =
            CommissionDialogParts::valueField(L10n::text(u"请输入比例"_s, u"請輸入比例"_s, u"Enter a rate"_s),
                                              CommissionDialogParts::customerPayLabel(), u"goodsCommission.percent"_s);
        fixed_ = CommissionDialogParts::valueField(L10n::text(u"请输入提成"_s, u"請輸入抽成"_s, u"Enter commission"_s),
                                                   CommissionDialogParts::fixedPayLabel(), u"goodsCommission.fixed"_s);
        const QList<GoodsCommissionModel> rules = session_->ruleList();
        // Only the first existing rule is shown, and its type must reach the session before
        // calcTypeRows runs, which checks a radio from it. A rule with type 1 and value 5 checks
        // the fixed row and fills the fixed field; the percentage field stays empty. Without a
        // rule the session's type is kept.
        if (isConfig && !rules.isEmpty()) {
            const GoodsCommissionModel& first = rules.first();
            session_->calcType = int(first.CALCTYPE());
            (first.CALCTYPE() != 0 ? fixed_ : percent_)->setText(CommissionRateCalc::rateText(first.CALCVALUE()));
        }
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(PageLayout::inset(Gap::loose, Gap::item));
        column->setSpacing(PageLayout::spacingOf(Gap::section));
        column->addWidget(itemHeader(goods, this, true, true, nullptr));
        auto* card = new SectionCard({});
        card->addChild(calcTypeRows(this, session_, percent_, fixed_));
        column->addWidget(card);
        compose(productCommissionTitle(), body, L10n::text(u"确认"_s, u"確認"_s, u"Confirm"_s));
    }

protected:
    // The type comes from the session because the radios write it there as they are switched.
    std::optional<JsonList> buildRules() override
    {
        return goodsConfigArr(session_->calcType, percent_->text(), fixed_->text());
    }
    QCoro::Task<bool> submit(JsonList rules) override { return onSubmit_(std::move(rules)); }

private:
    CommissionSessionPtr session_;
    SingleCommissionSubmit onSubmit_;
    AppTextField* percent_;
    AppTextField* fixed_;
};

class BatchGoodsDialog : public CommissionDialog
{
public:
    // Opens with both fields empty, but with the calculation type the session already holds. The
    // scope starts at 0, the first segment.
    BatchGoodsDialog(CommissionSessionPtr session, BatchCommissionSubmit onSubmit)
        : CommissionDialog(u"BatchGoodsDialog"_s, false), session_(std::move(session)), onSubmit_(std::move(onSubmit))
    {
        percent_ =
            CommissionDialogParts::valueField(L10n::text(u"请输入比例"_s, u"請輸入比例"_s, u"Enter a rate"_s),
                                              CommissionDialogParts::customerPayLabel(), u"batchGoods.percent"_s);
        fixed_ = CommissionDialogParts::valueField(L10n::text(u"请输入提成"_s, u"請輸入抽成"_s, u"Enter commission"_s),
                                                   CommissionDialogParts::fixedPayLabel(), u"batchGoods.fixed"_s);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(PageLayout::inset(Gap::loose, Gap::item));
        column->setSpacing(0);
        auto* card = new SectionCard({.title = productCommissionTitle()});
        auto* inner = new QWidget;
        auto* innerColumn = new QVBoxLayout(inner);
        innerColumn->setContentsMargins(PageLayout::inset(Gap::none, Gap::none, Gap::none, Gap::section));
        innerColumn->setSpacing(PageLayout::spacingOf(Gap::item));
        innerColumn->addWidget(calcTypeRows(this, session_, percent_, fixed_));
        // The segment belongs to the dialog's own body, so the captured this exists whenever a
        // choice is reported.
        QWidget* segment = applySegment(scope_, [this](int v) { scope_ = v; });
        innerColumn->addWidget(segment);
        innerColumn->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, Gap::section, Gap::section));
        card->addChild(inner);
        column->addWidget(card);
        compose(L10n::text(u"批量设置商品提成"_s, u"批次設定商品抽成"_s, u"Set product commissions in bulk"_s), body,
                L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s));
    }

protected:
    std::optional<JsonList> buildRules() override
    {
        return goodsConfigArr(session_->calcType, percent_->text(), fixed_->text());
    }
    // The scope is read at the moment of submitting, so the last segment chosen before confirm
    // counts.
    QCoro::Task<bool> submit(JsonList rules) override { return onSubmit_(scope_, std::move(rules)); }

private:
    CommissionSessionPtr session_;
    BatchCommissionSubmit onSubmit_;
    AppTextField* percent_;
    AppTextField* fixed_;
    int scope_ = 0;
};

class ServiceCommissionDialog : public CommissionDialog
{
public:
    // A configured item keeps the rules found in the session. Any other gets a list with one
    // starting process, which replaces what the session held. This has to happen before the table
    // is created, because the table is given the session and the editing flag.
    ServiceCommissionDialog(CommissionSessionPtr session, const GoodsModel& goods, bool isConfig,
                            SingleCommissionSubmit onSubmit)
        : CommissionDialog(u"ServiceCommissionDialog"_s, true), session_(std::move(session)),
          onSubmit_(std::move(onSubmit))
    {
        if (isConfig) {
            session_->editing = false;
            tableEditing_ = true;
        } else {
            session_->rules = QList<GoodsCommissionModel>{
                initialProcess(goods.raw(u"ID"_s), J::integer(goods.raw(u"GOODSMODE"_s)), goods.raw(u"UNITNAME"_s),
                               posF32(J::dbl(goods.raw(u"PRICE"_s))), posF32(J::dbl(goods.raw(u"PURPRICE"_s))))};
            // The two flags run opposite to each other: with a process row open for editing,
            // session->editing is true and tableEditing_ is false. The configured branch above
            // sets them the other way round.
            session_->editing = true;
            tableEditing_ = false;
        }
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(PageLayout::inset(Gap::loose, Gap::item));
        column->setSpacing(PageLayout::spacingOf(Gap::section));
        // The table does not exist yet at this point. The handler uses it only on a click, which
        // cannot come before the constructor has finished. If addProcess refuses, the table is
        // left as it is.
        PaintedButton* add = addProcessButton([this] {
            if (addProcess(*session_))
                setTableEditing(false);
        });
        column->addWidget(itemHeader(goods, this, false, false, add));
        auto* card = new SectionCard({.title = serviceCommissionTitle()});
        table_ = new ProcessTable(session_, tableEditing_, [this](bool on) { setTableEditing(on); });
        table_->setContentsMargins(PageLayout::inset(Gap::section, Gap::none));
        card->addChild(table_);
        column->addWidget(card);
        column->addStretch(1);
        compose(goods.str(u"NAME"_s), body, L10n::text(u"确认"_s, u"確認"_s, u"Confirm"_s));
    }

protected:
    std::optional<JsonList> buildRules() override { return processConfigArr(*session_); }
    QCoro::Task<bool> submit(JsonList rules) override { return onSubmit_(std::move(rules)); }

private:
    // Both the add button and the table's own callback come through here, which keeps the dialog's
    // flag and the table in step.
    void setTableEditing(bool on)
    {
        tableEditing_ = on;
        table_->setTableEditing(on);
    }
    CommissionSessionPtr session_;
    SingleCommissionSubmit onSubmit_;
    bool tableEditing_ = false;
    ProcessTable* table_ = nullptr;
};

class BatchServiceDialog : public CommissionDialog
{
public:
    // There is no single item to read from, so the goods mode is passed in separately and the
    // title is a fixed text instead of a name.
    BatchServiceDialog(CommissionSessionPtr session, bool isConfig, int goodsMode, BatchCommissionSubmit onSubmit)
        : CommissionDialog(u"BatchServiceDialog"_s, true), session_(std::move(session)), onSubmit_(std::move(onSubmit))
    {
        if (isConfig) {
            // Rows a closed single-item dialog left behind must not be written to every service.
            session_->rules = QList<GoodsCommissionModel>();
            session_->editing = false;
            tableEditing_ = true;
        } else {
            // The starting process belongs to no item: goods id and unit name are made from an
            // empty text and both prices are 0. Only the goods mode is filled in.
            session_->rules =
                QList<GoodsCommissionModel>{initialProcess(Json(QString()), goodsMode, Json(QString()), 0, 0)};
            session_->editing = true;
            tableEditing_ = false;
        }
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(PageLayout::inset(Gap::loose, Gap::item));
        column->setSpacing(PageLayout::spacingOf(Gap::section));
        auto* card = new SectionCard({.title = serviceCommissionTitle()});
        auto* scopeBox = new QWidget;
        auto* scopeColumn = new QVBoxLayout(scopeBox);
        scopeColumn->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, Gap::section, Gap::section));
        scopeColumn->addWidget(applySegment(scope_, [this](int v) { scope_ = v; }));
        card->addChild(scopeBox);
        column->addWidget(card);
        // Works as in the single-item dialog: the table switches only after a row was really
        // added, and a refusal has already shown its toast.
        column->addWidget(addProcessButton([this] {
                              if (addProcess(*session_))
                                  setTableEditing(false);
                          }),
                          0, Qt::AlignLeft);
        table_ = new ProcessTable(session_, tableEditing_, [this](bool on) { setTableEditing(on); });
        column->addWidget(table_);
        column->addStretch(1);
        compose(L10n::text(u"批量设置服务提成"_s, u"批次設定服務抽成"_s, u"Set service commissions in bulk"_s), body,
                L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s));
    }

protected:
    std::optional<JsonList> buildRules() override { return processConfigArr(*session_); }
    QCoro::Task<bool> submit(JsonList rules) override { return onSubmit_(scope_, std::move(rules)); }

private:
    void setTableEditing(bool on)
    {
        tableEditing_ = on;
        table_->setTableEditing(on);
    }
    CommissionSessionPtr session_;
    BatchCommissionSubmit onSubmit_;
    bool tableEditing_ = false;
    int scope_ = 0;
    ProcessTable* table_ = nullptr;
};

// Takes over the content. Without a navigator nothing can be shown, so the content is deleted here
// and the task ends at once; otherwise it is handed to the route.
QCoro::Task<void> showCommissionDialog(QWidget* content, bool barrierDismissible, bool fullScreen)
{
    Navigator* root = AppNavigator::state();
    if (!root) {
        delete content;
        co_return;
    }
    auto* route = new Route(RouteKind::popup, content->objectName(), content);
    route->setFrame(RouteFrame::dialog);
    route->setBarrierDismissible(barrierDismissible);
    route->setBarrierAlpha(0.4);
    // The same two limits as in CommissionDialogGeometry::forWindow. They have to change together,
    // or sizeHint would ask for a width that the frame does not allow.
    route->setMaxFrameWidth(fullScreen ? 720 : 560);
    // Marks it a popup, so the action bar stays one row at the end.
    route->setPresentation(AdaptivePresentation::dialog);
    content->setFocusPolicy(Qt::StrongFocus);
    root->push(route);
    // Keeps the awaiting show function suspended until the route delivers its result, so a caller
    // can carry on from there once the dialog is done.
    co_await route->result();
}

} // namespace

// Puts the currency sign before the text J::str makes of the raw JSON value. No rounding or
// padding to two decimals is done here.
QString GoodsCommissionCalc::price(const Json& value)
{
    return u"¥"_s + J::str(value);
}

// Works out the largest size and the margins of a dialog. The width is the window less one side
// margin left and right, at most 560, or 720 for full screen. If the side came to 24, a window 600
// wide would give 552 and one 1280 wide the full 560. Very small windows give 0, not a negative
// size.
CommissionDialogGeometry CommissionDialogGeometry::forWindow(QSize window, QMargins safe, bool fullScreen)
{
    CommissionDialogGeometry g;
    const int side = PageLayout::spacingOf(WindowClass::forWidth(window.width()) == WindowClass::compact ? Gap::section
                                                                                                         : Gap::loose);
    g.maxWidth = std::clamp(window.width() - 2 * side, 0, fullScreen ? 720 : 560);
    // Only the ordinary form has an upper height limit. Without safe insets, a window 500 high
    // gives 452 and one 800 high gives 560, while full screen turns 800 into 716.
    g.maxHeight = fullScreen ? std::max(0, fullDialogHeight(window, safe))
                             : std::clamp(window.height() - safe.top() - safe.bottom() - 48, 0, 560);
    // A full-screen dialog starts 44 below the top safe inset.
    const int gap = PageLayout::spacingOf(Gap::loose);
    g.insets = QMargins(side, fullScreen ? safe.top() + 44 : gap, side, gap);
    g.topAligned = fullScreen;
    return g;
}

// Leaves 44 above and 40 below, besides the safe insets. A height of 800 with insets of 20 and 10
// gives 686. A very low window can make the result negative; forWindow raises that to 0, but a
// direct caller has to expect it.
int fullDialogHeight(QSize window, QMargins safe)
{
    return window.height() - safe.top() - 44 - safe.bottom() - 40;
}

// Checks and converts only the field of the chosen type; text in the other one is ignored. With
// type 1, percent "5" and fixed "12.50" the result is one rule with the value 12.5. Each return
// without a list comes after a toast, so callers need not report anything themselves.
std::optional<JsonList> goodsConfigArr(int calcType, const QString& percent, const QString& fixed)
{
    QString text;
    if (calcType != 0) {
        text = fixed;
        if (text.isEmpty()) {
            Hud::toast(L10n::text(u"请输入固定支付金额提成值！"_s, u"請輸入固定支付金額抽成值！"_s,
                                  u"Enter the fixed payment commission amount."_s));
            return std::nullopt;
        }
    } else {
        text = percent;
        if (text.isEmpty()) {
            Hud::toast(L10n::text(u"请输入客户支付百分比提成值！"_s, u"請輸入顧客支付百分比抽成值！"_s,
                                  u"Enter the commission rate as a percentage of customer payment."_s));
            return std::nullopt;
        }
    }
    // Empty text has been handled above with a message for its type. What remains must satisfy the
    // shared number rule before it is converted.
    if (const QString problem = NumberInput::problem(CommissionDialogParts::kValueRule, text); !problem.isEmpty()) {
        Hud::toast(problem);
        return std::nullopt;
    }
    // A lone point names no number and counts as 0.
    const double value = NumberInput::value(CommissionDialogParts::kValueRule, text).value_or(Decimal()).toDouble();
    // A list of one item, so goods can use the same confirm and submit steps as services, which
    // may have several.
    return JsonList{Json(CommissionRequests::configItem(kGoodsRuleName, calcType, floatNumber(value)))};
}

// Makes the first row of a service that has no rules yet: type 0, the percentage, with the value
// 0. As isEdit is true, the row has to be saved in the table first; until then addProcess refuses
// another row and processConfigArr refuses the whole list.
GoodsCommissionModel initialProcess(const Json& goodsId, qint64 goodsMode, const Json& unitName, double price,
                                    double purPrice)
{
    return GoodsCommissionModel(JsonMap{{u"GOODSID"_s, goodsId},
                                        {u"GOODSMODE"_s, goodsMode},
                                        {u"UNITNAME"_s, unitName},
                                        {u"PRICE"_s, price},
                                        {u"PURPRICE"_s, purPrice},
                                        {u"NAME"_s, u"人工提成"_s},
                                        {u"CALCTYPE"_s, qint64(0)},
                                        {u"CALCVALUE"_s, qint64(0)},
                                        {u"isEdit"_s, true}});
}

// Lets only one row at a time be open for editing. If one is open, it shows a toast and returns
// false with the session unchanged. Otherwise it appends an open row at the end, so a second press
// in a row is refused until the first new process has been saved.
bool addProcess(CommissionSetSession& session)
{
    for (const GoodsCommissionModel& row : session.ruleList())
        if (row.isEdit()) {
            Hud::toast(L10n::text(u"请先保存工序提成,再添加工序！"_s, u"請先儲存工序抽成,再新增工序！"_s,
                                  u"Save the process commission before adding another process."_s));
            return false;
        }
    // The bulk dialogs do not set the session's goods, so there may be none. An empty model then
    // stands in and the row is still created.
    const GoodsModel goods = session.goods.value_or(GoodsModel());
    GoodsCommissionModel row(JsonMap{{u"GOODSID"_s, goods.raw(u"ID"_s)},
                                     {u"GOODSMODE"_s, J::integer(goods.raw(u"GOODSMODE"_s))},
                                     {u"UNITNAME"_s, goods.raw(u"UNITNAME"_s)},
                                     {u"PRICE"_s, posF32(J::dbl(goods.raw(u"PRICE"_s)))},
                                     {u"PURPRICE"_s, posF32(J::dbl(goods.raw(u"PURPRICE"_s)))},
                                     {u"NAME"_s, u"未命名工序提成"_s},
                                     {u"CALCTYPE"_s, qint64(0)},
                                     {u"CALCVALUE"_s, qint64(0)},
                                     {u"isEdit"_s, true}});
    // The list may not exist yet, and append needs one.
    if (!session.rules)
        session.rules = QList<GoodsCommissionModel>();
    session.rules->append(row);
    // Callers follow a true result with setTableEditing(false), which completes the pair of flags
    // for an open row.
    session.editing = true;
    return true;
}

// All or nothing: a single row still open for editing discards what has been gathered and returns
// no list. The items keep the order of the rows, and a session without rows gives an empty list.
std::optional<JsonList> processConfigArr(const CommissionSetSession& session)
{
    JsonList out;
    for (const GoodsCommissionModel& row : session.ruleList()) {
        if (row.isEdit()) {
            Hud::toast(
                L10n::text(u"请先保存工序提成！"_s, u"請先儲存工序抽成！"_s, u"Save the process commission first."_s));
            return std::nullopt;
        }
        // Only the name, type and value are passed on. The goods id, unit and prices stored in the
        // row stay in the session.
        out.append(Json(CommissionRequests::configItem(row.NAME(), row.CALCTYPE(), floatNumber(row.CALCVALUE()))));
    }
    return out;
}

QCoro::Task<void> showGoodsCommissionDialog(QWidget* context, bool isConfig, GoodsModel goods,
                                            SingleCommissionSubmit onSubmit, CommissionSessionPtr session)
{
    Q_UNUSED(context);
    // Stored before the dialog opens, so the session refers to the item being edited.
    session->goods = goods;
    co_await showCommissionDialog(new GoodsCommissionDialog(session, goods, isConfig, std::move(onSubmit)), true,
                                  false);
}

QCoro::Task<void> showServiceCommissionDialog(QWidget* context, bool isConfig, GoodsModel goods,
                                              SingleCommissionSubmit onSubmit, CommissionSessionPtr session)
{
    Q_UNUSED(context);
    // addProcess reads the goods from the session on each later click, so they must be stored
    // before the dialog can be used.
    session->goods = goods;
    co_await showCommissionDialog(new ServiceCommissionDialog(session, goods, isConfig, std::move(onSubmit)), true,
                                  true);
}

// Unlike the single-item dialogs, the bulk ones are not dismissible through the barrier, so a
// click beside the dialog does not discard the entries.
QCoro::Task<void> showBatchGoodsDialog(QWidget* context, CommissionSessionPtr session, BatchCommissionSubmit onSubmit)
{
    Q_UNUSED(context);
    co_await showCommissionDialog(new BatchGoodsDialog(std::move(session), std::move(onSubmit)), false, false);
}

// Leaves session->goods as it is; the dialog's constructor replaces the session's rules in either
// case.
QCoro::Task<void> showBatchServiceDialog(QWidget* context, CommissionSessionPtr session, bool isConfig, int goodsMode,
                                         BatchCommissionSubmit onSubmit)
{
    Q_UNUSED(context);
    co_await showCommissionDialog(new BatchServiceDialog(std::move(session), isConfig, goodsMode, std::move(onSubmit)),
                                  false, true);
}
