/*
 * Tests reading, writing, comparing and copying of Json trees. Most tests parse a short text and
 * then check single values or the encoded result, which shows number kinds and key order at once.
 * JsonMap and JsonList act as handles to shared contents, so several tests change a tree through a
 * copy of the handle and look at the tree itself. The depth tests run on a small stack, where one
 * call per level would overflow; they carry their results out in local variables and check them
 * after the stack is left.
 */
#include "core/model/json.h"

#include "core/model/deep_json.h"
#include "core/model/j.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(JsonParse, KeepsIntegerRealAndKeyOrder)
{
    // The keys are deliberately out of alphabetical order, and 1 beside 1.0 shows that the decimal
    // point alone makes a number real.
    const auto v = Json::parse(QByteArrayView(R"({"b":1,"a":1.0,"c":[true,null,"x"]})"));
    ASSERT_TRUE(v);
    const JsonMap m = v->mapValue();
    EXPECT_EQ(m.keys(), (QStringList{"b", "a", "c"}));
    EXPECT_TRUE(m.value("b").isInt());
    EXPECT_TRUE(m.value("a").isReal());
    EXPECT_EQ(v->encode(), QByteArray(R"({"b":1,"a":1.0,"c":[true,null,"x"]})"));
}

TEST(JsonParse, RefusesWhatIsNotOneJsonValue)
{
    // The text {"a":1} x starts with a complete value, so a reader that stopped after the first
    // value would wrongly accept it.
    for (const char* text : {"", "{", "[1,]", "{\"a\":1} x", "nope", "{'a':1}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Json::parse(QByteArrayView(text)));
    }
}

TEST(JsonParse, LargeUnsignedBecomesRealAndTextIsUtf8)
{
    // 18446744073709551615 is 2^64 - 1, about twice the largest signed 64-bit integer, so it
    // cannot be held as an int.
    const auto v = Json::parse(QByteArrayView("[18446744073709551615, \"\xe4\xbc\x9a\xe5\x91\x98\"]"));
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->listValue().at(0).isReal());
    EXPECT_EQ(v->listValue().at(1).stringValue(), QString::fromUtf8("会员"));
}

TEST(JsonParse, DuplicateKeyKeepsFirstPlaceAndLastValue)
{
    const auto v = Json::parse(QByteArrayView(R"({"a":1,"b":2,"a":3})"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->encode(), QByteArray(R"({"a":3,"b":2})"));
}

// A long answer's rows hold one string per key and per short repeated text, yet each row stays its
// own: a change to one row leaves the others as they came, and nested maps keep their place.
TEST(JsonParse, RowsShareTheirKeysAndShortTextsYetChangeAlone)
{
    const QByteArray text = R"([{"ID":"1","NAME":"收银员","A":1,"B":2,"C":3,"SUB":{"X":[1,{"Y":"收银员"}],"Z":null}},)"
                            R"({"ID":"2","NAME":"收银员","A":1,"B":2,"C":3,"SUB":{"X":[],"Z":true}}])";
    const auto v = Json::parse(QByteArrayView(text));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->encode(), text) << "every map in its place, its keys in their order";
    // A handle to the row inside the tree, not a copy of it: the insert below changes the parsed
    // row itself.
    JsonMap first = v->listValue().at(0).mapValue();
    const JsonMap second = v->listValue().at(1).mapValue();
    // isSharedWith() is true only if both QStrings use the same buffer; equal text in separate
    // buffers would not pass.
    EXPECT_TRUE(first.keys().at(1).isSharedWith(second.keys().at(1)));
    EXPECT_TRUE(first.value(u"NAME"_s).stringValue().isSharedWith(second.value(u"NAME"_s).stringValue()));

    first.insert(u"NAME"_s, u"店长"_s);
    QString name = first.value(u"ID"_s).stringValue();
    // QString copies its buffer on the first write, so this changes the local name only. The
    // stored ID must still read 1 afterwards.
    name[0] = u'9';
    EXPECT_EQ(second.value(u"NAME"_s).stringValue(), u"收银员"_s);
    EXPECT_EQ(second.value(u"ID"_s).stringValue(), u"2"_s);
    EXPECT_EQ(first.value(u"ID"_s).stringValue(), u"1"_s);
    EXPECT_EQ(J::str(first.value(u"SUB"_s).mapValue().value(u"X"_s).listValue().at(1).mapValue().value(u"Y"_s)),
              u"收银员"_s);
}

