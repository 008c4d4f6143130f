/*
 * Builds the widgets that the group-SMS views are put together from, and swaps a page's whole body
 * when its state has changed. State becomes a list of parts in feedParts or figureLines,
 * pageColumn stacks such a list after passing each part through loose for its side margins, and
 * remount mounts a finished scaffold. Nothing is remembered between calls, so a change is shown by
 * building again rather than by updating widgets in place. Object names tie the rebuilds together:
 * remount can return the focus only to a control that carries the same name before and after.
 */
#include "features/sms_group/sms_group_widgets.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/divider.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_texts.h"

#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/host_cover.h"
#include "core/ui/retire_widget.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

using namespace Qt::StringLiterals;

PaintedButton* SmsGroupWidgets::button(const QString& label, const QString& name, ButtonKind kind,
                                       std::function<void()> onPress)
{
    // Each look gets functions that read the theme from the widget they are handed, not fixed
    // colours. Danger is the text look with the scheme's error colour in place of primary.
    PaintedButton::LookFn look;
    switch (kind) {
    case ButtonKind::filled:
        look = PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; });
        break;
    case ButtonKind::outlined:
        look = PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                           [](const QWidget* w) { return AppTheme::of(w).scheme.outline; });
        break;
    case ButtonKind::text:
        look = PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; });
        break;
    case ButtonKind::danger:
        look = PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.error; });
        break;
    }
    auto* b = new PaintedButton(label, look);
    b->setObjectName(name);
    b->setAccessibleName(label);
    b->setFocusPolicy(Qt::StrongFocus);
    // The button is its own context object, so the connection and the stored callback end with it.
    // An empty onPress is allowed and makes the click do nothing.
    QObject::connect(b, &QPushButton::clicked, b, [onPress = std::move(onPress)] {
        if (onPress)
            onPress();
    });
    return b;
}

