/*
 * Builds the print settings page once and then keeps its widgets in step with the local print
 * settings. The row builders register their controls under the setting's key and append a closure
 * to retexts_, so that refresh can later update texts and values without knowing the rows one by
 * one. A pick or a flipped switch travels the other way: a store callback writes PrintConfig, and
 * refresh then shows what was stored. The two text fields stand outside that loop, loaded by
 * fillTexts and written when they lose the focus. Layout is handled apart from both, with arrange
 * switching between narrow and wide windows and pinHeader following the scrolling.
 */
#include "features/settings/print_set_page.h"

#include "core/ui/form/page_combo.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/print/bluetooth_printer_list_page.h"
#include "core/print/esc_pos_builder.h"
#include "core/print/goods_label.h"
#include "core/print/print_config.h"
#include "core/print/print_dispatch.h"
#include "core/print/print_self_test.h"
#include "core/print/printer_bluetooth.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/settings/widgets/settings_a_widgets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <exception>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

using Text = std::function<QString()>;

// Returns a closure instead of a string, so the language is chosen at each call. The closures kept
// in retexts_ rely on this to give the new wording after a language change.
Text tr3(QString zh, QString zhHant, QString en)
{
    return [zh = std::move(zh), zhHant = std::move(zhHant), en = std::move(en)] { return L10n::text(zh, zhHant, en); };
}

QLabel* rowLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(u"formRowLabel"_s);
    label->setWordWrap(true);
    return label;
}

// A text row: the label above the field on narrow rows or large text, else one share to two.
class TextRow : public QWidget
{
public:
    TextRow(QLabel* label, AppTextField* field)
        : box_(new QBoxLayout(QBoxLayout::LeftToRight, this)), label_(label), field_(field)
    {
        box_->setContentsMargins(PageLayout::marginsOf(Inset::row, this));
        box_->setSpacing(PageLayout::spacingOf(Gap::item, this));
        box_->addWidget(label, 1);
        box_->addWidget(field, 2);
    }

protected:
    // The choice is made from the row's own new width, not the window's. At normal text size a row
    // of 479 stacks and one of 480 stays side by side; at a text scale of 1.5 or more it stacks at
    // whatever width.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const bool stacked = event->size().width() < 480 || UiText::scale() >= 1.5;
        box_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // Stretch works along the current direction. Left at 1 and 2 in a stacked row, it would
        // divide the height between label and field, so it is cleared there and set again for the
        // side-by-side form.
        box_->setStretch(0, stacked ? 0 : 1);
        box_->setStretch(1, stacked ? 0 : 2);
        field_->lineEdit()->setAlignment(stacked ? Qt::AlignLeft : Qt::AlignRight);
    }

private:
    QBoxLayout* box_;
    QLabel* label_;
    AppTextField* field_;
};

// The pinned header's strip: the page's own colour under it, so the rows scroll away beneath.
class PinnedStrip : public QWidget
{
public:
    // The colour is passed as a function and asked for at each paint. The strip can therefore be
    // made before the colour's source exists, and it follows a later change of that colour.
    PinnedStrip(QWidget* parent, std::function<QColor()> color) : QWidget(parent), color_(std::move(color)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), color_());
    }

private:
    std::function<QColor()> color_;
};

} // namespace

// A card that can lay its chrome aside and show its rows bare.
class BareableCard : public SectionCard
{
public:
    using SectionCard::SectionCard;
    // Also published as the dynamic property "bare", which can be read without knowing this class.
    // The repaint is needed because bare_ changes nothing but what paintEvent draws.
    void setBare(bool bare)
    {
        bare_ = bare;
        setProperty("bare", bare);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Skipping the base call leaves out the card's own drawing alone. The rows are child
        // widgets that paint themselves, so they stay visible and usable.
        if (!bare_)
            SectionCard::paintEvent(event);
    }

private:
    bool bare_ = false;
};

namespace {

// The key of the per-role hashes and of testing_. The accessors in the header look roles up by
// role.value() directly, so this has to keep returning the same number.
int roleIndex(PrinterRole role)
{
    return role.value();
}

} // namespace

// Width comes first, then height. The order matters for matching too: a stored 30 by 40 is not the
// preset 40 by 30 and would be offered as a custom size.
const QList<QSize>& PrintSetPage::labelSizePresets()
{
    static const QList<QSize> sizes = {{30, 20}, {35, 25}, {40, 20}, {40, 30}, {40, 40}, {40, 60}, {50, 25}, {50, 30},
                                       {50, 40}, {50, 50}, {60, 40}, {60, 60}, {70, 50}, {80, 50}, {80, 60}, {100, 60}};
    return sizes;
}

