// The SMS send records.
#include "features/sms_records/sms_records_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/pay/pay_biz_order.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/host_cover.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/sms_sign/sms_sign_contract.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_texts.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

const QString kDot = u"  ·  "_s;

// The code goes into the query and into the combo box's item data; the other three are the labels
// for the interface languages.
struct StatusChoice
{
    QString code, zh, zhHant, en;
};

// Built once, on the first call, with all the languages kept, so a rebuild after a language change
// only picks another label. The empty code stands for no status filter and has to stay first,
// because filterCard falls back to index 0 when it cannot find the query's status.
const QList<StatusChoice>& statusChoices()
{
    static const QList<StatusChoice> list = {
        {QString(), u"全部"_s, u"全部"_s, u"All"_s},
        {u"QUEUED"_s, u"排队中"_s, u"排隊中"_s, u"Queued"_s},
        {u"SUBMITTED"_s, u"已提交"_s, u"已提交"_s, u"Submitted"_s},
        {u"SUCCESS"_s, u"成功"_s, u"成功"_s, u"Delivered"_s},
        {u"FAILED"_s, u"失败"_s, u"失敗"_s, u"Failed"_s},
        {u"VOID"_s, u"作废"_s, u"作廢"_s, u"Voided"_s},
        {u"WAIT_TEMPLATE"_s, u"等待模板审核"_s, u"等待範本審核"_s, u"Waiting for template review"_s},
        {u"REFUNDED"_s, u"已退还"_s, u"已退還"_s, u"Refunded"_s},
    };
    return list;
}

// Indexed by tab position, so the order has to match the labels and names in setupContent: tab 0
// gives the empty kind for all records, tab 2 gives NOTICE.
const QStringList kKinds = {QString(), u"GROUP"_s, u"NOTICE"_s};

// A code not named here, such as QUEUED or REFUNDED, takes the primary colour, so a new status
// shows without a change in this function.
QColor statusColor(const QString& status, const QWidget* context)
{
    const ColorScheme& s = AppTheme::of(context).scheme;
    if (status == u"SUCCESS")
        return QColor(0x38, 0x8E, 0x3C); // the green of a delivered message, in every theme
    if (status == u"FAILED")
        return s.error;
    // A scheme may leave a colour unset, so the first valid one of outline and onBackground is
    // used, and onSurface if neither is valid.
    if (status == u"VOID")
        return s.outline.isValid() ? s.outline : (s.onBackground.isValid() ? s.onBackground : s.onSurface);
    return s.primary;
}

constexpr int kDetailWidth = 420;

// The detail's lines ask for their width; the dialog frame keeps to the window and scrolls them.
class DetailContent : public QWidget
{
public:
    // Only the width is fixed; the height still comes from the layout, so it grows with the number
    // of detail lines.
    QSize sizeHint() const override { return {kDetailWidth, QWidget::sizeHint().height()}; }
};

// Gives the look, name and size only; the caller connects the click.
PaintedButton* outlined(const QString& label, const QString& name)
{
    auto* b =
        new PaintedButton(label,
                          PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                                      [](const QWidget* w) { return AppTheme::of(w).scheme.outline; }));
    b->setObjectName(name);
    b->setMinimumHeight(40);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Shared by the list row and the detail dialog, so that both word a refund alike. The time goes in
// as it was received.
QString refundedText(const QString& time)
{
    return L10n::text(u"已退还（%1）"_s, u"已退還（%1）"_s, u"Refunded (%1)"_s).arg(time);
}

QString batchText(const QString& id)
{
    return L10n::text(u"批次 "_s, u"批次 "_s, u"Batch "_s) + id;
}

} // namespace

// Returns a reference to one static function, so assigning to it replaces the picker for every
// page in the process. The default opens the date range dialog, drops the time of day from both
// ends, and returns nullopt when the dialog was left without a choice.
SmsRecordsPage::RangePicker& SmsRecordsPage::rangePicker()
{
    static RangePicker picker = [](QWidget* context, QDate begin, QDate end, QDate first,
                                   QDate last) -> QCoro::Task<std::optional<std::pair<QDate, QDate>>> {
        const auto picked = co_await showDateRangeDialog(context, begin, end, first, last);
        if (!picked)
            co_return std::nullopt;
        co_return std::pair{picked->first.date(), picked->second.date()};
    };
    return picker;
}

