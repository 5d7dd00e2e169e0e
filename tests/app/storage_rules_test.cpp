// Tests of the program's storage-format rules: exchanged type letters, the
// recognition of stored descriptions on load and the short collection layout
// on save, on real files.
#include "app/schema.h"
#include "app/storage_rules.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using storage_rules::DescriptionForLoad;
using storage_rules::DescriptionForSave;
using storage_rules::Recognize;
using storage_rules::StoredKind;

// Full layouts come wrapped in one outer pair of brackets, while stored descriptions and
// Description() have none, so the pair is cut off before comparing: "[a[b:S]]" gives "a[b:S]". The
// text must not be empty, as substr(1) would then throw.
std::string Unbracketed(const std::string& layout) { return layout.substr(1, layout.size() - 2); }

// The format rules and the bound views are global, not members, so tests based on this fixture
// share them. SetUp installs the rules before the test body opens a storage, and TearDown undoes
// both, so that one test's rules and rows do not reach the next.
class StorageRules : public ::testing::Test {
protected:
    void SetUp() override { storage_rules::Install(); }
    void TearDown() override
    {
        // Some tests have already uninstalled the rules themselves, so this can be the second call
        // in a row.
        storage_rules::Uninstall();
        // The global views outlive the storages, which are local to the test bodies. Assigning an
        // empty view drops what the test left bound.
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            CollectionView(i) = c4_View();
        WorkingCopy = c4_Storage();
    }
    // gtest builds a new fixture object for each test, so two tests can both name their file
    // c.reel.
    testsupport::TempDir m_Dir;
};

// Fills every view of the bound collection with a few rows whose values tell
// the view and column apart, the chain columns included.
void FillCollection()
{
    // Rows that are not assigned keep the default 0. The size must stay above 4, because one test
    // also writes row 4.
    CollectionInfoView.SetSize(39);
    col::InfoValue(CollectionInfoView[3]) = 123456789;
    c4_Row person;
    col::DatabaseRow(person) = 17;
    col::FlagWord(person) = 3;
    PersonRecordBlocks.SetSize(1);
    // The handle refers to the nested view inside the row, so rows added through it become part of
    // the collection.
    c4_View block = col::Block(PersonRecordBlocks[0]);
    // The blank row takes index 0 and pushes the filled one to index 1. A reader that mixes up
    // rows then gets 0 instead of 17.
    block.Add(c4_Row());
    block.Add(person);
    MovieRecordBlocks.SetSize(1);
    c4_View movies = col::Block(MovieRecordBlocks[0]);
    movies.SetSize(2);
    col::DatabaseRow(movies[1]) = 99;
    // These are two raw bytes, 2 and 1, passed as a C string. A zero byte among them would end the
    // text early.
    col::VideoMediaCounts(movies[1]) = "\x02\x01";
    col::LoanBorrower(movies[1]) = "Ann";
    col::FirstVideo(movies[1]) = 1;
    col::FirstPackLink(movies[1]) = 1;
    OwnedPackTable.SetSize(3);
    col::Text(OwnedPackTable[1]) = "box";
    col::Next(OwnedPackTable[0]) = 2;
    col::Next(OwnedPackTable[2]) = 1;
    OwnedVideoTable.SetSize(2);
    col::Ref(OwnedVideoTable[1]) = 1;
    col::Location(OwnedVideoTable[1]) = "/videos/x.mkv";
    col::Next(OwnedVideoTable[1]) = 0;
    // The value 7 lies beyond the two rows of this view. That does no harm here, as the tests
    // compare the link values and never follow them.
    col::Next(OwnedVideoTable[0]) = 7;
    OwnedPackElementTable.SetSize(2);
    col::Next(OwnedPackElementTable[1]) = 5;
    // Indexes 7 to 17 are eleven views filled alike through their Text and Next columns. The index
    // is part of the text, "word7" to "word17", so two views exchanged on load would show up.
    for (int i = 7; i < 18; ++i) {
        c4_View v = CollectionView(i);
        v.SetSize(3);
        col::Text(v[1]) = ("word" + std::to_string(i)).c_str();
        col::Next(v[0]) = 2;
        col::Next(v[2]) = 1;
    }
    OwnedPackLinkTable.SetSize(2);
    col::PackRef(OwnedPackLinkTable[1]) = 1;
    col::Next(OwnedPackLinkTable[1]) = 4;
    CollectionCreditChains.SetSize(1);
    c4_View chains = col::Block(CollectionCreditChains[0]);
    chains.Add(col::NextCreditOfMovie[8] + col::NextCreditOfPerson[9]);
}

