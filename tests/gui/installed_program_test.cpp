// The program as a packager installs it and a desktop starts it: the build
// installed with `cmake --install` into a scratch prefix, its desktop entry
// and AppStream metadata checked by the desktop's own validators, and the
// installed program started from the entry's Exec line, with no
// "Portable.txt" beside it and the installation read-only to it, under
// openbox, on the sample database it finds through XDG_DATA_DIRS, keeping
// the user's files in the user's XDG folders.
#include "app/startup.h"
#include "tests/gui/program_process.h"
#include "tests/gui/reference_picture.h"
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/support/http_test_server.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/imagpng.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDesktopId = "org.reelkeeper.Reelkeeper";
const char* const kInstalledTitle = "^Reelkeeper Movie Database  v2\\.99\\.4$";

std::string Quote(const std::string& s)
{
    std::string quoted = "'";
    for (char c : s)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A shell command's exit code (-1 when it did not end by itself) and what it
// wrote on stdout and stderr.
struct CommandResult {
    int m_Code = -1;
    std::string m_Output;
};
CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.m_Output.append(buffer, n);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status))
        result.m_Code = WEXITSTATUS(status);
    return result;
}

// Every file below the folder, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& folder)
{
    std::set<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory())
            files.insert(fs::relative(it->path(), folder).string());
    return files;
}

// The value of a key of a desktop entry's main group, empty when absent.
std::string DesktopEntryValue(const std::string& entry, const std::string& key)
{
    std::istringstream in(entry);
    std::string line;
    bool mainGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            mainGroup = line == "[Desktop Entry]";
        else if (mainGroup && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return std::string();
}

// What a launcher starts for an Exec line given no file: its words, the
// field codes dropped. The entry is ours, so plain words are enough: a
// quoted argument fails the test rather than being read half.
std::vector<std::string> ExecWords(const std::string& exec)
{
    std::vector<std::string> words;
    std::istringstream in(exec);
    std::string word;
    while (in >> word) {
        EXPECT_EQ(word.find_first_of("\"'\\"), std::string::npos) << exec;
        if (word.size() == 2 && word[0] == '%')
            continue;
        words.push_back(word);
    }
    return words;
}

// Takes the write bits off every file and folder below the folder, and the
// folder's own (as a system's /usr is to its users), or gives the owner's
// back.
void SetReadOnly(const fs::path& folder, bool readOnly)
{
    std::error_code ec;
    std::vector<fs::path> all = {folder};
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        all.push_back(it->path());
    for (const fs::path& p : all) {
        if (readOnly)
            fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove, ec);
        else
            fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
    }
}

// Gives every file and folder below the folder, and the folder, to the user.
bool GiveTo(const fs::path& folder, uid_t user, gid_t group)
{
    std::error_code ec;
    bool given = ::chown(folder.c_str(), user, group) == 0;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        given = ::lchown(it->path().c_str(), user, group) == 0 && given;
    return given && !ec;
}

