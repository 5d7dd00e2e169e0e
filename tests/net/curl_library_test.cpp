// The network library loaded on first use: every kind of option value and
// of information reaches libcurl intact through the forwarding functions.
#include "services/curl_library.h"
#include "tests/support/http_test_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

using testsupport::HttpTestServer;

namespace {

size_t Append(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

TEST(CurlLibrary, option_values_of_every_kind_and_the_information_pass_through)
{
    ASSERT_TRUE(CurlLibraryAvailable());
    HttpTestServer server;
    server.Serve("/f", std::string(100, 'x'));

    std::string body;
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    ASSERT_EQ(curl_easy_setopt(curl, CURLOPT_URL, server.Url("/f").c_str()), CURLE_OK);         // a pointer
    ASSERT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append), CURLE_OK);               // a function
    ASSERT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body), CURLE_OK);
    ASSERT_EQ(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L), CURLE_OK);                   // a long
    ASSERT_EQ(curl_easy_setopt(curl, CURLOPT_NOPROXY, "*"), CURLE_OK);
    ASSERT_EQ(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)1000), CURLE_OK);  // an offset
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    EXPECT_EQ(body, std::string(100, 'x'));
    long status = 0;
    curl_off_t length = 0;
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), CURLE_OK);
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length), CURLE_OK);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(length, 100);

    // The offset is read as an offset: a limit below the body's size stops it.
    body.clear();
    ASSERT_EQ(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)50), CURLE_OK);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_FILESIZE_EXCEEDED);
    EXPECT_STRNE(curl_easy_strerror(CURLE_FILESIZE_EXCEEDED), "");
    curl_easy_cleanup(curl);
}

} // namespace
