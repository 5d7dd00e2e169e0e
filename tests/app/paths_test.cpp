// Tests of the program folders: the path builder, the data roots and
// folders, the database search, and the collection and working-copy paths.
#include "app/paths.h"
#include "platform/fake_platform.h"
#include "tests/app/not_a_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using testsupport::ExpectAsserts;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace fs = std::filesystem;

// Converts to UTF-8 bytes in a std::string, so that results can be compared with the std::string
// paths from TempDir and with plain literals, and are readable when a check fails.
std::string S(const wxString& text) { return std::string(text.utf8_str()); }

// The two roots for one test, restored to "not initialised" afterwards.
class CRoots {
public:
    // The roots are program-wide state, so one CRoots at a time. Declare it after the TempDir its
    // paths come from: locals are destroyed in reverse order, so the roots are reset while that
    // TempDir still exists.
    CRoots(const std::string& shared, const std::string& user) { ProgramPaths::Init(shared, user); }
    ~CRoots()
    {
        ExpectAsserts quiet;
        // Two empty strings stand for "not initialised". Without this reset the next test would
        // inherit roots that point into this test's folder.
        ProgramPaths::Init(wxString(), wxString());
    }
};

// Pass the root without a trailing slash. The content "db" is arbitrary: the searches below count
// the file as found without it being a real database.
void PutDatabase(const std::string& root)
{
    fs::create_directories(root + "/Databases");
    WriteFile(root + "/Databases/english.movies.dat", "db");
}

} // namespace

TEST(Path, joins_components_with_a_slash_after_dropping_one_trailing_separator)
{
    // Each base loses one trailing separator, either "/" or "\", and every component is then added
    // with "/". So "C:\Data\" becomes "C:\Data" and then "C:\Data/Tmp", while "/" shrinks to
    // nothing and gives "/etc".
    struct Row {
        const char* tag;
        const char* base;
        std::vector<const char*> components;
        const char* expected;
    } rows[] = {
        {"trailing slash dropped", "/data/", {"Tmp"}, "/data/Tmp"},
        {"no trailing slash", "/data", {"Tmp"}, "/data/Tmp"},
        {"Windows base keeps its text", "C:\\Data\\", {"Tmp"}, "C:\\Data/Tmp"},
        {"root folder", "/", {"etc"}, "/etc"},
        {"chained", "/data", {"Images", "RivuzoDev", "Medias"}, "/data/Images/RivuzoDev/Medias"},
        {"spaces and dots kept", "/my data", {"a file.reel", "..x"}, "/my data/a file.reel/..x"},
        {"no component", "/data/", {}, "/data"},
    };
    for (const Row& row : rows) {
        Path path(row.base);
        // The result of the operator is dropped on purpose: "/" changes the path object itself.
        // The chained row grows from "/data" to "/data/Images", then "/data/Images/RivuzoDev",
        // then the full expected text.
        for (const char* component : row.components)
            path / component;
        EXPECT_EQ(S(path), row.expected) << row.tag;
    }
}

TEST(Path, component_that_could_leave_the_folder_is_refused_and_reported)
{
    // The separator rule takes precedence: "../../etc" contains ".." but gets the separator
    // message. The second rule concerns the whole component, so ".." is refused here while "..x"
    // is accepted in the test above.
    struct Row {
        const char* tag;
        const char* component;
        const char* message;
    } rows[] = {
        {"slash", "a/b", "Path component shouldn't include path separators"},
        {"backslash", "a\\b", "Path component shouldn't include path separators"},
        {"absolute", "/etc", "Path component shouldn't include path separators"},
        {"parent walk", "../../etc", "Path component shouldn't include path separators"},
        {"parent", "..", "Path component must name a file or folder"},
        {"self", ".", "Path component must name a file or folder"},
        {"empty", "", "Path component must name a file or folder"},
    };
    for (const Row& row : rows) {
        ExpectAsserts asserts;
        Path path("/data");
        // A refused component leaves the path as it was and the chain goes on. For "a/b" the path
        // stays "/data", then "x" is added, giving "/data/x" and a single report.
        path / row.component / "x";
        EXPECT_EQ(S(path), "/data/x") << row.tag << ": the refused component is left out";
        EXPECT_EQ(asserts.count(), 1) << row.tag;
        EXPECT_EQ(asserts.lastMessage(), row.message) << row.tag;
    }
}

