// The program's library links only what its first frame uses: each library a part of it brings
// on its own is a module of the data folder, loaded when that part is first used.

#if defined(TESSARO_APP_RUNTIME)

#include <QFile>
#include <QStringList>
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>

namespace {

// The DT_NEEDED names of a 64-bit ELF shared object, from its dynamic section.
QStringList neededOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < qsizetype(sizeof(Elf64_Ehdr)))
        return {};
    Elf64_Ehdr header;
    // Copied, not cast: the byte array promises neither the alignment nor the type of the header.
    std::memcpy(&header, bytes.constData(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    auto section = [&](int index) {
        // Stays all zero for an index outside the table or an entry past the end of the file; type
        // 0 is no dynamic section, so the loop below passes over it.
        Elf64_Shdr s{};
        // With e_shoff 1000 and entries of 64 bytes, index 3 starts at 1192.
        const qsizetype at = qsizetype(header.e_shoff) + qsizetype(index) * header.e_shentsize;
        if (index >= 0 && index < header.e_shnum && at + qsizetype(sizeof s) <= bytes.size())
            std::memcpy(&s, bytes.constData() + at, sizeof s);
        return s;
    };
    QStringList needed;
    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynamic = section(i);
        if (dynamic.sh_type != SHT_DYNAMIC)
            continue;
        // For a dynamic section, sh_link is the index of the string table that holds its names.
        const Elf64_Shdr strings = section(int(dynamic.sh_link));
        for (qsizetype at = qsizetype(dynamic.sh_offset);
             at + qsizetype(sizeof(Elf64_Dyn)) <= qsizetype(dynamic.sh_offset + dynamic.sh_size);
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, bytes.constData() + at, sizeof entry);
            // DT_NULL ends the list; the section may have spare entries behind it.
            if (entry.d_tag == DT_NULL)
                break;
            // The value is an offset into the string table: a table at 1024 and a value of 16 give
            // file position 1040.
            const qsizetype name = qsizetype(strings.sh_offset + entry.d_un.d_val);
            if (entry.d_tag == DT_NEEDED && name < bytes.size())
                needed << QString::fromLatin1(bytes.constData() + name);
        }
    }
    return needed;
}

} // namespace

TEST(ProgramLibrary, NeedsNoneOfTheLibrariesItsModulesBring)
{
    const QStringList needed = neededOf(QStringLiteral(TESSARO_APP_RUNTIME));
    // An unreadable file gives an empty list, which would pass every check below, so one library
    // known to be needed must be found first.
    ASSERT_TRUE(needed.contains(u"libQt6Widgets.so.6"_qs))
        << "the program's library was not read: " << needed.join(u' ').toStdString();
    // Compared as prefixes, since the names carry versions, such as libQt6Network.so.6.
    for (const char* library : {"libQt6Network", "libQt6Svg", "libQt6WebSockets", "libQt6Charts", "libQt6Bluetooth",
                                "libqrencode", "libprotobuf", "libQCoro6Network", "libssl", "libcrypto"}) {
        for (const QString& name : needed)
            EXPECT_FALSE(name.startsWith(QLatin1StringView(library))) << name.toStdString();
    }
}

#endif