QString PrintSetPage::defaultFooter()
{
    return L10n::text(u"谢谢惠顾.欢迎下次光临!"_s, u"謝謝惠顧.歡迎下次光臨!"_s,
                      u"Thank you for your purchase. Please come again!"_s);
}

// Reads the saved endpoint afresh at each call and keeps nothing, so a caller gets a changed
// printer simply by asking again.
QString PrintSetPage::printerSummary(PrinterRole role)
{
    const std::optional<PrinterEndpoint> saved = role.savedEndpoint();
    if (!saved)
        return L10n::text(u"未设置"_s, u"未設定"_s, u"Not set"_s);
    QString kind;
    switch (saved->kind) {
    case PrintTransportKind::ble:
        kind = L10n::text(u"蓝牙"_s, u"藍牙"_s, u"Bluetooth"_s);
        break;
    case PrintTransportKind::usb:
        kind = u"USB"_s;
        break;
    case PrintTransportKind::tcp:
        kind = L10n::text(u"网络"_s, u"網路"_s, u"Network"_s);
        break;
    }
    // A printer saved without a name is shown by its device ID: a USB endpoint with an empty name
    // and the ID "P1" reads "P1 (USB)" in English, with full-width brackets in Chinese.
    const QString name = saved->deviceName.isEmpty() ? saved->deviceId : saved->deviceName;
    return L10n::text(name + u"（"_s + kind + u"）"_s, name + u"（"_s + kind + u"）"_s, name + u" ("_s + kind + u")"_s);
}

// The widgets have to exist before the printer connections are watched, because their changed
// signal leads straight into refresh. The page is filled at once from what PrintConfig holds, then
// again after its init has finished.
PrintSetPage::PrintSetPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"PrintSetPage"_s);
    setupContent();
    for (PrinterRole role : PrinterRole::values())
        printerWatch_ << connect(&PrinterBluetooth::instance().connection(role), &PrinterConnection::changed, this,
                                 [this] { refresh(); });
    fillTexts();
    // The page may be closed while init is still awaited. The guarded pointer turns null in that
    // case and the coroutine ends without touching the page.
    QPointer<PrintSetPage> self = this;
    launchDetached([self]() -> QCoro::Task<void> {
        co_await PrintConfig::instance().init();
        if (!self)
            co_return;
        self->refresh();
        if (!self->header_->lineEdit()->hasFocus() && !self->footer_->lineEdit()->hasFocus())
            self->fillTexts();
    });
}

PrintSetPage::~PrintSetPage()
{
    // A field still being typed in keeps what it holds.
    if (header_->lineEdit()->hasFocus())
        PrintConfig::instance().setHeader(header_->text());
    if (footer_->lineEdit()->hasFocus())
        PrintConfig::instance().setFooter(footer_->text());
    // Qt would drop these connections by itself, but not before QObject's destructor, when the
    // hashes that refresh reads are already destroyed. Cutting them here keeps a late printer
    // change from reaching a half-destroyed page.
    for (const QMetaObject::Connection& c : printerWatch_)
        disconnect(c);
    // The fields are child widgets and are deleted after this body, in QWidget's destructor.
    // Without the filter, their last events no longer go to a page that is being torn down.
    header_->lineEdit()->removeEventFilter(this);
    footer_->lineEdit()->removeEventFilter(this);
}

// The key does three jobs: it reads the value from PrintConfig, finds the switch in switches_ and
// names the widgets. The store callback has to write the setting that this same key reads, or the
// refresh after a flip would put the switch back.
QWidget* PrintSetPage::switchRow(const QString& key, Text label, std::function<void(bool)> store)
{
    auto* line = new QWidget;
    auto* box = new QHBoxLayout(line);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(PageLayout::spacingOf(Gap::tight, line));
    QLabel* text = rowLabel(label());
    box->addWidget(text, 1);
    QPointer<PrintSetPage> self = this;
    auto* toggle = new SevenSwitch({.value = PrintConfig::instance().getBool(key),
                                    .onChanged =
                                        [self, store = std::move(store)](bool on) {
                                            store(on);
                                            if (self)
                                                self->refresh();
                                        },
                                    .semanticLabel = label()});
    toggle->setObjectName(u"print-set-switch-"_s + key);
    switches_.insert(key, toggle);
    box->addWidget(toggle);
    // The closure holds plain pointers to the label and switch. That works because both live in
    // the page's widget tree and the closures are run from refresh, a method of the page.
    retexts_ << [text, toggle, label] {
        text->setText(label());
        toggle->setAccessibleName(label());
    };
    auto* row = new FormRow(line, {.minHeight = 56, .padding = PageLayout::marginsOf(Inset::row, this)});
    row->setObjectName(u"print-set-row-"_s + key);
    return row;
}

