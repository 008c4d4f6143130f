/*
 * Shows the rows of one controller under a summary widget, either as a table or as a list of
 * cards. Show and resize events both end in place(), which rebuilds the content when nothing is
 * built yet or the window crosses the wide limit, and otherwise just sets the side margins. After
 * a build, the controller's changed signal drives refreshTexts().
 */
#include "features/account/account_history_body.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {
constexpr int kNarrowMaxWidth = 960;
constexpr int kRowMinHeight = 72;
} // namespace

AccountHistoryBody::AccountHistoryBody(PagedListNotifier* controller, Options options, QWidget* parent)
    : QWidget(parent), controller_(controller), options_(std::move(options))
{
    setObjectName(u"accountHistoryBody"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(PageLayout::spacingOf(Gap::card));
    outer->addWidget(content_);
    bindPagedListRefresh(this, controller_);
}

QString AccountHistoryBody::emptyMessage()
{
    return L10n::text(u"暂无明细"_s, u"暫無明細"_s, u"No report details"_s);
}

// The content is first built on a show or resize, so view() and the label getters return null
// before that.
void AccountHistoryBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    place();
}

void AccountHistoryBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void AccountHistoryBody::place()
{
    const WindowClass cls = WindowClass::of(this);
    const bool wide = cls.isWide();
    if (!built_ || wide != wide_)
        build(wide);
    // Narrow windows centre the rows at a bounded width; wide ones give the table the window.
    const int side = cls.sidePadding();
    int inner = std::max(0, width() - 2 * side);
    if (!wide)
        inner = std::min(inner, kNarrowMaxWidth);
    // The right margin takes an odd pixel: a width of 1001 with an inner width of 960 gives 20 on
    // the left and 21 on the right.
    const int margin = (width() - inner) / 2;
    static_cast<QVBoxLayout*>(layout())->setContentsMargins(margin, 0, width() - inner - margin, 0);
}

void AccountHistoryBody::build(bool wide)
{
    built_ = true;
    wide_ = wide;
    // takeAt() gives up the layout item but not its widget, so both are disposed of; the widget
    // lives on until the event loop deletes it.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    view_ = nullptr;
    // Called on every build, so the function must return a new widget each time: the previous one
    // is already queued for deletion.
    column_->addWidget(options_.summary());

    empty_ = new QLabel;
    empty_->setObjectName(u"accountHistoryEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    if (wide) {
        auto* table = new PagedDataTable(controller_, options_.columns, options_.cells, empty_);
        table->table()->verticalHeader()->setMinimumSectionSize(kRowMinHeight);
        table->table()->verticalHeader()->setDefaultSectionSize(kRowMinHeight);
        table->table()->setWordWrap(true);
        if (options_.decorate)
            table->setRowDecorator(options_.decorate);
        view_ = table;
        paging_ = table->summary();
    } else {
        auto* list = new PagedListView(controller_, options_.card, empty_);
        empty_->hide();
        // Makes the list the label's owner, so the label goes with it on the next rebuild.
        empty_->setParent(list);
        view_ = list;
        paging_ = new QLabel;
        paging_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        UiText::apply(paging_, AppTheme::of(this), AppTheme::of(this).textTheme.bodySmall);
    }
    view_->setObjectName(wide ? u"accountHistoryTable"_s : u"accountHistoryCards"_s);
    paging_->setObjectName(u"accountHistoryPaging"_s);
    column_->addWidget(view_, 1);
    if (!wide)
        column_->addWidget(paging_);
    // The view is the context, so the connection ends with it. Until a replaced view is really
    // deleted its signal still arrives, and then refreshes the new labels.
    connect(controller_, &PagedListNotifier::changed, view_, [this] { refreshTexts(); });
    refreshTexts();
}

void AccountHistoryBody::refreshTexts()
{
    if (!controller_ || !empty_)
        return;
    const bool answered = controller_->pageData().has_value();
    // With emptyAfterAnswer set the text stays blank during the first load, so a list still
    // waiting does not claim to be empty.
    empty_->setText(!options_.emptyAfterAnswer || answered ? emptyMessage() : QString());
    // In the table form paging_ is the table's own summary label, so only the card form's label is
    // written here.
    if (!wide_ && paging_) {
        paging_->setVisible(answered);
        paging_->setText(answered ? controller_->pageData()->label() : QString());
    }
}
