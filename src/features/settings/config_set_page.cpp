/*
 * Edits the company's business parameters as five cards of switches, number fields and one picker.
 * The rows take their first value from config_, a working copy made from the login, and write each
 * change back under the same key at once, so saving never has to read the controls. save() checks
 * the points redemption rate, sends config_ through RecordWrite, and its done callback then
 * notifies the session's listeners. The banner count travels beside config_ in its own member,
 * because no row edits it.
 */
#include "features/settings/config_set_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/pickers/choose_integral_type_page.h"
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/config_set_params.h"
#include "shared/models/vip_models.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {} // namespace

// The order matters: config_ has to be filled before setupContent(), since the rows read their
// starting values from it while they are built.
ConfigSetPage::ConfigSetPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"ConfigSetPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kBusinessParameters);
    const std::optional<LoginModel>& login = Session::instance().loginModel();
    // Uses a shallow copy because the rows write into config_ on each change, long before anything
    // is saved. Without a login the page starts from an empty map.
    config_ = CompanyConfigModel(login ? login->CompanyConfig().values().shallowCopy() : JsonMap());
    // Read once at opening. It is passed to configSetParams next to config_ and written back under
    // this key after the save.
    bannerCount_ = J::integer(config_.raw(u"MALLBANNERCOUNT"_s));
    setupContent();
}

// Makes a button whose picture is a child widget in a layout. The tooltip contains the row's label
// and doubles as the accessible name, since the button has no text.
QWidget* ConfigSetPage::helpButton(const QString& label, const QString& help)
{
    auto* button = new PaintedButton(
        QString(), PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.onSurfaceVariant; }));
    // The name ends in the translated label, so it changes with the language. The number fields
    // further down use the config key instead, which stays the same.
    button->setObjectName(u"config-set-help-"_s + label);
    button->setFixedSize(48, 48);
    auto* box = new QHBoxLayout(button);
    box->setContentsMargins(0, 0, 0, 0);
    QWidget* mark = AppImages::image(u"g问号"_s, ImageOptions{.width = 20, .height = 20});
    // The picture lies on top of the button and would otherwise receive the mouse press itself.
    // With this attribute the press reaches the button below.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(mark, 0, Qt::AlignCenter);
    button->setToolTip(L10n::current().p5SettingsAConfigSetHelpTooltip(label));
    button->setAccessibleName(button->toolTip());
    connect(button, &QPushButton::clicked, button, [help] { Dialogs::alert(help); });
    return button;
}

// The key links the switch to its setting: it gives the starting value, is where changes are
// written, and indexes switches_. A row with empty help simply has no help button.
QWidget* ConfigSetPage::switchRow(const QString& key, const QString& label, const QString& help)
{
    auto* line = new QWidget;
    auto* box = new QHBoxLayout(line);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(PageLayout::spacingOf(Gap::tight, line));
    box->addWidget(UiText::label(label, UiText::Role{&TextTheme::bodyLarge}, {}, {.wrap = true}, this), 1);
    if (!help.isEmpty())
        box->addWidget(helpButton(label, help));
    // The handler is stored in the switch, so it holds a QPointer and does nothing once the page
    // is gone.
    QPointer<ConfigSetPage> self = this;
    auto* toggle = new SevenSwitch({.value = config_.boolean(key),
                                    .onChanged =
                                        [self, key](bool on) {
                                            if (!self)
                                                return;
                                            // The new value must be stored before the call below,
                                            // because showRedemptionRows() takes its state from
                                            // config_ and not from the switch.
                                            self->config_.set(key, on);
                                            if (key == u"ISPAYINTEGRAL")
                                                self->showRedemptionRows();
                                        },
                                    .semanticLabel = label});
    switches_.insert(key, toggle);
    box->addWidget(toggle);
    auto* row = new FormRow(line, {.minHeight = 56, .padding = PageLayout::marginsOf(PageLayout::Inset::row, this)});
    row->setObjectName(u"config-set-switch-"_s + label);
    return row;
}

