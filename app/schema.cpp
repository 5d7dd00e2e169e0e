// The layouts built from the name codes, the process-wide handles and
// properties, and the binding of every storage's views in stored order.
#include "app/schema.h"

#include <initializer_list>
#include <iterator>
#include <vector>

// ---------------------------------------------------------------------------
// Properties.
namespace col {

// Each property is built from the same code constant that the layouts below use, and its type has
// to agree with the letter written there: a c4_IntProp goes with Int(), a c4_StringProp with
// Str(). A new column therefore needs three matching places: the extern in schema.h, the
// definition here and its entry in a layout.
c4_IntProp InfoValue(code::InfoValue);
c4_StringProp Text(code::Text);
c4_IntProp Next(code::Next);
c4_IntProp RowId(code::RowId);
// A view property has no type letter. In a layout it appears as a nested name with its own column
// list, so a row of such a view holds a whole sub-view of records.
c4_ViewProp Block(code::Block);
c4_IntProp DatabaseRow(code::DatabaseRow);
c4_IntProp BirthDate(code::BirthDate);
c4_IntProp DeathDate(code::DeathDate);
c4_IntProp ImdbNumber(code::ImdbNumber);
c4_IntProp FirstCredit(code::FirstCredit);
c4_StringProp Title(code::Title);
c4_StringProp SecondTitle(code::SecondTitle);
c4_IntProp Year(code::Year);
c4_IntProp EndYear(code::EndYear);
c4_IntProp SeriesId(code::SeriesId);
c4_StringProp Countries(code::Countries);
c4_IntProp Genres(code::Genres);
c4_IntProp SilentBw(code::SilentBw);
c4_IntProp Mpaa(code::Mpaa);
c4_StringProp Description(code::Description);
c4_StringProp Awards(code::Awards);
c4_IntProp Rating(code::Rating);
c4_IntProp Votes(code::Votes);
c4_StringProp VideoMediaCounts(code::VideoMediaCounts);
c4_StringProp PackMediaCounts(code::PackMediaCounts);
c4_IntProp FirstVideo(code::FirstVideo);
c4_IntProp FirstPackLink(code::FirstPackLink);
c4_IntProp FlagWord(code::FlagWord);
c4_StringProp LoanBorrower(code::LoanBorrower);
c4_IntProp LoanDate(code::LoanDate);
c4_IntProp Ref(code::Ref);
c4_IntProp PersonRef(code::PersonRef);
c4_IntProp PackRef(code::PackRef);
c4_IntProp NextOfMovie(code::NextOfMovie);
c4_IntProp NextOfPack(code::NextOfPack);
c4_IntProp NextCreditOfMovie(code::NextCreditOfMovie);
c4_IntProp NextCreditOfPerson(code::NextCreditOfPerson);
c4_IntProp PackSize(code::PackSize);
c4_IntProp MediaType(code::MediaType);
c4_IntProp Edition(code::Edition);
c4_IntProp PictureFormat(code::PictureFormat);
c4_IntProp Studio(code::Studio);
c4_StringProp Languages(code::Languages);
c4_StringProp SoundFormats(code::SoundFormats);
c4_StringProp Subtitles(code::Subtitles);
c4_StringProp Details(code::Details);
c4_IntProp DiscCount(code::DiscCount);
c4_StringProp Location(code::Location);
c4_IntProp RunningTime(code::RunningTime);
c4_IntProp ReleaseMonth(code::ReleaseMonth);
c4_StringProp BarcodeText(code::BarcodeText);
c4_IntProp BarcodeHigh(code::BarcodeHigh);
c4_IntProp BarcodeLow(code::BarcodeLow);
c4_StringProp Seasons(code::Seasons);
c4_StringProp ShopCode(code::ShopCode);
c4_IntProp Profession(code::Profession);
c4_IntProp ProfessionDetail(code::ProfessionDetail);
c4_StringProp PriceKey(code::PriceKey);
c4_IntProp PriceCents(code::PriceCents);
c4_ViewProp VideoPriceList(code::VideoPriceList);
c4_ViewProp PackPriceList(code::PackPriceList);
c4_ViewProp PriceChangeList(code::PriceChangeList);
c4_IntProp CoverId(code::CoverId);
c4_IntProp PriceChange(code::PriceChange);
c4_StringProp WordText(code::WordText);
c4_IntProp FollowersHead(code::FollowersHead);
c4_IntProp ItemsHead(code::ItemsHead);
c4_IntProp ItemNext(code::ItemNext);
c4_IntProp FollowerId(code::FollowerId);
c4_IntProp FollowerNext(code::FollowerNext);
c4_IntProp RatingNext(code::RatingNext);
c4_IntProp PopularityNext(code::PopularityNext);
c4_IntProp SpareInt1(code::SpareInt1);
c4_IntProp SpareInt2(code::SpareInt2);
c4_IntProp SpareInt3(code::SpareInt3);
c4_IntProp SpareInt4(code::SpareInt4);
c4_IntProp SpareInt5(code::SpareInt5);
c4_IntProp SpareInt6(code::SpareInt6);
c4_IntProp SpareInt7(code::SpareInt7);
c4_StringProp SpareText1(code::SpareText1);
// This and the next two properties occur in no layout below, so binding a storage never adds their
// columns to it.
c4_IntProp WordRef(code::WordRef);
c4_IntProp WindowId(code::WindowId);
c4_IntProp PictureDay(code::PictureDay);

} // namespace col

