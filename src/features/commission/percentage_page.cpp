/*
 * Shows the company's two commission rates beside the way to the per-item rules, and changes a
 * rate through a small dialog. The constructor takes both rates from the session, buildList makes
 * the rows and refreshRows writes the rates into their subtitles. A tap on a rate row runs
 * openRate, which loads the rates, writes them to the session, asks with showRateDialog and ends
 * in save. The session gets the typed rate after the server has taken it, so on a refusal save can
 * restore the rows from there. A tap on a goods or services row just changes the layout's
 * selection.
 */
#include "features/commission/percentage_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/session/session.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/utils/detached_task.h"
#include "features/commission/commission_calc.h"
#include "features/commission/commission_requests.h"
#include "features/commission/goods_commission_set_page.h"
#include "shared/sale/pos_retail_calc.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// The rate field: 0 to 100 with the two decimals the rate is saved with.
const NumberRule kRateRule{3, 2, false};

// The numbers serve twice: as the selection handed to ListDetailLayout and as the index into
// detailRows_. The order of the list in buildList must therefore match the values here.
enum class CommissionDetail { goods = 0, services = 1 };

QString detailSubtitle()
{
    return L10n::text(u"具体提成设置请点开明细"_s, u"請開啟明細設定抽成"_s,
                      u"Open the details to configure commissions"_s);
}

// A row of the list side: title, subtitle and chevron; the chosen detail row is marked.
class SettingRow : public TapArea
{
public:
    // The subtitle may be empty at first: the two rate rows are made without one and get it from
    // refreshRows. The strong focus policy goes with the keys option, as a row has to hold the
    // focus before it can receive a key.
    SettingRow(const QString& name, const QString& title, const QString& subtitle, std::function<void()> onTap)
        : TapArea(std::move(onTap), {.keys = true})
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        const AppTheme& t = AppTheme::of(this);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(PageLayout::marginsOf(Inset::card));
        line->setSpacing(PageLayout::spacingOf(Gap::item));
        auto* text = new QVBoxLayout;
        text->setSpacing(PageLayout::spacingOf(Gap::tight));
        auto* titleLabel = new QLabel(title);
        titleLabel->setWordWrap(true);
        UiText::apply(titleLabel, t, t.textTheme.bodyLarge, t.scheme.onSurface);
        subtitle_ = new QLabel(subtitle);
        subtitle_->setObjectName(name + u".subtitle"_s);
        subtitle_->setWordWrap(true);
        UiText::apply(subtitle_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        text->addWidget(titleLabel);
        text->addWidget(subtitle_);
        line->addLayout(text, 1);
        line->addWidget(new FormArrow, 0, Qt::AlignVCenter);
        setMinimumHeight(56);
    }
    // Handed out so that the page can change the text later; the label still belongs to the row
    // and goes with it.
    QLabel* subtitle() const { return subtitle_; }
    // The early return saves a repaint when the selection moves between other rows. The property
    // mirrors the field, while paintEvent goes by the field alone.
    void setSelected(bool on)
    {
        if (selected_ == on)
            return;
        selected_ = on;
        setProperty("selected", on);
        update();
    }

protected:
    // The order counts: the line is painted after the selection colour, which would cover it
    // otherwise. It starts 16 pixels in and fills the bottom pixel row, so a row of 400 by 56 gets
    // a line at x 16, y 55, 384 wide.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const AppTheme& t = AppTheme::of(this);
        if (selected_)
            p.fillRect(rect(), t.scheme.secondaryContainer);
        p.fillRect(QRect(16, height() - 1, width() - 16, 1), t.scheme.outlineVariant);
    }

private:
    QLabel* subtitle_;
    bool selected_ = false;
};

// The button comes back without a parent; showRateDialog passes it to its dialog.
QPushButton* dialogButton(const QString& label, const QString& name, bool filled)
{
    auto* b = new PaintedButton(
        label,
        filled ? PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; })
               : PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    // This look replaces the one from filledLook. It is a function of the widget, so both colours
    // and the corner radius are looked up in the theme each time it is asked, not fixed when the
    // button is made.
    if (filled)
        b->setLook([](const QWidget* w) {
            const ColorScheme& c = AppTheme::of(w).scheme;
            return ButtonLook{c.primary, c.onPrimary, QColor(), AppTheme::of(w).components.buttonRadius};
        });
    b->setObjectName(name);
    b->setMinimumSize(64, 40);
    return b;
}

} // namespace

