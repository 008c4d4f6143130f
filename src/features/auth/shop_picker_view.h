#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/utils/queued_once.h"
#include "features/auth/auth_requests.h"
#include "shared/models/login_model.h"
#include "shared/models/shop_model.h"

#include <QFrame>
#include <QPointer>
#include <QRadioButton>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class NavAction;
class NavScaffold;
class QKeyEvent;
class QLabel;
class PagedListView;

// The company's shops, page by page, in an adaptive dialog. Choosing a row writes "ShopID" and
// "ShopName" into the login model it was given (the caller sees them); Confirm closes the
// dialog with true, the close button with false.
class ShopPickerView : public QFrame
{
    Q_OBJECT
public:
    ShopPickerView(LoginModel loginModel, bool rememberShop, QWidget* parent = nullptr);
    ~ShopPickerView() override;

    // Shows the picker over the context; true after a confirmed choice, false from the close
    // button, nullopt when dismissed otherwise.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, LoginModel loginModel, bool rememberShop);

    const LoginModel& loginModel() const { return model_; }
    bool rememberShop() const { return rememberShop_; }
    PagedListController<ShopModel>* list() const { return list_; }

    void select(const ShopModel& shop);
    // Confirm: stores the choice when remembering and closes with true; a failed save is reported.
    QCoro::Task<void> loginShop();
    // Room for a handful of shops, not the height its bar and list would take for the width.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void changeEvent(QEvent* event) override;
    // Enter confirms; on a row it first picks that row. Down from the picker goes into the rows.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    QCoro::Task<PageResult<ShopModel>> fetch(int page);
    QWidget* cell(int index);
    void retranslate();
    void focusRow(int index);
    int rowOf(const QObject* radio) const;
    void orderTabs();

    LoginModel model_;
    bool rememberShop_;
    PagedListController<ShopModel>* list_ = nullptr;
    PagedListView* view_ = nullptr;
    NavScaffold* scaffold_ = nullptr;
    NavAction* refresh_ = nullptr;
    NavAction* close_ = nullptr;
    BottomButtonBar* confirm_ = nullptr;
    QLabel* empty_ = nullptr;
    // The radio of each built row, by list index: the keyboard's way through the rows.
    QList<QPointer<QRadioButton>> radios_;
    QueuedOnce tabOrderLater_;
    bool openedOnChoice_ = false;
};
