// The movie filter search: candidate lists, the movie-level filters and the
// video-level filters.
#include "search/movie_filter.h"

#include "app/collection.h"
#include "app/combo_values.h"
#include "app/paths.h"
#include "app/prices.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/textkeys.h"
#include "app/row_list.h"
#include "services/list_passes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

// ---------------------------------------------------------------------------
// Reading the views. Every chain and reference is checked against its view,
// so that a damaged file gives fewer results rather than a read outside.

int RecordOf(int movie)
{
    if (movie <= 0 || movie >= MovieRecordIndex.GetSize())
        return 0;
    const int record = col::RowId(MovieRecordIndex[movie]);
    return record > 0 && record < CollectionMovieCount ? record : 0;
}

int FlagsOf(int movie)
{
    const int record = RecordOf(movie);
    return record ? static_cast<int>(col::FlagWord(MovieRecord(record))) : 0;
}

size_t Length(const char* text) { return text ? std::strlen(text) : 0; }

// Whether a CountPairs text has a pair of that key.
bool HasPairKey(const char* pairs, int key)
{
    const size_t n = Length(pairs);
    for (size_t i = 0; i + 1 < n; i += 2)
        if (static_cast<unsigned char>(pairs[i]) == key)
            return true;
    return false;
}

// Whether an IdList text holds the item `code` (two characters).
bool IdListHas(const char* list, const char code[2])
{
    const size_t n = Length(list);
    for (size_t i = 0; i + 1 < n; i += 2)
        if (list[i] == code[0] && list[i + 1] == code[1])
            return true;
    return false;
}


c4_IntProp& ChainOf(int sortOrder)
{
    if (sortOrder == 8)
        return col::PopularityNext;
    if (sortOrder == 9)
        return col::RatingNext;
    return col::Next;
}

// The ordered list of the sort order that start-up's list pass fills.
const RowList& OrderedListOf(int sortOrder)
{
    if (sortOrder == 8)
        return MoviesByPopularity;
    if (sortOrder == 9)
        return MoviesByRating;
    return MoviesByTitle;
}

// Calls f(movie) along the movie order chain of the sort order. Link by
// link, each read of a chain that no longer fits the caches would wait for
// the one before it, and twice the movies took four times as long: the
// chain is read from the ordered list that start-up's pass has filled, or,
// while that is not done, walked here as the passes walk it, many stretches
// side by side.
template <typename F>
void WalkOrderChain(int sortOrder, F f)
{
    const int movies = MovieTable.GetSize();
    const int size = MovieOrderChains.GetSize();
    if (size == 0)
        return;
    const RowList& kept = OrderedListOf(sortOrder);
    const RowList* list = &kept;
    RowList own;
    if (kept.Generation() == 0 || !kept.IsFinished()) {
        const c4_IntProp& link = ChainOf(sortOrder);
        RowList::Writer writer(own, own.Restart(size));
        WalkChain(MovieOrderChains, link, static_cast<int>(link(MovieOrderChains[0])), writer, nullptr);
        writer.Flush();
        list = &own;
    }
    const int n = list->Count();
    for (int i = 0; i < n; ++i) {
        const int r = list->At(i);
        if (r > 0 && r < movies)
            f(r);
    }
}

// The movies whose bit is set in `passing`, in the order of the sort order's
// chain, appended to `out`. Only these few go anywhere: the walk of a chain
// not yet in its ordered list keeps them as it goes, and a read of the list
// stores every row in the next free place but moves on only past a passing
// one, so that a pass or a miss costs the same and no guess goes wrong.
void PassingInOrder(int sortOrder, const std::vector<uint64_t>& passing, std::vector<int>& out)
{
    const int size = MovieOrderChains.GetSize();
    if (size == 0)
        return;
    const RowList& kept = OrderedListOf(sortOrder);
    if (kept.Generation() == 0 || !kept.IsFinished()) {
        const c4_IntProp& link = ChainOf(sortOrder);
        WalkChainMarked(MovieOrderChains, link, static_cast<int>(link(MovieOrderChains[0])), passing, out);
        return;
    }
    size_t total = 0;
    for (uint64_t word : passing)
        total += static_cast<size_t>(__builtin_popcountll(word));
    const size_t start = out.size();
    out.resize(start + total + 1);
    int* to = out.data() + start;
    const size_t words = passing.size();
    const int n = kept.Count();
    size_t k = 0;
    for (int i = 0; i < n; ++i) {
        const int r = kept.At(i);
        const size_t word = static_cast<size_t>(static_cast<unsigned>(r)) >> 6;
        const size_t bit = word < words ? (passing[word] >> (r & 63)) & 1 : 0;
        to[k] = r;
        k += bit;
        if (k > total) // a row listed twice: the list is no sound order
            k = total;
    }
    out.resize(start + k);
}

