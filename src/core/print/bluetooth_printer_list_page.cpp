/*
 * Shows the printers of one role from Bluetooth, USB or the network, connects the one picked and
 * prints the bytes handed over. Changes of the connection, the scan hits, the USB list and the
 * page's own flags end in redraw, which renews the frame if needed, shows or hides the parts and
 * matches the rows to rowSpecs. Taps and buttons start detached coroutines; those that touch the
 * page after an await do so through a QPointer, since it may be gone. A registry by role lets
 * updateOpenPage reach a page already open.
 */
#include "core/print/bluetooth_printer_list_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/print/print_exception.h"
#include "core/print/printer_bluetooth.h"
#include "core/print/transport/tcp_address.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A network printer chosen here may take longer to answer than a silent reconnect allows.
constexpr std::chrono::milliseconds kNetworkConnectTimeout = 10s;

// Holds one page for each role value; a newer page replaces the older entry. An entry does not own
// its page, and its QPointer turns null when the page is destroyed.
QHash<int, QPointer<BluetoothPrinterListPage>>& registry()
{
    static QHash<int, QPointer<BluetoothPrinterListPage>> pages;
    return pages;
}

QString searchingText()
{
    return L10n::text(u"正在扫描打印机"_s, u"正在掃描打印機"_s, u"Searching for printers"_s);
}

QString statusText(bool connected)
{
    return connected ? L10n::text(u"已连接"_s, u"已連線"_s, u"Connected"_s)
                     : L10n::text(u"未连接"_s, u"未連線"_s, u"Not connected"_s);
}

QString nameTitle(const QString& name)
{
    return L10n::text(u"名称:"_s, u"名稱："_s, u"Name: "_s) + name;
}

QString strengthText(int rssi)
{
    return L10n::text(u"强度:"_s, u"訊號強度："_s, u"RSSI: "_s) + QString::number(rssi);
}

QString rowHint()
{
    return L10n::text(u"双击连接此打印机"_s, u"雙擊連線此打印機"_s, u"Activate to connect to this printer."_s);
}

// The screen reader hears a row as one sentence: its parts joined by the language's comma.
QString spokenRow(const QString& lead, const QStringList& parts)
{
    const QString comma = L10n::text(u"，"_s, u"，"_s, u", "_s);
    return lead + parts.join(comma);
}

QWidget* thinBar(const QString& name, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    // A range from 0 to 0 puts QProgressBar in its busy look, as no amount of progress is known
    // here.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    return bar;
}

// A printer drawn on a 24 grid: the paper at the top, the body and the page coming out below.
void paintPrinter(QPainter& p, const QRectF& box, const QColor& ink)
{
    // The glyph is rendered at the device's pixel ratio so that it stays sharp; without a device,
    // 2.0 is assumed.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 2.0;
    p.drawPixmap(box.toRect(), UiGlyphs::pixmap(Glyph::printer, ink, qRound(box.width()), ratio));
}

} // namespace

// What one row shows; the key finds the row again when the list is redrawn.
struct BluetoothPrinterListPage::RowSpec
{
    // The device id for Bluetooth, the printer name for USB, the address for the network. It must
    // be unique within one list, because reconcileRows hashes the rows by it.
    QString key;
    QString title;
    QStringList details;
    bool connected = false;
    QString spoken;
    // May be empty; a click then does nothing.
    std::function<void()> onTap;
};

// One printer: a card in the modern look, a list row in the classic one. Painted from the theme
// at each paint, since a page repeats it for every printer it sees.
class BluetoothPrinterListPage::PrinterRow : public QAbstractButton
{
public:
    using Spec = RowSpec;

    explicit PrinterRow(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setObjectName(u"printer-row"_s);
        // Tab reaches the row, but a mouse click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes the row repaint when the mouse enters or leaves, which the hover tint in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The row is redrawn from the tap, so the tap runs once the click is over.
        connect(this, &QAbstractButton::clicked, this, [this] {
            // With this as the context, the queued call is dropped if the row is deleted first. It
            // reads spec_ when it runs, so a setSpec in between decides what the tap does.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (spec_.onTap)
                        spec_.onTap();
                },
                Qt::QueuedConnection);
        });
    }

    const Spec& spec() const { return spec_; }
    void setSpec(Spec spec)
    {
        spec_ = std::move(spec);
        setText(spec_.title);
        setAccessibleName(spec_.spoken);
        setAccessibleDescription(rowHint());
        // The checked state tells accessibility tools about the connection. A click leaves it
        // alone because nextCheckState is empty, so only setSpec changes it.
        setCheckable(true);
        setChecked(spec_.connected);
        setProperty("connected", spec_.connected);
        // New texts can wrap to another number of lines, so the layout has to ask for the height
        // again.
        updateGeometry();
        update();
    }

    // The width of 320 is only a suggestion; the layout asks heightForWidth for the height at the
    // real width.
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width).height; }

