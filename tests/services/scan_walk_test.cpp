// The disk scan's walk over real folder trees in a scratch folder, against a
// small movie database and a real collection: what it examines, skips,
// matches and records, in which order, and how it ends (abort, close,
// loops, unreadable and vanishing entries). The matcher is a stand-in that
// knows a few names, so that these tests are about the walk alone.
#include "tests/app/collection_fixture.h"
#include "tests/support/locales.h"

#include "app/collection.h"
#include "app/records.h"
#include "app/schema.h"
#include "services/scan_match.h"
#include "services/scan_report.h"
#include "services/scan_walk.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/types.h>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;
using collectiontest::CollectionTest;

namespace {

constexpr int kMatrix = 1, kCasablanca = 2, kAlien = 3, kAmelie = 4;

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::string U(const wxString& s) { return std::string(s.utf8_str()); }
std::string Bytes(const char* s) { return s ? s : ""; }

// What a walk with one closed folder gave. A root test process walks in a
// child that has become an unprivileged user, and this comes back through a
// pipe.
struct ClosedWalkResult {
    int openError = 0; // errno of opening the closed folder directly (0: it opened)
    unsigned int added = 0, failed = 0, examined = 0;
    size_t listed = 0;
    std::string addedText, notAddedText;

    std::string Encode() const
    {
        std::ostringstream out;
        out << openError << ' ' << added << ' ' << failed << ' ' << examined << ' ' << listed << ' '
            << addedText.size() << ' ' << notAddedText.size() << '\n'
            << addedText << notAddedText;
        return out.str();
    }
    static bool Decode(const std::string& bytes, ClosedWalkResult* result)
    {
        std::istringstream in(bytes);
        size_t addedSize = 0, notAddedSize = 0;
        in >> result->openError >> result->added >> result->failed >> result->examined >> result->listed >>
            addedSize >> notAddedSize;
        if (!in || in.get() != '\n')
            return false;
        const size_t start = static_cast<size_t>(in.tellg());
        if (bytes.size() != start + addedSize + notAddedSize)
            return false;
        result->addedText = bytes.substr(start, addedSize);
        result->notAddedText = bytes.substr(start + addedSize);
        return true;
    }
};

// Gives a folder at mode 000 its owner's rights back when the test ends,
// however it ends, so that the scratch tree can be removed by a user who is
// not root.
class ClosedFolder {
public:
    explicit ClosedFolder(fs::path path, fs::perms mode = fs::perms::none) : m_Path(std::move(path))
    {
        fs::permissions(m_Path, mode);
    }
    ~ClosedFolder()
    {
        std::error_code ec;
        fs::permissions(m_Path, fs::perms::owner_all, ec);
    }
    ClosedFolder(const ClosedFolder&) = delete;
    ClosedFolder& operator=(const ClosedFolder&) = delete;

private:
    fs::path m_Path;
};

// The unprivileged user and group ("nobody" on most systems).
constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;

// Child exit codes that mean the refusal cannot be staged here (the test is
// skipped with the child's message) rather than that the walk went wrong.
constexpr int kCannotDrop = 10;
constexpr int kTreeOutOfReach = 11;

void WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

std::string ReadAll(int fd)
{
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// In the forked child: becomes the unprivileged user for good. "" when it
// did, else why not.
std::string DropToUnprivilegedUser()
{
    // Refused in some user namespaces; harmless then, since no group can
    // open a folder at mode 000.
    (void)setgroups(0, nullptr);
    if (setgid(kUnprivilegedGroup) != 0)
        return std::string("setgid: ") + std::strerror(errno);
    if (setuid(kUnprivilegedUser) != 0)
        return std::string("setuid: ") + std::strerror(errno);
    if (setuid(0) == 0)
        return "the process could become root again";
    return "";
}

class ScanWalkTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        m_Database = c4_Storage();
        BindMovieDatabase(m_Database);
        MovieTable.SetSize(5);
        col::Title(MovieTable[kMatrix]) = "Matrix, (The)";
        col::Year(MovieTable[kMatrix]) = 1999;
        col::Title(MovieTable[kCasablanca]) = "Casablanca";
        col::Year(MovieTable[kCasablanca]) = 1942;
        col::Title(MovieTable[kAlien]) = "Alien";
        col::Year(MovieTable[kAlien]) = 1979;
        col::Title(MovieTable[kAmelie]) = "Fabuleux destin d'Am\xe9lie Poulain, (Le)";
        col::SecondTitle(MovieTable[kAmelie]) = "Amelie";
        DatabaseMovieCount = MovieTable.GetSize();
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
        root = fs::path(tree.path()) / "Videos";
        fs::create_directories(root);
    }

    // The stand-in matcher: a name holding one of the known words.
    int Match(const wxString& name)
    {
        asked.push_back(U(name));
        const wxString lower = name.Lower();
        if (onMatch)
            onMatch(U(name));
        if (lower.Contains("matrix")) return kMatrix;
        if (lower.Contains("casablanca")) return kCasablanca;
        if (lower.Contains("alien")) return kAlien;
        if (lower.Contains("amelie")) return kAmelie;
        return 0;
    }

    std::unique_ptr<CScanWalk> Walk(const fs::path& folder, bool subfolders, bool preview, bool run = true)
    {
        ScanWalkLinks links;
        links.m_Match = [this](const wxString& name) { return Match(name); };
        auto walk = std::make_unique<CScanWalk>(wxString::FromUTF8(folder.string()), subfolders, preview, links);
        if (run)
            walk->RunToEnd();
        return walk;
    }

    std::string P(const std::string& relative) const { return (root / relative).string(); }

