/*
 * Lists a shop's funding accounts as tiles with opening amount and balance, and opens the
 * opening-amount form, the transfer form and the journal. The constructor gives ManagedListPage
 * the functions for fetching, rows, side pane and frame. rowsView() keeps the cell function and
 * listens to the list, and rebuildRows() turns a new answer or failure into tiles or a retry view.
 * placeActions() shows the controls that suit the window class and marks the chosen tile again; it
 * needs the bar and buttons that frame() creates.
 */
#include "features/account/account_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/lazy_row_block.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/painted_text_row.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "features/account/account_book_forms.h"
#include "features/account/account_expense.h"
#include "features/account/account_requests.h"
#include "features/account/input_account_page.h"
#include "features/reports/widgets/hi_text.h"
#include "features/reports/widgets/report_tone.h"
#include "features/settings/pay_type_page.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <array>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Turns a coroutine method of the page into a plain click callback. The page is checked twice, on
// the click and again when the detached task starts to run, since it may be gone by either moment.
std::function<void()> starts(QPointer<AccountPage> self, QCoro::Task<void> (AccountPage::*action)())
{
    return [self, action] {
        if (self)
            launchDetached([self, action]() -> QCoro::Task<void> {
                if (self)
                    co_await (self.data()->*action)();
            });
    };
}

bool wide(const QWidget* w)
{
    return WindowClass::of(w) >= WindowClass::expanded;
}

// Has no value when the server sent no ID. Such an account gets an invalid QVariant as its
// identity and is never marked as selected.
std::optional<QString> accountId(const AccountModel& row)
{
    return AccountExpense::rawStr(row, u"PAYTYPEID"_s);
}

// The shop's accounts come in one answer, as one page.
QCoro::Task<PageResult<AccountModel>> balances(int)
{
    QCoro::Task<QList<AccountModel>> call = AccountRequests::fetchBalances();
    PageResult<AccountModel> result;
    result.items = co_await std::move(call);
    co_return result;
}

// What a tile shows of its account, and what a screen reader says of it.
struct TileTexts
{
    QString title;
    QString opening;
    QString openingSpoken;
    QString balance;
    QString balanceSpoken;
};

// A report text of one tone, as the report texts show it; an empty one takes no room.
PaintedSpans* toneText(const QString& name, const QString& text, const ReportTextStyle& style, const QWidget* host)
{
    // The tone is resolved inside the function, for the widget that asks, so the text follows a
    // theme change without being built again.
    auto* item = new PaintedSpans(
        name,
        [text, style](const QWidget* w) {
            if (text.isEmpty())
                return QList<HiSpan>();
            return QList<HiSpan>{{text, ReportToneStyle::resolve(w, style), false}};
        },
        host);
    if (text.isEmpty())
        item->setNoRoom();
    return item;
}

