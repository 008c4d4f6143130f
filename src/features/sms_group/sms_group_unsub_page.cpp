/*
 * Shows the numbers that have unsubscribed from group SMS and lets the user register another one.
 * The paged feed fetches through the gateway and calls back into the page, which then builds its
 * whole content anew from the feed's current state. Adding opens a dialog whose form checks the
 * input, sends it and closes the dialog with true, after which the list is reloaded. Since
 * requests and dialogs outlast a single call, the coroutines hold guarded pointers and test them
 * after waiting before they touch a widget again.
 */
#include "features/sms_group/sms_group_unsub_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/divider.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/host_cover.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_group/sms_group_widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace PageLayout;
using SmsGroupWidgets::ButtonKind;

namespace {

// Counts typed characters, not digits, so it leaves room for separators: a +86 prefix and a space,
// then 11 digits with two hyphens, come to 4 + 13 = 17.
constexpr int kMobileMaxChars = 20;
constexpr int kDialogContentWidth = 380;

// The dialog's fields ask for their width; a window narrower than that still gets them, narrower.
class DialogContent : public QWidget
{
public:
    // Only the width is fixed. The height still comes from the layout, so it follows the fields
    // and the error line.
    QSize sizeHint() const override { return {kDialogContentWidth, QWidget::sizeHint().height()}; }
};

QString addTitle()
{
    return L10n::text(u"登记退订"_s, u"登記退訂"_s, u"Add"_s);
}

// The add dialog's state lives with its frame, so it goes when the dialog closes.
class AddUnsubForm : public QObject
{
public:
    // The owner becomes the QObject parent and deletes the form with itself; showAddDialog()
    // passes the dialog.
    AddUnsubForm(std::shared_ptr<SmsGroupGateway> gateway, QWidget* owner)
        : QObject(owner), gateway_(std::move(gateway))
    {}

    // These pointers are not owned and start as null. showAddDialog() sets them all before the
    // dialog opens, and submit() uses them without a check, so a new field here must be filled
    // there too.
    AppTextField* mobile = nullptr;
    AppTextField* remark = nullptr;
    QLabel* error = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* submitButton = nullptr;
    QWidget* frame = nullptr;

    // Validates, sends, and then either closes the dialog or shows the failure and lets the user
    // try again with the input still in place.
    QCoro::Task<void> submit()
    {
        // Disabled buttons stop further clicks; this flag also stops a call that reaches submit()
        // in another way while a request is running.
        if (submitting_)
            co_return;
        const QString mobileText = mobile->text();
        const QString remarkText = remark->text();
        const std::optional<SmsGroupUnsubIssue> issue = validateUnsub(mobileText, remarkText);
        // Called even without an issue, because that clears the messages left by an earlier
        // attempt.
        setIssue(issue);
        setError(QString());
        if (issue)
            co_return;
        // The dialog can be destroyed while the request runs, and the form with it. After the
        // wait, members may be used only if this pointer is still set.
        QPointer<AddUnsubForm> self = this;
        setSubmitting(true);
        // The coroutine's own reference keeps the gateway alive through the request even if the
        // form, which holds the other one, is gone.
        const std::shared_ptr<SmsGroupGateway> gateway = gateway_;
        const QString trimmed = remarkText.trimmed();
        // Has three outcomes: true for a newly registered number, false for one already on the
        // list, and empty when the call threw.
        std::optional<bool> added;
        std::exception_ptr failure;
        try {
            added = co_await gateway->addUnsub(mobileText, trimmed);
        } catch (...) {
            // Stored instead of shown at once, since the form must first be known to exist.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (added) {
            const QString text = *added
                ? L10n::text(u"已登记，该号码以后不会收到群发短信"_s, u"已登記，該號碼以後不會收到群發簡訊"_s,
                             u"Added. This number will no longer receive campaign messages."_s)
                : L10n::text(u"该号码已经在退订名单里，无需重复登记"_s, u"該號碼已經在退訂名單裡，無需重複登記"_s,
                             u"This number is already on the list."_s);
            // Runs detached with its own copy of the text, so closing the dialog neither waits for
            // the message nor takes the text away.
            launchDetached([text] { return Hud::success(text); });
            // Also reached for a number that was already listed, so the page reloads in that case
            // too.
            AppNavigator::pop(frame, QVariant(true));
            co_return;
        }
        // Only a failed request gets here. The buttons are enabled again before the message
        // appears.
        setSubmitting(false);
        setError(SmsGroupTexts::unsubError(L10n::current(), failure));
    }

private:
    void setIssue(std::optional<SmsGroupUnsubIssue> issue)
    {
        // An empty optional equals no enum value, so both fields are cleared when there is no
        // issue. With an issue, one field gets the message and the other loses any old one.
        mobile->setErrorText(issue == SmsGroupUnsubIssue::mobileInvalid ? L10n::text(
                                 u"请输入正确的手机号"_s, u"請輸入正確的手機號"_s, u"Enter a valid mobile number"_s)
                                                                        : QString());
        remark->setErrorText(issue == SmsGroupUnsubIssue::remarkTooLong ? L10n::text(
                                 u"备注最多 200 字"_s, u"備註最多 200 字"_s, u"Remark can be at most 200 characters"_s)
                                                                        : QString());
    }
    void setError(const QString& text)
    {
        error->setText(text);
        // Hidden when empty, so that the layout keeps no gap for it.
        error->setVisible(!text.isEmpty());
    }
    void setSubmitting(bool on)
    {
        submitting_ = on;
        cancel->setEnabled(!on);
        submitButton->setEnabled(!on);
    }

