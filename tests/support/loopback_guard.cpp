// A library the test command preloads into every program of a test run
// (LD_PRELOAD): it refuses every name look-up and every connection or
// datagram beyond this machine's loopback, and records each one, so that a
// run that reached out fails even where the run has a network of its own.
//
// Allowed: no name at all (a listening socket), the numeric forms of any
// address (no look-up), the names of the hosts file (localhost), and sockets
// to 127.0.0.0/8, ::1, the unspecified addresses and the v4-mapped loopback.
// Anything else is refused as an unreachable network would refuse it, and
// one line naming the program and what it asked goes to the file that
// REELKEEPER_NETWORK_LOG names (else to stderr).
//
// Only the C library is used: the library is loaded into C programs and
// sanitized test programs alike.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The C library's own socket call, or -1 and ENOSYS where it has none.
template <typename Function, typename... Arguments>
auto CallNext(Function next, Arguments... arguments) -> decltype(next(arguments...))
{
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return next(arguments...);
}

void Record(const char* format, ...)
{
    const int saved = errno;
    char line[1024];
    char program[64] = "?";
    const int comm = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (comm >= 0) {
        const ssize_t n = read(comm, program, sizeof program - 1);
        program[n > 0 ? n : 0] = '\0';
        if (char* end = strchr(program, '\n'))
            *end = '\0';
        close(comm);
    }
    int length = snprintf(line, sizeof line, "%s (pid %d): ", program, static_cast<int>(getpid()));
    va_list arguments;
    va_start(arguments, format);
    if (length > 0 && length < static_cast<int>(sizeof line))
        length += vsnprintf(line + length, sizeof line - static_cast<size_t>(length), format, arguments);
    va_end(arguments);
    if (length < 0)
        length = 0;
    if (length > static_cast<int>(sizeof line) - 2)
        length = static_cast<int>(sizeof line) - 2;
    line[length++] = '\n';
    // One write of the whole line to a file opened for appending: the lines
    // of programs running side by side never mix.
    const char* log = getenv("REELKEEPER_NETWORK_LOG");
    int fd = log && *log ? open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666) : -1;
    if (fd >= 0) {
        if (write(fd, line, static_cast<size_t>(length)) < 0) {
            // the line goes to stderr below
            close(fd);
            fd = -1;
        } else {
            close(fd);
        }
    }
    if (fd < 0 && write(STDERR_FILENO, line, static_cast<size_t>(length)) < 0) {
        // nowhere left to tell
    }
    errno = saved;
}

// A name the hosts file answers (localhost, the machine's own name): the
// look-up ends there. Any other name would go on to a name server.
bool InHostsFile(const char* name)
{
    FILE* hosts = fopen("/etc/hosts", "re");
    if (!hosts)
        return false;
    bool found = false;
    char line[1024];
    while (!found && fgets(line, sizeof line, hosts)) {
        if (char* comment = strchr(line, '#'))
            *comment = '\0';
        char* rest = nullptr;
        const char* address = strtok_r(line, " \t\r\n", &rest);
        if (!address)
            continue;
        while (const char* known = strtok_r(nullptr, " \t\r\n", &rest))
            if (strcasecmp(known, name) == 0)
                found = true;
    }
    fclose(hosts);
    return found;
}

// A name that needs no look-up: its numeric form of an address.
bool IsNumeric(const char* name)
{
    unsigned char address[sizeof(in6_addr)];
    char plain[INET6_ADDRSTRLEN + 1];
    // "fe80::1%lo": the zone is no name of a host
    snprintf(plain, sizeof plain, "%s", name);
    if (char* zone = strchr(plain, '%'))
        *zone = '\0';
    return inet_pton(AF_INET, plain, address) == 1 || inet_pton(AF_INET6, plain, address) == 1;
}

bool NeedsNoLookup(const char* name) { return !name || IsNumeric(name) || InHostsFile(name); }

bool IsLoopbackV4(in_addr_t address)
{
    const uint32_t host = ntohl(address);
    return (host >> 24) == 127 || host == INADDR_ANY;
}

// Whether a socket address stays on this machine: any other family than the
// internet's (local sockets, netlink) does.
bool StaysLocal(const sockaddr* address, socklen_t length)
{
    if (!address || length < static_cast<socklen_t>(sizeof(sa_family_t)))
        return true;
    if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in)))
        return IsLoopbackV4(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
    if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a))
            return true;
        if (IN6_IS_ADDR_V4MAPPED(&a)) {
            in_addr_t v4;
            memcpy(&v4, a.s6_addr + 12, sizeof v4);
            return IsLoopbackV4(v4);
        }
        return false;
    }
    return address->sa_family != AF_INET && address->sa_family != AF_INET6;
}

