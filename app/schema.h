// The schema of every storage the program opens: the three-byte names of the
// stored views and columns, the built-in layouts, and the process-wide
// storage handles, view handles and column properties through which every
// window and worker reads and writes the data.
//
// Naming:
//  - View handles and storage handles are plain globals named by their role
//    (`MovieTable`, `OwnedVideoTable`, `WorkingCopy`). The one-column info
//    view exists in three storages, so its handles are `DatabaseInfoView`,
//    `CollectionInfoView` and `PriceInfoView`.
//  - Column properties live in namespace `col` under the column's role name:
//    `col::Text(MovieTable[r])`, `col::Next(GenreTable[r]) = 5`. One property
//    serves every view that holds a column of that name; its type is the same
//    everywhere.
//  - The stored three-byte codes are in namespace `code` (`code::Text` is
//    "txt"); nothing outside the schema and its tests needs them.
//
// Row 0 of every table and chain view is a head or placeholder; chains end
// at 0. A reader that follows a chain or a reference checks the value against
// the size of its view (see `InRange`) so that a damaged file cannot make it
// read outside a view.
//
// Threads: the list and suggestion workers read the movie database's order
// chains and word indexes, which nobody changes after start-up (the storage
// library lets any number of threads read them), and fill the ordered lists
// and the level-0 suggestion lists, which are row lists of their own with
// their own lock (app/row_list.h). The picture index's views are read and
// replaced with `DataLock` held, and no other lock is taken while it is
// held. Everything else here is touched by the GUI thread only.
#pragma once

#include "storage/mk4.h"

#include <mutex>
#include <string>