// One builder serves two kinds of number. The decimal flag must pick the same kind in all places:
// the starting text, the hint, the keyboard, the input format and the way typed text is turned
// back into a value.
QWidget* ConfigSetPage::numberRow(const QString& key, const QString& label, const QString& prefix,
                                  const QString& suffix, const QString& help, bool decimal)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::tight, content));
    auto* head = new QHBoxLayout;
    head->setSpacing(PageLayout::spacingOf(Gap::tight, content));
    head->addWidget(UiText::label(label, UiText::Role{&TextTheme::bodyLarge}, {}, {.wrap = true}, this), 1);
    if (!help.isEmpty())
        head->addWidget(helpButton(label, help));
    column->addLayout(head);
    auto* line = new QHBoxLayout;
    line->setSpacing(PageLayout::spacingOf(Gap::snug, content));
    if (!prefix.isEmpty())
        line->addWidget(UiText::label(prefix, UiText::Role{&TextTheme::bodyLarge}, {}, {.wrap = true}, this));
    // Whole numbers are shown plainly, so a stored 7 appears as "7". Decimals go through
    // integralRateText, the counterpart of integralRateFromText used when the text changes.
    const QString initial = decimal ? integralRateText(config_.dbl(key)) : QString::number(config_.integer(key));
    QPointer<ConfigSetPage> self = this;
    auto* field = new AppTextField({.hint = decimal ? u"0.00"_s : u"0"_s,
                                    .keyboardType = decimal ? KeyboardType::decimal : KeyboardType::number,
                                    .inputFormat = decimal ? InputFormat::decimal : InputFormat::integer,
                                    .onChanged =
                                        [self, key, decimal](const QString& text) {
                                            if (!self)
                                                return;
                                            // Runs on each edit, so config_ follows the text while
                                            // it is being typed, including unfinished input. A
                                            // rate that is zero halfway through typing is accepted
                                            // here; the range is tested only in save().
                                            if (decimal)
                                                self->config_.set(key, integralRateFromText(text));
                                            else
                                                self->config_.set(key, J::integer(Json(text)));
                                        },
                                    .textAlign = Qt::AlignCenter,
                                    .style = FormTextStyles::errorFigure(),
                                    .semanticLabel = label});
    field->setText(initial);
    field->setFixedWidth(decimal ? 88 : 92);
    field->setObjectName(u"config-set-field-"_s + key);
    // Indexed by key, like the switches, so a field can be found without knowing its translated
    // label.
    fields_.insert(key, field);
    line->addWidget(field);
    line->addWidget(UiText::label(suffix, UiText::Role{&TextTheme::bodyLarge}, {}, {.wrap = true}, this));
    line->addStretch(1);
    column->addLayout(line);
    auto* row = new FormRow(content, {.minHeight = 56, .padding = PageLayout::marginsOf(PageLayout::Inset::row, this)});
    row->setObjectName(u"config-set-number-"_s + label);
    return row;
}

// Shows or hides the dependent rows from the stored switch value. Hiding a row does not clear its
// setting: the rate and the limit stay in config_ and reappear when redemption is switched on
// again.
void ConfigSetPage::showRedemptionRows()
{
    const bool on = config_.boolean(u"ISPAYINTEGRAL"_s);
    for (QWidget* row : redemptionRows_)
        row->setVisible(on);
}