// One account's row: a tap selects it; the row whose journal stands beside the list is drawn marked.
class AccountTile : public TapArea
{
public:
    // The tile paints its texts and the account's picture itself, placed by its own layouts as the
    // widgets were: a text widget each was three more widgets a tile polished under the sheet and
    // shown as a long list scrolls, with nothing to do but paint.
    AccountTile(const QString& accountName, const TileTexts& texts, std::function<void()> onTap)
        : TapArea(std::move(onTap), {.keys = true})
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // The order matters below: index 0 is the title, 1 the opening amount and 2 the balance.
        texts_ = {toneText(u"reportsAText"_s, texts.title, ReportToneStyle::of(16, ReportTone::dark, 600), this),
                  toneText(u"account-opening"_s, texts.opening, ReportToneStyle::of(13, ReportTone::light), this),
                  toneText(u"account-balance"_s, texts.balance, ReportToneStyle::of(16, ReportTone::money, 600), this)};
        texts_[1]->setSpokenText(texts.openingSpoken);
        texts_[2]->setSpokenText(texts.balanceSpoken);
        QBoxLayout* lines = PageLayout::columnLayout({}, Gap::tight);
        PaintedTextRow::show(texts_[0], lines);
        PaintedTextRow::show(texts_[1], lines);
        // Title and opening amount share a column that takes the spare width; the balance and the
        // picture are appended to the same row after it.
        PageLayout::row({PageLayout::part(lines, 1)}, Gap::item, Inset::row, this);
        // PageLayout::row() has just installed its box layout on the tile, which is what makes
        // this cast valid.
        auto* row = static_cast<QBoxLayout*>(layout());
        PaintedTextRow::show(texts_[2], row);
        const QString image = UiStyleProbe::isClassic(nullptr) ? ReportImage::payTypeImageName(accountName)
                                                               : ReportImage::modernPayTypeImageName(accountName);
        PaintedPicture* picture = painted_.picture(
            u"account-image"_s, QSize(kImageSize, kImageSize),
            [this, image](QPainter& p, const QRect& box) {
                // Moves the origin to the picture's box, since the image is painted by size alone
                // and not by position.
                p.translate(box.topLeft());
                AppImages::paint(p, image, box.size(), this,
                                 ImageOptions{.width = double(kImageSize), .height = double(kImageSize)});
            },
            {}, accountName);
        PaintedTextRow::show(picture, row, 0);
        // The texts first, as the widgets they stand for came before the picture.
        A11y::setPaintedItems(this, [this] {
            // Put together each time it is asked for, so the rectangles are those of the latest
            // layout pass.
            QList<A11y::PaintedItem> out;
            // A text with nothing to say is left out, so a screen reader does not stop at an empty
            // item.
            for (const PaintedSpans* text : texts_)
                if (!text->spokenText().isEmpty())
                    out.append({.key = text->name(),
                                .name = text->spokenText(),
                                .rect = text->geometry(),
                                .role = text->spokenRole()});
            return out + painted_.spokenItems();
        });
    }
    void setSelected(bool on)
    {
        // markSelection() calls this for every tile at each resize; leaving early spares the
        // unchanged ones a repaint.
        if (selected_ == on)
            return;
        selected_ = on;
        // Mirrors the state in a dynamic property, so it can be read without knowing this
        // file-local class.
        setProperty("selectedLook", on);
        update();
    }
    QStringList shownTexts(const QString& name) const
    {
        QStringList out;
        for (const PaintedSpans* text : texts_)
            if (text->name() == name)
                out << text->text();
        return out;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const AppTheme& t = AppTheme::of(this);
        // Painted from back to front: selection fill, focus overlay, divider, texts and then the
        // picture. Moving a fill further down would cover what was drawn before it.
        if (selected_)
            p.fillRect(rect(), t.scheme.secondaryContainer);
        if (hasFocus())
            p.fillRect(rect(), AppTokens::focusOverlay(t.scheme));
        // The divider is indented 16 at both ends.
        p.fillRect(QRect(16, height() - 1, width() - 32, 1), t.scheme.outlineVariant);
        for (const PaintedSpans* text : texts_) {
            // Texts that were given no room have an empty rectangle.
            if (text->geometry().isEmpty())
                continue;
            // Saved and restored around each text, so the switched-off render hints and whatever
            // the text sets on the painter do not reach the next text or the picture.
            p.save();
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
            text->paint(p);
            p.restore();
        }
        painted_.paint(p);
    }
    bool event(QEvent* event) override
    {
        // The texts' fonts and every colour are the theme's, read as they are measured and painted.
        if (isThemeChange(event)) {
            // Layouts cache the sizes of their items. Without this the texts would keep the room
            // measured with the old theme's fonts; updateGeometry() then passes the new size on to
            // the parent layout.
            if (layout())
                layout()->invalidate();
            updateGeometry();
            update();
        }
        return TapArea::event(event);
    }

private:
    static constexpr int kImageSize = 50;
    bool selected_ = false;
    // Held by the tile's layouts, which delete them with it.
    std::array<PaintedSpans*, 3> texts_{};
    PaintedTextRow painted_{this};
};

} // namespace

