// The one-pass reader against the reader it replaced (nlohmann's parser with a repair pass): the same
// tree, or the same refusal, for every text.
#include "core/model/json.h"
#include "core/model/json_halves.h"
#include "nlohmann_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Both readers' results as one comparable text: refusals alike, and a tree's every kind and value
// (encode keeps 1 and 1.0 apart, and the sign of a zero).
QByteArray outcome(const std::optional<Json>& read)
{
    // The marker cannot be mistaken for a tree, since no JSON text starts with '<'.
    return read ? read->encode() : QByteArray("<refused>");
}

// Compares the encoded outcomes first, which also catches one reader refusing what the other
// accepts, and then the trees themselves. A failed ASSERT leaves only this function, so a caller
// that wants to stop as well has to look at HasFatalFailure().
void expectSameAsBefore(const QByteArray& text)
{
    const std::optional<Json> now = Json::parse(QByteArrayView(text));
    const std::optional<Json> before = NlohmannReader::parse(QByteArrayView(text));
    // Percent-encoding makes control characters, null bytes and broken UTF-8 printable in the
    // failure message, while the JSON punctuation listed stays readable.
    ASSERT_EQ(outcome(now), outcome(before)) << "text: " << text.toPercentEncoding(" {}[]\":,").constData();
    if (now && before) {
        EXPECT_TRUE(*now == *before);
    }
}

