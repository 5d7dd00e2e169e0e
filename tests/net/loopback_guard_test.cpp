// The guard the test command preloads into the programs of a run: a name
// look-up or a socket call beyond loopback is refused and recorded, what
// stays on this machine passes. Its functions are called here as a preloaded
// program calls them; one run of a real program shows that the preload
// itself stops a look-up. The names and addresses refused are reserved ones
// (".invalid", 192.0.2.0/24) that no server answers for.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using LookUp = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
using NameOf = int (*)(const sockaddr*, socklen_t, char*, socklen_t, char*, socklen_t, int);
using HostByName = hostent* (*)(const char*);
using Connect = int (*)(int, const sockaddr*, socklen_t);
using SendTo = ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t);

class LoopbackGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Library = dlopen(REELKEEPER_LOOPBACK_GUARD, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_Library, nullptr) << dlerror();
        const char* before = std::getenv("REELKEEPER_NETWORK_LOG");
        m_Before = before ? before : "";
        m_HadLog = before != nullptr;
        setenv("REELKEEPER_NETWORK_LOG", Log().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_HadLog)
            setenv("REELKEEPER_NETWORK_LOG", m_Before.c_str(), 1);
        else
            unsetenv("REELKEEPER_NETWORK_LOG");
        if (m_Library)
            dlclose(m_Library);
    }
    template <typename Function>
    Function Guarded(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(m_Library, name));
    }
    std::string Log() const { return m_Dir.file("network.log"); }
    std::string Recorded() const { return access(Log().c_str(), F_OK) == 0 ? testsupport::ReadFile(Log()) : ""; }

    static sockaddr_in V4(const char* address, int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address, &a.sin_addr);
        return a;
    }

    testsupport::TempDir m_Dir;
    void* m_Library = nullptr;
    std::string m_Before;
    bool m_HadLog = false;
};

TEST_F(LoopbackGuard, looks_up_only_names_of_this_machine_and_records_the_rest)
{
    const auto lookUp = Guarded<LookUp>("getaddrinfo");
    const auto byName = Guarded<HostByName>("gethostbyname");
    ASSERT_TRUE(lookUp && byName);
    const struct {
        const char* name;
        bool refused;
    } cases[] = {
        {"pictures1.reelkeeper.org", true}, // a default server of the program
        {"reelkeeper.invalid", true},
        {"LOCALHOST", false},           // the hosts file answers it
        {"server.localhost", true},     // not in the hosts file: a name server would be asked
        {"localhost.invalid", true},
        {"127.0.0.1", false},
        {"::1", false},
        {"192.0.2.1", false}, // numeric: no look-up (a connection to it is refused)
    };
    for (const auto& c : cases) {
        const std::string before = Recorded();
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int rc = lookUp(c.name, "80", &hints, &found);
        if (found)
            freeaddrinfo(found);
        const std::string added = Recorded().substr(before.size());
        if (c.refused) {
            EXPECT_EQ(rc, EAI_NONAME) << c.name;
            EXPECT_NE(added.find(std::string("look-up of the name \"") + c.name + "\""), std::string::npos)
                << c.name << ": " << added;
        } else {
            EXPECT_EQ(rc, 0) << c.name << ": " << gai_strerror(rc);
            EXPECT_EQ(added, "") << c.name;
        }
    }
    addrinfo passive{};
    passive.ai_flags = AI_PASSIVE;
    passive.ai_socktype = SOCK_STREAM;
    addrinfo* any = nullptr;
    EXPECT_EQ(lookUp(nullptr, "80", &passive, &any), 0) << "no name: a listening socket";
    if (any)
        freeaddrinfo(any);

    EXPECT_EQ(byName("reelkeeper.invalid"), nullptr);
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
    sockaddr_in bound = V4("127.0.0.1", 0);
    ASSERT_EQ(bind(local, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
    socklen_t length = sizeof bound;
    ASSERT_EQ(getsockname(local, reinterpret_cast<sockaddr*>(&bound), &length), 0);

    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    EXPECT_EQ(sendTo(sender, "x", 1, 0, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 1);
    char got = 0;
    EXPECT_EQ(recv(local, &got, 1, 0), 1);
    EXPECT_EQ(Recorded(), "");

    const sockaddr_in far = V4("192.0.2.1", 9);
    errno = 0;
    EXPECT_EQ(sendTo(sender, "x", 1, 0, reinterpret_cast<const sockaddr*>(&far), sizeof far), -1);
    EXPECT_EQ(errno, ENETUNREACH);
    errno = 0;
    EXPECT_EQ(connectTo(sender, reinterpret_cast<const sockaddr*>(&far), sizeof far), -1);
    EXPECT_EQ(errno, ENETUNREACH);
    sockaddr_in6 far6{};
    far6.sin6_family = AF_INET6;
    far6.sin6_port = htons(9);
    inet_pton(AF_INET6, "2001:db8::1", &far6.sin6_addr);
    const int sender6 = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender6, 0);
    EXPECT_EQ(connectTo(sender6, reinterpret_cast<const sockaddr*>(&far6), sizeof far6), -1);
    EXPECT_EQ(connectTo(sender, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);

    // The name of a far address is not asked: its numeric form answers.
    char host[NI_MAXHOST] = {};
    EXPECT_EQ(nameOf(reinterpret_cast<const sockaddr*>(&far), sizeof far, host, sizeof host, nullptr, 0, 0), 0);
    EXPECT_STREQ(host, "192.0.2.1");
    EXPECT_EQ(nameOf(reinterpret_cast<const sockaddr*>(&far), sizeof far, host, sizeof host, nullptr, 0, NI_NAMEREQD),
              EAI_NONAME);

    const std::string log = Recorded();
    for (const char* line : {"datagram to 192.0.2.1 port 9\n", "connect to 192.0.2.1 port 9\n",
                             "connect to 2001:db8::1 port 9\n", "look-up of the name of 192.0.2.1 port 9\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "in:\n" << log;
    close(sender6);
    close(sender);
    close(local);
}

// Preloaded into a program of the system, the guard answers its look-ups.
TEST_F(LoopbackGuard, preloaded_into_a_program_stops_its_look_up)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("LD_PRELOAD", REELKEEPER_LOOPBACK_GUARD, 1);
        execlp("getent", "getent", "ahosts", "reelkeeper.invalid", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << "getent's \"not found\"";
    EXPECT_NE(Recorded().find("getent (pid " + std::to_string(child) + "): look-up of the name \"reelkeeper.invalid\"\n"),
              std::string::npos)
        << Recorded();
}

} // namespace