// ---------------------------------------------------------------------------
// Stored name codes.
namespace code {

// Views of the movie database (the collection reuses several, see below).
inline constexpr const char* InfoView = "INF";
inline constexpr const char* PersonTable = "PRS";
inline constexpr const char* MovieTable = "MOV";
inline constexpr const char* ExistingPackTable = "PAK";
inline constexpr const char* ExistingVideoTable = "VID";
inline constexpr const char* ExistingPackVideoTable = "PKV";
inline constexpr const char* CreditTable = "CRD";
inline constexpr const char* NameSuggestionWords = "NSW";
inline constexpr const char* TitleSuggestionWords = "TSW";
inline constexpr const char* ProfessionTable = "PRO";
inline constexpr const char* ProfessionDetailTable = "PRD";
inline constexpr const char* DatabaseView12 = "D12";
inline constexpr const char* DatabaseView13 = "D13";
inline constexpr const char* DatabaseView14 = "D14";
inline constexpr const char* DatabaseView15 = "D15";
inline constexpr const char* GenreTable = "GEN";
inline constexpr const char* CountryTable = "CTY";
inline constexpr const char* MediaTypeTable = "MED";
inline constexpr const char* EditionTable = "EDN";
inline constexpr const char* PictureFormatTable = "PCF";
inline constexpr const char* SoundFormatTable = "SND";
inline constexpr const char* LanguageTable = "LNG";
inline constexpr const char* SubtitleTable = "SBT";
inline constexpr const char* DetailTable = "DTL";
inline constexpr const char* StudioTable = "STU";
inline constexpr const char* NameWordIndex = "NWI";
inline constexpr const char* TitleWordIndex = "TWI";
inline constexpr const char* PersonOrderChains = "POC";
inline constexpr const char* MovieOrderChains = "MOC";
inline constexpr const char* ExistingVideoChain = "EVC";
inline constexpr const char* ExistingPackVideoChain = "EPC";
inline constexpr const char* CreditChains = "CCH";
inline constexpr const char* PackLinkTable = "PLK";
inline constexpr const char* NameWordRows = "NWR";
inline constexpr const char* TitleWordRows = "TWR";
inline constexpr const char* ProfessionPersonLists = "PPL";
// Views of the collection that have no namesake in the movie database.
inline constexpr const char* OwnedPackElementTable = "OPE";
inline constexpr const char* CollectionView17 = "C17";
inline constexpr const char* CollectionView18 = "C18";
// The price database's second view.
inline constexpr const char* PriceRoot = "PRC";

// Columns (never equal to a view code, letter case aside). DatabaseRow must not start with 'I' and BirthDate's second letter
// tells a database description from the others (see storage_rules.h).
inline constexpr const char* InfoValue = "ivl";
inline constexpr const char* Text = "txt";
inline constexpr const char* Next = "nxt";
inline constexpr const char* RowId = "rid";
inline constexpr const char* Block = "blk";
inline constexpr const char* DatabaseRow = "dbr";
inline constexpr const char* BirthDate = "bdt";
inline constexpr const char* DeathDate = "ddt";
inline constexpr const char* ImdbNumber = "imd";
inline constexpr const char* FirstCredit = "fcr";
inline constexpr const char* Title = "ttl";
inline constexpr const char* SecondTitle = "stl";
inline constexpr const char* Year = "yea";
inline constexpr const char* EndYear = "eyr";
inline constexpr const char* SeriesId = "sid";
inline constexpr const char* Countries = "cnt";
inline constexpr const char* Genres = "gnr";
inline constexpr const char* SilentBw = "sbw";
inline constexpr const char* Mpaa = "mpa";
inline constexpr const char* Description = "dsc";
inline constexpr const char* Awards = "awd";
inline constexpr const char* Rating = "rtg";
inline constexpr const char* Votes = "vts";
inline constexpr const char* VideoMediaCounts = "vmc";
inline constexpr const char* PackMediaCounts = "pmc";
inline constexpr const char* FirstVideo = "fvd";
inline constexpr const char* FirstPackLink = "fpl";
inline constexpr const char* FlagWord = "flg";
inline constexpr const char* LoanBorrower = "lbr";
inline constexpr const char* LoanDate = "ldt";
inline constexpr const char* Ref = "ref";
inline constexpr const char* PersonRef = "prf";
inline constexpr const char* PackRef = "pkr";
inline constexpr const char* NextOfMovie = "nom";
inline constexpr const char* NextOfPack = "nop";
inline constexpr const char* NextCreditOfMovie = "ncm";
inline constexpr const char* NextCreditOfPerson = "ncp";
inline constexpr const char* PackSize = "psz";
inline constexpr const char* MediaType = "mty";
inline constexpr const char* Edition = "edi";
inline constexpr const char* PictureFormat = "pfm";
inline constexpr const char* Studio = "std";
inline constexpr const char* Languages = "lgs";
inline constexpr const char* SoundFormats = "sfm";
inline constexpr const char* Subtitles = "sbs";
inline constexpr const char* Details = "dts";
inline constexpr const char* DiscCount = "dsk";
inline constexpr const char* Location = "loc";
inline constexpr const char* RunningTime = "rtm";
inline constexpr const char* ReleaseMonth = "rlm";
inline constexpr const char* BarcodeText = "bct";
inline constexpr const char* BarcodeHigh = "bch";
inline constexpr const char* BarcodeLow = "bcl";
inline constexpr const char* Seasons = "ssn";
inline constexpr const char* ShopCode = "shc";
inline constexpr const char* Profession = "pfn";
inline constexpr const char* ProfessionDetail = "pfd";
inline constexpr const char* PriceKey = "pky";
inline constexpr const char* PriceCents = "pct";
inline constexpr const char* VideoPriceList = "vpl";
inline constexpr const char* PackPriceList = "pkl";
inline constexpr const char* PriceChangeList = "pcl";
inline constexpr const char* CoverId = "cvr";
inline constexpr const char* PriceChange = "pch";
inline constexpr const char* WordText = "wrd";
inline constexpr const char* FollowersHead = "fwh";
inline constexpr const char* ItemsHead = "ith";
inline constexpr const char* ItemNext = "itn";
inline constexpr const char* FollowerId = "fwi";
inline constexpr const char* FollowerNext = "fwn";
inline constexpr const char* RatingNext = "rnx";
inline constexpr const char* PopularityNext = "pnx";
// Columns that the layouts hold but the program never reads: kept so that
// files written with them stay readable. Numbered within each view.
inline constexpr const char* SpareInt1 = "xi1";
inline constexpr const char* SpareInt2 = "xi2";
inline constexpr const char* SpareInt3 = "xi3";
inline constexpr const char* SpareInt4 = "xi4";
inline constexpr const char* SpareInt5 = "xi5";
inline constexpr const char* SpareInt6 = "xi6";
inline constexpr const char* SpareInt7 = "xi7";
inline constexpr const char* SpareText1 = "xs1";
// Columns of in-memory views only (never stored).
inline constexpr const char* WordRef = "wrf";
inline constexpr const char* WindowId = "wid";
inline constexpr const char* PictureDay = "pdy";

} // namespace code