// ---------------------------------------------------------------------------
// Layouts.
namespace {

// The program's letters: 'S' integer, 'I' string.
std::string Int(const char* name) { return std::string(name) + ":S"; }
std::string Str(const char* name) { return std::string(name) + ":I"; }

// Joins the parts with commas and adds none at the end; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts) {
        // The test looks at the text so far, not at the position, so an empty first part would
        // lose its comma. The parts passed in this file are column or view descriptions and never
        // empty.
        if (!out.empty())
            out += ',';
        out += p;
    }
    return out;
}

// A view or a sub-view column: name[columns].
std::string Nested(const char* name, std::initializer_list<std::string> columns)
{
    // Nested calls build sub-views: an inner {Str(code::WordText), Int(code::FollowersHead)} under
    // Block, wrapped in NameSuggestionWords, gives "NSW[blk[wrd:I,fwh:S]]".
    return std::string(name) + "[" + Joined(columns) + "]";
}

// (Text, Next) vocabulary view.
std::string Vocabulary(const char* name)
{
    // For GenreTable this gives "GEN[txt:I,nxt:S]".
    return Nested(name, {Str(code::Text), Int(code::Next)});
}

// The vectors keep one description per view, for binding by index; the strings are the same
// descriptions joined into one text. The earlier layouts exist as text only, because views are
// always bound with the current descriptions.
struct Layouts {
    std::vector<std::string> database;
    std::vector<std::string> collection;
    std::vector<std::string> shortCollection;
    std::vector<std::string> prices;
    std::string fullDatabase;
    std::string fullCollection;
    std::string shortCollectionText;
    std::string earlierFullCollection;
    std::string earlierShortCollection;
    std::string fullPrices;

    Layouts();
};