    std::shared_ptr<SmsGroupGateway> gateway_;
    bool submitting_ = false;
};

// One registered number: the number, where it came from and when, and the remark.
QWidget* unsubTile(const SmsGroupUnsub& entry)
{
    // The entry's id is part of each object name, which keeps the names of different rows apart.
    auto* tile = new QWidget;
    tile->setObjectName(u"sms-unsub-"_s + entry.id);
    auto* t = new QVBoxLayout(tile);
    t->setContentsMargins(marginsOf(Inset::row, tile));
    t->setSpacing(spacingOf(Gap::hair, tile));
    t->addWidget(UiText::label(entry.mobile, UiText::kBody, u"sms-unsub-mobile-"_s + entry.id,
                               {.wrap = true, .selectable = true}));
    t->addWidget(UiText::label(SmsGroupTexts::unsubSource(L10n::current(), entry) + u"  ·  "_s + entry.createTime,
                               UiText::kSmall, u"sms-unsub-source-"_s + entry.id, {.wrap = true, .selectable = true}));
    if (!entry.remark.isEmpty())
        t->addWidget(UiText::label(
            L10n::text(u"备注："_s + entry.remark, u"備註："_s + entry.remark, u"Remark: "_s + entry.remark),
            UiText::kSmall, u"sms-unsub-remark-"_s + entry.id, {.wrap = true, .selectable = true}));
    return tile;
}

} // namespace