struct Case
{
    const char* what;
    QByteArray text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Case. It prints the case's name in place of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class JsonReadAsBefore : public ::testing::TestWithParam<Case>
{};

TEST_P(JsonReadAsBefore, SameTreeOrSameRefusal)
{
    expectSameAsBefore(GetParam().text);
}

// No entry states an expected result, because the old reader supplies it at run time. Texts with a
// null byte pass their length, as QByteArray would otherwise stop at the null: "[1]\0" counts 4
// bytes. Some literals are split so that the character after an escape is not drawn into it:
// "12\0" "3" written as one literal would hold the octal escape \03.
const Case kTexts[] = {
    // escapes and texts
    {"every short escape", R"(["\"\\\/\b\f\n\r\t"])"},
    {"escaped control and latin", R"(["\u0000\u001f\u00e9\u4F1A"])"},
    {"escaped quote by its code", R"(["a\u0022b"])"},
    {"bad escape", R"(["\x"])"},
    {"short unicode escape", R"(["\u12"])"},
    {"unicode escape not hex", R"(["\u12G4"])"},
    {"surrogate pair", R"(["\ud83d\ude00"])"},
    {"surrogate pair in capitals", R"(["\uD83D\uDE00x"])"},
    {"lone high at the end", R"(["a\ud800"])"},
    {"lone high before a letter", R"(["\ud800b"])"},
    {"high then high then low", R"(["\ud800\ud83d\ude00"])"},
    {"high then a bad escape", R"(["\ud800\uZZZZ"])"},
    {"high then a short escape", R"(["\ud800\udc"])"},
    {"lone low", R"(["\udfff"])"},
    {"raw control character", "[\"a\x01\"]"},
    {"raw tab", "[\"a\tb\"]"},
    {"raw delete", "[\"a\x7f\"]"},
    {"utf-8 of every length", "[\"a\xc3\xa9\xe4\xbc\x9a\xf0\x9f\x98\x80\"]"},
    {"stray continuation", "[\"\x80\xbf\"]"},
    {"overlong", "[\"\xc0\x80\xe0\x80\x80\"]"},
    {"encoded surrogate", "[\"\xed\xbf\xbf\"]"},
    {"cut at the end of the text", "[\"\xe4\xbc\"]"},
    {"cut at the end of the input", "[\"\xe4\xbc"},
    {"bad bytes and escapes together", "[\"\xff\\n\xe4\\u4f1a\xbc\"]"},
    {"bad byte outside a text", "[1,\xff]"},
    {"escaped backslash before the quote", R"(["a\\"])"},
    {"unterminated", R"(["abc)"},
    {"long ascii text", "[\"" + QByteArray(100, 'x') + "\"]"},
    {"long text with a quote at the 17th byte", "[\"" + QByteArray(16, 'y') + "\\\"" + QByteArray(20, 'z') + "\"]"},
    // numbers
    {"integers", "[0,-0,7,-7,1234567890123]"},
    {"reals", "[0.0,-0.0,1.5,-2.25,0.1,123456.78,1e2,1E+2,1.5e-3,5E-0]"},
    {"int64 bounds", "[9223372036854775807,-9223372036854775808]"},
    {"past int64", "[9223372036854775808,-9223372036854775809]"},
    {"uint64 bound and past", "[18446744073709551615,18446744073709551616]"},
    {"beyond a double", "[1e400,-1e400,1.5E+309,-0.0001e99999]"},
    {"below a double", "[1e-400,-1e-400,2e-324,2.4703282292062328e-324,4.9e-324]"},
    {"the largest doubles", "[1.7976931348623157e308,1.7976931348623159e308]"},
    {"zero with a huge exponent", "[0.0e999,0e-999]"},
    {"beyond a double, then more of a number", "[1e400e5,1e400.5,1e4001e2]"},
    {"many digits", "[3.14159265358979323846264338327950288419716939937510]"},
    {"leading zero", "[01]"},
    {"leading plus", "[+1]"},
    {"dot without digits", "[1.]"},
    {"dot first", "[.5]"},
    {"exponent without digits", "[1e]"},
    {"exponent sign without digits", "[1e+]"},
    {"minus alone", "[-]"},
    {"minus before a letter", "[-a]"},
    {"hex", "[0x10]"},
    {"not a number", "[NaN,Infinity]"},
    {"a number as the whole text", "42"},
    {"a number as the whole text, then a space", "42 "},
    // literals and structure
    {"literals", "[true,false,null]"},
    {"cut literal", "[tru]"},
    {"cut literal at the end", "nul"},
    {"capital literal", "[True]"},
    {"empty containers", R"([{},[],[[]],{"a":{}},{"b":[]}])"},
    {"trailing comma in a map", R"({"a":1,})"},
    {"trailing comma in a list", "[1,]"},
    {"comma alone", "[,]"},
    {"map with a comma alone", "{,}"},
    {"key without a value", R"({"a"})"},
    {"key without a colon", R"({"a" 1})"},
    {"key and colon without a value", R"({"a":})"},
    {"number as a key", "{1:2}"},
    {"two values", "[1 2]"},
    {"closed by the wrong bracket", "[1}"},
    {"every white space", " \t\r\n{ \t\r\n\"a\" \t\r\n: \t\r\n[ 1 , 2 ] \t\r\n} \t\r\n"},
    {"form feed is no white space", "\f[1]"},
    {"empty", ""},
    {"only white space", "  \n"},
    {"byte order mark", "\xef\xbb\xbf[1]"},
    {"byte order mark cut short", "\xef\xbb[1]"},
    {"byte order mark inside",
     "[\xef\xbb\xbf"
     "1]"},
    {"a null byte after the value", QByteArray("[1]\0", 4)},
    {"a null byte inside a text", QByteArray("[\"a\0b\"]", 7)},
    {"a null byte, then what is not JSON", QByteArray("{\"a\":1}\0x]", 10)},
    {"a null byte inside a number",
     QByteArray("[12\0"
                "3]",
                6)},
    {"a null byte after a number",
     QByteArray("12\0"
                "3",
                4)},
    {"a null byte first", QByteArray("\0[1]", 4)},
    // keys
    {"duplicate key", R"({"a":1,"b":2,"a":3})"},
    {"duplicate key, once escaped", R"({"A":1,"\u0041":2,"B":3})"},
    {"duplicate key, escaped first", R"({"\u0041":1,"A":2})"},
    {"duplicate key of a bad byte", "{\"\xff\":1,\"\xfe\":2}"},
    {"empty key twice", R"({"":1,"":2})"},
    {"keys of rows in different orders", R"([{"a":1,"b":2},{"b":3,"a":4},{"a":5,"b":6,"a":7}])"},
    {"non-ascii keys", "{\"\xe5\x90\x8d\":1,\"\xe5\x90\x8d\xe5\xad\x97\":2}"},
    {"a large map",
     [] {
         QByteArray t = "{";
         // The 40 members use only 30 names, so k0 to k9 come twice: k0 first with 0 and again, at
         // i = 30, with 30. This tries duplicate keys in a map of many members.
         for (int i = 0; i < 40; ++i)
             t += (i ? "," : "") + QByteArray("\"k") + QByteArray::number(i % 30) + "\":" + QByteArray::number(i);
         return t + "}";
     }()},
    {"rows repeating texts", R"([{"T":"a","U":"\u00e9"},{"T":"a","U":"é"},{"T":"b","U":"\u00e9"}])"},
};