protected:
    bool event(QEvent* e) override
    {
        // Fonts, paddings and the minimum height follow the theme, so a theme change can alter the
        // height as well as the colours.
        if (isThemeChange(e))
            updateGeometry();
        return QAbstractButton::event(e);
    }
    void nextCheckState() override {} // the connection decides, not the click
    void keyPressEvent(QKeyEvent* e) override
    {
        // Enter picks the focused printer as Space does.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // click() emits clicked, so Enter takes the same queued path as the mouse. Returning
            // keeps the key from the base class.
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& s = t.scheme;
        const bool classic = isClassicUi(t);
        // The same placement gives heightForWidth its answer, so what is painted fits the height
        // the layout reserved.
        const Placement at = place(width());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that a border one pixel wide falls on whole pixels and is
        // not cut off at the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool on = spec_.connected;

        QColor titleColour = s.onSurface;
        if (classic) {
            // The surface is painted first and the translucent tints over it, so a connected row
            // under the mouse shows both.
            p.fillRect(rect(), s.surface);
            if (on)
                p.fillRect(rect(), withAlpha(s.primary, 0.08));
            if (underMouse())
                p.fillRect(rect(), withAlpha(s.onSurface, 0.04));
            // The divider starts at the title's left edge, leaving the space under the icon free.
            p.fillRect(QRectF(at.title.left(), height() - t.components.dividerThickness, width() - at.title.left(),
                              t.components.dividerThickness),
                       ColorOps::orElse(t.components.dividerColor, s.outlineVariant));
            if (hasFocus()) {
                p.setPen(QPen(s.primary, 2));
                p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
            }
            paintPrinter(p, at.icon, on ? s.primary : s.onSurfaceVariant);
        } else {
            const double radius = t.components.cardRadius;
            const QColor card = ColorOps::orElse(t.components.cardColor, s.surfaceContainerLow);
            p.setPen(on ? QPen(s.primary, 1.5) : QPen(s.outlineVariant, 1));
            p.setBrush(on ? ColorOps::orElse(s.secondaryContainer, s.secondary) : card);
            p.drawRoundedRect(r, radius, radius);
            if (underMouse()) {
                QPainterPath path;
                path.addRoundedRect(r, radius, radius);
                p.fillPath(path, withAlpha(s.onSurface, 0.04));
            }
            if (hasFocus()) {
                p.setPen(QPen(s.primary, 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
            }
            const QColor badge = ColorOps::orElse(s.primaryContainer, s.primary);
            p.setPen(Qt::NoPen);
            p.setBrush(badge);
            p.drawRoundedRect(at.icon, 12, 12);
            const QColor ink = ColorOps::orElse(s.onPrimaryContainer, s.onPrimary);
            // An inset of 8 in the 44 pixel badge leaves a glyph of 28, the size of the classic
            // icon.
            paintPrinter(p, at.icon.adjusted(8, 8, -8, -8), ink);
            if (on)
                titleColour = ColorOps::orElse(s.onSecondaryContainer, s.onSurface);
        }

        p.setPen(titleColour);
        p.setFont(titleFont(t));
        ElidedLabel::paintLines(&p, at.title, Qt::AlignLeft | Qt::AlignTop, spec_.title, 2);
        // On a connected modern card the background is the selection colour, so the quieter texts
        // take the title's colour; elsewhere they use the variant colour.
        const QColor quiet = on && !classic ? titleColour : s.onSurfaceVariant;
        // place leaves this rectangle empty when there are no details, as in USB and network rows.
        if (!at.details.isEmpty()) {
            p.setPen(quiet);
            p.setFont(detailFont(t));
            ElidedLabel::paintLines(&p, at.details, Qt::AlignLeft | Qt::AlignTop, detailsLine(), 2);
        }
        p.setPen(on ? s.primary : quiet);
        p.setFont(statusFont(t));
        ElidedLabel::paintLines(&p, at.status, (at.statusBelow ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                                statusText(on), 1);

        // The mark: a tick in a filled disc while connected, an empty radio otherwise.
        const QRectF mark = QRectF(at.mark).adjusted(1, 1, -1, -1);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(ColorOps::orElse(t.components.radioOn, s.primary));
            p.drawEllipse(mark);
            // The tick keeps 3 pixels clear on each side, hence the width less 6: a mark of 22
            // gets a glyph of 16.
            p.drawPixmap(at.mark.adjusted(3, 3, -3, -3),
                         UiGlyphs::pixmap(Glyph::check, s.onPrimary, at.mark.width() - 6, devicePixelRatioF()));
        } else {
            p.setPen(QPen(ColorOps::orElse(t.components.radioOff, s.outline), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(mark.adjusted(1, 1, -1, -1));
        }
    }

private:
    // The result of place for one width. paintEvent reads the rectangles and heightForWidth only
    // the height, so measuring and painting cannot drift apart.
    struct Placement
    {
        QRectF icon;
        QRect title, details, status, mark;
        bool statusBelow = false;
        int height = 0;
    };

    static QFont titleFont(const AppTheme& t)
    {
        return UiText::font(t, isClassicUi(t) ? t.textTheme.bodyLarge : t.textTheme.titleMedium);
    }
    static QFont detailFont(const AppTheme& t) { return UiText::font(t, t.textTheme.bodySmall); }
    static QFont statusFont(const AppTheme& t) { return UiText::font(t, t.textTheme.labelMedium); }
    QString detailsLine() const { return spec_.details.join(u"   "_s); }

    // Counts the lines with the same eliding helper class that paints them, so the height fits the
    // text as drawn. Empty text takes no height, and the width is kept at 1 or more.
    static int linesHeight(const QString& text, const QFont& font, int width, int maxLines)
    {
        if (text.isEmpty())
            return 0;
        return int(ElidedLabel::elidedLines(text, font, std::max(1, width), maxLines).size())
            * QFontMetrics(font).lineSpacing();
    }

    // Where everything goes at a width: the icon first, the texts in the middle, the status and
    // the mark at the end, or the status under the title when the row is narrow.
    Placement place(int width) const
    {
        const AppTheme& t = AppTheme::of(this);
        const bool classic = isClassicUi(t);
        Placement at;
        const int padH = 16;
        const int padV = classic ? 10 : 14;
        const int iconSize = classic ? 28 : 44;
        const int markSize = classic ? 20 : 22;
        const int gap = 12;
        const QFont tf = titleFont(t), df = detailFont(t), sf = statusFont(t);
        const QFontMetrics sfm(sf);
        // A modern row narrower than 480 pixels, or a text scale above 1.4, leaves too little room
        // for the status beside the title. Classic rows keep it at the end.
        at.statusBelow = !classic && (width < 480 || UiText::scale() > 1.4);
        // Capped at a third of the row, so a long translation or large text cannot crowd out the
        // title.
        const int statusW = std::min(sfm.horizontalAdvance(statusText(spec_.connected)) + 2, width / 3);
        // A modern row 600 wide with a status 80 wide beside the title: the text starts at 16 + 44
        // + 12 = 72 and ends at 600 - 16 - 22 - 12 = 550, less 80 + 12, which is 458. The texts
        // get 386 pixels.
        const int textLeft = padH + iconSize + gap;
        int textRight = width - padH - markSize - gap;
        if (!at.statusBelow)
            textRight -= statusW + gap;
        // The floor keeps the width positive when the row is narrower than its fixed parts.
        const int textW = std::max(40, textRight - textLeft);

        const int titleH = linesHeight(spec_.title, tf, textW, 2);
        const int detailsH = linesHeight(detailsLine(), df, textW, 2);
        const int statusH = sfm.lineSpacing();
        // The stack of texts with gaps of 4. In a modern row with a title of 24, details of 18 and
        // a status of 16 below, that is 24 + 22 + 20 = 66, and the row becomes 66 + 28 = 94 high.
        // A title of 24 alone is lower than the icon, so 44 + 28 = 72 applies.
        int block = titleH + (detailsH ? 4 + detailsH : 0) + (at.statusBelow ? 4 + statusH : 0);
        const int minHeight = classic ? 56 : 72;
        at.height = std::max(minHeight, std::max(block, iconSize) + 2 * padV);

        // y walks down the same parts and gaps that block added up. The two must change together,
        // or the stack is no longer centred.
        int y = (at.height - block) / 2;
        at.title = QRect(textLeft, y, textW, titleH);
        y += titleH;
        if (detailsH) {
            at.details = QRect(textLeft, y + 4, textW, detailsH);
            y += 4 + detailsH;
        }
        const int markX = width - padH - markSize;
        at.mark = QRect(markX, (at.height - markSize) / 2, markSize, markSize);
        at.status = at.statusBelow ? QRect(textLeft, y + 4, textW, statusH)
                                   : QRect(markX - gap - statusW, (at.height - statusH) / 2, statusW, statusH);
        at.icon = QRectF(padH, (at.height - iconSize) / 2.0, iconSize, iconSize);
        return at;
    }

    Spec spec_;
};

// data is the job to print; without it the page has no Print action and serves only to choose a
// printer. The hub and the role's connection belong to others and are only pointed to here.
BluetoothPrinterListPage::BluetoothPrinterListPage(PrinterRole role, std::optional<QByteArray> data, QWidget* parent)
    : ThemeFollower(parent), PageLifecycle(this), role_(role), hub_(&PrinterBluetooth::instance()),
      connection_(&hub_->connection(role)), data_(std::move(data))
{
    setObjectName(u"BluetoothPrinterListPage"_s);
    // The saved printer's kind decides where the page opens, else the source chosen last time.
    const std::optional<PrinterEndpoint> saved = role_.savedEndpoint();
    // Any other kind, or nothing remembered, leaves source_ at its initial value.
    const std::optional<PrintTransportKind> kind = saved ? std::optional(saved->kind) : role_.lastSource();
    if (kind == PrintTransportKind::usb)
        source_ = Source::usb;
    else if (kind == PrintTransportKind::tcp)
        source_ = Source::network;
    // source_ must be settled by now, since the switch is built with it selected. The signals are
    // connected only afterwards, because redraw uses the widgets made here.
    setupContent();
    if (saved && saved->kind == PrintTransportKind::tcp)
        address_->setText(saved->deviceId);

    registry().insert(role_.value(), this);
    connect(connection_, &PrinterConnection::changed, this, [this] { redraw(); });
    connect(hub_, &PrinterBluetooth::scanHitsChanged, this, [this] { redraw(); });
    connect(connection_, &PrinterConnection::events, this, [this](const PrinterConnectionEvent& e) {
        if (std::holds_alternative<PrinterConnected>(e)) {
            showMessage(L10n::text(u"连接成功！"_s, u"連線成功！"_s, u"Connection successful!"_s));
        } else if (const auto* failed = std::get_if<PrinterConnectFailed>(&e)) {
            // The text follows the transport that was tried, not the source on show, since the
            // user may have switched during the attempt.
            switch (failed->kind) {
            case PrintTransportKind::tcp:
                showMessage(L10n::text(u"无法连接网络打印机，请检查地址、端口和网络"_s,
                                       u"無法連線至網路印表機，請檢查位址、連接埠與網路"_s,
                                       u"Cannot reach the network printer. Check the address, port and network"_s));
                break;
            case PrintTransportKind::usb:
                showMessage(L10n::text(u"未找到该打印机，请确认已连接并安装驱动"_s,
                                       u"找不到此印表機，請確認已連接並安裝驅動程式"_s,
                                       u"Printer not found. Make sure it is connected and its driver is installed"_s));
                break;
            case PrintTransportKind::ble:
                showMessage(L10n::text(u"连接失败"_s, u"連線失敗"_s, u"Connection failed"_s));
                break;
            }
        }
    });
    redraw();
}

BluetoothPrinterListPage::~BluetoothPrinterListPage()
{
    auto it = registry().find(role_.value());
    // A newer page of the same role may have taken the entry; erasing that one would make isOpen
    // report it as closed.
    if (it != registry().end() && it.value() == this)
        registry().erase(it);
    // Nothing happens on the hub when another page owns the scan by now.
    hub_->stopScan(this);
}

// Builds the parts once and puts them into content_, which stays while buildFrame replaces the
// scaffold around it. Every source's parts are made up front, and redraw only shows or hides them.
void BluetoothPrinterListPage::setupContent()
{
    // The segment index is cast to Source and back, so the labels must stay in the order of that
    // enum.
    sources_ = new SegmentedControl({.labels = {L10n::text(u"蓝牙"_s, u"藍牙"_s, u"Bluetooth"_s), u"USB"_s,
                                                L10n::text(u"网络"_s, u"網路"_s, u"Network"_s)},
                                     .selected = int(source_),
                                     .onSelected = [this](int i) { chooseSource(Source(i)); }});
    sources_->setObjectName(u"print-sources"_s);

    progress_ = new QWidget;
    progress_->setObjectName(u"print-progress"_s);
    auto* progressColumn = new QVBoxLayout(progress_);
    progressColumn->setContentsMargins(0, 4, 0, 4);
    progressColumn->setSpacing(8);
    progressColumn->addWidget(thinBar(u"print-progress-bar"_s, progress_));
    progressText_ = new QLabel(searchingText(), progress_);
    progressText_->setAlignment(Qt::AlignCenter);
    progressText_->setWordWrap(true);
    progressColumn->addWidget(progressText_);

    empty_ = new QLabel;
    empty_->setObjectName(u"print-empty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setContentsMargins(24, 32, 24, 32);

    // Made without a parent; adding it to the column below gives it to content_.
    networkBar_ = thinBar(u"print-network-progress"_s, nullptr);

    rowsBox_ = new QWidget;
    rowsBox_->setObjectName(u"print-rows"_s);
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);

    // The address entry: the field, its help and the button, on a card in the modern look.
    const QString label =
        L10n::text(u"打印机 IP 地址或主机名"_s, u"印表機 IP 位址或主機名稱"_s, u"Printer IP address or host name"_s);
    address_ = new AppTextField(
        {.hint = u"192.168.1.50"_s,
         .onSubmitted = [this](const QString&) { launchDetached([this] { return connectTypedAddress(); }); },
         .textInputAction = InputAction::done,
         .semanticLabel = label});
    address_->setObjectName(u"print-network-address"_s);
    // An address is no prose: no completion or correction.
    address_->editor()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText
                                            | Qt::ImhUrlCharactersOnly);
    help_ = new QLabel(L10n::text(
        u"端口可省略，缺省为 9100，例如 192.168.1.50 或 192.168.1.50:9100。请确保设备与打印机在同一网络。"_s,
        u"連接埠可省略，預設為 9100，例如 192.168.1.50 或 192.168.1.50:9100。請確保裝置與印表機在同一網路。"_s,
        u"The port is optional and defaults to 9100, for example 192.168.1.50 or 192.168.1.50:9100. Make sure this device and the printer are on the same network."_s));
    help_->setObjectName(u"print-network-help"_s);
    help_->setWordWrap(true);
    connect_ = new QPushButton(L10n::text(u"连接"_s, u"連線"_s, u"Connect"_s));
    connect_->setObjectName(u"print-network-connect"_s);
    connect_->setProperty("tessaroFilled", true);
    connect(connect_, &QPushButton::clicked, this,
            [this] { launchDetached([this] { return connectTypedAddress(); }); });
    auto* buttonBox = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttonBox);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch(1);
    buttonRow->addWidget(connect_);
    // The card lines up with the rows above it, so it takes no margin of its own.
    auto* entry = new SectionCard({.margin = QMargins(0, 0, 0, 0)});
    entry->addChild(new FormLabelRow(label, address_, {.labelWidth = 120}));
    entry->addChild(new FormRow(help_, {.minHeight = 0, .padding = QMargins(16, 4, 16, 4)}));
    entry->addChild(new FormRow(buttonBox, {.minHeight = 0, .padding = QMargins(16, 8, 16, 12)}));
    entry_ = entry;
    entry_->setObjectName(u"print-network-entry"_s);

    content_ = new QWidget;
    content_->setObjectName(u"print-content"_s);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 12, 0, 16);
    column->setSpacing(12);
    switchBox_ = new QWidget;
    auto* switchRow = new QHBoxLayout(switchBox_);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->addWidget(sources_);
    column->addWidget(switchBox_);
    column->addWidget(progress_);
    column->addWidget(networkBar_);
    column->addWidget(empty_);
    column->addWidget(rowsBox_);
    column->addWidget(entry_);
    column->addStretch(1);
    // The width of the content decides whether the source labels fit side by side, so its resizes
    // are watched.
    content_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // applyTheme styles the labels and rows made above, and buildFrame adds the scaffold to the
    // page's layout, so both can run only now.
    applyTheme();
    buildFrame();
}

