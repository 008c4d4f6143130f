// The payment recovery page's filters: the merchant order number, the two dates and the two
// states with search and reset, folded into one section when narrow, in a grid when medium and in
// one row when wide.
#include "features/pos/pay_biz_order_list_page.h"
#include "features/pos/pay_biz_order_parts.h"

#include "core/l10n/l10n.h"
#include "core/pay/pay_biz_order.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/detached_task.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;
namespace PayBizOrderParts {
namespace {

// The button of a date or status filter: an input's outline around the value, a calendar in front
// or a drop-down arrow behind.
class PickerButton : public HoverRepaint<QAbstractButton>
{
public:
    // The mark decides which edge of the text gives way in paintEvent: calendar moves the left
    // edge in, dropDown the right.
    enum class Mark { calendar, dropDown };
    PickerButton(Mark mark, const QString& objectName) : mark_(mark)
    {
        setObjectName(objectName);
        setCursor(Qt::PointingHandCursor);
        // Focus comes by Tab as well as by click, so the keyboard can reach and press the button;
        // paintEvent shows it through the focus border.
        setFocusPolicy(Qt::StrongFocus);
        // The width may grow with the field, while the fixed vertical policy holds the height at
        // the one sizeHint gives.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Measures the text in the same font that paintEvent draws with and adds 72 for the padding
    // and the mark: a text 80 wide asks for 152. The height is the theme's input height, so the
    // button lines up with the text field.
    QSize sizeHint() const override
    {
        const AppTheme& t = AppTheme::of(this);
        const QFontMetrics m(UiText::font(t, t.textTheme.bodyLarge));
        return QSize(m.horizontalAdvance(text()) + 72, int(t.components.inputMinHeight));
    }
    // Lets a layout squeeze the button down to 120 whatever the text's length; paintEvent then
    // elides the text.
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ComponentLooks& c = t.components;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the half-pixel inset keeps a one-pixel outline inside
        // the widget: at a width of 200 the box runs from 0.5 to 199.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool focused = hasFocus();
        // Focus wins over hover, so the focus border stays while the pointer is on the button.
        QColor border = focused ? c.inputFocusBorder : (underMouse() ? c.inputHoverBorder : c.inputBorder);
        // The theme may leave the chosen border colour unset; an invalid colour falls back to the
        // scheme's outline, as an unset fill below falls back to transparent.
        if (!border.isValid())
            border = t.scheme.outline;
        p.setPen(QPen(border, focused ? c.inputFocusWidth : 1));
        p.setBrush(c.inputFill.isValid() ? c.inputFill : Qt::transparent);
        p.drawRoundedRect(box, c.inputRadius, c.inputRadius);

        const QColor ink = t.scheme.onSurfaceVariant;
        const int pad = int(c.inputPaddingH);
        const int mid = height() / 2;
        // Starts with the padding on both sides; the branch for the mark then moves one edge
        // further in.
        QRect textRect = rect().adjusted(pad, 0, -pad, 0);
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::NoBrush);
        if (mark_ == Mark::calendar) {
            // The icon is 16 wide and the text starts 24 after the padding, which leaves a gap of
            // 8. With a padding of 12 the icon covers 12 to 28 and the text begins at 36.
            const QRectF cal(pad, mid - 7, 16, 14);
            p.drawRoundedRect(cal, 2, 2);
            p.drawLine(QPointF(cal.left(), cal.top() + 4), QPointF(cal.right(), cal.top() + 4));
            p.drawLine(QPointF(cal.left() + 4, cal.top() - 2), QPointF(cal.left() + 4, cal.top() + 1));
            p.drawLine(QPointF(cal.right() - 4, cal.top() - 2), QPointF(cal.right() - 4, cal.top() + 1));
            textRect.setLeft(pad + 24);
        } else {
            // The x is the arrow's tip, with 5 to either side. With a width of 200 and a padding
            // of 12 the tip is at 178, the arrow covers 173 to 183 and the text ends near 166.
            const double x = width() - pad - 10;
            p.drawPolyline(QPolygonF({QPointF(x - 5, mid - 2.5), QPointF(x, mid + 2.5), QPointF(x + 5, mid - 2.5)}));
            textRect.setRight(width() - pad - 22);
        }
        p.setPen(t.scheme.onSurface);
        p.setFont(UiText::font(t, t.textTheme.bodyLarge));
        // Elides to the width left after the mark took its room, so a long value ends in an
        // ellipsis instead of running under the arrow.
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    Mark mark_;
};

// A filter's label above its control.
class FieldBox : public ThemedWidget
{
public:
    // The layout reparents the label and the control to this box, so they are deleted with it. The
    // theme is applied last because applyTheme needs label_ to exist.
    FieldBox(const QString& label, QWidget* control)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(PageLayout::spacingOf(Gap::snug));
        label_ = new QLabel(label);
        label_->setObjectName(u"payBizOrder.fieldLabel"_s);
        column->addWidget(label_);
        column->addWidget(control);
        applyTheme();
    }

private:
    void applyTheme() override
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(label_, t, t.textTheme.labelLarge, t.scheme.onSurfaceVariant);
    }
    QLabel* label_ = nullptr;
};