// Both arguments are references, and one may point into the page that asks. They are read before
// the co_await below; anything that needs them after it must take a copy first, since that page
// can be gone by then.
QCoro::Task<std::optional<QString>> showRateDialog(const QString& title, const QString& initial)
{
    const AppTheme& t = AppTheme::of(nullptr);
    auto* heading = new QLabel(title);
    heading->setWordWrap(true);
    UiText::apply(heading, t, t.textTheme.titleLarge, t.scheme.onSurface);

    const QString prefix = L10n::text(u"按照支付金额的"_s, u"按付款金額抽成："_s, u"Commission on payment: "_s);
    auto* prefixLabel = new QLabel(prefix);
    prefixLabel->setWordWrap(true);
    auto* field = new AppTextField({.hint = L10n::text(u"请输入比例"_s, u"請輸入比例"_s, u"Enter a rate"_s),
                                    .keyboardType = KeyboardType::decimal,
                                    .textAlign = Qt::AlignCenter,
                                    .style = UiText::withSize(FormTextStyles::body(), 16),
                                    .semanticLabel = prefix,
                                    .numberRule = kRateRule});
    field->setObjectName(u"percentage.rateInput"_s);
    field->setFixedWidth(AppTokens::shortFieldWidth());
    field->setText(initial);
    QWidget* content =
        PageLayout::row({PageLayout::stretch(), prefixLabel, field,
                         new QLabel(L10n::text(u"% 的比例提成"_s, u"%"_s, u"%"_s)), PageLayout::stretch()},
                        Gap::item);
    // The line is the dialog's whole content: it must not be squeezed into scrolling.
    content->setMinimumSize(content->sizeHint() + QSize(24, 12));

    QPushButton* cancel =
        dialogButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), u"percentage.rateCancel"_s, false);
    QPushButton* confirm =
        dialogButton(L10n::text(u"确认"_s, u"確認"_s, u"Confirm"_s), u"percentage.rateConfirm"_s, true);
    confirm->setProperty("primaryAction", true);
    auto* dialog = new StyleAlertDialog(heading, content, {cancel, confirm});
    dialog->setObjectName(u"percentage.rateDialog"_s);
    // The handlers check this pointer because the dialog may have been closed before they get to
    // run.
    QPointer<StyleAlertDialog> self = dialog;
    // Pops without a value, which the type test at the end turns into nullopt.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [self] {
        if (self)
            AppNavigator::pop(self);
    });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [self, field] {
        launchDetached([self, field]() -> QCoro::Task<void> {
            // The check is kept in a named variable because its coroutine reads self and field out
            // of the lambda object, which has to live until the awaited run has ended.
            std::function<QCoro::Task<void>()> check = [self, field]() -> QCoro::Task<void> {
                // This comes first since field is a plain pointer to a part of the dialog: once
                // the dialog is gone it must not be read.
                if (!self)
                    co_return;
                const QString text = field->text();
                // A refusal shows a toast and returns without a pop, so the dialog stays open with
                // the typed text still in it.
                if (const std::optional<QString> problem = CommissionRateCalc::validate(text)) {
                    Hud::toast(CommissionRateCalc::localized(*problem));
                    co_return;
                }
                // A rate typed beyond the field's rule (a third decimal) is not sent rounded.
                if (const QString refused = AppTextField::refuseUnsendableNumbers(self); !refused.isEmpty()) {
                    Hud::toast(refused);
                    co_return;
                }
                // The text goes back as typed, not as a number; openRate brings it into the form
                // that is shown and saved.
                AppNavigator::pop(self, QVariant(text));
            };
            co_await FormSubmit::run<void>(check);
        });
    });
    const PageResultValue result = co_await Dialogs::showDialog(dialog, true, u"RateDialog"_s);
    // The type tells Confirm from the other ways out: a pop without a value carries no string.
    if (result.typeId() == QMetaType::QString)
        co_return result.toString();
    co_return std::nullopt;
}

