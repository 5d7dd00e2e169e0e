// The guard the test command preloads into the programs of a run: a name
// look-up or a socket call beyond loopback is refused and recorded, what
// stays on this machine passes. Its functions are called here as a preloaded
// program calls them; one run of a real program shows that the preload
// itself stops a look-up. The names and addresses refused are reserved ones
// (".invalid", 192.0.2.0/24) that no server answers for. The hosts file is
// the test's own (a minimal system has none at /etc/hosts).
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using LookUp = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
using NameOf = int (*)(const sockaddr*, socklen_t, char*, socklen_t, char*, socklen_t, int);
using HostByName = hostent* (*)(const char*);
using Connect = int (*)(int, const sockaddr*, socklen_t);
using SendTo = ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t);

// An environment variable set for one test and given back as it was.
class ScopedVariable {
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object; the fixture
    // passes string literals.
    ScopedVariable(const char* name, const std::string& value) : m_Name(name)
    {
        // The old value is copied before setenv, which may change or free the storage that
        // getenv's pointer refers to.
        const char* before = std::getenv(name);
        m_Had = before != nullptr;
        m_Before = before ? before : "";
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        // A variable that was unset is removed again rather than left empty, as programs can tell
        // the two apart.
        if (m_Had)
            setenv(m_Name, m_Before.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_Before;
    bool m_Had = false;
};

// Opens the guard by its path and calls its functions through pointers, so a test chooses for each
// call whether it goes to the guard. The log and the hosts file lie in a directory of the test's
// own, so each test starts with nothing recorded.
class LoopbackGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW makes an unresolved symbol fail here, with dlerror's text, instead of at the
        // first call. RTLD_LOCAL keeps the guard's symbols from serving libraries loaded later.
        m_Library = dlopen(REELKEEPER_LOOPBACK_GUARD, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_Library, nullptr) << dlerror();
        // The entries differ on purpose: localhost has an address of each family,
        // reelkeeper-test-host only a v4 one and ip6-localhost only a v6 one. The tab, the second
        // name on the line and the trailing comment are there for the guard's reading of the file.
        testsupport::WriteFile(m_Dir.file("hosts"), "127.0.0.1\tlocalhost reelkeeper-test-host # a comment\n"
                                                    "::1 localhost ip6-localhost\n");
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when the assertion in SetUp failed, and the handle is null
        // then.
        if (m_Library)
            dlclose(m_Library);
    }
    // The guard's own function of that name, or nullptr (with a failure)
    // where the name is the C library's: called, it would ask the network.
    template <typename Function>
    Function Guarded(const char* name)
    {
        // dlsym on a handle also searches the libraries that one depends on, so a name the guard
        // lacks would be found in the C library. A non-null result therefore proves nothing yet.
        void* found = dlsym(m_Library, name);
        Dl_info where{};
        void* own = dlsym(m_Library, "getaddrinfo");
        Dl_info guard{};
        // dladdr gives the load address of the library that holds a symbol. The name counts as the
        // guard's own only when it lies in the same library as the getaddrinfo found through the
        // handle.
        if (!found || !own || !dladdr(found, &where) || !dladdr(own, &guard) || where.dli_fbase != guard.dli_fbase) {
            ADD_FAILURE() << name << " is not the guard's own";
            return nullptr;
        }
        return reinterpret_cast<Function>(found);
    }
    std::string Log() const { return m_Dir.file("network.log"); }
    // No file means nothing has been recorded yet, which reads as an empty text. The whole log
    // comes back each time, so a test that wants only the new lines notes the length before a call
    // and cuts that much off afterwards.
    std::string Recorded() const { return access(Log().c_str(), F_OK) == 0 ? testsupport::ReadFile(Log()) : ""; }

