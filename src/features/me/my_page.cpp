/*
 * Shows the Me page: a list of tiles for the account, the menu and logging out, joined to a list
 * and detail layout that opens the chosen destination. The page runs in two forms, as a root page
 * with banners and a settings entry, or inside the drawer with theme and language tiles, and the
 * constructor settles which by looking for the drawer scope above it. A tap goes through the
 * layout's selection, whose signal comes back to mark the tiles. Changing the language or the
 * password in the pane rebuilds the whole content, so state that must survive belongs in the page
 * and not in its widgets.
 */
#include "features/me/my_page.h"

#include "core/ui/theme/theme_follower.h"
#include "features/me/my_drawer.h"
#include "features/me/my_page_banner.h"
#include "features/me/new_passwd_page.h"

#include "core/app/app_events.h"
#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/device_services.h"
#include "core/platform/server_image_view.h"
#include "core/session/session.h"
#include "core/storage/prefs.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/preference_fields.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The tiles' design sizes: the badge and the chevron beside the title.
constexpr int kBadge = 36;
constexpr int kChevron = 20;
constexpr int kTileMinHeight = 56;
constexpr int kHeadImage = 48;

// Puts the widgets in one column; adding them to the layout makes the returned widget their
// parent, so it owns them from here on.
QWidget* stack(const QList<QWidget*>& children, PageLayout::Gap gap)
{
    auto* w = new QWidget;
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(QMargins());
    box->setSpacing(PageLayout::spacingOf(gap, w));
    for (QWidget* c : children)
        box->addWidget(c);
    return w;
}

// These destinations open as a dialog at medium width; the account, mall, help and settings pages
// go through the layout at every width.
bool opensAsDialogOnMedium(MyPageDestination d)
{
    return d == MyPageDestination::changePassword || d == MyPageDestination::feedback || d == MyPageDestination::about
        || d == MyPageDestination::unregister;
}

// `right` is the x of the chevron's right edge. The chevron is centred in the height: a tile 56
// high puts it at y = (56 - 20) / 2 = 18. The pixmap is requested at the widget's pixel ratio so
// that it stays sharp on dense screens.
void paintChevron(QPainter& p, const QWidget* w, int right)
{
    const AppTheme& t = AppTheme::of(w);
    const QPixmap chevron =
        UiGlyphs::pixmap(Glyph::chevronRight, t.scheme.onSurfaceVariant, kChevron, w->devicePixelRatioF());
    p.drawPixmap(QRect(right - kChevron, (w->height() - kChevron) / 2, kChevron, kChevron), chevron);
}