// Collects the rows in five lists first and builds the cards afterwards. A list and its title
// belong together by position only.
void ConfigSetPage::setupContent()
{
    QPointer<ConfigSetPage> self = this;
    const QStringList titles{L10n::text(u"自动生成"_s, u"自動產生"_s, u"Automatic generation"_s),
                             L10n::text(u"默认勾选发送短信"_s, u"預設勾選傳送簡訊"_s, u"Default SMS notifications"_s),
                             L10n::text(u"其它设置"_s, u"其他設定"_s, u"Other settings"_s),
                             L10n::text(u"抵现设置"_s, u"抵現設定"_s, u"Points redemption"_s),
                             L10n::text(u"连锁店设置"_s, u"連鎖店設定"_s, u"Chain store settings"_s)};
    // The size must match the number of titles, since the loop below uses one index for both. A
    // new section needs an entry in each.
    QList<QList<QWidget*>> rows(5);
    rows[0] << switchRow(u"AUTOGENGOODSCODE"_s, L10n::text(u"商品编码"_s, u"商品編碼"_s, u"Product code"_s))
            << switchRow(u"AUTOGENVIPCODE"_s, L10n::text(u"会员卡号"_s, u"會員卡號"_s, u"Member card number"_s));
    rows[1] << switchRow(u"AUTOSENDADDSMS"_s, L10n::text(u"充值短信"_s, u"儲值簡訊"_s, u"Recharge SMS"_s))
            << switchRow(u"AUTOSENDPAYSMS"_s, L10n::text(u"消费短信"_s, u"消費簡訊"_s, u"Purchase SMS"_s))
            << switchRow(u"AUTOSENDCHANAGESMS"_s, L10n::text(u"调整短信"_s, u"調整簡訊"_s, u"Adjustment SMS"_s))
            << switchRow(u"ISSMSNOINTEGRAL"_s, L10n::text(u"隐藏积分"_s, u"隱藏積分"_s, u"Hide points in SMS"_s));
    rows[2] << numberRow(u"DELETEDAY"_s, L10n::text(u"单据作废天数"_s, u"單據作廢天數"_s, u"Void transaction days"_s),
                         L10n::text(u"可作废"_s, u"可作廢"_s, u"Allow voiding"_s),
                         L10n::text(u"天内的单据"_s, u"天內的單據"_s, u"days back"_s),
                         L10n::text(u"此参数在单据作废的时候，限制最多可作废多少天前的单据，设置为零则不限制。"_s,
                                    u"此參數用於限制單據作廢時最多可回溯的天數；設為零則不限制。"_s,
                                    u"Limits how many days back a transaction may be voided. Set to 0 for no limit."_s),
                         false)
            << switchRow(u"ISNEEDSALER"_s, L10n::text(u"业绩人员必选"_s, u"業績人員必選"_s, u"Require sales staff"_s))
            << switchRow(u"ISPAYNOZERO"_s,
                         L10n::text(u"消费自动抹零"_s, u"消費自動抹零"_s, u"Round down purchase totals"_s));
    // Created apart from the other rows because chooseIntegralType() later changes the text it
    // shows. The tap handler cannot await the picker, so it launches the coroutine detached.
    integralType_ = new FormSelectRow(L10n::text(u"默认积分系数"_s, u"預設積分係數"_s, u"Default points rate"_s),
                                      config_.INTEGRALTYPENAME(), {.onTap = [self] {
                                          if (self)
                                              launchDetached([self]() -> QCoro::Task<void> {
                                                  if (self)
                                                      co_await self->chooseIntegralType();
                                              });
                                      }});
    integralType_->setObjectName(u"config-set-integral-type"_s);
    rows[2] << integralType_
            << switchRow(u"ISCALCCOUNTPRICE"_s,
                         L10n::text(u"计次另算价格"_s, u"計次另計價格"_s, u"Price prepaid sessions separately"_s))
            << switchRow(u"ISREFRESHGOODS"_s,
                         L10n::text(u"自动刷新商品"_s, u"自動重新整理商品"_s, u"Refresh products automatically"_s),
                         L10n::text(
                             u"此参数开启时，在商品档案新增修改等切换界面时，会自动刷新列表数据。"_s,
                             u"啟用此參數後，商品檔案新增或修改等頁面切換時會自動更新列表。"_s,
                             u"When enabled, switching pages after adding or editing a product refreshes the list."_s));
    rows[3] << switchRow(u"ISPAYINTEGRAL"_s,
                         L10n::text(u"允许积分抵现"_s, u"允許積分抵現"_s, u"Allow points redemption"_s));
    // These rows go into their own list first, so that showRedemptionRows() can reach them. The
    // switch that controls them is not in the list, otherwise turning it off would hide the way to
    // turn it on again.
    redemptionRows_
        << numberRow(u"INTEGRALRATE"_s, L10n::text(u"积分抵现设置"_s, u"積分抵現設定"_s, u"Points redemption rate"_s),
                     QString(),
                     L10n::text(u"积分可以抵现1元钱"_s, u"積分可以抵現1元錢"_s, u"points can be redeemed for 1 CNY"_s),
                     QString(), true)
        << switchRow(u"ISPAYINTEGRALZERO"_s,
                     L10n::text(u"积分抵现取整"_s, u"積分抵現取整"_s, u"Round redeemed points"_s))
        << numberRow(u"MAXINTEGRALMONEY"_s, L10n::text(u"积分抵现限制"_s, u"積分抵現限制"_s, u"Redemption limit"_s),
                     L10n::text(u"每次最多抵现"_s, u"每次最多抵現"_s, u"Maximum per redemption"_s),
                     L10n::text(u"分"_s, u"分"_s, u"points"_s),
                     L10n::text(u"此参数在积分抵现的时候，限制每次最多抵现多少积分，设置为零则不限制。"_s,
                                u"此參數用於限制每次積分抵現的最高積分，設為零則不限制。"_s,
                                u"Limits the number of points redeemed in one transaction. Set to 0 for no limit."_s),
                     false);
    // Appends the same widgets behind the controlling switch. Both lists now point to them, and
    // the card built from rows[3] shows them.
    rows[3] << redemptionRows_;
    rows[4] << switchRow(u"ISSHOPVIP"_s,
                         L10n::text(u"门店会员隔离"_s, u"門市會員隔離"_s, u"Separate members by store"_s));

    auto* grid = new AdaptiveGrid({.minTileWidth = 520, .spacing = 24, .runSpacing = 24});
    // Index i picks both the title and the rows and also names the card. For example i = 3 gives
    // config-set-section-3, titled "Points redemption", with the switch and its three dependent
    // rows.
    for (int i = 0; i < rows.size(); ++i) {
        auto* card = new SectionCard({.title = titles.at(i)});
        card->setObjectName(u"config-set-section-"_s + QString::number(i));
        for (QWidget* row : rows.at(i))
            card->addChild(row);
        grid->addTile(card);
    }
    // Has to wait until the cards have received their rows. In Qt, making a widget visible while
    // it has no parent opens it as a window of its own.
    showRedemptionRows();
    // Kept in bar_ because save() passes it to RecordWrite::busyOn along with the saving flag.
    bar_ = BottomButtonBar::single(
        L10n::text(u"保存设置"_s, u"儲存設定"_s, u"Save settings"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"config-set-save"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"参数设置"_s, u"參數設定"_s, u"Configuration settings"_s);
    o.body = PageBody::scrolling(grid, AppTheme::of(this).components.wideBodyWidth);
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

// Opens the picker and puts the chosen type into config_. Nothing is sent here; the choice goes
// out with the other settings on the next save.
QCoro::Task<void> ConfigSetPage::chooseIntegralType()
{
    // Taken before the wait, as the page may be destroyed while the picker is open.
    QPointer<ConfigSetPage> self = this;
    const PageResultValue picked =
        co_await AppNavigator::pushAdaptive(new ChooseIntegralTypePage, PresentKind::dialog, true, this);
    // A result that holds no IntegralTypeModel leaves the settings and the row as they were.
    if (!self || !picked.canConvert<IntegralTypeModel>())
        co_return;
    const IntegralTypeModel type = picked.value<IntegralTypeModel>();
    // ID, name and rate are replaced together so that they always describe the same type. Changing
    // only some of them would send a mixed record.
    config_.set(u"INTEGRALTYPEID"_s, type.str(u"ID"_s));
    config_.set(u"INTEGRALTYPENAME"_s, type.str(u"NAME"_s));
    config_.set(u"INTEGRALTYPERATE"_s, type.dbl(u"RATE"_s));
    // The row received its text once, when it was built, and does not watch config_, so the new
    // name has to be set by hand.
    integralType_->setValue(type.str(u"NAME"_s));
}

QCoro::Task<void> ConfigSetPage::save()
{
    // saving_ is handed to busyOn below and is not set in this method. A press while it is true is
    // dropped without a message.
    if (saving_)
        co_return;
    // The rate matters only while redemption is on: a rate of 0 passes with the switch off and is
    // refused with it on. Writing the test as "not greater than zero" also refuses a value that is
    // not a number, which a plain "<= 0" would let through.
    if (config_.boolean(u"ISPAYINTEGRAL"_s) && !(config_.dbl(u"INTEGRALRATE"_s) > 0)) {
        Hud::toast(L10n::text(u"开启积分抵现时,积分不能小等于零."_s, u"啟用積分抵現時，積分不能小於或等於零。"_s,
                              u"When points redemption is enabled, the points value must be greater than zero."_s));
        co_return;
    }
    const CompanyConfigModel edited = config_;
    const qint64 banners = bannerCount_;
    // The request names the same permission that the constructor checked when the page was opened.
    RecordWrite::Request write{
        .code = SettingsRequests::kConfigSetCode,
        .params = configSetParams(config_, bannerCount_),
        .purview = PermissionCodes::kBusinessParameters,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .done =
            [edited, banners](const Json&) {
                // The callback captures values and no page pointer, so it does not depend on the
                // page's members when it runs.
                CompanyConfigModel stored = edited;
                // Puts in the count read when the page was opened, the same number that was passed
                // to configSetParams.
                stored.set(u"MALLBANNERCOUNT"_s, banners);
                if (std::optional<LoginModel> login = Session::instance().loginModel())
                    login->setCompanyConfig(stored);
                // Called whether or not there is a login, and after the config has been handed
                // over, so listeners are not told before that step.
                Session::instance().notifyListeners();
            },
        .errorBar = true,
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Settings saved"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}
