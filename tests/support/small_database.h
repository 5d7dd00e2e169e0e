// A small movie database of a test's own, written by the database builder:
// the standard vocabularies, then the movies and the persons given, from
// row 1 on in their order; and a movie database bound for a suite.
#pragma once

#include "app/schema.h"
#include "app/storage_rules.h"
#include "tools/lib/database_writer.h"
#include "tools/lib/sources.h"

#include <string>
#include <vector>

namespace testsupport {

struct SmallMovie {
    const char* title; // the stored form: the article behind the title
    const char* second;
    int year;
    int votes = 0;
};

// False, with the reason in `error`, when the file could not be written.
inline bool WriteSmallMovieDatabase(const std::string& path, const std::vector<SmallMovie>& movies,
                                    const std::vector<const char*>& persons, std::string* error)
{
    tools::Database db;
    tools::AddStandardVocabularies(db);
    for (const SmallMovie& t : movies) {
        tools::MovieData m;
        m.title = t.title;
        m.secondTitle = t.second;
        m.year = t.year;
        m.votes = t.votes;
        db.movies.push_back(m);
    }
    for (const char* name : persons) {
        tools::PersonData p;
        p.name = name;
        db.persons.push_back(p);
    }
    return tools::WriteMovieDatabase(db, path, error);
}

// Binds a movie database (with the program's storage rules) for one suite
// and unbinds it after.
class BoundDatabase {
public:
    explicit BoundDatabase(const std::string& path)
    {
        storage_rules::Install();
        m_Storage = new c4_Storage(path.c_str(), 0);
        BindMovieDatabase(*m_Storage);
    }
    ~BoundDatabase()
    {
        for (int i = 0; i < schema::kDatabaseViewCount; ++i)
            DatabaseView(i) = c4_View();
        delete m_Storage;
        storage_rules::Uninstall();
    }
    BoundDatabase(const BoundDatabase&) = delete;
    BoundDatabase& operator=(const BoundDatabase&) = delete;

private:
    c4_Storage* m_Storage = nullptr;
};

} // namespace testsupport