// Holds the filter card at most at a fraction of the window's height; the card scrolls inside.
class CappedScrollTop : public QScrollArea
{
public:
    // Share of the window's height the card may take: 0.4 of a window 900 high is 360.
    static constexpr double kFraction = 0.4;
    // The card follows the area's width and scrolls vertically only. The scroll area takes
    // ownership of it.
    explicit CappedScrollTop(QWidget* card)
    {
        setObjectName(u"payBizOrder.cappedFilters"_s);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        card->setAutoFillBackground(false);
        setWidget(card);
    }
    // Sets the height to the card's own or to the cap, whichever is smaller. In a window 900 high
    // a card of 500 gets 360 and scrolls, and a card of 200 keeps 200. The height is fixed, so
    // this must run again after the window's height or the card's content changes.
    void refit(int windowHeight)
    {
        const int content = widget()->sizeHint().height();
        setFixedHeight(std::max(0, std::min(content, int(windowHeight * kFraction))));
    }
};

} // namespace
} // namespace PayBizOrderParts

// The five filters and the two buttons, laid out for one width class.
class PayBizOrderListPage::Filters : public QWidget
{
public:
    // Creates the controls once and lets one of the three build functions place them. The filter
    // values live in the page and this widget only shows and edits them, which is why applyLayout
    // can throw it away and build another without losing input.
    Filters(PayBizOrderListPage* page, Layout layout) : page_(page), layout_(layout)
    {
        setObjectName(u"payBizOrder.filterArea"_s);
        clientSn_ = new AppTextField({.hint = L10n::text(u"可选"_s, u"可選"_s, u"Optional"_s),
                                      .onChanged = [page](const QString& t) { page->merchantNo_ = t; },
                                      .onSubmitted = [page](const QString&) { page->searchOrders(); },
                                      .clearButton = true,
                                      .textInputAction = InputAction::search,
                                      .semanticLabel = PayBizOrderParts::merchantLabel()});
        clientSn_->setObjectName(u"payBizOrder.clientSn"_s);
        clientSn_->setText(page->merchantNo_);
        if (QToolButton* clear = clientSn_->clearButton())
            clear->setToolTip(L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s));
        from_ = new PayBizOrderParts::PickerButton(PayBizOrderParts::PickerButton::Mark::calendar,
                                                   u"payBizOrder.fromDate"_s);
        to_ =
            new PayBizOrderParts::PickerButton(PayBizOrderParts::PickerButton::Mark::calendar, u"payBizOrder.toDate"_s);
        pay_ = new PayBizOrderParts::PickerButton(PayBizOrderParts::PickerButton::Mark::dropDown,
                                                  u"payBizOrder.payStatus"_s);
        sync_ = new PayBizOrderParts::PickerButton(PayBizOrderParts::PickerButton::Mark::dropDown,
                                                   u"payBizOrder.syncStatus"_s);
        // The connection ends with this widget, but the picker runs as a coroutine of the page: a
        // resize can replace the filter area while the sheet is open, and the choice still lands
        // in the page.
        connect(from_, &QAbstractButton::clicked, this,
                [page] { launchDetached([page] { return page->pickDate(true); }); });
        connect(to_, &QAbstractButton::clicked, this,
                [page] { launchDetached([page] { return page->pickDate(false); }); });
        connect(pay_, &QAbstractButton::clicked, this,
                [page] { launchDetached([page] { return page->pickStatus(true); }); });
        connect(sync_, &QAbstractButton::clicked, this,
                [page] { launchDetached([page] { return page->pickStatus(false); }); });
        QPushButton* search = PayBizOrderParts::filledButton(PayBizOrderParts::searchText(), u"payBizOrder.search"_s);
        QPushButton* reset =
            PayBizOrderParts::outlinedButton(L10n::text(u"重置"_s, u"重設"_s, u"Reset"_s), u"payBizOrder.reset"_s);
        connect(search, &QPushButton::clicked, this, [page] { page->searchOrders(); });
        connect(reset, &QPushButton::clicked, this, [page] { page->resetFilters(); });