AccountPage::AccountPage(QWidget* parent) : ManagedListPage(parent)
{
    setup({.route = u"AccountPage"_s,
           .title = L10n::text(u"资金账户"_s, u"資金帳戶"_s, u"Funding accounts"_s),
           .keyPrefix = u"account"_s,
           .fetch = &balances,
           .row = [this](const AccountModel& row, int, bool, std::function<void()> tap) -> QWidget* {
               // Moves the tap on into the tile, which runs it for a click or a key.
               return tile(row, std::move(tap));
           },
           .identity = [](const AccountModel& row) { return accountId(row) ? QVariant(*accountId(row)) : QVariant(); },
           .edit = [](const AccountModel& row) -> AppPage* {
               return new InputAccountPage(AccountRequests::loginShopId(), accountId(row), true);
           },
           .add = []() -> AppPage* { return new AddPayTypePage(true); },
           .side = [this](ManagedListSide side) { return this->side(std::move(side)); },
           .choose = Choose::inPlace,
           .rows = [this](PagedListController<AccountModel>*,
                          std::function<QWidget*(int)> cell) { return rowsView(std::move(cell)); },
           .frame = [this](ListDetailLayout* layout, std::function<void()> add) { return frame(layout, add); },
           .markSelection = [this] { markSelection(); }});
    // Has to follow setup(): placeActions() uses the bar, its layout and the add buttons without
    // checking them, and they exist only once frame() has run.
    placeActions();
}

// Puts a strip with an add button above the list. The strip is remembered because placeActions()
// shows it in wide windows only; that method checks it for null, as it may run without a side
// pane.
QWidget* AccountPage::side(ManagedListSide side)
{
    auto* list = new QWidget;
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* addButton = NavAction::add(side.onAdd);
    addButton->setObjectName(u"account-add-wide"_s);
    strip_ = PageLayout::row({PageLayout::stretch(), addButton}, Gap::none, Inset::row);
    strip_->setMinimumHeight(56);
    col->addWidget(strip_);
    col->addWidget(side.list, 1);
    return list;
}

QWidget* AccountPage::rowsView(std::function<QWidget*(int)> cell)
{
    // Kept because rebuildRows() needs it again for each new answer, long after this call has
    // returned.
    cell_ = std::move(cell);
    auto* rows = new ListColumn;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Tiles and the failure view go into this inner layout, so clearing it leaves the stretch
    // below untouched. The stretch keeps a short list at the top.
    rowsBox_ = new QVBoxLayout;
    rowsBox_->setSpacing(0);
    column->addLayout(rowsBox_);
    column->addStretch(1);
    rowsHost_ = rows;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(rows);
    // The scroll area is the context object, so the connection ends together with the rows that
    // the rebuild would work on.
    connect(list(), &PagedListNotifier::changed, scroll, [this] {
        // A load under way leaves the tiles as they are.
        if (list()->loadCount() != builtLoads_ || list()->loadFailure() != builtFailure_)
            rebuildRows();
    });
    return scroll;
}