// A null gateway is replaced by SmsRecordsApi. The feed gets two callbacks: one fetches a page
// with the current query, the other redraws the list when the feed reports a change. The latter is
// harmless before the content exists, since renderContent returns while there is no list box.
// today_ is taken once here and later bounds the date picker.
SmsRecordsPage::SmsRecordsPage(std::shared_ptr<SmsRecordsGateway> gateway, QWidget* parent)
    : AppPage(parent), gateway_(gateway ? std::move(gateway) : std::make_shared<SmsRecordsApi>()),
      today_(QDate::currentDate()), query_(SmsRecordQuery::initial(QDateTime::currentDateTime())),
      feed_(
          this,
          [this](int page) -> QCoro::Task<SmsRecordPage> {
              // The query in force when the page is asked for.
              const std::shared_ptr<SmsRecordsGateway> gateway = gateway_;
              // Query and gateway are copied into the coroutine before it first waits. A filter
              // changed during the request therefore does not alter that request, and the gateway
              // lives until the answer is in.
              const SmsRecordQuery query = query_;
              co_return co_await gateway->list(query, page);
          },
          [this] { renderContent(); })
{
    setObjectName(u"SmsRecordsPage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setupContent();
    // The first load waits until a frame has been drawn, so the page appears with its loading
    // block first. The page may be closed before then, hence the guarded pointer, checked again
    // when the task starts.
    QPointer<SmsRecordsPage> self = this;
    FrameScheduler::instance().addPostFrameCallback([self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->reload();
        });
    });
}

bool SmsRecordsPage::event(QEvent* event)
{
    // Labels, icons and text colours are set while the widgets are built, so a new language or
    // theme needs a full rebuild.
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) {
        QPointer<SmsRecordsPage> self = this;
        // Queued, so the children are replaced after this event has been delivered and not in the
        // middle of it.
        QMetaObject::invokeMethod(
            this, [self] { self ? self->setupContent() : void(); }, Qt::QueuedConnection);
    }
    return AppPage::event(event);
}

// A message carried by an SmsSignException is shown as it is; an empty one, or any other
// exception, falls through to the general text for the error. The pointer must not be null,
// because rethrowing a null exception_ptr is undefined. contentBlock calls this only after testing
// feed_.error().
QString SmsRecordsPage::errorText(const std::exception_ptr& error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const SmsSignException& e) {
        if (!e.message().isEmpty())
            return e.message();
    } catch (...) {}
    return SmsSignTexts::error(L10n::current(), error, SmsSignContract::defaults());
}

QCoro::Task<void> SmsRecordsPage::reload()
{
    co_await feed_.reload();
}

QCoro::Task<void> SmsRecordsPage::loadMore()
{
    co_await feed_.loadMore();
}

// What is typed reaches the query only here. A change of status, kind or range reloads with the
// number accepted last, even if the field has been edited since.
QCoro::Task<void> SmsRecordsPage::search()
{
    const QString t = mobile_ ? mobile_->text().trimmed() : QString();
    // Kept untrimmed, as it is what a rebuild puts back into the field; the query gets the trimmed
    // text.
    mobileText_ = mobile_ ? mobile_->text() : QString();
    if (!smsRecordMobileValid(t)) {
        // A refused number leaves the query and the list as they are and sends nothing. The flag
        // lets a field built later show the same error.
        mobileError_ = true;
        mobile_->setErrorText(L10n::text(u"手机号只能输入 4 到 20 位数字"_s, u"手機號只能輸入 4 到 20 位數字"_s,
                                         u"Enter 4 to 20 digits"_s));
        co_return;
    }
    mobileError_ = false;
    if (mobile_)
        mobile_->setErrorText(QString());
    // Set before the reload, because the feed's loader reads query_ at the moment it is asked for
    // a page.
    query_.mobile = t;
    co_await reload();
}