const char* Describe(const sockaddr* address, char* text, size_t size)
{
    char numeric[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (address->sa_family == AF_INET) {
        const sockaddr_in* v4 = reinterpret_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &v4->sin_addr, numeric, sizeof numeric);
        port = ntohs(v4->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const sockaddr_in6* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &v6->sin6_addr, numeric, sizeof numeric);
        port = ntohs(v6->sin6_port);
    }
    snprintf(text, size, "%s port %d", numeric, port);
    return text;
}

// Refuses a socket call to an address beyond loopback, as an unreachable
// network does.
bool RefusedSocket(const char* call, const sockaddr* address, socklen_t length)
{
    if (StaysLocal(address, length))
        return false;
    char text[INET6_ADDRSTRLEN + 16];
    Record("%s to %s", call, Describe(address, text, sizeof text));
    errno = ENETUNREACH;
    return true;
}

} // namespace

extern "C" {

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    if (!NeedsNoLookup(node) && !(hints && (hints->ai_flags & AI_NUMERICHOST))) {
        Record("look-up of the name \"%s\"", node);
        return EAI_NONAME;
    }
    static const auto next =
        Next<int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**)>("getaddrinfo");
    return next ? next(node, service, hints, result) : EAI_SYSTEM;
}

int getnameinfo(const struct sockaddr* address, socklen_t length, char* host, socklen_t hostLength, char* service,
                socklen_t serviceLength, int flags)
{
    // A host name asked for an address beyond loopback is a look-up; the
    // numeric form answers instead, unless a name is required.
    if (host && hostLength && !(flags & NI_NUMERICHOST) && !StaysLocal(address, length)) {
        char text[INET6_ADDRSTRLEN + 16];
        Record("look-up of the name of %s", Describe(address, text, sizeof text));
        if (flags & NI_NAMEREQD)
            return EAI_NONAME;
        flags |= NI_NUMERICHOST;
    }
    static const auto next =
        Next<int (*)(const struct sockaddr*, socklen_t, char*, socklen_t, char*, socklen_t, int)>("getnameinfo");
    return next ? next(address, length, host, hostLength, service, serviceLength, flags) : EAI_SYSTEM;
}

struct hostent* gethostbyname(const char* name)
{
    if (!NeedsNoLookup(name)) {
        Record("look-up of the name \"%s\"", name);
        h_errno = HOST_NOT_FOUND;
        return nullptr;
    }
    static const auto next = Next<struct hostent* (*)(const char*)>("gethostbyname");
    return next ? next(name) : nullptr;
}

struct hostent* gethostbyname2(const char* name, int family)
{
    if (!NeedsNoLookup(name)) {
        Record("look-up of the name \"%s\"", name);
        h_errno = HOST_NOT_FOUND;
        return nullptr;
    }
    static const auto next = Next<struct hostent* (*)(const char*, int)>("gethostbyname2");
    return next ? next(name, family) : nullptr;
}

int gethostbyname_r(const char* name, struct hostent* entry, char* buffer, size_t size, struct hostent** result,
                    int* error)
{
    if (!NeedsNoLookup(name)) {
        Record("look-up of the name \"%s\"", name);
        *result = nullptr;
        *error = HOST_NOT_FOUND;
        return 0;
    }
    static const auto next =
        Next<int (*)(const char*, struct hostent*, char*, size_t, struct hostent**, int*)>("gethostbyname_r");
    return next ? next(name, entry, buffer, size, result, error) : ENOSYS;
}

int gethostbyname2_r(const char* name, int family, struct hostent* entry, char* buffer, size_t size,
                     struct hostent** result, int* error)
{
    if (!NeedsNoLookup(name)) {
        Record("look-up of the name \"%s\"", name);
        *result = nullptr;
        *error = HOST_NOT_FOUND;
        return 0;
    }
    static const auto next =
        Next<int (*)(const char*, int, struct hostent*, char*, size_t, struct hostent**, int*)>("gethostbyname2_r");
    return next ? next(name, family, entry, buffer, size, result, error) : ENOSYS;
}

int connect(int fd, const struct sockaddr* address, socklen_t length)
{
    if (RefusedSocket("connect", address, length))
        return -1;
    static const auto next = Next<int (*)(int, const struct sockaddr*, socklen_t)>("connect");
    return CallNext(next, fd, address, length);
}

ssize_t sendto(int fd, const void* data, size_t size, int flags, const struct sockaddr* address, socklen_t length)
{
    if (RefusedSocket("datagram", address, length))
        return -1;
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, int, const struct sockaddr*, socklen_t)>("sendto");
    return CallNext(next, fd, data, size, flags, address, length);
}

ssize_t sendmsg(int fd, const struct msghdr* message, int flags)
{
    if (message && RefusedSocket("datagram", static_cast<const sockaddr*>(message->msg_name), message->msg_namelen))
        return -1;
    static const auto next = Next<ssize_t (*)(int, const struct msghdr*, int)>("sendmsg");
    return CallNext(next, fd, message, flags);
}

} // extern "C"
