#pragma once

#include "core/model/json.h"
#include "core/ui/nav/app_page.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class QStackedLayout;
class NavScaffold;

// A legal document asset that cannot be shown; the text says which rule it broke.
class LegalDocumentFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct LegalDocumentSection
{
    QString heading;
    QStringList paragraphs;
};

// One legal document as its asset holds it: title, update date and sections, texts as written.
struct LegalDocument
{
    QString title;
    QString updated;
    QList<LegalDocumentSection> sections;

    static LegalDocument fromJson(const JsonMap& map);
    // Decodes and checks the asset text.
    static LegalDocument parse(const QByteArray& text);
};

// Shows the privacy policy (policy) or the terms of service in the current language, loaded from
// the legal assets; any unreadable asset ends in the "Loading failed" text.
class LegalDocumentPage : public AppPage
{
    Q_OBJECT
public:
    explicit LegalDocumentPage(bool policy, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("LegalDocumentPage"); }
    bool policy() const { return policy_; }

    // "assets/legal/privacy_zh_Hant.json" and the like, for a message-set locale name.
    static QString assetPathFor(bool policy, const QString& localeName);
    // Reads an asset path; none when it is missing. The default reads the program's resources.
    using AssetReader = std::function<std::optional<QByteArray>(const QString& path)>;
    static void setAssetReader(AssetReader reader);
    static std::optional<QByteArray> readAsset(const QString& path);

    enum class State { loading, failed, done };
    State state() const { return state_; }
    QString assetPath() const { return assetPath_; }
    // Loads again when the language changed since the last load.
    void reloadIfNeeded();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupContent();
    void showLoading();
    void showFailed();
    void showDocument(const LegalDocument& document);
    void retitle();

    bool policy_;
    State state_ = State::loading;
    QString assetPath_;
    int generation_ = 0;
    NavScaffold* scaffold_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* content_ = nullptr;
};