QCoro::Task<void> SmsRecordsPage::changeStatus(QString status)
{
    // The combo box also signals when the current entry is picked again; the comparison saves a
    // request that would repeat the same query.
    if (status == query_.status)
        co_return;
    query_.status = status;
    co_await reload();
}

QCoro::Task<void> SmsRecordsPage::changeKind(QString kind)
{
    // The same guard as for the status: choosing the tab already in force does not read the list
    // again.
    if (kind == query_.kind)
        co_return;
    query_.kind = kind;
    co_await reload();
}

// The order matters: wait for the picker, check that the page still exists, check the range, and
// only then store it.
QCoro::Task<void> SmsRecordsPage::pickRange()
{
    QPointer<SmsRecordsPage> self = this;
    // The picker offers days from the query's first selectable date up to today_, the day on which
    // the page was opened.
    const QDate first = SmsRecordQuery::firstSelectable(today_);
    const auto picked = co_await rangePicker()(this, query_.begin, query_.end, first, today_);
    if (!self || !picked)
        co_return;
    // The new dates are tried on a copy, so a range that is too long leaves the old query, its
    // label and the list untouched.
    SmsRecordQuery next = query_;
    next.begin = picked->first;
    next.end = picked->second;
    if (next.rangeTooLarge()) {
        Hud::error(L10n::text(u"最多查询 93 天，请缩短时间范围"_s, u"最多查詢 93 天，請縮短時間範圍"_s,
                              u"At most 93 days can be searched. Please shorten the range."_s));
        co_return;
    }
    query_ = next;
    // The range button's text is fixed when it is built, so a new range needs a rebuild before the
    // reload. Status and kind need none, as their controls already show the new choice.
    setupContent();
    co_await reload();
}

// Builds the scaffold anew: filters, tabs, and an empty box that renderContent fills. The feed is
// not touched, so records already read appear again without a request.
void SmsRecordsPage::setupContent()
{
    // A rebuild (a new range, the language) keeps what was typed.
    if (mobile_)
        mobileText_ = mobile_->text();
    // The old content is hidden at once but deleted later, since the rebuild may have been started
    // from one of its own controls. block_ lives inside it and goes with it; clearing the pointer
    // keeps renderContent from removing a block that was never in the new list box.
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
        block_ = nullptr;
    }
    auto* list = new QWidget;
    list->setObjectName(u"sms-records-list"_s);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, this));
    column->setSpacing(0);
    column->addWidget(filterCard());
    column->addSpacing(PageLayout::spacingOf(Gap::item, this));
    QPointer<SmsRecordsPage> self = this;
    auto* tabs = new SegmentedControl(
        {.labels = {L10n::text(u"全部"_s, u"全部"_s, u"All"_s), L10n::text(u"群发"_s, u"群發"_s, u"Campaign"_s),
                    L10n::text(u"通知"_s, u"通知"_s, u"Notices"_s)},
         .selected = int(std::max<qsizetype>(0, kKinds.indexOf(query_.kind))),
         .maxLines = 1,
         .onSelected = [self](int index) {
             // The kind is looked up from the index at the tap and copied into the task, so a
             // later rebuild of the tabs does not affect it.
             if (self)
                 launchDetached([self, kind = kKinds.value(index)]() -> QCoro::Task<void> {
                     if (self)
                         co_await self->changeKind(kind);
                 });
         }});
    tabs->setObjectName(u"sms-records-tabs"_s);
    // One name for each label above, in the same order. A further tab needs an entry here, since
    // the loop runs to the control's own count, and another in kKinds.
    const char* tabNames[] = {"sms-records-tab-all", "sms-records-tab-group", "sms-records-tab-notice"};
    for (int i = 0; i < tabs->count(); ++i)
        tabs->segment(i)->setObjectName(QString::fromLatin1(tabNames[i]));
    column->addWidget(tabs);
    column->addSpacing(PageLayout::spacingOf(Gap::section, this));
    // A place of its own for the list, so that a load replaces only what is inside it and the
    // filters keep their text and focus.
    listBox_ = new QVBoxLayout;
    listBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(listBox_);
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"短信发送记录"_s, u"簡訊發送記錄"_s, u"SMS delivery records"_s);
    o.body = PageBody::scrolling(list, 960);
    content_ = new NavScaffold(o);
    layout()->addWidget(content_);
    // Needs the new list box. It draws the feed's present state: the loading block before the
    // first answer, the records on a later rebuild.
    renderContent();
}

