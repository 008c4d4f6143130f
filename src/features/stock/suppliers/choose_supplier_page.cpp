// The supplier picker: the supplier list as options, one choice closes it.

#include "features/stock/suppliers/choose_supplier_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_row_shell.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/report_texts.h"
#include "features/stock/suppliers/supplier_form.h"
#include "features/stock/suppliers/supplier_page.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// The state of a supplier on container colours, read when painted so a theme change shows.
class StatusChip : public QWidget
{
public:
    StatusChip(QString text, bool stopped) : text_(std::move(text)), stopped_(stopped)
    {
        // The chip paints its own text and has no child label, so the accessible name is what lets
        // a screen reader announce the state.
        setObjectName(u"chooseSupplierStatus"_s);
        setAccessibleName(text_);
    }
    QString text() const { return text_; }
    QSize sizeHint() const override
    {
        // Measured with the same font that paintEvent draws with, so the text fits: 8 pixels are
        // left on each side and 2 above and below. A text 30 wide and 14 high gives a chip of 46
        // by 18.
        const QFontMetrics m(chipFont());
        return {m.horizontalAdvance(text_) + 16, m.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::of(this).scheme;
        ShapePainter p(this);
        p.setBrush(stopped_ ? ColorOps::orElse(s.errorContainer, s.error)
                            : ColorOps::orElse(s.tertiaryContainer, s.secondaryContainer));
        // A radius of half the height makes both ends full half circles, whatever the text size
        // is.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // Chosen by the same flag as the background, so text and container colours change as a
        // pair.
        p.setPen(stopped_ ? ColorOps::orElse(s.onErrorContainer, s.onError)
                          : ColorOps::orElse(s.onTertiaryContainer, s.onSurface));
        p.setFont(chipFont());
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QFont chipFont() const { return UiText::font(this, AppTheme::of(this).textTheme.labelSmall); }
    QString text_;
    bool stopped_;
};

// A small muted icon, drawn in the theme in force.
class DetailIcon : public QWidget
{
public:
    explicit DetailIcon(Glyph glyph) : glyph_(glyph) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::of(this).scheme;
        QPainter p(this);
        const QPixmap pm =
            UiGlyphs::pixmap(glyph_, ColorOps::orElse(s.onSurfaceVariant, s.onSurface), 16, devicePixelRatioF());
        // The source rectangle counts the pixmap's own pixels, so the whole picture fills the 16
        // by 16 widget at any screen density.
        p.drawPixmap(rect(), pm, pm.rect());
    }

private:
    Glyph glyph_;
};

QWidget* detail(Glyph glyph, const QString& label, const JsonMap& supplier, const QString& key)
{
    auto* icon = new DetailIcon(glyph);
    // The text is expected to start with the label and one space, as passed here; the highlight is
    // cut out by that length. For "Phone:" it starts at index 7, just after the six label
    // characters and the space.
    const QString text = StockOtherSupplierCard::contactText(label + u" "_s, supplier, key);
    auto* value = new ReportsHiText({.text = text,
                                     .highlight = text.mid(label.size() + 1),
                                     .style = ReportToneStyle::of(14, ReportTone::light),
                                     .tone = ReportTone::dark});
    value->setObjectName(u"chooseSupplierDetail"_s);
    return PageLayout::row({PageLayout::part(icon, 0, Qt::AlignVCenter), PageLayout::part(value, 1)}, Gap::tight);
}

} // namespace

ChooseSupplierPage::ChooseSupplierPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ChooseSupplierPage"_s);
    QPointer<ChooseSupplierPage> self = this;
    // The filter is read each time a page is requested, so a new search only has to store its text
    // and reload. The error callback holds a guarded pointer, because a failure may arrive after
    // the page is gone.
    list_ = new PagedListController<SupplierModel>([this](int page) { return SupplierPage::fetchPage(page, filter_); },
                                                   [self](std::exception_ptr error) {
                                                       if (self)
                                                           Hud::message(PagedListNotifier::errorText(error));
                                                   });
    list_->setParent(this);
    setupContent();
}

ChooseSupplierPage::~ChooseSupplierPage()
{
    // Runs while the list still exists: as a child object it is deleted later, in the QObject base
    // destructor.
    list_->dispose();
}

