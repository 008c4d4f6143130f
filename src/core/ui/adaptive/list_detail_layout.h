#pragma once

#include "core/app/app_navigator.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/page_lifecycle.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ListDetailLayout;
class QToolButton;
class QLabel;

// Lets pages open further pages in the right-hand area of the layout they sit beside.
class ListDetailLayoutController
{
public:
    ListDetailLayoutController() = default;
    // Layouts know the controller by its address: a copy would be one they never heard of.
    ListDetailLayoutController(const ListDetailLayoutController&) = delete;
    ListDetailLayoutController& operator=(const ListDetailLayoutController&) = delete;

    using Opener = std::function<std::optional<QCoro::Task<PageResultValue>>(AppPage*)>;
    // The layout's right-hand area when it can take the page, else the fallback (usually a push).
    QCoro::Task<PageResultValue> openInRightPane(AppPage* page,
                                                 const std::function<QCoro::Task<PageResultValue>()>& fallback);
    void attach(ListDetailLayout* layout, Opener open);
    // Forgets the layout only when it is the attached one.
    void detach(ListDetailLayout* layout);
    ListDetailLayout* attached() const { return layout_; }
    // Expires with the controller. A page usually owns its controller as a member, which goes
    // before the child layout that uses it; the layout checks this before reaching it.
    std::weak_ptr<void> lifetime() const { return alive_; }

private:
    QPointer<ListDetailLayout> layout_;
    Opener open_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A list and the detail of the chosen item. Wide windows: list at the left (360 / 400), divider,
// detail at the right. Narrow windows: the list fills the view and choosing opens the detail as a
// page. Pane mode opens the detail as a two-pane route; in-layout mode draws it in its own area.
// Items are QVariants; the identity function (else the item itself) tells them apart.
class ListDetailLayout : public QWidget, public RouteAware
{
    Q_OBJECT
public:
    static constexpr const char* kDetailRouteName = "ListDetailLayout.detail";

    struct Options
    {
        // Builds the list once; it calls select() and listens to selectionChanged.
        std::function<QWidget*(ListDetailLayout*)> listBuilder;
        std::function<QWidget*(const QVariant&)> detailBuilder;
        std::function<AppPage*(const QVariant&)> detailPageBuilder;
        std::function<QWidget*()> emptyDetail;
        std::function<QVariant(const QVariant&)> itemIdentity;
        std::function<void(const PageResultValue&)> onDetailClosed;
        std::function<void()> onDetailSubpageReturn;
        ListDetailLayoutController* controller = nullptr;
        bool paneMode = true;
        std::optional<double> expandedListWidth;
        std::optional<double> largeListWidth;
    };

    explicit ListDetailLayout(Options options, QWidget* parent = nullptr);
    ~ListDetailLayout() override;

    void select(const QVariant& item);
    // The current items: the selection is found again among them.
    void setItems(const QVariantList& items);
    void setController(ListDetailLayoutController* controller);

    QVariant selectedItem() const { return selected_; }
    QVariant detailItem() const { return detail_; }
    bool isWide() const;
    double listWidth() const;
    QWidget* listArea() const { return list_; }
    QWidget* detailArea() const;
    Navigator* detailNavigator() const { return detailNavigator_; }
    bool isDetailShownInPlace() const { return inPlace_; }
    bool detailCanPop() const { return detailCanPop_; }
    int coveringRoutes() const { return covering_; }
    std::shared_ptr<AdaptivePagePaneHandle> paneHandle() const { return pane_; }
    QToolButton* backButton() const { return backButton_; }

    std::optional<QCoro::Task<PageResultValue>> openInRightPaneNow(AppPage* page);
    void onDetailNavigatorChanged(bool canPop);

    void didPushNext() override;
    void didPopNext() override;

signals:
    void selectionChanged(const QVariant& selected);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class DetailArea;
    class DetailObserver;
    bool sameItem(const QVariant& a, const QVariant& b) const;
    std::optional<QVariant> findMatchingItem(const QVariant& item, const QVariantList& items) const;
    void setSelected(const QVariant& item);
    void openAdaptivePane(AppPage* page);
    void observePaneClose(std::shared_ptr<AdaptivePagePaneHandle> handle);
    QCoro::Task<> runPaneClose(std::shared_ptr<AdaptivePagePaneHandle> handle);
    void pushCompactDetail(const QVariant& item);
    QCoro::Task<> runCompactDetail(AppPage* page);
    void closePaneDetail();
    void resetDetailNavigator();
    void scheduleNavigationReconcile();
    void reconcile();
    void rebuildDetail();
    void relayout();
    void ensureSubscribed();
    void windowClassMayHaveChanged();
    ListDetailLayoutController* liveController() const;

    Options options_;
    std::weak_ptr<void> controllerAlive_;
    QWidget* list_ = nullptr;
    QWidget* divider_ = nullptr;
    DetailArea* detailArea_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QPointer<Navigator> detailNavigator_;
    std::unique_ptr<DetailObserver> detailObserver_;
    QVariant selected_;
    QVariant detail_;
    QPointer<Route> route_;
    // The list's control that had the focus when the shown detail opened.
    QPointer<QWidget> opener_;
    std::optional<bool> wasWide_;
    bool compactOpen_ = false;
    QString compactName_;
    bool compactWanted_ = false;
    bool reconcileScheduled_ = false;
    int covering_ = 0;
    bool detailCanPop_ = false;
    bool inPlace_ = false;
    std::shared_ptr<AdaptivePagePaneHandle> pane_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