QWidget* AccountPage::frame(ListDetailLayout* layout, const std::function<void()>& add)
{
    // Guards the callbacks below, which can be run by controls and detached tasks after the page
    // is gone.
    QPointer<AccountPage> self = this;
    const QStringList labels = {L10n::text(u"期初调整"_s, u"期初調整"_s, u"Opening balance adjustment"_s),
                                L10n::text(u"资金互转"_s, u"資金互轉"_s, u"Funds transfer"_s),
                                L10n::text(u"资金流水"_s, u"資金流水"_s, u"Account transactions"_s)};
    // The three lists are read by the same index, so a new action needs its label, callback and
    // object name at the same position in each.
    const QList<std::function<void()>> actions = {starts(self, &AccountPage::openFirst),
                                                  starts(self, &AccountPage::openMove),
                                                  starts(self, &AccountPage::openJournal)};
    const QStringList names = {u"account-first"_s, u"account-move"_s, u"account-journal"_s};
    bar_ = new QWidget;
    bar_->setObjectName(u"account-actions"_s);
    barLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, bar_);
    barLayout_->setContentsMargins(PageLayout::inset(Gap::section, Gap::section, bar_));
    barLayout_->setSpacing(PageLayout::spacingOf(Gap::item, bar_));
    // Each action gets two controls with the same callback, a button in the bottom bar and an
    // entry in the title bar. A widget has only one parent, so one control could not serve both
    // places; placeActions() shows one set at a time.
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels.at(i));
        button->setObjectName(names.at(i));
        button->setMinimumHeight(48);
        connect(button, &QPushButton::clicked, this, actions.at(i));
        barLayout_->addWidget(button, 1);
        auto* action = new NavAction({.label = labels.at(i), .onPressed = actions.at(i)});
        action->setObjectName(names.at(i) + u"-bar"_s);
        wideActions_.append(action);
    }
    // Add exists once per kind of window: this one in the title bar for medium, the floating one
    // for compact and the one in the strip for wide.
    mediumAdd_ = NavAction::add(add);
    mediumAdd_->setObjectName(u"account-add-bar"_s);
    auto* fab = NavAction::add(add);
    fab->setObjectName(u"account-add"_s);
    fab->setToolTip(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s));
    fab_ = fab;

    NavScaffoldOptions s;
    s.title = L10n::text(u"资金账户"_s, u"資金帳戶"_s, u"Funding accounts"_s);
    s.body = layout;
    s.bottomBar = bar_;
    s.floatingButton = fab_;
    s.actions = QList<QWidget*>{mediumAdd_} + wideActions_;
    return new NavScaffold(s);
}

bool AccountPage::stacksButtons() const
{
    // Both conditions are needed: a compact window at a scale of 1.5 stacks the buttons, while at
    // exactly 1.4, or in a medium window, they stay side by side.
    return WindowClass::of(this) == WindowClass::compact && UiText::scale() > 1.4;
}