TEST(Path, empty_base_is_reported)
{
    ExpectAsserts asserts;
    // The braces matter: Path path(wxString()) would declare a function instead of building an
    // object, and nothing would be reported.
    Path path{wxString()};
    EXPECT_EQ(asserts.count(), 1);
    EXPECT_EQ(asserts.lastMessage(), "Base directory must be non-empty");
}

TEST(ProgramPaths, roots_read_before_init_are_reported)
{
    ExpectAsserts asserts;
    // Sets the empty state explicitly, so the test does not depend on which tests ran before it.
    // The count of 2 below is one report for each getter; Init with empty roots adds none.
    ProgramPaths::Init(wxString(), wxString());
    EXPECT_EQ(ProgramPaths::GetUserData(), "");
    EXPECT_EQ(ProgramPaths::GetAppData(), "");
    EXPECT_EQ(asserts.count(), 2);
    EXPECT_EQ(asserts.lastMessage(), "Forgot to initialize?");
}

TEST(ProgramPaths, init_creates_the_user_root_with_its_parents)
{
    TempDir dir;
    // None of the three levels "deep", "user" and "root" exists yet, so Init has to make the
    // parents too. The getters hand the roots back with their trailing slash, exactly as given.
    CRoots roots(dir.file("shared/"), dir.file("deep/user/root/"));
    EXPECT_TRUE(fs::is_directory(dir.file("deep/user/root")));
    EXPECT_FALSE(fs::exists(dir.file("shared"))) << "the shared root is only read";
    EXPECT_EQ(S(ProgramPaths::GetAppData()), dir.file("shared/"));
    EXPECT_EQ(S(ProgramPaths::GetUserData()), dir.file("deep/user/root/"));
}

TEST(Folders, each_kind_lies_below_its_root_and_only_GetDir_creates_it)
{
    TempDir dir;
    CRoots roots(dir.file("shared/"), dir.file("user/"));
    struct Row {
        FolderKind kind;
        const char* expected;
    } rows[] = {
        {FolderKind::Databases, "shared/Databases"}, {FolderKind::Images, "shared/Images"},
        {FolderKind::Backups, "user/Backups"},       {FolderKind::Export, "user/Export"},
        {FolderKind::Skins, "user/Skins"},           {FolderKind::Tmp, "user/Tmp"},
    };
    // The order of checks is essential: GetDirPath must be tested before GetDir, which makes the
    // folder. Each row names a different folder, so an earlier row cannot have created a later
    // one. The first GetDir also has to make the "shared" root, as Init leaves it alone.
    for (const Row& row : rows) {
        const std::string expected = dir.file(row.expected);
        EXPECT_EQ(S(GetDirPath(row.kind)), expected);
        EXPECT_FALSE(fs::exists(expected)) << row.expected << " made by GetDirPath";
        EXPECT_EQ(S(GetDir(row.kind)), expected);
        EXPECT_TRUE(fs::is_directory(expected)) << row.expected << " not made by GetDir";
    }
    // A folder removed while the program runs is made again by the next call.
    fs::remove(dir.file("user/Tmp"));
    // Shows that GetDir looks at the disk on each call instead of remembering that it made the
    // folder earlier.
    GetDir(FolderKind::Tmp);
    EXPECT_TRUE(fs::is_directory(dir.file("user/Tmp")));
}