// The first executable of the name in the folders of a PATH value.
std::string FindOnPath(const std::string& name, const std::string& path)
{
    std::istringstream in(path);
    std::string dir;
    while (std::getline(in, dir, ':')) {
        const fs::path candidate = fs::path(dir) / name;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::string();
}

class InstalledProgram : public ::testing::Test {
protected:
    // A folder of the build's test folder, kept for a look when
    // REELKEEPER_KEEP_INSTALL is set, holding the prefix and the user's home
    // and XDG folders.
    InstalledProgram()
    {
        const fs::path build = fs::path(testprocess::BuiltProgramPath()).parent_path();
        std::string pattern = (build / "tests" / "installed-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no scratch folder");
        m_Dir = pattern;
        m_Build = build;
        m_Prefix = m_Dir / "prefix";
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    }
    ~InstalledProgram() override
    {
        if (m_Program)
            m_Program->Stop(5);
        m_WindowManager.Stop();
        if (std::getenv("REELKEEPER_KEEP_INSTALL"))
            return;
        if (fs::exists(m_Prefix))
            SetReadOnly(m_Prefix, false);
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    // cmake --install of the build, with these words after it (and these
    // variables before it); its output is shown when it fails. It also
    // writes the build's install_manifest.txt, as every install does.
    bool Install(const std::string& arguments, const std::string& environment = "")
    {
        const CommandResult installed =
            RunCommand(environment + Quote(REELKEEPER_CMAKE_COMMAND) + " --install " + Quote(m_Build.string()) + " " +
                       arguments);
        EXPECT_EQ(installed.m_Code, 0) << installed.m_Output;
        return installed.m_Code == 0;
    }

    fs::path Shared(const std::string& relative) const { return m_Prefix / "share" / relative; }
    std::string DesktopEntry() const
    {
        return testsupport::ReadFile(Shared(std::string("applications/") + kDesktopId + ".desktop").string());
    }

    fs::path m_Dir, m_Build, m_Prefix;
    testprocess::WindowManager m_WindowManager;
    std::unique_ptr<testprocess::ProgramProcess> m_Program;
};

TEST_F(InstalledProgram, puts_the_program_its_data_and_its_desktop_files_where_a_desktop_looks_and_they_validate)
{
    ASSERT_TRUE(Install("--prefix " + Quote(m_Prefix.string())));
    const std::string id = kDesktopId;
    std::set<std::string> wanted = {
        "bin/reelkeeper",
        "share/Reelkeeper/Databases/english.movies.dat",
        "share/Reelkeeper/Databases/english.movies.prices.dat",
        "share/applications/" + id + ".desktop",
        "share/metainfo/" + id + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + id + ".svg",
    };
    const int sizes[] = {16, 32, 48, 64, 128, 256};
    for (int size : sizes)
        wanted.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + id + ".png");
    // Nothing else: above all no "Portable.txt", which would keep the
    // installed program in its own folder.
    EXPECT_EQ(FilesBelow(m_Prefix), wanted);
    EXPECT_EQ(access((m_Prefix / "bin" / "reelkeeper").c_str(), X_OK), 0);

    // Each icon is drawn at the size its folder names.
    for (int size : sizes) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        wxImage icon;
        ASSERT_TRUE(icon.LoadFile(Shared("icons/hicolor/" + dir + "/apps/" + id + ".png").string(), wxBITMAP_TYPE_PNG));
        EXPECT_EQ(icon.GetWidth(), size) << dir;
        EXPECT_EQ(icon.GetHeight(), size) << dir;
        EXPECT_TRUE(icon.HasAlpha()) << dir;
    }

    // The desktop's own validators find nothing to say against the entry
    // and the metadata (the network stays out of it).
    const std::string entryPath = Shared("applications/" + id + ".desktop").string();
    const CommandResult entry = RunCommand("desktop-file-validate " + Quote(entryPath));
    EXPECT_EQ(entry.m_Code, 0) << entry.m_Output;
    EXPECT_EQ(entry.m_Output, "");
    const std::string metainfoPath = Shared("metainfo/" + id + ".metainfo.xml").string();
    const CommandResult metainfo = RunCommand("appstreamcli validate --no-net " + Quote(metainfoPath));
    EXPECT_EQ(metainfo.m_Code, 0) << metainfo.m_Output;
    for (const char* complaint : {"E:", "W:", "I:"})
        EXPECT_EQ(metainfo.m_Output.find(complaint), std::string::npos) << metainfo.m_Output;

    // The entry, its icon and the metadata name each other, and the
    // metadata's release is the program's version.
    EXPECT_EQ(DesktopEntryValue(DesktopEntry(), "Icon"), id);
    const std::string metadata = testsupport::ReadFile(metainfoPath);
    EXPECT_NE(metadata.find("<id>" + id + "</id>"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"), std::string::npos);
    EXPECT_NE(metadata.find(std::string("<release version=\"") + ProgramVersion + "\""), std::string::npos)
        << "the metadata's newest release is not " << ProgramVersion;

    // A staged installation (DESTDIR) holds the same files under its stage.
    const fs::path stage = m_Dir / "stage";
    ASSERT_TRUE(Install("--prefix /usr", "DESTDIR=" + Quote(stage.string()) + " "));
    EXPECT_EQ(FilesBelow(stage / "usr"), wanted);
    EXPECT_EQ(FilesBelow(stage).size(), wanted.size()) << "files outside the prefix";
}

TEST_F(InstalledProgram, started_from_its_desktop_entry_opens_the_sample_and_keeps_the_users_files_in_the_xdg_folders)
{
    ASSERT_TRUE(Install("--prefix " + Quote(m_Prefix.string())));
    const std::set<std::string> installed = FilesBelow(m_Prefix);
    // The installation is the system's: its user may not write there. Run
    // as root, the test starts the program as an ordinary user (65534) for
    // that, when that user may pass the folders down to the scratch folder.
    SetReadOnly(m_Prefix, true);
    const bool otherUser = ::geteuid() == 0 && testsupport::OthersMayPass(m_Dir.parent_path());
    if (::geteuid() == 0 && !otherUser)
        std::fprintf(stderr, "note: %s is closed to other users; the program runs as root, whom a read-only "
                             "installation does not stop\n", m_Dir.parent_path().c_str());

    // A new user of a desktop: an empty home, configuration, data, cache and
    // runtime folders of their own, and documents in a folder of another
    // name that only the user's XDG folder list tells.
    const fs::path home = m_Dir / "home", config = m_Dir / "config", data = m_Dir / "data";
    for (const fs::path& folder : {home, config, data, m_Dir / "cache", m_Dir / "run"})
        fs::create_directories(folder);
    fs::permissions(m_Dir / "run", fs::perms::owner_all);
    testsupport::WriteFile((config / "user-dirs.dirs").string(), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // Every server the program may ask is the test's; the update check of
    // the start is off. The window's size is the reference picture's (the
    // size stored is the frame's, openbox's title bar and borders
    // included). The rest of the settings are the defaults.
    testsupport::HttpTestServer server;
    fs::create_directories(config / "Reelkeeper");
    std::string settings = "auto=0\nwidth=1002\nheight=785\nmaximized=0\n";
    for (const char* key : {"site", "imdb", "episodes", "videos", "wall", "update1", "update2", "update3", "updatepage"})
        settings += std::string(key) + "=" + server.BaseUrl() + "/" + key + "/\n";
    for (const char* key : {"pictures1", "pictures2", "pictures3"})
        settings += std::string(key) + "=" + server.BaseUrl() + "/" + key + "/RivuzoDev/\n";
    const fs::path settingsFile = config / "Reelkeeper" / "Reelkeeper.conf";
    testsupport::WriteFile(settingsFile.string(), settings);

    ASSERT_TRUE(m_WindowManager.Start(m_Dir.string())) << m_WindowManager.Error();

    // The program a launcher runs for the entry: the Exec line's first word
    // on the PATH the installation put first.
    const char* testPath = std::getenv("PATH");
    const std::string path = (m_Prefix / "bin").string() + ":" + (testPath ? testPath : "/usr/bin:/bin");
    const std::vector<std::string> words = ExecWords(DesktopEntryValue(DesktopEntry(), "Exec"));
    ASSERT_FALSE(words.empty()) << DesktopEntry();
    testprocess::Launch launch;
    const std::string program = FindOnPath(words[0], path);
    EXPECT_EQ(program, (m_Prefix / "bin" / "reelkeeper").string());
    launch.m_Program = program;
    launch.m_Arguments.assign(words.begin() + 1, words.end());
    if (otherUser) {
        constexpr uid_t kUser = 65534;
        constexpr gid_t kGroup = 65534;
        for (const fs::path& folder : {home, config, data, m_Dir / "cache", m_Dir / "run"})
            ASSERT_TRUE(GiveTo(folder, kUser, kGroup)) << folder;
        fs::permissions(m_Dir, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
        launch.m_Program = "setpriv";
        launch.m_Arguments = {"--reuid=" + std::to_string(kUser), "--regid=" + std::to_string(kGroup),
                              "--clear-groups", "--", program};
        launch.m_Arguments.insert(launch.m_Arguments.end(), words.begin() + 1, words.end());
    }
    launch.m_Directory = home.string();
    launch.m_Environment = {{"HOME", home.string()},
                            {"XDG_CONFIG_HOME", config.string()},
                            {"XDG_DATA_HOME", data.string()},
                            {"XDG_CACHE_HOME", (m_Dir / "cache").string()},
                            {"XDG_RUNTIME_DIR", (m_Dir / "run").string()},
                            {"XDG_DATA_DIRS", (m_Prefix / "share").string()},
                            {"PATH", path},
                            {"REELKEEPER_MESSAGES", "stderr"}};
    launch.m_Unset = {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
    // The tests' pinned font rendering, in a copy the other user may read:
    // the pictures compared below were drawn with it.
    if (const char* fonts = std::getenv("FONTCONFIG_FILE"); fonts && *fonts) {
        const fs::path copy = m_Dir / "fonts.conf";
        std::error_code error;
        fs::copy_file(fonts, copy, fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << fonts << ": " << error.message();
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
        launch.m_Environment.emplace_back("FONTCONFIG_FILE", copy.string());
    }
    launch.m_Stdout = (m_Dir / "out.txt").string();
    launch.m_Stderr = (m_Dir / "err.txt").string();
    m_Program = std::make_unique<testprocess::ProgramProcess>();
    ASSERT_TRUE(m_Program->Start(launch)) << m_Program->Error();
    const auto messages = [this] { return testsupport::ReadFile((m_Dir / "err.txt").string()); };

    // The window of the non-portable program (its title has no "Portable").
    unsigned long window = 0;
    road::Eventually([&window] { return (window = xwindow::Find(kInstalledTitle)) != 0; }, 30);
    ASSERT_NE(window, 0u) << messages();
    const road::Placed w = road::PlaceSized(window, 1000, 760);
    EXPECT_EQ(w.width, 1000) << messages();
    EXPECT_EQ(w.height, 760) << messages();

    // It shows the sample: the menu tabs and the encyclopedia's heading with
    // the sample's count of movies, drawn as the reference picture of the
    // main window at start draws them at this size.
    wxImage reference;
    ASSERT_TRUE(reference.LoadFile(guitest::ReferencePictureFolder() + "/main_window_start.png", wxBITMAP_TYPE_PNG));
    const wxRect heading(0, 0, 490, 56);
    const wxImage wanted = reference.GetSubImage(heading);
    // The pointer stays off the window: a tab under it looks hovered.
    const std::string offWindow = "mousemove 1275 1019";
    road::Xdotool(offWindow);
    wxImage shown;
    guitest::PictureDifference difference;
    const bool drawn = road::Eventually(
        [&] {
            shown = road::GrabImage(w.x + heading.x, w.y + heading.y, heading.width, heading.height);
            difference = guitest::ComparePictures(wanted, shown);
            return !difference.m_SizeDiffers && difference.m_Pixels == 0;
        },
        20);
    if (!drawn) {
        // Beside the new pictures, not among them: a part of a window is no
        // reference picture to accept.
        const fs::path output = m_Build / "tests" / "output";
        fs::create_directories(output);
        const std::string saved = (output / "installed_program_heading.png").string();
        shown.SaveFile(saved, wxBITMAP_TYPE_PNG);
        ADD_FAILURE() << "the installed program's window does not show the sample's heading: " << difference.m_Pixels
                      << " pixels differ from main_window_start.png in " << saved;
    }

    // The working copy of the new user's collection lies in the user's
    // documents folder; a rating given on the movie page (the last of the
    // faces under the title) is a change the collection keeps.
    const fs::path userFolder = home / "Dokumente" / "Reelkeeper";
    EXPECT_EQ(FilesBelow(userFolder / "Tmp").size(), 1u);
    const wxRect faces(755, 160, 145, 28);
    const wxImage unrated = road::GrabImage(w.x + faces.x, w.y + faces.y, faces.width, faces.height);
    road::QuickClick(w.x + 885, w.y + 172);
    road::Xdotool(offWindow);
    EXPECT_TRUE(road::Eventually(
        [&] {
            const guitest::PictureDifference d =
                guitest::ComparePictures(unrated, road::GrabImage(w.x + faces.x, w.y + faces.y, faces.width, faces.height));
            return d.m_Pixels > 50;
        },
        10))
        << "the click gave no rating";

    // Closed by its close box, it ends well and leaves the collection in the
    // user's documents folder and the settings in the user's configuration
    // folder, and nothing in the installation or the home folder beside.
    ASSERT_TRUE(xwindow::RequestClose(window));
    EXPECT_TRUE(m_Program->Wait(30)) << messages();
    EXPECT_EQ(m_Program->ExitCode(), 0) << messages();
    m_Program.reset();
    EXPECT_EQ(messages(), "");

    EXPECT_TRUE(fs::is_regular_file(userFolder / "MyReelkeeping.reel"));
    EXPECT_TRUE(fs::is_regular_file(userFolder / "Backups" / "MyReelkeeping.reel"));
    std::set<std::string> homeFiles;
    for (const std::string& file : FilesBelow(home))
        if (file.rfind("Dokumente/Reelkeeper/", 0) != 0)
            homeFiles.insert(file);
    EXPECT_TRUE(homeFiles.empty()) << "written in the home folder: " << *homeFiles.begin();
    const std::string written = testsupport::ReadFile(settingsFile.string());
    EXPECT_NE(written.find("movies.item="), std::string::npos) << written;
    EXPECT_NE(written.find("width=1002\n"), std::string::npos) << written;
    EXPECT_NE(written.find("maximized=0\n"), std::string::npos) << written;
    for (const std::string& file : FilesBelow(m_Prefix))
        EXPECT_EQ(installed.count(file), 1u) << "written in the installation: " << file;

    // The settings it read are the ones of the user's folder: the picture
    // servers it asked are the test's.
    EXPECT_TRUE(server.WaitForRequests(1, std::chrono::seconds(10))) << "no picture server asked";
    for (const testsupport::HttpRequestRecord& request : server.Requests())
        EXPECT_EQ(request.target.rfind("/pictures", 0), 0u) << request.target;
}

} // namespace