// Makes the drop-down empty and unconnected. fillCombos or fillLabelSizes gives it entries,
// bindCombos connects it and refresh selects the stored value, each finding it in combos_ by this
// key.
QWidget* PrintSetPage::comboRow(const QString& key, Text label)
{
    // The drop-down spans its row under its caption, as the preference fields do.
    auto* row = new QWidget;
    row->setObjectName(u"print-set-row-"_s + key);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(PageLayout::marginsOf(Inset::row, this));
    column->setSpacing(PageLayout::spacingOf(Gap::tight, row));
    QLabel* text = rowLabel(label());
    column->addWidget(text);
    auto* combo = new PageCombo;
    combo->setObjectName(u"print-set-combo-"_s + key);
    combo->setAccessibleName(label());
    combo->setMinimumHeight(int(AppTheme::of(this).components.inputMinHeight));
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With this policy the width hint does not grow with the longest entry, so a long text such as
    // a custom label size cannot push the row wider than its column.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combos_.insert(key, combo);
    column->addWidget(combo);
    retexts_ << [text, combo, label] {
        text->setText(label());
        combo->setAccessibleName(label());
    };
    return row;
}

// The filter goes on the inner line edit, since that is the widget which takes the focus;
// eventFilter compares against the same object. The field must already have been made by
// titleFields.
QWidget* PrintSetPage::textRow(AppTextField* field, Text label)
{
    QLabel* text = rowLabel(label());
    retexts_ << [text, label] { text->setText(label()); };
    field->lineEdit()->installEventFilter(this);
    return new TextRow(text, field);
}

// The row opens the printer chooser and the button sends a test page. Both start detached
// coroutines and check the page twice, at the click and again when the coroutine body runs.
QWidget* PrintSetPage::printerBlock(PrinterRole role)
{
    const Text title = role == PrinterRole::receipt ? tr3(u"小票打印机"_s, u"收據印表機"_s, u"Receipt printer"_s)
                                                    : tr3(u"标签打印机"_s, u"標籤印表機"_s, u"Label printer"_s);
    QPointer<PrintSetPage> self = this;
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The role's title with the chosen printer under it, and the disclosure arrow.
    auto* texts = new QWidget;
    auto* lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(PageLayout::spacingOf(Gap::hair, texts));
    auto* heading = new SaRowText(title(), SaRowText::Tone::title);
    heading->setObjectName(u"print-set-printer-title"_s);
    auto* summary = new SaRowText(printerSummary(role), SaRowText::Tone::muted);
    summary->setObjectName(u"print-set-printer-summary"_s);
    summary->setWordWrap(true);
    lines->addWidget(heading);
    lines->addWidget(summary);
    auto* row = new SaCell(texts, [self, role] {
        if (self)
            launchDetached([self, role]() -> QCoro::Task<void> {
                if (self)
                    co_await self->choosePrinter(role);
            });
    });
    row->setDivider(false);
    row->setObjectName(role == PrinterRole::receipt ? u"print-set-printer-receipt"_s : u"print-set-printer-label"_s);
    printerRows_.insert(roleIndex(role), row);
    summaries_.insert(roleIndex(role), summary);
    column->addWidget(row);
    auto* test = new QPushButton(L10n::text(u"测试打印"_s, u"測試列印"_s, u"Test print"_s));
    test->setObjectName(role == PrinterRole::receipt ? u"print-set-test-receipt"_s : u"print-set-test-label"_s);
    test->setFlat(true);
    connect(test, &QPushButton::clicked, this, [self, role] {
        if (self)
            launchDetached([self, role]() -> QCoro::Task<void> {
                if (self)
                    co_await self->testPrint(role);
            });
    });
    testButtons_.insert(roleIndex(role), test);
    // At the end under the row, inside the row's own insets.
    auto* end = new QHBoxLayout;
    const QMargins inset = PageLayout::marginsOf(Inset::row, this);
    end->setContentsMargins(inset.left(), 0, inset.right(), inset.bottom());
    end->addStretch(1);
    end->addWidget(test);
    column->addLayout(end);
    // The accessible name joins title and printer, for example "Receipt printer, Not set", so it
    // has to be rebuilt when the printer changes as well as the language. The visible summary is
    // not set here; refresh does that through summaries_.
    retexts_ << [row, heading, test, title, role] {
        heading->setText(title());
        test->setText(L10n::text(u"测试打印"_s, u"測試列印"_s, u"Test print"_s));
        row->setAccessibleName(title() + u", "_s + printerSummary(role));
        row->setAccessibleDescription(
            L10n::text(u"点击选择或更换打印机"_s, u"點擊選擇或更換印表機"_s, u"Tap to choose or change the printer"_s));
    };
    return block;
}