    // Takes the port in host order and stores it in network order. Port 0 serves where the system
    // is to choose one, or where only the address is used.
    static sockaddr_in V4(const char* address, int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address, &a.sin_addr);
        return a;
    }

    // Declared before the two variables because their values are paths inside it. Destruction runs
    // the other way round: the environment is given back first, then the directory object goes.
    testsupport::TempDir m_Dir;
    // Both variables are set as the fixture is constructed, so they are in place before SetUp
    // loads the guard.
    ScopedVariable m_LogVariable{"REELKEEPER_NETWORK_LOG", m_Dir.file("network.log")};
    ScopedVariable m_HostsVariable{"REELKEEPER_HOSTS_FILE", m_Dir.file("hosts")};
    void* m_Library = nullptr;
};

TEST_F(LoopbackGuard, looks_up_only_names_of_this_machine_and_records_the_rest)
{
    const auto lookUp = Guarded<LookUp>("getaddrinfo");
    const auto byName = Guarded<HostByName>("gethostbyname");
    // Guarded has already reported a missing function; stopping here keeps the test from calling
    // through a null pointer.
    ASSERT_TRUE(lookUp && byName);
    const struct {
        const char* name;
        int family;
        const char* answer; // nullptr: refused
    } cases[] = {
        {"pictures1.reelkeeper.org", AF_UNSPEC, nullptr}, // a default server of the program
        {"reelkeeper.invalid", AF_UNSPEC, nullptr},
        {"LOCALHOST", AF_UNSPEC, "127.0.0.1"}, // the hosts file answers it
        {"localhost", AF_INET6, "::1"},
        {"reelkeeper-test-host", AF_INET, "127.0.0.1"},
        {"ip6-localhost", AF_INET, nullptr},       // the hosts file has only its v6 address
        {"server.localhost", AF_UNSPEC, nullptr}, // not in the hosts file: a name server would be asked
        {"localhost.invalid", AF_UNSPEC, nullptr},
        {"127.0.0.1", AF_UNSPEC, "127.0.0.1"},
        {"::1", AF_UNSPEC, "::1"},
        {"192.0.2.1", AF_UNSPEC, "192.0.2.1"}, // numeric: no look-up (a connection to it is refused)
    };
    for (const auto& c : cases) {
        // The log only grows, so what this case added is the part beyond its present length.
        const std::string before = Recorded();
        addrinfo hints{};
        hints.ai_family = c.family;
        // One socket type keeps getaddrinfo from listing the same address once for each type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int rc = lookUp(c.name, "80", &hints, &found);
        // Stays empty when the look-up fails, so an old address cannot pass for an answer.
        char address[INET6_ADDRSTRLEN] = "";
        if (rc == 0 && found)
            getnameinfo(found->ai_addr, found->ai_addrlen, address, sizeof address, nullptr, 0, NI_NUMERICHOST);
        if (found)
            freeaddrinfo(found);
        const std::string added = Recorded().substr(before.size());
        if (!c.answer) {
            EXPECT_EQ(rc, EAI_NONAME) << c.name;
            // The closing quote belongs to the text sought, so the whole name must match: a record
            // of "localhost.invalid" would not pass for one of "localhost".
            EXPECT_NE(added.find(std::string("look-up of the name \"") + c.name + "\""), std::string::npos)
                << c.name << ": " << added;
        } else {
            EXPECT_EQ(rc, 0) << c.name << ": " << gai_strerror(rc);
            EXPECT_STREQ(address, c.answer) << c.name;
            // An answer from this machine must leave no line, or the log could not serve as a list
            // of refusals.
            EXPECT_EQ(added, "") << c.name;
        }
    }
    // A null name with AI_PASSIVE asks for the wildcard address a server binds to. No name is
    // looked up, so the guard has to let it through.
    addrinfo passive{};
    passive.ai_flags = AI_PASSIVE;
    passive.ai_socktype = SOCK_STREAM;
    addrinfo* any = nullptr;
    EXPECT_EQ(lookUp(nullptr, "80", &passive, &any), 0) << "no name: a listening socket";
    if (any)
        freeaddrinfo(any);

    // The result may lie in static storage that the next call overwrites, so its address is read
    // before byName is called again.
    const hostent* local = byName("reelkeeper-test-host");
    ASSERT_NE(local, nullptr) << "a name of the hosts file";
    // The family is settled first because inet_ntop below reads the bytes as a v4 address.
    ASSERT_EQ(local->h_addrtype, AF_INET);
    char address[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, local->h_addr_list[0], address, sizeof address);
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(byName("reelkeeper.invalid"), nullptr);
    // gethostbyname tells its reason in h_errno, not in errno or its return value.
    EXPECT_EQ(h_errno, HOST_NOT_FOUND);
    EXPECT_NE(Recorded().find("look-up of the name \"reelkeeper.invalid\""), std::string::npos) << Recorded();
    // Every line names the program that asked.
    EXPECT_EQ(Recorded().rfind("tests_net (pid " + std::to_string(getpid()) + "): ", 0), 0u) << Recorded();
}