// Makes a separate test of each entry, so one failing text does not keep the others from running.
INSTANTIATE_TEST_SUITE_P(Texts, JsonReadAsBefore, ::testing::ValuesIn(kTexts));

TEST(JsonRead, NestingUpToTheLimitAndNoDeeper)
{
    for (int depth : {Json::kMaxDepth - 1, Json::kMaxDepth, Json::kMaxDepth + 1}) {
        SCOPED_TRACE(depth);
        // The innermost list is empty, so the number of opening brackets is exactly the nesting
        // depth.
        const QByteArray lists = QByteArray(depth, '[') + QByteArray(depth, ']');
        expectSameAsBefore(lists);
        QByteArray maps;
        for (int i = 0; i < depth; ++i)
            maps += "{\"a\":";
        // The 1 in the middle is no container and adds no level; these maps are as deep as the
        // lists above.
        maps += "1" + QByteArray(depth, '}');
        expectSameAsBefore(maps);
        // Agreement alone would also pass if both readers refused at the same wrong depth, so the
        // limit itself is checked here: kMaxDepth levels are read, one more is refused.
        EXPECT_EQ(Json::parse(QByteArrayView(lists)).has_value(), depth <= Json::kMaxDepth);
    }
}

// A long answer as the list pages get it: rows of the same keys, texts that repeat and texts that
// do not, numbers of every kind, a few odd rows among them.
QByteArray longAnswer(int rows)
{
    QByteArray t = R"({"success":true,"message":"","data":{"PageData":{"PN":1,"DataArr":[)";
    for (int n = 0; n < rows; ++n) {
        if (n)
            t += ',';
        // MONEY mixes number kinds because QByteArray::number() writes whole doubles without a
        // point: row 1 gets 12.5, row 2 gets 25. PRICE always has its ".0" and so stays a real.
        // REMARK is a text in every fifth row and null in the rest.
        t += R"({"ID":"V)" + QByteArray::number(n) + R"(","NAME":"会员 )" + QByteArray::number(n)
            + R"(","CAPTION":"零售单","MONEY":)" + QByteArray::number(double(n % 7) * 12.5) + R"(,"QTY":)"
            + QByteArray::number(n % 3) + R"(,"PRICE":)" + QByteArray::number(n) + ".0" + R"(,"REMARK":)"
            + (n % 5 ? "null" : R"("备注\n\u4e00")") + R"(,"FLAG":)" + (n % 2 ? "true" : "false");
        // Rows 0, 997, 1994 and so on send NAME a second time and add a nested member that other
        // rows lack, so a reader cannot assume that all rows have the same keys.
        if (n % 997 == 0)
            t += R"(,"NAME":"again","EXTRA":{"X":[1,2.5,"\ud800"]})";
        t += '}';
    }
    // The three braces close PageData, data and the outer map, in that order.
    return t + R"(],"TotalNumber":)" + QByteArray::number(rows) + "}}}";
}