    // A preview walk of `folder` and its subfolders with `closed` at mode
    // 000. Root opens a folder whatever its mode, so a root test process
    // hands the tree to the unprivileged user and walks in a child that has
    // become that user. `skip` says why the refusal cannot be staged here.
    ClosedWalkResult WalkWithClosedFolder(const fs::path& folder, const fs::path& closed, std::string* skip)
    {
        ClosedWalkResult result;
        auto walk = Walk(folder, true, true, false); // reads the collection here, in this process
        const auto run = [&] {
            DIR* dir = opendir(closed.c_str());
            result.openError = dir ? 0 : errno;
            if (dir)
                closedir(dir);
            walk->RunToEnd();
            result.added = walk->Counts().m_Added;
            result.failed = walk->Counts().m_Failed;
            result.examined = walk->Counts().m_Examined;
            result.listed = walk->FoldersListed();
            result.addedText = U(walk->AddedText());
            result.notAddedText = U(walk->NotAddedText());
        };
        if (geteuid() != 0) {
            run();
            return result;
        }
        const fs::path top = tree.path();
        EXPECT_EQ(lchown(top.c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0) << std::strerror(errno);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top))
            EXPECT_EQ(lchown(entry.path().c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0)
                << entry.path() << ": " << std::strerror(errno);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2: " << std::strerror(errno);
            return result;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            // Plain work only, and _exit: nothing of the test runner runs here.
            close(fds[0]);
            int code = 0;
            std::string out = DropToUnprivilegedUser();
            if (!out.empty()) {
                code = kCannotDrop;
            } else if (access(top.c_str(), R_OK | X_OK) != 0) {
                out = "the scratch folder " + top.string() + " cannot be reached by user 65534: " +
                      std::strerror(errno);
                code = kTreeOutOfReach;
            } else {
                try {
                    run();
                    out = result.Encode();
                } catch (const std::exception& e) {
                    out = e.what();
                    code = 3;
                }
            }
            WriteAll(fds[1], out);
            _exit(code);
        }
        close(fds[1]);
        if (pid < 0) {
            ADD_FAILURE() << "fork: " << std::strerror(errno);
            close(fds[0]);
            return result;
        }
        const std::string bytes = ReadAll(fds[0]);
        close(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status)) {
            ADD_FAILURE() << "the walking child did not exit (status " << status << ")";
            return result;
        }
        const int code = WEXITSTATUS(status);
        if (code == kCannotDrop || code == kTreeOutOfReach)
            *skip = bytes;
        else if (code != 0 || !ClosedWalkResult::Decode(bytes, &result))
            ADD_FAILURE() << "the walking child ended with " << code << ": " << bytes;
        return result;
    }

    // The owned videos' locations, in table order.
    std::vector<std::string> Locations()
    {
        std::vector<std::string> out;
        for (int r = 1; r < OwnedVideoTable.GetSize(); ++r)
            out.push_back(U(latin1::ToWx(static_cast<const char*>(col::Location(OwnedVideoTable[r])))));
        return out;
    }

    c4_Storage m_Database;
    testsupport::TempDir tree{testsupport::ScratchReach::OtherUsers};
    fs::path root;
    std::vector<std::string> asked;
    std::function<void(const std::string&)> onMatch;
};

TEST(ScanRules, extensions_disc_tags_names_and_joins)
{
    const std::vector<wxString>& all = ScanExtensions();
    ASSERT_EQ(all.size(), 22u);
    EXPECT_EQ(all.front(), "ts");
    EXPECT_EQ(all.back(), "ifo");
    struct { const char* ext; bool video; } extensions[] = {
        {"avi", true}, {"AVI", true}, {"Mkv", true}, {"mpeg", true}, {"263", true}, {"srt", false},
        {"jpg", false}, {"", false}, {"avi ", false}, {"m2ts", false},
    };
    for (const auto& c : extensions)
        EXPECT_EQ(IsScanExtension(c.ext), c.video) << c.ext;

    struct { const char* path; const char* tag; const char* name; } discs[] = {
        {"/films/Alien/VIDEO_TS", "VIDEO_TS", "Alien"}, {"/films/Alien/video_ts/", "VIDEO_TS", "Alien"},
        {"/films/Up/BDMV", "BDMV", "Up"},               {"/films/Home/Avchd", "AVCHD", "Home"},
        {"/VIDEO_TS", "VIDEO_TS", ""},                  {"/films/Alien", "", "films"},
        {"/films/bdmv.backup", "", "films"},
        // A disc of a set in a folder of its own is named by the film's
        // folder too.
        {"/films/The Lake House (2006)/Disc 1/VIDEO_TS", "VIDEO_TS", "The Lake House (2006) Disc 1"},
        {"/films/Alien/DVD2/BDMV", "BDMV", "Alien DVD2"},
        {"/films/Alien/cd_1/VIDEO_TS", "VIDEO_TS", "Alien cd_1"},
        {"/Disc 2/VIDEO_TS", "VIDEO_TS", "Disc 2"},
        {"/films/Discovery/VIDEO_TS", "VIDEO_TS", "Discovery"},
        {"/films/Disc 123/VIDEO_TS", "VIDEO_TS", "Disc 123"},
    };
    for (const auto& c : discs) {
        EXPECT_EQ(DiscTagOfFolder(c.path), c.tag) << c.path;
        EXPECT_EQ(DiscItemName(c.path), c.name) << c.path;
    }
    EXPECT_EQ(JoinScanPath("/a/B", "c.avi"), "/a/B/c.avi");
    EXPECT_EQ(JoinScanPath("/", "c.avi"), "/c.avi");
    EXPECT_EQ(LowerAsciiLetters(wxString::FromUTF8("ÉTÉ The MATRIX")), wxString::FromUTF8("ÉtÉ the matrix"))
        << "only A-Z are lowered";
}

