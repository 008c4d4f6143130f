#include "features/shell/rail_account_footer.h"

#include "core/l10n/s.h"
#include "core/session/session.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "features/shell/account_actions.h"
#include "features/shell/shell_icons.h"
#include "packages/talvo_ui/app_fonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor orElse(const QColor& c, const QColor& fallback) { return c.isValid() ? c : fallback; }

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
        setFixedSize(40, 40);
    }
    QString initial() const { return initial_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const QColor fill = orElse(t.scheme.primaryContainer, t.scheme.primary);
        const QColor ink = orElse(t.scheme.onPrimaryContainer, t.scheme.onPrimary);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(rect());
        if (initial_.isEmpty()) {
            p.drawPixmap(8, 8, ShellIcons::pixmap(ShellIcon::person, true, ink, 24, devicePixelRatioF()));
            return;
        }
        const TextStyle& s = t.textTheme.titleMedium;
        p.setFont(AppFonts::font(t.fontFamily, s.size, s.weight));
        p.setPen(ink);
        p.setClipRect(rect());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, initial_);
    }

private:
    QString initial_;
};

RailAccountFooter::RailAccountFooter(std::optional<double> extension, QWidget* parent)
    : QWidget(parent), t_(extension.value_or(0.0))
{
    setObjectName(QStringLiteral("rail-account-footer"));
    setFixedWidth(qRound(80 + (240 - 80) * t_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&Session::instance(), &Session::changed, this, &RailAccountFooter::rebuild);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &RailAccountFooter::rebuild);
    rebuild();
}

void RailAccountFooter::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

void RailAccountFooter::rebuild()
{
    delete body_;
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& c = t.scheme;
    const RailAccount account = RailAccount::from(Session::instance().loginModelOrEmpty());
    const QString label = S::of(this).pick(QStringLiteral("退出登录"), QStringLiteral("退出登入"), QStringLiteral("Log out"));
    const QColor muted = orElse(c.onSurfaceVariant, c.onSurface);

    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* divider = new QFrame(body_);
    divider->setProperty("tessaroDivider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    auto* content = new QVBoxLayout;
    column->addLayout(content);
    auto* avatar = new RailAvatar(account.initial, body_);
    auto* button = new QToolButton(body_);
    button->setObjectName(QStringLiteral("rail-account-logout"));
    button->setAutoRaise(true);
    button->setIcon(QIcon(ShellIcons::pixmap(ShellIcon::logout, false, c.primary, 20, devicePixelRatioF())));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(label);
    button->setAccessibleName(label);
    connect(button, &QToolButton::clicked, this, [this] { [[maybe_unused]] auto asked = AccountActions::logout(this); });
    logout_ = button;

    if (isExtended()) {
        content->setContentsMargins(16, 12, 16, 16);
        content->setSpacing(8);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(avatar, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto addText = [&](const QString& text, const QString& key, bool strong) {
            if (text.isEmpty())
                return;
            auto* l = new QLabel(body_);
            l->setObjectName(key);
            l->setWordWrap(true);
            const TextStyle& s = strong ? t.textTheme.titleSmall : t.textTheme.bodySmall;
            l->setFont(AppFonts::font(t.fontFamily, s.size, s.weight));
            l->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg((strong ? c.onSurface : muted).name()));
            // Two lines at most, cut with an ellipsis.
            const QFontMetrics fm(l->font());
            const int width = 240 - 32 - 40 - 12;
            QString shown = text;
            if (fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height() > 2 * fm.lineSpacing()) {
                QString cut = text;
                while (!cut.isEmpty()
                       && fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, cut + QStringLiteral("…")).height()
                              > 2 * fm.lineSpacing())
                    cut.chop(1);
                shown = cut + QStringLiteral("…");
            }
            l->setText(shown);
            l->setToolTip(account.tooltip);
            texts->addWidget(l);
        };
        addText(account.name, QStringLiteral("rail-account-name"), true);
        addText(account.company, QStringLiteral("rail-account-company"), false);
        addText(account.shop, QStringLiteral("rail-account-shop"), false);
        row->addLayout(texts, 1);
        content->addLayout(row);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setText(label);
        button->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: 500; padding: 4px 8px; }")
                                  .arg(c.primary.name()));
        content->addWidget(button, 0, Qt::AlignLeft);
    } else {
        content->setContentsMargins(8, 12, 8, 16);
        content->setSpacing(4);
        if (!account.name.isEmpty())
            avatar->setToolTip(account.name);
        content->addWidget(avatar, 0, Qt::AlignHCenter);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        content->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout()->addWidget(body_);
}
