// The wrapped label that remembers its measures: a width asked again costs no layout, and every
// change a measure depends on makes it measure again, to the same answer as a plain QLabel.

#include "core/ui/text/measured_label.h"

#include "core/ui/text/shown_text.h"
#include "support/thread_cpu_clock.h"

#include <QApplication>
#include <QLabel>
#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kText = u"Please read the Terms of Service and the Privacy Policy before you continue"_s;
const QString kRich = u"Please read the <a href=\"service\">Terms of Service</a> and the "
                      u"<a href=\"policy\">Privacy Policy</a> before you continue"_s;

// Without the application's sheet, which may fix the labels' font whatever their parent's is.
struct NoSheet
{
    const QString kept = qApp->styleSheet();
    NoSheet() { qApp->setStyleSheet(QString()); }
    ~NoSheet() { qApp->setStyleSheet(kept); }
};

QFont bigFont()
{
    QFont font;
    font.setPixelSize(30);
    return font;
}

// What a plain QLabel answers in the same state: the measures must not drift from Qt's.
struct Answers
{
    QSize hint, minimum;
    QList<int> heights;
    bool operator==(const Answers&) const = default;
};

const QList<int> kWidths = {120, 260, 520};

template <class Label> Answers answersOf(const Label& label)
{
    Answers a{label.sizeHint(), label.minimumSizeHint(), {}};
    for (const int w : kWidths)
        a.heights << label.heightForWidth(w);
    return a;
}

void PrintTo(const Answers& a, std::ostream* os)
{
    *os << "hint " << a.hint.width() << "x" << a.hint.height() << ", minimum " << a.minimum.width() << "x"
        << a.minimum.height() << ", heights";
    for (const int h : a.heights)
        *os << " " << h;
}

TEST(MeasuredLabel, AnswersAWidthAskedAgainFromMemory)
{
    NoSheet noSheet;
    for (const QString& text : {kText, kRich}) {
        SCOPED_TRACE(text.toStdString());
        QWidget parent;
        auto* label = new MeasuredLabel(text, &parent);
        label->setWordWrap(true);
        QLabel plain(text);
        plain.setWordWrap(true);
        const Answers first = answersOf(*label);
        const int measured = label->measureCount();
        EXPECT_EQ(measured, 2 + int(kWidths.size()));
        EXPECT_EQ(answersOf(*label), first);
        // Back and forth, as a layout pass asks.
        for (int i = 0; i < 3; ++i)
            for (const int w : kWidths)
                label->heightForWidth(w);
        EXPECT_EQ(label->measureCount(), measured) << "a width asked again was laid out again";
        EXPECT_EQ(first, answersOf(plain));
    }
}

TEST(MeasuredLabel, MeasuresAgainAfterAnyChangeItDependsOn)
{
    NoSheet noSheet;
    struct Case
    {
        const char* name;
        std::function<void(QLabel&)> change;
    };
    const Case cases[] = {
        {"a longer text", [](QLabel& l) { l.setText(kText + u" "_s + kText); }},
        {"a larger font", [](QLabel& l) { l.setFont(bigFont()); }},
        {"a larger font from the parent", [](QLabel& l) { l.parentWidget()->setFont(bigFont()); }},
        {"a style sheet font", [](QLabel& l) { l.setStyleSheet(u"font-size: 30px"_s); }},
        {"wider margins", [](QLabel& l) { l.setContentsMargins(40, 0, 40, 0); }},
        {"an indent", [](QLabel& l) { l.setIndent(60); }},
        {"no wrapping", [](QLabel& l) { l.setWordWrap(false); }},
    };
    // A rich text is measured on the label's own document: each change must reach it too.
    for (const QString& text : {kText, kRich}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(text.toStdString());
            QWidget parent;
            auto* label = new MeasuredLabel(text, &parent);
            label->setWordWrap(true);
            QWidget plainParent;
            auto* plain = new QLabel(text, &plainParent);
            plain->setWordWrap(true);
            const Answers before = answersOf(*label);
            ASSERT_EQ(before, answersOf(*plain));
            c.change(*label);
            c.change(*plain);
            const Answers after = answersOf(*label);
            EXPECT_NE(after, before) << "the change must show in the measures for the case to hold anything";
            EXPECT_EQ(after, answersOf(*plain));
        }
    }
}

