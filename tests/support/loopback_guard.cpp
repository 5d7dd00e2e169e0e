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
// REELKEEPER_HOSTS_FILE names a hosts file to take in place of /etc/hosts
// (which a minimal system does not have): the guard then answers the names
// of that file itself, with their addresses, since the C library reads only
// /etc/hosts.
//
// Wrapped: every look-up the C library exports (getaddrinfo and
// getaddrinfo_a, getnameinfo, the gethostbyname and gethostbyaddr families,
// the name-server queries res_query, res_search, res_querydomain, res_send
// and their res_n forms, which never read the hosts file and are always
// refused) and every call that names an address to send to (connect,
// sendto, sendmsg, sendmmsg). What a preloaded library cannot see is a
// system call made without these functions (syscall(2), io_uring, a
// statically linked program) and the C library's calls among its own
// functions: the tests' network of their own (reelkeeper_isolate) is what
// stops those.
//
// Only the C library is used: the library is loaded into C programs and
// sanitized test programs alike.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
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

// The hosts file the guard reads, and whether it is the one the C library
// reads too.
const char* HostsFile()
{
    const char* named = getenv("REELKEEPER_HOSTS_FILE");
    return named && *named ? named : "/etc/hosts";
}
bool SystemHostsFile() { return strcmp(HostsFile(), "/etc/hosts") == 0; }

// A name the hosts file answers (localhost, the machine's own name): the
// look-up ends there. Any other name would go on to a name server. The
// first address of the name in the family asked for (AF_UNSPEC: any) goes
// to `address` when it is given.
bool InHostsFile(const char* name, int family = AF_UNSPEC, char* address = nullptr, size_t size = 0)
{
    FILE* hosts = fopen(HostsFile(), "re");
    if (!hosts)
        return false;
    bool found = false;
    char line[1024];
    while (!found && fgets(line, sizeof line, hosts)) {
        if (char* comment = strchr(line, '#'))
            *comment = '\0';
        char* rest = nullptr;
        const char* numeric = strtok_r(line, " \t\r\n", &rest);
        if (!numeric)
            continue;
        unsigned char bytes[sizeof(in6_addr)];
        const bool v4 = inet_pton(AF_INET, numeric, bytes) == 1;
        if ((family == AF_INET && !v4) || (family == AF_INET6 && v4))
            continue;
        while (const char* known = strtok_r(nullptr, " \t\r\n", &rest))
            if (strcasecmp(known, name) == 0)
                found = true;
        if (found && address)
            snprintf(address, size, "%s", numeric);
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

// What a look-up of `name` hands to the C library: the name itself where
// the C library answers it without asking the network (no name, a numeric
// one, a name of /etc/hosts), the name's address from a hosts file of the
// guard's own, or nullptr for a name beyond them, refused (never for no
// name: the caller tells the two apart).
const char* Answerable(const char* name, int family, char* address, size_t size)
{
    if (!name || IsNumeric(name))
        return name;
    if (!InHostsFile(name, family, address, size))
        return nullptr;
    return SystemHostsFile() ? name : address;
}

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

// Whether an address of a host (4 or 16 bytes, of the family given) is one
// of this machine's own.
bool IsLocalHost(const void* address, socklen_t length, int family)
{
    if (family == AF_INET && length >= static_cast<socklen_t>(sizeof(in_addr))) {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        memcpy(&v4.sin_addr, address, sizeof v4.sin_addr);
        return StaysLocal(reinterpret_cast<const sockaddr*>(&v4), sizeof v4);
    }
    if (family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(in6_addr))) {
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        memcpy(&v6.sin6_addr, address, sizeof v6.sin6_addr);
        return StaysLocal(reinterpret_cast<const sockaddr*>(&v6), sizeof v6);
    }
    return false;
}

const char* DescribeHost(const void* address, int family, char* text, size_t size)
{
    if (!inet_ntop(family, address, text, static_cast<socklen_t>(size)))
        snprintf(text, size, "?");
    return text;
}

// A query for the name servers is refused whatever it asks: they never read
// the hosts file.
void RecordQuery(const char* name)
{
    Record("name-server query for \"%s\"", name ? name : "");
}
void RecordSentQuery(const unsigned char* message, int length)
{
    char name[NS_MAXDNAME] = "?";
    // The question's name follows the 12 bytes of the header.
    if (message && length > 12)
        dn_expand(message, message + length, message + 12, name, sizeof name);
    RecordQuery(name);
}

} // namespace