// Builds the lists first and joins them last. The position of an entry in a list is its stored
// position and also its index in the handle arrays further down, so entries must not be reordered
// or inserted without changing both.
Layouts::Layouts()
{
    // All three storages begin with this same one-column view, which is why each has an info
    // handle at index 0.
    const std::string info = Nested(code::InfoView, {Int(code::InfoValue)});

    // The 36 entries pair by index with kDatabaseHandles: index 15, for example, is the "GEN"
    // description and is bound to GenreTable. An entry added here also needs a handle at the same
    // position and a higher kDatabaseViewCount.
    database = {
        info,
        Nested(code::PersonTable, {Str(code::Text), Int(code::BirthDate), Int(code::DeathDate), Int(code::ImdbNumber), Int(code::FirstCredit)}),
        Nested(code::MovieTable, {Str(code::Title), Str(code::SecondTitle), Int(code::Year), Int(code::EndYear), Int(code::SeriesId),
                            Str(code::Countries), Int(code::Genres), Int(code::SilentBw), Int(code::Mpaa), Str(code::Description),
                            Str(code::Awards), Str(code::ShopCode), Int(code::SpareInt1), Int(code::SpareInt2), Int(code::ImdbNumber),
                            Int(code::Rating), Int(code::Votes), Str(code::VideoMediaCounts), Int(code::FirstVideo),
                            Str(code::PackMediaCounts), Int(code::FirstPackLink), Int(code::FirstCredit)}),
        Nested(code::ExistingPackTable, {Str(code::Text), Int(code::PackSize), Str(code::Description), Int(code::FirstVideo), Int(code::Ref)}),
        Nested(code::ExistingVideoTable, {Int(code::MediaType), Int(code::Edition), Str(code::ShopCode), Int(code::PictureFormat),
                                    Int(code::DiscCount), Int(code::Studio), Str(code::Languages), Str(code::SoundFormats),
                                    Str(code::Subtitles), Str(code::Details), Int(code::ReleaseMonth), Int(code::RunningTime),
                                    Int(code::BarcodeHigh), Int(code::BarcodeLow), Int(code::Ref)}),
        Nested(code::ExistingPackVideoTable, {Int(code::MediaType), Int(code::PictureFormat), Int(code::DiscCount), Str(code::Languages),
                                        Str(code::SoundFormats), Str(code::Subtitles), Str(code::Details), Int(code::Studio),
                                        Int(code::ReleaseMonth), Int(code::RunningTime), Int(code::BarcodeHigh),
                                        Int(code::BarcodeLow), Int(code::PackRef)}),
        Nested(code::CreditTable, {Int(code::Ref), Int(code::PersonRef), Int(code::Profession), Int(code::ProfessionDetail), Int(code::SpareInt1)}),
        Nested(code::NameSuggestionWords, {Nested(code::Block, {Str(code::WordText), Int(code::FollowersHead)})}),
        Nested(code::TitleSuggestionWords, {Nested(code::Block, {Str(code::WordText), Int(code::FollowersHead)})}),
        Nested(code::ProfessionTable, {Str(code::Text)}),
        Nested(code::ProfessionDetailTable, {Nested(code::Block, {Str(code::Text), Int(code::Next), Int(code::SpareInt1), Int(code::SpareInt2)})}),
        Nested(code::DatabaseView12, {Str(code::Text), Str(code::SpareText1), Int(code::SpareInt1)}),
        Nested(code::DatabaseView13, {Str(code::Text), Str(code::SpareText1), Int(code::SpareInt1)}),
        Nested(code::DatabaseView14, {Int(code::RowId), Int(code::Next)}),
        Nested(code::DatabaseView15, {Int(code::RowId), Int(code::Next)}),
        Vocabulary(code::GenreTable),
        Vocabulary(code::CountryTable),
        Vocabulary(code::MediaTypeTable),
        Vocabulary(code::EditionTable),
        Vocabulary(code::PictureFormatTable),
        Vocabulary(code::SoundFormatTable),
        Vocabulary(code::LanguageTable),
        Vocabulary(code::SubtitleTable),
        Vocabulary(code::DetailTable),
        Nested(code::StudioTable, {Str(code::Text), Int(code::Next), Int(code::SpareInt1), Int(code::SpareInt2)}),
        Nested(code::NameWordIndex, {Nested(code::Block, {Int(code::Next), Int(code::SpareInt1), Int(code::SpareInt2), Int(code::ItemsHead)})}),
        Nested(code::TitleWordIndex, {Nested(code::Block, {Int(code::Next), Int(code::SpareInt1), Int(code::SpareInt2), Int(code::ItemsHead)})}),
        Nested(code::PersonOrderChains, {Int(code::Next)}),
        Nested(code::MovieOrderChains, {Int(code::Next), Int(code::SpareInt1), Int(code::SpareInt2), Int(code::SpareInt3), Int(code::SpareInt4),
                                  Int(code::SpareInt5), Int(code::SpareInt6), Int(code::SpareInt7), Int(code::RatingNext),
                                  Int(code::PopularityNext)}),
        Nested(code::ExistingVideoChain, {Int(code::Next)}),
        Nested(code::ExistingPackVideoChain, {Int(code::Next)}),
        Nested(code::CreditChains, {Int(code::NextCreditOfMovie), Int(code::NextCreditOfPerson)}),
        Nested(code::PackLinkTable, {Int(code::PackRef), Int(code::Ref), Int(code::NextOfMovie), Int(code::NextOfPack)}),
        Nested(code::NameWordRows, {Nested(code::Block, {Int(code::PersonRef), Int(code::ItemNext), Int(code::FollowerId), Int(code::FollowerNext)})}),
        Nested(code::TitleWordRows, {Nested(code::Block, {Int(code::Ref), Int(code::ItemNext), Int(code::FollowerId), Int(code::FollowerNext)})}),
        Nested(code::ProfessionPersonLists, {Nested(code::Block, {Int(code::RowId)})}),
    };

    // The collection reuses the code "PRS" with other columns, one level deeper: a row of the view
    // holds a Block, and the person records are rows of that Block. A database description must
    // therefore not be used to bind a collection, or the other way round.
    const std::string personRecord = Nested(code::Block, {Int(code::DatabaseRow), Str(code::Text), Int(code::FirstCredit), Int(code::FlagWord),
                                                    Str(code::BarcodeText), Str(code::SpareText1)});
    // The same record goes into the full and the short layouts, so FirstCredit, FirstPackLink and
    // FirstVideo are stored even where the Next columns and the last two views are left out.
    const std::string movieRecord =
        Nested(code::Block, {Int(code::DatabaseRow), Str(code::Title), Int(code::Year), Str(code::Countries), Int(code::Genres), Int(code::SilentBw),
                       Int(code::Mpaa), Str(code::BarcodeText), Str(code::Description), Str(code::Awards), Str(code::VideoMediaCounts),
                       Str(code::PackMediaCounts), Int(code::FirstCredit), Int(code::FlagWord), Str(code::LoanBorrower), Int(code::LoanDate),
                       Int(code::SpareInt1), Str(code::SpareText1), Int(code::FirstPackLink), Int(code::FirstVideo)});
    // Next is missing from this list and the two after it on purpose: withNext appends it for the
    // full layouts only.
    const std::string ownedPackColumns[] = {Str(code::Text), Int(code::PackSize), Int(code::DiscCount), Int(code::MediaType), Str(code::Details),
                                            Int(code::Studio), Str(code::Location), Int(code::ReleaseMonth), Str(code::Description),
                                            Int(code::Ref)};
    // The seasons column has to stay last, because the earlier layout is made by dropping the last
    // element of this array. A column added behind it would make that layout drop the wrong one.
    const std::string ownedVideoColumns[] = {Int(code::Ref), Str(code::BarcodeText), Int(code::MediaType), Int(code::DiscCount),
                                             Int(code::Edition), Int(code::PictureFormat), Int(code::Studio), Str(code::Languages),
                                             Str(code::SoundFormats), Str(code::Subtitles), Str(code::Details), Str(code::Location),
                                             Int(code::ReleaseMonth), Int(code::RunningTime), Str(code::Seasons)};
    const std::string ownedElementColumns[] = {Int(code::Ref), Str(code::BarcodeText), Int(code::RunningTime), Int(code::Edition),
                                               Int(code::PictureFormat), Str(code::Languages), Str(code::SoundFormats),
                                               Str(code::Subtitles), Str(code::Details)};
    // Does the work of Nested for a list held in an array or a vector, with an optional Next at
    // the end. For the owned packs the text ends in "ref:S,nxt:S]" when next is true and in
    // "ref:S]" when it is false.
    auto withNext = [](const char* name, const auto& columns, bool next) {
        std::string out = std::string(name) + "[";
        bool first = true;
        for (const std::string& c : columns) {
            if (!first)
                out += ',';
            out += c;
            first = false;
        }
        // The comma is written without a test, which relies on the column list not being empty;
        // the lists passed below all have columns.
        if (next)
            out += "," + Int(code::Next);
        return out + "]";
    };
    // These become views 8 to 18 of the collection, in this order. Unlike in the movie database,
    // the studio view has no spare columns here, and there is no genre view.
    const char* vocabularies[] = {code::CountryTable, code::MediaTypeTable, code::EditionTable, code::PictureFormatTable,
                                  code::SoundFormatTable, code::LanguageTable, code::SubtitleTable, code::DetailTable,
                                  code::StudioTable, code::CollectionView17, code::CollectionView18};

    // The owned videos' columns as files were written before the seasons column.
    const std::vector<std::string> earlierVideoColumns(std::begin(ownedVideoColumns), std::end(ownedVideoColumns) - 1);
    // Only needed until their joined texts are made, so they are locals and not members.
    std::vector<std::string> earlierCollection, earlierShort;

    // Pass 0 builds the full layout, 1 the short one, 2 the earlier full one and 3 the earlier
    // short one. Sharing one body keeps the four in the same view order, so that they differ only
    // where full or earlier is tested.
    for (int pass = 0; pass < 4; ++pass) {
        const bool full = pass % 2 == 0;
        const bool earlier = pass >= 2;
        // Pass 2, for example, is full and earlier and so fills earlierCollection.
        std::vector<std::string>& out =
            earlier ? (full ? earlierCollection : earlierShort) : (full ? collection : shortCollection);
        // The pushes from here on follow the order of kCollectionHandles; a view pushed at another
        // place would be bound to the wrong handle.
        out.push_back(info);
        out.push_back(Nested(code::PersonTable, {personRecord}));
        out.push_back(Nested(code::MovieTable, {movieRecord}));
        out.push_back(withNext(code::ExistingPackTable, ownedPackColumns, full));
        // The only difference between the earlier and the current layouts: ",ssn:I", six
        // characters, which is the step from 673 to 679 in the full text and from 548 to 554 in
        // the short one.
        out.push_back(earlier ? withNext(code::ExistingVideoTable, earlierVideoColumns, full)
                              : withNext(code::ExistingVideoTable, ownedVideoColumns, full));
        out.push_back(withNext(code::OwnedPackElementTable, ownedElementColumns, full));
        // Credits have no Next column in either form. Their links are in the separate CreditChains
        // view, which only the full layouts hold.
        out.push_back(Nested(code::CreditTable, {Nested(code::Block, {Int(code::Ref), Int(code::PersonRef), Int(code::Profession)})}));
        // A vocabulary such as countries becomes "CTY[txt:I,nxt:S]" in a full layout and
        // "CTY[txt:I]" in a short one.
        for (const char* v : vocabularies)
            out.push_back(full ? Vocabulary(v) : Nested(v, {Str(code::Text)}));
        // Views 19 and 20 hold links between rows, so the short layouts end at view 18.
        if (full) {
            // Same code as the database's pack link view, but with two columns instead of four.
            out.push_back(Nested(code::PackLinkTable, {Int(code::PackRef), Int(code::Next)}));
            out.push_back(Nested(code::CreditChains, {Nested(code::Block, {Int(code::NextCreditOfMovie), Int(code::NextCreditOfPerson)})}));
        }
    }

    // Each row of the root view has all three lists in its structure, but BindPriceViews takes
    // only the price changes from row 0 and only the two price lists from rows 1 and 2.
    prices = {
        info,
        Nested(code::PriceRoot, {Nested(code::VideoPriceList, {Str(code::PriceKey), Int(code::PriceCents)}),
                           Nested(code::PackPriceList, {Str(code::PriceKey), Int(code::PriceCents)}),
                           Nested(code::PriceChangeList, {Int(code::CoverId), Int(code::PackRef), Int(code::RowId), Int(code::PriceCents),
                                                    Int(code::PriceChange), Int(code::MediaType)})}),
    };

    fullDatabase = "[" + Joined(database) + "]";
    fullCollection = "[" + Joined(collection) + "]";
    // No brackets here, unlike the full texts. The short text is 125 characters shorter than the
    // full one: 84 for fourteen ",nxt:S", 17 and 22 for the last two views with their commas, and
    // 2 for the brackets.
    shortCollectionText = Joined(shortCollection);
    earlierFullCollection = "[" + Joined(earlierCollection) + "]";
    earlierShortCollection = Joined(earlierShort);
    fullPrices = "[" + Joined(prices) + "]";
}