TEST_F(ScanWalkTest, a_tree_is_walked_breadth_first_with_discs_as_one_video_and_no_trace_of_other_files)
{
    for (const char* f : {"The.Matrix.1999.1080p.mkv", "Casablanca (1942).AVI", "alien.iso", "notes.srt",
                          "cover.jpg", "unknown film.avi", ".hidden alien.avi", "README", "Films/Upper/CASABLANCA.MKV",
                          "Films/Alien/VIDEO_TS/VTS_01_1.VOB", "Films/Alien/VIDEO_TS/VIDEO_TS.IFO",
                          "Films/Casablanca/BDMV/STREAM/00001.m2ts", "Films/Casablanca/BDMV/alien.avi",
                          "Films/.hidden/alien.avi", "Films/Matrix/AVCHD/x.mts"})
        Touch(root / f);
    auto walk = Walk(root, true, true);

    EXPECT_EQ(walk->Counts().m_Added, 7u);
    EXPECT_EQ(walk->Counts().m_Failed, 1u);
    EXPECT_EQ(walk->Counts().m_Already, 0u);
    // The disc folders are matched by the name of the folder that holds them.
    EXPECT_EQ(asked, (std::vector<std::string>{"Casablanca (1942)", "The.Matrix.1999.1080p", "alien", "unknown film",
                                               "CASABLANCA", "Alien", "Casablanca", "Matrix"}));
    const std::string added = U(walk->AddedText());
    const std::string expected = P("Casablanca (1942).AVI") + "\n=> Casablanca (1942)\n\n" +
                                 P("The.Matrix.1999.1080p.mkv") + "\n=> The Matrix (1999)\n\n" +
                                 P("alien.iso") + "\n=> Alien (1979)\n\n" +
                                 P("Films/Upper/CASABLANCA.MKV") + "\n=> Casablanca (1942)\n\n" +
                                 P("Films/Alien/VIDEO_TS") + "\n=> Alien (1979)\n\n" +
                                 P("Films/Casablanca/BDMV") + "\n=> Casablanca (1942)\n\n" +
                                 P("Films/Matrix/AVCHD") + "\n=> The Matrix (1999)\n\n";
    EXPECT_EQ(added, expected);
    EXPECT_EQ(U(walk->NotAddedText()), P("unknown film.avi") + "  (" + ScanNoTitleReason + ")\n")
        << "every file that cannot be added says why";
    EXPECT_TRUE(Locations().empty()) << "a preview records nothing";
}

// The standard Videos folder of a Japanese, Russian or Greek desktop, a
// folder named in two scripts, a home folder outside Latin-1: every video
// under it is recorded, and its location comes back whole from the file.
TEST_F(ScanWalkTest, videos_under_folders_named_in_other_scripts_are_recorded_with_their_whole_paths)
{
    const char* const folders[] = {
        "Vid\xC3\xA9os \xE6\x98\xA0\xE7\x94\xBB",      // Vidéos 映画
        "\xE3\x83\x93\xE3\x83\x87\xE3\x82\xAA",          // ビデオ
        "\xD0\x92\xD0\xB8\xD0\xB4\xD0\xB5\xD0\xBE",      // Видео
        "\xC5\x82ukasz/\xCE\x92\xCE\xAF\xCE\xBD\xCF\x84\xCE\xB5\xCE\xBF", // łukasz/Βίντεο
    };
    std::vector<std::string> expected;
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        const fs::path videos = root / folder;
        Touch(videos / "Casablanca (1942).mkv");
        Touch(videos / "The Matrix.mkv");
        Touch(videos / "Alien.avi");
        Touch(videos / "L\xC3\xA9on.avi"); // a film the stand-in does not know
        auto walk = Walk(videos, false, false);
        EXPECT_EQ(walk->Counts().m_Added, 3u);
        EXPECT_EQ(walk->Counts().m_Failed, 1u);
        EXPECT_EQ(U(walk->NotAddedText()).find("cannot store"), std::string::npos) << U(walk->NotAddedText());
        for (const char* name : {"Alien.avi", "Casablanca (1942).mkv", "The Matrix.mkv"})
            expected.push_back((videos / name).string());
    }
    ASSERT_EQ(Save(), SaveResult::Saved);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    std::vector<std::string> stored = Locations();
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
    // A second scan finds them recorded already.
    auto again = Walk(root / folders[0], false, false);
    EXPECT_EQ(again->Counts().m_Added, 0u);
    EXPECT_EQ(again->Counts().m_Already, 3u);
}

TEST_F(ScanWalkTest, every_extension_in_either_case_is_a_video)
{
    for (const wxString& ext : ScanExtensions()) {
        Touch(root / ("alien." + U(ext)));
        Touch(root / ("ALIEN2." + U(ext.Upper())));
    }
    Touch(root / "alien.srt");
    auto walk = Walk(root, false, true);
    EXPECT_EQ(walk->Counts().m_Added, 44u);
    EXPECT_EQ(walk->Counts().m_Failed, 0u);
}

TEST_F(ScanWalkTest, without_subfolders_only_the_chosen_folders_own_files_are_examined)
{
    Touch(root / "alien.avi");
    Touch(root / "sub/matrix.avi");
    Touch(root / "Casablanca/VIDEO_TS/a.vob");
    auto walk = Walk(root, false, true);
    EXPECT_EQ(walk->Counts().m_Added, 1u);
    EXPECT_EQ(walk->Counts().m_Examined, 1u);
    EXPECT_EQ(asked, (std::vector<std::string>{"alien"}));
}

TEST_F(ScanWalkTest, a_chosen_disc_folder_is_one_video_named_by_its_parent)
{
    Touch(root / "Alien/VIDEO_TS/VTS_01_1.VOB");
    auto walk = Walk(root / "Alien/VIDEO_TS", true, false);
    EXPECT_EQ(walk->Counts().m_Added, 1u);
    EXPECT_EQ(walk->Counts().m_Examined, 1u);
    ASSERT_EQ(Locations(), (std::vector<std::string>{P("Alien/VIDEO_TS")}));
    const int mediaRow = col::MediaType(OwnedVideoTable[1]) + 1;
    EXPECT_EQ(std::string(col::Text(UserMediaTypeTable[mediaRow])), "VIDEO_TS");
}

