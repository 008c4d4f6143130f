#pragma once

#include "core/l10n/s.h"

// Minimal message sets of the three languages, for texts picked by kind and locale name.
class TestSet : public S
{
public:
    TestSet(Kind kind, QString localeName) : kind_(kind), localeName_(std::move(localeName)) {}
    Kind kind() const override { return kind_; }
    QString localeName() const override { return localeName_; }

    static const TestSet& zh()
    {
        static const TestSet s(Kind::Zh, QStringLiteral("zh"));
        return s;
    }
    static const TestSet& zhHant()
    {
        static const TestSet s(Kind::ZhHant, QStringLiteral("zh_Hant"));
        return s;
    }
    static const TestSet& en()
    {
        static const TestSet s(Kind::En, QStringLiteral("en"));
        return s;
    }

private:
    Kind kind_;
    QString localeName_;
};
