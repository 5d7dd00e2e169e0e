// Programs run from a sealed copy in memory: the bytes that were checked are
// the bytes that run, whatever becomes of the file they were read from. The
// update window verifies an installer's signature over such a copy and
// starts the installer from it, so no file renamed over the downloaded one
// between the check and the start can take its place.
#pragma once

#include "platform/process.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

class SealedProgram {
public:
    SealedProgram() = default;
    ~SealedProgram();
    SealedProgram(const SealedProgram&) = delete;
    SealedProgram& operator=(const SealedProgram&) = delete;

    // Copies the regular file at `path` through one descriptor (a symbolic
    // link is refused) into a new in-memory file, at most `limit` bytes, a
    // piece at a time (never more than one piece in this process's own
    // memory), and seals it against every change. A set `stop` ends the copy
    // at its next piece. False with the reason.
    bool LoadFile(const wxString& path, long long limit, wxString* why, const std::atomic<bool>* stop = nullptr);
    // The same from bytes already read.
    bool LoadBytes(const std::string& bytes, wxString* why);
    bool IsLoaded() const { return m_Fd >= 0; }

    // Whether this system can start the copy: false with the reason for a
    // script where /proc is not mounted (its interpreter could not read it).
    bool CanStart(wxString* why) const;

    // Hands the sealed bytes, read again from the copy, to `take` in order,
    // in pieces of at most kPieceBytes; false when the copy cannot be read
    // or `take` said false.
    bool ReadInPieces(const std::function<bool(const unsigned char* data, size_t size)>& take) const;
    static constexpr size_t kPieceBytes = 1 << 16;

    // The sealed bytes seen all at once: the copy's own pages mapped read
    // only, no second copy of them; unmapped when the view goes.
    class View {
    public:
        View() = default;
        ~View();
        View(const View&) = delete;
        View& operator=(const View&) = delete;
        const unsigned char* Data() const { return m_Data; }
        size_t Size() const { return m_Size; }

    private:
        friend class SealedProgram;
        unsigned char* m_Data = nullptr;
        size_t m_Size = 0;
        bool m_Mapped = false;
    };
    bool See(View& view) const;

    // Starts the copy with argv (argv[0] is only its name), in a process
    // group of its own, and leaves the waiting to the caller: the process id,
    // or -1 with the reason. With `watch`, the group also ends when this
    // process ends, however it ends (GroupWatch, platform/process.h).
    pid_t StartInGroup(const wxArrayString& argv, wxString* why, GroupWatch* watch = nullptr,
                       int graceMs = 2000) const;
    // Starts the copy detached from this process (a session of its own, no
    // zombie left behind). False with the reason.
    bool StartDetached(const wxArrayString& argv, wxString* why) const;

private:
    int m_Fd = -1;
};

// Why an installer cannot run where the system forbids programs in memory
// (vm.memfd_noexec), and where a script cannot run for want of /proc.
wxString ForbiddenText();
wxString NoProcText();
// Where a started script finds its copy ("/dev/fd/", which /proc makes);
// tests name a folder that is not there, as on a system without /proc.
// Empty puts the default back.
void SetDescriptorFolder(const std::string& folder);

// Ends the process group `group`: SIGTERM, and SIGKILL when `ended` (true
// once the caller's waiter has reaped the group's leader) has not turned
// true within `graceMs`; once the leader is gone, SIGKILL once more for the
// members that outlived it. Returns whether the leader was reaped.
bool EndProcessGroup(pid_t group, const std::function<bool()>& ended, int graceMs);