// A disc folder at the top (of a drive, or named without the folder
// above it) has no name to be matched by, and says so.
TEST_F(ScanWalkTest, a_disc_folder_with_no_folder_above_it_is_listed_with_its_reason)
{
    Touch(root / "VIDEO_TS/VTS_01_1.VOB");
    struct WorkingFolder {
        fs::path m_Before = fs::current_path();
        explicit WorkingFolder(const fs::path& to) { fs::current_path(to); }
        ~WorkingFolder() { fs::current_path(m_Before); }
    };
    std::unique_ptr<CScanWalk> walk;
    {
        const WorkingFolder in(root);
        walk = Walk("VIDEO_TS", true, true);
    }
    EXPECT_EQ(walk->Counts().m_Failed, 1u);
    EXPECT_EQ(U(walk->NotAddedText()),
              "VIDEO_TS  (a disc folder with no folder above it whose name could tell its movie)\n");
    EXPECT_TRUE(asked.empty()) << "there is no name to match";
}

TEST_F(ScanWalkTest, a_real_scan_records_each_match_once_under_its_real_path_and_a_second_scan_adds_nothing)
{
    for (const char* f : {"Movies/The.Matrix.1999.mkv", "Movies/Alien.AVI", "Movies/nothing.avi", "Other/Amelie.mp4"})
        Touch(root / f);
    const int filesBefore = FileLinkedMovieCount;
    auto first = Walk(root, true, false);
    EXPECT_EQ(first->Counts().m_Added, 3u);
    EXPECT_EQ(first->Counts().m_Failed, 1u);
    EXPECT_EQ(first->RecordedCount(), 3u);
    EXPECT_EQ(Locations(), (std::vector<std::string>{P("Movies/Alien.AVI"), P("Movies/The.Matrix.1999.mkv"),
                                                     P("Other/Amelie.mp4")}))
        << "the folder part keeps its case, joined with /";
    EXPECT_EQ(FileLinkedMovieCount, filesBefore + 3);
    for (int r = 1; r < OwnedVideoTable.GetSize(); ++r) {
        c4_RowRef video = OwnedVideoTable[r];
        EXPECT_EQ(DecodeIdList(Bytes(col::Languages(video))), (std::vector<int>{1})) << "the recent language";
        EXPECT_EQ(col::DiscCount(video), 1);
    }
    const int alienRecord = RecordOf(kAlien);
    ASSERT_GT(alienRecord, 0);
    EXPECT_EQ(VideoChain(alienRecord).size(), 1u);
    EXPECT_NE(U(first->AddedText()).find("=> Le Fabuleux destin d'Am\xc3\xa9lie Poulain <Amelie>????\n\n"),
              std::string::npos)
        << U(first->AddedText());

    asked.clear();
    auto second = Walk(root, true, false);
    EXPECT_EQ(second->Counts().m_Added, 0u);
    EXPECT_EQ(second->Counts().m_Already, 3u);
    EXPECT_EQ(second->Counts().m_Failed, 1u);
    EXPECT_EQ(asked, (std::vector<std::string>{"nothing"})) << "a recorded video is not matched again";
    EXPECT_EQ(OwnedVideoTable.GetSize(), 4);
}

TEST_F(ScanWalkTest, a_preview_counts_as_the_real_scan_does_and_leaves_the_collection_untouched)
{
    for (const char* f : {"a/alien.avi", "a/ALIEN.avi", "b/matrix.mkv", "b/none.mkv"})
        Touch(root / f);
    auto preview = Walk(root, true, true);
    EXPECT_EQ(OwnedVideoTable.GetSize(), 1) << "only the empty row 0";
    auto real = Walk(root, true, false);
    for (auto get : {&ScanCounts::m_Added, &ScanCounts::m_Already, &ScanCounts::m_Failed})
        EXPECT_EQ(preview->Counts().*get, real->Counts().*get);
    EXPECT_EQ(real->Counts().m_Already, 1u) << "two names that differ only in A-Z case are one location";
}

TEST_F(ScanWalkTest, the_recorded_location_test_ignores_the_case_of_a_to_z_only)
{
    Touch(root / "alien.avi");
    Touch(root / "matrix.avi");
    CEditedRecord e = testsupport::NewVideoRecord(kAlien, "avi", U(LowerAsciiLetters(wxString::FromUTF8(P("ALIEN.AVI")))).c_str());
    ASSERT_TRUE(SaveVideoRecord(e));
    auto walk = Walk(root, false, true);
    EXPECT_EQ(walk->Counts().m_Already, 1u);
    EXPECT_EQ(walk->Counts().m_Added, 1u);
}

TEST_F(ScanWalkTest, a_path_with_a_letter_beyond_latin1_is_matched_in_preview_and_recorded_by_a_real_scan)
{
    Touch(root / "\xd0\x90lien alien.avi"); // a Cyrillic letter: no Latin-1 form
    for (bool preview : {true, false}) {
        auto walk = Walk(root, false, preview);
        EXPECT_EQ(walk->Counts().m_Added, 1u);
        EXPECT_EQ(walk->Counts().m_Failed, 0u);
        EXPECT_EQ(U(walk->NotAddedText()), "");
    }
    EXPECT_EQ(Locations(), (std::vector<std::string>{P("\xd0\x90lien alien.avi")}));
    EXPECT_TRUE(log.failures.empty()) << "no message window per file";
}