// A titled section adds one entry to headers_, holders_ and cards_ together, so the same index
// means the same section in these lists. cardBoxes_ also takes the untitled section and is
// therefore one longer, which is why its indexes do not match the others.
QWidget* PrintSetPage::section(Text title, const QList<QWidget*>& rows, bool titled)
{
    auto* holder = new QWidget;
    holder->setObjectName(u"print-set-section"_s);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The card's margins change with the width, so it stands in a box of its own. Narrow windows
    // show the untitled section's rows bare, wide ones on a card like the rest.
    auto* card = titled ? new SectionCard({.title = title(), .margin = QMargins()})
                        : (firstCard_ = new BareableCard({.margin = QMargins()}));
    auto* cardBox = new QVBoxLayout;
    cardBox->setSpacing(0);
    cardBox->addWidget(card);
    cardBoxes_ << cardBox;
    for (QWidget* row : rows)
        card->addChild(row);
    if (titled) {
        auto* header = new GradientSectionHeader(title());
        column->addWidget(header);
        headers_ << header;
        holders_ << holder;
        cards_ << card;
        retexts_ << [header, card, title] {
            header->setText(title());
            if (card->titleLabel())
                card->titleLabel()->setText(title());
        };
    }
    column->addLayout(cardBox);
    return holder;
}

// The order matters. The text fields must exist before buildSections places them, the drop-downs
// before they are filled and bound, and the scroll area before the pinned strip is put on its
// viewport. refresh comes after the scaffold because it sets the title, and arrange needs the
// frame, cards and headers in place.
void PrintSetPage::setupContent()
{
    titleFields();
    const QList<QWidget*> sections = buildSections();
    fillCombos();
    bindCombos();
    QScrollArea* body = sectionsBody(sections);
    pinnedHeader(body);
    connect(body->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { pinHeader(); });
    scaffold_ = NavScaffold::mount(this,
                                   {.title = L10n::text(u"打印设置"_s, u"打印設定"_s, u"Print settings"_s),
                                    .body = body,
                                    .backgroundColor = AppTheme::of(this).scheme.surface});
    refresh();
    arrange();
}

// The receipt's title and footer fields.
void PrintSetPage::titleFields()
{
    header_ =
        new AppTextField({.hint = L10n::text(u"请输入小票标题"_s, u"請輸入收據標題"_s, u"Enter receipt title"_s)});
    header_->setObjectName(u"print-set-header"_s);
    footer_ =
        new AppTextField({.hint = L10n::text(u"请输入小票注脚"_s, u"請輸入收據附註"_s, u"Enter receipt footer"_s)});
    footer_->setObjectName(u"print-set-footer"_s);
    retexts_ << [this] {
        header_->lineEdit()->setPlaceholderText(
            L10n::text(u"请输入小票标题"_s, u"請輸入收據標題"_s, u"Enter receipt title"_s));
        footer_->lineEdit()->setPlaceholderText(
            L10n::text(u"请输入小票注脚"_s, u"請輸入收據附註"_s, u"Enter receipt footer"_s));
    };
}

