// A member's count or time cards: a tap adjusts the card or hands it back to the caller.

#include "features/vip/vip_info_service_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/account/account_card.h"
#include "features/account/account_figures.h"
#include "features/account/account_tones.h"
#include "features/vip/vip_calc_change_page.h"
#include "features/vip/vip_requests.h"
#include "features/vip/vip_time_change_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The outlined kind chip at the start of a card's second line.
class ServiceChip : public AccountLabel
{
public:
    explicit ServiceChip(const QString& text)
        : AccountLabel(text, [](const AppTheme& t) { return t.textTheme.labelMedium; })
    {
        // The inner margins keep the text clear of the outline that paintEvent draws along the
        // widget's edge, and without wrapping the chip stays one line high.
        setWordWrap(false);
        setContentsMargins(PageLayout::inset(Gap::item, Gap::hair));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppTheme::of(this).scheme.outline, 1));
        // The half-pixel inset puts the 1-pixel stroke wholly inside the widget: for a chip 60
        // wide the path runs from 0.5 to 59.5 and the ink covers 0 to 60. On the bare rect, half
        // of the stroke would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // The painter must be closed before the base class paints, because Qt allows one active
        // painter per widget. The base then draws the text over the outline.
        p.end();
        AccountLabel::paintEvent(event);
    }
};

// One card; the whole card is one tap target and one element for screen readers.
class ServiceCell : public TapArea
{
public:
    ServiceCell(const VipInfoServiceModel& card, bool countKind, std::function<void()> onTap)
        : TapArea(std::move(onTap), {.keys = true})
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto* body = new AccountCard;
        // With no margins the card fills the tap area, so there is no dead border around it.
        auto* fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(body);
        auto* row = new QHBoxLayout;
        row->setSpacing(PageLayout::spacingOf(Gap::section));
        QWidget* image = ReportImage::goods(card.GOODSID(), {}, true, 40, 8);
        image->setAccessibleName(L10n::text(u"商品图片："_s, u"商品圖片："_s, u"Product image: "_s) + card.GOODSNAME());
        row->addWidget(image, 0, Qt::AlignTop);

        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        auto* name = new AccountLabel(card.GOODSNAME(), AccountLabel::titleMedium());
        name->setObjectName(u"serviceName"_s);
        column->addWidget(name);
        column->addSpacing(PageLayout::spacingOf(Gap::item));

        auto* line = new QHBoxLayout;
        line->setSpacing(PageLayout::spacingOf(Gap::item));
        line->addWidget(new ServiceChip(countKind ? L10n::text(u"计次卡"_s, u"計次卡"_s, u"Count-based card"_s)
                                                  : L10n::text(u"时段卡"_s, u"時段卡"_s, u"Time-based card"_s)));
        auto* count = new AccountLabel(countKind ? VipInfoServicePage::countLabel(card)
                                                 : L10n::text(u"有效期"_s, u"有效期"_s, u"Validity period"_s),
                                       AccountLabel::bodyMedium());
        count->setObjectName(u"serviceCount"_s);
        count->setWordWrap(false);
        line->addWidget(count);
        // Stays empty unless the price label is built below, and so also decides whether a price
        // is spoken.
        QString spokenPrice;
        // The price needs both a count card and the company's setting; a time card shows none
        // whatever the setting says.
        if (countKind && Session::instance().loginModelOrEmpty().CompanyConfig().ISCALCCOUNTPRICE()) {
            const QString price = vipbF2(card.CALCPRICE());
            auto* priceLabel = new AccountLabel(u"¥"_s + price, AccountLabel::titleMedium(),
                                                [](const QWidget* w) { return AccountTones::red(w); });
            priceLabel->setObjectName(u"servicePrice"_s);
            priceLabel->setWordWrap(false);
            line->addWidget(priceLabel);
            // Spoken from the same formatted text as the label, so eye and ear get the same
            // amount.
            spokenPrice = L10n::text(u"计次单价"_s, u"計次單價"_s, u"Price per use"_s) + u" "_s
                + A11yFormat::money(Json(price), L10n::current());
        }
        line->addStretch(1);
        column->addLayout(line);
        column->addSpacing(PageLayout::spacingOf(Gap::tight));
        auto* date = new AccountLabel(VipInfoServicePage::dateLabel(card, countKind), AccountLabel::bodyMedium(),
                                      AccountLabel::onSurfaceVariant());
        date->setObjectName(u"serviceDate"_s);
        column->addWidget(date);
        row->addLayout(column, 1);
        body->column()->addLayout(row);