// The layouts are built on the first call, which C++ makes safe against concurrent first calls,
// and are const afterwards. The pointers and references handed out by the schema functions
// therefore stay valid until static objects are destroyed at exit.
const Layouts& TheLayouts()
{
    static const Layouts layouts;
    return layouts;
}

// An index outside the list gives an empty string, never a null pointer. For the database, 0 to 35
// give a description and 36 gives "".
const char* Entry(const std::vector<std::string>& views, int index)
{
    if (index < 0 || index >= int(views.size()))
        return "";
    return views[index].c_str();
}

} // namespace

namespace schema {

// The index counts from 0 while the handle comments in schema.h count from 1, so the view marked 5
// there is index 4 here.
const char* DatabaseViewDescription(int index) { return Entry(TheLayouts().database, index); }
const char* CollectionViewDescription(int index) { return Entry(TheLayouts().collection, index); }
const char* PriceViewDescription(int index) { return Entry(TheLayouts().prices, index); }
const std::string& FullDatabaseLayout() { return TheLayouts().fullDatabase; }
const std::string& FullCollectionLayout() { return TheLayouts().fullCollection; }
const std::string& ShortCollectionLayout() { return TheLayouts().shortCollectionText; }
const std::string& EarlierFullCollectionLayout() { return TheLayouts().earlierFullCollection; }
const std::string& EarlierShortCollectionLayout() { return TheLayouts().earlierShortCollection; }
const std::string& PriceLayout() { return TheLayouts().fullPrices; }

} // namespace schema