TEST(JsonRead, ALongAnswerReadsAsBefore)
{
    const QByteArray text = longAnswer(20'000);
    const std::optional<Json> now = Json::parse(QByteArrayView(text));
    ASSERT_TRUE(now.has_value());
    const std::optional<Json> before = NlohmannReader::parse(QByteArrayView(text));
    ASSERT_TRUE(before.has_value());
    EXPECT_TRUE(*now == *before);
    // Compared besides the trees, so that a difference in the written form shows too.
    EXPECT_EQ(now->encode(), before->encode());
    const JsonList rows =
        now->mapValue().value(u"data"_s).mapValue().value(u"PageData"_s).mapValue().value(u"DataArr"_s).listValue();
    ASSERT_EQ(rows.size(), 20'000);
    EXPECT_EQ(rows.at(997).mapValue().value(u"NAME"_s).stringValue(), u"again"_s) << "the last value of a key";
    EXPECT_EQ(rows.at(997).mapValue().keys().at(1), u"NAME"_s) << "in the key's first place";
    // The row after an odd one is checked as well: its NAME must be its own, not something left
    // over from the repeated key in row 997.
    EXPECT_EQ(rows.at(998).mapValue().value(u"NAME"_s).stringValue(), u"会员 998"_s);
}

// Texts cut and spoiled at random places read as the old reader read them, refusals included.
TEST(JsonRead, SpoiledTextsReadAsBefore)
{
    const QByteArray seeds[] = {
        longAnswer(3),
        R"({"a":[1,-2.5e3,"x\u00e9\ud83d\ude00",true,null,{"b":{}}],"c":"\"\\\/"})",
        "[\"\xe4\xbc\x9a\xe5\x91\x98\",1e400,18446744073709551616,-0.0,\"\\ud800\"]",
    };
    // Bytes that change what a text means: structure, escapes, digits, UTF-8 leads and tails.
    const QByteArray spoilers("{}[]\":,\\u0123456789.eE+- \ntrufalsn\x80\xbf\xc3\xe4\xed\xf0\xff");
    // The fixed seed makes a failure repeatable. std::mt19937 gives the same sequence with every
    // standard library, and the plain remainders below keep it so, where the standard
    // distributions may differ between libraries.
    std::mt19937 random(20261219);
    int refused = 0, read = 0;
    for (int round = 0; round < 20'000; ++round) {
        QByteArray text = seeds[size_t(random()) % std::size(seeds)];
        const int edits = 1 + int(random() % 3);
        // Removing the last byte or truncating at 0 can empty the text before all edits are done;
        // the next remainder by its size would then divide by zero.
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            // Lies between 0 and size - 1, so an inserted byte lands before an existing one, never
            // after the end.
            const qsizetype at = qsizetype(random() % quint32(text.size()));
            const char with = spoilers.at(qsizetype(random() % quint32(spoilers.size())));
            switch (random() % 4) {
            case 0:
                text[at] = with;
                break;
            case 1:
                text.insert(at, with);
                break;
            case 2:
                text.remove(at, 1);
                break;
            default:
                text.truncate(at);
            }
        }
        expectSameAsBefore(text);
        // The ASSERT inside the helper has returned only from the helper. Without this check one
        // fault in a reader could be reported thousands of times.
        if (HasFatalFailure())
            return;
        (Json::parse(QByteArrayView(text)) ? read : refused)++;
    }
    // Both kinds were met often enough for the comparison to mean something.
    EXPECT_GT(read, 1000);
    EXPECT_GT(refused, 1000);
}

// The other half on a thread of its own, or held until the read is over (a pool with no thread free).
class OtherThread
{
public:
    // With busy set, work is stored and not started; otherwise each piece gets its own thread.
    explicit OtherThread(bool busy) : busy_(busy) {}
    // Destroying a std::thread that is still joinable ends the program, so this also covers a test
    // that leaves early through a failed ASSERT.
    ~OtherThread() { finish(); }
    // Runs the stored work on the calling thread, then waits for the started threads. Both lists
    // are emptied, so a second call, such as the destructor's, does nothing.
    void finish()
    {
        for (auto& work : held_)
            work();
        held_.clear();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
    }
    // The returned function keeps a pointer to this object, which therefore has to outlive every
    // use of it.
    JsonHalves::Alongside alongside()
    {
        return [this](std::function<void()> work) {
            if (busy_)
                held_.push_back(std::move(work));
            else
                threads_.emplace_back(std::move(work));
        };
    }

private:
    bool busy_;
    std::vector<std::function<void()>> held_;
    std::vector<std::thread> threads_;
};

// Reads the text with JsonHalves and gives the result in the form of outcome(), ready to compare
// with the one-piece read. With busy set, parse() has to return without waiting for the other
// half, since that work is not run until finish(). The text has to stay alive until then, because
// only a view of it is passed on.
QByteArray inHalves(const QByteArray& text, bool busy)
{
    OtherThread other(busy);
    const std::optional<Json> read = JsonHalves::parse(QByteArrayView(text), other.alongside());
    other.finish();
    return outcome(read);
}

// Rows in a list `depth` lists deep, each row `rowDepth` containers deep.
QByteArray nestedRows(int depth, int rowDepth, int rows)
{
    // The map added after the loop counts as one of the row's containers, which is why the loop
    // starts at 1. With depth 2, rowDepth 3 and two rows the text is [[{"a":[[1]]},{"a":[[1]]}]],
    // nested 2 + 3 = 5 deep.
    QByteArray row = "1";
    for (int i = 1; i < rowDepth; ++i)
        row = "[" + row + "]";
    row = "{\"a\":" + row + "}";
    QByteArray t = QByteArray(depth, '[');
    for (int n = 0; n < rows; ++n)
        t += (n ? "," : "") + row;
    return t + QByteArray(depth, ']');
}

