/*
 * Checks the goods form controller and the photo controller without any page. The form tests set
 * the public text fields, or fill them from a record, and then read the save payload or the
 * validation text. The photo tests replace the controller's static upload and load hooks with
 * recorders, edit a set of stored photos, call uploadAfterSave() and compare what was sent under
 * which name. Since the hooks are static, the fixture puts the earlier ones back after each test.
 */
#include "features/goods/goods_form.h"
#include "features/goods/goods_images.h"

#include "core/platform/server_image.h"
#include "support/language_scope.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The wire form of a value as the business client writes it: whole reals as integers.
QString wire(const Json& v)
{
    if (v.isBool())
        return v.boolValue() ? u"1"_s : u"0"_s;
    if (v.isInt())
        return QString::number(v.intValue());
    if (v.type() == Json::Type::Real)
        return QString::number(v.realValue(), 'g', 15);
    return v.stringValue();
}

} // namespace

TEST(GoodsFormController, ThePayloadCarriesItsThirtySevenKeysInTheServersOrder)
{
    GoodsFormController f;
    f.code = u" 6901 "_s;
    f.name = u"可乐"_s;
    f.price = u"12.50"_s;
    f.purPrice = u"3.125"_s;
    f.stockNumber = u"007"_s;
    f.saleQty = u""_s;
    f.minStock = u"2"_s;
    // The arguments are the goods mode, the record id, the photo count and the shop. The id is
    // empty here, as for an item not stored yet.
    const JsonMap p = f.saveParams(Json(qint64(1)), u""_s, 2, u"900101"_s);
    const QStringList keys = {u"Id"_s,
                              u"Code"_s,
                              u"Name"_s,
                              u"Unitid"_s,
                              u"Typeid"_s,
                              u"Barcode"_s,
                              u"Status"_s,
                              u"Price"_s,
                              u"Vipprice"_s,
                              u"Purprice"_s,
                              u"Integral"_s,
                              u"Iscalcortime"_s,
                              u"Remark"_s,
                              u"Isgift"_s,
                              u"Giftintegral"_s,
                              u"Pricetype"_s,
                              u"Minstocknumber"_s,
                              u"Maxstocknumber"_s,
                              u"Isstocktips"_s,
                              u"stocknumber"_s,
                              u"shopID"_s,
                              u"Invalidday"_s,
                              u"GoodsMode"_s,
                              u"Field1"_s,
                              u"Field2"_s,
                              u"Field3"_s,
                              u"Field4"_s,
                              u"Field5"_s,
                              u"Specs"_s,
                              u"OrderNo"_s,
                              u"IsReturnVisit"_s,
                              u"ReturnVisitDay"_s,
                              u"ImageCount"_s,
                              u"IsMall"_s,
                              u"ServiceMinute"_s,
                              u"IsNoDiscount"_s,
                              u"SaleQty"_s};
    // Order and letter case both count: stocknumber and shopID start in lower case among
    // capitalised keys.
    ASSERT_EQ(p.keys(), keys);
    // The code goes out untrimmed and doubles as the barcode, and the price doubles as the member
    // price. Number texts are parsed, so 007 is sent as 7, and an empty sale quantity or an
    // untouched upper bound as 0.
    const struct
    {
        const char* key;
        QString value;
    } values[] = {
        {"Code", u" 6901 "_s},    {"Barcode", u" 6901 "_s},   {"Status", u"true"_s},      {"Price", u"12.5"_s},
        {"Vipprice", u"12.5"_s},  {"Purprice", u"3.125"_s},   {"Iscalcortime", u"1"_s},   {"Isgift", u"false"_s},
        {"Giftintegral", u"0"_s}, {"Minstocknumber", u"2"_s}, {"Maxstocknumber", u"0"_s}, {"stocknumber", u"7"_s},
        {"shopID", u"900101"_s},  {"GoodsMode", u"1"_s},      {"Field3", u""_s},          {"OrderNo", u"0"_s},
        {"ImageCount", u"2"_s},   {"ServiceMinute", u"0"_s},  {"SaleQty", u"0"_s},        {"Isstocktips", u"false"_s},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.key);
        EXPECT_EQ(wire(p.value(QString::fromLatin1(v.key))), v.value);
    }
    EXPECT_TRUE(p.value(u"Iscalcortime"_s).isBool()) << "a truth value, unlike the six switch texts";
}

