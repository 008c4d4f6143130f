#pragma once

// Writes the body of a group-SMS template and shows, while typing, the message as members receive
// it, its characters and segments and every rule it breaks; the consent proofs are ticked below.
// Saves or submits the template for review and closes with true when that went through.

#include "core/ui/nav/app_page.h"
#include "features/sms_group/sms_group_calc.h"
#include "features/sms_group/sms_group_flow.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_requests.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class NavScaffold;
class PaintedButton;
class QLabel;
class QVBoxLayout;
class SmsGroupMaterialsSection;

enum class SmsGroupEditorMode { create, edit, resubmit, retry };

class SmsGroupEditorPage : public AppPage
{
    Q_OBJECT
public:
    struct Options
    {
        SmsGroupEditorMode mode = SmsGroupEditorMode::create;
        std::optional<SmsGroupTemplate> templ; // none when creating
        QString signName;
        std::optional<QString> signId;
        SmsGroupRules rules;
        int materialMax = 5;
        qint64 maxCount = 10;
        std::shared_ptr<SmsGroupGateway> gateway;
        SmsGroupMaterialUploader::Options uploader; // what proof uploads are built from besides the gateway
    };

    explicit SmsGroupEditorPage(Options options, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SmsGroupEditorPage"); }

    static QString titleOf(SmsGroupEditorMode mode);
    QString body() const { return content_; }
    const QStringList& materialIds() const { return materials_; }
    QList<SmsGroupContentIssue> issues() const;
    bool canSubmit() const;
    bool busy() const { return busy_; }

    QCoro::Task<void> save();
    QCoro::Task<void> submit();

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    QWidget* writingCard();
    AppTextField* contentField(const QString& label);
    QWidget* previewSection();
    SmsGroupMaterialsSection* materialsSection();
    QWidget* actionsRow();
    void refresh();
    void setBusy(bool busy);
    void onEdited(const QString& text);
    QCoro::Task<void> run(QList<std::pair<QString, SmsGroupTemplateChange>> requests, QString successText);

    Options options_;
    QString content_;
    QStringList materials_;
    bool busy_ = false;

    NavScaffold* scaffold_ = nullptr;
    AppTextField* field_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* count_ = nullptr;
    QVBoxLayout* issuesColumn_ = nullptr;
    SmsGroupMaterialsSection* section_ = nullptr;
    PaintedButton* saveButton_ = nullptr;
    PaintedButton* submitButton_ = nullptr;
};
