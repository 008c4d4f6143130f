/*
 * Shows pay types as a group of radio tiles and pops the one that is clicked. The controller
 * fetches each page through a request that is given the hidden names and a shared counter, the
 * view gets a tile for each item from cell(), and the tile's click queues the pop. The tile is the
 * real button: it handles focus, clicks and painting, while the QRadioButton inside it only shows
 * the checked state. The list is loaded again each time the page is about to appear.
 */
#include "features/pickers/choose_pay_type_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/ui/a11y/a11y_merge.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_list_widgets.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/detached_task.h"
#include "features/pickers/pickers_requests.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One pay type as a tile of the picker's radio group: radio, name and notes, icon. The tile is the
// radio button itself, so arrow keys move along the group and a screen reader hears one radio.
class PayTypeRadioTile : public QAbstractButton
{
public:
    explicit PayTypeRadioTile(const PayTypeModel& type)
    {
        setObjectName(u"choose-pay-type-row-"_s + type.ID());
        setCheckable(true);
        setAutoExclusive(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        radio_ = new QRadioButton;
        radio_->setObjectName(u"choose-pay-type-radio"_s);
        radio_->setFocusPolicy(Qt::NoFocus);
        // The inner radio only mirrors the tile. Radio buttons are auto-exclusive by default, and
        // the checked one of such a set refuses setChecked(false); with this off it can follow the
        // tile both ways.
        radio_->setAutoExclusive(false);
        radio_->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(this, &QAbstractButton::toggled, radio_, &QRadioButton::setChecked);
        auto* icon = ReportImage::payType(type.NAME(), 40);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* content = settingsRowContent(radio_, type.NAME(), type.REMARK());
        // The cast is unchecked, so settingsRowContent() must go on laying its widget out with a
        // QHBoxLayout.
        static_cast<QHBoxLayout*>(content->layout())->addWidget(icon, 0, Qt::AlignVCenter);
        // Runs once the icon is in place, so it covers every descendant. A press on the name,
        // notes or icon then passes through to the tile instead of stopping at the child.
        for (QWidget* w : content->findChildren<QWidget*>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
        box->addWidget(content);
        setAccessibleName(type.NAME());
        if (!type.REMARK().isEmpty())
            setAccessibleDescription(type.REMARK());
        A11yMerge::asOne(this, QAccessible::RadioButton);
    }
    // The taller of the content and the row minimum, plus one pixel for the divider: with a
    // minimum of 56, content 40 high gives 57 and content 70 high gives 71. The Fixed vertical
    // policy makes this the tile's actual height.
    QSize sizeHint() const override
    {
        const QSize inner = layout()->sizeHint();
        return {inner.width(), std::max(inner.height(), FormRow::effectiveMinHeight(classic(), 56)) + 1};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusInEvent(event);
        // The arrow keys may lead past the visible rows.
        for (QWidget* p = parentWidget(); p; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
                // Only the nearest enclosing scroll area is moved; the walk up the parents stops
                // there.
                scroll->ensureWidgetVisible(this, 0, 0);
                break;
            }
    }
    // Painted from back to front: surface in the classic look, then hover, then focus, and the
    // divider last so that no overlay covers it. In a tile 400 wide and 57 high the divider starts
    // at x 16, is 368 wide and lies at y 56. The max() keeps its width from going negative in a
    // tile narrower than 32.
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        if (classic())
            p.fillRect(rect(), t.scheme.surface);
        if (underMouse())
            p.fillRect(rect(), t.hoverColor.isValid() ? t.hoverColor : AppTokens::hoverOverlay(t.scheme));
        if (hasFocus())
            p.fillRect(rect(), AppTokens::focusOverlay(t.scheme));
        // The divider, indented 16 at both ends.
        p.fillRect(QRect(16, height() - 1, std::max(0, width() - 32), 1), t.scheme.outlineVariant);
    }

private:
    bool classic() const { return isClassicUi(AppTheme::of(this)); }
    QRadioButton* radio_ = nullptr;
};

} // namespace

// No list of hidden names counts the same as an empty one.
ChoosePayTypePage::ChoosePayTypePage(std::optional<QStringList> hiddenNames, QWidget* parent)
    : PickerPage(560, parent), hidden_(hiddenNames.value_or(QStringList()))
{
    setObjectName(u"ChoosePayTypePage"_s);
    // The fetch function captures copies and never touches the page. The copied shared_ptr points
    // at the same int as skipped_, so the count carries over between pages of the list, and the
    // int lives as long as either holder. A later change to hidden_ would not reach the captured
    // list.
    list_ = new PagedListController<PayTypeModel>(
        [hidden = hidden_, skipped = skipped_](int page) {
            return PickersRequests::payTypesSkippingHidden(page, hidden, skipped);
        },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    // Created before setupContent(), because cell() adds each tile to it.
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    setupContent();
}

ChoosePayTypePage::~ChoosePayTypePage()
{
    // The controller is still alive here, as child objects are deleted after the destructor body.
    list_->dispose();
}

void ChoosePayTypePage::setupContent()
{
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"choose-pay-type-list"_s);
    bindPagedListRefresh(this, list_);
    QPointer<ChoosePayTypePage> self = this;
    // Not waited for: the picker reloads when it shows again.
    auto* add = NavAction::add([self] {
        if (self)
            PageRoutes::open(u"AddPayTypePage"_s, self);
    });
    add->setObjectName(u"choose-pay-type-add"_s);
    auto* manage = BottomButtonBar::single(
        L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Edit mode"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                PageRoutes::open(u"PayTypePage"_s, self);
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    manage->setObjectName(u"choose-pay-type-manage"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"选择支付方式"_s, u"選擇支付方式"_s, u"Choose payment method"_s);
    o.body = view;
    o.actions = {add};
    o.bottomBar = manage;
    NavScaffold::mount(this, o);
}

void ChoosePayTypePage::viewWillAppear()
{
    list_->reload();
}

QWidget* ChoosePayTypePage::cell(int index)
{
    const PayTypeModel type = list_->items.at(index);
    QPointer<ChoosePayTypePage> self = this;
    auto* tile = new PayTypeRadioTile(type);
    // One group, nothing checked: no radio starts chosen, also when the caller holds a pay type.
    group_->addButton(tile);
    // Uses clicked rather than toggled: toggled also fires when code sets the checked state, and
    // it stays silent when an already checked tile is pressed. The pop is queued so that the tile
    // has finished handling its click.
    connect(tile, &QAbstractButton::clicked, this, [self, type] {
        QMetaObject::invokeMethod(
            self.data(), [self, type] { AppNavigator::pop(self, QVariant::fromValue(type)); }, Qt::QueuedConnection);
    });
    return tile;
}
