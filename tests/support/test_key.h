// An Ed25519 key pair of a test's own, standing in for the publisher's, and
// the installer signatures made with it.
#pragma once

#include "services/updater_logic.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

namespace testsupport {

struct TestKey {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    TestKey()
    {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk, sk);
    }
    wxString PublicHex() const
    {
        char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
        sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
        return wxString(hex);
    }
    // The secret key's seed as 64 hex digits: the signing tool's key file.
    std::string SeedHex() const
    {
        unsigned char seed[crypto_sign_SEEDBYTES];
        crypto_sign_ed25519_sk_to_seed(seed, sk);
        char hex[2 * crypto_sign_SEEDBYTES + 1];
        sodium_bin2hex(hex, sizeof hex, seed, sizeof seed);
        return hex;
    }
    std::string SignBytes(const std::string& message) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             sk);
        return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
    }
    // The signature of an installer for its name, version and announced size
    // (by default its own size).
    std::string Sign(const std::string& name, long long version, const std::string& body,
                     long long announced = -1) const
    {
        InstallerPurpose purpose;
        purpose.m_Name = name;
        purpose.m_Version = version;
        purpose.m_Size = announced < 0 ? static_cast<long long>(body.size()) : announced;
        return SignBytes(InstallerSignedMessage(purpose, body));
    }
};

inline InstallerPurpose Purpose(const std::string& name, long long version, long long size)
{
    InstallerPurpose purpose;
    purpose.m_Name = name;
    purpose.m_Version = version;
    purpose.m_Size = size;
    return purpose;
}

} // namespace testsupport
