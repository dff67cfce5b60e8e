// FileUtils: finding assets by name, the writable folder, capped reads and removal.
#include "engine/storage/FileUtils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Texture2D.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;

// FileUtils is a singleton shared by all tests in the program, so its search paths and writable
// folder are cleared around each test. Every test works in its own temporary folder.
class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/fileutils-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        files()->clearSearchPaths();
    }
    void TearDown() override {
        files()->clearSearchPaths();
        files()->setWritablePath("");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static FileUtils* files() { return FileUtils::getInstance(); }

    // Creates the folders it needs, replaces a file that is already there and returns the full
    // path, which is the form lookups are expected to give back.
    std::string make(const std::string& relative, const std::string& content = "x") {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    // Only builds the path; nothing is created, so it also serves for files and folders that must
    // not exist yet.
    std::string dir(const std::string& relative) const { return (root_ / relative).string(); }

    fs::path root_;
};

// Names are repeated on purpose at different depths, in sibling folders and under different search
// paths, so that each rule of precedence decides one lookup.
TEST_F(FileUtilsTest, BareNamesAreFoundBelowRecursivePathsInAFixedOrder) {
    make("assets/top.png");
    const std::string shallow = make("assets/d.png");
    make("assets/x/d.png");
    const std::string first = make("assets/sub1/c.png");
    make("assets/sub2/c.png");
    const std::string deep = make("assets/images/ui/deep.png");
    const std::string direct = make("flat/e.png");
    make("flat/hidden/f.png");
    make("later/g.png");
    const std::string laterG = dir("later/g.png");
    make("assets/late/g.png");

    files()->addSearchPath(dir("flat"));
    files()->addSearchPath(dir("assets"), true);
    files()->addSearchPath(dir("later"));
    // Search paths are stored with a closing slash, even when given without one.
    EXPECT_EQ(files()->getSearchPaths().front(), dir("flat") + "/");

    // The copy directly in assets wins over the one in assets/x: the shallower file comes first.
    EXPECT_EQ(files()->fullPathForFilename("d.png"), shallow);
    // At equal depth sub1 wins over sub2. The file system lists folders in no particular order, so
    // the lookup itself has to settle it.
    EXPECT_EQ(files()->fullPathForFilename("c.png"), first);
    EXPECT_EQ(files()->fullPathForFilename("deep.png"), deep);
    EXPECT_EQ(files()->fullPathForFilename("e.png"), direct);
    EXPECT_EQ(files()->fullPathForFilename("sub2/c.png"), dir("assets/sub2/c.png"));
    // Names are relative to the search paths. This one folds to assets/d.png, which none of the
    // three folders contains, while sub1/../d.png on the next line folds to d.png and is found.
    EXPECT_EQ(files()->fullPathForFilename("assets/./sub1/../d.png"), "");
    EXPECT_EQ(files()->fullPathForFilename("sub1/../d.png"), shallow);
    // Non-recursive paths do not look into subfolders; an earlier path wins over a later one.
    EXPECT_EQ(files()->fullPathForFilename("f.png"), "");
    // The file in assets lies in a subfolder and the one in later directly in its path, yet assets
    // wins because it was added earlier. The order of the paths counts before depth.
    EXPECT_EQ(files()->fullPathForFilename("g.png"), dir("assets/late/g.png"));
    EXPECT_NE(files()->fullPathForFilename("g.png"), laterG);
    EXPECT_EQ(files()->fullPathForFilename("nothing.png"), "");
    EXPECT_TRUE(files()->isFileExist("top.png"));
    EXPECT_FALSE(files()->isFileExist("sub1"));  // a folder is not a file
    EXPECT_FALSE(files()->isFileExist("nothing.png"));

    files()->clearSearchPaths();
    // Clearing the paths must also forget names found before, or d.png would still be answered
    // from memory.
    EXPECT_EQ(files()->fullPathForFilename("d.png"), "");
}

TEST_F(FileUtilsTest, FoundNamesAreRememberedAndMissingOnesLookedForAgain) {
    files()->addSearchPath(dir("assets"), true);
    // A miss is not stored, so a file created a moment later is found without any purge.
    EXPECT_EQ(files()->fullPathForFilename("new.png"), "");
    const std::string created = make("assets/new.png");
    EXPECT_EQ(files()->fullPathForFilename("new.png"), created);

    fs::remove(created);
    // The full path comes from memory without a look at the disk, so a path returned here is no
    // proof that the file still exists. Code that needs to know has to ask isFileExist.
    EXPECT_EQ(files()->fullPathForFilename("new.png"), created);  // remembered
    EXPECT_FALSE(files()->isFileExist("new.png"));                // still checked
    files()->purgeCachedEntries();
    EXPECT_EQ(files()->fullPathForFilename("new.png"), "");
}

// However the assets folder is given, a bare name gives the same full path, and that path is
// read as it is (the texture loader reads the file under its full path).
TEST_F(FileUtilsTest, AnyFormOfTheFolderFindsTheSameFiles) {
    const std::string picture = make("game/assets/images/pic.png");
    // make has already put a one-byte placeholder under this name. Without overwrite_existing,
    // copy_file would fail on it.
    fs::copy_file(fs::path(ZELLIVAN_ASSETS_DIR) / "images" / "background1.png", picture,
                  fs::copy_options::overwrite_existing);
    // Changes the working folder for the relative forms below. The old one is stored by the member
    // initialiser before the constructor body switches, and the destructor restores it even when
    // an ASSERT leaves the test early.
    struct InFolder {
        fs::path before = fs::current_path();
        explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
        ~InFolder() { fs::current_path(before); }
    } inGame(root_ / "game");
    const std::string forms[] = {"assets",           "assets/",
                                 "./assets",         "assets/../assets/",
                                 dir("game/assets"), dir("game/assets") + "/"};
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        files()->clearSearchPaths();
        // Without this the second form would get the texture loaded for the first, and the read
        // through its own path would go untested.
        engine::TextureCache::destroyInstance();
        files()->addSearchPath(form, true);
        const std::string full = files()->fullPathForFilename("pic.png");
        EXPECT_EQ(full, picture);
        // A full path given back to the lookup stays as it is; it is not joined to a search path
        // again.
        EXPECT_EQ(files()->fullPathForFilename(full), picture);
        EXPECT_TRUE(files()->getFileHead(full, 8));
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage("pic.png");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), 750);
    }
    engine::TextureCache::destroyInstance();
}