// The first display uses the rates the session already holds, with no request. Fresh ones are
// loaded when a rate row is tapped.
PercentagePage::PercentagePage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"PercentagePage"_s);
    const CompanyConfigModel config = Session::instance().companyConfig();
    addMoneyRate_ = CommissionRateCalc::rateText(J::dbl(config.raw(u"ADDMONEYRATE"_s)));
    fastPayRate_ = CommissionRateCalc::rateText(J::dbl(config.raw(u"FASTPAYRATE"_s)));
    setupContent();
}

void PercentagePage::setupContent()
{
    ListDetailLayout::Options options;
    options.paneMode = true;
    options.listBuilder = [this](ListDetailLayout* layout) { return buildList(layout); };
    // The detail side is made of whole pages from detailPageBuilder below, so this builder has
    // just an empty widget to give.
    options.detailBuilder = [](const QVariant&) { return new QWidget; };
    options.detailPageBuilder = [](const QVariant& item) -> AppPage* {
        // The item is the number that a row gave to select(): 0 opens the goods rules and any
        // other number those of the services.
        return new GoodsCommissionSetPage(item.toInt() == int(CommissionDetail::goods) ? kGoodsMode : kServicesMode);
    };
    auto* layout = new ListDetailLayout(options);
    layout->setObjectName(u"percentage.layout"_s);
    connect(layout, &ListDetailLayout::selectionChanged, this, [this](const QVariant& selected) {
        for (int i = 0; i < detailRows_.size(); ++i)
            if (auto* row = static_cast<SettingRow*>(detailRows_[i].data()))
                row->setSelected(selected.isValid() && selected.toInt() == i);
    });

    NavScaffoldOptions o;
    o.title = L10n::text(u"提成设置"_s, u"抽成設定"_s, u"Commission settings"_s);
    o.body = layout;
    NavScaffold::mount(this, o);
}

// Called by the layout through listBuilder. Each run points the subtitle pointers and detailRows_
// at the rows it has just made, so refreshRows and the selection marks reach the current rows.
QWidget* PercentagePage::buildList(ListDetailLayout* layout)
{
    QPointer<PercentagePage> self = this;
    // A tap callback cannot await, so the coroutine is launched on its own; the page is checked
    // again at its start.
    auto openRateLater = [self](bool recharge) {
        launchDetached([self, recharge]() -> QCoro::Task<void> {
            if (self)
                co_await self->openRate(recharge);
        });
    };
    auto* recharge =
        new SettingRow(u"percentage.rechargeRate"_s, L10n::text(u"充值提成"_s, u"儲值抽成"_s, u"Recharge commission"_s),
                       QString(), [openRateLater] { openRateLater(true); });
    auto* quick = new SettingRow(u"percentage.quickSaleRate"_s,
                                 L10n::text(u"快速消费提成"_s, u"快速消費抽成"_s, u"Quick sale commission"_s),
                                 QString(), [openRateLater] { openRateLater(false); });
    rechargeSubtitle_ = recharge->subtitle();
    quickSaleSubtitle_ = quick->subtitle();
    QPointer<ListDetailLayout> target = layout;
    auto* goods = new SettingRow(u"percentage.productCommission"_s,
                                 L10n::text(u"商品消费提成"_s, u"商品消費抽成"_s, u"Product sales commission"_s),
                                 detailSubtitle(), [target] {
                                     if (target)
                                         target->select(int(CommissionDetail::goods));
                                 });
    auto* services = new SettingRow(u"percentage.serviceCommission"_s,
                                    L10n::text(u"服务消费提成"_s, u"服務消費抽成"_s, u"Service commission"_s),
                                    detailSubtitle(), [target] {
                                        if (target)
                                            target->select(int(CommissionDetail::services));
                                    });
    // Index 0 has to be goods and index 1 services, as in CommissionDetail.
    detailRows_ = {goods, services};
    QWidget* list = PageLayout::column({recharge, quick, goods, services, PageLayout::stretch()});
    // Must come after the subtitle pointers are set, because the two rate rows were made with
    // empty subtitles.
    refreshRows();
    return list;
}

