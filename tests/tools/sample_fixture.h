// The sample movie database, built once per test program from the data kept
// in the project, for the tests that read it.
#pragma once

#include "tools/lib/database_checker.h"
#include "tools/lib/database_writer.h"
#include "tools/lib/sources.h"

#include "app/schema.h"
#include "app/storage_rules.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sampletest {

inline std::string SampleData() { return testsupport::DataPath("../../data"); }

inline std::string Joined(const tools::CheckReport& r)
{
    std::string out;
    for (const std::string& p : r.problems)
        out += p + "\n";
    return out;
}

class SampleDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        storage_rules::Install();
        ms_Dir = std::make_unique<testsupport::TempDir>();
        ms_Db = std::make_unique<tools::Database>();
        std::string error;
        ASSERT_TRUE(tools::LoadSampleDatabase(SampleData(), *ms_Db, &error)) << error;
        ASSERT_TRUE(tools::WriteMovieDatabase(*ms_Db, Path(), &error)) << error;
        ASSERT_TRUE(tools::WritePriceDatabase(*ms_Db, PricesPath(), &error)) << error;
    }
    static void TearDownTestSuite()
    {
        ms_Db.reset();
        ms_Dir.reset();
        storage_rules::Uninstall();
    }
    void SetUp() override { storage_rules::Install(); }

    static std::string Path() { return ms_Dir->file("english.movies.dat"); }
    static std::string PricesPath() { return ms_Dir->file("english.movies.prices.dat"); }

    static inline std::unique_ptr<testsupport::TempDir> ms_Dir;
    static inline std::unique_ptr<tools::Database> ms_Db;
};

// Binds the program's database views to a storage for one test, and lets
// them go again at its end.
class BoundDatabase {
public:
    explicit BoundDatabase(const std::string& path) : m_Storage(path.c_str(), 0) { BindMovieDatabase(m_Storage); }
    ~BoundDatabase()
    {
        for (int i = 0; i < schema::kDatabaseViewCount; ++i)
            DatabaseView(i) = c4_View();
    }
    BoundDatabase(const BoundDatabase&) = delete;
    BoundDatabase& operator=(const BoundDatabase&) = delete;
    bool valid() { return m_Storage.IsValid(); }

private:
    c4_Storage m_Storage;
};

} // namespace sampletest