// Besides returning the card, this replaces mobile_ and searchButton_ with the new controls, so
// neither may be cached elsewhere across a rebuild. The controls start from query_, mobileText_
// and mobileError_.
QWidget* SmsRecordsPage::filterCard()
{
    // The cards keep to the body's edges like the tabs and lines between them; the gaps are the page's.
    auto* card = new SectionCard({.margin = QMargins()});
    card->setObjectName(u"sms-records-filters"_s);
    auto* box = new QWidget;
    auto* flow = new FlowLayout(box, 12, 12);
    flow->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
    QPointer<SmsRecordsPage> self = this;

    // Both dates are written into the label now; pickRange rebuilds the card to change them.
    auto* range = outlined(L10n::text(u"发送时间"_s, u"發送時間"_s, u"Sent between"_s) + u"  "_s
                               + PayBizOrder::dateText(query_.begin) + u" ~ "_s + PayBizOrder::dateText(query_.end),
                           u"sms-records-range"_s);
    range->setIcon(UiGlyphs::icon(Glyph::calendar, AppTheme::of(this).scheme.primary, 18));
    connect(range, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->pickRange();
        });
    });
    flow->addWidget(range);

    auto* status = new QComboBox;
    status->setObjectName(u"sms-records-status"_s);
    status->setAccessibleName(L10n::text(u"状态"_s, u"狀態"_s, u"Status"_s));
    status->setFixedWidth(180);
    // The code travels as item data beside the translated label, so selecting and searching do not
    // depend on the language.
    for (const StatusChoice& c : statusChoices())
        status->addItem(L10n::text(c.zh, c.zhHant, c.en), c.code);
    // findData returns -1 for a status that is not in the list; the entry for all statuses is then
    // selected.
    status->setCurrentIndex(std::max(0, status->findData(query_.status)));
    // activated fires only on a user's choice, so setting the index from code never starts a
    // reload. The code is read from the box before the task starts, and the task does not need the
    // box afterwards.
    connect(status, &QComboBox::activated, this, [self, status](int index) {
        launchDetached([self, code = status->itemData(index).toString()]() -> QCoro::Task<void> {
            if (self)
                co_await self->changeStatus(code);
        });
    });
    auto* statusBox =
        PageLayout::column({UiText::label(L10n::text(u"状态"_s, u"狀態"_s, u"Status"_s), UiText::kSmall,
                                          u"sms-records-status-label"_s, {.wrap = true, .plain = true}, this),
                            status},
                           Gap::hair);
    flow->addWidget(statusBox);

    // Submitting from the keyboard and pressing the search button both lead to search(), so the
    // number is checked in one place.
    mobile_ = new AppTextField({.hint = L10n::text(u"手机号或尾号，至少 4 位"_s, u"手機號或尾號，至少 4 位"_s,
                                                   u"Number or last digits, min 4"_s),
                                .keyboardType = KeyboardType::number,
                                .onSubmitted =
                                    [self](const QString&) {
                                        launchDetached([self]() -> QCoro::Task<void> {
                                            if (self)
                                                co_await self->search();
                                        });
                                    },
                                .textInputAction = InputAction::search,
                                .semanticLabel = L10n::text(u"手机号"_s, u"手機號"_s, u"Mobile number"_s)});
    mobile_->setObjectName(u"sms-records-mobile"_s);
    mobile_->setFixedWidth(300);
    // The pattern also accepts an empty text, so the field can be cleared. The lower limit of 4
    // digits is not enforced while typing, because every number starts shorter than that; search()
    // checks it.
    if (mobile_->lineEdit()) {
        // Digits only, up to 20: longer than the numeric fields' own limit.
        mobile_->lineEdit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,20}"_s), mobile_->lineEdit()));
        mobile_->lineEdit()->setMaxLength(20);
    }
    // This is a new field, so both the typed text and a standing error have to be put back by
    // hand.
    mobile_->setText(mobileText_);
    if (mobileError_)
        mobile_->setErrorText(L10n::text(u"手机号只能输入 4 到 20 位数字"_s, u"手機號只能輸入 4 到 20 位數字"_s,
                                         u"Enter 4 to 20 digits"_s));
    flow->addWidget(
        PageLayout::column({UiText::label(L10n::text(u"手机号"_s, u"手機號"_s, u"Mobile number"_s), UiText::kSmall,
                                          u"sms-records-mobile-label"_s, {.wrap = true, .plain = true}, this),
                            mobile_},
                           Gap::hair));

    auto* searchButton =
        new PaintedButton(L10n::text(u"查询"_s, u"查詢"_s, u"Search"_s),
                          PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    searchButton->setObjectName(u"sms-records-search"_s);
    searchButton->setMinimumSize(88, 40);
    connect(searchButton, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->search();
        });
    });
    // Kept so that renderContent can switch the button off during a load without rebuilding the
    // filters.
    searchButton_ = searchButton;
    flow->addWidget(searchButton);
    card->addChild(box);
    return card;
}

