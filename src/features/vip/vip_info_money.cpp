// The member card's text rules: money, sex, pinyin and the number to dial. Member lists use them too.

#include "features/vip/vip_info_view.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/utils/fmt.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace {

bool isChinese(char16_t c)
{
    return c == 0x3007 || (c >= 0x4E00 && c <= 0x9FA5);
}

bool isGap(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == QChar(0x3000);
}

// Tone-marked letters and their plain forms; ü is read as u, never v.
char16_t plainLetter(char16_t c)
{
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> t;
        const auto add = [&t](const char16_t* letters, char16_t plain) {
            for (const char16_t* p = letters; *p; ++p)
                t.insert(*p, plain);
        };
        add(u"āáǎà", u'a');
        add(u"ēéěèêếề", u'e');
        add(u"īíǐì", u'i');
        add(u"ōóǒò", u'o');
        add(u"ūúǔùǖǘǚǜü", u'u');
        add(u"ńňǹ", u'n');
        add(u"ḿ", u'm');
        return t;
    }();
    return table.value(c, c);
}

QString stripMarks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() >= 0x0300 && c.unicode() <= 0x036F)
            continue;
        out.append(QChar(plainLetter(c.unicode())));
    }
    return out;
}

class HanLatin
{
public:
    // Readings with tone marks, one syllable per character, blank separated.
    QString convert(const QString& run)
    {
        if (!translit_)
            return run;
        icu::UnicodeString text(reinterpret_cast<const UChar*>(run.utf16()), int32_t(run.size()));
        translit_->transliterate(text);
        return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    }

    static HanLatin& instance()
    {
        static HanLatin converter;
        return converter;
    }

private:
    // Building the transliterator loads its rules: once per process.
    HanLatin()
    {
        UErrorCode status = U_ZERO_ERROR;
        translit_.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            translit_.reset();
    }
    std::unique_ptr<icu::Transliterator> translit_;
};

struct Token
{
    QString text;
    bool pinyin = false;
};

QString transform(const QString& name)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < name.size()) {
        const bool chinese = isChinese(name.at(i).unicode());
        qsizetype end = i;
        while (end < name.size() && isChinese(name.at(end).unicode()) == chinese)
            ++end;
        const QString run = name.mid(i, end - i);
        if (!chinese) {
            tokens.append({run, false});
        } else {
            const QString plain = stripMarks(HanLatin::instance().convert(run));
            for (const QString& piece : plain.split(u' ', Qt::SkipEmptyParts))
                tokens.append({piece, true});
        }
        i = end;
    }
    QString out;
    const Token* left = nullptr;
    for (const Token& t : tokens) {
        if (t.text.isEmpty())
            continue;
        if (left && (left->pinyin || t.pinyin) && !isGap(left->text.back()) && !isGap(t.text.front()))
            out.append(u' ');
        out.append(t.text);
        left = &t;
    }
    return out;
}

} // namespace

QString VipInfoView::moneyText(const Json& value)
{
    // A balance of 1e308 or "Infinity" is shown as no amount, not as "Infinity".
    if (!J::amount(value))
        return Fmt::kNoAmount;
    return Fmt::fixed(Json(double(float(J::dbl(value)))), 2);
}

QString VipInfoView::sexAbbr(const Json& sex)
{
    switch (J::integer(sex)) {
    case 0:
        return u"Mr"_s;
    case 1:
        return u"Ms"_s;
    default:
        return {};
    }
}

QString VipInfoView::sexText(const Json& sex)
{
    switch (J::integer(sex)) {
    case 0:
        return L10n::text(u"先生"_s, u"先生"_s, u"Mr"_s);
    case 1:
        return L10n::text(u"女士"_s, u"女士"_s, u"Ms"_s);
    default:
        return L10n::text(u"未知"_s, u"未知"_s, u"Unknown"_s);
    }
}

QString VipInfoView::pinyinOf(const QString& name)
{
    if (name.isEmpty())
        return {};
    // Lists ask for every row on every rebuild: each distinct name is converted once.
    static QMutex mutex;
    static QHash<QString, QString> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    return *cache.insert(name, transform(name));
}

std::optional<QString> VipInfoView::dialNumber(const VipInfoModel& model, bool raw)
{
    const QString mobile = model.MOBILENO();
    if (mobile.isEmpty())
        return std::nullopt;
    if (raw)
        return mobile;
    // A masked display number must not be dialled behind the user's back.
    if (model.has(u"MOBILENODISPLAY"_s) && model.MOBILENODISPLAY() == mobile)
        return mobile;
    return std::nullopt;
}
