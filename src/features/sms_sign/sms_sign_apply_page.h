/*
 * Declares a page built around one SmsSignApplyFlow. The page keeps the step number, the input
 * widgets and the flags for busy, error display and accepted terms, while the flow keeps the form,
 * the contract and the state of the service calls. next, pickMaterial, sendCode and submit are
 * coroutines, so they return to the event loop while they wait. uploaderFactory, dayPicker and
 * clock are static and hand out changeable references, so a replacement belongs to no single page.
 */
#pragma once

// The three-step application for the shop's own SMS signature: details, the six material images,
// then the summary with the administrator's phone code and the agency terms. It closes with true
// after a successful submission. The qualification details live only in this page's memory.

#include "core/ui/nav/app_page.h"
#include "features/sms_sign/sms_sign_flow.h"

#include <QDate>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Only pointers to these classes appear below, so their full headers are left to the source files
// that use them.
class AppTextField;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;
class SmsPeriodField;

class SmsSignApplyPage : public AppPage
{
    Q_OBJECT
public:
    // An empty applyId stands for an application that has no draft yet; the flow then sends
    // version 0, whatever version holds.
    struct Arguments
    {
        SmsSignContract contract;
        std::optional<QString> applyId;
        qint64 version = 0;
        QString signName;
        QString usageScene;
        std::shared_ptr<SmsSignGateway> gateway;
    };
    // The seams the tests replace: the object-storage uploader, the day picker, the clock.
    using UploaderFactory = std::function<std::shared_ptr<SmsOssUploader>()>;
    using DayPicker = std::function<QCoro::Task<std::optional<QDate>>(QWidget* context, QDate initial)>;
    static UploaderFactory& uploaderFactory();
    static DayPicker& dayPicker();
    static std::function<QDateTime()>& clock();

    explicit SmsSignApplyPage(Arguments arguments, QWidget* parent = nullptr);
    ~SmsSignApplyPage() override;
    QString routeName() const override { return QStringLiteral("SmsSignApplyPage"); }

    // flow_ starts as null, so the reference may be taken only once flow_ has been set.
    SmsSignApplyFlow& flow() { return *flow_; }
    int step() const { return step_; }
    bool isBusy() const { return busy_; }
    int cooldown() const { return cooldown_; }
    // The cooldown's one-second timer; tests tick it by hand.
    QTimer* cooldownTimer() const { return cooldownTimer_; }
    void cooldownTick();

    QCoro::Task<void> next();
    void back();
    // The slot code is passed by value because the coroutine keeps its own copy; a reference could
    // outlive the caller's string after the first suspension.
    QCoro::Task<void> pickMaterial(QString slotCode);
    QCoro::Task<void> sendCode();
    QCoro::Task<void> submit();
    void setTermsAccepted(bool on);

    // The error text a details field shows now (tests read them by field name).
    static QString periodError(const SmsPeriod& period, const QDateTime& now);

private:
    QCoro::Task<bool> run(std::function<QCoro::Task<void>()> action, std::optional<QString> waitingText);
    // Takes the pointer form in which the flow also stores a slot's last failure, so a caught
    // error and a stored one can go through the same function.
    QString errorText(const std::exception_ptr& error) const;
    void setupContent();
    QWidget* detailsStep();
    AppTextField* detailField(const QString& name, const QString& hint, const QString& text);
    AppTextField* usageField();
    // The pointer to member says which period of the form the row is for, without binding the
    // row's builder to one form object.
    QWidget* periodRow(const QString& label, const QString& name, SmsPeriod SmsSignForm::*member);
    QWidget* personPeriodRow(const QString& label, const QString& name, SmsPersonForm SmsSignForm::*person);
    QWidget* idTypeRow(const QString& name, SmsPersonForm SmsSignForm::*person);
    QWidget* signCard();
    QWidget* companyCard();
    QWidget* legalCard();
    QWidget* adminCard();
    QWidget* letterCard();
    QWidget* materialsStep();
    QWidget* confirmStep();
    QWidget* summaryCard();
    QWidget* codeCard();
    QWidget* codeEntryRow();
    QWidget* termsStaleLine();
    QWidget* termsCheckLine();
    QWidget* termsOpenLine();
    QWidget* slotRow(const QString& code, const SmsSlotState& state);
    void syncForm();
    bool infoValid() const;
    void refresh();
    void refreshDetails();
    void refreshMaterials();
    void refreshConfirm();
    void refreshNavigation();
    bool codeValid() const;
    void startCooldown();
    // The contract holds its template and terms addresses as optionals, empty when the service
    // sent none or only blanks.
    void openAddress(const std::optional<QString>& address);

    Arguments arguments_;
    SmsSignApplyFlow* flow_ = nullptr;
    // Counts from 0, so the three steps are 0, 1 and 2.
    int step_ = 0;
    bool showErrors_ = false;
    bool busy_ = false;
    // Separate from the contract's termsVersionAccepted(): the flow's submit demands both and
    // throws formInvalid if either is missing.
    bool termsAccepted_ = false;
    int cooldown_ = 0;
    QTimer* cooldownTimer_ = nullptr;

    // details
    AppTextField* signName_ = nullptr;
    AppTextField* usage_ = nullptr;
    AppTextField* enterprise_ = nullptr;
    AppTextField* creditCode_ = nullptr;
    AppTextField* legalName_ = nullptr;
    AppTextField* legalNumber_ = nullptr;
    AppTextField* adminName_ = nullptr;
    AppTextField* adminNumber_ = nullptr;
    QList<SmsPeriodField*> periods_;
    // steps
    QList<QWidget*> steps_;
    QWidget* header_ = nullptr;
    QVBoxLayout* slotsBox_ = nullptr;
    QWidget* slotsCard_ = nullptr;
    // confirmation
    QLabel* summary_[3] = {nullptr, nullptr, nullptr};
    AppTextField* phoneCode_ = nullptr;
    QWidget* codeRow_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QLabel* codeMissing_ = nullptr;
    QLabel* codeNotRequired_ = nullptr;
    QLabel* codeSent_ = nullptr;
    QLabel* termsStale_ = nullptr;
    QCheckBox* terms_ = nullptr;
    // navigation
    QPushButton* backButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* submitButton_ = nullptr;
};
