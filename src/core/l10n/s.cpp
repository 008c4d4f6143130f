#include "core/l10n/s.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s_en.h"
#include "core/l10n/s_zh.h"
#include "core/l10n/s_zh_hant.h"
#include "core/utils/object_tag.h"

#include <QWidget>

using SharedSet = std::shared_ptr<const S>;

namespace {
// The roots of localisation scopes and their message sets: every text a widget shows looks here.
ObjectTag<SharedSet>& scopes()
{
    static auto* tags = new ObjectTag<SharedSet>;
    return *tags;
}

QString describe(const Locale& locale)
{
    const QString text = locale.toString();
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}
} // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const Locale& locale)
    : std::invalid_argument(("Unsupported locale: " + describe(locale)).toStdString())
{}

std::shared_ptr<const S> lookupS(const Locale& locale)
{
    if (locale.language == u"zh" && locale.script == u"Hant")
        return std::make_shared<SZhHant>();
    if (locale.language == u"en")
        return std::make_shared<SEn>();
    if (locale.language == u"zh")
        return std::make_shared<SZh>();
    throw UnsupportedLocaleError(locale);
}

bool SDelegate::isSupported(const Locale& locale) const
{
    return locale.language == u"en" || locale.language == u"zh";
}

const SDelegate& S::delegate()
{
    static const SDelegate d;
    return d;
}

std::shared_ptr<const S> S::maybeOf(const QWidget* widget)
{
    const SharedSet* set = scopes().findUp(widget);
    return set ? *set : nullptr;
}

const S& S::of(const QWidget* widget)
{
    if (const SharedSet set = maybeOf(widget))
        return *set; // the scope's widget keeps the set alive
    return L10n::current();
}

void S::attach(QWidget* scopeRoot, std::shared_ptr<const S> set)
{
    if (!scopeRoot)
        return;
    // A scope without a set is no scope: the widget asks its parents.
    if (set)
        scopes().set(scopeRoot, std::move(set));
    else
        scopes().clear(scopeRoot);
}

void S::detach(QWidget* scopeRoot)
{
    if (scopeRoot)
        scopes().clear(scopeRoot);
}