TEST(JsonEncode, EscapesAndRealForms)
{
    JsonMap m{{"s", "a\"b\\c\n\x01"},  {"r", 12.0}, {"e", 1e-7}, {"big", 1e21}, {"nan", std::nan("")},
              {"d", Decimal(1250, 2)}, {"zh", "中"}};
    EXPECT_EQ(Json(m).encode(),
              QByteArray(R"({"s":"a\"b\\c\n\u0001","r":12.0,"e":1e-7,"big":1e+21,"nan":null,"d":12.5,"zh":"中"})"));
}

TEST(JsonMapTest, CopiesShareAndDeepCopyDoesNot)
{
    JsonMap a{{"x", 1}};
    // Copying a JsonMap copies the handle, unlike Qt's own containers, which separate on the first
    // write. The insert through b is therefore seen through a.
    JsonMap b = a;
    b.insert("y", 2);
    EXPECT_TRUE(a.contains("y"));
    EXPECT_TRUE(a.isSameObject(b));

    JsonMap nested{{"inner", JsonMap{{"k", 1}}}};
    JsonMap deep = nested.deepCopy();
    // mapValue() gives a handle to the inner map, so this changes deep's own tree. The original
    // keeps its 1 only if deepCopy() copied the nested map too and not just the outer one.
    deep.value("inner").mapValue().insert("k", 2);
    EXPECT_EQ(nested.value("inner").mapValue().value("k").intValue(), 1);
}

TEST(JsonMapTest, ReplaceKeepsPositionRemoveAndLargeMapLookup)
{
    JsonMap m;
    for (int i = 0; i < 100; ++i)
        m.insert(QString("k%1").arg(i), i);
    // Replacing an existing key leaves it at index 5 and does not add to the size.
    m.insert("k5", "five");
    EXPECT_EQ(m.keys().at(5), "k5");
    EXPECT_EQ(m.value("k5").stringValue(), "five");
    EXPECT_TRUE(m.remove("k0"));
    EXPECT_FALSE(m.remove("k0"));
    // Removing k0 moved each later key one place down, k99 from 99 to 98; a lookup that relied on
    // old positions would miss it.
    EXPECT_EQ(m.value("k99").intValue(), 99);
    EXPECT_EQ(m.keys().first(), "k1");
    // The key is missing, so operator[] creates it. The size is back at 100: one key removed, one
    // added.
    m["k200"] = 7;
    EXPECT_EQ(m.value("k200").intValue(), 7);
    EXPECT_EQ(m.size(), 100);
}

TEST(JsonEquality, KindsMatter)
{
    EXPECT_FALSE(Json(1) == Json(1.0));
    EXPECT_TRUE(Json(JsonList{1, "a"}) == Json(JsonList{1, "a"}));
    // Key order is part of a map's value here, so the same members in another order are not equal.
    EXPECT_FALSE(Json(JsonMap{{"a", 1}, {"b", 2}}) == Json(JsonMap{{"b", 2}, {"a", 1}}));
}