// The bar's actions are fixed when the scaffold is made, so a change of them makes a new one
// around the same content.
void BluetoothPrinterListPage::buildFrame()
{
    // These two facts alone decide which actions the bar has. The title is not part of the key,
    // because redraw sets it on the existing scaffold.
    const std::pair<bool, bool> key{source_ == Source::usb, data_.has_value()};
    if (frameKey_ == key)
        return;
    frameKey_ = key;
    // Moving the content out of its frame loses the focus, so a focused widget inside it is
    // remembered and focused again at the end. The pointer stays valid because the content itself
    // is not deleted.
    QWidget* focused = QApplication::focusWidget();
    const bool keepFocus = focused && content_->isAncestorOf(focused);
    // The content must leave the old frame before that is deleted, or it would be destroyed along
    // with it.
    content_->setParent(this);
    // Nothing inside the old frame is running this: the redraws that change the actions come
    // from the content, the connection or dispatch. It goes at once, so its body no longer
    // places the content.
    delete scaffold_;
    QList<QWidget*> actions;
    // The USB list is read only on request, hence the refresh action; scan hits arrive by signal.
    if (key.first) {
        auto* refresh =
            new NavAction({.icon = Glyph::refresh,
                           .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                           .onPressed = [this] { launchDetached([this] { return loadWindowsPrinters(); }); }});
        refresh->setObjectName(u"print-refresh"_s);
        actions << refresh;
    }
    if (key.second) {
        auto* print = new NavAction({.label = L10n::text(u"打印"_s, u"列印"_s, u"Print"_s),
                                     .onPressed = [this] { launchDetached([this] { return this->print(); }); }});
        print->setObjectName(u"print-action"_s);
        actions << print;
    }
    NavScaffoldOptions o;
    o.title = titleText();
    QScrollArea* body = PageBody::scrolling(content_, 960);
    // Tab goes from control to control; the scroll area follows the focus by itself.
    body->setFocusPolicy(Qt::NoFocus);
    o.body = body;
    o.brandHeader = true;
    o.headerHeight = 88;
    o.actions = actions;
    scaffold_ = new NavScaffold(o);
    layout()->addWidget(scaffold_);
    content_->show(); // taking it out of the old frame hid it
    if (keepFocus && focused)
        focused->setFocus(Qt::OtherFocusReason);
}

