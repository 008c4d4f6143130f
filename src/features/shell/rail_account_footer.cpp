/*
 * Shows who is signed in, with a log-out button, in an extended or a compact form fixed at
 * construction. A change of session or language runs rebuild, which reads the login model into a
 * RailAccount, makes a new body and finishes with applyTheme. The labels are created without text:
 * nameLines stores each full text in texts_, and applyTheme cuts it to fit and sets it. A theme
 * change can therefore restyle and refit the existing widgets without a rebuild.
 */
#include "features/shell/rail_account_footer.h"

#include "core/l10n/s.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/retire_widget.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"
#include "core/utils/detached_task.h"
#include "features/me/my_page.h"
#include "features/shell/shell_bars.h"
#include "shared/nav/shell_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Takes a whole user-perceived character, which may span several QChars: an e followed by a
// combining accent comes back as both, where left(1) would lose the accent. Without a boundary to
// use it falls back to left(1), which is empty for empty text.
QString firstGrapheme(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : text.left(1);
}

} // namespace

RailAccount RailAccount::from(const LoginModel& model)
{
    RailAccount a;
    a.name = model.UserName().trimmed();
    // Tested after trimming, so a user name of spaces alone also falls back to the user code.
    if (a.name.isEmpty())
        a.name = model.UserCode().trimmed();
    a.company = model.CompanyName().trimmed();
    a.shop = model.ShopName().trimmed();
    if (!a.name.isEmpty())
        a.initial = firstGrapheme(a.name).toUpper();
    QStringList lines;
    for (const QString& s : {a.name, a.company, a.shop})
        if (!s.isEmpty())
            lines.append(s);
    a.tooltip = lines.join(u'\n');
    return a;
}

// A circle with the user's initial, or a person icon without one.
class RailAvatar : public QWidget
{
public:
    RailAvatar(QString initial, QWidget* parent) : QWidget(parent), initial_(std::move(initial))
    {
        setObjectName(QStringLiteral("rail-account-avatar"));
        setFixedSize(kSide, kSide);
    }
    static constexpr int kSide = 40;
    QString initial() const { return initial_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this);
        const QColor ink = p.fillBadgeDisc(rect(), t.scheme);
        if (initial_.isEmpty()) {
            // The 24-pixel icon is centred in the 40-pixel square: (40 - 24) / 2 = 8 on each side.
            p.drawPixmap(8, 8, ShellIcons::pixmap(ShellIcon::person, true, ink, 24, devicePixelRatioF()));
            return;
        }
        p.setFont(UiText::font(t, t.textTheme.titleMedium));
        p.setPen(ink);
        // Keeps a glyph wider than the avatar from painting outside it.
        p.setClipRect(rect());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, initial_);
    }

private:
    QString initial_;
};