void ChooseSupplierPage::setupContent()
{
    // The callback stores the text before it reloads, since the request for the first page reads
    // filter_.
    auto* search =
        new LegacySearchBar({.hint = L10n::text(u"请输入供应商名称、供应商编码"_s, u"請輸入供應商名稱、供應商編碼"_s,
                                                u"Search by supplier name or code"_s),
                             .onSearch =
                                 [this](const QString& text) {
                                     filter_ = text;
                                     reload();
                                 },
                             .initialText = filter_});
    search->setObjectName(u"choose-supplier-search"_s);

    auto* empty = new EmptyView;
    view_ = new PagedListView(
        list_, [this](int index) { return option(index); }, empty);
    empty->hide();
    // Parented to the list view so that it is deleted along with it.
    empty->setParent(view_);
    view_->setObjectName(u"choose-supplier-list"_s);
    view_->installEventFilter(this);
    bindPagedListRefresh(this, list_);

    auto* manage = BottomButtonBar::single(
        L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Manage suppliers"_s),
        [self = QPointer(this)]() -> QCoro::Task<void> {
            // The picker stays beneath and reloads when it shows again.
            if (self)
                AppNavigator::push(new SupplierPage, self);
            // The push is not awaited, so the button's task ends here and does not wait for the
            // supplier page to close.
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    manage->setObjectName(u"choose-supplier-manage"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择供应商"_s, u"選擇供應商"_s, u"Choose supplier"_s);
    o.body = view_;
    o.header = search;
    o.bottomBar = manage;
    NavScaffold::mount(this, o);
}

void ChooseSupplierPage::viewWillAppear()
{
    // The constructor does not call reload(), so the first load also depends on this call.
    reload();
}

void ChooseSupplierPage::reload()
{
    list_->reload();
}

QWidget* ChooseSupplierPage::option(int index)
{
    // A copy, kept by the callbacks below: a reload may replace the items while this card is still
    // on screen, and a tap must return the supplier that the card shows.
    const SupplierModel supplier = list_->items.at(index);
    const JsonMap map = supplier.values();
    QPointer<ChooseSupplierPage> self = this;
    // Shared by the card and its radio button. The page is the context of the queued call, so Qt
    // drops the call if the page is destroyed before it runs.
    auto pick = [self, supplier] {
        // In a later turn: the pop takes this option with it.
        QMetaObject::invokeMethod(
            self.data(),
            [self, supplier] {
                if (self)
                    AppNavigator::pop(self, QVariant::fromValue(supplier));
            },
            Qt::QueuedConnection);
    };

    auto* rowNumber = new ReportsAText(L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(supplier.raw(u"RN"_s)),
                                       ReportToneStyle::of(12, ReportTone::light));
    // The state is only displayed. A disabled supplier gets the same pick callback as an enabled
    // one and can be chosen.
    auto* status = new StatusChip(supplier.ISSTOP() ? L10n::text(u"停用"_s, u"停用"_s, u"Disabled"_s)
                                                    : L10n::text(u"启用"_s, u"啟用"_s, u"Enabled"_s),
                                  supplier.ISSTOP());
    auto* name = new ReportsAText(supplier.NAME(), ReportToneStyle::of(16, ReportTone::dark, 600));
    auto* code = new ReportsAText(supplier.CODE(), ReportToneStyle::of(14, ReportTone::light));
    QWidget* contact = detail(Glyph::account, L10n::text(u"联系人:"_s, u"聯絡人:"_s, u"Contact:"_s), map, u"LINKER"_s);
    QWidget* phone =
        detail(Glyph::phone, L10n::text(u"联系电话:"_s, u"聯絡電話:"_s, u"Phone:"_s), map, u"LINKERPHONENO"_s);
    // An empty remark goes into the column as a null entry, not as a blank label that would take
    // up a line.
    ReportsAText* remark = supplier.REMARK().isEmpty()
        ? nullptr
        : new ReportsAText(supplier.REMARK(), ReportToneStyle::of(12, ReportTone::light));
    QBoxLayout* column = PageLayout::columnLayout(
        {PageLayout::rowLayout({rowNumber, status, PageLayout::stretch()}, Gap::item), name, code,
         PageLayout::rowLayout({PageLayout::part(contact, 1), PageLayout::part(phone, 1)}, Gap::section), remark},
        Gap::tight);

    auto* radio = new QRadioButton;
    radio->setObjectName(u"chooseSupplierRadio"_s);
    // Keeps the radio out of the focus order, so that the arrow keys in walk() do not stop on it
    // inside a card.
    radio->setFocusPolicy(Qt::NoFocus);
    // An exclusive radio in a group refuses to be unchecked, while the click handler below has to
    // clear this one.
    radio->setAutoExclusive(false);
    // The radio works as a button and never stays marked. Clearing it in code does not emit
    // clicked again, so the handler cannot call itself.
    connect(radio, &QRadioButton::clicked, radio, [radio, pick] {
        radio->setChecked(false);
        pick();
    });
    QWidget* body = PageLayout::row({PageLayout::part(column, 1), PageLayout::part(radio, 0, Qt::AlignVCenter)},
                                    Gap::card, Inset::card);

    auto* shell = new ReportRowShell({.child = body, .onTap = pick, .card = true});
    shell->setObjectName(u"chooseSupplier.option."_s + supplier.ID());
    shell->setAccessibleName(supplier.NAME() + u" "_s + supplier.CODE());
    // The margin belongs to a holder around the shell, so the gap between two cards is not part of
    // either tap area.
    QWidget* holder = PageLayout::column({shell});
    holder->layout()->setContentsMargins(PageLayout::inset(Gap::section, Gap::tight, holder));
    return holder;
}

bool ChooseSupplierPage::walk(QKeyEvent* event)
{
    // The arrows walk the options; a text field keeps its own arrows.
    QWidget* focused = focusWidget();
    // With no focused widget both casts give null, and the arrows are handled as usual.
    if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
        return false;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        // Uses the same focus chain as the Tab key, so the walk can also leave the options for
        // other controls of the page. It returns false when the focus could not move, and the key
        // is then treated as unhandled.
        return focusNextPrevChild(true);
    case Qt::Key_Up:
    case Qt::Key_Left:
        return focusNextPrevChild(false);
    default:
        return false;
    }
}

void ChooseSupplierPage::keyPressEvent(QKeyEvent* event)
{
    // Keys that did not move the focus keep the behaviour of the base page.
    if (!walk(event))
        AppPage::keyPressEvent(event);
}

bool ChooseSupplierPage::eventFilter(QObject* watched, QEvent* event)
{
    // The list would scroll on the arrows before they reach the page.
    if (watched == view_ && event->type() == QEvent::KeyPress && walk(static_cast<QKeyEvent*>(event)))
        return true;
    // An arrow that found no widget to move to also ends up here, so the list still receives it.
    return AppPage::eventFilter(watched, event);
}