// Must be kept in step with FillCollection, whose values it repeats. A failing ASSERT leaves this
// function but not the calling test, which goes on with its next statement. Sizes are asserted
// before rows are read, so that no missing row is accessed.
void ExpectCollectionValues()
{
    ASSERT_EQ(CollectionInfoView.GetSize(), 39);
    EXPECT_EQ(col::InfoValue(CollectionInfoView[3]), 123456789);
    c4_View block = col::Block(PersonRecordBlocks[0]);
    ASSERT_EQ(block.GetSize(), 2);
    EXPECT_EQ(col::DatabaseRow(block[1]), 17);
    EXPECT_EQ(col::FlagWord(block[1]), 3);
    c4_View movies = col::Block(MovieRecordBlocks[0]);
    ASSERT_EQ(movies.GetSize(), 2);
    EXPECT_EQ(col::DatabaseRow(movies[1]), 99);
    EXPECT_EQ(std::string(col::VideoMediaCounts(movies[1])), "\x02\x01");
    EXPECT_STREQ(col::LoanBorrower(movies[1]), "Ann");
    ASSERT_EQ(OwnedPackTable.GetSize(), 3);
    EXPECT_STREQ(col::Text(OwnedPackTable[1]), "box");
    EXPECT_EQ(col::Next(OwnedPackTable[0]), 2);
    EXPECT_EQ(col::Next(OwnedPackTable[2]), 1);
    EXPECT_EQ(col::Next(OwnedVideoTable[0]), 7);
    EXPECT_STREQ(col::Location(OwnedVideoTable[1]), "/videos/x.mkv");
    EXPECT_EQ(col::Next(OwnedPackElementTable[1]), 5);
    for (int i = 7; i < 18; ++i) {
        c4_View v = CollectionView(i);
        // The message counts views from 1, so index 7 is reported as view 8.
        ASSERT_EQ(v.GetSize(), 3) << "view " << i + 1;
        EXPECT_EQ(std::string(col::Text(v[1])), "word" + std::to_string(i));
        EXPECT_EQ(col::Next(v[0]), 2) << "view " << i + 1;
        EXPECT_EQ(col::Next(v[2]), 1) << "view " << i + 1;
    }
    ASSERT_EQ(OwnedPackLinkTable.GetSize(), 2);
    EXPECT_EQ(col::PackRef(OwnedPackLinkTable[1]), 1);
    EXPECT_EQ(col::Next(OwnedPackLinkTable[1]), 4);
    c4_View chains = col::Block(CollectionCreditChains[0]);
    ASSERT_EQ(chains.GetSize(), 1);
    EXPECT_EQ(col::NextCreditOfMovie(chains[0]), 8);
    EXPECT_EQ(col::NextCreditOfPerson(chains[0]), 9);
}

// The stored description of a file: its text follows its varint length in
// the table of contents, so both are searched for together.
std::string Varint(size_t n)
{
    // Groups of seven bits, the highest first, with the top bit set on the last byte. For 677 = 5
    // * 128 + 37 the bytes are 0x05 and 0xA5; for 16 it is the single byte 0x90.
    std::string groups;
    // The body runs once even for 0, which gives the byte 0x80 and keeps back() below valid.
    do {
        groups.insert(groups.begin(), static_cast<char>(n & 0x7F));
        n >>= 7;
    } while (n);
    groups.back() = static_cast<char>(groups.back() | 0x80);
    return groups;
}

// The length in front makes the match exact: without it, a description that is merely the
// beginning of a longer stored one would be found too. The whole file is searched, so a negative
// result means that no earlier commit left that text behind either.
bool StoresDescription(const std::string& file, const std::string& description)
{
    const std::string bytes = testsupport::ReadFile(file);
    return bytes.find(Varint(description.size()) + description) != std::string::npos;
}