        // The order counts: the build functions lay the fields out by their position in this list,
        // and the medium grid pairs neighbours.
        QList<QWidget*> fields = {new PayBizOrderParts::FieldBox(PayBizOrderParts::merchantLabel(), clientSn_),
                                  new PayBizOrderParts::FieldBox(PayBizOrderParts::fromLabel(), from_),
                                  new PayBizOrderParts::FieldBox(PayBizOrderParts::toLabel(), to_),
                                  new PayBizOrderParts::FieldBox(PayBizOrderParts::payStatusLabel(), pay_),
                                  new PayBizOrderParts::FieldBox(PayBizOrderParts::syncStatusLabel(), sync_)};
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        switch (layout_) {
        case Layout::narrow:
            buildNarrow(outer, fields, search, reset);
            break;
        case Layout::medium:
            buildMedium(outer, fields, search, reset);
            break;
        case Layout::wide:
            buildWide(outer, fields, search, reset);
            break;
        }
        // The picker buttons have no text until this call copies the page's values into them.
        refresh();
    }

    // Copies the page's values into the controls. The two statuses are indexes into the label
    // lists, and QStringList::value gives an empty text for an index outside them.
    void refresh()
    {
        // Skips the write when the field already shows the value, which is the usual case after
        // typing, since onChanged has stored it.
        if (clientSn_->text() != page_->merchantNo_)
            clientSn_->setText(page_->merchantNo_);
        from_->setText(page_->fromDate_);
        to_->setText(page_->toDate_);
        pay_->setText(PayBizOrder::payStatusLabels().value(page_->payStatus_));
        sync_->setText(PayBizOrder::syncStatusLabels().value(page_->syncStatus_));
        from_->update();
        to_->update();
        pay_->update();
        sync_->update();
    }

    // Narrow and medium set capped_ and wide sets wideScroll_, so one of the two blocks applies to
    // a given layout.
    void refit(int windowHeight)
    {
        if (capped_)
            capped_->refit(windowHeight);
        if (wideScroll_) {
            QWidget* row = wideScroll_->widget();
            // The area's height is fixed, so a horizontal scroll bar would cover the bottom of the
            // row; its extent is added when the row's preferred width exceeds the viewport.
            const bool bar = row->sizeHint().width() > wideScroll_->viewport()->width();
            wideScroll_->setFixedHeight(row->sizeHint().height()
                                        + (bar ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));
        }
    }