// ---------------------------------------------------------------------------
// Handles.
c4_Storage MovieDatabase;
// The storages are defined ahead of the view handles. Objects of one source file are destroyed in
// reverse order, so at exit the handles go before the storages they were taken from.
c4_Storage WorkingCopy;
c4_Storage CollectionFile;
c4_Storage PricesFile;

// Empty views until BindMovieDatabase runs. The order of this declaration has no effect; the one
// that counts is in kDatabaseHandles.
c4_View DatabaseInfoView, PersonTable, MovieTable, ExistingPackTable, ExistingVideoTable,
    ExistingPackVideoTable, CreditTable, NameSuggestionWords, TitleSuggestionWords, ProfessionTable,
    ProfessionDetailTable, DatabaseView12, DatabaseView13, DatabaseView14, DatabaseView15, GenreTable,
    CountryTable, MediaTypeTable, EditionTable, PictureFormatTable, SoundFormatTable, LanguageTable,
    SubtitleTable, DetailTable, StudioTable, NameWordIndex, TitleWordIndex, PersonOrderChains,
    MovieOrderChains, ExistingVideoChain, ExistingPackVideoChain, CreditChains, PackLinkTable, NameWordRows,
    TitleWordRows, ProfessionPersonLists;
// Copies taken when the database is bound; they do not follow later changes to the views.
int DatabasePersonCount = 0;
int DatabaseMovieCount = 0;

