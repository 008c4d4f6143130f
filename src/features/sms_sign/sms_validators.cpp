/*
 * Checks names, files, scenes and host texts against the signature contract and the configured
 * host suffix. The file and sign-name checks stop at the first rule broken and return it as an
 * enum value; an empty optional means that none was. Names and scenes are trimmed first and
 * measured in code points. A host is parsed as a URL, narrowed step by step and then rebuilt, so
 * that only its name survives from the input. The one state kept between calls is a cache of
 * compiled sign-name patterns.
 */
#include "features/sms_sign/sms_validators.h"

#include "core/app/deploy_settings.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The service writes its pattern in the \uXXXX notation of script engines, which PCRE spells
// \x{XXXX}; a pattern that still does not compile would fail every name, so the default holds.
const QRegularExpression& signNameRegex(const QString& pattern)
{
    // Keyed by the pattern as the contract gives it, so one that does not compile is stored with
    // the default's regex and is not tried again.
    static QHash<QString, QRegularExpression> compiled;
    if (auto it = compiled.constFind(pattern); it != compiled.constEnd())
        return *it;
    static const QRegularExpression escape(u"\\\\u([0-9A-Fa-f]{4})"_s);
    auto toPcre = [](QString p) { return p.replace(escape, u"\\x{\\1}"_s); };
    QRegularExpression re(toPcre(pattern));
    if (!re.isValid())
        re = QRegularExpression(toPcre(SmsSignContract::kDefaultSignNamePattern));
    // Tested before the insert, so the cache holds at most 17 patterns and then starts again from
    // one.
    if (compiled.size() > 16)
        compiled.clear();
    // The reference points into the hash, and a later call may clear or rehash it; signName uses
    // it within one expression.
    return *compiled.insert(pattern, re);
}

bool validSuffix(const QString& suffix)
{
    // ".example.com": a dot, then labels that are not empty.
    if (!suffix.startsWith(u'.') || suffix.size() < 2)
        return false;
    // ".example.com" gives "example" and "com"; "..com" or ".com." gives an empty label and is
    // refused.
    const QStringList labels = suffix.mid(1).split(u'.');
    return std::none_of(labels.begin(), labels.end(), [](const QString& l) { return l.isEmpty(); });
}

} // namespace

qsizetype SmsValidators::codePoints(const QString& text)
{
    return text.toUcs4().size();
}

std::optional<QUrl> SmsValidators::ossHost(const QString& host)
{
    return ossHost(host, DeploySettings::value(DeploySettings::kObjectStorageHostSuffix));
}

std::optional<QUrl> SmsValidators::ossHost(const QString& host, const QString& suffix)
{
    // The leading dot that validSuffix demands makes the endsWith test below stop at a label
    // border: ".example.com" takes "a.example.com" but not "badexample.com".
    const QString lowerSuffix = suffix.toLower();
    if (!validSuffix(lowerSuffix))
        return std::nullopt;
    const QString text = host.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    if (url.scheme() != u"https" || !url.userInfo().isEmpty())
        return std::nullopt;
    // The raw text is searched as well, so a lone "?" or "#" with nothing after it is refused too.
    if (url.hasQuery() || url.hasFragment() || text.contains(u'?') || text.contains(u'#'))
        return std::nullopt;
    // port() is -1 when the text names none; an explicit 443 passes but is not copied to the
    // result.
    if (url.port() != -1 && url.port() != 443)
        return std::nullopt;
    if (!url.path().isEmpty() && url.path() != u"/")
        return std::nullopt;
    const QString name = url.host().toLower();
    if (name.isEmpty() || !name.endsWith(lowerSuffix) || name == lowerSuffix)
        return std::nullopt;
    QUrl out;
    out.setScheme(u"https"_s);
    out.setHost(name);
    out.setPath(u"/"_s);
    return out;
}

QString SmsValidators::extensionOf(const QString& fileName)
{
    // "a.tar.GZ" gives "gz" and ".png" gives "png"; "photo" and "photo." give an empty text.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot == fileName.size() - 1)
        return QString();
    return fileName.mid(dot + 1).toLower();
}

std::optional<SmsMaterialIssue> SmsValidators::material(const SmsSignContract& contract, const QString& fileName,
                                                        qint64 size)
{
    // The extension arrives lower-cased, so an allowed entry can match only if it is lower case
    // itself.
    if (!contract.allowedExtensions.contains(extensionOf(fileName)))
        return SmsMaterialIssue::badExtension;
    if (size < 1)
        return SmsMaterialIssue::emptyFile;
    if (size > contract.maxBytes)
        return SmsMaterialIssue::tooLarge;
    return std::nullopt;
}

std::optional<SmsSignNameIssue> SmsValidators::signName(const QString& name, const SmsSignContract& contract)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return SmsSignNameIssue::empty;
    const qsizetype n = codePoints(trimmed);
    if (n < contract.signNameMinLength || n > contract.signNameMaxLength)
        return SmsSignNameIssue::length;
    // match() accepts a hit anywhere in the text, so covering the whole name is up to the anchors
    // in the pattern.
    if (!signNameRegex(contract.signNamePattern).match(trimmed).hasMatch())
        return SmsSignNameIssue::characters;
    const QString lower = trimmed.toLower();
    // An empty word is skipped because every text contains it, which would refuse every name.
    for (const QString& word : contract.forbiddenWords)
        if (!word.isEmpty() && lower.contains(word.toLower()))
            return SmsSignNameIssue::forbiddenWord;
    return std::nullopt;
}

bool SmsValidators::usageSceneValid(const QString& scene, const SmsSignContract& contract)
{
    const QString trimmed = scene.trimmed();
    return !trimmed.isEmpty() && codePoints(trimmed) <= contract.usageSceneMaxLength;
}

std::optional<QUrl> SmsOssHostPolicy::resolve(const QString& host)
{
    return SmsValidators::ossHost(host);
}