TEST_F(LoopbackGuard, refuses_connections_and_datagrams_beyond_loopback_and_asks_no_names_of_their_addresses)
{
    const auto connectTo = Guarded<Connect>("connect");
    const auto sendTo = Guarded<SendTo>("sendto");
    const auto nameOf = Guarded<NameOf>("getnameinfo");
    ASSERT_TRUE(connectTo && sendTo && nameOf);

    // A datagram socket bound on loopback: what is sent to it arrives.
    const int local = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(local, 0);
    // Port 0 lets the system pick a free one, so runs side by side do not collide; getsockname
    // then puts the chosen port into bound, which the sends below use.
    sockaddr_in bound = V4("127.0.0.1", 0);
    ASSERT_EQ(bind(local, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
    socklen_t length = sizeof bound;
    ASSERT_EQ(getsockname(local, reinterpret_cast<sockaddr*>(&bound), &length), 0);

    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    EXPECT_EQ(sendTo(sender, "x", 1, 0, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 1);
    char got = 0;
    // The received byte shows that the guard really passed the datagram on and did not merely
    // report success.
    EXPECT_EQ(recv(local, &got, 1, 0), 1);
    EXPECT_EQ(Recorded(), "");

    const sockaddr_in far = V4("192.0.2.1", 9);
    // A successful call need not reset errno, so it is cleared before each check; ENETUNREACH must
    // then come from the call under test.
    errno = 0;
    EXPECT_EQ(sendTo(sender, "x", 1, 0, reinterpret_cast<const sockaddr*>(&far), sizeof far), -1);
    EXPECT_EQ(errno, ENETUNREACH);
    errno = 0;
    // Connecting a datagram socket sends nothing, it only sets the peer. The guard must refuse it
    // all the same, since plain sends would then go to that peer.
    EXPECT_EQ(connectTo(sender, reinterpret_cast<const sockaddr*>(&far), sizeof far), -1);
    EXPECT_EQ(errno, ENETUNREACH);
    // The same refusal for the other family, whose address has a structure of its own.
    sockaddr_in6 far6{};
    far6.sin6_family = AF_INET6;
    far6.sin6_port = htons(9);
    inet_pton(AF_INET6, "2001:db8::1", &far6.sin6_addr);
    const int sender6 = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender6, 0);
    EXPECT_EQ(connectTo(sender6, reinterpret_cast<const sockaddr*>(&far6), sizeof far6), -1);
    // The socket refused just before can still connect to loopback, so a refusal does not spoil
    // it.
    EXPECT_EQ(connectTo(sender, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);

    // The name of a far address is not asked: its numeric form answers.
    char host[NI_MAXHOST] = {};
    EXPECT_EQ(nameOf(reinterpret_cast<const sockaddr*>(&far), sizeof far, host, sizeof host, nullptr, 0, 0), 0);
    EXPECT_STREQ(host, "192.0.2.1");
    // NI_NAMEREQD forbids the numeric form as a substitute, so the same address now has to fail as
    // a name not found.
    EXPECT_EQ(nameOf(reinterpret_cast<const sockaddr*>(&far), sizeof far, host, sizeof host, nullptr, 0, NI_NAMEREQD),
              EAI_NONAME);

    const std::string log = Recorded();
    // Each text ends with the line break, so "port 9" cannot match a longer port number, and the
    // v6 address is expected in its short form.
    for (const char* line : {"datagram to 192.0.2.1 port 9\n", "connect to 192.0.2.1 port 9\n",
                             "connect to 2001:db8::1 port 9\n", "look-up of the name of 192.0.2.1 port 9\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "in:\n" << log;
    close(sender6);
    close(sender);
    close(local);
}

// The C library's other ways to a name server: the older look-ups, the
// look-ups of an address's name, the name-server queries themselves and the
// look-ups in the background. Each is refused and recorded; a batch of
// datagrams beyond loopback too.
TEST_F(LoopbackGuard, refuses_and_records_every_other_look_up_the_c_library_exports)
{
    const in_addr far = V4("192.0.2.1", 0).sin_addr;
    hostent entry{};
    // Starts non-null so that a null afterwards shows the function cleared it. The later cases
    // that use it set it again, because the one before has left it null.
    hostent* result = &entry;
    char buffer[1024];
    int error = 0;
    unsigned char answer[512];
    unsigned char query[512];
    // Only builds the query packet in memory; nothing is sent. The cases for res_send and
    // res_nsend hand it to the guard.
    const int queryLength = res_mkquery(ns_o_query, "reelkeeper.invalid", ns_c_in, ns_t_a, nullptr, 0, nullptr,
                                        query, sizeof query);
    // A DNS message begins with a header of 12 bytes, so a longer one also holds the question with
    // the name.
    ASSERT_GT(queryLength, 12);
    // Zeroed and never set up with res_ninit: the cases only need a state to pass, as the call is
    // to be refused.
    struct __res_state state {};
    const struct {
        const char* function;
        std::function<bool()> refused; // calls it; true when it answered as a refused look-up
        // The text the call must add to the log. Where it ends with a line break, the end of the
        // line is checked too.
        const char* line;
    } cases[] = {
        {"gethostbyname2",
         [&] {
             const auto f = Guarded<hostent* (*)(const char*, int)>("gethostbyname2");
             // A null f, which Guarded has already reported, makes the case false before anything
             // is called.
             return f && !f("reelkeeper.invalid", AF_INET6) && h_errno == HOST_NOT_FOUND;
         },
         "look-up of the name \"reelkeeper.invalid\""},
        {"gethostbyname_r",
         [&] {
             const auto f = Guarded<int (*)(const char*, hostent*, char*, size_t, hostent**, int*)>("gethostbyname_r");
             // The reentrant forms report a name not found by returning 0 with a null result, and
             // give the reason through the last argument instead of h_errno.
             return f && f("reelkeeper.invalid", &entry, buffer, sizeof buffer, &result, &error) == 0 && !result &&
                    error == HOST_NOT_FOUND;
         },
         "look-up of the name \"reelkeeper.invalid\""},
        {"gethostbyname2_r",
         [&] {
             const auto f =
                 Guarded<int (*)(const char*, int, hostent*, char*, size_t, hostent**, int*)>("gethostbyname2_r");
             result = &entry;
             return f && f("reelkeeper.invalid", AF_INET, &entry, buffer, sizeof buffer, &result, &error) == 0 &&
                    !result && error == HOST_NOT_FOUND;
         },
         "look-up of the name \"reelkeeper.invalid\""},
        {"gethostbyaddr",
         [&] {
             const auto f = Guarded<hostent* (*)(const void*, socklen_t, int)>("gethostbyaddr");
             // The address goes in as its four raw bytes; the log must show it in dotted form.
             return f && !f(&far, sizeof far, AF_INET) && h_errno == HOST_NOT_FOUND;
         },
         "look-up of the name of 192.0.2.1\n"},
        {"gethostbyaddr_r",
         [&] {
             const auto f = Guarded<int (*)(const void*, socklen_t, int, hostent*, char*, size_t, hostent**, int*)>(
                 "gethostbyaddr_r");
             result = &entry;
             return f && f(&far, sizeof far, AF_INET, &entry, buffer, sizeof buffer, &result, &error) == 0 &&
                    !result && error == HOST_NOT_FOUND;
         },
         "look-up of the name of 192.0.2.1\n"},
        {"res_query",
         [&] {
             const auto f = Guarded<int (*)(const char*, int, int, unsigned char*, int)>("res_query");
             // Even localhost is refused here, although getaddrinfo answers it: a name-server
             // query does not consult the hosts file.
             return f && f("localhost", ns_c_in, ns_t_a, answer, sizeof answer) == -1;
         },
         "name-server query for \"localhost\""},
        {"res_search",
         [&] {
             const auto f = Guarded<int (*)(const char*, int, int, unsigned char*, int)>("res_search");
             return f && f("reelkeeper.invalid", ns_c_in, ns_t_a, answer, sizeof answer) == -1;
         },
         "name-server query for \"reelkeeper.invalid\""},
        {"res_querydomain",
         [&] {
             const auto f =
                 Guarded<int (*)(const char*, const char*, int, int, unsigned char*, int)>("res_querydomain");
             // Name and domain are separate arguments, and the record holds only the first:
             // "reelkeeper", closed by its quote, without "invalid".
             return f && f("reelkeeper", "invalid", ns_c_in, ns_t_a, answer, sizeof answer) == -1;
         },
         "name-server query for \"reelkeeper\""},
        {"res_send",
         [&] {
             const auto f = Guarded<int (*)(const unsigned char*, int, unsigned char*, int)>("res_send");
             // No name is passed as text, so the one in the log has to be read out of the packet's
             // question.
             return f && f(query, queryLength, answer, sizeof answer) == -1;
         },
         "name-server query for \"reelkeeper.invalid\""},
        {"res_nquery",
         [&] {
             const auto f = Guarded<int (*)(res_state, const char*, int, int, unsigned char*, int)>("res_nquery");
             return f && f(&state, "reelkeeper.invalid", ns_c_in, ns_t_a, answer, sizeof answer) == -1;
         },
         "name-server query for \"reelkeeper.invalid\""},
        {"res_nsearch",
         [&] {
             const auto f = Guarded<int (*)(res_state, const char*, int, int, unsigned char*, int)>("res_nsearch");
             return f && f(&state, "reelkeeper.invalid", ns_c_in, ns_t_a, answer, sizeof answer) == -1;
         },
         "name-server query for \"reelkeeper.invalid\""},
        {"res_nquerydomain",
         [&] {
             const auto f = Guarded<int (*)(res_state, const char*, const char*, int, int, unsigned char*, int)>(
                 "res_nquerydomain");
             return f && f(&state, "reelkeeper", "invalid", ns_c_in, ns_t_a, answer, sizeof answer) == -1;
         },
         "name-server query for \"reelkeeper\""},
        {"res_nsend",
         [&] {
             const auto f = Guarded<int (*)(res_state, const unsigned char*, int, unsigned char*, int)>("res_nsend");
             // The form with a state takes the same packet, and its record must name the host from
             // the question as well.
             return f && f(&state, query, queryLength, answer, sizeof answer) == -1;
         },
         "name-server query for \"reelkeeper.invalid\""},
        {"__res_query", // the resolver library's name, which older programs call
         [&] {
             const auto f = Guarded<int (*)(const char*, int, int, unsigned char*, int)>("__res_query");
             return f && f("reelkeeper.invalid", ns_c_in, ns_t_a, answer, sizeof answer) == -1;
         },
         "name-server query for \"reelkeeper.invalid\""},
        {"sendmmsg",
         [&] {
             // sendmmsg returns how many messages went out, and -1 only when not even the first
             // did. The batch here has one message of one byte, so its refusal must show as -1
             // with ENETUNREACH.
             const auto f = Guarded<int (*)(int, mmsghdr*, unsigned int, int)>("sendmmsg");
             const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
             sockaddr_in to = V4("192.0.2.1", 9);
             char byte = 'x';
             iovec data{&byte, 1};
             mmsghdr message{};
             message.msg_hdr.msg_name = &to;
             message.msg_hdr.msg_namelen = sizeof to;
             message.msg_hdr.msg_iov = &data;
             message.msg_hdr.msg_iovlen = 1;
             errno = 0;
             const bool refused = f && fd >= 0 && f(fd, &message, 1, 0) == -1 && errno == ENETUNREACH;
             // Closed only after the result is stored, as close may change errno.
             if (fd >= 0)
                 close(fd);
             return refused;
         },
         "datagram to 192.0.2.1 port 9\n"},
    };
    for (const auto& c : cases) {
        // Several cases expect the same text, so each one is held against only what its own call
        // added; an earlier record cannot stand in for it.
        const std::string before = Recorded();
        EXPECT_TRUE(c.refused()) << c.function;
        EXPECT_NE(Recorded().substr(before.size()).find(c.line), std::string::npos)
            << c.function << ": " << Recorded().substr(before.size());
    }

#ifndef __SANITIZE_THREAD__
    // In the background: the refused request ends as a name not found, the
    // one the hosts file answers with its address, and both are told done.
    // (Not under ThreadSanitizer, which cannot follow the thread the C
    // library starts for them on its own.)
    const auto inBackground = Guarded<int (*)(int, gaicb*[], int, sigevent*)>("getaddrinfo_a");
    ASSERT_NE(inBackground, nullptr);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // The fields are the name, the service, the hints, the result and then members the C library
    // uses itself. Both requests share one hints structure, which must last until they are done.
    gaicb refused{"reelkeeper.invalid", "80", &hints, nullptr, 0, {}};
    gaicb answered{"reelkeeper-test-host", "80", &hints, nullptr, 0, {}};
    gaicb* requests[] = {&refused, &answered};
    const std::string before = Recorded();
    // GAI_WAIT returns once both requests have ended, so these locals are no longer in use
    // afterwards. The 0 speaks for the batch as a whole; gai_error tells how each request fared.
    ASSERT_EQ(inBackground(GAI_WAIT, requests, 2, nullptr), 0);
    EXPECT_EQ(gai_error(&refused), EAI_NONAME);
    EXPECT_EQ(refused.ar_result, nullptr);
    // Fatal, unlike the checks of the refused request, because the address is read through this
    // result below.
    ASSERT_EQ(gai_error(&answered), 0);
    ASSERT_NE(answered.ar_result, nullptr);
    char address[INET_ADDRSTRLEN] = "";
    // The hints asked for AF_INET alone, so the address can be read as a sockaddr_in.
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(answered.ar_result->ai_addr)->sin_addr, address,
              sizeof address);
    EXPECT_STREQ(address, "127.0.0.1");
    freeaddrinfo(answered.ar_result);
    // The batch is judged request by request: the answered name leaves no record although its
    // neighbour in the same call does.
    EXPECT_EQ(Recorded().substr(before.size()).find("look-up of the name \"reelkeeper-test-host\""), std::string::npos);
    EXPECT_NE(Recorded().substr(before.size()).find("look-up of the name \"reelkeeper.invalid\""), std::string::npos)
        << Recorded();
#endif
}

// Preloaded into a program of the system, the guard answers its look-ups.
TEST_F(LoopbackGuard, preloaded_into_a_program_stops_its_look_up)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set after the fork, so only the child's environment gets it. The log and hosts variables
        // of the fixture are inherited, which brings the child's record into this test's log.
        setenv("LD_PRELOAD", REELKEEPER_LOOPBACK_GUARD, 1);
        execlp("getent", "getent", "ahosts", "reelkeeper.invalid", static_cast<char*>(nullptr));
        // Reached only when getent could not be started. _exit skips the exit handlers and
        // buffered output copied from the test process, and 127 fails the check for 2 below.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status to read, so that is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << "getent's \"not found\"";
    // exec keeps the process id, so the id fork returned is the one in the record, next to the new
    // program's name.
    EXPECT_NE(Recorded().find("getent (pid " + std::to_string(child) + "): look-up of the name \"reelkeeper.invalid\"\n"),
              std::string::npos)
        << Recorded();
}

} // namespace