TEST(JsonDepth, TextsNestedBeyondTheLimitAreRefusedAtEveryEntryPoint)
{
    const int limit = Json::kMaxDepth;
    for (const QByteArray& text : {DeepJson::lists(limit), DeepJson::maps(limit)}) {
        SCOPED_TRACE(text.left(12).constData());
        EXPECT_TRUE(Json::parse(QByteArrayView(text)));
    }
    // The map around lists(limit) is a level of its own, which makes that text limit + 1 deep
    // although the lists alone would be accepted.
    const struct
    {
        const char* name;
        QByteArray text;
    } refused[] = {
        {"lists one past", DeepJson::lists(limit + 1)},
        {"maps one past", DeepJson::maps(limit + 1)},
        {"lists inside a map", "{\"a\":" + DeepJson::lists(limit) + "}"},
        {"lists at the crash depth", DeepJson::lists(DeepJson::kCrashDepth)},
        {"maps at the crash depth", DeepJson::maps(DeepJson::kCrashDepth)},
    };
    for (const auto& r : refused) {
        // All three start as true, the wrong answer, so a result that is never set makes the test
        // fail.
        SCOPED_TRACE(r.name);
        // On a small stack, where releasing such a tree level by level would crash.
        bool parsed = true, asMap = true, asMapList = true;
        DeepJson::onSmallStack([&] {
            parsed = Json::parse(QByteArrayView(r.text)).has_value();
            // J::map() and J::mapList() are given the JSON as a text value and have to parse it
            // themselves. A refusal shows there as an empty result.
            const QString wrapped = u"{\"x\":"_s + QString::fromLatin1(r.text) + u'}';
            asMap = !J::map(Json(wrapped)).isEmpty();
            asMapList = !J::mapList(Json(u'[' + wrapped + u']')).isEmpty();
        });
        EXPECT_FALSE(parsed);
        EXPECT_FALSE(asMap);
        EXPECT_FALSE(asMapList);
    }
}

// Builds the tree from the outside in, keeping a pointer to the innermost container. Encoding it
// and then releasing it as the lambda ends must both manage without one call per level.
TEST(JsonDepth, TreesBuiltInCodeAreWrittenAndFreedWithoutDeepRecursion)
{
    constexpr int depth = 200'000;
    qsizetype written = 0;
    QByteArray head;
    DeepJson::onSmallStack([&] {
        Json root = JsonList();
        Json* innermost = &root;
        for (int i = 0; i < depth; ++i) {
            // Alternate the kinds so both containers free their children without recursion.
            Json child = i % 2 ? Json(JsonList()) : Json(JsonMap());
            if (innermost->isList()) {
                JsonList l = innermost->listValue();
                l.append(child);
                // The address is taken after the append and stays good because this list gets no
                // second item. The local handle may go, as the tree keeps the contents alive.
                innermost = &l[0];
            } else {
                JsonMap m = innermost->mapValue();
                m.insert(u"k"_s, child);
                innermost = m.find(u"k"_s);
            }
        }
        const QByteArray text = root.encode();
        written = text.size();
        head = text.left(12);
    });
    // Half the levels are maps ({"k":...}), the rest and the root lists ([...]).
    EXPECT_EQ(head, QByteArray(R"([{"k":[{"k":)"));
    // A map level costs 6 bytes, {"k": and }, and a list level 2. With 100,000 of each, plus 2 for
    // the root list, that makes 800,002.
    EXPECT_EQ(written, qsizetype(depth / 2) * (6 + 2) + 2);
}

namespace {

// The first item of each container down from v, to the last value that holds none.
Json* bottomOf(Json& v)
{
    // Walks in a loop, since recursion would overflow on the trees tested here. The result points
    // into v's tree and is valid only as long as that tree is; an empty container also ends the
    // walk.
    Json* at = &v;
    for (;;) {
        if (at->isList() && !at->listValue().isEmpty()) {
            JsonList l = at->listValue();
            at = &l[0];
        } else if (at->isMap() && !at->mapValue().isEmpty()) {
            at = at->mapValue().find(at->mapValue().keys().first());
        } else {
            return at;
        }
    }
}

// Lists and maps in turn, `depth` deep, with the leaf innermost; built by hand because the
// parser refuses such depths.
Json nestedTree(int depth, const Json& leaf)
{
    // Grows from the leaf outwards, a map first: depth 2 with leaf 1 gives [{"k":1}].
    Json root = leaf;
    for (int i = 0; i < depth; ++i)
        root = i % 2 ? Json(JsonList{root}) : Json(JsonMap{{u"k"_s, root}});
    return root;
}

} // namespace

