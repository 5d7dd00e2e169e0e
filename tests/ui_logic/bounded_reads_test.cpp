// Every text file the program reads by a path is read only up to the size
// its kind may have: one table of the files, each tried at that size, one
// byte past it and at 4 GiB (a sparse file, which takes no room on the disk),
// with what the program does with a file it refuses. The test holds its own
// memory to what files of those bounds need: a reader past its bound fails
// for want of memory on the 4 GiB file instead of taking the machine's.
#include "app/paths.h"
#include "app/settings.h"
#include "platform/desktop_files.h"
#include "platform/fake_platform.h"
#include "ui/picture_contribution_logic.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

std::string S(const wxString& text) { return std::string(text.utf8_str()); }

// What reading one file gave: whether its text was taken, and what the
// program said about it (its message, its log or the reason it keeps).
struct Outcome {
    bool taken = false;
    std::string told;
};

struct Reader {
    const char* kind;
    std::string name;  // the file's path in the scratch folder
    long long limit;   // the longest file that is read
    std::string head;  // the text the file starts with
    std::string reason; // what is said of a longer file
    std::function<Outcome(const TempDir& dir)> read;
};

// The file: `head`, then a comment line that makes it `size` bytes; past
// 64 MiB the rest is a hole.
void MakeFile(const std::string& path, const std::string& head, long long size)
{
    fs::create_directories(fs::path(path).parent_path());
    if (size > 64LL * 1024 * 1024) {
        testsupport::WriteFile(path, head);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        return;
    }
    testsupport::WriteFile(path, head + "#" + std::string(static_cast<size_t>(size) - head.size() - 2, 'x') + "\n");
}

Outcome ReadSettingsFile(const TempDir& dir, bool portable)
{
    CFakePlatformScope platform;
    platform->m_ConfigFolder = wxString::FromUTF8(dir.file("config"));
    ProgramFolder = wxString::FromUTF8(dir.file(""));
    PortableMode = portable;
    CloseSettingsStore();
    Outcome out;
    wxString message;
    ReadSettings(1280, 1024, &message);
    out.taken = ExportFileName == "big";
    out.told = S(message);
    // A refused file is never written over at exit.
    WriteSettingsAtExit(StartWindowGeometry);
    CloseSettingsStore();
    PortableMode = false;
    ProgramFolder.clear();
    SettingsText.clear();
    return out;
}

Outcome ReadDesktopFile(const std::string& path, const std::function<wxString(const wxString&)>& read,
                        const std::string& head)
{
    testsupport::CapturedLog log;
    Outcome out;
    out.taken = S(read(wxString::FromUTF8(path))).compare(0, head.size(), head) == 0;
    out.told = log.Text();
    return out;
}

// The process's data (its heap and private mappings) held to what it has
// now and `extra` bytes more while this lives: more fails as memory that
// is not there (std::bad_alloc).
class DataBound {
public:
    explicit DataBound(rlim_t extra)
    {
        m_Set = getrlimit(RLIMIT_DATA, &m_Before) == 0;
        rlim_t used = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.compare(0, 7, "VmData:") == 0)
                used = static_cast<rlim_t>(std::stoll(line.substr(7))) * 1024;
        rlimit bound = m_Before;
        bound.rlim_cur = used + extra;
        if (m_Before.rlim_max != RLIM_INFINITY && bound.rlim_cur > m_Before.rlim_max)
            bound.rlim_cur = m_Before.rlim_max;
        m_Set = m_Set && used > 0 && setrlimit(RLIMIT_DATA, &bound) == 0;
    }
    ~DataBound()
    {
        if (m_Set)
            setrlimit(RLIMIT_DATA, &m_Before);
    }
    bool Set() const { return m_Set; }
    DataBound(const DataBound&) = delete;
    DataBound& operator=(const DataBound&) = delete;

private:
    rlimit m_Before{};
    bool m_Set = false;
};

TEST(BoundedReads, every_text_file_is_read_up_to_the_size_of_its_kind_and_refused_past_it)
{
    const Reader readers[] = {
        {"the portable settings", "Portable.txt", 1024 * 1024, "print = big\n",
         "could not be read: it is longer than 1048576 bytes. The program starts with the default settings",
         [](const TempDir& dir) { return ReadSettingsFile(dir, true); }},
        {"the configuration file", "config/Reelkeeper/Reelkeeper.conf", 1024 * 1024, "print=big\n",
         "could not be read: it is longer than 1048576 bytes. The program starts with the default settings",
         [](const TempDir& dir) { return ReadSettingsFile(dir, false); }},
        {"the MIME globs", "mime/globs2", 4 * 1024 * 1024, "50:video/x-big:*.big\n",
         "was not read: it is longer than 4194304 bytes.",
         [](const TempDir& dir) {
             return ReadDesktopFile(dir.file("mime/globs2"), ReadMimeGlobsFile, "50:video/x-big:*.big\n");
         }},
        {"a desktop entry", "applications/big.desktop", 1024 * 1024, "[Desktop Entry]\nExec=big %f\n",
         "was not read: it is longer than 1048576 bytes.",
         [](const TempDir& dir) {
             return ReadDesktopFile(dir.file("applications/big.desktop"), ReadDesktopEntryFile,
                                    "[Desktop Entry]\nExec=big %f\n");
         }},
        {"the picture searches", "contrib.txt", 1024 * 1024, "https://big.example/?q=the+abyss\n",
         "it is larger than 1 MB",
         [](const TempDir& dir) {
             const ContributionList list = ReadContributionList({wxString::FromUTF8(dir.path())});
             Outcome out;
             out.taken = list.m_Text.StartsWith("https://big.example/");
             out.told = S(list.m_Problem);
             return out;
         }},
    };
    // The largest bound is 4 MiB: a few copies of such a file, and room for
    // the toolkit's own, fit in 256 MiB.
    const DataBound memory(256u << 20);
    ASSERT_TRUE(memory.Set()) << "the test's memory could not be bounded";
    for (const Reader& reader : readers) {
        for (const long long size : {reader.limit, reader.limit + 1, 4LL << 30}) {
            const std::string tag = std::string(reader.kind) + " of " + std::to_string(size) + " bytes";
            TempDir dir;
            const std::string path = dir.file(reader.name);
            MakeFile(path, reader.head, size);
            Outcome out;
            try {
                out = reader.read(dir);
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << tag << ": read past its bound, until the test's memory ran out";
                break;
            }
            if (size <= reader.limit) {
                EXPECT_TRUE(out.taken) << tag;
                EXPECT_EQ(out.told, "") << tag;
                continue;
            }
            // Refused as a file that cannot be read: said with its path and
            // why, and the defaults (or the built-in list) serve instead.
            EXPECT_FALSE(out.taken) << tag;
            if (out.taken) // the larger file would be read whole too
                break;
            EXPECT_NE(out.told.find(reader.reason), std::string::npos) << tag << ": " << out.told;
            if (reader.name != "contrib.txt") {
                EXPECT_NE(out.told.find(path), std::string::npos) << tag << ": " << out.told;
            }
            EXPECT_EQ(static_cast<long long>(fs::file_size(path)), size) << tag << ": the file was changed";
        }
    }
}

} // namespace
