#include "core/platform/data_module.h"
#include "core/platform/qr_encoder.h"

#include <gtest/gtest.h>

namespace {

// Widths from the QR code's byte capacities: M holds 14 bytes in version 1, 26 in 2, 2,331 in 40;
// H 7 in version 1, 14 in 2, 98 in 9, 119 in 10. A side is 17 + 4 × the version.
struct QrCase
{
    const char* name;
    QByteArray data;
    QrEncoder::Correction correction;
    int width; // 0: no code holds it
};

void PrintTo(const QrCase& c, std::ostream* out)
{
    *out << c.name;
}

QByteArray repeated(char c, int n)
{
    return QByteArray(n, c);
}

class QrEncoderModule : public ::testing::TestWithParam<QrCase>
{
protected:
    static QrEncodeEntry module()
    {
        static const QrEncodeEntry entry = [] {
            QString error;
            const auto found = reinterpret_cast<QrEncodeEntry>(
                DataModule::load(QStringLiteral(TESSARO_QR_ENCODER_MODULE), kQrEncoderEntry, &error));
            EXPECT_NE(found, nullptr) << error.toStdString();
            return found;
        }();
        return entry;
    }
};

} // namespace

// The program's library has no encoder of its own and loads the module: the module must load on
// its own and give the modules the encoder linked into this library gives.
TEST_P(QrEncoderModule, TheModuleGivesTheCodeTheLinkedEncoderGives)
{
    const QrCase& c = GetParam();
    const std::optional<QrModules> linked = QrEncoder::encode(c.data, c.correction);
    ASSERT_EQ(linked.has_value(), c.width > 0);
    const QrEncodeEntry encode = module();
    ASSERT_NE(encode, nullptr);
    std::vector<unsigned char> dark(kQrMostModules, 2);
    const int width = encode(c.data.constData(), int(c.data.size()), c.correction == QrEncoder::Correction::h ? 1 : 0,
                             dark.data(), kQrMostModules);
    EXPECT_EQ(width, c.width);
    if (!linked)
        return;
    EXPECT_EQ(linked->width, c.width);
    ASSERT_EQ(linked->dark.size(), size_t(c.width) * size_t(c.width));
    dark.resize(linked->dark.size());
    EXPECT_EQ(std::vector<quint8>(dark.begin(), dark.end()), linked->dark);
    // Every module is a 1 or a 0 and both are there (finder patterns are dark, the separators light).
    EXPECT_TRUE(std::all_of(dark.begin(), dark.end(), [](unsigned char m) { return m <= 1; }));
    EXPECT_EQ(dark.front(), 1);
    EXPECT_EQ(dark[size_t(7)], 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, QrEncoderModule,
                         ::testing::Values(QrCase{"Short", "VIP10086", QrEncoder::Correction::m, 21},
                                           QrCase{"ShortAtH", "VIP10086", QrEncoder::Correction::h, 25},
                                           QrCase{"Chinese", QStringLiteral("会员卡 10086 张三").toUtf8(),
                                                  QrEncoder::Correction::m, 25},
                                           QrCase{"LongerAtH", repeated('7', 100), QrEncoder::Correction::h, 57},
                                           QrCase{"Largest", repeated('x', 2331), QrEncoder::Correction::m, 177},
                                           QrCase{"TooLong", repeated('x', 2332), QrEncoder::Correction::m, 0},
                                           QrCase{"Empty", QByteArray(), QrEncoder::Correction::m, 0}),
                         [](const ::testing::TestParamInfo<QrCase>& info) { return std::string(info.param.name); });

TEST(QrEncoderModuleEntry, ACodeLargerThanTheBufferIsRefusedUnwritten)
{
    QString error;
    const auto encode = reinterpret_cast<QrEncodeEntry>(
        DataModule::load(QStringLiteral(TESSARO_QR_ENCODER_MODULE), kQrEncoderEntry, &error));
    ASSERT_NE(encode, nullptr) << error.toStdString();
    std::vector<unsigned char> dark(21 * 21 - 1, 2);
    EXPECT_EQ(encode("VIP10086", 8, 0, dark.data(), int(dark.size())), 0);
    EXPECT_TRUE(std::all_of(dark.begin(), dark.end(), [](unsigned char m) { return m == 2; }));
}

TEST(DataModuleLoad, AMissingModuleOrEntryIsNoneWithItsReason)
{
    QString error;
    EXPECT_EQ(DataModule::load(QStringLiteral("/nonexistent/qr_encoder"), kQrEncoderEntry, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_EQ(DataModule::load(QStringLiteral(TESSARO_QR_ENCODER_MODULE), "noSuchEntry", &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("noSuchEntry"))) << error.toStdString();
}