void BluetoothPrinterListPage::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(progressText_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    UiText::apply(empty_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    UiText::apply(help_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    // Classic rows lie on one surface like a list; modern rows are separate cards.
    rowsLayout_->setSpacing(isClassicUi(t) ? 0 : 8);
    fitSourceSwitch();
}

bool BluetoothPrinterListPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::Resize)
        fitSourceSwitch();
    // The resize is only observed; the base class still decides whether the event is filtered.
    return AppPage::eventFilter(watched, event);
}

void BluetoothPrinterListPage::fitSourceSwitch()
{
    // Three labels side by side need about 80 pixels each at the user's text size.
    const bool row = isClassicUi(AppTheme::of(this)) || content_->width() >= 240 * UiText::scale();
    // At a text scale of 1.5 the limit is 360 pixels, so modern content 320 wide stacks the
    // labels. The classic look keeps them in a row at any width.
    sources_->setOrientation(row ? Qt::Horizontal : Qt::Vertical);
    // Rows may run to the window's edges (a classic list), the switch keeps clear of them.
    const auto* body = qobject_cast<const PageBody*>(content_->parentWidget());
    // The first call comes before the content has a frame; body is null then and no inset is
    // added.
    const int inset = body && body->sidePadding() == 0 ? 12 : 0;
    switchBox_->layout()->setContentsMargins(inset, 0, inset, 0);
}