// Has to be painted before the tile's content, since the fills cover the whole rectangle.
// Selection takes the place of the hover and press tint, while the focus ring is drawn over either
// of them.
void paintState(QPainter& p, const QAbstractButton* w, bool selected)
{
    const AppTheme& t = AppTheme::of(w);
    if (selected)
        p.fillRect(w->rect(), t.scheme.secondaryContainer);
    else if (w->underMouse() || w->isDown())
        p.fillRect(w->rect(), withAlpha(t.scheme.onSurface, 0.06));
    if (w->hasFocus()) {
        p.setPen(QPen(t.scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(w->rect()).adjusted(1, 1, -1, -1));
    }
}

// The company and shop of the session, with the company's head image; a tap opens the merchant
// account.
class AccountTile : public ThemeFollower<QAbstractButton>
{
public:
    explicit AccountTile(bool modern, QWidget* parent = nullptr) : ThemeFollower(parent), modern_(modern)
    {
        // MyDrawerHost looks the tile up by this name to give it the focus when the drawer opens,
        // so the two must change together.
        setObjectName(u"my-page-account"_s);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // The session is read once here; the tile shows another company or shop only after it is
        // built again.
        const LoginModel login = Session::instance().loginModelOrEmpty();
        ServerImageView::Options image;
        image.folder = u"headimage"_s;
        image.name = login.CompanyID();
        image.placeholder = u"n店铺头像"_s;
        image.width = kHeadImage;
        image.height = kHeadImage;
        // Half the side makes the square image a circle.
        image.cornerRadius = kHeadImage / 2.0;
        auto* head = new ServerImageView(image);
        head->setObjectName(u"my-page-head-image"_s);
        head->setFixedSize(kHeadImage, kHeadImage);
        name_ = new ElidedLabel(login.CompanyName(), 2);
        name_->setObjectName(u"my-page-company"_s);
        shop_ = new ElidedLabel(login.ShopName(), 2);
        shop_->setObjectName(u"my-page-shop"_s);
        // Must follow the creation of both labels, because it uses them without a null check.
        applyTheme();
        ElidedLabel* name = name_;
        ElidedLabel* shop = shop_;
        // The names are drawn by child labels and the button itself has no text, so the accessible
        // name is put together by hand.
        setAccessibleName(login.CompanyName() + u", "_s + login.ShopName());
        // The image and the labels let the mouse through, so a click on them counts as a click on
        // the tile.
        for (QWidget* w : {static_cast<QWidget*>(head), static_cast<QWidget*>(name), static_cast<QWidget*>(shop)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* texts = stack({name, shop}, PageLayout::Gap::hair);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
        row->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, this));
        row->addWidget(head);
        row->addWidget(texts, 1);
        // Keeps room free for the chevron, which paintEvent() draws and the layout knows nothing
        // of.
        row->addSpacing(kChevron);
    }
    void setSelected(bool on)
    {
        selected_ = on;
        A11y::setSelected(this, on);
        update();
    }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintState(p, this, selected_);
        paintChevron(p, this, width() - PageLayout::marginsOf(PageLayout::Inset::row, this).right());
    }

private:
    // The palette colours of the texts are the theme's at the time they are set.
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        // The classic style sets the company name in weight 700; the modern one keeps the theme's
        // own weight.
        UiText::apply(name_, t, modern_ ? t.textTheme.titleMedium : UiText::withWeight(t.textTheme.titleMedium, 700),
                      t.scheme.onSurface);
        UiText::apply(shop_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    }

    bool modern_ = false;
    ElidedLabel* name_ = nullptr;
    ElidedLabel* shop_ = nullptr;
    bool selected_ = false;
};

// Classic style stacks the widgets with no gap and no card around them; otherwise they go into a
// section card. Both ways hand the widgets over to the returned container.
QWidget* cardOf(const QList<QWidget*>& children, bool classic)
{
    if (classic)
        return stack(children, PageLayout::Gap::none);
    auto* card = new SectionCard({});
    for (QWidget* c : children)
        card->addChild(c);
    return card;
}

} // namespace

// Exists to be found by of() among a page's ancestors. The layout is made here because the drawer
// adds the page through scope->layout().
MyPageDrawerScope::MyPageDrawerScope(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"MyPageDrawerScope"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->setSpacing(0);
}

// The context itself counts as well as its ancestors; a null context gives false.
bool MyPageDrawerScope::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (qobject_cast<const MyPageDrawerScope*>(w))
            return true;
    return false;
}

MyPageMenuTile::MyPageMenuTile(QString title, QString image, bool selected, std::function<void()> onTap,
                               QWidget* parent)
    : QAbstractButton(parent), title_(std::move(title)), image_(std::move(image)), selected_(selected)
{
    // Uses the member, since the parameter has already been moved from. Callers that need a fixed
    // name, like the theme and logout tiles, set their own afterwards.
    setObjectName(u"my-menu-"_s + image_);
    setText(title_);
    setAccessibleName(title_);
    A11y::setSelected(this, selected_);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // An empty function is left unconnected, because calling it on a click would throw.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

void MyPageMenuTile::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    A11y::setSelected(this, selected);
    update();
}

void MyPageMenuTile::setMaxLines(int lines)
{
    // The number of lines decides the height, so the surrounding layout is told to ask again.
    maxLines_ = lines;
    updateGeometry();
}

// A classic cell gets a dividing line at its foot and no selection fill.
void MyPageMenuTile::setClassicCell(bool on)
{
    classicCell_ = on;
    update();
}

// Once set, the glyph is drawn in the badge instead of the named image.
void MyPageMenuTile::setGlyph(Glyph glyph)
{
    glyph_ = glyph;
    update();
}

