// The publisher's signing tool: signs an installer for the name, version and
// size under which the update centre offers it, with the secret key kept in
// a file of the publisher's own (never in the repository).
//
//     reelkeeper_sign_installer KEYFILE INSTALLER NAME VERSION [SIZE]
//         writes INSTALLER.sig; SIZE is the size "up.txt" announces
//         (by default the installer's own)
//     reelkeeper_sign_installer --public KEYFILE
//         prints the public key, the program's "updatekey" setting
//
// KEYFILE holds the 32-byte Ed25519 seed as 64 hex digits (white space
// around them is ignored).
#include "services/updater_logic.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

// Status 2 marks a mistake in the command line, here and in the argument checks of main; failures
// with libsodium, files or the key give 1.
int Usage()
{
    std::fprintf(stderr, "usage: reelkeeper_sign_installer KEYFILE INSTALLER NAME VERSION [SIZE]\n"
                         "       reelkeeper_sign_installer --public KEYFILE\n");
    return 2;
}

// An empty file counts as read and leaves bytes empty; false means that opening or reading failed.
// Binary mode matters because the bytes read here are the ones signed.
bool ReadFile(const char* path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The key pair of the seed in the key file.
bool ReadKey(const char* path, unsigned char pk[crypto_sign_PUBLICKEYBYTES], unsigned char sk[crypto_sign_SECRETKEYBYTES])
{
    struct stat st {};
    // Any permission bit for group or others triggers the warning: 0644 & 077 is 044, while 0600
    // gives 0. It is only a warning and the key is still used. A failing stat passes silently, as
    // ReadFile reports a missing file next.
    if (::stat(path, &st) == 0 && (st.st_mode & 077) != 0)
        std::fprintf(stderr, "warning: %s can be read by others; keep the secret key to yourself\n", path);
    std::string text;
    if (!ReadFile(path, text)) {
        std::fprintf(stderr, "%s cannot be read: %s\n", path, std::strerror(errno));
        return false;
    }
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    // A file of nothing but white space has no first character, and substr would throw for npos;
    // it becomes an empty text that the length check refuses.
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    unsigned char seed[crypto_sign_SEEDBYTES];
    size_t used = 0;
    // The length is checked first so that the digits fill seed exactly. Decoding stops at a
    // character that is no hex digit, so white space between digits is refused too.
    if (text.size() != 2 * crypto_sign_SEEDBYTES ||
        sodium_hex2bin(seed, sizeof seed, text.c_str(), text.size(), nullptr, &used, nullptr) != 0 ||
        used != sizeof seed) {
        std::fprintf(stderr, "%s does not hold a secret key (64 hex digits)\n", path);
        return false;
    }
    crypto_sign_seed_keypair(pk, sk, seed);
    sodium_memzero(seed, sizeof seed);
    return true;
}

// Takes digits only, without sign or spaces. The limit of 18 digits keeps every accepted value
// within long long, so std::stoll cannot throw; the empty text needs its own test because strspn
// and strlen would both be 0.
bool ParseNumber(const char* text, long long& value)
{
    if (!*text || std::strlen(text) > 18 || std::strspn(text, "0123456789") != std::strlen(text))
        return false;
    value = std::stoll(text);
    return true;
}

void PrintPublic(const unsigned char pk[crypto_sign_PUBLICKEYBYTES])
{
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, pk, crypto_sign_PUBLICKEYBYTES);
    std::printf("%s\n", hex);
}

} // namespace

int main(int argc, char** argv)
{
    if (sodium_init() < 0) {
        std::fprintf(stderr, "libsodium could not be started\n");
        return 1;
    }
    // ReadKey fills both halves, as the public key is derived from the same seed.
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    if (argc == 3 && std::strcmp(argv[1], "--public") == 0) {
        if (!ReadKey(argv[2], pk, sk))
            return 1;
        PrintPublic(pk);
        return 0;
    }
    if (argc != 5 && argc != 6)
        return Usage();
    const char* installer = argv[2];
    InstallerPurpose purpose;
    purpose.m_Name = argv[3];
    if (purpose.m_Name.empty() || purpose.m_Name.find_first_of("/\n") != std::string::npos) {
        std::fprintf(stderr, "the name is the installer's file name on the mirror, such as 0 or 303p\n");
        return 2;
    }
    if (!ParseNumber(argv[4], purpose.m_Version) || (argc == 6 && !ParseNumber(argv[5], purpose.m_Size))) {
        std::fprintf(stderr, "the version and the size are decimal numbers\n");
        return 2;
    }
    std::string body;
    if (!ReadFile(installer, body)) {
        std::fprintf(stderr, "%s cannot be read: %s\n", installer, std::strerror(errno));
        return 1;
    }
    if (argc == 5)
        purpose.m_Size = static_cast<long long>(body.size());
    // A larger announced size is accepted: for 1000 bytes, 1200 passes and 999 is refused.
    if (purpose.m_Size < static_cast<long long>(body.size())) {
        std::fprintf(stderr, "the installer is longer than the announced size: the program would refuse it\n");
        return 1;
    }
    // The secret key is loaded only after the arguments and the installer have passed, so none of
    // those error exits leaves it in memory. From here no path returns before sk is wiped.
    if (!ReadKey(argv[1], pk, sk))
        return 1;
    // The signature covers this message, not the bare file, so a checker has to build the same
    // message from the same purpose and bytes.
    const std::string message = InstallerSignedMessage(purpose, body);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk);
    sodium_memzero(sk, sizeof sk);
    const std::string out = std::string(installer) + ".sig";
    // Written under a temporary name beside the target, so a failed write leaves an earlier .sig
    // as it was.
    const std::string part = out + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(sig), sizeof sig);
        // Closing flushes the buffer, so a full disk shows in the stream's state before the rename
        // is tried.
        file.close();
        if (!file || std::rename(part.c_str(), out.c_str()) != 0) {
            std::fprintf(stderr, "%s cannot be written: %s\n", out.c_str(), std::strerror(errno));
            std::remove(part.c_str());
            return 1;
        }
    }
    // The line is left open for PrintPublic, which adds the key and the line end.
    std::printf("%s signed for %s, version %lld, %lld bytes, with the key ", out.c_str(), purpose.m_Name.c_str(),
                purpose.m_Version, purpose.m_Size);
    PrintPublic(pk);
    return 0;
}
