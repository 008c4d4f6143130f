#pragma once

#include "core/ui/paged_list_controller.h"
#include "shared/models/login_model.h"
#include "shared/models/shop_model.h"

#include <QFrame>
#include <optional>
#include <qcoro/qcorotask.h>

class QButtonGroup;
class QPushButton;
class QLabel;
class QToolButton;
class PagedListView;

// The company's shops, page by page, in an adaptive dialog. Choosing a row writes "ShopID" and
// "ShopName" into the login model it was given (the caller sees them); Confirm closes the
// dialog with true, the close button with false.
class ShopPickerView : public QFrame
{
    Q_OBJECT
public:
    static inline const QString kFirstPageCode = QStringLiteral("2100132");
    static inline const QString kLaterPageCode = QStringLiteral("2100132_v1");
    ShopPickerView(LoginModel loginModel, bool rememberShop, QWidget* parent = nullptr);
    ~ShopPickerView() override;

    // Shows the picker over the context; true after a confirmed choice, false from the close
    // button, nullopt when dismissed otherwise.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, LoginModel loginModel, bool rememberShop);

    const LoginModel& loginModel() const { return model_; }
    bool rememberShop() const { return rememberShop_; }
    PagedListController<ShopModel>* list() const { return list_; }

    // The parameters of one page request, in the order the server expects.
    JsonMap pageParams(int page) const;
    void select(const ShopModel& shop);
    QCoro::Task<void> loginShop();
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<PageResult<ShopModel>> fetch(int page);
    std::optional<QString> opt(const QString& key) const;
    QWidget* cell(int index);
    void retranslate();
    void refreshSelection();

    LoginModel model_;
    bool rememberShop_;
    PagedListController<ShopModel>* list_ = nullptr;
    PagedListView* view_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QToolButton* close_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QLabel* empty_ = nullptr;
};