TEST(Folders, picture_folder_is_in_images_and_is_not_created)
{
    TempDir dir;
    CRoots roots(dir.file("shared/"), dir.file("user/"));
    // Asking for the picture folder does have a side effect one level up: "Images" is created,
    // while "RivuzoDev" below it is left for others to make.
    EXPECT_EQ(S(GetPictureFolder()), dir.file("shared/Images/RivuzoDev"));
    EXPECT_TRUE(fs::is_directory(dir.file("shared/Images")));
    EXPECT_FALSE(fs::exists(dir.file("shared/Images/RivuzoDev")));
}

TEST(Folders, make_dirs_reports_a_folder_it_cannot_make)
{
    TempDir dir;
    EXPECT_TRUE(MakeDirs(dir.file("a/b/c")));
    EXPECT_TRUE(fs::is_directory(dir.file("a/b/c")));
    EXPECT_TRUE(MakeDirs(dir.file("a/b/c"))) << "an existing folder is no error";
    WriteFile(dir.file("file"), "x");
    // "file" is a regular file here, so it can neither hold a subfolder nor pass for a folder
    // itself. Both cases must return false, unlike the existing folder above, which counts as
    // success.
    EXPECT_FALSE(MakeDirs(dir.file("file/sub"))) << "below a file";
    EXPECT_FALSE(MakeDirs(dir.file("file"))) << "a file of that name";
    EXPECT_FALSE(MakeDirs(""));
}

TEST(Folders, start_folders_are_made_and_a_leftover_updater_file_is_removed_with_its_signature)
{
    TempDir dir;
    CRoots roots(dir.file("shared/"), dir.file("user/"));
    EXPECT_EQ(S(GetUpdaterFilePath()), dir.file("user/Tmp/ReelkeeperUpdater.exe"));
    WriteFile(dir.file("user/Tmp/ReelkeeperUpdater.exe"), "old download");
    WriteFile(dir.file("user/Tmp/ReelkeeperUpdater.exe.sig"), "its signature");
    // A neighbour in the same folder, to prove that the cleanup deletes the two updater files by
    // name and does not empty Tmp.
    WriteFile(dir.file("user/Tmp/other.reel"), "kept");
    MakeStartFolders();
    EXPECT_TRUE(fs::is_directory(dir.file("shared/Databases")));
    EXPECT_FALSE(fs::exists(dir.file("user/Tmp/ReelkeeperUpdater.exe")));
    EXPECT_FALSE(fs::exists(dir.file("user/Tmp/ReelkeeperUpdater.exe.sig")));
    EXPECT_TRUE(fs::exists(dir.file("user/Tmp/other.reel")));
}