// The suggested width is six badges, 216, with the height the title needs at that width.
QSize MyPageMenuTile::sizeHint() const
{
    return {kBadge * 6, heightForWidth(kBadge * 6)};
}

// Takes the margins, badge, chevron and two gaps from the width, breaks the title into lines in
// what is left and allows for their height. With margins of 16 and gaps of 12, a width of 216
// leaves 216 - 32 - 36 - 20 - 24 = 104 for the text. Widths too small for any text count as 1, and
// the result is never below 56, so a short title still gives a tile of full height. The sums here
// and the text rectangle in paintEvent() belong together: change both or the title may be cut.
int MyPageMenuTile::heightForWidth(int width) const
{
    const QMargins m = PageLayout::marginsOf(PageLayout::Inset::row, this);
    const int gap = PageLayout::spacingOf(PageLayout::Gap::item, this);
    const int textWidth = std::max(1, width - m.left() - m.right() - kBadge - kChevron - 2 * gap);
    const QFont f = UiText::font(this, AppTheme::of(this).textTheme.bodyLarge);
    const int lines = int(ElidedLabel::elidedLines(title_, f, textWidth, maxLines_).size());
    return std::max(kTileMinHeight, std::max(1, lines) * QFontMetrics(f).lineSpacing() + m.top() + m.bottom());
}

void MyPageMenuTile::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In a classic cell the selection is left unpainted, though the accessible state still reports
    // it.
    paintState(p, this, selected_ && !classicCell_);
    const QMargins m = PageLayout::marginsOf(PageLayout::Inset::row, this);
    const int gap = PageLayout::spacingOf(PageLayout::Gap::item, this);
    if (classicCell_) {
        p.setPen(QPen(t.scheme.outlineVariant, 1));
        // The half pixel centres the one pixel line on the bottom row, so antialiasing does not
        // smear it over two.
        p.drawLine(QPointF(m.left(), height() - 0.5), QPointF(width(), height() - 0.5));
    }
    const QRect badge(m.left(), (height() - kBadge) / 2, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(t.scheme.primaryContainer);
    p.drawRoundedRect(badge, kBadge / 4.0, kBadge / 4.0);
    // Two thirds of the badge: 24 inside 36.
    const int inner = kBadge * 2 / 3;
    const QRect innerBox(badge.center() - QPoint(inner / 2, inner / 2), QSize(inner, inner));
    if (glyph_) {
        p.drawPixmap(innerBox, UiGlyphs::pixmap(*glyph_, t.scheme.onPrimaryContainer, inner, devicePixelRatioF()));
    } else {
        p.save();
        // The image painter is given a size but no position, so the origin is moved to the box for
        // this one call and restored after it.
        p.translate(innerBox.topLeft());
        AppImages::paint(p, image_, innerBox.size(), this);
        p.restore();
    }
    const QFont f = UiText::font(this, t.textTheme.bodyLarge);
    p.setFont(f);
    p.setPen(t.scheme.onSurface);
    // QRect::right() is the last pixel inside the badge, hence the + 1 to begin a full gap after
    // it. The second gap and the chevron's width are kept free at the other end.
    const QRect text(badge.right() + gap + 1, m.top(), width() - badge.right() - 2 * gap - kChevron - m.right(),
                     height() - m.top() - m.bottom());
    ElidedLabel::paintLines(&p, text, Qt::AlignLeft | Qt::AlignVCenter, title_, maxLines_);
    paintChevron(p, this, width() - m.right());
}

QString MyPageActions::logoutQuestion()
{
    return L10n::text(u"是否确认退出登录"_s, u"是否確認退出登入"_s, u"Are you sure you want to log out?"_s);
}

QString MyPageActions::logoutLabel()
{
    return L10n::text(u"退出登录"_s, u"退出登入"_s, u"Log out"_s);
}

// Asks first, and on a yes only posts the log out event; ending the session is left to whoever
// handles that event. A refusal changes nothing.
QCoro::Task<void> MyPageActions::logout(QWidget*)
{
    const QString question = logoutQuestion();
    const bool confirmed = co_await Dialogs::ask(question);
    if (confirmed)
        AppEvents::post(AppEvents::kLogOut);
}