// These names often differ from the stored ones: PersonRecordBlocks is stored as "PRS" and
// OwnedVideoTable as "VID". Only the position in kCollectionHandles connects a handle with its
// description.
c4_View CollectionInfoView, PersonRecordBlocks, MovieRecordBlocks, OwnedPackTable, OwnedVideoTable,
    OwnedPackElementTable, CollectionCreditTable, CollectionCountryTable, UserMediaTypeTable, UserEditionTable,
    UserPictureFormatTable, UserSoundFormatTable, UserLanguageTable, UserSubtitleTable, UserDetailTable,
    UserStudioTable, CollectionView17, CollectionView18, OwnedPackLinkTable, CollectionCreditChains;

// Only the first two are views of the storage itself; the other five are sub-views that
// BindPriceViews takes out of PriceRoot's rows.
c4_View PriceInfoView, PriceRoot, VideoPrices1, PackPrices1, VideoPrices2, PackPrices2, PriceChanges;

// The bind functions do not touch the handles from here down to the picture dates, so binding a
// storage again leaves these as they were.
c4_View MovieRecordIndex, PersonRecordIndex;
c4_View MovieLastBlock, PersonLastBlock, MovieBlockCursor, PersonBlockCursor;
c4_View ProfessionDetailBlock;
c4_View OpenEditorLists[kEditorListCount];
c4_View DefaultSkin, ActiveSkin;
c4_View TitleSuggestionLevels[kSearchLevelCount];
c4_View NameSuggestionLevels[kSearchLevelCount];
c4_View TitleResultLevels[kSearchLevelCount];
c4_View NameResultLevels[kSearchLevelCount];
c4_View MissingMoviePictures, MissingPersonPictures, MissingRolePictures, MissingVideoPictures,
    MissingPackPictures;
c4_View MoviePictureDates, PersonPictureDates, RolePictureDates;

// A std::mutex is not recursive, so code that already holds it must not call anything that locks
// it again. The bind functions in this file do not take it.
std::mutex DataLock;

