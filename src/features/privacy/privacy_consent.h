#pragma once

// The privacy area holds the consent to the legal documents before first use (this file) and the
// page that shows a document.

#include "core/ui/text/measured_label.h"

#include <QFrame>
#include <QLabel>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;

// The agreement to the terms of service and the privacy policy: the first-run consent, the stored
// flag "isSP" and the opening of the two documents.
class PrivacyConsent
{
public:
    // True once consent is stored (before, or given now). Refusing both first-run dialogs ends the
    // program through exitApp and answers false; so does a context gone between the two.
    static QCoro::Task<bool> ensure(QWidget* context);
    static QCoro::Task<void> exitApp();
    static QCoro::Task<void> setAgreed(bool value);
    // Pushes the privacy policy (policy) or the terms of service; completes when it is closed.
    static QCoro::Task<void> openDocument(bool policy);

    // How the program is ended; tests put a fake in. Null restores quitting the application.
    static void setExitFunction(std::function<void()> exit);
};

// The sentence with the two document links of the consent dialogs and the login page's agreement row.
class PrivacyRichText : public MeasuredLabel
{
    Q_OBJECT
public:
    PrivacyRichText(QString prefix, QString joiner, QString suffix, std::optional<QFont> font = std::nullopt,
                    bool dense = false, QWidget* parent = nullptr);
    // Visible link labels in the current language, with the title marks of Chinese.
    static QString termsLabel();
    static QString policyLabel();
    // What the sentence reads as plain text.
    QString plainText() const;
    // Runs a link as a tap would: "service" or "policy".
    void activate(const QString& link);
    // New texts around the links, for a language change of the sentence's owner.
    void setTexts(QString prefix, QString joiner, QString suffix);

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void render();
    QString prefix_, joiner_, suffix_;
    bool dense_;
};

// The frame of the consent dialogs: heading, the sentence with the links, refuse and accept. Its
// texts are read again on a language change, so an open dialog follows the language.
class ConsentAlert : public QFrame
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title, before, joiner, after, refuse, accept;
    };

protected:
    ConsentAlert(const QString& name, const QString& refuseName, const QString& acceptName,
                 std::function<Texts()> texts, QWidget* parent);
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    std::function<Texts()> texts_;
    QLabel* heading_ = nullptr;
    PrivacyRichText* sentence_ = nullptr;
    QPushButton* refuse_ = nullptr;
    QPushButton* accept_ = nullptr;
};

// The first-run dialog (confirm false) and its second confirmation (confirm true); only its two
// buttons end it.
class PrivacyDialog : public ConsentAlert
{
    Q_OBJECT
public:
    explicit PrivacyDialog(bool confirm, QWidget* parent = nullptr);
    bool confirm() const { return confirm_; }
    // Shows the dialog and answers whether the user accepted.
    static QCoro::Task<bool> show(bool confirm);
    static constexpr const char* kRouteName = "PrivacyDialog";

private:
    bool confirm_;
};

// The short dialog the login page shows when an action is tried before agreeing.
class ConsentGateDialog : public ConsentAlert
{
    Q_OBJECT
public:
    explicit ConsentGateDialog(QWidget* parent = nullptr);
    // True only when the user accepted; Cancel, Escape or any other end give false.
    static QCoro::Task<bool> ask(QWidget* context);
    static constexpr const char* kRouteName = "ConsentGateDialog";
};
