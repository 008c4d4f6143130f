#include "core/l10n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// Installed once and never again: it passes each lookup to the file of the language in force.
// A swap of that file sends no LanguageChange of its own, so the pages are not rebuilt twice
// (the application sends one when the language changes).
class SwitchingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return !inner_ || inner_->isEmpty(); }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        return inner_ ? inner_->translate(context, source, disambiguation, n) : QString();
    }
    void setInner(std::unique_ptr<QTranslator> inner) { inner_ = std::move(inner); }

private:
    std::unique_ptr<QTranslator> inner_;
};

struct State
{
    SwitchingTranslator* translator = nullptr;
    QString loadedFile;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

QLocale QtTranslations::qtLocaleFor(const Locale& locale)
{
    if (locale.language != u"zh")
        return QLocale(QLocale::English, QLocale::UnitedStates);
    if (locale.script == u"Hant" || locale.country == u"TW" || locale.country == u"HK" || locale.country == u"MO")
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

QString QtTranslations::fileNameFor(const Locale& locale)
{
    if (locale.language != u"zh")
        return {};
    return qtLocaleFor(locale).territory() == QLocale::Taiwan ? QStringLiteral("qtbase_zh_TW")
                                                              : QStringLiteral("qtbase_zh_CN");
}

bool QtTranslations::apply(const Locale& locale)
{
    QLocale::setDefault(qtLocaleFor(locale));
    State& s = state();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (!s.translator) {
        // Installed while empty, so the installation itself tells no widget anything.
        s.translator = new SwitchingTranslator;
        s.translator->setParent(app);
        QCoreApplication::installTranslator(s.translator);
    }
    const QString file = fileNameFor(locale);
    if (file == s.loadedFile)
        return file.isEmpty() || !s.translator->isEmpty();
    s.loadedFile = file;
    if (file.isEmpty()) {
        s.translator->setInner(nullptr);
        return true;
    }
    auto inner = std::make_unique<QTranslator>();
    const bool loaded = inner->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    s.translator->setInner(loaded ? std::move(inner) : nullptr);
    return loaded;
}