// RSSI is negative and stronger towards zero: -60 still counts as strong, -61 to -80 as medium,
// and -81 or less as weak.
QString BluetoothPrinterListPage::signalLevel(int rssi)
{
    if (rssi >= -60)
        return L10n::text(u"信号强"_s, u"訊號強"_s, u"Strong signal"_s);
    if (rssi >= -80)
        return L10n::text(u"信号中"_s, u"訊號中"_s, u"Medium signal"_s);
    return L10n::text(u"信号弱"_s, u"訊號弱"_s, u"Weak signal"_s);
}

// Tells whether the role's connection runs over the given source. Rows check this beside the id,
// so an equal id under another transport is not marked as connected. With no transport the answer
// is false for every source.
bool BluetoothPrinterListPage::connectedVia(Source source) const
{
    const std::optional<PrintTransportKind> kind = connection_->transportKind();
    switch (source) {
    case Source::bluetooth:
        return kind == PrintTransportKind::ble;
    case Source::usb:
        return kind == PrintTransportKind::usb;
    case Source::network:
        return kind == PrintTransportKind::tcp;
    }
    return false;
}

QString BluetoothPrinterListPage::titleText() const
{
    // The printer's name appears only under the source that carries the connection; under the
    // others the title names the source.
    if (connectedVia(source_))
        return L10n::text(u"已连接-"_s, u"已連線-"_s, u"Connected: "_s) + connection_->currentName();
    switch (source_) {
    case Source::usb:
        return L10n::text(u"USB 打印机"_s, u"USB 印表機"_s, u"USB printers"_s);
    case Source::network:
        return L10n::text(u"网络打印机"_s, u"網路印表機"_s, u"Network printer"_s);
    case Source::bluetooth:
        break;
    }
    return L10n::text(u"蓝牙列表"_s, u"藍牙列表"_s, u"Bluetooth printers"_s);
}

