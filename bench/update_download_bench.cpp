// The update download of a 20 MB installer from the loopback server with
// its signature, and the check of that signature over the installer's
// sealed copy, as the update window makes them. Target: under 1 s for both.
#include "services/thread.h"
#include "services/update_download.h"
#include "services/updater_logic.h"
#include "tests/support/http_test_server.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Signs a generated body with a fresh key pair and serves body and signature from a local server.
// Each pass of the timed loop starts a download job, polls it until it stops, then loads the file
// against the same purpose and key. Keys, signature and server are set up before the loop, so
// their cost stays out of the figure. All passes write to one path in a scratch folder, which is
// removed at the end.
void BM_SignedInstallerDownloadAndVerify(benchmark::State& state)
{
    if (sodium_init() < 0) {
        state.SkipWithError("libsodium did not start");
        return;
    }
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    // Two hex digits for each of the 32 key bytes, plus the closing zero: 65.
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    std::string body(20 * 1024 * 1024, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 2654435761u) >> 13);
    InstallerPurpose purpose;
    purpose.m_Name = "303";
    purpose.m_Version = 127;
    purpose.m_Size = static_cast<long long>(body.size());
    // The signature covers this message, built from purpose and body, so the check must be given
    // the same name, version and size.
    const std::string message = InstallerSignedMessage(purpose, body);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk);

    testsupport::HttpTestServer server;
    server.Serve("/303", body);
    server.Serve("/303.sig", std::string(reinterpret_cast<const char*>(sig), sizeof sig));
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array.
    char folder[] = "/tmp/reelkeeper-update-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const wxString file = wxString(folder) + "/ReelkeeperUpdater.exe";
    for (auto _ : state) {
        auto job = std::make_shared<UpdateDownloadJob>(server.Url("/303"), file, wxString());
        job->m_SignatureUrl = server.Url("/303.sig");
        job->m_Limit = purpose.m_Size;
        LaunchUpdateDownload(job);
        while (job->IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        wxString why;
        // The file is loaded only after a successful download; a failure leaves by break, so the
        // cleanup below still runs.
        if (!job->Succeeded() || !VerifiedInstaller::Load(file, file + ".sig", purpose, hex, &why)) {
            state.SkipWithError("the download or its check failed");
            break;
        }
    }
    // Workers get up to ten seconds to finish before their files are removed; the folder goes
    // last, since only an empty one can be removed.
    WaitForWorkers(std::chrono::seconds(10));
    std::remove((std::string(folder) + "/ReelkeeperUpdater.exe").c_str());
    std::remove((std::string(folder) + "/ReelkeeperUpdater.exe.sig").c_str());
    std::remove(folder);
}
BENCHMARK(BM_SignedInstallerDownloadAndVerify)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