// A wrapped rich text is measured as QLabel measures it, whatever its text, font, margins,
// alignment and least width: the same hint, least hint and heights.
TEST(MeasuredLabel, ARichTextIsMeasuredAsQLabelMeasuresIt)
{
    NoSheet noSheet;
    const QString consent =
        u"<span style=\"color:#1d1b20\">请你务必审慎阅读、充分理解“服务协议”和“隐私政策”各条款，包括但不限于："
        u"为了更好的向你提供服务，我们需要收集你的设备标识、操作日志等信息用于分析、优化应用性能。你可阅读"
        u"&#8201;<a href=\"service\" style=\"color:#6750a4; text-decoration: underline;\">《服务协议》</a>&#8201;和"
        u"&#8201;<a href=\"policy\" style=\"color:#6750a4; text-decoration: underline;\">《隐私政策》</a>&#8201;"
        u"了解详细信息。如果你同意，请点击下面按钮开始接受我们的服务。</span>"_s;
    const QString lines = u"<b>First</b> line<br>and a second, longer line with <i>a few</i> words<br>"_s;
    QFont cjk(u"Noto Sans CJK SC"_s);
    cjk.setPixelSize(14);
    struct Case
    {
        const char* name;
        QString text;
        std::function<void(QLabel&)> set;
    };
    const Case cases[] = {
        {"links", kRich, [](QLabel&) {}},
        {"consent in its font", consent, [&](QLabel& l) { l.setFont(cjk); }},
        {"consent, large", consent, [](QLabel& l) { l.setFont(bigFont()); }},
        {"line breaks", lines, [](QLabel&) {}},
        {"margins", consent,
         [&](QLabel& l) {
             l.setFont(cjk);
             l.setContentsMargins(8, 4, 12, 6);
         }},
        {"centred", kRich, [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }},
        {"a least width", consent, [](QLabel& l) { l.setMinimumWidth(300); }},
        {"a least size", kRich, [](QLabel& l) { l.setMinimumSize(150, 90); }},
        {"rich by its format", u"a < b and c > d, said plainly"_s, [](QLabel& l) { l.setTextFormat(Qt::RichText); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        auto* label = new MeasuredLabel(c.text, &parent);
        label->setWordWrap(true);
        c.set(*label);
        QWidget plainParent;
        auto* plain = new QLabel(c.text, &plainParent);
        plain->setWordWrap(true);
        c.set(*plain);
        EXPECT_EQ(answersOf(*label), answersOf(*plain));
    }
}

} // namespace

// A server text of 10 MB, given at construction or later: a wrapped QLabel lays all of it out for
// every hint it is asked (seconds each); this one keeps a screenful and an ellipsis.
TEST(MeasuredLabel, ATenMegabyteTextIsCutBeforeItIsLaidOut)
{
    const QString huge = QString(u"很长的文字 "_s).repeated(2 * 1024 * 1024);
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "setText" : "constructor");
        QWidget window;
        window.resize(400, 600);
        const ThreadCpuClock cpu;
        auto* label = later ? new MeasuredLabel(&window) : new MeasuredLabel(huge, &window);
        if (later)
            label->setText(huge);
        label->setWordWrap(true);
        (void)label->sizeHint();
        (void)label->heightForWidth(380);
        window.show();
        window.repaint();
        QCoreApplication::processEvents();
        EXPECT_LE(cpu.elapsedMs(), 500) << "ms";
        EXPECT_EQ(label->text().size(), ShownText::kMaxChars + 1);
        EXPECT_TRUE(huge.startsWith(label->text().chopped(1)));
        EXPECT_EQ(label->text().back(), QChar(0x2026));
    }
}