        // The spoken name follows the visible order: name, count, price if shown, dates. The count
        // is read back from its label, so a time card says its validity caption there.
        QStringList spoken{card.GOODSNAME(), count->text()};
        if (!spokenPrice.isEmpty())
            spoken << spokenPrice;
        spoken << VipInfoServicePage::spokenDateLabel(card, countKind);
        setAccessibleName(spoken.join(u", "_s));
    }
};

// A date text as spoken: the date read out when it parses, else the text as written.
QString spokenDate(const QString& text)
{
    // Text that does not parse, an empty one included, is passed through unchanged rather than
    // dropped.
    const std::optional<QDateTime> parsed = Fmt::parse(text);
    return parsed ? A11yFormat::date(*parsed, L10n::current()) : text;
}

} // namespace

// The cards are chosen in the body because countKind() reads kind_, which must be set first, and
// before setupContent(), which builds the rows from cards_.
VipInfoServicePage::VipInfoServicePage(VipInfoModel member, int kind, bool adjust, QWidget* parent)
    : AppPage(parent), member_(std::move(member)), kind_(kind), adjust_(adjust)
{
    setObjectName(u"VipInfoServicePage"_s);
    cards_ = countKind() ? member_.calcServicList() : member_.timeServicList();
    setupContent();
}

// Only a null unit gets the fallback word. A count of 5 with the unit "盒" gives "5盒", with a null
// unit "5 times" in English. An empty unit is not null, so no word is added for it.
QString VipInfoServicePage::countLabel(const VipInfoServiceModel& card)
{
    const QString t = Fmt::zi(card.raw(u"CALCCOUNT"_s));
    const Json unit = card.raw(u"UNITNAME"_s);
    if (!unit.isNull())
        return t + J::str(unit);
    const bool one = card.CALCCOUNT() == 1;
    return t + L10n::text(u"次"_s, u"次"_s, one ? u" time"_s : u" times"_s);
}

// A count card names only its end date and leaves BEGINDATE out; a time card names both ends. The
// dates appear as the model gives them.
QString VipInfoServicePage::dateLabel(const VipInfoServiceModel& card, bool countKind)
{
    if (countKind)
        return L10n::text(u"今起至"_s, u"即日起至"_s, u"From today through "_s) + card.INVALIDDATE();
    return L10n::current().pick(u"从"_s + card.BEGINDATE() + u"至"_s + card.INVALIDDATE(),
                                u"從"_s + card.BEGINDATE() + u"至"_s + card.INVALIDDATE(),
                                u"From "_s + card.BEGINDATE() + u" to "_s + card.INVALIDDATE());
}

// Repeats the wording of dateLabel() with the dates read out, so a change of wording has to be
// made in both.
QString VipInfoServicePage::spokenDateLabel(const VipInfoServiceModel& card, bool countKind)
{
    const QString end = spokenDate(card.INVALIDDATE());
    if (countKind)
        return L10n::text(u"今起至"_s, u"即日起至"_s, u"From today through "_s) + end;
    const QString begin = spokenDate(card.BEGINDATE());
    return L10n::current().pick(u"从"_s + begin + u"至"_s + end, u"從"_s + begin + u"至"_s + end,
                                u"From "_s + begin + u" to "_s + end);
}

void VipInfoServicePage::setupContent()
{
    auto* column = new QWidget;
    list_ = new QVBoxLayout(column);
    list_->setContentsMargins(PageLayout::inset(Gap::none, Gap::item));
    list_->setSpacing(PageLayout::spacingOf(Gap::item));
    // Needs list_ to exist. The layout made here is kept for the page's life, and reload() refills
    // it through the same call.
    rebuild();

    // Opens the adjustment with no card chosen, in pick mode as well as in adjust mode.
    auto* adjust = new NavAction(
        {.label = L10n::text(u"调整"_s, u"調整"_s, u"Adjust"_s), .onPressed = [this] { openChange(std::nullopt); }});
    adjust->setObjectName(u"vipServiceAdjust"_s);

    NavScaffoldOptions o;
    o.title = countKind() ? L10n::text(u"会员计次卡"_s, u"會員計次卡"_s, u"Member count-based card"_s)
                          : L10n::text(u"会员时段卡"_s, u"會員時段卡"_s, u"Member time-based card"_s);
    o.body = PageBody::scrolling(column, 960);
    o.actions = {adjust};
    NavScaffold::mount(this, o);
}

