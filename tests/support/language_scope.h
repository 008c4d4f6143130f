#pragma once

#include "core/l10n/l10n.h"
#include "core/l10n/s_en.h"
#include "core/l10n/s_zh.h"
#include "core/l10n/s_zh_hant.h"

#include <memory>

// Makes one of the three message sets the current one for a test and puts simplified Chinese back.
class LanguageScope
{
public:
    explicit LanguageScope(S::Kind kind) { L10n::setCurrent(setOf(kind)); }
    ~LanguageScope() { L10n::setCurrent(setOf(S::Kind::Zh)); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

    static std::shared_ptr<const S> setOf(S::Kind kind)
    {
        switch (kind) {
        case S::Kind::ZhHant:
            return std::make_shared<SZhHant>();
        case S::Kind::En:
            return std::make_shared<SEn>();
        case S::Kind::Zh:
            break;
        }
        return std::make_shared<SZh>();
    }
};
