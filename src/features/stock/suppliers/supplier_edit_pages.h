#pragma once

#include "core/model/json.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/goods_models.h"

#include <qcoro/qcorotask.h>

class BottomButtonBar;
class StockOtherSupplierForm;
class StockOtherSupplierFormView;

// What the add and the detail page share: the form, its view and the save.
class SupplierFormPage : public AppPage
{
    Q_OBJECT
public:
    StockOtherSupplierForm* form() const { return form_; }
    StockOtherSupplierFormView* formView() const { return view_; }
    BottomButtonBar* bar() const { return bar_; }
    QCoro::Task<void> save();

protected:
    SupplierFormPage(StockOtherSupplierForm* form, QWidget* parent);
    // The identifier sent with the save: "" for a new supplier.
    virtual Json saveId() const = 0;
    // Whether the record can be sent at all.
    virtual bool hasId() const { return true; }
    virtual int saveButton() const = 0;
    void compose(const QString& title, QWidget* body, BottomButtonBar* bar);

    StockOtherSupplierForm* form_ = nullptr;
    StockOtherSupplierFormView* view_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};

// A new supplier; closes after a successful save.
class AddSupplierPage : public SupplierFormPage
{
    Q_OBJECT
public:
    explicit AddSupplierPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddSupplierPage"); }
    // As a dialog the form takes the height the frame allows.
    QSize sizeHint() const override { return QSize(560, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

protected:
    Json saveId() const override { return QString(); }
    int saveButton() const override { return 0; }
};

// One supplier to change or delete; a delete closes this page and the one beneath.
class SupplierInfoPage : public SupplierFormPage
{
    Q_OBJECT
public:
    explicit SupplierInfoPage(SupplierModel supplier, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SupplierInfoPage"); }
    QCoro::Task<void> remove();

    // Shown when a record without "ID" would be saved or deleted.
    static QString missingIdMessage();

protected:
    Json saveId() const override { return id_; }
    bool hasId() const override { return !id_.isNull(); }
    int saveButton() const override { return 1; }

private:
    Json id_;
    bool deleting_ = false;
};