// ---------------------------------------------------------------------------
// The video-level criteria, prepared once per search.

struct VideoCriteria {
    int count = 0;
    bool packed = false;
    int packLow = 0, packHigh = 0;
    bool mediaType = false;
    int mediaTypeValue = 0; // as stored in the tested rows
    bool videoFile = false;
    bool edition = false, image = false, studio = false;
    int editionValue = 0, imageValue = 0, studioValue = 0;
    int releaseDate = 0; // the choice, 0 not set
    int runningTime = 0;
    bool sound = false, language = false, subtitle = false, detail = false;
    char soundCode[2] = {0, 0}, languageCode[2] = {0, 0}, subtitleCode[2] = {0, 0}, detailCode[2] = {0, 0};
    bool location = false;
    std::string locationText;
    int currentYear = 2026;
};

void IdListCode(int row, char out[2])
{
    out[0] = static_cast<char>(row / 255 + 1);
    out[1] = static_cast<char>(row % 255 + 1);
}

VideoCriteria PrepareCriteria(const MovieFilterValues& v, bool videosMode)
{
    VideoCriteria c;
    c.currentYear = v.m_CurrentYear;
    if (v.m_Packed > 0) {
        c.packed = true;
        PackRange(v.m_Packed, c.packLow, c.packHigh);
        ++c.count;
    }
    if (v.m_VideoFile) {
        c.videoFile = true;
        ++c.count;
    } else if (v.m_MediaType > 0) {
        c.mediaType = true;
        // Offers hold the vocabulary row itself, the videos one less.
        c.mediaTypeValue = videosMode ? v.m_MediaType : v.m_MediaType - 1;
        ++c.count;
    }
    auto set = [&](int value, bool& flag, int& stored) {
        if (value > 0) {
            flag = true;
            stored = value;
            ++c.count;
        }
    };
    set(v.m_Edition, c.edition, c.editionValue);
    set(v.m_Image, c.image, c.imageValue);
    set(v.m_Studio, c.studio, c.studioValue);
    if (v.m_ReleaseDate > 0) {
        c.releaseDate = v.m_ReleaseDate;
        ++c.count;
    }
    if (v.m_RunningTime > 0) {
        c.runningTime = v.m_RunningTime;
        ++c.count;
    }
    auto code = [&](int value, bool& flag, char out[2]) {
        if (value > 0) {
            flag = true;
            IdListCode(value, out);
            ++c.count;
        }
    };
    code(v.m_Sound, c.sound, c.soundCode);
    code(v.m_Language, c.language, c.languageCode);
    code(v.m_Subtitle, c.subtitle, c.subtitleCode);
    code(v.m_Detail, c.detail, c.detailCode);
    if (!v.m_Location.empty()) {
        c.location = true;
        c.locationText = latin1::FromWx(v.m_Location);
        ++c.count;
    }
    return c;
}

// The tests shared by every kind of video row. Each returns true when the
// criterion is not set.
bool PassesMediaType(const VideoCriteria& c, c4_RowRef row)
{
    return !c.mediaType || col::MediaType(row) == c.mediaTypeValue;
}
bool PassesEdition(const VideoCriteria& c, c4_RowRef row)
{
    return !c.edition || col::Edition(row) == c.editionValue;
}
bool PassesImage(const VideoCriteria& c, c4_RowRef row)
{
    return !c.image || col::PictureFormat(row) == c.imageValue;
}
bool PassesStudio(const VideoCriteria& c, c4_RowRef row)
{
    return !c.studio || col::Studio(row) == c.studioValue;
}
bool PassesTimes(const VideoCriteria& c, c4_RowRef row)
{
    if (c.runningTime && !RunningTimeMatches(c.runningTime, col::RunningTime(row)))
        return false;
    return !c.releaseDate || ReleaseDateMatches(c.releaseDate, col::ReleaseMonth(row), c.currentYear);
}
bool PassesIdLists(const VideoCriteria& c, c4_RowRef row, bool testDetail = true)
{
    if (c.sound && !IdListHas(col::SoundFormats(row), c.soundCode))
        return false;
    if (c.language && !IdListHas(col::Languages(row), c.languageCode))
        return false;
    if (c.subtitle && !IdListHas(col::Subtitles(row), c.subtitleCode))
        return false;
    return !testDetail || !c.detail || IdListHas(col::Details(row), c.detailCode);
}
bool PassesPlace(const VideoCriteria& c, c4_RowRef row)
{
    if (c.videoFile)
        return IsAbsolutePath(latin1::ToWx(col::Location(row)));
    if (!c.location)
        return true;
    const char* location = col::Location(row);
    return c.locationText == (location ? location : "");
}

