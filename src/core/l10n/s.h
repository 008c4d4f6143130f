#pragma once

#include <QString>
#include <memory>

// The localised message set; one subclass per language, told apart by kind.
class S
{
public:
    enum class Kind { Zh, ZhHant, En };

    virtual ~S() = default;
    virtual Kind kind() const = 0;
    virtual QString localeName() const = 0; // "zh", "zh_Hant", "en"

    // Picks the text of a place of use by this set's kind.
    QString pick(const QString& zh, const QString& zhHant, const QString& en) const
    {
        switch (kind()) {
        case Kind::Zh: return zh;
        case Kind::ZhHant: return zhHant;
        case Kind::En: return en;
        }
        return zh;
    }
};