QCoro::Task<void> MyPageActions::support(QWidget*)
{
    const QString question =
        L10n::text(u"求求您打赏个五星好评支持我们~么么哒"_s, u"拜託您給個五星好評支持我們～麼麼噠"_s,
                   u"Please leave us a five-star review to support us."_s);
    // The store listing opens only after a yes, and the task ends when that call does.
    const bool confirmed = co_await Dialogs::ask(question);
    if (confirmed)
        co_await Rating::openStoreListing();
}

QString myPagePreferencesTitle(bool appearance)
{
    return appearance ? L10n::text(u"主题设置"_s, u"主題設定"_s, u"Theme settings"_s)
                      : L10n::text(u"语言设置"_s, u"語言設定"_s, u"Language settings"_s);
}

// The panel receives functions and not finished widgets or text, so both are made when it asks for
// them. The title function fetches its text anew at each call, which matters as the language field
// can change the language while the panel is open. `appearance` is captured by value, so the
// functions do not depend on this frame.
QCoro::Task<void> showMyPagePreferences(QWidget* context, bool appearance)
{
    // Each field applies and stores its choice at once.
    const PreferenceFields::Builder fields = [appearance](QWidget* parent) {
        if (!appearance)
            return QList<QWidget*>{PreferenceFields::language(parent)};
        return QList<QWidget*>{PreferenceFields::uiStyle(parent), PreferenceFields::themeMode(parent),
                               PreferenceFields::themePalette(parent)};
    };
    const PreferenceFields::Title title = [appearance] { return myPagePreferencesTitle(appearance); };
    co_await PreferenceFields::showPanel(context, fields, title);
}

// The drawer check looks at the parent once, here, so a page meant for the drawer must be created
// with the scope as its parent; moving it there later has no effect. setupContent() comes last
// because it adds the frame to the layout made just above.
MyPage::MyPage(QWidget* parent) : AppPage(parent), PageLifecycle(this), inDrawer_(MyPageDrawerScope::of(parent))
{
    setObjectName(u"MyPage"_s);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(QMargins());
    box->setSpacing(0);
    setupContent();
}

MyPage::~MyPage() = default;

bool MyPage::event(QEvent* event)
{
    // The menu, the account tile and the title keep the texts they were built with.
    if (event->type() == QEvent::LanguageChange)
        QMetaObject::invokeMethod(
            this, [this] { setupContent(); }, Qt::QueuedConnection);
    return AppPage::event(event);
}

// The settings entry is added only outside the drawer: an administrator sees seven entries on the
// root page and six in the drawer, anyone else six and five.
QList<MyPageMenuRecord> MyPage::entries() const
{
    const S& s = S::of(this);
    QList<MyPageMenuRecord> out = myPageShownMenuEntries(s);
    if (!inDrawer_)
        out.append(myPageSettingsEntry(s));
    return out;
}

// Reads the stored text as a JSON list and keeps the items that give a non-empty string, in order.
// A missing or empty value, text that does not parse and JSON that is not a list each give no
// banners.
QStringList MyPage::bannerUrls()
{
    std::optional<QString> text;
    try {
        text = Prefs::getString(u"ImageArr"_s);
    } catch (const std::exception&) {
        return {}; // an unreadable store shows no banners
    }
    if (!text || text->isEmpty())
        return {};
    const std::optional<Json> decoded = Json::parse(*text);
    if (!decoded || !decoded->isList())
        return {};
    QStringList out;
    for (const Json& item : decoded->listValue())
        if (const QString url = J::str(item); !url.isEmpty())
            out.append(url);
    return out;
}

// The stored list is read again at each appearance, so banners saved in the meantime show up. The
// copy in bannerUrls_ is what buildList() hands to a new banner after a rebuild; in the drawer
// there is no banner to update.
void MyPage::viewWillAppear()
{
    bannerUrls_ = bannerUrls();
    if (banner_)
        banner_->setUrls(bannerUrls_);
}