// File names are read as UTF-8 in every locale: under a locale of another
// character set the refusal of a name that is not UTF-8 names the locale.
TEST_F(ScanWalkTest, a_name_that_is_not_utf8_is_refused_naming_a_locale_of_another_character_set)
{
    Touch(root / "L\xE9on alien.avi");
    Touch(root / "caf\xE9" / "alien.avi");
    const struct Case {
        const char* lcAll;
        const char* lang;
        std::string note;
    } cases[] = {
        {"de_DE.ISO-8859-1", "en_US.UTF-8",
         ": file names are read as UTF-8 in every locale, and this one, de_DE.ISO-8859-1, writes names in a "
         "character set of its own"},
        {nullptr, "fr_FR.ISO-8859-15@euro",
         ": file names are read as UTF-8 in every locale, and this one, fr_FR.ISO-8859-15@euro, writes names in "
         "a character set of its own"},
        {"de_DE.UTF-8", nullptr, ""},
        {"de_DE.utf8", nullptr, ""},
        {"C", "de_DE.ISO-8859-1", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcAll ? c.lcAll : c.lang ? c.lang : "no locale");
        const testsupport::ScopedEnvironment environment({{"LC_ALL", c.lcAll}, {"LC_CTYPE", nullptr}, {"LANG", c.lang}});
        auto walk = Walk(root, true, true);
        EXPECT_EQ(U(walk->NotAddedText()),
                  P("caf\\xE9") + "  (this folder's name is not valid UTF-8 text, and it was not walked" + c.note +
                      ")\n" + P("L\\xE9on alien.avi") + "  (its name is not valid UTF-8 text" + c.note + ")\n");
    }
}

TEST_F(ScanWalkTest, names_that_are_only_loosely_utf8_are_listed_escaped_and_never_matched)
{
    Touch(root / "alien.avi");
    Touch(root / "\xF4\x90\x80\x80 alien.avi"); // above U+10FFFF
    Touch(root / "\xED\xA0\x80 alien.avi");      // a surrogate
    Touch(root / "\xC0\xAF alien.avi");           // an overlong slash
    auto walk = Walk(root, false, true);
    EXPECT_EQ(walk->Counts().m_Added, 1u) << "only the well-formed name";
    EXPECT_EQ(walk->Counts().m_Failed, 3u);
    const std::string notes = U(walk->NotAddedText());
    const std::string why = "  (its name is not valid UTF-8 text)";
    for (const char* shown : {"\\xF4\\x90\\x80\\x80 alien.avi", "\\xED\\xA0\\x80 alien.avi", "\\xC0\\xAF alien.avi"})
        EXPECT_NE(notes.find(P(shown) + why), std::string::npos) << shown << " in " << notes;
}

TEST_F(ScanWalkTest, a_match_the_collection_refuses_counts_as_failed_with_its_reason)
{
    Touch(root / "alien.avi");
    Touch(root / "matrix.avi");
    ScanWalkLinks links;
    links.m_Match = [this](const wxString& name) { return Match(name); };
    links.m_Record = [](const ScanItem& item, int movie, wxString* why) {
        if (movie == kAlien) {
            *why = "the disk is full";
            return false;
        }
        return RecordScannedVideo(item, movie, why);
    };
    CScanWalk walk(wxString::FromUTF8(root.string()), false, false, links);
    walk.RunToEnd();
    EXPECT_EQ(walk.Counts().m_Added, 1u);
    EXPECT_EQ(walk.Counts().m_Failed, 1u);
    EXPECT_EQ(U(walk.NotAddedText()), P("alien.avi") + "  (the disk is full)\n");
    EXPECT_EQ(U(walk.AddedText()), P("matrix.avi") + "\n=> The Matrix (1999)\n\n");
    EXPECT_EQ(Locations(), (std::vector<std::string>{P("matrix.avi")}));
}

TEST_F(ScanWalkTest, a_folder_link_pointing_back_up_is_not_followed_but_a_file_link_is_a_video)
{
    Touch(root / "a/alien.avi");
    fs::create_directory_symlink(root, root / "a/loop");
    fs::create_directory_symlink(root / "a", root / "again");
    fs::create_symlink(root / "a/alien.avi", root / "matrix.avi");
    auto walk = Walk(root, true, true);
    EXPECT_TRUE(walk->Ended());
    EXPECT_EQ(walk->Counts().m_Added, 2u);
    EXPECT_EQ(walk->FoldersListed(), 2u);
}

TEST_F(ScanWalkTest, a_folder_that_cannot_be_read_gives_nothing_but_its_reason)
{
    Touch(root / "alien.avi");
    Touch(root / "gone/matrix.avi");
    // A folder removed while the scan runs cannot be listed.
    onMatch = [&](const std::string&) { fs::remove_all(root / "gone"); };
    auto walk = Walk(root, true, true);
    const std::string notAdded = U(walk->NotAddedText());
    EXPECT_EQ(notAdded, P("gone") + "  (this folder could not be read: No such file or directory)\n");
    EXPECT_EQ(walk->Counts().m_Added, 1u);
    EXPECT_EQ(walk->Counts().m_Failed, 0u);
}