// Status "owned" (and "loaned", whose combos list the user's own values):
// one of the movie's owned videos or packs passes.
bool OwnedMoviePasses(const VideoCriteria& c, int movie)
{
    const int record = RecordOf(movie);
    if (!record)
        return false;
    c4_RowRef rec = MovieRecord(record);
    const int firstVideo = col::FirstVideo(rec);
    const int firstLink = col::FirstPackLink(rec);
    if (!c.packed) {
        const int size = OwnedVideoTable.GetSize();
        int r = firstVideo;
        for (int steps = 0; InRange(r, size) && steps < size; ++steps) {
            c4_RowRef video = OwnedVideoTable[r];
            if (PassesEdition(c, video) && PassesImage(c, video) && PassesStudio(c, video) &&
                PassesMediaType(c, video) && PassesTimes(c, video) && PassesPlace(c, video) &&
                PassesIdLists(c, video))
                return true;
            r = col::Next(video);
        }
    }
    const int links = OwnedPackLinkTable.GetSize();
    const int packs = OwnedPackTable.GetSize();
    const int elements = OwnedPackElementTable.GetSize();
    int k = firstLink;
    for (int steps = 0; InRange(k, links) && steps < links; ++steps, k = col::Next(OwnedPackLinkTable[k])) {
        const int p = col::PackRef(OwnedPackLinkTable[k]);
        if (!InRange(p, packs))
            continue;
        c4_RowRef pack = OwnedPackTable[p];
        const int size = col::PackSize(pack);
        if (c.packed && !(c.packLow < size && size < c.packHigh))
            continue;
        if (!PassesStudio(c, pack) || !PassesMediaType(c, pack) ||
            (c.releaseDate && !ReleaseDateMatches(c.releaseDate, col::ReleaseMonth(pack), c.currentYear)) ||
            !PassesPlace(c, pack))
            continue;
        const bool packHasDetail = c.detail && IdListHas(col::Details(pack), c.detailCode);
        // The element of this movie in the pack; a pack without one passes
        // on its own tests.
        int e = col::Ref(pack);
        bool found = false, elementPasses = true;
        for (int s = 0; InRange(e, elements) && s < elements; ++s) {
            c4_RowRef element = OwnedPackElementTable[e];
            if (col::Ref(element) == record) {
                found = true;
                elementPasses = PassesEdition(c, element) && PassesImage(c, element) &&
                                (!c.runningTime || RunningTimeMatches(c.runningTime, col::RunningTime(element))) &&
                                PassesIdLists(c, element, !packHasDetail);
                break;
            }
            e = col::Next(element);
        }
        if (!found || elementPasses)
            return true;
    }
    return false;
}

