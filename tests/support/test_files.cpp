// Scratch folders, fixture paths and the toolkit assertion hook for tests.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/string.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {
// Counts the ExpectAsserts objects alive. Above zero, OnAssert records an assertion; at zero it
// reports a test failure.
int g_ExpectDepth = 0;
int g_AssertCount = 0;
std::string g_LastAssert;

// Returns normally in both cases, so the toolkit code behind the failed check goes on running.
void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg)
{
    std::string text = std::string(cond.utf8_str()) + ": " + std::string(msg.utf8_str());
    if (g_ExpectDepth > 0) {
        ++g_AssertCount;
        g_LastAssert = std::string(msg.utf8_str());
        return;
    }
    ADD_FAILURE_AT(std::string(file.utf8_str()).c_str(), line)
        << "toolkit assertion in " << func.utf8_str() << ": " << text;
}
} // namespace

TempDir::TempDir(ScratchReach reach) : m_Path(MakeScratchFolder("reelkeeper-test-", reach))
{
    if (m_Path.empty()) {
        // Saved first, because ScratchParent and the string building below make calls that may
        // overwrite errno.
        const int error = errno;
        throw std::runtime_error("cannot make a scratch folder in " + ScratchParent(reach).string() + ": " +
                                 std::strerror(error));
    }
}

TempDir::~TempDir()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(m_Path, ec);
    // symlink_status does not follow links, so a link left at this path counts as existing even
    // when its target is gone.
    if (!fs::exists(fs::symlink_status(m_Path, ec))) {
        return;
    }
    // A test that closed a folder to writes (a user who may only read it)
    // still has it removed; the folders are opened again first.
    // (Each folder is opened before the walk enters it.)
    fs::permissions(m_Path, fs::perms::owner_all, fs::perm_options::add, ec);
    std::error_code walk;
    for (auto it = fs::recursive_directory_iterator(m_Path, fs::directory_options::skip_permission_denied, walk);
         !walk && it != fs::recursive_directory_iterator(); it.increment(walk)) {
        // Kept apart from walk, so that an entry that cannot be examined or opened does not end
        // the loop.
        std::error_code entry;
        if (it->symlink_status(entry).type() == fs::file_type::directory)
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, entry);
    }
    fs::remove_all(m_Path, ec);
    if (!fs::exists(fs::symlink_status(m_Path, ec)))
        return;
    // What a test cannot remove is left in the build's temporary folder for
    // every later run: the test that made it fails and says why.
    const std::string why = "the scratch folder " + m_Path + " cannot be removed" +
                            (ec ? ": " + ec.message() : std::string()) + " (running as uid " +
                            std::to_string(::geteuid()) + ")";
    // A TempDir can outlive the tests, as the static one in UseOwnHome does; with no test running
    // there is none to fail, so the reason goes to stderr.
    if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << why;
    else
        std::fprintf(stderr, "error: %s\n", why.c_str());
}

std::string TempDir::file(const std::string& name) const { return m_Path + "/" + name; }

std::string DataPath(const std::string& relative) { return std::string(REELKEEPER_TEST_DATA) + "/" + relative; }
std::string SharedPath(const std::string& relative) { return std::string(REELKEEPER_SHARED_DIR) + "/" + relative; }

// Forks a child that ends at once and reaps it, so the id returned names no process until the
// system hands it out again.
int EndedProcessId()
{
    const pid_t pid = fork();
    // _exit runs no static destructors; with exit the child would remove the scratch home that
    // UseOwnHome made for the parent.
    if (pid == 0)
        _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ExpectAsserts::ExpectAsserts()
{
    // Only the outermost object resets the record; nested ones share it. After one assertion in
    // the outer scope and one in an inner scope, count() gives 2 in both.
    if (g_ExpectDepth++ == 0) {
        g_AssertCount = 0;
        g_LastAssert.clear();
    }
}
ExpectAsserts::~ExpectAsserts() { --g_ExpectDepth; }
int ExpectAsserts::count() const { return g_AssertCount; }
const std::string& ExpectAsserts::lastMessage() const { return g_LastAssert; }

class CapturedLog::Target : public wxLog {
public:
    std::string m_Text;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        m_Text += message.utf8_string() + "\n";
    }
};

// The second initialiser reads m_Target, so the class must declare m_Target before m_Previous:
// members are initialised in declaration order, not in the order written here.
CapturedLog::CapturedLog() : m_Target(new Target), m_Previous(wxLog::SetActiveTarget(m_Target)) {}

CapturedLog::~CapturedLog()
{
    // The previous target goes back first, so wxLog never points at a deleted one.
    wxLog::SetActiveTarget(m_Previous);
    delete m_Target;
}

std::string CapturedLog::Text() const
{
    // wxLog may hold text back, such as the count of a repeated message; flushing delivers it to
    // the active target before the text is read.
    wxLog::FlushActive();
    return m_Target->m_Text;
}

void UseOwnHome()
{
    // Static, so the folder lasts until the process exits and further calls use the same one.
    static TempDir home;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_STATE_HOME", "/.local/state"},
        {"XDG_RUNTIME_DIR", "/run"},
    };
    for (const auto& [name, below] : folders) {
        const std::string path = home.path() + below;
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
        setenv(name, path.c_str(), 1);
    }
    // create_directories leaves the mode to the umask, while a runtime folder must be open to its
    // owner only.
    chmod((home.path() + "/run").c_str(), 0700);
    // Keeps GSettings in memory, away from the user's stored settings.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(proxy);
}

void InstallToolkitHooks()
{
    wxSetAssertHandler(OnAssert);
    // A log window or dialog would hang a headless run.
    delete wxLog::SetActiveTarget(new wxLogStderr());
}

} // namespace testsupport
