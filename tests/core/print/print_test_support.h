#pragma once

#include "support/language_scope.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/storage/prefs.h"
#include "support/await_task.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

// A message set of one language for texts picked without a screen.
inline void useLanguage(S::Kind kind)
{
    L10n::setCurrent(LanguageScope::setOf(kind));
}

// A fresh, open preference store for every test.
class PrefsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::resetForTests();
        awaitTask(Prefs::init());
    }
    void TearDown() override
    {
        Prefs::resetForTests();
        useLanguage(S::Kind::Zh);
    }
};

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