// Builds the frame for the first time or replaces it. The old one is hidden at once and deleted
// later, so it does not show beside the new one and may safely have handlers still running. The
// tile list is emptied before the new layout is made, because the layout's list builder fills it
// again.
void MyPage::setupContent()
{
    if (frame_) {
        frame_->hide();
        frame_->deleteLater();
    }
    tiles_.clear();
    const bool classic = UiStyleProbe::isClassic(this);
    ListDetailLayout::Options options;
    options.paneMode = false;
    options.listBuilder = [this](ListDetailLayout* layout) { return buildList(layout); };
    // Items travel through the layout as the integer value of the destination. The pane gets its
    // widget from detailOf(), which adds a callback to the password page, while a separately
    // opened page comes straight from the destination.
    options.detailBuilder = [this](const QVariant& item) { return detailOf(MyPageDestination(item.toInt())); };
    options.detailPageBuilder = [](const QVariant& item) {
        return myPageDestinationPage(MyPageDestination(item.toInt()));
    };
    // In the modern drawer the empty detail is a blank widget.
    if (inDrawer_ && !classic)
        options.emptyDetail = [] { return new QWidget; };
    auto* layout = new ListDetailLayout(options);
    layout->setObjectName(u"my-page-layout"_s);
    layout_ = layout;
    connect(layout, &ListDetailLayout::selectionChanged, this, [this](const QVariant& v) { markSelection(v); });

    // The classic drawer uses the layout as its frame, without a title bar around it; the modern
    // drawer gets a branded header with a close button, and the root page a plain title. None of
    // them shows a back button.
    if (inDrawer_ && classic) {
        frame_ = layout;
    } else if (inDrawer_) {
        QPointer<MyPage> self = this;
        const QString closeText = L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s);
        auto* close = new NavAction({.icon = Glyph::close, .tooltip = closeText, .onPressed = [self] {
                                         // The host is searched for at the press, and the guarded
                                         // pointer covers a page that is already gone.
                                         if (MyDrawerHost* host = self ? MyDrawerHost::maybeOf(self) : nullptr)
                                             host->state()->close();
                                     }});
        close->setObjectName(u"my-page-drawer-close"_s);
        NavScaffoldOptions o;
        o.title = L10n::text(u"Tessaro"_s, u"Tessaro"_s, u"Talvu Mercavo"_s);
        o.body = layout;
        o.subtitle = L10n::text(u"专注店铺 · 让经营更简单"_s, u"專注店鋪 · 讓經營更簡單"_s,
                                u"Focused on shops · Simpler business"_s);
        o.brandHeader = true;
        o.artwork = u"assets/storefront_ambient.png"_s;
        o.motto = L10n::text(u"让每一次经营\n都更简单"_s, u"讓每一次經營\n都更簡單"_s,
                             u"Make every day\nof business simpler"_s);
        o.headerHeight = 184;
        o.leading = close;
        o.showBack = false;
        frame_ = new NavScaffold(o);
    } else {
        NavScaffoldOptions o;
        o.title = L10n::text(u"我的"_s, u"我的"_s, u"Me"_s);
        o.body = layout;
        o.showBack = false;
        frame_ = new NavScaffold(o);
    }
    // The local variable `layout` hides the member function, hence the qualified call. The cast
    // relies on the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(QWidget::layout())->addWidget(frame_);
}