TEST(GoodsFormController, WithoutAShopNeitherStockNorShopIsSent)
{
    GoodsFormController f;
    f.stockNumber = u"5"_s;
    const JsonMap p = f.saveParams(Json(), u"G1"_s, 0);
    EXPECT_FALSE(p.contains(u"stocknumber"_s));
    EXPECT_FALSE(p.contains(u"shopID"_s));
    // The 37 keys less stocknumber and shopID. GoodsMode is still among the 35, with a null value.
    EXPECT_EQ(p.size(), 35);
    EXPECT_TRUE(p.value(u"GoodsMode"_s).isNull()) << "a record without a mode sends none";
}

TEST(GoodsFormController, ValidateReportsOnlyTheFirstMissingField)
{
    // The code is checked before the name, and text made only of spaces counts as blank. Trimming
    // serves this check alone: a code with spaces around it passes and keeps them in the payload.
    const struct
    {
        const char* name;
        QString code, nameText;
        std::optional<QString> failure;
    } cases[] = {
        {"both blank: only the code", u""_s, u""_s, u"商品编码不能为空"_s},
        {"a code of spaces", u"   "_s, u"可乐"_s, u"商品编码不能为空"_s},
        {"then the name", u"6901"_s, u" "_s, u"商品名称不能为空"_s},
        {"spaces around a code pass", u" 6901 "_s, u"可乐"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsFormController f;
        f.code = c.code;
        f.name = c.nameText;
        EXPECT_EQ(f.validate(u"商品"_s), c.failure);
    }
}

TEST(GoodsFormController, NumbersNoFieldCouldTakeAreNotSaved)
{
    // Code and name are always filled in, so a failure can come only from the numbers. Its text
    // starts with the field's label. Prices may have a fraction but no sign or exponent; stock
    // must be whole and at most 9 digits, which rules out the 19 digits of the 64-bit maximum.
    // Empty fields pass.
    const struct
    {
        const char* name;
        QString price, purPrice, stock;
        std::optional<QString> failure;
    } cases[] = {
        {"plain numbers pass", u"12.50"_s, u"8"_s, u"60"_s, std::nullopt},
        {"empty numbers pass", u""_s, u""_s, u""_s, std::nullopt},
        {"a price read as 1e+308", u"1e+308"_s, u"8"_s, u"60"_s, u"售价：只能输入数字和小数点"_s},
        {"a negative purchase price", u"12"_s, u"-1.5"_s, u"60"_s, u"进货价：不能输入负数"_s},
        {"a 64-bit stock", u"12"_s, u"8"_s, u"9223372036854775807"_s, u"库存：最多输入9位数字"_s},
        {"a stock with a fraction", u"12"_s, u"8"_s, u"0.005"_s, u"库存：请输入整数"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsFormController f;
        f.code = u"6901"_s;
        f.name = u"可乐"_s;
        f.price = c.price;
        f.purPrice = c.purPrice;
        f.stockNumber = c.stock;
        EXPECT_EQ(f.validate(u"商品"_s), c.failure);
    }
}

TEST(GoodsFormController, TheValidationTextFollowsTheNounAndLanguage)
{
    // key is the Chinese text that validate() returns, and goodsValidationText() turns it into the
    // current language when it is shown. The noun picks between product and service wording, so it
    // must be the one given to validate().
    const struct
    {
        S::Kind kind;
        QString noun, key, text;
    } cases[] = {
        {S::Kind::Zh, u"商品"_s, u"商品编码不能为空"_s, u"商品编码不能为空"_s},
        {S::Kind::ZhHant, u"服务"_s, u"服务名称不能为空"_s, u"服務名稱不能為空"_s},
        {S::Kind::En, u"商品"_s, u"商品编码不能为空"_s, u"The product code is required."_s},
        {S::Kind::En, u"服务"_s, u"服务名称不能为空"_s, u"The service name is required."_s},
    };
    for (const auto& c : cases) {
        LanguageScope language(c.kind);
        EXPECT_EQ(goodsValidationText(c.key, c.noun), c.text);
    }
}

TEST(GoodsFormController, TheEditFormReadsTheRecord)
{
    const GoodsModel goods(JsonMap{{u"CODE"_s, qint64(6901)},
                                   {u"NAME"_s, u"可乐"_s},
                                   {u"PRICE"_s, 12.5},
                                   {u"PURPRICE"_s, qint64(3)},
                                   {u"SALEQTY"_s, 2.5},
                                   {u"MINSTOCKNUMBER"_s, qint64(4)},
                                   {u"ISSTOCKTIPS"_s, true},
                                   {u"STATUS"_s, false}});
    // Prices get two decimals, so a whole 3 reads 3.00, while the sale quantity keeps its own
    // digits. Missing bounds and order number become 0, but a missing sale quantity stays empty.
    const GoodsFormController f = GoodsFormController::fromRecord(goods);
    EXPECT_EQ(f.code, u"6901"_s);
    EXPECT_EQ(f.price, u"12.50"_s);
    EXPECT_EQ(f.purPrice, u"3.00"_s);
    EXPECT_EQ(f.saleQty, u"2.5"_s) << "a real figure is not truncated";
    EXPECT_EQ(f.minStock, u"4"_s);
    EXPECT_EQ(f.maxStock, u"0"_s);
    EXPECT_EQ(f.orderNo, u"0"_s);
    EXPECT_TRUE(f.isStockTips);
    EXPECT_FALSE(f.status);
    EXPECT_EQ(GoodsFormController::fromRecord(GoodsModel(JsonMap())).saleQty, u""_s) << "no figure, no text";
}

// ---- photos ----

namespace {

// One recorded upload. The hook receives bytes, folder and name in that order, so the recorder has
// to rearrange them.
struct Uploaded
{
    QString folder, name;
    QByteArray bytes;
};

class GoodsImagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GoodsImagesController::uploader = [this](QByteArray b, QString f, QString n) { uploads.push_back({f, n, b}); };
        // Stands in for the network: it notes each address asked for, returns nothing for a photo
        // listed in failing, and otherwise answers at once.
        GoodsImagesController::netLoader = [this](QString url) -> QCoro::Task<std::optional<QByteArray>> {
            loads << url;
            for (const QString& missing : failing)
                if (url.contains(missing + u".png"_s))
                    co_return std::nullopt;
            // The content is the file's own name without its extension, so 1001D1.png yields the
            // bytes 1001D1. An upload then shows which stored photo it was made from.
            co_return url.section(u'/', -1).section(u'.', 0, 0).toUtf8();
        };
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so leaving them in place would let later code call into
        // a destroyed object.
        GoodsImagesController::uploader = saveUploader;
        GoodsImagesController::netLoader = saveLoader;
    }
    // Writes each upload as target=content: 1001D0=1001D1 means that the photo stored second now
    // goes out as the first.
    QStringList names() const
    {
        QStringList out;
        for (const Uploaded& u : uploads)
            out << u.name + u"="_s + QString::fromUtf8(u.bytes);
        return out;
    }

    // Member initialisers run before SetUp(), so these hold the hooks from before the fixture
    // replaced them.
    GoodsImagesController::Uploader saveUploader = GoodsImagesController::uploader;
    GoodsImagesController::NetLoader saveLoader = GoodsImagesController::netLoader;
    std::vector<Uploaded> uploads;
    QStringList loads;
    QStringList failing;
};

// A record tells only how many sub-photos it has; their names follow from the id and the position,
// so a count of 3 gives 1001D0, 1001D1 and 1001D2.
GoodsModel stored(int count)
{
    return GoodsModel(JsonMap{{u"ID"_s, u"1001"_s}, {u"IMAGECOUNT"_s, qint64(count)}});
}

} // namespace

