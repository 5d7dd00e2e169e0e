// Runs a command in a network of its own, with nothing but loopback:
//
//     reelkeeper_isolate <command> [arguments...]
//
// The test command runs its tests so: whatever a program under test asks of
// the network beyond 127.0.0.1 and ::1 (a name server above all) cannot
// leave the machine. Root gets a network namespace; any other user a user
// namespace that maps only that user and group onto themselves, so that
// the command runs as that user, with no privilege over the files it could
// not touch before. Fails with 125 and the reason, running nothing, when
// the system allows neither.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int Fail(const char* what)
{
    std::fprintf(stderr, "reelkeeper_isolate: %s: %s\n", what, std::strerror(errno));
    return 125;
}

bool WriteProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// A new network namespace has its loopback interface down.
bool RaiseLoopback()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return up;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: reelkeeper_isolate <command> [arguments...]\n");
        return 125;
    }
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNET) != 0)
            return Fail("no network namespace");
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return Fail("no user and network namespace");
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
            !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
            return Fail("the user namespace's map");
    }
    if (!RaiseLoopback())
        return Fail("the loopback interface");
    // Any other user than root leaves the namespace's privileges behind at
    // this exec, as any program that is not root does.
    ::execvp(argv[1], argv + 1);
    return Fail(argv[1]);
}