QList<QWidget*> PrintSetPage::buildSections()
{
    PrintConfig& config = PrintConfig::instance();
    // Turns a PrintConfig setter into the callback that switchRow expects. The callback outlives
    // this function, but the captured reference stays good because it refers to the shared
    // instance and not to a local object.
    const auto sw = [this, &config](const QString& key, Text label, void (PrintConfig::*setter)(bool)) {
        return switchRow(key, std::move(label), [&config, setter](bool on) { (config.*setter)(on); });
    };

    QList<QWidget*> sections;
    // The untitled section has to stay first: arrange takes the first entry of cardBoxes_ for the
    // rows that are shown bare in narrow windows.
    sections << section({},
                        {sw(u"autoPrint"_s, tr3(u"默认勾选打印"_s, u"預設勾選列印"_s, u"Print by default"_s),
                            &PrintConfig::setAutoPrint)},
                        false);
    sections << section(
        tr3(u"小票打印设置"_s, u"收據列印設定"_s, u"Receipt printing"_s),
        {textRow(header_, tr3(u"小票标题"_s, u"收據標題"_s, u"Receipt title"_s)),
         textRow(footer_, tr3(u"小票注脚"_s, u"收據附註"_s, u"Receipt footer"_s)),
         comboRow(u"receiptLanguage"_s, tr3(u"小票语言"_s, u"收據語言"_s, u"Receipt language"_s)),
         sw(u"isBillNo"_s, tr3(u"打印单号"_s, u"列印單號"_s, u"Print bill number"_s), &PrintConfig::setIsBillNo),
         sw(u"isBillDate"_s, tr3(u"打印日期"_s, u"列印日期"_s, u"Print date"_s), &PrintConfig::setIsBillDate),
         sw(u"isUserName"_s, tr3(u"打印收银员"_s, u"列印收銀員"_s, u"Print cashier"_s), &PrintConfig::setIsUserName),
         sw(u"isRemark"_s, tr3(u"打印备注"_s, u"列印備註"_s, u"Print remarks"_s), &PrintConfig::setIsRemark)});
    sections << section(
        tr3(u"店铺打印选项"_s, u"店鋪列印選項"_s, u"Shop printing options"_s),
        {sw(u"isShopTel"_s, tr3(u"店铺电话"_s, u"店鋪電話"_s, u"Shop phone"_s), &PrintConfig::setIsShopTel),
         sw(u"isShopAddress"_s, tr3(u"店铺地址"_s, u"店鋪地址"_s, u"Shop address"_s), &PrintConfig::setIsShopAddress),
         sw(u"isQR"_s, tr3(u"店铺二维码"_s, u"店鋪 QR Code"_s, u"Shop QR code"_s), &PrintConfig::setIsQR)});
    sections << section(
        tr3(u"会员打印选项"_s, u"會員列印選項"_s, u"Member printing options"_s),
        {sw(u"isVipCode"_s, tr3(u"会员卡号"_s, u"會員卡號"_s, u"Member card number"_s), &PrintConfig::setIsVipCode),
         sw(u"isVipName"_s, tr3(u"会员姓名"_s, u"會員姓名"_s, u"Member name"_s), &PrintConfig::setIsVipName),
         sw(u"isMoney"_s, tr3(u"会员余额"_s, u"會員餘額"_s, u"Member balance"_s), &PrintConfig::setIsMoney),
         sw(u"isIntegral"_s, tr3(u"会员积分"_s, u"會員積分"_s, u"Member points"_s), &PrintConfig::setIsIntegral)});
    sections << section(
        tr3(u"打印纸张"_s, u"列印紙張"_s, u"Paper"_s),
        {comboRow(u"receiptPaperMm"_s, tr3(u"小票纸宽"_s, u"收據紙寬"_s, u"Receipt paper width"_s)),
         comboRow(u"tailFeedLines"_s, tr3(u"末尾走纸行数"_s, u"末尾走紙行數"_s, u"Extra feed lines"_s)),
         comboRow(u"labelSize"_s, tr3(u"标签尺寸"_s, u"標籤尺寸"_s, u"Label size"_s)),
         comboRow(u"labelGapMm"_s, tr3(u"标签间隙"_s, u"標籤間隙"_s, u"Label gap"_s)),
         comboRow(u"labelDensity"_s, tr3(u"标签打印浓度"_s, u"標籤列印濃度"_s, u"Label print density"_s))});
    sections << section(tr3(u"打印机"_s, u"印表機"_s, u"Printers"_s),
                        {printerBlock(PrinterRole::receipt), printerBlock(PrinterRole::label)});
    return sections;
}

void PrintSetPage::fillCombos()
{
    // The fixed entries; the language entry's text follows the language in refresh.
    QComboBox* language = combos_.value(u"receiptLanguage"_s);
    // The Chinese entry must keep index 0, because refresh sets its text by that index. Selection
    // goes by the item data "zh" and "en", as the other drop-downs go by their numbers.
    language->addItem(QString(), u"zh"_s);
    language->addItem(u"English"_s, u"en"_s);
    for (int mm : {58, 80})
        combos_.value(u"receiptPaperMm"_s)->addItem(QString::number(mm) + u" mm"_s, mm);
    for (int n = 0; n <= 10; ++n)
        combos_.value(u"tailFeedLines"_s)->addItem(QString::number(n), n);
    for (int n = 0; n <= 8; ++n)
        combos_.value(u"labelGapMm"_s)->addItem(QString::number(n) + u" mm"_s, n);
    for (int n = 0; n <= 15; ++n)
        combos_.value(u"labelDensity"_s)->addItem(QString::number(n), n);
}