// Any other status: one of the videos or packs that stores offer passes.
bool StoreMoviePasses(const VideoCriteria& c, int movie)
{
    c4_RowRef m = MovieTable[movie];
    if (!c.packed) {
        const int size = ExistingVideoTable.GetSize();
        const int chain = ExistingVideoChain.GetSize();
        int r = col::FirstVideo(m);
        for (int steps = 0; InRange(r, size) && steps < size; ++steps) {
            c4_RowRef video = ExistingVideoTable[r];
            if (PassesEdition(c, video) && PassesImage(c, video) && PassesStudio(c, video) &&
                PassesMediaType(c, video) && PassesTimes(c, video) && PassesIdLists(c, video))
                return true;
            if (r >= chain)
                break;
            r = col::Next(ExistingVideoChain[r]);
        }
    }
    // Store packs carry no edition: asked for one, they are not looked at.
    if (c.edition)
        return false;
    const int links = PackLinkTable.GetSize();
    const int packs = ExistingPackTable.GetSize();
    const int elements = ExistingPackVideoTable.GetSize();
    const int elementChain = ExistingPackVideoChain.GetSize();
    int k = col::FirstPackLink(m);
    for (int steps = 0; InRange(k, links) && steps < links; ++steps, k = col::NextOfMovie(PackLinkTable[k])) {
        const int p = col::PackRef(PackLinkTable[k]);
        if (!InRange(p, packs))
            continue;
        c4_RowRef pack = ExistingPackTable[p];
        const int size = col::PackSize(pack);
        if (c.packed && !(c.packLow < size && size < c.packHigh))
            continue;
        int e = col::FirstVideo(pack);
        for (int s = 0; InRange(e, elements) && s < elements; ++s) {
            c4_RowRef element = ExistingPackVideoTable[e];
            if (PassesStudio(c, element) && PassesImage(c, element) && PassesMediaType(c, element) &&
                PassesTimes(c, element) && PassesIdLists(c, element))
                return true;
            if (e >= elementChain)
                break;
            e = col::Next(ExistingPackVideoChain[e]);
        }
    }
    return false;
}

// Videos mode: the offer's own store video or store pack passes. `first` is
// the first PriceChanges row of the offer's group.
bool OfferPasses(const VideoCriteria& c, int first)
{
    c4_RowRef offer = PriceChanges[first];
    if (c.mediaType && col::MediaType(offer) != c.mediaTypeValue)
        return false;
    VideoCriteria rest = c;
    rest.mediaType = false; // tested on the offer itself
    const int packRow = col::PackRef(offer);
    if (packRow != 0) {
        if (!InRange(packRow, ExistingPackTable.GetSize()) || rest.edition)
            return false;
        c4_RowRef pack = ExistingPackTable[packRow];
        const int size = col::PackSize(pack);
        if (rest.packed && !(rest.packLow < size && size < rest.packHigh))
            return false;
        // A pack offer is tested on its editions' videos.
        const int elements = ExistingPackVideoTable.GetSize();
        const int elementChain = ExistingPackVideoChain.GetSize();
        int e = col::FirstVideo(pack);
        for (int s = 0; InRange(e, elements) && s < elements; ++s) {
            c4_RowRef element = ExistingPackVideoTable[e];
            if (PassesStudio(rest, element) && PassesImage(rest, element) && PassesTimes(rest, element) &&
                PassesIdLists(rest, element))
                return true;
            if (e >= elementChain)
                break;
            e = col::Next(ExistingPackVideoChain[e]);
        }
        return false;
    }
    if (rest.packed)
        return false;
    const int videoRow = col::CoverId(offer);
    if (!InRange(videoRow, ExistingVideoTable.GetSize()))
        return false;
    c4_RowRef video = ExistingVideoTable[videoRow];
    return PassesEdition(rest, video) && PassesImage(rest, video) && PassesStudio(rest, video) &&
           PassesTimes(rest, video) && PassesIdLists(rest, video);
}

// The first row of the offer group of PriceChanges row p.
int GroupStart(int p)
{
    while (p > 0 && col::CoverId(PriceChanges[p]) == 0)
        --p;
    return p;
}

// The movie of a result row: the row itself, or an offer's movie.
int MovieOfRow(int row, bool videosMode)
{
    if (!videosMode)
        return row;
    if (row < 0 || row >= PriceChanges.GetSize())
        return 0;
    const int movie = col::RowId(PriceChanges[row]);
    return movie > 0 && movie < MovieTable.GetSize() ? movie : 0;
}

// The movie-level test of a list code with its value.
bool MoviePasses(int code, int value, int movie, int currentYear)
{
    c4_RowRef m = MovieTable[movie];
    switch (code) {
    case kListYear: {
        const int year = FilterYear(value, currentYear);
        return year != 0 && col::Year(m) == year;
    }
    case kListGenre:
    case kListGenre2:
        return value >= 1 && value <= 32 && (static_cast<unsigned>(col::Genres(m)) >> (value - 1)) & 1u;
    case kListCountry: {
        if (value <= 0 || value > kIdListMaxRow)
            return false;
        char code[2];
        IdListCode(value, code);
        return IdListHas(col::Countries(m), code);
    }
    case kListMpaa:
        return col::Mpaa(m) == value - 1;
    case kListMovieOrSeries:
        return (col::SeriesId(m) == 0) == (value == 1);
    case kListBwOrColor:
        return col::SilentBw(m) / 2 != value - 1;
    case kListSilentOrTalkie:
        return col::SilentBw(m) % 2 != value - 1;
    case kListStoreMediaType:
        return HasPairKey(col::VideoMediaCounts(m), value) || HasPairKey(col::PackMediaCounts(m), value);
    default:
        return false;
    }
}