void AccountPage::placeActions()
{
    const WindowClass c = WindowClass::of(this);
    const bool isWide = wide(this);
    // The bottom bar and the title-bar actions are opposites, so the three actions are offered
    // once at any width.
    bar_->setVisible(!isWide);
    barLayout_->setDirection(stacksButtons() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    for (QWidget* a : wideActions_)
        a->setVisible(isWide);
    mediumAdd_->setVisible(c == WindowClass::medium);
    fab_->setVisible(c == WindowClass::compact);
    if (strip_)
        strip_->setVisible(isWide);
    // Marks depend on the width as well: a window that falls below expanded loses its marked tile,
    // and one that grows past it gets the mark back.
    markSelection();
}

void AccountPage::resizeEvent(QResizeEvent* event)
{
    ManagedListPage::resizeEvent(event);
    placeActions();
}

void AccountPage::changeEvent(QEvent* event)
{
    ManagedListPage::changeEvent(event);
    // A new text scale may stack the bottom buttons or put them back in a row.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        placeActions();
}

void AccountPage::viewWillAppear()
{
    // The page need not have been in its final window when the constructor placed the controls, so
    // the window class is read again before it appears.
    placeActions();
    ManagedListPage::viewWillAppear();
}

void AccountPage::rebuildRows()
{
    // Null until rowsView() has made the layout.
    if (!rowsBox_)
        return;
    // Remembered for the changed handler in rowsView(), which compares both values and rebuilds
    // only when one differs. If they were not updated here, every later signal would rebuild all
    // rows.
    builtLoads_ = list()->loadCount();
    builtFailure_ = list()->loadFailure();
    while (QLayoutItem* item = rowsBox_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A block that goes builds no more rows of the old list.
            if (auto* block = qobject_cast<LazyRowBlock*>(w))
                block->truncate(0);
            // deleteLater() leaves the widget alive until the event loop runs, so it is hidden now
            // to keep old rows from showing beside the new ones.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const int count = int(rows().size());
    if (LoadFailureView::failedFirstLoad(*list(), count)) {
        // Stands in place of the rows and offers to load again. A successful reload raises the
        // changed signal, and the next rebuild removes this view with the rest.
        auto* failure = new LoadFailureView([this] { reload(); }, rowsHost_);
        failure->setFailure(list()->loadFailure());
        rowsBox_->addWidget(failure);
        return;
    }
    // Tiles only near the view: a shop's accounts are few, an answer is not bounded.
    addRowBlock(rowsHost_, rowsBox_, 0, count, cell_);
}

QWidget* AccountPage::tile(const AccountModel& row, std::function<void()> tap)
{
    const S& s = L10n::current();
    const QString prefix = s.pick(u"期初 "_s, u"期初 "_s, u"Opening amount "_s);
    // Written and spoken texts are made side by side from the same amounts: an opening amount of
    // 12.5 is shown in English as "Opening amount ¥12.50", while A11yFormat words it for the
    // screen reader.
    const TileTexts texts{.title = row.PAYTYPENAME(),
                          .opening = prefix + AccountExpense::yuan(row.FIRSTMONEY()),
                          .openingSpoken = prefix + A11yFormat::money(row.FIRSTMONEY(), s),
                          .balance = AccountExpense::yuan(row.CURMONEY()),
                          .balanceSpoken = s.pick(u"余额"_s, u"餘額"_s, u"Balance"_s) + u" "_s
                              + A11yFormat::money(row.CURMONEY(), s)};
    auto* tileRow = new AccountTile(row.PAYTYPENAME(), texts, std::move(tap));
    tileRow->setObjectName(u"account-row"_s);
    // None for an account without an ID: such a tile is never the chosen one.
    tileRow->setProperty("accountId", accountId(row) ? QVariant(*accountId(row)) : QVariant());
    // Tiles are built late, as the view nears them, so one made after the choice must get its mark
    // here; markSelection() reaches only tiles that already exist.
    tileRow->setSelected(isSelected(row));
    return tileRow;
}

QStringList AccountPage::shownTexts(const QWidget* tile, const QString& name)
{
    // The cast is dynamic because AccountTile declares no Q_OBJECT, which qobject_cast would need.
    // Any other widget, or null, gives an empty list.
    const auto* t = dynamic_cast<const AccountTile*>(tile);
    return t ? t->shownTexts(name) : QStringList();
}

bool AccountPage::isSelected(const AccountModel& row) const
{
    // Below expanded no journal stands beside the list, so no tile is marked there, whatever was
    // chosen.
    return wide(this) && accountId(row) && isChosen(row);
}

void AccountPage::markSelection()
{
    // The chosen account's ID once: a search of every account for each tile built was a resize of
    // a long list held for as long.
    const QVariant chosen = layout() ? layout()->selectedItem() : QVariant();
    // Stays empty in a narrow window, without a choice, or when the chosen account has no ID; the
    // loop below then clears the mark of every tile.
    const std::optional<QString> chosenId =
        wide(this) && chosen.isValid() ? accountId(chosen.value<AccountModel>()) : std::nullopt;
    // Without a Q_OBJECT of its own AccountTile is matched here by its base class's meta-object,
    // so the object name set in tile() is what limits the search. No other kind of TapArea on this
    // page may carry that name.
    for (AccountTile* tile : findChildren<AccountTile*>(u"account-row"_s)) {
        const QVariant id = tile->property("accountId");
        tile->setSelected(chosenId && id.isValid() && id.toString() == *chosenId);
    }
}

QCoro::Task<void> AccountPage::openFirst()
{
    QCoro::Task<PageResultValue> shown =
        AppNavigator::pushAdaptive(new FirstAccountPage, PresentKind::dialog, true, this);
    // Resumes once the navigator's task has finished; the form's result is not used.
    co_await std::move(shown);
}

QCoro::Task<void> AccountPage::openMove()
{
    QCoro::Task<PageResultValue> shown =
        AppNavigator::pushAdaptive(new MoveAccountPage, PresentKind::dialog, true, this);
    co_await std::move(shown);
}

QCoro::Task<void> AccountPage::openJournal()
{
    // Opened without arguments, unlike the edit callback in the constructor, which passes the
    // shop, the account's ID and true.
    QCoro::Task<PageResultValue> shown = AppNavigator::push(new InputAccountPage, this);
    co_await std::move(shown);
}