// A pick is stored at once and the page shows it.
void PrintSetPage::bindCombos()
{
    PrintConfig& config = PrintConfig::instance();
    QPointer<PrintSetPage> self = this;
    const auto onPick = [this, self](const QString& key, std::function<void(const QVariant&)> store) {
        QComboBox* combo = combos_.value(key);
        // The activated signal comes from the user's choice and not from setCurrentIndex. refresh
        // can therefore select the stored values without writing them back.
        connect(combo, &QComboBox::activated, this, [self, combo, store = std::move(store)](int index) {
            if (!self || index < 0)
                return;
            store(combo->itemData(index));
            self->refresh();
        });
    };
    onPick(u"receiptLanguage"_s, [&config](const QVariant& v) { config.setReceiptLanguage(v.toString()); });
    onPick(u"receiptPaperMm"_s, [&config](const QVariant& v) { config.setReceiptPaperMm(v.toInt()); });
    onPick(u"tailFeedLines"_s, [&config](const QVariant& v) { config.setTailFeedLines(v.toInt()); });
    onPick(u"labelGapMm"_s, [&config](const QVariant& v) { config.setLabelGapMm(v.toInt()); });
    onPick(u"labelDensity"_s, [&config](const QVariant& v) { config.setLabelDensity(v.toInt()); });
    // One pick fills two settings. Choosing 60 × 40 stores the width 60 and then the height 40,
    // and the refresh in onPick follows after both, so no mixed size is shown.
    onPick(u"labelSize"_s, [&config](const QVariant& v) {
        const QSize size = v.toSize();
        config.setLabelWidthMm(size.width());
        config.setLabelHeightMm(size.height());
    });
}

QScrollArea* PrintSetPage::sectionsBody(const QList<QWidget*>& sections)
{
    // Rows of the grid are 24 apart through each card's own bottom margin, so a narrow window's
    // single column can keep its cards 12 apart.
    auto* grid = new AdaptiveGrid({.minTileWidth = 520, .spacing = 24, .runSpacing = 0});
    for (QWidget* s : sections)
        grid->addTile(s);
    auto* frame = new QWidget;
    frame->setObjectName(u"print-set-frame"_s);
    // Kept without margins of its own, since arrange sets them according to the window's width
    // class.
    frameBox_ = new QVBoxLayout(frame);
    frameBox_->setSpacing(0);
    frameBox_->addWidget(grid);
    QScrollArea* body = PageBody::scrolling(frame, 1600, false);
    body->setObjectName(u"print-set-body"_s);
    body->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control; the list scrolls to the focus
    body_ = body;
    return body;
}

// The strip is a child of the viewport and not of the scrolled frame, so it stays put while the
// rows move; pinHeader places it by hand. Its colour comes through a closure because scaffold_ is
// still null at this point and is first needed when the strip paints.
void PrintSetPage::pinnedHeader(QScrollArea* body)
{
    // Narrow windows keep the header of the section being read at the top of the list.
    pinnedBox_ = new PinnedStrip(body->viewport(), [this] { return scaffold_->pageColor(); });
    pinned_ = new GradientSectionHeader(QString(), pinnedBox_);
    pinned_->setObjectName(u"print-set-pinned-header"_s);
    auto* strip = new QVBoxLayout(pinnedBox_);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(pinned_);
    pinnedBox_->hide();
}

// Each field is skipped while it has the focus, so a refill cannot overwrite what is being typed.
// The trimming serves the test alone: a stored text of two spaces counts as empty and gives way to
// the company name or default footer, while " Shop " is shown with its spaces.
void PrintSetPage::fillTexts()
{
    const PrintConfig& config = PrintConfig::instance();
    if (!header_->lineEdit()->hasFocus()) {
        const QString stored = config.header();
        header_->setText(stored.trimmed().isEmpty() ? Session::instance().loginModelOrEmpty().CompanyName() : stored);
        header_->lineEdit()->setCursorPosition(0); // a long text shows its start
    }
    if (!footer_->lineEdit()->hasFocus()) {
        const QString stored = config.footer();
        footer_->setText(stored.trimmed().isEmpty() ? defaultFooter() : stored);
        footer_->lineEdit()->setCursorPosition(0);
    }
}

// The list is rebuilt at each refresh, because its last entry depends on the stored size and its
// wording on the language.
void PrintSetPage::fillLabelSizes()
{
    const PrintConfig& config = PrintConfig::instance();
    const QSize current(int(config.getInt(u"labelWidthMm"_s, 40, 100, 20)),
                        int(config.getInt(u"labelHeightMm"_s, 30, 100, 20)));
    QComboBox* combo = combos_.value(u"labelSize"_s);
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const QSize& s : labelSizePresets())
        combo->addItem(QString::number(s.width()) + u" × "_s + QString::number(s.height()) + u" mm"_s, s);
    // A stored size outside the presets gets an entry of its own at the end: 45 by 35 becomes
    // "Custom 45×35 mm". Once a preset has been picked, the next rebuild leaves that entry out.
    if (!labelSizePresets().contains(current)) {
        const QString size = QString::number(current.width()) + u"×"_s + QString::number(current.height()) + u" mm"_s;
        combo->addItem(L10n::text(u"自定义 "_s, u"自訂 "_s, u"Custom "_s) + size, current);
    }
    // The lookup succeeds in both cases, since the current size is either a preset or was added
    // just above.
    combo->setCurrentIndex(combo->findData(current));
}