// Builds the dialog, connects it to a form and waits until it closes. The result is true only if
// the form closed it after the service answered; cancelling gives false.
QCoro::Task<bool> SmsGroupUnsubListPage::showAddDialog(std::shared_ptr<SmsGroupGateway> gateway)
{
    const AppTheme& theme = AppTheme::of(nullptr);
    auto* heading = new QLabel(addTitle());
    heading->setWordWrap(true);
    UiText::apply(heading, theme, theme.textTheme.titleLarge, theme.scheme.onSurface);

    // The dialog frame keeps to the window; the fields take the width it gives.
    auto* content = new DialogContent;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacingOf(Gap::item, content));

    const QString mobileLabel = L10n::text(u"手机号"_s, u"手機號"_s, u"Mobile number"_s);
    v->addWidget(
        UiText::label(mobileLabel, UiText::kMuted, u"sms-unsub-mobile-label"_s, {.wrap = true, .selectable = true}));
    auto* mobile = new AppTextField({.hint = L10n::text(u"请输入完整的 11 位手机号"_s, u"請輸入完整的 11 位手機號"_s,
                                                        u"Enter the full 11-digit number"_s),
                                     .keyboardType = KeyboardType::phone,
                                     .semanticLabel = mobileLabel});
    mobile->setObjectName(u"sms-unsub-mobile"_s);
    if (QLineEdit* line = mobile->lineEdit()) {
        line->setMaxLength(kMobileMaxChars);
        // Limits typing to digits, plus, hyphen and white space. The star accepts an empty field
        // as well; whether the number is valid is decided by validateUnsub() on submitting. The
        // line edit owns the validator.
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9+\\-\\s]*"_s), line));
    }
    v->addWidget(mobile);
    // The classic look draws a field's edge only while it has the focus; a rule marks each one.
    const bool classic = UiStyleProbe::isClassic(content);
    if (classic)
        v->addWidget(divider());

    const QString remarkLabel = L10n::text(u"备注（选填）"_s, u"備註（選填）"_s, u"Remark (optional)"_s);
    v->addWidget(
        UiText::label(remarkLabel, UiText::kMuted, u"sms-unsub-remark-label"_s, {.wrap = true, .selectable = true}));
    auto* remark = new AppTextField(
        {.keyboardType = KeyboardType::multiline, .maxLines = 3, .minLines = 1, .semanticLabel = remarkLabel});
    remark->setObjectName(u"sms-unsub-remark"_s);
    v->addWidget(remark);
    if (classic)
        v->addWidget(divider());
    QLabel* error =
        UiText::label(QString(), UiText::kError, u"sms-unsub-add-error"_s, {.wrap = true, .selectable = true});
    error->hide();
    v->addWidget(error);

    auto button = [](const QString& label, const QString& name, bool filled) {
        auto* b = SmsGroupWidgets::button(label, name, filled ? ButtonKind::filled : ButtonKind::text, {});
        if (filled)
            b->setProperty("primaryAction", true);
        return b;
    };
    QPushButton* cancel = button(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), u"sms-unsub-cancel"_s, false);
    QPushButton* submit = button(L10n::text(u"登记"_s, u"登記"_s, u"Add"_s), u"sms-unsub-submit"_s, true);
    auto* dialog = new StyleAlertDialog(heading, content, {cancel, submit});
    dialog->setObjectName(u"sms-unsub-dialog"_s);
    // Parented to the dialog so that both end together. The assignments below must be complete
    // before a click can reach submit().
    auto* form = new AddUnsubForm(std::move(gateway), dialog);
    form->mobile = mobile;
    form->remark = remark;
    form->error = error;
    form->cancel = cancel;
    form->submitButton = submit;
    form->frame = dialog;
    QPointer<StyleAlertDialog> frame = dialog;
    QObject::connect(cancel, &QPushButton::clicked, dialog, [frame] {
        if (frame)
            AppNavigator::pop(frame, QVariant(false));
    });
    QPointer<AddUnsubForm> guard = form;
    // The guard is tested inside the task, at the moment it starts to run. Using the dialog as
    // context ends the connection when the dialog is destroyed.
    QObject::connect(submit, &QPushButton::clicked, dialog, [guard] {
        launchDetached([guard]() -> QCoro::Task<void> {
            if (guard)
                co_await guard->submit();
        });
    });
    // Opened here but awaited only further down. Awaiting it at once would put off the focus timer
    // until the dialog had closed.
    QCoro::Task<PageResultValue> closing = Dialogs::showDialog(dialog, true, u"SmsUnsubDialog"_s);
    // Once the dialog has taken the keyboard, the number has it: it is what one types first.
    QTimer::singleShot(0, mobile, [field = QPointer<AppTextField>(mobile)] {
        if (field && field->editor())
            field->editor()->setFocus(Qt::OtherFocusReason);
    });
    const PageResultValue result = co_await std::move(closing);
    // A dialog closed without a value gives an invalid result, which counts as nothing added.
    co_return result.isValid() && result.toBool();
}