private:
    // Stacks the fields under a toggle that shows or hides them together with the buttons.
    void buildNarrow(QVBoxLayout* outer, const QList<QWidget*>& fields, QPushButton* search, QPushButton* reset)
    {
        auto* card = new SectionCard({});
        auto* toggle =
            new PaintedButton(PayBizOrderParts::searchText(),
                              PaintedButton::rowLook([](const QWidget* w) { return UiColors::onSurface(w); }));
        toggle->setObjectName(u"payBizOrder.filters"_s);
        toggle->setMinimumHeight(48);
        card->addChild(toggle);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, Gap::section, Gap::card));
        column->setSpacing(PageLayout::spacingOf(Gap::card));
        for (QWidget* f : fields)
            column->addWidget(f);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(PageLayout::spacingOf(Gap::card));
        buttons->addWidget(search, 1);
        buttons->addWidget(reset, 1);
        column->addLayout(buttons);
        // The open state is kept in the page, so a section the user opened is still open after the
        // filter area has been rebuilt.
        body->setVisible(page_->filtersOpen_);
        card->addChild(body);
        PayBizOrderListPage* page = page_;
        connect(toggle, &QAbstractButton::clicked, this, [this, page, body] {
            page->filtersOpen_ = !page->filtersOpen_;
            body->setVisible(page->filtersOpen_);
            // Showing or hiding the body changes the card's preferred height, and the capped area
            // keeps its old fixed height until it is refitted.
            refit(page->window()->height());
        });
        capped_ = new PayBizOrderParts::CappedScrollTop(card);
        outer->addWidget(capped_);
    }

    void buildMedium(QVBoxLayout* outer, const QList<QWidget*>& fields, QPushButton* search, QPushButton* reset)
    {
        auto* card = new SectionCard({.title = PayBizOrderParts::searchText()});
        auto* body = new QWidget;
        auto* grid = new QGridLayout(body);
        grid->setContentsMargins(PageLayout::inset(Gap::section, Gap::tight, Gap::section, Gap::card));
        grid->setHorizontalSpacing(PageLayout::spacingOf(Gap::section));
        grid->setVerticalSpacing(PageLayout::spacingOf(Gap::card));
        // Fills the grid row by row: field 3 goes to row 1, column 1, and field 4, the last, sits
        // alone in row 2, column 0.
        for (int i = 0; i < fields.size(); ++i)
            grid->addWidget(fields[i], i / 2, i % 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(PageLayout::spacingOf(Gap::card));
        buttons->addStretch(1);
        buttons->addWidget(search);
        buttons->addWidget(reset);
        // Five fields use rows 0 to 2, so the buttons take row 3 across both columns. A seventh
        // field would land in the same row, and this number would have to move.
        grid->addLayout(buttons, 3, 0, 1, 2);
        card->addChild(body);
        capped_ = new PayBizOrderParts::CappedScrollTop(card);
        outer->addWidget(capped_);
    }

    void buildWide(QVBoxLayout* outer, const QList<QWidget*>& fields, QPushButton* search, QPushButton* reset)
    {
        auto* card = new SectionCard({});
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(PageLayout::marginsOf(Inset::card));
        line->setSpacing(PageLayout::spacingOf(Gap::card));
        // The fields give up width before the row needs scrolling, so the buttons stay whole.
        for (QWidget* f : fields) {
            f->setMinimumWidth(kWideFieldMinWidth);
            f->setMaximumWidth(kWideFieldWidth);
            // Bottom alignment puts the inputs on one line with the buttons, which have no label
            // above them.
            line->addWidget(f, 1, Qt::AlignBottom);
        }
        line->addWidget(search, 0, Qt::AlignBottom);
        line->addWidget(reset, 0, Qt::AlignBottom);
        // Takes up spare width at the end of the row, so the controls stay together at the left
        // when the fields have reached their maximum.
        line->addStretch(1);
        wideScroll_ = new QScrollArea;
        wideScroll_->setObjectName(u"payBizOrder.filtersScroll"_s);
        wideScroll_->setFrameShape(QFrame::NoFrame);
        wideScroll_->setWidgetResizable(true);
        wideScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        wideScroll_->viewport()->setAutoFillBackground(false);
        row->setAutoFillBackground(false);
        wideScroll_->setWidget(row);
        card->addChild(wideScroll_);
        outer->addWidget(card);
    }

    static constexpr int kWideFieldWidth = 200;
    static constexpr int kWideFieldMinWidth = 132;

    PayBizOrderListPage* page_;
    Layout layout_;
    AppTextField* clientSn_ = nullptr;
    PayBizOrderParts::PickerButton* from_ = nullptr;
    PayBizOrderParts::PickerButton* to_ = nullptr;
    PayBizOrderParts::PickerButton* pay_ = nullptr;
    PayBizOrderParts::PickerButton* sync_ = nullptr;
    PayBizOrderParts::CappedScrollTop* capped_ = nullptr;
    QScrollArea* wideScroll_ = nullptr;
};

// Replaces the filter area with one for the current layout_ and rebuilds the rows, which also
// depend on it. It needs column_ and listBody_, so setupContent calls it last.
void PayBizOrderListPage::applyLayout()
{
    if (filters_) {
        column_->removeWidget(filters_);
        // Deletion waits for the event loop, so the old area is taken out of the layout and hidden
        // now; otherwise it would stay visible beside its replacement.
        filters_->hide();
        filters_->deleteLater();
    }
    auto* filters = new Filters(this, layout_);
    filters_ = filters;
    column_->insertWidget(0, filters);
    filters->refit(window()->height());
    rebuildList();
}

void PayBizOrderListPage::refitFilters()
{
    // applyLayout stores a Filters in filters_, which is what makes the cast valid; with no filter
    // area the call does nothing.
    if (auto* f = static_cast<Filters*>(filters_.data()))
        f->refit(window()->height());
}

void PayBizOrderListPage::refreshFilters()
{
    if (auto* f = static_cast<Filters*>(filters_.data()))
        f->refresh();
}