TEST_F(GoodsImagesTest, EditsReorderAndRenameTheSubPhotosOnSave)
{
    // Names belong to positions, so any real change sends the whole remaining set again. Moving 0
    // to 2 turns D0, D1, D2 into D1, D2, D0; removing the middle one leaves D0, D2, and D2 goes
    // out as D1. A new main photo is sent alone under the bare id.
    const struct
    {
        const char* name;
        std::function<void(GoodsImagesController&)> edit;
        QStringList uploaded;
    } cases[] = {
        {"unchanged: nothing at all", [](GoodsImagesController&) {}, {}},
        {"a new main photo only", [](GoodsImagesController& c) { c.setMain("M"); }, {u"1001=M"_s}},
        {"the first of three onto the third",
         [](GoodsImagesController& c) { c.moveSub(0, 2); },
         {u"1001D0=1001D1"_s, u"1001D1=1001D2"_s, u"1001D2=1001D0"_s}},
        {"a move onto itself changes nothing", [](GoodsImagesController& c) { c.moveSub(1, 1); }, {}},
        {"the middle one removed: the last moves up",
         [](GoodsImagesController& c) { c.removeSub(1); },
         {u"1001D0=1001D0"_s, u"1001D1=1001D2"_s}},
        {"one added after the stored ones",
         [](GoodsImagesController& c) { c.addSub("N"); },
         {u"1001D0=1001D0"_s, u"1001D1=1001D1"_s, u"1001D2=1001D2"_s, u"1001D3=N"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uploads.clear();
        std::unique_ptr<GoodsImagesController> images(GoodsImagesController::fromRecord(stored(3)));
        c.edit(*images);
        images->uploadAfterSave(u"1001"_s);
        // With nothing expected there is no count to wait for; the event turn below gives an
        // unwanted upload its chance to show up.
        if (!c.uploaded.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return int(uploads.size()) == c.uploaded.size(); }, 5000));
        }
        QCoreApplication::processEvents();
        QStringList got = names();
        QStringList want = c.uploaded;
        // Sorted on both sides, as the order in which uploads arrive is not part of the check.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
        for (const Uploaded& u : uploads)
            EXPECT_EQ(u.folder, u"goodsimage"_s);
    }
}