TEST(StorageRulesText, recognition_by_fixed_positions)
{
    struct Case { std::string stored; StoredKind kind; const char* tag; };
    const std::string fullColl = Unbracketed(schema::FullCollectionLayout());
    const std::string fullDb = Unbracketed(schema::FullDatabaseLayout());
    // The cases at 26 and 25 characters pin the minimum length. The case cut at 23 keeps positions
    // 0 to 22 of the database layout, and its foreign tail brings it to 49 characters, so a rule
    // that looked further along would fail it.
    const Case cases[] = {
        {fullColl, StoredKind::Collection, "full collection, 677 characters"},
        {schema::EarlierShortCollectionLayout(), StoredKind::Collection, "short collection before the seasons"},
        {schema::ShortCollectionLayout(), StoredKind::Collection, "short collection"},
        {fullColl.substr(0, 26), StoredKind::Collection, "26 characters are enough"},
        {fullColl.substr(0, 25), StoredKind::Other, "shorter than 26"},
        {fullDb, StoredKind::Database, "database"},
        {fullDb.substr(0, 23) + "whatever follows, whatever", StoredKind::Database, "database by 19 and 22 only"},
        {Unbracketed(schema::PriceLayout()), StoredKind::Other, "prices"},
        {"people[name:S,age:I,pets[kind:S,legs:I]],numbers[n:I]", StoredKind::Other, "foreign"},
        {"", StoredKind::Other, "empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Recognize(c.stored), c.kind) << c.tag;

    // Loading expands the short layout and leaves the full one as it is, so applying the
    // conversion to an already full description changes nothing.
    EXPECT_EQ(DescriptionForLoad(schema::ShortCollectionLayout()), fullColl);
    EXPECT_EQ(DescriptionForLoad(fullColl), fullColl);
    // Every other collection description was written before the owned
    // videos' seasons column and is read without it.
    const std::string earlierColl = Unbracketed(schema::EarlierFullCollectionLayout());
    EXPECT_EQ(DescriptionForLoad(schema::EarlierShortCollectionLayout()), earlierColl);
    EXPECT_EQ(DescriptionForLoad(earlierColl), earlierColl);
    // The 26 characters are enough to be recognised as a collection but equal neither current
    // layout, so the result is the earlier one, although they were cut from the current full text.
    EXPECT_EQ(DescriptionForLoad(fullColl.substr(0, 26)), earlierColl);
    EXPECT_EQ(DescriptionForSave(earlierColl), schema::EarlierShortCollectionLayout());
    // A database description has one target: even its first 30 characters are completed to the
    // full layout.
    EXPECT_EQ(DescriptionForLoad(fullDb.substr(0, 30)), fullDb);
    EXPECT_EQ(DescriptionForLoad("a[b:S]"), "a[b:S]");
    EXPECT_EQ(DescriptionForLoad(""), "");
    // Saving is the reverse step for collections. Database and foreign descriptions pass through
    // unshortened.
    EXPECT_EQ(DescriptionForSave(fullColl), schema::ShortCollectionLayout());
    EXPECT_EQ(DescriptionForSave(fullDb), fullDb);
    EXPECT_EQ(DescriptionForSave("x[y:I]"), "x[y:I]");
}

TEST_F(StorageRules, a_written_collection_stores_the_short_layout_and_reads_back_whole)
{
    const std::string path = m_Dir.file("c.reel");
    {
        // Mode 1 opens the file for reading and writing, mode 0 for reading. The enclosing block
        // closes the writer before the file's bytes are examined.
        c4_Storage s(path.c_str(), 1);
        BindCollectionViews(s);
        FillCollection();
        ASSERT_TRUE(s.Commit());
        // A second commit after a change stores the short layout again.
        col::InfoValue(CollectionInfoView[4]) = 5;
        ASSERT_TRUE(s.Commit());
    }
    EXPECT_TRUE(StoresDescription(path, schema::ShortCollectionLayout()));
    EXPECT_FALSE(StoresDescription(path, Unbracketed(schema::FullCollectionLayout())));

    c4_Storage s(path.c_str(), 0);
    ASSERT_TRUE(s.IsValid()) << s.ErrorText();
    // The file holds the short text, so the full description seen here, before any view is bound,
    // comes from the conversion on load.
    EXPECT_EQ(std::string(s.Description()), Unbracketed(schema::FullCollectionLayout()));
    BindCollectionViews(s);
    ExpectCollectionValues();
    // Row 4 was set between the two commits and is not covered by ExpectCollectionValues, so this
    // shows that the second commit was stored.
    EXPECT_EQ(col::InfoValue(CollectionInfoView[4]), 5);
}

TEST_F(StorageRules, a_collection_written_without_the_seasons_column_reads_whole_and_gains_it)
{
    const std::string path = m_Dir.file("earlier.reel");
    const std::string& earlier = schema::EarlierFullCollectionLayout();
    // The comma and the bracket around the code keep it from matching inside another name.
    const size_t at = earlier.find(std::string(",") + code::ExistingVideoTable + "[");
    // Takes the view's definition from after the comma up to and including its closing bracket. In
    // "x[n:I],v[a:S]" the comma is at 6 and the bracket at 12, so six characters from 7 give
    // "v[a:S]". This relies on the view having no nested view, whose bracket would come first.
    const std::string earlierVideos = earlier.substr(at + 1, earlier.find(']', at) - at);
    {
        c4_Storage s(path.c_str(), 1);
        BindCollectionViews(s);
        FillCollection();
        // Binding has created the view with the seasons column. Asking for it again with the older
        // definition restructures it without that column, which gives a file as written before the
        // column existed; the other columns keep their values.
        OwnedVideoTable = s.GetAs(earlierVideos.c_str());
        ASSERT_EQ(std::string(s.Description()), Unbracketed(earlier));
        ASSERT_TRUE(s.Commit());
    }
    EXPECT_TRUE(StoresDescription(path, schema::EarlierShortCollectionLayout()));
    EXPECT_FALSE(StoresDescription(path, schema::ShortCollectionLayout()));
    {
        // Opened for writing, since binding adds the column and the result is committed below.
        c4_Storage s(path.c_str(), 1);
        ASSERT_TRUE(s.IsValid()) << s.ErrorText();
        // Checked before binding: loading alone must not claim a column that the file does not
        // have.
        EXPECT_EQ(std::string(s.Description()), Unbracketed(earlier));
        BindCollectionViews(s);
        EXPECT_EQ(std::string(s.Description()), Unbracketed(schema::FullCollectionLayout()));
        ExpectCollectionValues();
        // The added column reads as an empty string in rows that existed before it.
        EXPECT_STREQ(col::Seasons(OwnedVideoTable[1]), "");
        col::Seasons(OwnedVideoTable[1]) = "S2-4";
        ASSERT_TRUE(s.Commit());
    }
    EXPECT_TRUE(StoresDescription(path, schema::ShortCollectionLayout()));
    c4_Storage s(path.c_str(), 0);
    ASSERT_TRUE(s.IsValid()) << s.ErrorText();
    BindCollectionViews(s);
    ExpectCollectionValues();
    EXPECT_STREQ(col::Seasons(OwnedVideoTable[1]), "S2-4");
}

TEST_F(StorageRules, a_collection_saved_to_a_stream_stores_the_short_layout)
{
    const std::string path = m_Dir.file("compact.reel");
    {
        // This storage has no file, so the data reach the disk through SaveTo and not through
        // Commit. The short layout has to be applied on that path as well.
        c4_Storage s;
        BindCollectionViews(s);
        FillCollection();
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The true argument hands the FILE over to the stream, which closes it at the end of the
        // block. The bytes are therefore flushed before the file is read below.
        c4_FileStream out(f, true);
        ASSERT_TRUE(s.SaveTo(out));
    }
    EXPECT_TRUE(StoresDescription(path, schema::ShortCollectionLayout()));
    c4_Storage s(path.c_str(), 0);
    ASSERT_TRUE(s.IsValid()) << s.ErrorText();
    BindCollectionViews(s);
    ExpectCollectionValues();
}

TEST_F(StorageRules, a_standard_reader_misses_the_chains)
{
    const std::string path = m_Dir.file("c.reel");
    {
        c4_Storage s(path.c_str(), 1);
        BindCollectionViews(s);
        FillCollection();
        ASSERT_TRUE(s.Commit());
    }
    // The file was written under the rules and is now opened without them, so Description() shows
    // the short layout as a plain Metakit reader sees it.
    storage_rules::Uninstall();
    c4_Storage s(path.c_str(), 0);
    const std::string seen = s.Description();
    // A colon follows a property name and an opening bracket a view name, so these searches tell
    // columns from views.
    EXPECT_EQ(seen.find(std::string(code::Next) + ":"), std::string::npos);
    EXPECT_EQ(seen.find(std::string(code::PackLinkTable) + "["), std::string::npos);
    EXPECT_EQ(seen.find(std::string(code::CreditChains) + "["), std::string::npos);
}

TEST_F(StorageRules, a_stored_full_collection_layout_is_recognised)
{
    const std::string path = m_Dir.file("full.reel");
    {
        // Written by a program that stores its description unchanged.
        c4_FormatRules letters;
        // Exchanging the letters alone leaves the description unconverted, so the full layout goes
        // to disk. The letters must still be exchanged, because the layout texts are written with
        // them. This replaces the rules installed by SetUp.
        letters.intLetter = 'S';
        letters.stringLetter = 'I';
        c4_Storage::SetFormatRules(letters);
        c4_Storage s(path.c_str(), 1);
        BindCollectionViews(s);
        FillCollection();
        ASSERT_TRUE(s.Commit());
        // The file must be read back under the program's own rules, so they are restored before it
        // is opened again.
        storage_rules::Install();
    }
    EXPECT_TRUE(StoresDescription(path, Unbracketed(schema::FullCollectionLayout())));
    c4_Storage s(path.c_str(), 0);
    ASSERT_TRUE(s.IsValid()) << s.ErrorText();
    BindCollectionViews(s);
    ExpectCollectionValues();
}

TEST_F(StorageRules, foreign_descriptions_read_as_stored)
{
    const std::string path = m_Dir.file("foreign.dat");
    {
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("abc[num:S,txt:I]");
        c4_IntProp num("num");
        c4_StringProp txt("txt");
        v.Add(num[77] + txt["seventy-seven"]);
        ASSERT_TRUE(s.Commit());
    }
    EXPECT_TRUE(StoresDescription(path, "abc[num:S,txt:I]"));
    c4_Storage s(path.c_str(), 0);
    // The description is reported with the exchanged letters too, exactly as it was stored.
    EXPECT_EQ(std::string(s.Description()), "abc[num:S,txt:I]");
    c4_View v = s.View("abc");
    ASSERT_EQ(v.GetSize(), 1);
    EXPECT_EQ(c4_IntProp("num")(v[0]), 77);
    EXPECT_STREQ(c4_StringProp("txt")(v[0]), "seventy-seven");
}

TEST_F(StorageRules, the_letters_are_exchanged_in_stored_files)
{
    const std::string path = m_Dir.file("letters.dat");
    {
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("abc[num:S,txt:I]");
        v.Add(c4_IntProp("num")[5] + c4_StringProp("txt")["x"]);
        ASSERT_TRUE(s.Commit());
    }
    // A standard reader takes "num" for a string column and "txt" for an
    // integer one: it refuses the file, whose column data do not fit those
    // kinds, or reads the columns with the wrong kinds.
    storage_rules::Uninstall();
    c4_Storage s(path.c_str(), 0);
    // Either outcome is accepted, so the kinds are checked only if the file opens.
    if (s.IsValid()) {
        c4_View v = s.View("abc");
        ASSERT_EQ(v.NumProperties(), 2);
        EXPECT_EQ(v.NthProperty(0).Type(), 'S');
        EXPECT_EQ(v.NthProperty(1).Type(), 'I');
    }
    // With the program's rules the same file reads back.
    storage_rules::Install();
    c4_Storage again(path.c_str(), 0);
    ASSERT_TRUE(again.IsValid()) << again.ErrorText();
    c4_View v = again.View("abc");
    ASSERT_EQ(v.NumProperties(), 2);
    // Type() gives the kind the column has in memory, so it is 'I' here although the file spells
    // it S.
    EXPECT_EQ(v.NthProperty(0).Type(), 'I');
    EXPECT_EQ(c4_IntProp("num")(v[0]), 5);
}

TEST_F(StorageRules, a_database_file_reads_with_the_full_database_layout)
{
    const std::string path = m_Dir.file("db.dat");
    {
        c4_Storage s(path.c_str(), 1);
        c4_View views[schema::kDatabaseViewCount];
        BindDatabaseLayout(s, views);
        views[1].Add(col::Text["Tom"] + col::BirthDate[19560709]);
        ASSERT_TRUE(s.Commit());
    }
    // Unlike a collection, a database is stored with its full layout, since saving does not
    // shorten it.
    EXPECT_TRUE(StoresDescription(path, Unbracketed(schema::FullDatabaseLayout())));
    c4_Storage s(path.c_str(), 0);
    EXPECT_EQ(std::string(s.Description()), Unbracketed(schema::FullDatabaseLayout()));
    // Binds the global database tables and sets the person count from the file. The row added to
    // views[1] above is read back through PersonTable.
    BindMovieDatabase(s);
    ASSERT_EQ(DatabasePersonCount, 1);
    EXPECT_STREQ(col::Text(PersonTable[0]), "Tom");
    EXPECT_EQ(col::BirthDate(PersonTable[0]), 19560709);
    // TearDown resets the collection views but not the database views, so they are released here.
    for (int i = 0; i < schema::kDatabaseViewCount; ++i)
        DatabaseView(i) = c4_View();
}

} // namespace