// ---------------------------------------------------------------------------
// Column properties, one per column name (types as stored).
namespace col {

extern c4_IntProp InfoValue;
extern c4_StringProp Text;
extern c4_IntProp Next;
extern c4_IntProp RowId;
extern c4_ViewProp Block;
extern c4_IntProp DatabaseRow;
extern c4_IntProp BirthDate;
extern c4_IntProp DeathDate;
extern c4_IntProp ImdbNumber;
extern c4_IntProp FirstCredit;
extern c4_StringProp Title;
extern c4_StringProp SecondTitle;
extern c4_IntProp Year;
extern c4_IntProp EndYear;
extern c4_IntProp SeriesId;
extern c4_StringProp Countries;       // IdList of CountryTable rows
extern c4_IntProp Genres;             // bit b: GenreTable row b + 1
extern c4_IntProp SilentBw;
extern c4_IntProp Mpaa;
extern c4_StringProp Description;
extern c4_StringProp Awards;
extern c4_IntProp Rating;             // average rating x 10
extern c4_IntProp Votes;
extern c4_StringProp VideoMediaCounts; // CountPairs
extern c4_StringProp PackMediaCounts;  // CountPairs
extern c4_IntProp FirstVideo;
extern c4_IntProp FirstPackLink;
extern c4_IntProp FlagWord;
extern c4_StringProp LoanBorrower;
extern c4_IntProp LoanDate;
extern c4_IntProp Ref;
extern c4_IntProp PersonRef;
extern c4_IntProp PackRef;
extern c4_IntProp NextOfMovie;
extern c4_IntProp NextOfPack;
extern c4_IntProp NextCreditOfMovie;
extern c4_IntProp NextCreditOfPerson;
extern c4_IntProp PackSize;
extern c4_IntProp MediaType;          // vocabulary row - 1 (the row itself in PriceChanges)
extern c4_IntProp Edition;
extern c4_IntProp PictureFormat;
extern c4_IntProp Studio;
extern c4_StringProp Languages;       // IdList
extern c4_StringProp SoundFormats;    // IdList
extern c4_StringProp Subtitles;       // IdList
extern c4_StringProp Details;         // IdList
extern c4_IntProp DiscCount;
extern c4_StringProp Location;
extern c4_IntProp RunningTime;
extern c4_IntProp ReleaseMonth;       // year x 13 + month
extern c4_StringProp BarcodeText;
extern c4_IntProp BarcodeHigh;
extern c4_IntProp BarcodeLow;
extern c4_StringProp Seasons;        // OwnedVideoTable: "S3", "S2-4", an episodes text, or empty
extern c4_StringProp ShopCode;
extern c4_IntProp Profession;
extern c4_IntProp ProfessionDetail;
extern c4_StringProp PriceKey;
extern c4_IntProp PriceCents;
extern c4_ViewProp VideoPriceList;
extern c4_ViewProp PackPriceList;
extern c4_ViewProp PriceChangeList;
extern c4_IntProp CoverId;
extern c4_IntProp PriceChange;
extern c4_StringProp WordText;
extern c4_IntProp FollowersHead;
extern c4_IntProp ItemsHead;
extern c4_IntProp ItemNext;
extern c4_IntProp FollowerId;
extern c4_IntProp FollowerNext;
extern c4_IntProp RatingNext;         // MovieOrderChains: the rating-order link
extern c4_IntProp PopularityNext;     // MovieOrderChains: the popularity-order link
extern c4_IntProp SpareInt1;
extern c4_IntProp SpareInt2;
extern c4_IntProp SpareInt3;
extern c4_IntProp SpareInt4;
extern c4_IntProp SpareInt5;
extern c4_IntProp SpareInt6;
extern c4_IntProp SpareInt7;
extern c4_StringProp SpareText1;
// In-memory views only.
extern c4_IntProp WordRef;            // suggestion entry of levels 0 and 1
extern c4_IntProp WindowId;           // OpenEditorLists: window id (key row in RowId)
extern c4_IntProp PictureDay;         // picture dates: day of the server's picture

} // namespace col