// Derives the rows of the chosen source from the current state and touches no widgets;
// reconcileRows applies the result.
QList<BluetoothPrinterListPage::RowSpec> BluetoothPrinterListPage::rowSpecs()
{
    QList<RowSpec> specs;
    // An empty optional equals no id, so without a current printer no row is marked as connected.
    const std::optional<QString>& current = connection_->currentId();
    const auto endpointRow = [&](const QString& key, const QString& name, bool connected) {
        RowSpec r;
        r.key = key;
        r.title = nameTitle(name);
        r.connected = connected;
        r.spoken = spokenRow(QString(), {name, statusText(connected)});
        return r;
    };
    switch (source_) {
    case Source::bluetooth:
        for (const BleScanHit& hit : *hub_->scanHits()) {
            RowSpec r;
            r.key = hit.deviceId;
            r.title = nameTitle(hit.name);
            r.details = {signalLevel(hit.rssi), strengthText(hit.rssi)};
            r.connected = current == hit.deviceId && connectedVia(Source::bluetooth);
            // Spoken from the bare name and the status word; the visible title with its label is
            // not repeated.
            r.spoken = spokenRow(L10n::text(u"打印机 "_s, u"打印機 "_s, u"Printer "_s),
                                 {hit.name, r.details[0], r.details[1], statusText(r.connected)});
            r.onTap = [this, id = hit.deviceId, name = hit.name] {
                // The task gets the connection itself and not the page, so it does not depend on
                // the page staying open.
                PrinterConnection* c = connection_;
                launchDetached([c, id, name]() -> QCoro::Task<void> { co_await c->connect(id, name); });
            };
            specs << r;
        }
        break;
    case Source::usb:
        for (const QString& name : windowsPrinters_) {
            RowSpec r = endpointRow(name, name, current == name && connectedVia(Source::usb));
            r.onTap = [this, name] {
                PrinterConnection* c = connection_;
                launchDetached([c, name]() -> QCoro::Task<void> {
                    // A USB printer has no id apart from its name, so the name fills both fields.
                    PrinterEndpoint endpoint{PrintTransportKind::usb, name, name};
                    co_await c->connectEndpoint(std::move(endpoint));
                });
            };
            specs << r;
        }
        break;
    case Source::network:
        // Network printers are not searched for: the list holds at most the saved one, and a new
        // one is typed in below.
        if (const std::optional<PrinterEndpoint> saved = role_.savedEndpoint();
            saved && saved->kind == PrintTransportKind::tcp) {
            // An endpoint saved without a name is shown by its address.
            const QString name = saved->deviceName.isEmpty() ? saved->deviceId : saved->deviceName;
            RowSpec r = endpointRow(saved->deviceId, name, current == saved->deviceId && connectedVia(Source::network));
            r.onTap = [this, endpoint = *saved] {
                launchDetached([this, endpoint] { return connectNetwork(endpoint); });
            };
            specs << r;
        }
        break;
    }
    return specs;
}

void BluetoothPrinterListPage::reconcileRows(const QList<RowSpec>& specs)
{
    // Rows are kept by key so a redraw leaves the focused row focused.
    QHash<QString, PrinterRow*> old;
    for (PrinterRow* row : std::as_const(rows_))
        old.insert(row->spec().key, row);
    rows_.clear();
    for (int i = 0; i < specs.size(); ++i) {
        // take removes a reused row from old, so what is left after the loop is exactly the rows
        // to drop.
        PrinterRow* row = old.take(specs[i].key);
        if (!row)
            row = new PrinterRow(rowsBox_);
        rows_ << row;
        row->setSpec(specs[i]);
        // Only rows out of place are moved. A new row is not in the layout yet, so its index of -1
        // brings it here too.
        if (rowsLayout_->indexOf(row) != i) {
            rowsLayout_->removeWidget(row);
            rowsLayout_->insertWidget(i, row);
        }
        row->show();
    }
    for (PrinterRow* row : std::as_const(old)) {
        rowsLayout_->removeWidget(row);
        row->hide();
        // Deleted later, not at once, because a tap runs inside the row's own queued call and can
        // lead to a redraw that drops this row.
        row->deleteLater();
    }
    rowsBox_->setVisible(!specs.isEmpty());
    // Rows come and go after the rest was made; Tab still reads the page top to bottom.
    QWidget* previous = sources_->segment(sources_->count() - 1);
    for (PrinterRow* row : std::as_const(rows_)) {
        QWidget::setTabOrder(previous, row);
        previous = row;
    }
    QWidget::setTabOrder(previous, address_->editor());
    QWidget::setTabOrder(address_->editor(), connect_);
}

