#pragma once

// The home of group SMS: the saved campaign templates, how many of the allowed number, each with
// its signature, review state, preview, counts and the actions its state allows; the way to the
// batch history, the unsubscribe list and a new template.

#include "core/ui/nav/app_page.h"
#include "features/sms_group/sms_group_editor_page.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_requests.h"

#include <QMetaType>
#include <memory>
#include <qcoro/qcorotask.h>

class NavScaffold;

class SmsGroupTemplatesPage : public AppPage
{
    Q_OBJECT
public:
    SmsGroupTemplatesPage(SmsGroupTemplateList list, std::shared_ptr<SmsGroupGateway> gateway,
                          QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SmsGroupTemplatesPage"); }

    const SmsGroupTemplateList& data() const { return data_; }
    bool busy() const { return busy_; }
    // What proof uploads in the editors it opens are built from besides the gateway.
    void setUploaderOptions(SmsGroupMaterialUploader::Options options) { uploader_ = std::move(options); }

    QCoro::Task<void> load();
    QCoro::Task<void> remove(SmsGroupTemplate templ);
    QCoro::Task<void> retry(SmsGroupTemplate templ);
    QCoro::Task<void> openEditor(SmsGroupEditorMode mode, std::optional<SmsGroupTemplate> templ);
    QCoro::Task<void> send(SmsGroupTemplate templ, SmsGroupMode mode);

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    void rebuild();
    QWidget* header();
    QWidget* card(const SmsGroupTemplate& templ);
    QCoro::Task<void> guarded(std::function<QCoro::Task<void>()> action);

    SmsGroupTemplateList data_;
    std::shared_ptr<SmsGroupGateway> gateway_;
    SmsGroupMaterialUploader::Options uploader_;
    bool busy_ = false;
    NavScaffold* scaffold_ = nullptr;
};