namespace {

// Holds addresses, so that binding through the array sets the global handles themselves. The
// compiler rejects too many entries, but too few would leave null pointers at the end, which
// BindMovieDatabase would then follow.
c4_View* const kDatabaseHandles[schema::kDatabaseViewCount] = {
    &DatabaseInfoView, &PersonTable, &MovieTable, &ExistingPackTable, &ExistingVideoTable,
    &ExistingPackVideoTable, &CreditTable, &NameSuggestionWords, &TitleSuggestionWords, &ProfessionTable,
    &ProfessionDetailTable, &DatabaseView12, &DatabaseView13, &DatabaseView14, &DatabaseView15, &GenreTable,
    &CountryTable, &MediaTypeTable, &EditionTable, &PictureFormatTable, &SoundFormatTable, &LanguageTable,
    &SubtitleTable, &DetailTable, &StudioTable, &NameWordIndex, &TitleWordIndex, &PersonOrderChains,
    &MovieOrderChains, &ExistingVideoChain, &ExistingPackVideoChain, &CreditChains, &PackLinkTable,
    &NameWordRows, &TitleWordRows, &ProfessionPersonLists,
};

// Must match, position by position, the order in which the passes in Layouts push their views:
// index 4 is the "VID" description and OwnedVideoTable.
c4_View* const kCollectionHandles[schema::kCollectionViewCount] = {
    &CollectionInfoView, &PersonRecordBlocks, &MovieRecordBlocks, &OwnedPackTable, &OwnedVideoTable,
    &OwnedPackElementTable, &CollectionCreditTable, &CollectionCountryTable, &UserMediaTypeTable,
    &UserEditionTable, &UserPictureFormatTable, &UserSoundFormatTable, &UserLanguageTable, &UserSubtitleTable,
    &UserDetailTable, &UserStudioTable, &CollectionView17, &CollectionView18, &OwnedPackLinkTable,
    &CollectionCreditChains,
};

} // namespace

// The index is not checked here, unlike in the description functions, so it must lie between 0 and
// 35. The result is the global handle itself: assigning to it changes what the whole program sees
// under that name.
c4_View& DatabaseView(int index) { return *kDatabaseHandles[index]; }
// As above, with 0 to 19 as the valid range.
c4_View& CollectionView(int index) { return *kCollectionHandles[index]; }

// The parameter is a reference to an array of exactly the right length, so a wrong size does not
// compile. The global handles and the two row counts stay unchanged.
void BindDatabaseLayout(c4_Storage& storage, c4_View (&views)[schema::kDatabaseViewCount])
{
    // The ascending order matters for a storage that lacks views: GetAs adds a missing view behind
    // those already there, so an empty storage ends up in the stored order.
    for (int i = 0; i < schema::kDatabaseViewCount; ++i)
        views[i] = storage.GetAs(schema::DatabaseViewDescription(i));
}

// Replaces all 36 handles; views copied from them before the call still refer to what was bound
// earlier.
void BindMovieDatabase(c4_Storage& storage)
{
    for (int i = 0; i < schema::kDatabaseViewCount; ++i)
        *kDatabaseHandles[i] = storage.GetAs(schema::DatabaseViewDescription(i));
    // Must follow the loop, since the handles refer to the previous views until then. The counts
    // include the placeholder row 0: a size of 3 means real rows 1 and 2, which is the form
    // InRange expects as its size.
    DatabasePersonCount = PersonTable.GetSize();
    DatabaseMovieCount = MovieTable.GetSize();
}

// Binds with the current full descriptions, whatever layout the storage had. One with the short
// layout thus gains the Next columns and views 19 and 20, and an earlier one the seasons column.
// Only structure is added here; no links are computed.
void BindCollectionViews(c4_Storage& storage)
{
    for (int i = 0; i < schema::kCollectionViewCount; ++i)
        *kCollectionHandles[i] = storage.GetAs(schema::CollectionViewDescription(i));
}

// The root view has to be bound before its rows can be counted and its lists taken. The lists
// depend on that binding, so they are all set again on each call.
void BindPriceViews(c4_Storage& storage)
{
    PriceInfoView = storage.GetAs(schema::PriceViewDescription(0));
    PriceRoot = storage.GetAs(schema::PriceViewDescription(1));
    const int rows = PriceRoot.GetSize();
    // Row 1 exists only when there are at least two rows. With exactly two, the first shop's lists
    // are bound and the second's become empty views. Assigning an empty view also lets go of a
    // list left from an earlier binding. The explicit c4_View gives both branches of the
    // conditional the same type.
    VideoPrices1 = rows > 1 ? c4_View(col::VideoPriceList(PriceRoot[1])) : c4_View();
    PackPrices1 = rows > 1 ? c4_View(col::PackPriceList(PriceRoot[1])) : c4_View();
    VideoPrices2 = rows > 2 ? c4_View(col::VideoPriceList(PriceRoot[2])) : c4_View();
    PackPrices2 = rows > 2 ? c4_View(col::PackPriceList(PriceRoot[2])) : c4_View();
    // The price changes are in row 0, so a single row is enough for them.
    PriceChanges = rows > 0 ? c4_View(col::PriceChangeList(PriceRoot[0])) : c4_View();
}