// Carries the page's whole state into its widgets and can be called at any time after
// setupContent; a repeat with the same state changes nothing visible. buildFrame comes first, as
// it may replace the scaffold that gets the title.
void BluetoothPrinterListPage::redraw()
{
    buildFrame();
    scaffold_->setTitle(titleText());
    sources_->setSelected(int(source_));

    const bool bluetooth = source_ == Source::bluetooth;
    const bool usb = source_ == Source::usb;
    // A network connection attempt does not count here; it has its own bar and leaves the saved
    // row and the entry in view.
    const bool busy = (bluetooth && scanning_) || (usb && loading_);
    // For the network source this looks at the USB list, but the result goes unused: the text
    // below is made only for Bluetooth and USB.
    const bool none = bluetooth ? hub_->scanHits()->isEmpty() : windowsPrinters_.isEmpty();
    progress_->setVisible(busy);
    QString emptyText;
    if ((bluetooth || usb) && none && !busy) {
        emptyText = bluetooth ? L10n::text(u"未发现打印机"_s, u"未發現打印機"_s, u"No printers found"_s)
            : !listError_.isEmpty()
            ? listError_
            : L10n::text(u"没有找到系统打印机。请连接 USB 打印机并安装驱动后，点击刷新。"_s,
                         u"找不到系統印表機。請連接 USB 印表機並安裝驅動程式後，點擊重新整理。"_s,
                         u"No printers found. Connect the USB printer, install its driver, then tap Refresh."_s);
    }
    empty_->setText(emptyText);
    empty_->setVisible(!emptyText.isEmpty());
    networkBar_->setVisible(source_ == Source::network && networkConnecting_);
    entry_->setVisible(source_ == Source::network);
    // Disabled during an attempt. Enter in the address field does not pass through the button, so
    // the coroutines check the flag as well.
    connect_->setEnabled(!networkConnecting_);
    reconcileRows(rowSpecs());
    announceLive(busy ? searchingText() : emptyText);
}

void BluetoothPrinterListPage::announceLive(const QString& text)
{
    // A live region speaks when its text appears or changes, not on every redraw; before the
    // page is first shown nothing has started yet.
    if (firstAppearance_ || text == announced_)
        return;
    // Stored even when empty, so a text that goes away and comes back is spoken again: searching,
    // then rows, then searching.
    announced_ = text;
    if (!text.isEmpty())
        Announcer::announce(progress_->isVisible() ? progressText_ : empty_, text);
}

// The first block runs once for the page. Automatic connecting and the scan or list load are
// started on each call, so a page that appears again refreshes its printers.
void BluetoothPrinterListPage::viewWillAppear()
{
    if (firstAppearance_) {
        // Cleared before the scan or load starts, because announceLive stays silent while it is
        // set.
        firstAppearance_ = false;
        if (data_ && !connection_->isReady())
            showMessage(role_.preparingMessage());
        // Back navigation waits while a job is being sent.
        if (Route* route = Route::of(this))
            route->setWillPop([self = QPointer(this)] { return !self || !self->printing_; });
    }
    connection_->enableAutoConnect();
    if (source_ == Source::bluetooth)
        startScan();
    else if (source_ == Source::usb)
        launchDetached([this] { return loadWindowsPrinters(); });
}

void BluetoothPrinterListPage::showMessage(const QString& text)
{
    Hud::message(text);
}

void BluetoothPrinterListPage::startScan()
{
    // The hub outlives the page, so its callbacks hold a QPointer and do nothing once the page is
    // gone. The page passed as the last argument marks who owns the scan, which stopScan(this)
    // relies on.
    QPointer<BluetoothPrinterListPage> self = this;
    const auto setScanning = [self](bool on) {
        // A repeat of the current state causes no redraw.
        if (!self || self->scanning_ == on)
            return;
        self->scanning_ = on;
        self->redraw();
    };
    hub_->startScan(
        [self](const QString& message) {
            if (!self)
                return;
            self->scanning_ = false;
            self->redraw(); // also when it was off already: the empty list speaks up now
            self->showMessage(message);
        },
        setScanning, this);
}

// Choosing the source already shown does nothing, so it restarts neither a scan nor a load.
// Otherwise the view changes first and the slower work follows.
void BluetoothPrinterListPage::chooseSource(Source source)
{
    if (source == source_)
        return;
    source_ = source;
    redraw();
    const PrintTransportKind kind = source == Source::usb ? PrintTransportKind::usb
        : source == Source::network                       ? PrintTransportKind::tcp
                                                          : PrintTransportKind::ble;
    // The role is captured by value and not through the page, and the switch does not wait for the
    // choice to be stored.
    launchDetached([role = role_, kind] { return role.rememberSource(kind); });
    if (source == Source::bluetooth) {
        startScan();
        return;
    }
    // Scanning serves only the Bluetooth list, so it ends when another source is chosen.
    hub_->stopScan(this);
    if (source == Source::usb)
        launchDetached([this] { return loadWindowsPrinters(); });
}

