// libFuzzer target for the text files the program reads from the user's
// folder: "contrib.txt" (the picture searches) and "Portable.txt" (the
// settings). The first byte picks the reader, the rest is the file. Each is
// read as the program reads it and used as it uses it: the searches opened
// for the three kinds of suggested name and the name put on the clipboard,
// the settings read into every key and written back at exit. The toolkit's
// assertions abort here, so that text the readers let through but the
// toolkit cannot encode again counts as a crash.
#include "app/assertions.h"
#include "app/paths.h"
#include "app/settings.h"
#include "ui/picture_contribution_logic.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder of the settings file: in the scratch folder that
// scripts/fuzz.sh makes for the run (and removes, whatever way the fuzzer
// ended), else in memory (/dev/shm) or /tmp; removed at exit.
std::string Folder()
{
    static std::string folder = [] {
        const char* scratch = std::getenv("REELKEEPER_FUZZ_SCRATCH");
        const char* dir = scratch && *scratch ? scratch : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string path = std::string(dir) + "/text-fuzz-" + std::to_string(getpid()) + "/";
        mkdir(path.c_str(), 0700);
        return path;
    }();
    // Registered once the name is made, so that it runs before the name goes.
    static const bool removedAtExit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }) == 0;
    (void)removedAtExit;
    return folder;
}

void FuzzContributionList(const std::string& bytes)
{
    ContributionList list;
    if (!DecodeContributionBytes(bytes, list.m_Text))
        return;
    ContributionEffects effects;
    // What the browser and the clipboard are given goes out as UTF-8.
    effects.m_OpenAddress = [](const wxString& address) { return address.utf8_str().length() > 0; };
    effects.m_SetClipboardText = [](const wxString& text) { return text.utf8_str().length() > 0; };
    wxString last;
    for (const char* name : {"Gardiner, Adam [0000453].jpg", "Casablanca (1942) [0017191].jpg",
                             "Casablanca _ Humphrey Bogart [00004530017191].jpg"})
        ContributePicture(name, last, list, effects);
}

void FuzzPortableSettings(const std::string& bytes)
{
    const std::string path = Folder() + "Portable.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ReadSettings(1280, 1024);
    // Every value read is written back, as at exit.
    WriteSettingsAtExit(StartWindowGeometry);
    (void)ReadTextSetting("scan", wxString()).utf8_str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer toolkit;
    InstallAssertionHandler(AssertionMode::Abort);
    PortableMode = true;
    ProgramFolder = wxString::FromUTF8(Folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        FuzzPortableSettings(bytes);
    else
        FuzzContributionList(bytes);
    return 0;
}