TEST(JsonRead, ALongTextReadInHalvesReadsAsInOne)
{
    // The ",{" in this string looks like the border between two rows but is ordinary text, with
    // 600,000 letters between it and the quote on either side.
    const QByteArray middleText = "{\"x\":\"" + QByteArray(600'000, 'a') + ",{" + QByteArray(600'000, 'b') + "\"}";
    // The two nestedRows() cases reach exactly kMaxDepth (-3 + 3) and one level more (-3 + 4). The
    // cut text loses its last 10 bytes, the closing quote of TotalNumber up to the final brace,
    // and so ends inside a key.
    const Case cases[] = {
        {"rows", longAnswer(20'000)},
        {"the middle inside a text", "[" + middleText + "," + middleText + "]"},
        {"rows with lists of maps",
         [] {
             // The SUB lists put a ",{" inside each row too, so these bytes do not by themselves
             // mark where a row of the outer list begins.
             QByteArray t = "[";
             for (int n = 0; n < 40'000; ++n)
                 t += QByteArray(n ? "," : "") + R"({"n":)" + QByteArray::number(n) + R"(,"SUB":[{"a":1},{"b":"x"}]})";
             return t + "]";
         }()},
        {"rows at the depth limit", nestedRows(Json::kMaxDepth - 3, 3, 200'000)},
        {"rows past the depth limit", nestedRows(Json::kMaxDepth - 3, 4, 150'000)},
        {"rows cut short", longAnswer(20'000).chopped(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fails if kFromBytes is raised beyond a case's size, so that the case gets lengthened
        // along with it.
        ASSERT_GE(c.text.size(), JsonHalves::kFromBytes);
        // The one-piece read is the reference for both runs below, refusals included.
        const QByteArray whole = outcome(Json::parse(QByteArrayView(c.text)));
        EXPECT_EQ(inHalves(c.text, false), whole);
        EXPECT_EQ(inHalves(c.text, true), whole) << "read alone when the other thread is busy";
    }

    // The rows were read by two readers: the last row's keys are not the first row's strings.
    const QByteArray text = longAnswer(20'000);
    OtherThread other(false);
    const std::optional<Json> read = JsonHalves::parse(QByteArrayView(text), other.alongside());
    other.finish();
    ASSERT_TRUE(read.has_value());
    const JsonList rows =
        read->mapValue().value(u"data"_s).mapValue().value(u"PageData"_s).mapValue().value(u"DataArr"_s).listValue();
    ASSERT_EQ(rows.size(), 20'000);
    EXPECT_TRUE(rows.at(0).mapValue().keys().at(0).isSharedWith(rows.at(100).mapValue().keys().at(0)));
    // This is the proof that two readers were at work. Rows 0 and 100 share their key string, and
    // had one reader taken the whole text, the last row would be expected to share it too.
    EXPECT_FALSE(rows.at(0).mapValue().keys().at(0).isSharedWith(rows.at(19'999).mapValue().keys().at(0)));
}

// A spoiled byte near the middle, where the halves meet, reads as the whole reader reads it.
TEST(JsonRead, ATextSpoiledWhereTheHalvesMeetReadsAsInOne)
{
    const QByteArray clean = longAnswer(20'000);
    const QByteArray spoilers("{}[]\",:\\0.e -n\x80\xff");
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        QByteArray text = clean;
        // In this answer ",{" stands only between rows, so this is the first row border at or
        // after the middle byte.
        const qsizetype middle = text.indexOf(",{", text.size() / 2);
        // Between 100 bytes before the border and 99 after it, which covers the end of one row and
        // the start of the next.
        const qsizetype at = middle - 100 + qsizetype(random() % 200);
        // Overwrites one byte without changing the length, so the middle stays where it was.
        text[at] = spoilers.at(qsizetype(random() % quint32(spoilers.size())));
        // Shows 40 bytes of the text, starting 20 before the spoiled one.
        SCOPED_TRACE(text.mid(at - 20, 40).constData());
        EXPECT_EQ(inHalves(text, false), outcome(Json::parse(QByteArrayView(text))));
    }
}

} // namespace