TEST(IsAbsolutePath, tells_a_linked_file_from_a_free_text_location)
{
    struct Row {
        const char* text;
        bool expected;
    } rows[] = {
        {"D:\\Films\\x.avi", true},         // drive path
        {"\\\\server\\share\\x.avi", true}, // network path
        {"http://example.org/x", true},     // web address
        {"anything // else", true},         // "//" anywhere
        {"/home/me/Films/x.avi", true},     // Linux absolute path
        {"shelf 3", false},
        {"D:x", false},                     // drive-relative is no link
        {"C:/x.avi", false},                // only ":\" makes a drive path
        {"Films/x.avi", false},
        {"\\single", false},
        {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsAbsolutePath(row.text), row.expected) << row.text;
}

TEST(ExpandLeadingVariable, expands_only_a_leading_variable)
{
    ::setenv("RK_TEST_DRIVE", "C:", 1);
    ::unsetenv("RK_TEST_UNSET");
    // The expanded text is not scanned again: in "%RK_TEST_DRIVE%%RK_TEST_DRIVE%" the first
    // variable becomes "C:" and the second stays as written, because it no longer leads the
    // original text.
    struct Row {
        const char* text;
        const char* expected;
    } rows[] = {
        {"%RK_TEST_DRIVE%\\Data", "C:\\Data"},
        {"%Data", "Data"},                    // no closing "%": only the first goes
        {"%RK_TEST_UNSET%/x", "/x"},          // unset: empty
        {"/a/%RK_TEST_DRIVE%/b", "/a/%RK_TEST_DRIVE%/b"}, // not leading
        {"%RK_TEST_DRIVE%%RK_TEST_DRIVE%", "C:%RK_TEST_DRIVE%"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Row& row : rows) {
        wxString text = row.text;
        // Works in place, hence the copy of the row's text into a wxString first.
        ExpandLeadingVariable(text);
        EXPECT_EQ(S(text), row.expected) << row.text;
    }
    ::unsetenv("RK_TEST_DRIVE");
}

TEST(DatabaseSearch, portable_mode_uses_the_program_folder_for_both_roots)
{
    TempDir dir;
    PutDatabase(dir.file("prog"));
    CFakePlatform platform;
    // A shared folder is on offer too, but it must not influence the result while the program
    // folder holds the database.
    platform.m_SharedDataFolders.push_back(wxString(dir.file("share")));
    DatabaseSearchResult result = DatabaseSearch(true, dir.file("prog/"), platform);
    ASSERT_TRUE(result.m_Found);
    EXPECT_EQ(S(result.m_AppDataPath), dir.file("prog/"));
    EXPECT_EQ(S(result.m_UserDataPath), dir.file("prog/"));
}

TEST(DatabaseSearch, portable_mode_without_a_database_lists_only_the_program_folder)
{
    TempDir dir;
    CFakePlatform platform;
    DatabaseSearchResult result = DatabaseSearch(true, dir.file("prog/"), platform);
    EXPECT_FALSE(result.m_Found);
    // The list ends directly after its last path, without a line break. No shared folder was added
    // to the fake platform, so the program folder gives the single entry.
    EXPECT_EQ(S(result.m_Message), "ERROR: the file \"english.movies.dat\" couldn't be found\n\nSearched those "
                                   "locations:\n\n" + dir.file("prog/Databases/english.movies.dat"));
}

// Whatever bears the database's name but is no file is listed with what it
// is, so that the message names the cause.
TEST(DatabaseSearch, a_database_that_is_no_file_is_listed_with_what_it_is)
{
    std::vector<testsupport::NotAFile> rows = testsupport::ThingsThatAreNoFile();
    // The plain case of a missing file: nothing is made and the reason is empty, so the path must
    // be listed without a bracketed note.
    rows.push_back({"nothing", [](const std::string&) {}, ""});
    for (const testsupport::NotAFile& row : rows) {
        TempDir dir;
        const std::string file = dir.file("prog/Databases/english.movies.dat");
        fs::create_directories(dir.file("prog/Databases"));
        // Puts the odd object at the very path the search will look at, which is why its parent
        // folder is made first. Each row has its own TempDir, so no object is left over for the
        // next.
        row.make(file);
        CFakePlatform platform;
        DatabaseSearchResult result = DatabaseSearch(true, dir.file("prog/"), platform);
        EXPECT_FALSE(result.m_Found) << row.tag;
        // The reason is a C string and must not be null: its first character decides whether "
        // (reason)" follows the path.
        EXPECT_EQ(S(result.m_Message), "ERROR: the file \"english.movies.dat\" couldn't be found\n\nSearched those "
                                       "locations:\n\n" + file +
                                           (*row.reason ? std::string(" (") + row.reason + ")" : std::string()))
            << row.tag;
    }
}

TEST(DatabaseSearch, portable_mode_falls_back_to_an_installed_database)
{
    TempDir dir;
    PutDatabase(dir.file("share2/Reelkeeper"));
    CFakePlatform platform;
    // "share1" does not exist on disk, so the search has to pass over a missing folder and go on
    // to "share2", where it looks below "Reelkeeper".
    platform.m_SharedDataFolders.push_back(wxString(dir.file("share1")));
    platform.m_SharedDataFolders.push_back(wxString(dir.file("share2")));
    DatabaseSearchResult result = DatabaseSearch(true, dir.file("prog/"), platform);
    ASSERT_TRUE(result.m_Found);
    EXPECT_EQ(S(result.m_AppDataPath), dir.file("share2/Reelkeeper/"));
    EXPECT_EQ(S(result.m_UserDataPath), dir.file("prog/")) << "the user's files stay beside the program";
}

TEST(DatabaseSearch, installed_mode_takes_the_first_shared_folder_holding_the_database)
{
    TempDir dir;
    PutDatabase(dir.file("share2/Reelkeeper"));
    PutDatabase(dir.file("share3/Reelkeeper"));
    CFakePlatform platform;
    platform.m_DocumentsFolder = wxString(dir.file("Documents"));
    for (const char* name : {"share1", "share2", "share3"})
        platform.m_SharedDataFolders.push_back(wxString(dir.file(name)));
    DatabaseSearchResult result = DatabaseSearch(false, dir.file("prog/"), platform);
    ASSERT_TRUE(result.m_Found);
    EXPECT_EQ(S(result.m_AppDataPath), dir.file("share2/Reelkeeper/"));
    EXPECT_EQ(S(result.m_UserDataPath), dir.file("Documents/Reelkeeper/"));
    // The hit itself is recorded as well: share1 and share2 make two entries. The search stops
    // there, so share3 is absent although it also holds a database.
    ASSERT_EQ(result.m_Searched.size(), 2u);
    EXPECT_EQ(S(result.m_Searched[0]), dir.file("share1/Reelkeeper/Databases/english.movies.dat"));
}

TEST(DatabaseSearch, failure_message_lists_the_final_candidate_then_the_others)
{
    TempDir dir;
    CFakePlatform platform;
    platform.m_DocumentsFolder = wxString(dir.file("Documents"));
    platform.m_SharedDataFolders.push_back(wxString(dir.file("share1")));
    // The trailing slash is deliberate: the expected message has a single slash between "share2"
    // and "Reelkeeper", just as for "share1", which is given without one.
    platform.m_SharedDataFolders.push_back(wxString(dir.file("share2/")));
    DatabaseSearchResult result = DatabaseSearch(false, dir.file("prog/"), platform);
    EXPECT_FALSE(result.m_Found);
    EXPECT_EQ(S(result.m_Message), "ERROR: the file \"english.movies.dat\" couldn't be found\n\nSearched those "
                                   "locations:\n\n" +
                                       dir.file("share2/Reelkeeper/Databases/english.movies.dat") + "\n" +
                                       dir.file("share1/Reelkeeper/Databases/english.movies.dat"));
}

TEST(CollectionPaths, working_copy_name_flattens_the_collection_path)
{
    // Separators and spaces turn into underscores, and the pair ":\" gives just one: "C:\My
    // Files\Home.reel" becomes "C_My_Files_Home.reel". Dots survive inside a longer name, as in
    // ".._up_Home.reel", but not when the whole path is "." or "..".
    struct Row {
        const char* path;
        const char* expected;
    } rows[] = {
        {"C:\\My Files\\Home.reel", "C_My_Files_Home.reel"},
        {"C:\\Program Files\\Home.reel", "C_Program_Files_Home.reel"},
        {"/home/me/My Films/Home.reel", "_home_me_My_Films_Home.reel"},
        {"Home.reel", "Home.reel"},
        {"../up/Home.reel", ".._up_Home.reel"},
        {"..", "__"}, // would name the Tmp folder's parent
        {".", "_"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(S(WorkingCopyName(row.path)), row.expected) << row.path;
}

TEST(CollectionPaths, first_argument_names_the_collection_else_the_default_one)
{
    TempDir dir;
    CRoots roots(dir.file("shared/"), dir.file("user/"));
    struct Row {
        const char* tag;
        std::vector<wxString> args;
        std::string collection;
        std::string workingCopy;
    } rows[] = {
        {"no argument", {}, dir.file("user/MyReelkeeping.reel"),
         dir.file("user/Tmp/") + S(WorkingCopyName(dir.file("user/MyReelkeeping.reel")))},
        {"relative stays relative", {"films/Home.reel", "ignored"}, "films/Home.reel", dir.file("user/Tmp/films_Home.reel")},
        {"absolute", {"/mnt/My Disk/a.reel"}, "/mnt/My Disk/a.reel", dir.file("user/Tmp/_mnt_My_Disk_a.reel")},
        {"empty argument names no file", {""}, dir.file("user/MyReelkeeping.reel"),
         dir.file("user/Tmp/") + S(WorkingCopyName(dir.file("user/MyReelkeeping.reel")))},
    };
    for (const Row& row : rows) {
        // Sets the globals CollectionPath and WorkingCopyPath, and needs the user root for both.
        // The last row follows an absolute path, so it also shows that an empty argument brings
        // back the default rather than keeping the previous value.
        InitCollectionPaths(row.args);
        EXPECT_EQ(S(CollectionPath), row.collection) << row.tag;
        EXPECT_EQ(S(WorkingCopyPath), row.workingCopy) << row.tag;
    }
}

TEST(ProgramFolder, portable_mode_follows_portable_txt_beside_the_executable)
{
    TempDir dir;
    // The executable itself is not created: its folder is taken from the path text.
    InitProgramFolder(dir.file("reelkeeper"));
    EXPECT_EQ(S(ExecutablePath), dir.file("reelkeeper"));
    EXPECT_EQ(S(ProgramFolder), dir.file(""));
    EXPECT_FALSE(PortableMode);
    WriteFile(dir.file("Portable.txt"), "");
    // The mode is determined during this call, so it has to be repeated after each change to
    // Portable.txt. An empty file is enough to switch it on.
    InitProgramFolder(dir.file("reelkeeper"));
    EXPECT_TRUE(PortableMode);
    // Anything of that name asks for it: the settings then say what is
    // wrong with it, and the database is looked for beside the program.
    fs::remove(dir.file("Portable.txt"));
    fs::create_directory(dir.file("Portable.txt"));
    InitProgramFolder(dir.file("reelkeeper"));
    EXPECT_TRUE(PortableMode) << "a folder";
    fs::remove(dir.file("Portable.txt"));
    // A link to itself cannot be resolved, so a check that follows links would fail with an error.
    // The name must be looked up without following it.
    fs::create_symlink(dir.file("Portable.txt"), dir.file("Portable.txt"));
    InitProgramFolder(dir.file("reelkeeper"));
    EXPECT_TRUE(PortableMode) << "a link to itself";
    fs::remove(dir.file("Portable.txt"));
    InitProgramFolder(dir.file("reelkeeper"));
    EXPECT_FALSE(PortableMode);
    // A failed EXPECT does not end the test, so the global is cleared here by hand to keep
    // portable mode from leaking into later tests.
    PortableMode = false;
}

TEST(Folders, nothing_is_made_before_the_roots_are_set)
{
    TempDir dir;
    auto cwd = fs::current_path();
    // With empty roots the path comes out as the relative "Tmp". Working inside the temporary
    // folder means a folder made by mistake would land where the check below can see it, not in
    // the developer's directory.
    fs::current_path(dir.path());
    {
        ExpectAsserts asserts;
        ProgramPaths::Init(wxString(), wxString());
        EXPECT_EQ(S(GetDir(FolderKind::Tmp)), "Tmp");
        // A lower bound, because reading an unset root reports too, before Path complains about
        // its empty base. What counts is that Path's message comes last.
        EXPECT_GE(asserts.count(), 1);
        EXPECT_EQ(asserts.lastMessage(), "Base directory must be non-empty");
    }
    EXPECT_FALSE(fs::exists(dir.file("Tmp")));
    // The working directory belongs to the whole process, so it is put back for the other tests,
    // and before the TempDir is destroyed.
    fs::current_path(cwd);
}
