// The warm-up of the movie database: its thread decodes the first-read
// columns of a stored database while the GUI thread reads the same columns,
// and both read the stored texts. (Under ThreadSanitizer it also shows the
// two threads' reads are race-free.)
#include "app/database_warm_up.h"
#include "app/schema.h"
#include "app/storage_rules.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string MovieText(const char* what, int row) { return std::string(what) + " " + std::to_string(row); }

TEST(DatabaseWarmUp, decodes_beside_the_gui_thread_and_both_read_the_stored_texts)
{
    storage_rules::Install();
    testsupport::TempDir dir;
    const std::string path = dir.file("english.movies.dat");
    const int movies = 20000, persons = 5000;
    {
        c4_Storage db(path.c_str(), 1);
        BindMovieDatabase(db);
        MovieTable.SetSize(movies);
        PersonTable.SetSize(persons);
        for (int r = 1; r < movies; ++r) {
            c4_RowRef m = MovieTable[r];
            col::Title(m) = MovieText("title", r).c_str();
            col::SecondTitle(m) = MovieText("second", r).c_str();
            col::Description(m) = (MovieText("description", r) + std::string(r % 97, 'x')).c_str();
            col::Awards(m) = MovieText("awards", r).c_str();
        }
        for (int r = 1; r < persons; ++r)
            col::Text(PersonTable[r]) = MovieText("name", r).c_str();
        ASSERT_TRUE(db.Commit());
    }
    for (int round = 0; round < 3; ++round) {
        MovieDatabase = c4_Storage(path.c_str(), 0);
        ASSERT_TRUE(MovieDatabase.IsValid()) << MovieDatabase.ErrorText();
        BindMovieDatabase(MovieDatabase);
        BeginDatabaseWarmUp();
        BeginDatabaseWarmUp(); // a second call while it runs does nothing
        // The GUI thread reads at once, from the other end, as the pages do.
        int wrong = 0;
        for (int r = movies - 1; r >= 1; --r) {
            c4_RowRef m = MovieTable[r];
            wrong += std::string(col::Title(m)) != MovieText("title", r);
            wrong += std::string(col::Description(m)) != MovieText("description", r) + std::string(r % 97, 'x');
            wrong += std::string(col::Awards(m)) != MovieText("awards", r);
        }
        for (int r = persons - 1; r >= 1; --r)
            wrong += std::string(col::Text(PersonTable[r])) != MovieText("name", r);
        FinishDatabaseWarmUp();
        EXPECT_EQ(wrong, 0) << "round " << round;
        EXPECT_EQ(std::string(col::SecondTitle(MovieTable[7])), MovieText("second", 7));
        EXPECT_STREQ(MovieDatabase.ErrorText(), "");
        FinishDatabaseWarmUp(); // nothing left to wait for
    }
    // The tables go before their storage, as at the end of the program.
    for (int i = 0; i < schema::kDatabaseViewCount; ++i)
        DatabaseView(i) = c4_View();
    DatabaseMovieCount = DatabasePersonCount = 0;
    MovieDatabase = c4_Storage();
    storage_rules::Uninstall();
}

} // namespace