// The fetch callback copies gateway_ while feed_ is being initialised, so gateway_ must be
// declared before feed_ in the class. The second callback rebuilds the page whenever the feed
// calls it.
SmsGroupUnsubListPage::SmsGroupUnsubListPage(std::shared_ptr<SmsGroupGateway> gateway, QWidget* parent)
    : AppPage(parent), gateway_(std::move(gateway)),
      feed_(
          this,
          [gateway = gateway_](int page) -> QCoro::Task<SmsGroupUnsubPage> {
              // A copy in the coroutine's frame, so the request doesn't depend on the lambda and
              // its capture staying alive.
              const std::shared_ptr<SmsGroupGateway> g = gateway;
              co_return co_await g->listUnsubs(page);
          },
          [this] { setupContent(); })
{
    setObjectName(u"SmsGroupUnsubListPage"_s);
    // Mounts the page before the first load, so there is content on screen while the request runs.
    setupContent();
    launchDetached([self = QPointer<SmsGroupUnsubListPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->reload();
    });
}

// Builds everything from scratch instead of updating widgets, so texts, colours and rows always
// match the current language, theme and feed. Whatever must survive a rebuild has to live in
// members such as feed_, not in the widgets made here.
void SmsGroupUnsubListPage::setupContent()
{
    QPointer<SmsGroupUnsubListPage> self = this;
    auto* addButton = SmsGroupWidgets::button(addTitle(), u"sms-unsub-add"_s, ButtonKind::filled, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->add();
        });
    });
    // The colour is fixed when the icon is made, one reason why a theme change has to rebuild the
    // content.
    addButton->setIcon(UiGlyphs::icon(Glyph::add, AppTheme::of(this).scheme.onPrimary, 18));
    QList<QWidget*> parts{row({addButton, stretch()})};
    SmsGroupWidgets::FeedView feed = SmsGroupWidgets::feedView(this, feed_);
    const QString total = QString::number(feed_.total());
    feed.prefix = u"sms-unsub"_s;
    feed.totalText =
        L10n::text(u"共 "_s + total + u" 个号码"_s, u"共 "_s + total + u" 個號碼"_s, total + u" numbers"_s);
    feed.emptyText = L10n::text(u"退订名单是空的"_s, u"退訂名單是空的"_s, u"The unsubscribe list is empty"_s);
    // Reads the feed by index when called, so the index must lie within the items held at that
    // moment.
    feed.record = [this](qsizetype index) { return unsubTile(feed_.items().at(index)); };
    parts << SmsGroupWidgets::feedParts(feed);
    QWidget* content = SmsGroupWidgets::pageColumn(parts, u"sms-unsub-list"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"退订名单"_s, u"退訂名單"_s, u"Unsubscribe list"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    // The pointer is null on the first call; afterwards it is the scaffold from the previous
    // build.
    scaffold_ = SmsGroupWidgets::remount(this, scaffold_, o);
}

QCoro::Task<void> SmsGroupUnsubListPage::reload()
{
    co_await feed_.reload();
}

QCoro::Task<void> SmsGroupUnsubListPage::loadMore()
{
    co_await feed_.loadMore();
}

// Opens one dialog at a time: adding_ stays set while it is open, so a second press of the button
// does nothing.
QCoro::Task<void> SmsGroupUnsubListPage::add()
{
    if (adding_)
        co_return;
    QPointer<SmsGroupUnsubListPage> self = this;
    adding_ = true;
    const bool added = co_await showAddDialog(gateway_);
    if (!self)
        co_return;
    // Cleared before the reload, so that another number can be added while the list is still
    // loading.
    adding_ = false;
    if (added)
        co_await reload();
}

bool SmsGroupUnsubListPage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    // Without a scaffold there is nothing to rebuild yet, as such events can arrive before the
    // first mount. The base class handles the event first, and its answer is returned unchanged.
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        setupContent();
    return handled;
}