extern "C" {

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    static const auto next =
        Next<int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**)>("getaddrinfo");
    if (hints && (hints->ai_flags & AI_NUMERICHOST))
        return next ? next(node, service, hints, result) : EAI_SYSTEM;
    char address[INET6_ADDRSTRLEN];
    const char* asked = Answerable(node, hints ? hints->ai_family : AF_UNSPEC, address, sizeof address);
    if (node && !asked) {
        Record("look-up of the name \"%s\"", node);
        return EAI_NONAME;
    }
    return next ? next(asked, service, hints, result) : EAI_SYSTEM;
}

int getaddrinfo_a(int mode, struct gaicb* list[], int count, struct sigevent* notify)
{
    // Each request is changed in place, so that the C library still ends
    // (and notifies) every one: a refused name is looked up as a numeric
    // one only, which fails at once; a name of the guard's own hosts file
    // is its address. What is allocated for them has to last as long as the
    // request and is left (a few bytes a request, in test runs only).
    for (int i = 0; i < count; ++i) {
        gaicb* request = list[i];
        if (!request || !request->ar_name)
            continue;
        char address[INET6_ADDRSTRLEN];
        const int family = request->ar_request ? request->ar_request->ai_family : AF_UNSPEC;
        const char* asked = Answerable(request->ar_name, family, address, sizeof address);
        if (asked == request->ar_name)
            continue;
        if (asked) {
            if (char* copy = strdup(asked))
                request->ar_name = copy;
            continue;
        }
        Record("look-up of the name \"%s\"", request->ar_name);
        auto* numericOnly = static_cast<addrinfo*>(calloc(1, sizeof(addrinfo)));
        if (!numericOnly)
            return EAI_MEMORY;
        if (request->ar_request)
            *numericOnly = *request->ar_request;
        numericOnly->ai_flags |= AI_NUMERICHOST;
        request->ar_request = numericOnly;
    }
    static const auto next = Next<int (*)(int, struct gaicb*[], int, struct sigevent*)>("getaddrinfo_a");
    return next ? next(mode, list, count, notify) : EAI_SYSTEM;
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
    char address[INET6_ADDRSTRLEN];
    const char* asked = Answerable(name, AF_INET, address, sizeof address);
    if (name && !asked) {
        Record("look-up of the name \"%s\"", name);
        h_errno = HOST_NOT_FOUND;
        return nullptr;
    }
    static const auto next = Next<struct hostent* (*)(const char*)>("gethostbyname");
    return next ? next(asked) : nullptr;
}

struct hostent* gethostbyname2(const char* name, int family)
{
    char address[INET6_ADDRSTRLEN];
    const char* asked = Answerable(name, family, address, sizeof address);
    if (name && !asked) {
        Record("look-up of the name \"%s\"", name);
        h_errno = HOST_NOT_FOUND;
        return nullptr;
    }
    static const auto next = Next<struct hostent* (*)(const char*, int)>("gethostbyname2");
    return next ? next(asked, family) : nullptr;
}

int gethostbyname_r(const char* name, struct hostent* entry, char* buffer, size_t size, struct hostent** result,
                    int* error)
{
    char address[INET6_ADDRSTRLEN];
    const char* asked = Answerable(name, AF_INET, address, sizeof address);
    if (name && !asked) {
        Record("look-up of the name \"%s\"", name);
        *result = nullptr;
        *error = HOST_NOT_FOUND;
        return 0;
    }
    static const auto next =
        Next<int (*)(const char*, struct hostent*, char*, size_t, struct hostent**, int*)>("gethostbyname_r");
    return next ? next(asked, entry, buffer, size, result, error) : ENOSYS;
}

int gethostbyname2_r(const char* name, int family, struct hostent* entry, char* buffer, size_t size,
                     struct hostent** result, int* error)
{
    char address[INET6_ADDRSTRLEN];
    const char* asked = Answerable(name, family, address, sizeof address);
    if (name && !asked) {
        Record("look-up of the name \"%s\"", name);
        *result = nullptr;
        *error = HOST_NOT_FOUND;
        return 0;
    }
    static const auto next =
        Next<int (*)(const char*, int, struct hostent*, char*, size_t, struct hostent**, int*)>("gethostbyname2_r");
    return next ? next(asked, family, entry, buffer, size, result, error) : ENOSYS;
}