// Runs whenever the feed reports a change and at the end of setupContent. It replaces the list
// block only.
void SmsRecordsPage::renderContent()
{
    if (!listBox_)
        return;
    // The button follows the feed: off while a page is being read, on again when the read ends or
    // fails.
    if (searchButton_)
        searchButton_->setEnabled(!feed_.loading());
    // Taken out and hidden at once so that old and new blocks never show together. Deletion waits,
    // because the click that led here may have come from a button inside this block.
    if (block_) {
        listBox_->removeWidget(block_);
        block_->hide();
        block_->deleteLater();
    }
    block_ = contentBlock();
    listBox_->addWidget(block_);
}

// Picks one of four views in a fixed order: failure, records, empty text, loading. The caller
// places the widget and disposes of it at the next change.
QWidget* SmsRecordsPage::contentBlock()
{
    QPointer<SmsRecordsPage> self = this;
    // A failure wins over records already read: the block then holds only the message and a retry,
    // which reloads the list.
    if (feed_.error()) {
        auto* retry = outlined(L10n::text(u"重试"_s, u"重試"_s, u"Retry"_s), u"sms-records-retry"_s);
        connect(retry, &QPushButton::clicked, this, [self] {
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->reload();
            });
        });
        auto* message = UiText::label(errorText(feed_.error()), UiText::kBody, u"sms-records-error"_s,
                                      {.wrap = true, .plain = true}, this);
        message->setAlignment(Qt::AlignHCenter);
        return PageLayout::column({message, PageLayout::part(retry, 0, Qt::AlignHCenter)}, Gap::item,
                                  PageLayout::Inset::card);
    }
    // A page can come back empty while more follow. The records view is used then too, since only
    // it offers the button for the next page.
    if (feed_.loaded() && (!feed_.items().isEmpty() || feed_.hasMore())) {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(PageLayout::spacingOf(Gap::item, this));
        column->addWidget(UiText::label(L10n::text(u"共 %1 条"_s, u"共 %1 則"_s, u"%1 in total"_s).arg(feed_.total()),
                                        UiText::kSmall, u"sms-records-total"_s, {.wrap = true, .plain = true}, this));
        // The card draws its own dividers, so the rows are added without any between them.
        auto* card = new SectionCard({.margin = QMargins(), .dividers = true});
        card->setObjectName(u"sms-records-card"_s);
        for (const SmsRecord& r : feed_.items())
            card->addChild(row(r));
        column->addWidget(card);
        if (feed_.hasMore()) {
            auto* more = outlined(L10n::text(u"加载更多"_s, u"載入更多"_s, u"Load more"_s), u"sms-records-more"_s);
            // Off during a load, so one press cannot be followed by a second request for a further
            // page.
            more->setEnabled(!feed_.loading());
            connect(more, &QPushButton::clicked, this, [self] {
                launchDetached([self]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->loadMore();
                });
            });
            column->addWidget(more, 0, Qt::AlignHCenter);
        } else {
            auto* end = UiText::label(L10n::text(u"没有更多了"_s, u"沒有更多了"_s, u"No more records"_s),
                                      UiText::kSmall, u"sms-records-no-more"_s, {.wrap = true, .plain = true}, this);
            end->setAlignment(Qt::AlignHCenter);
            column->addWidget(end);
        }
        return box;
    }
    // Reached only with no failure, no records and no further page, so the text can say that
    // nothing matches.
    if (feed_.loaded()) {
        auto* empty =
            UiText::label(L10n::text(u"没有符合条件的短信"_s, u"沒有符合條件的簡訊"_s, u"No SMS match the filters"_s),
                          UiText::kBody, u"sms-records-empty"_s, {.wrap = true, .plain = true}, this);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(120);
        return empty;
    }
    // Shown until the first load has ended. Its minimum height equals that of the empty text, so
    // the page does not jump when one replaces the other.
    auto* spinner = new QWidget;
    spinner->setObjectName(u"sms-records-loading"_s);
    spinner->setMinimumHeight(120);
    new BusyCover(spinner, u"sms-records-loading-arc"_s,
                  [](const QWidget* w) { return AppTheme::of(w).scheme.primary; });
    return spinner;
}