QCoro::Task<void> BluetoothPrinterListPage::loadWindowsPrinters()
{
    QPointer<BluetoothPrinterListPage> self = this;
    // Each load takes the next number. If loads 1 and 2 overlap and 2 finishes first, 1 finds the
    // sequence at 2 and returns, so it neither brings back an older list nor ends the progress bar
    // early.
    const int load = ++loadSequence_;
    loading_ = true;
    redraw();
    // A shared copy keeps the spooler alive across the await, even if the page goes meanwhile.
    const std::shared_ptr<Win32Spooler> spooler = hub_->spooler();
    std::optional<QStringList> printers;
    QString failure;
    try {
        printers = co_await spooler->listPrinters();
    } catch (const PrintException& e) {
        qWarning().noquote() << u"USB printer list failed: "_s + e.message();
        failure = e.message();
    } catch (const std::exception& e) {
        // Other exceptions are only logged; failure stays empty, so their text never reaches the
        // page.
        qWarning().noquote() << u"USB printer list failed: "_s + QString::fromUtf8(e.what());
    }
    // Only the newest load may change the list; older ones finish into nothing.
    if (!self || load != self->loadSequence_)
        co_return;
    if (printers)
        self->windowsPrinters_ = *printers;
    // A successful load clears the earlier error. redraw shows the text only while the list is
    // empty; a failed load keeps the names it had.
    self->listError_ = failure;
    self->loading_ = false;
    self->redraw();
    // A print service that failed is not the same as no printers: say which.
    if (!failure.isEmpty())
        self->showMessage(failure);
}

QCoro::Task<void> BluetoothPrinterListPage::connectTypedAddress()
{
    // Enter in the field gets here even while the button is disabled.
    if (networkConnecting_)
        co_return;
    if (address_->editor()->hasFocus())
        address_->editor()->clearFocus();
    const std::optional<TcpAddress> parsed = TcpAddress::parse(address_->text());
    if (!parsed) {
        showMessage(L10n::text(u"请输入有效的打印机地址，例如 192.168.1.50 或 192.168.1.50:9100"_s,
                               u"請輸入有效的印表機位址，例如 192.168.1.50 或 192.168.1.50:9100"_s,
                               u"Enter a valid printer address, for example 192.168.1.50 or 192.168.1.50:9100"_s));
        co_return;
    }
    // The parsed form is written back, so the user sees the address that is really tried. It also
    // serves as the endpoint's id and name.
    const QString text = parsed->address();
    address_->setText(text);
    // A named endpoint: g++ 12 destroys a temporary argument of a co_await twice.
    PrinterEndpoint endpoint{PrintTransportKind::tcp, text, text};
    co_await connectNetwork(std::move(endpoint));
}

QCoro::Task<void> BluetoothPrinterListPage::connectNetwork(PrinterEndpoint endpoint)
{
    // A tap on the saved row comes straight here, past the check in connectTypedAddress.
    if (networkConnecting_)
        co_return;
    QPointer<BluetoothPrinterListPage> self = this;
    // Set before the await, so a second tap during the attempt finds it and returns.
    networkConnecting_ = true;
    redraw();
    PrinterConnection* connection = connection_;
    std::exception_ptr error;
    try {
        // The outcome reaches the page as a connection event.
        co_await connection->connectEndpoint(std::move(endpoint), kNetworkConnectTimeout);
    } catch (...) {
        // Held back until the flag is cleared; rethrown at once, it would leave the bar running
        // and the button disabled.
        error = std::current_exception();
    }
    if (self) {
        self->networkConnecting_ = false;
        self->redraw();
    }
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<void> BluetoothPrinterListPage::print()
{
    if (!connection_->isReady()) {
        showMessage(L10n::text(u"打印机正在准备中..."_s, u"打印機正在準備中..."_s, u"Printer is preparing..."_s));
        co_return;
    }
    if (!data_ || printing_)
        co_return;
    QPointer<BluetoothPrinterListPage> self = this;
    // Set before the await, it blocks a second print and makes the route refuse back navigation
    // until send is over.
    printing_ = true;
    redraw();
    PrinterConnection* connection = connection_;
    bool sent = false;
    std::exception_ptr other;
    try {
        co_await connection->send(*data_);
        // Reached only when send did not throw; only then does the page close with the result
        // true.
        sent = true;
    } catch (const PrintException& e) {
        // The page stays with its bytes, so the user can connect again and retry.
        Hud::loading(e.message());
    } catch (...) {
        // Kept so that printing_ is cleared first; otherwise the page would stay blocked for back
        // navigation and for another try.
        other = std::current_exception();
    }
    if (self) {
        // Cleared before the pop below, since the route's check reads this flag.
        self->printing_ = false;
        self->redraw();
        if (sent)
            AppNavigator::pop(self, true);
    }
    if (other)
        std::rethrow_exception(other);
}

// Replaces the job of a page already open. If it was opened without one, redraw finds a changed
// frame key and adds the Print action.
void BluetoothPrinterListPage::handOver(QByteArray bytes)
{
    data_ = std::move(bytes);
    redraw();
    if (!connection_->isReady())
        showMessage(role_.preparingMessage());
}

bool BluetoothPrinterListPage::isOpen(PrinterRole role)
{
    // A popped page may linger through its exit; it no longer counts as open.
    const QPointer<BluetoothPrinterListPage> page = registry().value(role.value());
    return page && page->isLifecycleMounted();
}

// Gives the bytes to the open page of the role. False means that no page took them, so the caller
// still has to deal with the job.
bool BluetoothPrinterListPage::updateOpenPage(PrinterRole role, QByteArray bytes)
{
    if (!isOpen(role))
        return false;
    // The lookup cannot come back null, since isOpen has just found the page and nothing runs in
    // between.
    registry().value(role.value())->handOver(std::move(bytes));
    return true;
}