// Opening the data folder removes the pictures a crash left half written (regular files under
// the names pictures are written under, that nobody is writing); nothing else.
TEST_F(FileUtilsTest, SettingTheWritableFolderRemovesStalePartialPictures) {
    // Both shapes count as half written: the plain .partial ending and the one followed by a
    // number.
    const std::string stale[] = {make("data/Capture0.png.partial"),
                                 make("data/Capture12.png.partial-3")};
    // In order: a finished picture, a partial file that is not a picture, an ending that is not a
    // number, a picture still locked by its writer, and the file that the link below points to.
    const std::string kept[] = {make("data/Capture0.png"), make("data/notes.partial"),
                                make("data/Capture1.png.partial-x"), make("data/busy.png.partial"),
                                make("outside.png")};
    fs::create_symlink(root_ / "outside.png", root_ / "data/Capture5.png.partial");
    fs::create_directory(root_ / "data/Capture6.png.partial");
    // Another process writing its picture holds the file's lock.
    const int busy = ::open(dir("data/busy.png.partial").c_str(), O_RDONLY);
    // An flock lock belongs to the opened file, not to the process. Another open of the same file,
    // even in this process, finds it locked, so the test needs no second process.
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    // The clean-up happens within this call, so the lock has to be held until it returns.
    files()->setWritablePath(dir("data"));
    ::close(busy);
    for (const std::string& path : stale) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const std::string& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    // The link is checked as a link, since exists would follow it and only show that its target is
    // still there.
    EXPECT_TRUE(fs::is_symlink(root_ / "data/Capture5.png.partial"));
    EXPECT_TRUE(fs::is_directory(root_ / "data/Capture6.png.partial"));
}

TEST_F(FileUtilsTest, NamesCannotEscapeTheSearchPathsOrCarryNulBytes) {
    make("outside.txt");
    make("assets/inside.txt");
    files()->addSearchPath(dir("assets"), true);
    EXPECT_EQ(files()->fullPathForFilename("../outside.txt"), "");
    // The name starts inside the search path, but folding it leaves ../outside.txt, so a check of
    // the first characters alone would miss it.
    EXPECT_EQ(files()->fullPathForFilename("a/../../outside.txt"), "");
    EXPECT_FALSE(files()->getDataFromFile("../outside.txt"));
    // The length of 15 keeps the NUL byte: 10 characters, the NUL and 4 more. Cut at the NUL the
    // name would be inside.txt, which exists, so the lookup must look at the whole string.
    EXPECT_EQ(files()->fullPathForFilename(std::string("inside.txt\0../x", 15)), "");
    EXPECT_EQ(files()->fullPathForFilename(""), "");
    // An absolute path is the caller's own choice.
    EXPECT_EQ(files()->fullPathForFilename(dir("outside.txt")), dir("outside.txt"));
    EXPECT_TRUE(files()->isFileExist(dir("outside.txt")));
}