// The texts on the left take all the spare width; the status on the right keeps its own. Each
// label's name ends in the record's id, which tells the rows apart.
QWidget* SmsRecordsPage::row(const SmsRecord& r)
{
    const S& s = L10n::current();
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
    auto* title = UiText::label(r.mobile + (r.mobileName.isEmpty() ? QString() : u"  "_s + r.mobileName), UiText::kBody,
                                u"sms-record-title-"_s + r.id, {.wrap = true, .plain = true}, this);
    // Applied over the label's body style to make the number and name semi-bold.
    UiText::apply(title, AppTheme::of(this), UiText::withWeight(AppTheme::of(this).textTheme.bodyLarge, 600),
                  AppTheme::of(this).scheme.onSurface);
    column->addWidget(title);
    auto* content = new ElidedLabel(r.content, 2);
    UiText::apply(content, AppTheme::of(this), AppTheme::of(this).textTheme.bodyMedium,
                  AppTheme::of(this).scheme.onSurface);
    column->addWidget(content);
    // The small line starts with the send time and adds only what is known. A record with 2
    // segments and no refund reads as the time, the dot, then "2 billed"; with 0 segments the
    // billed part is left out.
    QStringList parts{r.sendTime};
    if (r.segments > 0)
        parts << L10n::text(u"计费 %1 条"_s, u"計費 %1 則"_s, u"%1 billed"_s).arg(r.segments);
    // Without a refund time the row says nothing of the refund; the detail dialog still reports
    // it.
    if (r.refunded && !r.refundTime.isEmpty())
        parts << refundedText(r.refundTime);
    column->addWidget(UiText::label(parts.join(kDot), UiText::kSmall, u"sms-record-meta-"_s + r.id,
                                    {.wrap = true, .plain = true}, this));
    if (r.isGroup())
        column->addWidget(UiText::label(L10n::text(u"群发"_s, u"群發"_s, u"Campaign"_s) + kDot + batchText(r.batchId),
                                        UiText::kSmall, u"sms-record-batch-"_s + r.id, {.wrap = true, .plain = true},
                                        this));
    const QString reason = SmsRecordTexts::recordFailReason(s, r);
    // One colour for both the reason and the status, so a failed message shows the two alike.
    const QColor tone = statusColor(r.status, this);
    if (!reason.isEmpty())
        column->addWidget(UiText::label(reason, AppTheme::of(this), AppTheme::of(this).textTheme.bodySmall, tone,
                                        u"sms-record-reason-"_s + r.id, {.wrap = true, .plain = true}));
    auto* status =
        UiText::label(SmsRecordTexts::recordStatus(s, r), AppTheme::of(this), AppTheme::of(this).textTheme.bodyMedium,
                      tone, u"sms-record-status-"_s + r.id, {.wrap = true, .plain = true});
    UiText::apply(status, AppTheme::of(this), UiText::withWeight(AppTheme::of(this).textTheme.bodyMedium, 600), tone);
    // A status that could wrap would be squeezed by the texts beside it; on one line it holds its
    // width and the texts wrap instead.
    status->setWordWrap(false);
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(PageLayout::spacingOf(Gap::item, this));
    h->addWidget(texts, 1);
    h->addWidget(status, 0, Qt::AlignTop);
    QPointer<SmsRecordsPage> self = this;
    // The record is captured by value, since a reload may replace the feed's items while the row's
    // task or the dialog is still running.
    auto* rowWidget = new FormRow(line,
                                  {.onTap =
                                       [self, r] {
                                           launchDetached([self, r]() -> QCoro::Task<void> {
                                               if (self)
                                                   co_await self->showDetail(r);
                                           });
                                       },
                                   .minHeight = 72,
                                   .padding = PageLayout::marginsOf(PageLayout::Inset::row, this)});
    rowWidget->setObjectName(u"sms-record-"_s + r.id);
    return rowWidget;
}