// Copies state to widgets in one direction and may be called as often as needed. It leaves the
// contents of the title and footer fields alone, which is why a language change calls fillTexts as
// well.
void PrintSetPage::refresh()
{
    const PrintConfig& config = PrintConfig::instance();
    for (const std::function<void()>& retext : retexts_)
        retext();
    scaffold_->setTitle(L10n::text(u"打印设置"_s, u"打印設定"_s, u"Print settings"_s));
    for (auto it = switches_.cbegin(); it != switches_.cend(); ++it) {
        // Showing the stored value is not a change by the user, so the switch's signals are held
        // back while it is set.
        const QSignalBlocker quiet(it.value());
        it.value()->setValue(config.getBool(it.key()));
    }
    QComboBox* language = combos_.value(u"receiptLanguage"_s);
    language->setItemText(0, L10n::text(u"简体中文"_s, u"簡體中文"_s, u"Simplified Chinese"_s));
    // Selects by item data, not by position. A value that is not in the list gives index -1, which
    // leaves the drop-down with nothing selected.
    const auto choose = [this](const QString& key, const QVariant& value) {
        QComboBox* combo = combos_.value(key);
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(combo->findData(value));
    };
    // Language and paper are reduced to the two entries on offer: what is not "en" shows as
    // Chinese, and a width other than 80 shows as 58. testPrint chooses its paper profile by the
    // same rule.
    choose(u"receiptLanguage"_s, config.receiptLanguage() == u"en" ? u"en"_s : u"zh"_s);
    choose(u"receiptPaperMm"_s, config.receiptPaperMm() == 80 ? 80 : 58);
    choose(u"tailFeedLines"_s, config.tailFeedLines());
    choose(u"labelGapMm"_s, config.labelGapMm());
    choose(u"labelDensity"_s, config.labelDensity());
    fillLabelSizes();
    for (PrinterRole role : PrinterRole::values()) {
        summaries_.value(roleIndex(role))->setText(printerSummary(role));
        // The button follows testing_, so a test in progress keeps it disabled even if a printer
        // change or a language change refreshes the page meanwhile.
        testButtons_.value(roleIndex(role))->setEnabled(!testing_.contains(roleIndex(role)));
    }
}

// Applies the layout for the current width class. It sets the same properties in both directions,
// so it can be run again after a change either way.
void PrintSetPage::arrange()
{
    const bool wide = WindowClass::of(this) >= WindowClass::expanded;
    // Remembered so that resizeEvent can tell when a class boundary has been crossed; pinHeader
    // reads wide_ too, so it has to be set before the call below.
    wide_ = wide;
    large_ = WindowClass::of(this) >= WindowClass::large;
    // Narrow windows: a header over each card; wide ones: titled cards side by side.
    for (QWidget* header : headers_)
        header->setVisible(!wide);
    // Wide: the window's side padding (24, large 32), 12 on top, the grid's rows 24 apart through
    // each card's bottom margin. Narrow: cards 16 in from the sides and 12 apart.
    const int side = WindowClass::of(this).sidePadding();
    const int above = PageLayout::spacingOf(Gap::card, this);
    frameBox_->setContentsMargins(wide ? QMargins(side, above, side, 0) : QMargins());
    const QMargins wideCard = PageLayout::inset(Gap::none, Gap::none, Gap::none, Gap::loose, this);
    const QMargins narrowCard = PageLayout::inset(Gap::section, Gap::none, Gap::section, Gap::card, this);
    for (QBoxLayout* box : cardBoxes_) {
        const bool bare = !wide && box == cardBoxes_.first(); // the untitled section's rows
        box->setContentsMargins(wide ? wideCard : bare ? QMargins() : narrowCard);
    }
    firstCard_->setBare(!wide);
    pinHeader();
    // The counterpart of the header loop above: a section's title stands in its card when wide and
    // in the header over it when narrow, so it is not shown twice.
    for (SectionCard* card : cards_)
        if (card->titleLabel())
            card->titleLabel()->setVisible(wide);
}

void PrintSetPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // The step to large is watched as well because it changes the side padding. Between the
    // boundaries the margins stay as they are and just the pinned strip is placed again.
    const bool large = WindowClass::of(this) >= WindowClass::large;
    if ((WindowClass::of(this) >= WindowClass::expanded) != wide_ || large != large_)
        arrange();
    pinHeader();
}