TEST(JsonDepth, TreesBuiltInCodeAreCopiedAndComparedWithoutDeepRecursion)
{
    constexpr int depth = 100'000;
    // The trees differ at the leaf alone, so a comparison has to go all the way down to give the
    // right answer.
    const struct
    {
        const char* name;
        Json leaf;
        bool equal;
    } leaves[] = {
        {"the same leaf", 1, true},
        {"another value", 2, false},
        {"another kind", 1.0, false},
    };
    // Each flag starts as the opposite of what is expected, so none can pass unless the lambda
    // sets it.
    bool copyEqual = false, originalKept = false, editSeen = true;
    std::vector<bool> compared;
    DeepJson::onSmallStack([&] {
        const Json original = nestedTree(depth, 1);
        for (const auto& l : leaves)
            compared.push_back(original == nestedTree(depth, l.leaf));

        Json copy = original.deepCopy();
        copyEqual = copy == original;
        // The copy shares nothing: a change at its bottom leaves the original as it was.
        *bottomOf(copy) = 2;
        // The original is const and bottomOf() needs a changeable Json; this copy shares the
        // original's containers, so it reaches the same leaf.
        Json originalRoot = original;
        originalKept = bottomOf(originalRoot)->intValue() == 1;
        editSeen = copy == original;
    });
    // Has to stop the test on a mismatch, as the loop below uses the same index for both arrays.
    ASSERT_EQ(compared.size(), std::size(leaves));
    for (size_t i = 0; i < std::size(leaves); ++i)
        EXPECT_EQ(compared[i], leaves[i].equal) << leaves[i].name;
    EXPECT_TRUE(copyEqual);
    EXPECT_TRUE(originalKept);
    EXPECT_FALSE(editSeen);
}

TEST(JsonParse, OneBadCharacterInATextCostsOnlyItself)
{
    const QString bad = QString(QChar(0xFFFD));
    // The number of U+FFFD marks depends on where a sequence goes wrong. E4 BC is a good start cut
    // short and gives one mark; in ED A0 80 the second byte may not follow the first, so each of
    // the three bytes gives its own.
    const struct
    {
        const char* name;
        QByteArray text; // inside the quotes of one JSON text
        QString decoded;
    } cases[] = {
        {"stray continuation byte",
         "a\x80"
         "b",
         u"a"_s + bad + u"b"_s},
        {"invalid lead byte", "\xff", bad},
        {"sequence cut short",
         "\xe4\xbc"
         "x",
         bad + u"x"_s},
        {"sequence cut short at the end", "x\xe4\xbc", u"x"_s + bad},
        {"overlong slash", "\xc0\xaf", bad + bad},
        {"encoded surrogate", "\xed\xa0\x80", bad + bad + bad},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", bad + bad + bad + bad},
        {"four bytes kept", "\xf0\x9f\x98\x80", u"😀"_s},
        {"lone high surrogate", "\\ud800", bad},
        {"lone high then a letter", "\\uD800x", bad + u"x"_s},
        {"lone low surrogate", "a\\udc00", u"a"_s + bad},
        {"two high surrogates", "\\ud800\\ud800", bad + bad},
        {"high then another escape", "\\ud800\\u0041", bad + u"A"_s},
        {"pair kept", "\\ud83d\\ude00", u"😀"_s},
        {"escapes kept", "\\\"\\\\\\n", u"\"\\\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = Json::parse(QByteArrayView("[\"" + c.text + "\",1]"));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->listValue().at(0).stringValue(), c.decoded);
        // The 1 after the text shows that reading went on at the right place.
        EXPECT_EQ(v->listValue().at(1).intValue(), 1);
    }

    // One bad member name keeps the rest of the list.
    const auto rows = J::mapList(Json(
        QString::fromUtf8(QByteArray(R"([{"NAME":"a"},{"NA)") + "\xff" + QByteArray(R"(ME":"b"},{"NAME":"c"}])"))));
    ASSERT_EQ(rows.size(), 3);
    // The bad byte sits in the key, so only this row has no NAME; the rows on either side keep
    // theirs.
    EXPECT_EQ(rows[1].keys(), QStringList{u"NA"_s + bad + u"ME"_s});
    EXPECT_EQ(rows[2].value(u"NAME"_s).stringValue(), u"c"_s);
}