// ---------------------------------------------------------------------------
// Layouts. View descriptions are "name[columns]" with 'S' for integer and 'I'
// for string columns (the program's own letters, see storage_rules.h).
namespace schema {

inline constexpr int kDatabaseViewCount = 36;
inline constexpr int kCollectionViewCount = 20;
inline constexpr int kPriceViewCount = 2;

// Description of view `index` (0-based, stored order) of each storage.
const char* DatabaseViewDescription(int index);
const char* CollectionViewDescription(int index);
const char* PriceViewDescription(int index);

// "[" + the view descriptions joined by "," + "]": 1079 and 679 characters.
const std::string& FullDatabaseLayout();
const std::string& FullCollectionLayout();
// Views 1 to 18 of the collection, the chain columns left out, no brackets:
// 554 characters. What a collection file stores as its description.
const std::string& ShortCollectionLayout();
// The same two layouts as collection files were written before the owned
// videos had their seasons column (673 and 548 characters). Such a file is
// read with the earlier full layout; binding its views then adds the column
// (empty in every row), and its next save stores the current layouts.
const std::string& EarlierFullCollectionLayout();
const std::string& EarlierShortCollectionLayout();
// "[" + the two price views + "]".
const std::string& PriceLayout();

} // namespace schema

// ---------------------------------------------------------------------------
// Storage handles. Releasing a storage means assigning c4_Storage() to it.
extern c4_Storage MovieDatabase;   // "english.movies.dat", read-only
extern c4_Storage WorkingCopy;     // the collection's working copy, read-write
extern c4_Storage CollectionFile;  // the collection file, only while saving
extern c4_Storage PricesFile;      // "english.movies.prices.dat", read-only

// Views of the movie database, in stored order.
extern c4_View DatabaseInfoView;        // 1: row 3 = highest vote count
extern c4_View PersonTable;             // 2
extern c4_View MovieTable;              // 3
extern c4_View ExistingPackTable;       // 4
extern c4_View ExistingVideoTable;      // 5
extern c4_View ExistingPackVideoTable;  // 6
extern c4_View CreditTable;             // 7
extern c4_View NameSuggestionWords;     // 8: per bucket, Block of (WordText, FollowersHead)
extern c4_View TitleSuggestionWords;    // 9
extern c4_View ProfessionTable;         // 10
extern c4_View ProfessionDetailTable;   // 11: per profession, Block of (Text, Next, ...)
extern c4_View DatabaseView12;          // 12
extern c4_View DatabaseView13;          // 13
extern c4_View DatabaseView14;          // 14
extern c4_View DatabaseView15;          // 15
extern c4_View GenreTable;              // 16
extern c4_View CountryTable;            // 17
extern c4_View MediaTypeTable;          // 18
extern c4_View EditionTable;            // 19
extern c4_View PictureFormatTable;      // 20
extern c4_View SoundFormatTable;        // 21
extern c4_View LanguageTable;           // 22
extern c4_View SubtitleTable;           // 23
extern c4_View DetailTable;             // 24
extern c4_View StudioTable;             // 25
extern c4_View NameWordIndex;           // 26: per bucket, Block of (Next, -, -, ItemsHead)
extern c4_View TitleWordIndex;          // 27
extern c4_View PersonOrderChains;       // 28
extern c4_View MovieOrderChains;        // 29: Next (title), RatingNext, PopularityNext
extern c4_View ExistingVideoChain;      // 30
extern c4_View ExistingPackVideoChain;  // 31
extern c4_View CreditChains;            // 32
extern c4_View PackLinkTable;           // 33
extern c4_View NameWordRows;            // 34: per bucket, Block of (PersonRef, ItemNext, FollowerId, FollowerNext)
extern c4_View TitleWordRows;           // 35: per bucket, Block of (Ref, ItemNext, FollowerId, FollowerNext)
extern c4_View ProfessionPersonLists;   // 36: per profession, Block of RowId

// Rows of PersonTable and MovieTable, read when the database is bound.
extern int DatabasePersonCount;
extern int DatabaseMovieCount;