// The movies that pass MoviePasses(code, value, movie, currentYear), one
// bit a movie id; the genres read a run of their column at once.
std::vector<uint64_t> PassingMovies(int code, int value, int currentYear)
{
    const int movies = MovieTable.GetSize();
    std::vector<uint64_t> bits(static_cast<size_t>(std::max(movies, 0)) / 64 + 1, 0);
    auto set = [&](int movie) { bits[static_cast<size_t>(movie) >> 6] |= uint64_t(1) << (movie & 63); };
    if (code == kListGenre || code == kListGenre2) {
        if (value < 1 || value > 32)
            return bits;
        // Runs of whole words from movie 0 on (its genres read as none), each
        // word made of its 64 movies' bits without a branch that a seldom
        // genre would make the processor guess wrong.
        constexpr int kRun = 4096;
        std::vector<t4_i32> genres(kRun);
        const int shift = value - 1;
        for (int first = 0; first < movies; first += kRun) {
            const int count = std::min(kRun, movies - first);
            MovieTable.ReadInts(col::Genres, first, count, genres.data());
            if (first == 0)
                genres[0] = 0;
            for (int w = 0; w * 64 < count; ++w) {
                const int from = w * 64, to = std::min(count, from + 64);
                uint64_t word = 0;
                for (int i = from; i < to; ++i)
                    word |= static_cast<uint64_t>((static_cast<unsigned>(genres[static_cast<size_t>(i)]) >> shift) & 1u)
                            << (i - from);
                bits[static_cast<size_t>(first + from) >> 6] = word;
            }
        }
        return bits;
    }
    for (int movie = 1; movie < movies; ++movie)
        if (MoviePasses(code, value, movie, currentYear))
            set(movie);
    return bits;
}

bool StorePackedPasses(int movie, int low, int high)
{
    const int links = PackLinkTable.GetSize();
    const int packs = ExistingPackTable.GetSize();
    int k = col::FirstPackLink(MovieTable[movie]);
    for (int steps = 0; InRange(k, links) && steps < links; ++steps, k = col::NextOfMovie(PackLinkTable[k])) {
        const int p = col::PackRef(PackLinkTable[k]);
        if (InRange(p, packs)) {
            const int size = col::PackSize(ExistingPackTable[p]);
            if (low < size && size < high)
                return true;
        }
    }
    return false;
}

bool OwnedPackedPasses(int record, int low, int high)
{
    const int links = OwnedPackLinkTable.GetSize();
    const int packs = OwnedPackTable.GetSize();
    int k = col::FirstPackLink(MovieRecord(record));
    for (int steps = 0; InRange(k, links) && steps < links; ++steps, k = col::Next(OwnedPackLinkTable[k])) {
        const int p = col::PackRef(OwnedPackLinkTable[k]);
        if (InRange(p, packs)) {
            const int size = col::PackSize(OwnedPackTable[p]);
            if (low < size && size < high)
                return true;
        }
    }
    return false;
}

// The rating test of the rating filter, and the groups of a rated list.
bool RatingInRange(int flags)
{
    const int b = flags % 8;
    return RatingRangeLow < b && b < RatingRangeHigh;
}

// Keeps the rows whose movie is rated within the range, regrouped by
// rating, best first, each group in the order of `rows`.
std::vector<int> GroupByRating(const std::vector<int>& rows, bool videosMode)
{
    std::array<std::vector<int>, 8> groups;
    for (int row : rows) {
        const int movie = MovieOfRow(row, videosMode);
        if (!movie)
            continue;
        const int flags = FlagsOf(movie);
        if (RecordOf(movie) && RatingInRange(flags))
            groups[static_cast<size_t>(flags % 8)].push_back(row);
    }
    std::vector<int> out;
    for (size_t b = 1; b < groups.size(); ++b)
        out.insert(out.end(), groups[b].begin(), groups[b].end());
    return out;
}