// Writes the page's two rate texts into the rows. It can be called whether or not the rows exist,
// since each label is checked first.
void PercentagePage::refreshRows()
{
    const QString r = addMoneyRate_;
    const QString q = fastPayRate_;
    if (rechargeSubtitle_)
        rechargeSubtitle_->setText(L10n::text(u"储值、计次、包时段卡充值按照"_s + r + u"%提成给员工"_s,
                                              u"儲值、計次、包時段卡儲值按"_s + r + u"%給員工抽成"_s,
                                              u"Stored-value, count-based, and time-based card recharges earn "_s + r
                                                  + u"% employee commission."_s));
    if (quickSaleSubtitle_)
        quickSaleSubtitle_->setText(L10n::text(u"按照快速消费金额的"_s + q + u"%提成给员工"_s,
                                               u"按快速消費金額的"_s + q + u"%給員工抽成"_s,
                                               u"Quick sales earn "_s + q + u"% commission for employees."_s));
}

// Loads before it asks, so the dialog starts from the server's rate and not from one that another
// device may have changed since. If loading fails, the message is shown, no dialog opens and
// nothing is altered.
QCoro::Task<void> PercentagePage::openRate(bool recharge)
{
    QPointer<PercentagePage> self = this;
    CommissionRequests::Rates loaded;
    try {
        QCoro::Task<CommissionRequests::Rates> loading = CommissionRequests::rates();
        loaded = co_await std::move(loading);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        co_return;
    }
    CompanyConfigModel config = Session::instance().companyConfig();
    config.setADDMONEYRATE(posF32(loaded.addMoneyRate));
    config.setFASTPAYRATE(posF32(loaded.fastPayRate));
    Session::instance().notifyChanged();
    // The page is checked after the session has been updated: the loaded rates concern the whole
    // session and are kept even if this page was closed during the request.
    if (!self)
        co_return;
    addMoneyRate_ = CommissionRateCalc::rateText(config.ADDMONEYRATE());
    fastPayRate_ = CommissionRateCalc::rateText(config.FASTPAYRATE());
    refreshRows();

    const QString title = recharge
        ? L10n::text(u"充值提成设置"_s, u"儲值抽成設定"_s, u"Recharge commission settings"_s)
        : L10n::text(u"快速消费提成设置"_s, u"快速消費抽成設定"_s, u"Quick sale commission settings"_s);
    QCoro::Task<std::optional<QString>> asking = showRateDialog(title, recharge ? addMoneyRate_ : fastPayRate_);
    const std::optional<QString> typed = co_await std::move(asking);
    // No typed text means the dialog was left without Confirm; the rates just loaded stay in the
    // rows and nothing is saved.
    if (!self || !typed)
        co_return;
    (recharge ? addMoneyRate_ : fastPayRate_) = CommissionRateCalc::inputRateText(Json(*typed));
    // The row shows the typed rate before the server has answered; save puts the session's rate
    // back if it is refused.
    refreshRows();
    co_await save();
}

// Sends both rates although one was changed, so the other goes out with the value openRate has
// just loaded.
QCoro::Task<void> PercentagePage::save()
{
    QPointer<PercentagePage> self = this;
    // Local copies, because the page may be gone or hold other rates when the answer comes. What
    // is written to the session below is exactly what was sent.
    const QString add = addMoneyRate_;
    const QString fast = fastPayRate_;
    try {
        QCoro::Task<void> saving = CommissionRequests::saveRates(add, fast);
        co_await std::move(saving);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        // No row keeps a rate the server refused.
        if (self) {
            // The session still has the rates from before this save, as it is written further
            // down, after success.
            const CompanyConfigModel config = Session::instance().companyConfig();
            addMoneyRate_ = CommissionRateCalc::rateText(config.ADDMONEYRATE());
            fastPayRate_ = CommissionRateCalc::rateText(config.FASTPAYRATE());
            refreshRows();
        }
        co_return;
    }
    // Reached after the server has accepted; the session is updated even if the page has been
    // closed meanwhile.
    CompanyConfigModel config = Session::instance().companyConfig();
    config.setADDMONEYRATE(posFloatValue(Json(add)));
    config.setFASTPAYRATE(posFloatValue(Json(fast)));
    Session::instance().notifyChanged();
    if (self)
        refreshRows();
}