TEST_F(GoodsImagesTest, AStoredPhotoThatCannotBeReadKeepsEverySubPhotoAsItWas)
{
    failing = {u"1001D1"_s};
    std::unique_ptr<GoodsImagesController> images(GoodsImagesController::fromRecord(stored(3)));
    images->setMain("M");
    // Leaves D1 and D2, which would have to be sent as D0 and D1. D1 cannot be read, so neither is
    // sent, although D2 is still asked for.
    images->removeSub(0);
    images->uploadAfterSave(u"1001"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.size() == 2; }, 5000)) << "both remaining photos are read";
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), QStringList{u"1001=M"_s}) << "a hole would shift the set: only the main photo goes";
}

TEST_F(GoodsImagesTest, FivePhotosAtMostAndOutOfRangeEditsAreIgnored)
{
    GoodsImagesController images;
    for (int i = 0; i < 7; ++i)
        images.addSub(QByteArray::number(i));
    EXPECT_EQ(images.subs().size(), 5);
    GoodsImagesController fresh;
    // The two lambdas have different types, so each is wrapped in std::function to share one list.
    for (auto edit :
         {std::function<void()>([&] { fresh.removeSub(0); }), std::function<void()>([&] { fresh.moveSub(-1, 0); })})
        edit();
    EXPECT_FALSE(fresh.dirty()) << "nothing to remove or move: still clean";
    fresh.setMain("M");
    EXPECT_FALSE(fresh.dirty()) << "the main photo does not touch the sub-photos";

    // A stored record names its count; the server's word is cut to what the catalogue keeps.
    GoodsModel huge(JsonMap{{u"ID"_s, u"1001"_s}, {u"IMAGECOUNT"_s, qint64(1) << 31}});
    std::unique_ptr<GoodsImagesController> read(GoodsImagesController::fromRecord(huge));
    ASSERT_EQ(read->subs().size(), GoodsImagesController::kMaxSubs);
    // Positions start at 0, so the fifth and last photo kept is D4.
    EXPECT_EQ(read->subs().last()->storedName, std::optional<QString>(u"1001D4"_s));
}