TEST_F(ScanWalkTest, a_folder_without_permission_is_reported_with_its_reason_and_the_rest_is_walked)
{
    const std::string refused = std::string("  (this folder could not be read: ") + std::strerror(EACCES) + ")\n";
    struct {
        const char* closed; // relative to the chosen folder; "" is the chosen one
        unsigned int added;
        size_t listed;
        std::vector<std::pair<std::string, std::string>> found; // path, the movie it was taken for
    } cases[] = {
        {"Films/locked", 3, 3,
         {{"alien.avi", "Alien (1979)"},
          {"Films/casablanca.mkv", "Casablanca (1942)"},
          {"Films/zz after/amelie.mp4", "Le Fabuleux destin d'Am\xc3\xa9lie Poulain <Amelie>????"}}},
        {"", 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("closed: '") + c.closed + "'");
        fs::remove_all(root);
        for (const char* f : {"alien.avi", "Films/casablanca.mkv", "Films/locked/matrix.avi",
                              "Films/locked/inner/matrix 2.avi", "Films/zz after/amelie.mp4"})
            Touch(root / f);
        const fs::path closed = *c.closed ? root / c.closed : root;
        std::string skip;
        ClosedWalkResult result;
        {
            ClosedFolder guard(closed);
            result = WalkWithClosedFolder(root, closed, &skip);
        }
        if (!skip.empty())
            GTEST_SKIP() << "a folder cannot be closed to this test: " << skip;
        ASSERT_EQ(result.openError, EACCES) << "the closed folder could still be opened, so nothing was tested";
        EXPECT_EQ(result.notAddedText, closed.string() + refused)
            << "one line with the folder and the reason, nothing from inside it";
        std::string added;
        for (const auto& f : c.found)
            added += P(f.first) + "\n=> " + f.second + "\n\n";
        EXPECT_EQ(result.addedText, added) << "the folders beside and after the closed one are walked";
        EXPECT_EQ(result.added, c.added);
        EXPECT_EQ(result.examined, c.added) << "nothing inside the closed folder was looked at";
        EXPECT_EQ(result.failed, 0u) << "a closed folder is no failed video";
        EXPECT_EQ(result.listed, c.listed);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_FALSE(fs::exists(root)) << "the tree goes, closed folder and all";
}

TEST_F(ScanWalkTest, files_of_a_folder_that_may_be_listed_but_not_entered_fail_with_their_reason)
{
    for (const char* f : {"alien.avi", "Films/half/matrix.avi", "Films/half/notes.txt", "Films/half/inner/casablanca.avi"})
        Touch(root / f);
    const fs::path half = root / "Films/half";
    std::string skip;
    ClosedWalkResult result;
    {
        // Its names can be read, but nothing in it can be looked at.
        ClosedFolder guard(half, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        result = WalkWithClosedFolder(root, half, &skip);
    }
    if (!skip.empty())
        GTEST_SKIP() << "a folder cannot be closed to this test: " << skip;
    ASSERT_EQ(result.openError, 0) << "the folder can be listed";
    const std::string refused = std::strerror(EACCES);
    EXPECT_NE(result.notAddedText.find(P("Films/half/matrix.avi") + "  (this file could not be read: " + refused + ")\n"),
              std::string::npos)
        << result.notAddedText;
    EXPECT_EQ(result.notAddedText.find("notes.txt"), std::string::npos) << "only videos are looked up";
    EXPECT_EQ(result.addedText, P("alien.avi") + "\n=> Alien (1979)\n\n");
    EXPECT_EQ(result.failed, 1u) << "the video that could not be looked at counts as not added";
}

TEST_F(ScanWalkTest, a_file_that_vanishes_before_its_turn_is_neither_counted_nor_recorded)
{
    Touch(root / "a alien.avi");
    Touch(root / "b matrix.avi");
    onMatch = [&](const std::string& name) {
        if (name == "a alien")
            fs::remove(root / "b matrix.avi");
    };
    auto walk = Walk(root, false, false);
    EXPECT_EQ(walk->Counts().m_Added, 1u);
    EXPECT_EQ(walk->Counts().m_Failed, 0u);
    EXPECT_EQ(Locations(), (std::vector<std::string>{P("a alien.avi")}));
}

TEST_F(ScanWalkTest, abort_ends_after_the_folder_in_hand_and_stop_after_the_item_in_hand)
{
    for (int i = 0; i < 5; ++i) {
        Touch(root / ("alien " + std::to_string(i) + ".avi"));
        Touch(root / "sub" / ("matrix " + std::to_string(i) + ".avi"));
    }
    auto aborted = Walk(root, true, true, false);
    while (aborted->Counts().m_Examined == 0)
        aborted->Step(std::chrono::steady_clock::now());
    aborted->RequestAbort();
    aborted->RunToEnd();
    EXPECT_EQ(aborted->Counts().m_Added, 5u) << "the chosen folder is finished, its subfolder never started";

    auto stopped = Walk(root, true, false, false);
    while (stopped->Counts().m_Examined < 2)
        stopped->Step(std::chrono::steady_clock::now());
    stopped->StopNow();
    stopped->RunToEnd();
    EXPECT_EQ(stopped->Counts().m_Added, 2u);
    EXPECT_EQ(stopped->RecordedCount(), 2u);

    auto before = Walk(root, true, true, false);
    before->RequestAbort();
    before->RunToEnd();
    EXPECT_EQ(before->Counts().m_Examined, 0u) << "an abort before the start examines nothing";
}

TEST_F(ScanWalkTest, without_a_recent_language_a_video_gets_the_silent_entry)
{
    col::InfoValue(CollectionInfoView[kInfoRecentLanguagesRow]) = 0;
    EXPECT_EQ(RecentLanguageItem(), wxString(wxUniChar(0xA4)));
    col::InfoValue(CollectionInfoView[kInfoRecentLanguagesRow]) = 1;
    EXPECT_EQ(RecentLanguageItem(), wxString("english") + wxUniChar(0xA4));
    col::InfoValue(CollectionInfoView[kInfoRecentLanguagesRow]) = 999;
    EXPECT_EQ(RecentLanguageItem(), wxString(wxUniChar(0xA4))) << "a row outside the table";

    col::InfoValue(CollectionInfoView[kInfoRecentLanguagesRow]) = 0;
    Touch(root / "alien.avi");
    auto walk = Walk(root, false, false);
    ASSERT_EQ(OwnedVideoTable.GetSize(), 2);
    EXPECT_EQ(DecodeIdList(Bytes(col::Languages(OwnedVideoTable[1]))), (std::vector<int>{0}));
}

TEST_F(ScanWalkTest, a_folder_whose_name_only_ends_in_a_disc_tag_is_a_disc_and_a_files_media_type_is_its_lowered_extension)
{
    Touch(root / "Alien/Alien_BDMV/STREAM/00001.m2ts");
    Touch(root / "Alien/Alien_BDMV/alien.avi");
    Touch(root / "Matrix/Matrix.AVI");
    auto walk = Walk(root, true, false);
    EXPECT_EQ(walk->Counts().m_Examined, 2u) << "nothing inside the disc folder is listed";
    EXPECT_EQ(asked, (std::vector<std::string>{"Matrix", "Alien"}));
    ASSERT_EQ(Locations(), (std::vector<std::string>{P("Matrix/Matrix.AVI"), P("Alien/Alien_BDMV")}));
    std::vector<std::string> types;
    for (int r = 1; r < OwnedVideoTable.GetSize(); ++r)
        types.push_back(Bytes(col::Text(UserMediaTypeTable[col::MediaType(OwnedVideoTable[r]) + 1])));
    EXPECT_EQ(types, (std::vector<std::string>{"avi", "BDMV"}));
}

// The report's lines, each a line of the file.
std::vector<std::string> ReportLines(const CScanWalk& walk, bool preview)
{
    std::vector<std::string> lines;
    std::istringstream in(U(BuildScanReport(walk.AddedText(), walk.NotAddedText(), preview)));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ScanWalkTest, a_name_cannot_forge_report_lines_and_a_location_with_a_control_character_is_never_recorded)
{
    Touch(root / "Memento\nfake line.avi");
    // A name built to look like an added match, and one with a tab and an
    // escape character.
    Touch(root / "x\n=> The Matrix (1999)\n\nalien.avi");
    Touch(root / "matrix\t\x1b[2J.mkv");
    Touch(root / "casablanca.avi");
    for (bool preview : {true, false}) {
        auto walk = Walk(root, false, preview);
        EXPECT_EQ(walk->Counts().m_Added, 1u) << "only casablanca.avi";
        EXPECT_EQ(walk->Counts().m_Failed, 3u);
        const std::vector<std::string> lines = ReportLines(*walk, preview);
        int arrows = 0;
        for (const std::string& line : lines) {
            arrows += line.compare(0, 3, "=> ") == 0;
            EXPECT_NE(line, "fake line.avi");
            EXPECT_EQ(line.find_first_of("\t\x1b\r"), std::string::npos) << line;
        }
        EXPECT_EQ(arrows, 1) << "one added match, one \"=> \" line";
        const std::string why = "  (the path holds a control character, which a recorded location must not hold)";
        EXPECT_EQ(U(walk->NotAddedText()), P("Memento\\nfake line.avi") + why + "\n" + P("matrix\\t\\x1B[2J.mkv") + why +
                                               "\n" + P("x\\n=> The Matrix (1999)\\n\\nalien.avi") + why + "\n");
        EXPECT_EQ(asked, (std::vector<std::string>{"casablanca"})) << "a name with a control character is not matched";
        asked.clear();
    }
    EXPECT_EQ(Locations(), (std::vector<std::string>{P("casablanca.avi")}));
}

TEST_F(ScanWalkTest, a_name_that_is_not_utf8_is_listed_with_its_own_bytes_escaped)
{
    Touch(root / "caf\xe9 alien.avi");        // ISO 8859-1
    Touch(root / "\xff\xfe matrix \xc3\xa9.mkv"); // stray bytes, then a valid "é"
    Touch(root / "caf\xe9.srt");              // no video: no trace
    fs::create_directories(root / "dossier \xe9t\xe9");
    Touch(root / "dossier \xe9t\xe9" / "alien.avi");
    auto walk = Walk(root, true, true);
    EXPECT_EQ(walk->Counts().m_Added, 0u);
    EXPECT_EQ(walk->Counts().m_Failed, 2u);
    EXPECT_TRUE(asked.empty()) << "no such name is matched";
    const std::string why = "  (its name is not valid UTF-8 text)\n";
    EXPECT_EQ(U(walk->NotAddedText()),
              P("dossier \\xE9t\\xE9") + "  (this folder's name is not valid UTF-8 text, and it was not walked)\n" +
                  P("\\xFF\\xFE matrix \xc3\xa9.mkv") + why + P("caf\\xE9 alien.avi") + why);
}

TEST_F(ScanWalkTest, a_backslash_or_a_direction_control_in_a_name_reads_one_way_in_the_report_and_is_recorded)
{
    // A backslash and an "n", not a line feed: the line must not read as the
    // escaped name "back", a line feed and a match of its own.
    Touch(root / "back\\n=> Fake Movie (2000) matrix.avi");
    // The right-to-left override shows what follows it turned round (a
    // name no location may hold, which the report lists).
    Touch(root / "casablanca \xe2\x80\xae" "iva.mkv");
    // A folder with a backslash in its name, and in it a name that is not
    // UTF-8 and holds a "\xE9" of its own: escaped once, whole.
    Touch(root / "a\\b" / "caf\xe9 \\xE9 alien.avi");
    auto walk = Walk(root, true, false);
    EXPECT_EQ(walk->Counts().m_Added, 1u);
    EXPECT_EQ(walk->Counts().m_Failed, 2u);
    EXPECT_EQ(U(walk->AddedText()), P("back\\\\n=> Fake Movie (2000) matrix.avi") + "\n=> The Matrix (1999)\n\n");
    EXPECT_EQ(U(walk->NotAddedText()),
              P("casablanca \\u202Eiva.mkv") +
                  "  (the path holds a character that turns the direction of the text round, which a recorded "
                  "location must not hold)\n" +
                  P("a\\\\b/caf\\xE9 \\\\xE9 alien.avi") + "  (its name is not valid UTF-8 text)\n");
    // The collection keeps the real name.
    EXPECT_EQ(Locations(), (std::vector<std::string>{P("back\\n=> Fake Movie (2000) matrix.avi")}));
}

TEST_F(ScanWalkTest, pipes_devices_and_links_that_lead_nowhere_are_listed_with_their_reason_and_never_opened)
{
    // A pipe with no writer: opening it would wait for ever.
    ASSERT_EQ(mkfifo((root / "alien pipe.mkv").c_str(), 0600), 0) << std::strerror(errno);
    fs::create_symlink("/dev/zero", root / "alien zero.mkv");
    fs::create_symlink("/proc/self/fd/0", root / "alien stdin.mkv");
    fs::create_symlink(root / "nowhere.avi", root / "alien gone.avi");
    fs::create_symlink(root / "alien loop.avi", root / "alien loop.avi");
    fs::create_symlink(root / "nowhere.txt", root / "gone.txt"); // no video: no trace
    Touch(root / "matrix.avi");
    auto walk = Walk(root, false, true);
    EXPECT_EQ(walk->Counts().m_Added, 1u);
    EXPECT_EQ(walk->Counts().m_Failed, 5u);
    EXPECT_EQ(asked, (std::vector<std::string>{"matrix"}));
    std::map<std::string, std::string> reasons;
    std::istringstream in(U(walk->NotAddedText()));
    for (std::string line; std::getline(in, line);) {
        const size_t open = line.find("  (");
        ASSERT_NE(open, std::string::npos) << line;
        reasons[line.substr(0, open)] = line.substr(open + 3, line.size() - open - 4);
    }
    // Standard input is whatever the test runner was given: never a file here.
    const std::string stdinReason = reasons[P("alien stdin.mkv")];
    EXPECT_TRUE(stdinReason == "a link to something that is not a regular file" ||
                stdinReason == "a broken link: what it points to does not exist")
        << stdinReason;
    reasons.erase(P("alien stdin.mkv"));
    EXPECT_EQ(reasons, (std::map<std::string, std::string>{
                           {P("alien pipe.mkv"), "not a regular file but a pipe"},
                           {P("alien zero.mkv"), "a link to something that is not a regular file"},
                           {P("alien gone.avi"), "a broken link: what it points to does not exist"},
                           {P("alien loop.avi"), "a link that leads round in a loop"},
                       }));
}

} // namespace

namespace {

// The worker against the same trees: what the GUI thread applies from it is
// what the one-thread walk gives, and stopping it mid-walk joins it.
class ScanWorkerTest : public ScanWalkTest {
protected:
    std::unique_ptr<CScanWorker> Worker(bool preview)
    {
        ScanWalkLinks links;
        links.m_Match = [this](const wxString& name) {
            std::lock_guard<std::mutex> lock(m_AskedMutex);
            return Match(name);
        };
        auto worker = std::make_unique<CScanWorker>(wxString::FromUTF8(root.string()), true, preview, links);
        worker->Start();
        return worker;
    }
    static void DrainAll(CScanWorker& worker)
    {
        while (!worker.Drain([end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5)] { return std::chrono::steady_clock::now() >= end; })) {
        }
    }
    std::mutex m_AskedMutex;
};

TEST_F(ScanWorkerTest, the_worker_gives_what_the_walk_gives_and_records_on_the_draining_thread)
{
    for (int f = 0; f < 30; ++f)
        for (const char* name : {"alien", "matrix", "nothing", "casablanca"})
            Touch(root / ("f" + std::to_string(f)) / (std::string(name) + ".avi"));
    Touch(root / "x/VIDEO_TS/a.vob");
    auto walk = Walk(root, true, true);
    auto preview = Worker(true);
    DrainAll(*preview);
    EXPECT_EQ(U(preview->Tally().m_AddedText), U(walk->AddedText()));
    EXPECT_EQ(U(preview->Tally().m_NotAddedText), U(walk->NotAddedText()));
    EXPECT_EQ(preview->Tally().m_Counts.m_Added, 90u);
    EXPECT_EQ(OwnedVideoTable.GetSize(), 1);

    auto real = Worker(false);
    DrainAll(*real);
    EXPECT_EQ(real->Tally().m_Recorded, 90u);
    EXPECT_EQ(OwnedVideoTable.GetSize(), 91);
    auto again = Worker(false);
    DrainAll(*again);
    EXPECT_EQ(again->Tally().m_Counts.m_Already, 90u);
    EXPECT_EQ(again->Tally().m_Counts.m_Added, 0u);
}

TEST_F(ScanWorkerTest, abort_keeps_whole_folders_and_a_stopped_worker_is_joined_by_its_destructor)
{
    for (int f = 0; f < 40; ++f)
        for (int i = 0; i < 25; ++i)
            Touch(root / ("f" + std::to_string(100 + f)) / ("alien " + std::to_string(i) + ".avi"));
    auto aborted = Worker(true);
    // Apply a few outcomes only, then abort: the worker may be far ahead.
    while (aborted->Tally().m_Counts.m_Added < 30)
        aborted->Drain([] { return true; });
    aborted->RequestAbort();
    DrainAll(*aborted);
    EXPECT_EQ(aborted->Tally().m_Counts.m_Added, 50u) << "the folder in hand is finished, nothing beyond it";

    auto stopped = Worker(false);
    while (stopped->Tally().m_Recorded < 3)
        stopped->Drain([] { return true; });
    stopped->StopNow();
    DrainAll(*stopped);
    EXPECT_EQ(stopped->Tally().m_Recorded, 3u) << "nothing more is applied once stopped";
    EXPECT_EQ(OwnedVideoTable.GetSize(), 4);

    // Gone in the middle of the walk: the destructor stops and joins it.
    auto dropped = Worker(true);
    dropped.reset();
    SUCCEED();
}

} // namespace