// Offer rows regrouped by rating: a pack offer's rows may name movies of
// different ratings, and the grid draws an offer from consecutive rows. Each
// offer moves whole to the place of its best rated row, its rows in their
// own order.
std::vector<int> KeepOffersTogether(const std::vector<int>& rows)
{
    std::unordered_map<int, std::vector<int>> offers;
    for (int row : rows)
        offers[GroupStart(row)].push_back(row);
    std::vector<int> out;
    out.reserve(rows.size());
    for (int row : rows) {
        std::vector<int>& offer = offers[GroupStart(row)];
        if (offer.empty())
            continue; // already placed
        std::sort(offer.begin(), offer.end());
        out.insert(out.end(), offer.begin(), offer.end());
        offer.clear();
    }
    return out;
}

} // namespace

void PackRange(int choice, int& low, int& high)
{
    constexpr int kNoLimit = 88888;
    if (choice <= 1) {
        low = 0;
        high = kNoLimit;
    } else if (choice <= 5) {
        low = choice - 1;
        high = choice + 1;
    } else if (choice == 6) {
        low = 5;
        high = 11;
    } else if (choice == 7) {
        low = 10;
        high = 21;
    } else if (choice == 8) {
        low = 20;
        high = 41;
    } else {
        low = 40;
        high = kNoLimit;
    }
}

int FilterYear(int choice, int currentYear)
{
    return YearOfComboEntry(7, choice, currentYear);
}

bool ReleaseDateMatches(int choice, int releaseMonth, int currentYear)
{
    if (releaseMonth <= 0 || choice <= 0)
        return false;
    const int year = releaseMonth / 13;
    const int before = currentYear - kFirstReleaseListYear + 2; // the "before 1990" choice
    if (choice >= before)
        return year < kFirstReleaseListYear;
    return year == currentYear - (choice - 1);
}

bool RunningTimeMatches(int choice, int minutes)
{
    if (minutes <= 0 || choice <= 0)
        return false;
    const int k = choice - 1;
    if (k >= 16)
        return minutes >= 241;
    return (minutes - 1) / 15 == k;
}

void MovieFilterSearch::ChooseList(const MovieFilterValues& v, int& code, int& value) const
{
    value = -1;
    switch (v.m_Status) {
    case 1: {
        const bool mediaType = v.m_MediaType > 0 && !v.m_VideoFile;
        if (mediaType) {
            code = kListOwnedMediaType;
            value = v.m_MediaType;
        } else if (v.m_Packed > 0) {
            code = kListOwnedPacked;
            value = v.m_Packed;
        } else {
            code = kListOwned;
        }
        return;
    }
    case 2:
        code = kListLoaned;
        return;
    case 3:
        code = kListWished;
        return;
    case 4:
        code = kListOrdered;
        return;
    case 5:
    case 6:
        code = kListOffers;
        return;
    default:
        break;
    }
    const struct {
        int filter;
        int code;
        int value;
    } order[] = {
        {v.m_Rating >= 2 ? v.m_Rating : 0, kListRated, v.m_Rating},
        {v.m_Mpaa, kListMpaa, v.m_Mpaa},
        {v.m_Year, kListYear, v.m_Year},
        {v.m_Genre, kListGenre, v.m_Genre},
        {v.m_Genre2, kListGenre2, v.m_Genre2},
        {v.m_Country, kListCountry, v.m_Country},
        {v.m_VideoFile ? 0 : v.m_MediaType, kListStoreMediaType, v.m_MediaType},
        {v.m_MovieOrSeries, kListMovieOrSeries, v.m_MovieOrSeries},
        {v.m_BwOrColor, kListBwOrColor, v.m_BwOrColor},
        {v.m_SilentOrTalkie, kListSilentOrTalkie, v.m_SilentOrTalkie},
        {v.m_Packed, kListStorePacked, v.m_Packed},
    };
    for (const auto& o : order) {
        if (o.filter > 0) {
            code = o.code;
            value = o.value;
            return;
        }
    }
    code = kListWhole;
}

