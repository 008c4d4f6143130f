/*
 * Builds a feedback form with a contact field and a multi-line remark, and sends both texts when
 * the submit button runs commit(). Most of the remaining code recognises a typed Return in the
 * remark so that the field can give up the focus. For that, remarkText_, selectionStart_ and
 * selectionEnd_ hold the text and selection as they stood before an edit, and each change is
 * compared with them. They may be renewed only after that comparison, an order that the cursor
 * handler and onRemarkInput() keep between them.
 */
#include "features/me/face_back_page.h"

#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "features/me/me_requests.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMinTile = 360;

// A label always above its field, in a card.
QWidget* labelledCard(const QString& label, AppTextField* field)
{
    auto* card = new SectionCard({});
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, body));
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::hair, body));
    auto* caption = new QLabel(label);
    caption->setObjectName(u"caption"_s);
    const AppTheme& t = AppTheme::of(body);
    UiText::apply(caption, t, t.textTheme.titleSmall, t.scheme.onSurface);
    column->addWidget(caption);
    column->addWidget(field);
    card->addChild(body);
    return card;
}

} // namespace

FaceBackPage::FaceBackPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"FaceBackPage"_s);
    setupContent();
}

JsonMap FaceBackPage::params(const QString& remark, const QString& contact)
{
    return MeRequests::feedbackParams(remark, contact);
}

// With "abcd" and the selection 1 to 3, the text "a\nd" counts as a Return, while "axd" does not.
// With a bare cursor at 2, the expected text is "ab\ncd".
bool FaceBackPage::isReturnInput(const QString& before, int selectionStart, int selectionEnd, const QString& after)
{
    int start = selectionStart;
    int end = selectionEnd;
    // One invalid end discards both. The starting values of -1 with an empty text thus become 0
    // and 0, and a first "\n" is recognised.
    if (start < 0 || end < 0 || start > before.size() || end > before.size())
        start = end = int(before.size());
    // A selection given backwards is turned round, because left() and mid() below need the lower
    // end first.
    if (start > end)
        std::swap(start, end);
    return after == before.left(start) + u'\n' + before.mid(end);
}

void FaceBackPage::setupContent()
{
    const QString title = L10n::text(u"意见反馈"_s, u"意見回饋"_s, u"Feedback"_s);
    contact_ = new AppTextField(
        {.hint = L10n::text(u"请输您的手机号码或QQ"_s, u"請輸入您的手機號碼或QQ"_s, u"Enter your phone number or QQ"_s),
         .keyboardType = KeyboardType::phone,
         .textInputAction = InputAction::next});
    contact_->setObjectName(u"face-back-contact-field"_s);
    remark_ = new AppTextField({.hint = L10n::text(u"请留下您宝贵的意见和建议"_s, u"請留下您寶貴的意見和建議"_s,
                                                   u"Please share your comments or suggestions"_s),
                                .keyboardType = KeyboardType::multiline,
                                .maxLines = 10,
                                .minLines = 6,
                                .textInputAction = InputAction::newline});
    remark_->setObjectName(u"face-back-feedback-field"_s);
    // Without a multi-line editor none of the handling below is attached. onRemarkInput() is
    // connected only here, which is why it can use textEdit() without a check.
    if (QPlainTextEdit* area = remark_->textEdit()) {
        area->installEventFilter(this);
        // The selection is the one of the text last seen: a cursor moved by an edit waits until
        // the edit has been judged.
        const auto remember = [this, area] {
            // Say Return is typed at 2 in "abcd" and the cursor moves to 3 before the change is
            // reported. Storing 3 would make the test expect "abc\nd" and miss the real "ab\ncd".
            if (area->toPlainText() != remarkText_)
                return;
            const QTextCursor c = area->textCursor();
            selectionStart_ = c.selectionStart();
            selectionEnd_ = c.selectionEnd();
        };
        // Both signals are needed, since a selection can change while the cursor's own position
        // stays where it is.
        connect(area, &QPlainTextEdit::cursorPositionChanged, this, remember);
        connect(area, &QPlainTextEdit::selectionChanged, this, remember);
        connect(area->document(), &QTextDocument::contentsChanged, this, [this] { onRemarkInput(); });
    }

    // Decided once while the page is built; a later resize does not move the cards between grid
    // and column.
    const bool wide = WindowClass::of(this).isWide();
    QWidget* contactCard = labelledCard(L10n::text(u"联系方式"_s, u"聯絡方式"_s, u"Contact details"_s), contact_);
    QWidget* remarkCard = labelledCard(L10n::text(u"请输入内容"_s, u"請輸入內容"_s, u"Enter content"_s), remark_);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(QMargins());
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::card, content));
    if (wide) {
        auto* grid = new AdaptiveGrid({.minTileWidth = kMinTile});
        grid->addTile(contactCard);
        grid->addTile(remarkCard);
        column->addWidget(grid);
    } else {
        column->addWidget(contactCard);
        column->addWidget(remarkCard);
    }
    column->addStretch(1);

    auto* bar = BottomButtonBar::single(
        L10n::text(u"提交"_s, u"提交"_s, u"Submit"_s), [this] { return commit(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(u"face-back-submit"_s);
    auto* body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    PageBody::fitToWindow(body, this);
    body->setObjectName(u"face-back-page-scroll"_s);
    NavScaffoldOptions o;
    o.title = title;
    o.body = body;
    o.bottomBar = bar;
    NavScaffold::mount(this, o);
}

bool FaceBackPage::eventFilter(QObject* watched, QEvent* event)
{
    // The hint goes at the first focus and stays away.
    if (event->type() == QEvent::FocusIn && hintVisible_ && remark_ && watched == remark_->textEdit()) {
        hintVisible_ = false;
        remark_->textEdit()->setPlaceholderText(QString());
    }
    // The event is passed on and not swallowed, so the editor still receives its focus.
    return AppPage::eventFilter(watched, event);
}

void FaceBackPage::onRemarkInput()
{
    QPlainTextEdit* area = remark_->textEdit();
    const QString now = area->toPlainText();
    // Has to be judged before the next lines overwrite the old text and selection it compares
    // with.
    const bool typedReturn = isReturnInput(remarkText_, selectionStart_, selectionEnd_, now);
    remarkText_ = now;
    const QTextCursor c = area->textCursor();
    selectionStart_ = c.selectionStart();
    selectionEnd_ = c.selectionEnd();
    // A change made while the editor lacks the focus has nothing to give up, so no callback is
    // queued.
    if (!typedReturn || !area->hasFocus())
        return;
    // The line break stays; the field gives up the focus once this frame is done.
    QPointer<QPlainTextEdit> target = area;
    // By the time this runs the editor may be gone or the focus may have moved elsewhere, so both
    // are tested again.
    FrameScheduler::instance().addPostFrameCallback([target] {
        if (target && target->hasFocus())
            target->clearFocus();
    });
}

QCoro::Task<void> FaceBackPage::commit()
{
    // A second submit during a running request is dropped, not queued.
    if (committing_)
        co_return;
    committing_ = true;
    QPointer<FaceBackPage> self = this;
    // Both texts are read before the wait, so later typing does not change the feedback being
    // sent.
    const QString remark = remark_->text();
    const QString contact = contact_->text();
    try {
        co_await MeRequests::sendFeedback(remark, contact);
    } catch (const ApiException& e) {
        Hud::error(e.message());
    }
    // Reached after a success and after an ApiException alike, so the form can be submitted again.
    // The page may have closed during the wait, hence the test.
    if (self)
        self->committing_ = false;
}
