#pragma once

#include "core/l10n/s_en.h"
#include "core/l10n/s_zh.h"
#include "core/l10n/s_zh_hant.h"

// The three message sets, and an English set under another locale name.
class TestSet
{
public:
    static const S& zh()
    {
        static const SZh s;
        return s;
    }
    static const S& zhHant()
    {
        static const SZhHant s;
        return s;
    }
    static const S& en()
    {
        static const SEn s;
        return s;
    }
};

class NamedEnglishSet : public SEn
{
public:
    explicit NamedEnglishSet(QString name) : name_(std::move(name)) {}
    QString localeName() const override { return name_; }

private:
    QString name_;
};
