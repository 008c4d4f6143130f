#pragma once

// The shop's bookable items: the list with its publish button, the publish and edit pages, and the
// picker the new-booking page opens.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/service/widgets/service_book_service_form.h"
#include "shared/models/commission_models.h"

#include <qcoro/qcorotask.h>

class BottomButtonBar;
class QPushButton;
class ListDetailLayout;

class BookServicePage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit BookServicePage(QWidget* parent = nullptr);
    ~BookServicePage() override;
    QString routeName() const override { return QStringLiteral("BookServicePage"); }
    void viewWillAppear() override;
    PagedListController<BookServiceModel>* list() const { return list_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* cell(int index);
    void open(const BookServiceModel& item);
    void add();

    PagedListController<BookServiceModel>* list_ = nullptr;
    ListDetailLayout* layout_ = nullptr;
    QPushButton* fab_ = nullptr;
    bool detailOpen_ = false;
};

class AddBookServicePage : public AppPage
{
    Q_OBJECT
public:
    explicit AddBookServicePage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddBookServicePage"); }
    QCoro::Task<void> save();
    ServiceBookServiceFormView* formView() const { return view_; }

private:
    ServiceBookServiceForm form_;
    ServiceBookServiceFormView* view_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};

class EditBookServicePage : public AppPage
{
    Q_OBJECT
public:
    explicit EditBookServicePage(BookServiceModel item, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditBookServicePage"); }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    ServiceBookServiceFormView* formView() const { return view_; }
    BottomButtonBar* bar() const { return bar_; }

private:
    // One change of the item at a time: Delete and Save both wait while either runs.
    void setBusy(bool busy);
    // Sends the change while busy; once the server took it, says `doneText` and closes the page.
    QCoro::Task<void> sendAndClose(QString code, JsonMap params, QString doneText);

    BookServiceModel item_;
    ServiceBookServiceForm form_;
    ServiceBookServiceFormView* view_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool busy_ = false;
};

// Pops the tapped BookServiceModel; closed otherwise, it pops nothing.
class ChooseBookServicePage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseBookServicePage(QWidget* parent = nullptr);
    ~ChooseBookServicePage() override;
    QString routeName() const override { return QStringLiteral("ChooseBookServicePage"); }
    void viewWillAppear() override;

private:
    PagedListController<BookServiceModel>* list_ = nullptr;
};