TEST(JsonParse, NumbersBeyondADoubleStayTheirText)
{
    const QByteArray longInteger = "1" + QByteArray(400, '0');
    // Numbers too large for a double are kept as text, letter case and sign included. Those too
    // small, like 1e-400, become 0.0, and 0.0e999 is simply zero despite its exponent.
    const struct
    {
        QByteArray text;
        Json value;
    } cases[] = {
        {"1e400", Json(u"1e400"_s)},
        {"-1e400", Json(u"-1e400"_s)},
        {"1.5E+309", Json(u"1.5E+309"_s)},
        {longInteger, Json(QString::fromLatin1(longInteger))},
        {"-0.0001e99999", Json(u"-0.0001e99999"_s)},
        {"1.7976931348623157e308", Json(1.7976931348623157e308)},
        {"1e-400", Json(0.0)},
        {"0.0e999", Json(0.0)},
        {"12", Json(12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.constData());
        const auto v = Json::parse(QByteArrayView("[" + c.text + "]"));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->listValue().at(0), c.value);
    }

    // Every other number keeps its place and value.
    const auto mixed = Json::parse(QByteArrayView(R"({"a":1e400,"b":2,"c":[-1e999,0.5,"1e400",7]})"));
    ASSERT_TRUE(mixed);
    // Once read, the number 1e400 and the text "1e400" are written alike, with quotes.
    EXPECT_EQ(mixed->encode(), QByteArray(R"({"a":"1e400","b":2,"c":["-1e999",0.5,"1e400",7]})"));

    // What was not JSON stays refused.
    for (const char* text : {"[01e400]", "[1e400", "{1e400:1}", "[+1e400]", "[1e400]x", "[.1e400]", "\xff[1]",
                             "[1]\xff", "[\"a\"\xff]", "[1e400e5]"}) {
        // Keeping large numbers as text must not hide a syntax error: [1e400e5] begins with such a
        // number but has a second exponent.
        SCOPED_TRACE(text);
        EXPECT_FALSE(Json::parse(QByteArrayView(text)));
    }
}

TEST(JsonEncode, IndentedAndWholeRealForms)
{
    const Json sample(JsonMap{{"a", 12.0}, {"b", JsonList{1e15, -0.0, 2.5}}, {"c", JsonMap{}}, {"d", JsonList{}}});
    EXPECT_EQ(sample.encode(), QByteArray(R"({"a":12.0,"b":[1000000000000000.0,-0.0,2.5],"c":{},"d":[]})"));
    // With the second setting on, 12.0 is written as 12 and -0.0 as 0, yet 1e15 keeps its ".0".
    EXPECT_EQ(sample.encode(JsonFormat{0, true}),
              QByteArray(R"({"a":12,"b":[1000000000000000.0,0,2.5],"c":{},"d":[]})"));
    // The first setting is the number of spaces per level; empty containers stay on one line.
    EXPECT_EQ(sample.encode(JsonFormat{3, false}),
              QByteArray("{\n   \"a\" : 12.0,\n   \"b\" : [\n      1000000000000000.0,\n      -0.0,\n      2.5\n   ],\n"
                         "   \"c\" : {},\n   \"d\" : []\n}"));
}