// Builds the dialog, waits for it to close, and opens the batch page if that was asked for. The
// record is taken by value so that it lives in the coroutine across the wait.
QCoro::Task<void> SmsRecordsPage::showDetail(SmsRecord r)
{
    const S& s = L10n::current();
    QPointer<SmsRecordsPage> self = this;
    auto* content = new DetailContent;
    content->setObjectName(u"sms-record-detail-lines"_s);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(PageLayout::spacingOf(Gap::item, this));
    grid->setVerticalSpacing(PageLayout::spacingOf(Gap::tight, this));
    grid->setColumnMinimumWidth(0, 88);
    int line = 0;
    // Adds one label and value pair and moves to the next grid row, so optional lines leave no
    // gap: a failed message with no reason and no batch has its refund on row 6, right after the
    // status on row 5. It captures by reference and is used only before the wait.
    auto add = [&](const QString& label, const QString& value, const QString& key, QColor color = {}) {
        auto* l = UiText::label(label, UiText::kSmall, u"sms-record-detail-label-"_s + key,
                                {.wrap = true, .plain = true}, this);
        // The same 88 as the column's minimum width, so long labels wrap and the values stay
        // aligned.
        l->setFixedWidth(88);
        auto* v = UiText::label(value, AppTheme::of(this), AppTheme::of(this).textTheme.bodyMedium,
                                color.isValid() ? color : AppTheme::of(this).scheme.onSurface,
                                u"sms-record-detail-"_s + key, {.wrap = true, .plain = true});
        // Lets the user copy a number, the content or a batch id out of the dialog.
        v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        grid->addWidget(l, line, 0, Qt::AlignTop);
        grid->addWidget(v, line, 1);
        ++line;
    };
    add(L10n::text(u"发送时间"_s, u"發送時間"_s, u"Sent at"_s), r.sendTime, u"time"_s);
    add(L10n::text(u"接收人"_s, u"接收人"_s, u"Recipient"_s),
        r.mobileName.isEmpty() ? r.mobile : r.mobileName + u' ' + r.mobile, u"recipient"_s);
    // The signature is put before the content in its brackets: sign "A" and content "hi" give
    // "【A】hi". Without a signature the content stands alone.
    add(L10n::text(u"短信内容"_s, u"簡訊內容"_s, u"Content"_s),
        r.sign.isEmpty() ? r.content : u"【"_s + r.sign + u"】"_s + r.content, u"content"_s);
    add(L10n::text(u"签名"_s, u"簽名"_s, u"Signature"_s), r.sign.isEmpty() ? u"—"_s : r.sign, u"sign"_s);
    add(L10n::text(u"计费条数"_s, u"計費則數"_s, u"Billed segments"_s),
        r.segments < 1 ? u"—"_s : QString::number(r.segments), u"segments"_s);
    add(L10n::text(u"状态"_s, u"狀態"_s, u"Status"_s), SmsRecordTexts::recordStatus(s, r), u"status"_s,
        statusColor(r.status, this));
    const QString reason = SmsRecordTexts::recordFailReason(s, r);
    if (!reason.isEmpty())
        add(L10n::text(u"原因"_s, u"原因"_s, u"Reason"_s), reason, u"reason"_s);
    // Decides both the batch line and the button below. The id is required because opening the
    // batch page depends on it.
    const bool batch = r.isGroup() && !r.batchId.isEmpty();
    if (batch)
        add(L10n::text(u"群发"_s, u"群發"_s, u"Campaign"_s), batchText(r.batchId), u"batch"_s);
    // A refund matters only for a failed or voided message, or one already refunded. A failed one
    // without a refund reads "Not refunded"; a delivered one without a refund has no such line.
    if (r.status == u"FAILED" || r.status == u"VOID" || r.refunded)
        add(L10n::text(u"退还"_s, u"退還"_s, u"Refund"_s),
            r.refunded ? (r.refundTime.isEmpty() ? L10n::text(u"已退还"_s, u"已退還"_s, u"Refunded"_s)
                                                 : refundedText(r.refundTime))
                       : L10n::text(u"未退还"_s, u"未退還"_s, u"Not refunded"_s),
            u"refund"_s);
    if (!r.deliverTime.isEmpty())
        add(L10n::text(u"回执时间"_s, u"回執時間"_s, u"Receipt time"_s), r.deliverTime, u"deliver"_s);

    auto* heading = new QLabel(L10n::text(u"短信详情"_s, u"簡訊詳情"_s, u"SMS details"_s));
    heading->setWordWrap(true);
    const AppTheme& theme = AppTheme::of(this);
    UiText::apply(heading, theme, theme.textTheme.titleLarge, theme.scheme.onSurface);
    QList<QWidget*> actions;
    QPushButton* viewBatch = nullptr;
    if (batch) {
        viewBatch = new QPushButton(L10n::text(u"查看批次"_s, u"查看批次"_s, u"View batch"_s));
        viewBatch->setObjectName(u"sms-record-view-batch"_s);
        actions << viewBatch;
    }
    auto* close = new QPushButton(L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s));
    close->setObjectName(u"sms-record-detail-close"_s);
    close->setProperty("primaryAction", true);
    actions << close;
    // The dialog scrolls its content itself, as high as the window allows.
    auto* dialog = new StyleAlertDialog(heading, content, actions);
    dialog->setObjectName(u"sms-record-detail"_s);
    // The click handlers hold a guarded pointer, so a click that arrives once the dialog is gone
    // does nothing.
    QPointer<StyleAlertDialog> d = dialog;
    connect(close, &QPushButton::clicked, dialog, [d] {
        if (d)
            AppNavigator::pop(d);
    });
    // This button closes the dialog with the value "batch"; the close button passes none. That
    // value is the only thing that tells the two apart after the wait.
    if (viewBatch)
        connect(viewBatch, &QPushButton::clicked, dialog, [d] {
            if (d)
                AppNavigator::pop(d, QVariant(u"batch"_s));
        });
    // The page may be destroyed while the dialog is open, so self is tested before anything else
    // of the page is used. Any result other than "batch" ends here.
    const PageResultValue result = co_await Dialogs::showDialog(dialog, true, u"SmsRecordDetailDialog"_s);
    if (!self || result.toString() != u"batch")
        co_return;
    // Only the batch id comes from the record; the two submit times are the same for every batch
    // opened from here.
    JsonMap argument;
    argument.insert(u"SubmitStart"_s, u"08:00"_s);
    argument.insert(u"SubmitEnd"_s, u"19:50"_s);
    argument.insert(u"BatchId"_s, r.batchId);
    co_await PageRoutes::open(u"SmsGroupBatchDetailPage"_s, self, argument);
}