// The name of an address beyond loopback would be asked of a name server.
struct hostent* gethostbyaddr(const void* address, socklen_t length, int family)
{
    if (!IsLocalHost(address, length, family)) {
        char text[INET6_ADDRSTRLEN];
        Record("look-up of the name of %s", DescribeHost(address, family, text, sizeof text));
        h_errno = HOST_NOT_FOUND;
        return nullptr;
    }
    static const auto next = Next<struct hostent* (*)(const void*, socklen_t, int)>("gethostbyaddr");
    return next ? next(address, length, family) : nullptr;
}

int gethostbyaddr_r(const void* address, socklen_t length, int family, struct hostent* entry, char* buffer,
                    size_t size, struct hostent** result, int* error)
{
    if (!IsLocalHost(address, length, family)) {
        char text[INET6_ADDRSTRLEN];
        Record("look-up of the name of %s", DescribeHost(address, family, text, sizeof text));
        *result = nullptr;
        *error = HOST_NOT_FOUND;
        return 0;
    }
    static const auto next =
        Next<int (*)(const void*, socklen_t, int, struct hostent*, char*, size_t, struct hostent**, int*)>(
            "gethostbyaddr_r");
    return next ? next(address, length, family, entry, buffer, size, result, error) : ENOSYS;
}

// The name-server queries, under their names of today and of the resolver
// library that programs built before it joined the C library still use.
int res_query(const char* name, int, int, unsigned char*, int)
{
    RecordQuery(name);
    h_errno = HOST_NOT_FOUND;
    return -1;
}
int res_search(const char* name, int, int, unsigned char*, int)
{
    RecordQuery(name);
    h_errno = HOST_NOT_FOUND;
    return -1;
}
int res_querydomain(const char* name, const char*, int, int, unsigned char*, int)
{
    RecordQuery(name);
    h_errno = HOST_NOT_FOUND;
    return -1;
}
int res_send(const unsigned char* message, int length, unsigned char*, int)
{
    RecordSentQuery(message, length);
    errno = ENETUNREACH;
    return -1;
}
int res_nquery(res_state state, const char* name, int, int, unsigned char*, int)
{
    RecordQuery(name);
    if (state)
        state->res_h_errno = HOST_NOT_FOUND;
    h_errno = HOST_NOT_FOUND;
    return -1;
}
int res_nsearch(res_state state, const char* name, int, int, unsigned char*, int)
{
    RecordQuery(name);
    if (state)
        state->res_h_errno = HOST_NOT_FOUND;
    h_errno = HOST_NOT_FOUND;
    return -1;
}
int res_nquerydomain(res_state state, const char* name, const char*, int, int, unsigned char*, int)
{
    RecordQuery(name);
    if (state)
        state->res_h_errno = HOST_NOT_FOUND;
    h_errno = HOST_NOT_FOUND;
    return -1;
}
int res_nsend(res_state, const unsigned char* message, int length, unsigned char*, int)
{
    RecordSentQuery(message, length);
    errno = ENETUNREACH;
    return -1;
}
int __res_query(const char*, int, int, unsigned char*, int) __attribute__((alias("res_query")));
int __res_search(const char*, int, int, unsigned char*, int) __attribute__((alias("res_search")));
int __res_querydomain(const char*, const char*, int, int, unsigned char*, int)
    __attribute__((alias("res_querydomain")));
int __res_send(const unsigned char*, int, unsigned char*, int) __attribute__((alias("res_send")));
int __res_nquery(res_state, const char*, int, int, unsigned char*, int) __attribute__((alias("res_nquery")));
int __res_nsearch(res_state, const char*, int, int, unsigned char*, int) __attribute__((alias("res_nsearch")));
int __res_nquerydomain(res_state, const char*, const char*, int, int, unsigned char*, int)
    __attribute__((alias("res_nquerydomain")));
int __res_nsend(res_state, const unsigned char*, int, unsigned char*, int) __attribute__((alias("res_nsend")));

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

// Several datagrams in one call: refused whole when any goes beyond loopback.
int sendmmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags)
{
    for (unsigned int i = 0; messages && i < count; ++i)
        if (RefusedSocket("datagram", static_cast<const sockaddr*>(messages[i].msg_hdr.msg_name),
                          messages[i].msg_hdr.msg_namelen))
            return -1;
    static const auto next = Next<int (*)(int, struct mmsghdr*, unsigned int, int)>("sendmmsg");
    return CallNext(next, fd, messages, count, flags);
}

} // extern "C"