// Walks the sections from the top and pins the first that qualifies. With a header 40 high, a
// section 400 high scrolled to -100 ends at 299 and is pinned. Scrolled to -370 it ends at 29,
// less than the header's height, and is passed over.
void PrintSetPage::pinHeader()
{
    if (!pinned_)
        return;
    QWidget* viewport = body_->viewport();
    // In a wide window the loop is not entered at all, so control falls through to hiding the
    // strip.
    for (qsizetype i = 0; i < holders_.size() && !wide_; ++i) {
        const QRect shown(holders_[i]->mapTo(viewport, QPoint(0, 0)), holders_[i]->size());
        // Once the section's own header has scrolled away and its rows are still in view.
        if (shown.top() < 0 && shown.bottom() > headers_[i]->height()) {
            pinned_->setText(headers_[i]->text());
            // The strip takes the left edge and width of the section and the height of its own
            // header, so it lies exactly where that header would stand.
            pinnedBox_->setGeometry(shown.left(), 0, shown.width(), headers_[i]->height());
            pinnedBox_->show();
            pinnedBox_->raise();
            return;
        }
    }
    pinnedBox_->hide();
}

// Watches without consuming: the event goes on to the base class, so the field still handles its
// loss of focus. Qt also sends FocusOut when the window is deactivated, so switching to another
// window stores the text too.
bool PrintSetPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == header_->lineEdit())
            PrintConfig::instance().setHeader(header_->text());
        else if (watched == footer_->lineEdit())
            PrintConfig::instance().setFooter(footer_->text());
    }
    return AppPage::eventFilter(watched, event);
}

void PrintSetPage::changeEvent(QEvent* event)
{
    AppPage::changeEvent(event);
    // A change event can arrive before the scaffold has been mounted, when refresh would have no
    // title bar to write to. fillTexts follows because the default footer depends on the language.
    if (event->type() == QEvent::LanguageChange && scaffold_) {
        refresh();
        fillTexts();
    }
}

QCoro::Task<void> PrintSetPage::choosePrinter(PrinterRole role)
{
    QPointer<PrintSetPage> self = this;
    AppPage* chooser = role == PrinterRole::receipt ? static_cast<AppPage*>(new ShowPrinterPage)
                                                    : static_cast<AppPage*>(new ShowTagPrinterPage);
    // The chooser's outcome is not taken from this call. The refresh afterwards reads the saved
    // endpoint again, so it is right whether a printer was picked or the chooser was just closed.
    co_await AppNavigator::pushAdaptive(chooser, PresentKind::dialog);
    if (self)
        self->refresh();
}

QCoro::Task<void> PrintSetPage::testPrint(PrinterRole role)
{
    // One test at a time for a role: a second call returns at once, while the other role can still
    // print. Entering the role before the first await is what makes this hold.
    if (testing_.contains(roleIndex(role)))
        co_return;
    testing_.insert(roleIndex(role));
    refresh();
    QPointer<PrintSetPage> self = this;
    // An exception is kept here instead of leaving at once, so the role is released and its button
    // enabled on failure too. It is rethrown at the end, even if the page has gone in the
    // meantime.
    std::exception_ptr failure;
    try {
        const PrintConfig& config = PrintConfig::instance();
        const QByteArray bytes = role == PrinterRole::receipt
            ? buildReceiptSelfTest(config.receiptLanguage(),
                                   config.receiptPaperMm() == 80 ? PaperProfile::mm80() : PaperProfile::mm58(),
                                   config.tailFeedLines())
            : buildLabelSelfTest(config.receiptLanguage(), LabelProfile::fromConfig(config));
        const PrintDispatchResult result = co_await dispatchPrintResult(role, bytes);
        if (self) {
            self->refresh();
            // The message appears for a result of sent; with another result this method shows
            // nothing itself.
            if (result == PrintDispatchResult::sent) {
                // The message is started but not awaited, so the button is released without
                // waiting for it.
                QCoro::Task<void> shown =
                    Hud::success(L10n::text(u"测试内容已发送"_s, u"測試內容已傳送"_s, u"Test page sent"_s));
                Q_UNUSED(shown);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // The role has to be removed before the refresh, which decides from testing_ whether the
        // button is enabled.
        self->testing_.remove(roleIndex(role));
        self->refresh();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Reads the label and not the configuration, so it tells what is on screen even if the saved
// printer has changed since the last refresh. A role without a label gives an empty string.
QString PrintSetPage::shownSummary(PrinterRole role) const
{
    const QLabel* summary = summaries_.value(role.value());
    return summary ? summary->text() : QString();
}
