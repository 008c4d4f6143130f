/*
 * Runs the built program as a child process and judges it from outside, by its exit code, its
 * standard error text and the files it leaves. A ProgramFolder lays out a temporary folder with a
 * copy of the program and the chosen kind of data/app.so; run() starts that copy under a
 * controlled environment and hands back an Outcome. The tests then search the error text for the
 * first-frame report and for the lines the probe library prints. Those patterns and the print
 * formats have to change together.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Starts the built program in a folder of its own, with or without a usable application library.
namespace {

// The folder is deleted with this object, so paths from path() are good only while it lives.
class ProgramFolder
{
public:
    // missing has no branch in the constructor: the data folder is there but holds no app.so.
    enum class Library { real, probe, missing, broken };

    explicit ProgramFolder(Library library)
    {
        program_ = dir_.filePath(QStringLiteral("mercavo"));
        // A copy, not a link: a process started through a link may resolve its own path to the
        // target and look for data beside the original.
        EXPECT_TRUE(QFile::copy(QStringLiteral(MERCAVO_PROGRAM), program_));
        QDir(dir_.path()).mkpath(QStringLiteral("data"));
        const QString target = dir_.filePath(QStringLiteral("data/app.so"));
        if (library == Library::real) {
            EXPECT_TRUE(QFile::link(QStringLiteral(MERCAVO_RUNTIME_LIBRARY), target));
        } else if (library == Library::probe) {
            EXPECT_TRUE(QFile::link(QStringLiteral(MERCAVO_PROBE_LIBRARY), target));
        } else if (library == Library::broken) {
            // Plain text under the library's name: the file exists and can be opened, but cannot
            // be loaded. It closes at the end of this block, so its bytes are written before
            // run().
            QFile file(target);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a library");
        }
    }

    struct Outcome
    {
        // run() also gives -1 after a crash, so a crash is not taken for an ordinary exit with 0
        // or 1.
        int exitCode = -1;
        QString errors;
    };

    // An empty name gives the folder itself, which the picture test lists.
    QString path(const QString& name) const { return dir_.filePath(name); }

    Outcome run(const QStringList& arguments, const QList<std::pair<QString, QString>>& extraEnvironment = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Inserted before the fixed settings below, which therefore win when a name is the same.
        for (const auto& [name, value] : extraEnvironment)
            env.insert(name, value);
        // Qt's offscreen platform needs no display server.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MERCAVO_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("home")));
        process.setProcessEnvironment(env);
        process.start(program_, arguments);
        // False after sixty seconds without an end, and also when the program could not be
        // started.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

private:
    QTemporaryDir dir_;
    QString program_;
};

TEST(Program, ShowsTheFirstFrameAndExitsZeroWhenTheWindowCloses)
{
    ProgramFolder folder(ProgramFolder::Library::real);
    const auto outcome = folder.run({QStringLiteral("--shop"), QStringLiteral("门店 一")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const auto report =
        QRegularExpression(QStringLiteral("first-frame-monotonic-ms=\\d+ peak-rss-kib=(\\d+)")).match(outcome.errors);
    // Stops here without a match, because the captured memory figure read next would be empty.
    ASSERT_TRUE(report.hasMatch()) << outcome.errors.toStdString();
    EXPECT_GT(report.captured(1).toLongLong(), 0);
}

// Asked to, the report also saves that frame: the login page as it was drawn, not an empty window.
TEST(Program, SavesThePictureOfTheFirstFrameWhenAsked)
{
    ProgramFolder folder(ProgramFolder::Library::real);
    const QString picture = folder.path(QStringLiteral("first-frame.png"));
    const auto outcome = folder.run({}, {{QStringLiteral("MERCAVO_FIRST_FRAME_GRAB"), picture}});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const QImage shot(picture);
    ASSERT_FALSE(shot.isNull()) << outcome.errors.toStdString();
    // A pixel near the corner stands for the background. Every fourth pixel both ways is compared
    // with it: an evenly filled window counts 0, and more than 20 must differ.
    const QRgb corner = shot.pixel(2, 2);
    int differing = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            differing += shot.pixel(x, y) != corner;
    EXPECT_GT(differing, 20) << "the picture holds the page's drawing";
    // Without the setting, nothing is written.
    ProgramFolder plain(ProgramFolder::Library::real);
    EXPECT_EQ(plain.run({}).exitCode, 0);
    EXPECT_TRUE(QDir(plain.path(QString())).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
}

// The probe prints arguments in hex, so blanks, quotes and non-ASCII letters cannot upset the
// patterns.
TEST(Program, HandsTheEntryPointExactlyItsArgumentsAsUtf8BeforeTheWindowShows)
{
    ProgramFolder folder(ProgramFolder::Library::probe);
    const QStringList arguments = {QStringLiteral("--shop"), QStringLiteral("门店 一"), QString(),
                                   QStringLiteral("Ünïcode \"quoted\"")};
    const auto outcome = folder.run(arguments);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const auto argc = QRegularExpression(QStringLiteral("probe-argc=(\\d+)")).match(outcome.errors);
    const auto list = QRegularExpression(QStringLiteral("probe-arguments=([0-9a-f;]*)")).match(outcome.errors);
    ASSERT_TRUE(argc.hasMatch() && list.hasMatch()) << outcome.errors.toStdString();
    ASSERT_EQ(argc.captured(1).toInt(), arguments.size());
    // Each argument's bytes in hex, each followed by ";": an empty argument keeps its place.
    const QStringList encoded = list.captured(1).split(u';');
    // Four arguments, each closed by ";", split into five pieces, the last one empty.
    ASSERT_EQ(encoded.size(), arguments.size() + 1);
    QStringList received;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        received << QString::fromUtf8(QByteArray::fromHex(encoded.value(i).toLatin1()));
    EXPECT_EQ(received, arguments);
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("probe-window-visible-at-entry=0")))
        << "the window waits for the application's first frame";
    // Position in the text stands for order in time. The probe's line was matched above, so entry
    // cannot be -1.
    const qsizetype entry = outcome.errors.indexOf(QStringLiteral("probe-argc"));
    const qsizetype frame = outcome.errors.indexOf(QStringLiteral("first-frame-monotonic-ms"));
    EXPECT_GE(frame, 0) << outcome.errors.toStdString();
    EXPECT_LT(entry, frame);
}

TEST(Program, ExitsOneWithoutAUsableApplicationLibrary)
{
    for (auto library : {ProgramFolder::Library::missing, ProgramFolder::Library::broken}) {
        // The trace shows the enum's number: 2 for missing, 3 for broken.
        SCOPED_TRACE(int(library));
        ProgramFolder folder(library);
        const auto outcome = folder.run({});
        EXPECT_EQ(outcome.exitCode, 1) << outcome.errors.toStdString();
        EXPECT_FALSE(outcome.errors.contains(QStringLiteral("first-frame")));
    }
}

} // namespace
