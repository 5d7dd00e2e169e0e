// Installs the program's format rules into the storage library's hooks. The
// tests compare single characters at fixed positions, which the name codes of
// schema.h are chosen to keep apart (see the static checks below).
#include "app/storage_rules.h"

#include "app/schema.h"
#include "storage/mk4.h"

namespace storage_rules {
namespace {

// With three-character names, a collection description holds the first
// column of the person block at 19 and its second column at 25; a database
// description holds the type letter of the person's name at 19 and the
// birth date's name from 21.
constexpr size_t kDatabaseRowAt = 19;
constexpr size_t kTextAt = 25;
constexpr size_t kNameLetterAt = 19;
constexpr size_t kBirthDateSecondAt = 22;
constexpr size_t kShortestRecognised = 26;

static_assert(code::DatabaseRow[0] != 'I', "a collection must never read as a database");

bool IsCollection(const std::string& d)
{
    return d.size() >= kShortestRecognised && d[kDatabaseRowAt] == code::DatabaseRow[0] &&
           d[kTextAt] == code::Text[0];
}

bool IsDatabase(const std::string& d)
{
    return d.size() >= kShortestRecognised && d[kNameLetterAt] == 'I' &&
           d[kBirthDateSecondAt] == code::BirthDate[1];
}

std::string WithoutBrackets(const std::string& layout)
{
    return layout.substr(1, layout.size() - 2);
}

} // namespace

StoredKind Recognize(const std::string& stored)
{
    if (IsCollection(stored))
        return StoredKind::Collection;
    if (IsDatabase(stored))
        return StoredKind::Database;
    return StoredKind::Other;
}

std::string DescriptionForLoad(const std::string& stored)
{
    switch (Recognize(stored)) {
    case StoredKind::Collection:
        // Only the current layouts name the owned videos' seasons column;
        // every other collection description was written before it, and its
        // data are read with the earlier layout.
        if (stored == schema::ShortCollectionLayout() || stored == WithoutBrackets(schema::FullCollectionLayout()))
            return WithoutBrackets(schema::FullCollectionLayout());
        return WithoutBrackets(schema::EarlierFullCollectionLayout());
    case StoredKind::Database:
        return WithoutBrackets(schema::FullDatabaseLayout());
    case StoredKind::Other:
        break;
    }
    return stored;
}

std::string DescriptionForSave(const std::string& inMemory)
{
    // A storage read with the earlier layout and never bound (a file only
    // checked or copied) keeps that layout's description, so that it is read
    // with the same columns again.
    if (inMemory == WithoutBrackets(schema::EarlierFullCollectionLayout()))
        return schema::EarlierShortCollectionLayout();
    if (IsCollection(inMemory))
        return schema::ShortCollectionLayout();
    return inMemory;
}

void Install()
{
    c4_FormatRules rules;
    rules.intLetter = 'S';
    rules.stringLetter = 'I';
    rules.loadFilter = DescriptionForLoad;
    rules.saveFilter = DescriptionForSave;
    c4_Storage::SetFormatRules(rules);
}

void Uninstall()
{
    c4_Storage::ResetFormatRules();
}

} // namespace storage_rules