// Builds the scrolling column from top to bottom: banners on the root page only, account, theme
// and language in the drawer only, menu, log out. Handlers keep guarded pointers, as they may run
// after the page or the layout is gone.
QWidget* MyPage::buildList(ListDetailLayout* layout)
{
    const bool classic = UiStyleProbe::isClassic(this);
    QPointer<MyPage> self = this;
    // The parameter is used rather than layout_, which setupContent() assigns only once the
    // layout's constructor has returned.
    QPointer<ListDetailLayout> target = layout;
    QList<QWidget*> sections;

    auto* account = new AccountTile(!classic);
    account_ = account;
    connect(account, &QAbstractButton::clicked, this, [target] {
        if (target)
            target->select(int(MyPageDestination::account));
    });
    if (!inDrawer_) {
        auto* banner = new MyPageBanner(bannerUrls_);
        banner_ = banner;
        sections.append(cardOf({banner}, classic));
    }
    sections.append(cardOf({account}, classic));

    if (inDrawer_) {
        QList<QWidget*> prefs;
        // True first, so the theme tile stands above the language tile.
        for (const bool appearance : {true, false}) {
            auto* tile = new MyPageMenuTile(myPagePreferencesTitle(appearance),
                                            appearance ? u"n主题设置"_s : u"n语言设置"_s, false, [self, appearance] {
                                                launchDetached([self, appearance]() -> QCoro::Task<void> {
                                                    // Tested inside the task as well, since the page
                                                    // could be gone by the time it runs.
                                                    if (self)
                                                        co_await showMyPagePreferences(self, appearance);
                                                });
                                            });
            tile->setObjectName(appearance ? u"my-page-theme"_s : u"my-page-language"_s);
            tile->setGlyph(appearance ? Glyph::palette : Glyph::translate);
            tile->setClassicCell(classic);
            prefs.append(tile);
        }
        sections.append(cardOf(prefs, classic));
    }

    QList<QWidget*> menu;
    for (const MyPageMenuRecord& r : entries()) {
        const MyPageDestination d = r.destination;
        auto* tile = new MyPageMenuTile(r.title, r.image, false, [self, d] {
            if (self)
                self->selectDestination(d);
        });
        // markSelection() compares this number with the selected item. Only tiles added to tiles_
        // take part, so the preference and logout tiles are never marked.
        tile->setProperty("destination", int(d));
        // The root page limits titles to two lines.
        tile->setMaxLines(inDrawer_ ? 0 : 2);
        tile->setClassicCell(classic);
        tiles_.append(tile);
        menu.append(tile);
    }
    sections.append(cardOf(menu, classic));

    auto* logout = new MyPageMenuTile(MyPageActions::logoutLabel(), u"n退出登录"_s, false, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await MyPageActions::logout(self);
        });
    });
    logout->setObjectName(u"my-page-logout"_s);
    logout->setClassicCell(classic);
    sections.append(cardOf({logout}, classic));

    auto* column = stack(sections, classic ? PageLayout::Gap::none : PageLayout::Gap::card);
    auto* scroll = PageBody::scrolling(column, AppTheme::of(this).components.bodyWidth, !classic);
    // The drawer host finds the scroll area by this name to save and restore its offset, so it
    // must match the name used there.
    scroll->setObjectName(u"my-page-scroll"_s);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return scroll;
}

QWidget* MyPage::detailOf(MyPageDestination d)
{
    if (d == MyPageDestination::changePassword) {
        // A change made in the right pane empties the pane.
        QPointer<MyPage> self = this;
        return new NewPasswdPage([self] {
            if (self)
                QMetaObject::invokeMethod(
                    self,
                    [self] {
                        if (self)
                            self->resetDetailPane();
                    },
                    Qt::QueuedConnection);
        });
    }
    return myPageDestinationPage(d);
}

// At medium width some destinations open as a dialog and leave the layout's selection as it was.
// In all other cases the layout is given the choice and decides how to show it; its signal then
// marks the tile.
void MyPage::selectDestination(MyPageDestination d)
{
    if (WindowClass::of(this) == WindowClass::medium && opensAsDialogOnMedium(d)) {
        AppPage* page = myPageDestinationPage(d);
        if (!page)
            return;
        launchDetached(
            [page]() -> QCoro::Task<void> { co_await AppNavigator::pushAdaptive(page, PresentKind::dialog); });
        return;
    }
    if (layout_)
        layout_->select(int(d));
}

// An invalid value clears every mark. The isValid() test is needed because an invalid QVariant
// converts to 0, which is also the number of the account destination, so the account tile would
// light up with nothing selected. With 3 selected, only the feedback tile is marked.
void MyPage::markSelection(const QVariant& selected)
{
    for (const QPointer<MyPageMenuTile>& tile : tiles_)
        if (tile)
            tile->setSelected(selected.isValid() && tile->property("destination").toInt() == selected.toInt());
    // The cast holds because buildList() stores only an AccountTile here. The tile is handled
    // apart from the loop since it is not in tiles_.
    if (auto* account = static_cast<AccountTile*>(account_.data()))
        account->setSelected(selected.isValid() && selected.toInt() == int(MyPageDestination::account));
}

// Empties the pane by rebuilding the list and the layout together, so the scroll position and the
// selection of the old widgets are not carried over.
void MyPage::resetDetailPane()
{
    ++generation_;
    setupContent();
}