void VipInfoServicePage::rebuild()
{
    // Taking an item out of the layout frees neither the item's widget nor the item, so both are
    // released here. The closing stretch is an item without a widget; it goes too and is added
    // again below, or stretches would pile up with each reload.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (int i = 0; i < cards_.size(); ++i) {
        // Each tap handler holds its own copy of the card, so it does not depend on cards_, which
        // reload() replaces.
        const VipInfoServiceModel card = cards_.at(i);
        auto* cell = new ServiceCell(card, countKind(), [this, card] { tapRow(card); });
        cell->setObjectName(u"vipServiceCard-"_s + QString::number(i));
        list_->addWidget(cell);
    }
    list_->addStretch(1);
}

void VipInfoServicePage::tapRow(const VipInfoServiceModel& card)
{
    // In pick mode the card is the page's result and nothing is asked.
    if (!adjust_) {
        AppNavigator::pop(this, QVariant::fromValue(card));
        return;
    }
    // The page may be closed while the question is open, so the coroutine holds a guarded pointer
    // and tests it after the wait.
    QPointer<VipInfoServicePage> self(this);
    const QString title = card.GOODSNAME();
    const QString content = dateLabel(card, countKind());
    // The order matters: the answer is a position in this list, so 1 means adjust. Cancel gives 0
    // and an empty answer equals no number, and both leave the card alone.
    const QStringList buttons{L10n::text(u"取消操作"_s, u"取消操作"_s, u"Cancel"_s),
                              L10n::text(u"进行调整"_s, u"進行調整"_s, u"Adjust"_s)};
    launchDetached([self, card, title, content, buttons]() -> QCoro::Task<void> {
        const std::optional<int> answer = co_await Dialogs::alertButtons(buttons, title, content, 0);
        if (self && answer == 1)
            self->openChange(card);
    });
}

// The card is empty when the title bar action calls this and set when a row was confirmed. The
// casts give both branches of the conditional one common type.
void VipInfoServicePage::openChange(std::optional<VipInfoServiceModel> card)
{
    // The adjustment always gets the member this page was opened with, also after a reload.
    AppPage* page = countKind() ? static_cast<AppPage*>(new VipCalcChanagePage(member_, card))
                                : static_cast<AppPage*>(new VipTimeChanagePage(member_, card));
    QPointer<VipInfoServicePage> self(this);
    launchDetached([self, page]() -> QCoro::Task<void> {
        const PageResultValue result =
            co_await AppNavigator::pushAdaptive(page, PresentKind::dialog, true, self.data());
        // An invalid result means the adjustment closed without handing anything back, so the
        // cards on screen are kept.
        if (self && result.isValid())
            self->reload();
    });
}

// Fetches the member again by ID and replaces cards_ alone.
void VipInfoServicePage::reload()
{
    QPointer<VipInfoServicePage> self(this);
    const Json id = member_.raw(u"ID"_s);
    launchDetached([self, id]() -> QCoro::Task<void> {
        try {
            QCoro::Task<std::optional<VipInfoModel>> call = VipRequests::reloadVip(id);
            const std::optional<VipInfoModel> fresh = co_await std::move(call);
            // The page can be gone once the request returns, so this test comes before any use of
            // its members.
            if (!self)
                co_return;
            // Without a record an empty model stands in, and the list is rebuilt from that instead
            // of keeping the old cards.
            const VipInfoModel record = fresh.value_or(VipInfoModel());
            self->cards_ = self->countKind() ? record.calcServicList() : record.timeServicList();
            self->rebuild();
        } catch (const ApiException& e) {
            // The old cards stay on screen after a failure. The message does not touch the page,
            // so it appears even if the page has closed meanwhile.
            Hud::message(e.message());
        }
    });
}
