/*
 * Answers each lookup from the first layer that has the key: overrides set in this process, then
 * the environment, then one table merged from the JSON files. That table is built by the first
 * lookup to get past the two upper layers and is kept until reload() drops it. The environment is
 * not kept, so a changed variable shows at the next lookup. Overrides live apart from the table:
 * reload() leaves them standing, and clearOverrides() does not cause the files to be read again.
 */
#include "core/app/deploy_settings.h"

#include "core/l10n/l10n.h"
#include "core/model/json.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <optional>

namespace {

struct Store
{
    // Unset means the files are still to be read; an empty table means they were read and gave
    // nothing, so they are not opened again.
    std::optional<QHash<QString, QString>> fromFiles;
    QHash<QString, QString> overrides;
};

Store& store()
{
    static Store s;
    return s;
}

void readFile(const QString& path, QHash<QString, QString>& into)
{
    QFile f(path);
    // Every searched place is optional, so a file that cannot be opened is passed over without a
    // warning.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const auto parsed = Json::parse(QByteArrayView(f.readAll()));
    if (!parsed || !parsed->isMap()) {
        qWarning("Deployment settings file is not a JSON object: %s", qPrintable(path));
        return;
    }
    // Whole numbers and booleans are kept as text, so 8080 becomes "8080". A value of another
    // kind, such as null or a list, is skipped and leaves what an earlier file gave for that key.
    for (const auto& [key, value] : parsed->mapValue()) {
        if (value.isString())
            into.insert(key, value.stringValue());
        else if (value.isInt())
            into.insert(key, QString::number(value.intValue()));
        else if (value.isBool())
            into.insert(key, value.boolValue() ? QStringLiteral("true") : QStringLiteral("false"));
    }
}

const QHash<QString, QString>& fileValues()
{
    auto& s = store();
    if (!s.fromFiles) {
        QHash<QString, QString> values;
        // The order of the list is the precedence: each file is read into the same table, and a
        // key met again replaces the earlier value.
        for (const QString& path : DeploySettings::searchedFiles())
            readFile(path, values);
        s.fromFiles = values;
    }
    return *s.fromFiles;
}

} // namespace

QStringList DeploySettings::searchedFiles()
{
    QStringList files;
    // The program's folder is known only once the application object exists. A table built before
    // that lacks this file until reload().
    if (QCoreApplication::instance())
        files << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tessaro.json"));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty())
        files << QDir(config).filePath(QStringLiteral("tessaro/tessaro.json"));
    const QString named = qEnvironmentVariable("TESSARO_CONFIG");
    if (!named.isEmpty())
        files << named;
    return files;
}

// Each capital after the first character starts a new word: apiAppId gives TESSARO_API_APP_ID, and
// a run of capitals is split letter by letter, so baseURL would give TESSARO_BASE_U_R_L.
QString DeploySettings::environmentName(const QString& key)
{
    QString name = QStringLiteral("TESSARO_");
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        if (c.isUpper() && i > 0)
            name += u'_';
        name += c.toUpper();
    }
    return name;
}

QString DeploySettings::value(const QString& key)
{
    auto& s = store();
    // An override counts even when its text is empty, which lets it hide a value from below; an
    // empty environment variable counts as unset and falls through to the files.
    if (auto it = s.overrides.constFind(key); it != s.overrides.constEnd())
        return *it;
    const QByteArray env = qgetenv(environmentName(key).toLatin1().constData());
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    return fileValues().value(key);
}

QString DeploySettings::require(const QString& key)
{
    const QString v = value(key);
    if (v.isEmpty()) {
        const QString detail = QStringLiteral("The deployment setting \"%1\" is missing: set it in tessaro.json (%2) "
                                              "or in the environment variable %3.")
                                   .arg(key, searchedFiles().join(QStringLiteral(", ")), environmentName(key));
        qWarning().noquote() << detail;
        // The cashier cannot mend it; whoever set the program up can, with the key's name.
        const QString message =
            L10n::text(
                QStringLiteral("此功能尚未配置（缺少设置 %1），请联系系统管理员。"),
                QStringLiteral("此功能尚未設定（缺少設定 %1），請聯絡系統管理員。"),
                QStringLiteral(
                    "This function is not set up yet (the setting %1 is missing). Please contact your administrator."))
                .arg(key);
        throw SettingsException(message, detail);
    }
    return v;
}

void DeploySettings::override(const QString& key, const QString& value)
{
    store().overrides.insert(key, value);
}

void DeploySettings::clearOverrides()
{
    store().overrides.clear();
}

void DeploySettings::reload()
{
    store().fromFiles.reset();
}