void MovieFilterSearch::BuildCandidates(const MovieFilterValues& v, int code, int value)
{
    m_Candidates.clear();
    const int year = v.m_CurrentYear;
    switch (code) {
    case kListLoaned:
    case kListWished:
    case kListOrdered:
    case kListOwned:
        WalkOrderChain(v.m_SortOrder, [&](int movie) {
            const int record = RecordOf(movie);
            if (!record)
                return;
            c4_RowRef rec = MovieRecord(record);
            const int flags = col::FlagWord(rec);
            bool keep = false;
            if (code == kListLoaned)
                keep = flags / 64 == 1;
            else if (code == kListWished)
                keep = (flags % 64) / 8 == 1;
            else if (code == kListOrdered)
                keep = (flags % 64) / 8 == 2;
            else
                keep = col::FirstVideo(rec) != 0 || col::FirstPackLink(rec) != 0;
            if (keep)
                m_Candidates.push_back(movie);
        });
        break;
    case kListOwnedMediaType:
        WalkOrderChain(v.m_SortOrder, [&](int movie) {
            const int record = RecordOf(movie);
            if (!record)
                return;
            c4_RowRef rec = MovieRecord(record);
            if (HasPairKey(col::VideoMediaCounts(rec), value) || HasPairKey(col::PackMediaCounts(rec), value))
                m_Candidates.push_back(movie);
        });
        break;
    case kListOwnedPacked: {
        int low, high;
        PackRange(value, low, high);
        WalkOrderChain(v.m_SortOrder, [&](int movie) {
            const int record = RecordOf(movie);
            if (record && OwnedPackedPasses(record, low, high))
                m_Candidates.push_back(movie);
        });
        break;
    }
    case kListStorePacked: {
        int low, high;
        PackRange(value, low, high);
        WalkOrderChain(v.m_SortOrder, [&](int movie) {
            if (StorePackedPasses(movie, low, high))
                m_Candidates.push_back(movie);
        });
        break;
    }
    case kListRated: {
        SetRatingRange(value - 1);
        std::vector<int> walked;
        WalkOrderChain(v.m_SortOrder, [&](int movie) {
            if (RecordOf(movie))
                walked.push_back(movie);
        });
        m_Candidates = GroupByRating(walked, false);
        break;
    }
    case kListWhole:
        // Only built when a narrowing step needs the rows: the whole list
        // in the sort order, walked here rather than read from the ordered
        // list that its pass may still be filling.
        WalkOrderChain(v.m_SortOrder, [&](int movie) { m_Candidates.push_back(movie); });
        break;
    default: {
        // Each movie's test reads its rows in the order of their ids, where
        // the reads follow each other in memory; the walk in the sort order
        // then only looks up one bit a movie.
        const std::vector<uint64_t> passing = PassingMovies(code, value, year);
        PassingInOrder(v.m_SortOrder, passing, m_Candidates);
        break;
    }
    }
}

void MovieFilterSearch::BuildOffers()
{
    m_Offers.clear();
    m_OfferGroupCount = 0;
    const int n = PriceChanges.GetSize();
    const std::string hidden = latin1::FromWx(PriceMediaFilter);
    bool keep = false;
    for (int r = 0; r < n; ++r) {
        c4_RowRef row = PriceChanges[r];
        if (col::CoverId(row) != 0) {
            const int type = col::MediaType(row);
            keep = !(type > 0 && type < 256 && hidden.find(static_cast<char>(type)) != std::string::npos);
            if (keep)
                ++m_OfferGroupCount;
        }
        if (keep)
            m_Offers.push_back(r);
    }
}

void MovieFilterSearch::MovieLevelFilters(const MovieFilterValues& v)
{
    const struct {
        int filter;
        int code;
    } filters[] = {
        {v.m_Year, kListYear},       {v.m_Genre, kListGenre},        {v.m_Genre2, kListGenre2},
        {v.m_Country, kListCountry}, {v.m_Mpaa, kListMpaa},          {v.m_MovieOrSeries, kListMovieOrSeries},
        {v.m_BwOrColor, kListBwOrColor}, {v.m_SilentOrTalkie, kListSilentOrTalkie},
    };
    // The rating first, as the candidate lists try it first.
    if (v.m_Rating == 1) {
        std::vector<int> kept;
        for (int row : m_Found) {
            const int movie = MovieOfRow(row, m_VideosMode);
            if (movie && FlagsOf(movie) % 8 == 0)
                kept.push_back(row);
        }
        m_Found.swap(kept);
    } else if (v.m_Rating >= 2 && m_ListCode != kListRated) {
        SetRatingRange(v.m_Rating - 1);
        // Best rated first, in videos mode too, where no offer is split.
        m_Found = GroupByRating(m_Found, m_VideosMode);
        if (m_VideosMode)
            m_Found = KeepOffersTogether(m_Found);
    }
    for (const auto& f : filters) {
        if (f.filter <= 0 || f.code == m_ListCode)
            continue;
        std::vector<int> kept;
        kept.reserve(m_Found.size());
        for (int row : m_Found) {
            const int movie = MovieOfRow(row, m_VideosMode);
            if (movie && MoviePasses(f.code, f.filter, movie, v.m_CurrentYear))
                kept.push_back(row);
        }
        m_Found.swap(kept);
    }
}

