#pragma once

// The merchant's profile, opened from the merchant account with the record it loaded: logo, name
// and industry, contact person, phone and address. The chosen industry is written into that
// record at once; a picked logo is uploaded only after a successful save.

#include "core/ui/nav/app_page.h"
#include "shared/models/login_model.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AdaptiveActions;
class AppTextField;
class FormSelectRow;
class ServerImageView;
class QScrollArea;

class CompanyInfoPage : public AppPage
{
    Q_OBJECT
public:
    // The photo picker with its circle crop; tests put their own in.
    using LogoPicker = std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context)>;
    static LogoPicker& logoPicker();

    explicit CompanyInfoPage(CompanyAccountModel record, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("CompanyInfoPage"); }

    QCoro::Task<void> save();
    QCoro::Task<void> pickLogo();
    QCoro::Task<void> pickTrade();
    bool isSaving() const { return saving_; }
    const std::optional<QByteArray>& pickedLogo() const { return logo_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* businessCard();
    QWidget* logoRow();
    QWidget* contactCard();
    void saveActions();
    void showActions();
    void setSaving(bool on);

    CompanyAccountModel record_;
    AppTextField* name_ = nullptr;
    AppTextField* linker_ = nullptr;
    AppTextField* phone_ = nullptr;
    AppTextField* address_ = nullptr;
    FormSelectRow* trade_ = nullptr;
    ServerImageView* logoView_ = nullptr;
    QWidget* logoHolder_ = nullptr;
    AdaptiveActions* bar_ = nullptr;
    AdaptiveActions* wideActions_ = nullptr;
    QScrollArea* body_ = nullptr;
    std::optional<QByteArray> logo_;
    bool saving_ = false;
};