NavScaffold* SmsGroupWidgets::remount(QWidget* page, NavScaffold* old, NavScaffoldOptions options)
{
    // Read before the old scaffold is retired, while its control still holds the focus. Only the
    // name is kept, because that control is about to go.
    QWidget* focused = page->focusWidget();
    const QString focusName = focused ? focused->objectName() : QString();
    // The first call gives the page its layout; later calls reuse it, so the page itself is never
    // rebuilt.
    if (!page->layout()) {
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (old)
        retireWidget(old);
    auto* scaffold = new NavScaffold(std::move(options));
    page->layout()->addWidget(scaffold);
    // A rebuilt body shows now, not a turn later.
    if (page->isVisible())
        scaffold->show();
    // An unnamed control cannot be found again, and a disabled one is passed over: a "-more"
    // button rebuilt while its feed is loading does not get the focus back.
    if (!focusName.isEmpty())
        if (auto* again = scaffold->findChild<QWidget*>(focusName); again && again->isEnabled())
            again->setFocus();
    return scaffold;
}

namespace {

// Takes the cards' side margin again once it is in a window, as the cards do.
class LooseFrame : public QWidget
{
public:
    // Needs the layout to be in place already, which is why loose calls it only after creating
    // one. Only the sides change: 0 in the classic look, otherwise the window class's padding.
    void applyMargin()
    {
        const int side = UiStyleProbe::isClassic(this) ? 0 : WindowClass::of(this).sidePadding();
        layout()->setContentsMargins(side, 0, side, 0);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        applyMargin();
    }
};

} // namespace

// The frame is named after its part, so "x-total" sits in "x-total-frame" and both can be looked
// up.
QWidget* SmsGroupWidgets::loose(QWidget* part)
{
    if (qobject_cast<SectionCard*>(part))
        return part;
    auto* frame = new LooseFrame;
    frame->setObjectName(part->objectName() + u"-frame"_s);
    auto* h = new QVBoxLayout(frame);
    h->addWidget(part);
    frame->applyMargin();
    return frame;
}

// names.value() yields an empty name when the list is too short, so fewer than three names are
// accepted.
QList<QWidget*> SmsGroupWidgets::figureLines(const SmsGroupPrecheck& p, const QStringList& names)
{
    auto n = [](qint64 v) { return QString::number(v); };
    const UiText::LabelOptions options{.wrap = true, .selectable = true};
    return {UiText::label(L10n::text(u"最终发送 "_s + n(p.recipientCount) + u" 位"_s,
                                     u"最終發送 "_s + n(p.recipientCount) + u" 位"_s,
                                     n(p.recipientCount) + u" final recipients"_s),
                          UiText::kTitle, names.value(0), options),
            UiText::label(L10n::text(u"预计扣费 "_s + n(p.totalSegments) + u" 条"_s,
                                     u"預計扣費 "_s + n(p.totalSegments) + u" 條"_s,
                                     u"Estimated charge: "_s + n(p.totalSegments) + u" messages"_s),
                          UiText::kBody, names.value(1), options),
            UiText::label(L10n::text(u"当前短信余额 "_s + n(p.balance) + u" 条"_s,
                                     u"目前簡訊餘額 "_s + n(p.balance) + u" 條"_s,
                                     u"Current SMS balance: "_s + n(p.balance)),
                          UiText::kBody, names.value(2), options)};
}

// The cases are tested in order, and a failure with no records comes first, even if the feed
// counts as loaded. With 40 records, an error and hasMore set, the result is the total, a card of
// 40 records with 39 dividers, the error line and the button for the next page.
QList<QWidget*> SmsGroupWidgets::feedParts(const FeedView& view)
{
    using namespace PageLayout;
    const QString& prefix = view.prefix;
    // A lambda, so that the label is created only in the branches that place it and no parentless
    // widget is left over.
    const auto errorLine = [&] {
        return UiText::label(SmsGroupTexts::error(L10n::current(), view.error), UiText::kError, prefix + u"-error"_s,
                             {.wrap = true, .selectable = true});
    };
    // Nothing loaded yet: the failure and a retry. A further page that failed keeps what was read,
    // says so, and "加载更多" asks that page again.
    if (view.error && view.count == 0) {
        auto* retry = button(L10n::text(u"重试"_s, u"重試"_s, u"Retry"_s), prefix + u"-retry"_s, ButtonKind::outlined,
                             view.retry);
        return {column({errorLine(), part(retry, 0, Qt::AlignLeft)}, Gap::item)};
    }
    if (view.loaded && view.count > 0) {
        QList<QWidget*> parts{
            UiText::label(view.totalText, UiText::kSmall, prefix + u"-total"_s, {.wrap = true, .selectable = true})};
        auto* card = new SectionCard({});
        for (qsizetype i = 0; i < view.count; ++i) {
            if (i > 0)
                card->addChild(divider());
            // view.record must be set whenever count is above zero, since calling an empty
            // std::function throws.
            card->addChild(view.record(i));
        }
        parts << card;
        if (view.error)
            parts << errorLine();
        if (view.hasMore) {
            auto* more = button(L10n::text(u"加载更多"_s, u"載入更多"_s, u"Load more"_s), prefix + u"-more"_s,
                                ButtonKind::outlined, view.more);
            // While a page is being read the button stays visible but cannot ask for another.
            more->setEnabled(!view.loading);
            parts << row({stretch(), more, stretch()});
        } else {
            QLabel* end = UiText::label(L10n::text(u"没有更多了"_s, u"沒有更多了"_s, u"No more records"_s),
                                        UiText::kSmall, prefix + u"-no-more"_s, {.wrap = true, .selectable = true});
            end->setAlignment(Qt::AlignCenter);
            parts << end;
        }
        return parts;
    }
    if (view.loaded) {
        QLabel* empty =
            UiText::label(view.emptyText, UiText::kMuted, prefix + u"-empty"_s, {.wrap = true, .selectable = true});
        empty->setAlignment(Qt::AlignCenter);
        return {empty};
    }
    return {BusyCover::strip(prefix + u"-loading"_s)};
}

QWidget* SmsGroupWidgets::pageColumn(const QList<QWidget*>& parts, const QString& name)
{
    using namespace PageLayout;
    auto* content = new QWidget;
    content->setObjectName(name);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(inset(Gap::none, Gap::card, content));
    v->setSpacing(spacingOf(Gap::card, content));
    for (QWidget* w : parts)
        v->addWidget(loose(w));
    // The stretch takes the spare height, so a short list stays at the top instead of being spread
    // out.
    v->addStretch(1);
    return content;
}