TEST_F(FileUtilsTest, ReadsWholeFilesWithinTheCap) {
    // The explicit length keeps the zero byte in the middle, and the read must return all three
    // bytes.
    make("assets/data.bin", std::string("a\0b", 3));
    make("assets/big.txt", std::string(1000, 'z'));
    files()->addSearchPath(dir("assets"));

    const auto data = files()->getDataFromFile("data.bin");
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, (std::vector<std::uint8_t>{'a', 0, 'b'}));
    // The cap is inclusive: 1000 bytes pass with a cap of 1000. With 999 the result is empty, not
    // a shortened text.
    EXPECT_EQ(files()->getStringFromFile("big.txt", 1000)->size(), 1000u);
    EXPECT_FALSE(files()->getStringFromFile("big.txt", 999));
    EXPECT_FALSE(files()->getDataFromFile("missing.bin"));

    // A FIFO under an asset name is refused at once instead of blocking the game.
    ASSERT_EQ(mkfifo(dir("assets/pipe.plist").c_str(), 0600), 0);
    EXPECT_FALSE(files()->getDataFromFile("pipe.plist"));
}

TEST_F(FileUtilsTest, WritableFolderRemovalAndFolderCreation) {
    files()->setWritablePath(dir("save"));
    EXPECT_EQ(files()->getWritablePath(), dir("save") + "/");
    EXPECT_EQ(files()->writablePathFor("Capture0.png"), dir("save/Capture0.png"));
    // Absolute paths pass unchanged, relative ones are placed below the writable folder, and one
    // that would climb out of it gives an empty string.
    EXPECT_EQ(files()->writablePathFor("/abs/x.png"), "/abs/x.png");
    EXPECT_EQ(files()->writablePathFor("../x.png"), "");

    EXPECT_TRUE(files()->createDirectories(dir("save/a/b")));
    // The second call finds the folders in place and still reports success, so callers need not
    // check first.
    EXPECT_TRUE(files()->createDirectories(dir("save/a/b")));
    EXPECT_TRUE(fs::is_directory(dir("save/a/b")));

    const std::string capture = make("save/Capture0.png");
    EXPECT_TRUE(files()->removeFile(capture));
    EXPECT_FALSE(fs::exists(capture));
    EXPECT_TRUE(files()->removeFile(capture));  // already gone: not an error
    make("save/Capture1.png");
    // A bare name is taken relative to the writable folder, just as with writablePathFor.
    EXPECT_TRUE(files()->removeFile("Capture1.png"));
    EXPECT_FALSE(fs::exists(dir("save/Capture1.png")));

    files()->setWritablePath("");
    EXPECT_EQ(files()->getWritablePath(), "");
    // Without a writable folder a relative name has no place to go, and the empty string tells the
    // caller so.
    EXPECT_EQ(files()->writablePathFor("Capture0.png"), "");
}

// Listing the folder opens a descriptor that is counted too. It is there on every call, so
// differences between two counts are exact, while a single count is not.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A large file's name goes at once and its storage over later frames; other names of the same
// data, and what a link points at, are never emptied.
TEST_F(FileUtilsTest, LargeRemovalsGoAtOnceAndHandStorageBackInSlices) {
    const std::size_t before = openDescriptors();
    // Three full slices and 5 bytes more need four calls of reclaimRemovedFiles, which is the
    // number of frames looped over below.
    const std::string big(3 * FileUtils::kReclaimSliceBytes + 5, 'b');
    const std::string capture = make("save/Capture0.png", big);
    EXPECT_TRUE(files()->removeFile(capture));
    EXPECT_FALSE(fs::exists(capture));
    // The one extra descriptor keeps the nameless file alive, so its storage can be given back
    // piece by piece. It must be closed after the last slice.
    EXPECT_EQ(openDescriptors(), before + 1);
    for (int frame = 0; frame < 4; ++frame)
        files()->reclaimRemovedFiles();
    EXPECT_EQ(openDescriptors(), before);

    const std::string linked = make("save/linked.png", big);
    // Both names share the same data. Cutting the file down in slices would empty the other name
    // as well, so here only the name may be removed.
    fs::create_hard_link(linked, dir("save/other-name.png"));
    const std::string target = make("save/target.png", big);
    fs::create_symlink(target, dir("save/link.png"));
    EXPECT_TRUE(files()->removeFile(linked));
    EXPECT_TRUE(files()->removeFile(dir("save/link.png")));
    for (int frame = 0; frame < 4; ++frame)
        files()->reclaimRemovedFiles();
    EXPECT_FALSE(fs::exists(linked));
    // symlink_status looks at the link itself. Plain exists would follow it to the target, which
    // is meant to stay.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir("save/link.png"))));
    // Checked after four rounds of reclaiming, so storage wrongly queued for release would show up
    // as a smaller size.
    EXPECT_EQ(fs::file_size(dir("save/other-name.png")), big.size());
    EXPECT_EQ(fs::file_size(target), big.size());
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