// Views of the collection (working copy), in stored order.
extern c4_View CollectionInfoView;      // 1: 39 rows
extern c4_View PersonRecordBlocks;      // 2
extern c4_View MovieRecordBlocks;       // 3
extern c4_View OwnedPackTable;          // 4
extern c4_View OwnedVideoTable;         // 5
extern c4_View OwnedPackElementTable;   // 6
extern c4_View CollectionCreditTable;   // 7
extern c4_View CollectionCountryTable;  // 8
extern c4_View UserMediaTypeTable;      // 9
extern c4_View UserEditionTable;        // 10
extern c4_View UserPictureFormatTable;  // 11
extern c4_View UserSoundFormatTable;    // 12
extern c4_View UserLanguageTable;       // 13
extern c4_View UserSubtitleTable;       // 14
extern c4_View UserDetailTable;         // 15
extern c4_View UserStudioTable;         // 16
extern c4_View CollectionView17;        // 17
extern c4_View CollectionView18;        // 18
extern c4_View OwnedPackLinkTable;      // 19
extern c4_View CollectionCreditChains;  // 20

// Views of the price database. The five lists are sub-views of PriceRoot:
// PriceChanges from row 0, the first shop's lists from row 1, the second's
// from row 2.
extern c4_View PriceInfoView;           // row 0 = PriceDay of the prices
extern c4_View PriceRoot;
extern c4_View VideoPrices1;
extern c4_View PackPrices1;
extern c4_View VideoPrices2;
extern c4_View PackPrices2;
extern c4_View PriceChanges;

// In-memory views, empty until filled.
// (The ordered lists MoviesByTitle, MoviesByRating, MoviesByPopularity and
// PersonsByName are row lists: app/row_list.h.)
extern c4_View MovieRecordIndex;        // RowId per MovieTable row: its RecordId, 0 none
extern c4_View PersonRecordIndex;
extern c4_View MovieLastBlock;          // the block that receives the next record
extern c4_View PersonLastBlock;
extern c4_View MovieBlockCursor;        // the block of the record being read or written
extern c4_View PersonBlockCursor;
extern c4_View ProfessionDetailBlock;   // one Block of ProfessionDetailTable
inline constexpr int kEditorListCount = 5;
extern c4_View OpenEditorLists[kEditorListCount]; // (WindowId, RowId = key row)
extern c4_View DefaultSkin;
extern c4_View ActiveSkin;
inline constexpr int kSearchLevelCount = 20;
// Levels 1 and up; level 0, which a suggestion pass fills, is the row list
// TitleSuggestionLevel0 (NameSuggestionLevel0) of app/row_list.h.
extern c4_View TitleSuggestionLevels[kSearchLevelCount];
extern c4_View NameSuggestionLevels[kSearchLevelCount];
extern c4_View TitleResultLevels[kSearchLevelCount];
extern c4_View NameResultLevels[kSearchLevelCount];
extern c4_View MissingMoviePictures;
extern c4_View MissingPersonPictures;
extern c4_View MissingRolePictures;
extern c4_View MissingVideoPictures;
extern c4_View MissingPackPictures;
extern c4_View MoviePictureDates;       // (DatabaseRow, PictureDay) (DataLock)
extern c4_View PersonPictureDates;
extern c4_View RolePictureDates;

// The one lock of the views that workers share with the GUI thread.
extern std::mutex DataLock;

// ---------------------------------------------------------------------------
// Binding. Each view is obtained from its storage by its description in the
// storage's full layout, in stored order, so that afterwards the storage's
// structure is exactly that layout (missing views and columns are added
// empty).

// Binds the 36 views on their handles and sets DatabasePersonCount and
// DatabaseMovieCount.
void BindMovieDatabase(c4_Storage& storage);
// Binds the 20 collection views on their handles.
void BindCollectionViews(c4_Storage& storage);
// Binds PriceInfoView and PriceRoot and takes the five lists from PriceRoot's
// rows 0 to 2; a list whose row is missing stays an empty view.
void BindPriceViews(c4_Storage& storage);

// The handle of view `index` (0-based, stored order) of each storage, for
// code that walks all views (the database checker, tests).
c4_View& DatabaseView(int index);
c4_View& CollectionView(int index);

// Binds every view of a layout on a storage without touching the handles:
// returns the views in stored order (used by the builder and the checker).
void BindDatabaseLayout(c4_Storage& storage, c4_View (&views)[schema::kDatabaseViewCount]);

// True when `row` is a real row of a view of `size` rows (1 .. size - 1):
// what a chain or reference must satisfy before it is followed.
inline bool InRange(int row, int size) { return row > 0 && row < size; }