void MovieFilterSearch::VideoLevelFilters(const MovieFilterValues& v)
{
    const VideoCriteria c = PrepareCriteria(v, m_VideosMode);
    if (c.count == 0)
        return;
    if (c.count == 1 && m_ListCode >= kListStoreMediaType && m_ListCode <= kListOwnedPacked)
        return; // the candidate list applied it
    std::vector<int> kept;
    if (m_VideosMode) {
        // A group stays or goes as a whole.
        int group = -1;
        bool groupPasses = false;
        for (int row : m_Found) {
            if (row < 0 || row >= PriceChanges.GetSize())
                continue;
            const int first = GroupStart(row);
            if (first != group) {
                group = first;
                groupPasses = OfferPasses(c, first);
            }
            if (groupPasses)
                kept.push_back(row);
        }
    } else {
        const bool owned = v.m_Status == 1 || v.m_Status == 2;
        for (int movie : m_Found) {
            if (movie <= 0 || movie >= MovieTable.GetSize())
                continue;
            if (owned ? OwnedMoviePasses(c, movie) : StoreMoviePasses(c, movie))
                kept.push_back(movie);
        }
    }
    m_Found.swap(kept);
}

void MovieFilterSearch::CountShownGroups()
{
    if (m_Found.size() == m_Offers.size()) {
        m_ShownVideoCount = m_OfferGroupCount;
        return;
    }
    m_ShownVideoCount = 0;
    int previous = -1;
    for (int row : m_Found) {
        if (row < 0 || row >= PriceChanges.GetSize())
            continue;
        const int group = GroupStart(row);
        if (group != previous)
            ++m_ShownVideoCount;
        previous = group;
    }
}

void MovieFilterSearch::Run(const MovieFilterValues& v)
{
    int code, value;
    ChooseList(v, code, value);
    m_VideosMode = code == kListOffers;
    m_CandidatesRebuilt = false;

    const bool keptWithValue = (code == kListRated || (code >= kListYear && code <= kListSilentOrTalkie) ||
                                (code >= kListStoreMediaType && code <= kListOwnedPacked)) &&
                               code == m_ListCode && value == m_ListValue;
    const bool keptWithoutValue = (code == kListLoaned || code == kListWished || code == kListOrdered ||
                                   code == kListOwned) &&
                                  code == m_ListCode;
    // The order is part of what a candidate list was built for.
    const bool sameOrder = v.m_SortOrder == m_ListOrder;
    const VideoCriteria criteria = PrepareCriteria(v, m_VideosMode);
    const bool narrowsWhole = code == kListWhole && (v.m_Rating == 1 || criteria.count > 0);

    if (code == kListOffers) {
        if (m_OfferGroupCount < 0)
            BuildOffers();
    } else if (!((keptWithValue || keptWithoutValue) && sameOrder) && !(code == kListWhole && !narrowsWhole)) {
        BuildCandidates(v, code, value);
        m_CandidatesRebuilt = true;
    }
    m_ListCode = code;
    m_ListValue = value;
    m_ListOrder = v.m_SortOrder;

    m_FoundIsWholeList = code == kListWhole && !narrowsWhole;
    if (m_FoundIsWholeList) {
        m_Found.clear();
        return;
    }
    if (m_VideosMode) {
        if (v.m_Status == 6) {
            m_Found.clear();
            for (int row : m_Offers) {
                const int movie = MovieOfRow(row, true);
                if (movie && (FlagsOf(movie) % 64) / 8 == 1)
                    m_Found.push_back(row);
            }
        } else {
            m_Found = m_Offers;
        }
    } else {
        m_Found = m_Candidates;
    }
    MovieLevelFilters(v);
    VideoLevelFilters(v);
    if (m_VideosMode)
        CountShownGroups();
}
