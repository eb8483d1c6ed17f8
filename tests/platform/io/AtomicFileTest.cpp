#include "platform/io/AtomicFile.h"

#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::SmallDisk;

// A folder of the test's own on the ordinary disk.
class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("fiskel_io_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string file(const std::string& name) const { return (folder / name).string(); }
    std::string listing() const {
        std::string s;
        for (const auto& e : fs::directory_iterator(folder))
            s += (s.empty() ? "" : " ") + e.path().filename().string();
        return s;
    }
    fs::path folder;
};

TEST_F(AtomicFileTest, TheTargetChangesOnlyAtCommit) {
    io::writeFile(file("a.txt"), "old");
    {
        io::AtomicFile f(file("a.txt"));
        f.write("new ");
        f.write("content");
        EXPECT_EQ(readFile(file("a.txt")), "old");
        f.commit();
        EXPECT_FALSE(f.isOpen());
    }
    EXPECT_EQ(readFile(file("a.txt")), "new content");
    EXPECT_EQ(listing(), "a.txt");
}

TEST_F(AtomicFileTest, AnAbandonedFileLeavesTheEarlierOne) {
    io::writeFile(file("a.txt"), "old");
    {
        io::AtomicFile f(file("a.txt"));
        f.write("half");
    }
    {
        io::AtomicFile f(file("b.txt"));
        f.write("never");
        f.discard();
        EXPECT_THROW(f.commit(), io::FileError);
    }
    EXPECT_EQ(readFile(file("a.txt")), "old");
    EXPECT_EQ(listing(), "a.txt");
}

// Closed first (synced, the caller's own work still to do): the target changes only at commit, and
// a closed file abandoned leaves nothing behind.
TEST_F(AtomicFileTest, AClosedFileWaitsForItsCommit) {
    io::writeFile(file("a.txt"), "old");
    {
        io::AtomicFile f(file("a.txt"));
        f.write("new");
        f.close();
        EXPECT_FALSE(f.isOpen());
        EXPECT_THROW(f.write("more"), io::FileError);
        EXPECT_EQ(readFile(file("a.txt")), "old");
        f.commit();
    }
    EXPECT_EQ(readFile(file("a.txt")), "new");
    {
        io::AtomicFile f(file("a.txt"));
        f.write("never");
        f.close();
    }
    EXPECT_EQ(readFile(file("a.txt")), "new");
    EXPECT_EQ(listing(), "a.txt");
}

TEST_F(AtomicFileTest, AMissingFolderIsTheSystemsReason) {
    try {
        io::AtomicFile f(file("no-such-folder/a.txt"));
        FAIL() << "opened";
    } catch (const io::FileError& e) {
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_EQ(std::string(e.what()),
                  "Não foi possível gravar o arquivo \"" + file("no-such-folder/a.txt") + "\": No such file or directory");
    }
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissionsAndItsLink) {
    io::writeFile(file("a.txt"), "old");
    fs::permissions(file("a.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("a.txt", file("link.txt"));
    io::writeFile(file("link.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(file("link.txt")));
    EXPECT_EQ(readFile(file("a.txt")), "new");
    EXPECT_EQ(fs::status(file("a.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, AppendingStartsFromTheTarget) {
    io::writeFile(file("a.txt"), "line 1\r\n");
    io::AtomicFile f(file("a.txt"), io::AtomicFile::Start::WithTarget);
    f.write("line 2\r\n");
    f.commit();
    EXPECT_EQ(readFile(file("a.txt")), "line 1\r\nline 2\r\n");
    try {
        io::AtomicFile missing(file("b.txt"), io::AtomicFile::Start::WithTarget);
        FAIL() << "opened";
    } catch (const io::FileError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
    EXPECT_EQ(listing(), "a.txt");
}

// A device cannot be replaced by a file: it is written in place and stays a device.
TEST_F(AtomicFileTest, ADeviceIsWrittenInPlace) {
    io::writeFile("/dev/null", "nothing");
    io::AtomicFile f("/dev/full");
    try {
        f.write("x");
        FAIL() << "written";
    } catch (const io::FileError& e) {
        EXPECT_EQ(e.code(), ENOSPC);
    }
    EXPECT_THROW(f.commit(), io::FileError);
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(AtomicFileFullDisk, AFullDiskKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    SmallDisk disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const std::string earlier(20000, 'e');
    io::writeFile(disk.file("export.pdf"), earlier);
    disk.fillUp();
    // A failing write, and one that fits but leaves no room for more.
    for (std::size_t size : {std::size_t(100000), std::size_t(1)}) {
        SCOPED_TRACE(size);
        try {
            io::AtomicFile f(disk.file("export.pdf"));
            f.write(std::string(size, 'n'));
            f.write(std::string(100000, 'n'));
            f.commit();
            FAIL() << "committed";
        } catch (const io::FileError& e) {
            EXPECT_EQ(e.code(), ENOSPC);
            EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
        }
        EXPECT_EQ(readFile(disk.file("export.pdf")), earlier);
        EXPECT_EQ(disk.listing(), "export.pdf");
    }
}

} // namespace