// Without an extension t_ is 0, which gives the compact form. The layout has to exist before
// rebuild runs, because rebuild adds the body to it.
RailAccountFooter::RailAccountFooter(std::optional<double> extension, QWidget* parent)
    : ThemeFollower(parent), t_(extension.value_or(0.0))
{
    setObjectName(QStringLiteral("rail-account-footer"));
    setFixedWidth(ShellRail::widthAt(t_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&Session::instance(), &Session::changed, this, &RailAccountFooter::rebuild);
    rebuild();
}

void RailAccountFooter::changeEvent(QEvent* event)
{
    // The log-out label is read when the button is made, so a new language needs new widgets.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

// Replaces the whole body instead of updating it, since the set of lines depends on which account
// fields are filled. On the first call body_ is still null.
void RailAccountFooter::rebuild()
{
    retireWidget(body_);
    // The stored pointers belong to the labels of the retired body, and applyTheme would otherwise
    // still write to them.
    texts_.clear();
    const RailAccount account = RailAccount::from(Session::instance().loginModelOrEmpty());

    // Must be made before the avatar, the button and the labels, which all take body_ as their
    // parent.
    body_ = new QWidget(this);
    auto* divider = new QFrame(body_);
    divider->setProperty("tessaroDivider", true);
    divider->setFixedHeight(1);
    auto* avatar = new RailAvatar(account.initial, body_);
    QToolButton* button = logoutButton();

    QBoxLayout* content = nullptr;
    // Extension 0.75 and above shows the texts and a labelled button; 0.7 still gives the narrow
    // column of avatar and icon.
    if (isExtended()) {
        QBoxLayout* texts = nameLines(account);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setText(MyPageActions::logoutLabel());
        content = PageLayout::columnLayout(
            {PageLayout::rowLayout({PageLayout::part(avatar, 0, Qt::AlignTop), PageLayout::part(texts, 1)}, Gap::card),
             PageLayout::part(button, 0, Qt::AlignLeft)},
            Gap::item);
        content->setContentsMargins(PageLayout::inset(Gap::section, Gap::card, Gap::section, Gap::section));
    } else {
        // The compact form has no room for the name, so the avatar's tooltip carries it.
        if (!account.name.isEmpty())
            avatar->setToolTip(account.name);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        content = PageLayout::columnLayout(
            {PageLayout::part(avatar, 0, Qt::AlignHCenter), PageLayout::part(button, 0, Qt::AlignHCenter)}, Gap::tight);
        content->setContentsMargins(PageLayout::inset(Gap::item, Gap::card, Gap::item, Gap::section));
    }
    PageLayout::column({divider, content}, Gap::none, Inset::none, body_);
    layout()->addWidget(body_);
    // Has to come last: until it runs, the new labels have no text and the button has no icon.
    applyTheme();
}

// Makes a new button on each call and points logout_ at it. The const overload of the same name
// only returns logout_, so a non-const call inside this class picks this one.
QToolButton* RailAccountFooter::logoutButton()
{
    const QString label = MyPageActions::logoutLabel();
    auto* button = new QToolButton(body_);
    button->setObjectName(QStringLiteral("rail-account-logout"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(label);
    button->setAccessibleName(label);
    connect(button, &QToolButton::clicked, this,
            [this] { launchDetached([this] { return MyPageActions::logout(this); }); });
    logout_ = button;
    return button;
}

// The name in the text colour, company and shop under it in the hint colour; empty ones left out.
QBoxLayout* RailAccountFooter::nameLines(const RailAccount& account)
{
    QBoxLayout* texts = PageLayout::columnLayout({}, Gap::hair);
    const std::pair<QString, QString> lines[] = {{account.name, QStringLiteral("rail-account-name")},
                                                 {account.company, QStringLiteral("rail-account-company")},
                                                 {account.shop, QStringLiteral("rail-account-shop")}};
    for (const auto& [text, key] : lines) {
        if (text.isEmpty())
            continue;
        auto* l = new QLabel(body_);
        l->setObjectName(key);
        l->setWordWrap(true);
        l->setToolTip(account.tooltip);
        // An empty texts_ means this is the first line shown. Without a name the company comes
        // first, so it escapes the hint colour and gets the title font in applyTheme.
        if (!texts_.isEmpty())
            l->setProperty("tessaroText", QStringLiteral("hint"));
        // The full text is kept because the label will hold a cut one; each refit has to start
        // from the whole.
        texts_.append({l, text});
        texts->addWidget(l);
    }
    return texts;
}

void RailAccountFooter::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& c = t.scheme;
    if (logout_) {
        logout_->setIcon(QIcon(ShellIcons::pixmap(ShellIcon::logout, false, c.primary, 20, devicePixelRatioF())));
        QPalette p = logout_->palette();
        p.setColor(QPalette::ButtonText, c.primary);
        logout_->setPalette(p);
        logout_->setFont(UiText::font(t, UiText::withWeight(t.textTheme.labelLarge, 500)));
    }
    // Two lines at most, cut with an ellipsis, in the room the extended footer's insets leave beside
    // the avatar and its gap.
    const int width = ShellRail::kExtendedWidth - 2 * PageLayout::spacingOf(Gap::section, this) - RailAvatar::kSide
        - PageLayout::spacingOf(Gap::card, this);
    for (int i = 0; i < texts_.size(); ++i) {
        QLabel* l = texts_[i].first;
        // The font is set before the text is cut, since elidedLines measures with the label's own
        // font.
        l->setFont(UiText::font(t, i == 0 ? t.textTheme.titleSmall : t.textTheme.bodySmall));
        l->setText(ElidedLabel::elidedLines(texts_[i].second, l->font(), width, 2).join(u'\n'));
    }
}
