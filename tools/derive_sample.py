#!/usr/bin/env python3
"""Derives the sample's data files (data/titles.tsv and data/persons.txt) from
three public lists of facts:

  - data/movies.tsv: the vega-datasets film list (see tools/extract_movies.py):
    MPAA ratings, running times, IMDb ratings and votes, directors, distributors;
  - wikipedia-movies.jsonl: American films 1900-2023 with their casts in billing
    order, genres and directors;
  - netflix-titles.jsonl: films and TV series of many countries with casts,
    directors, countries, ratings, running times and numbers of seasons.

    python3 tools/derive_sample.py /work/shared/data data

What it does:
  - cleans cast strings that are no person: "Voices of" and "(voices)" mark
    the names beside them as voices, "(uncredited bit)" the name before it as
    uncredited; award notes ("Best Actor", "nominee)"), joining words ("and",
    "with"), lower-case fragments of a sentence and credits of writers are
    dropped; a qualifier behind a name ("Harry Carter (actor)") is cut;
  - spells every title and name in ISO 8859-1, the stored character set
    (typographic quotes and dashes become ASCII, letters outside it lose their
    accents: "Michał" becomes "Michal"); what still cannot be spelled so (Arabic
    or Japanese script) is left out;
  - joins the lists by the title lower-cased, "&" read as "and", accents and
    punctuation dropped, and the year (the same year first, then one off); a
    film of the vega list that matches none so is joined to the one film of
    the same year whose title is its own with a subtitle or without it;
  - keeps every film and series once: two films of the same title and year are
    two films only when the first list names two different articles;
  - a person is a name: the same name in two lists is one person ("Jr" and
    "Jr." are one); a director that Wikipedia's list read from a sentence
    loses the first word of the next sentence ("Frank Oz. It"), and the
    film's own title there is no director.

The output is UTF-8, sorted so that it diffs well: persons.txt holds one name
a line (a person's number is its line, counted from 1 after the comment
lines); titles.tsv one film or series a line, tab-separated, with the columns
its header names; an empty number is unknown (0). Lists inside a column are separated by ";"; a cast entry is
a person's number, followed by "v" for a voice and "u" for an uncredited part.
"""
import json
import re
import sys
import unicodedata

# The genre vocabulary of the movie database, in row order (bit b of a
# movie's genres is row b + 1; rows 3 and 4 are the audiences that the movie
# page shows together as "children/family audience").
GENRES = ["action", "adventure", "children", "family", "animation", "comedy", "crime", "documentary", "drama",
          "fantasy", "history", "horror", "musical", "romance", "science fiction", "thriller", "war", "western"]

WIKI_GENRES = {
    "Drama": ["drama"], "Comedy": ["comedy"], "Western": ["western"], "Romance": ["romance"], "Crime": ["crime"],
    "Action": ["action"], "Thriller": ["thriller"], "Musical": ["musical"], "Adventure": ["adventure"],
    "Horror": ["horror"], "War": ["war"], "Science Fiction": ["science fiction"], "Mystery": ["thriller"],
    "Noir": ["crime"], "Animated": ["animation"], "Fantasy": ["fantasy"], "Historical": ["history"],
    "Documentary": ["documentary"], "Family": ["family"], "Supernatural": ["fantasy"], "Slasher": ["horror"],
    "Superhero": ["action", "fantasy"], "Spy": ["thriller"], "Satire": ["comedy"], "Suspense": ["thriller"],
    "Martial Arts": ["action"], "Disaster": ["action"], "Performance": ["musical"], "Dance": ["musical"],
    "Found Footage": ["horror"],
}
NETFLIX_GENRES = {
    "Dramas": ["drama"], "TV Dramas": ["drama"], "Comedies": ["comedy"], "TV Comedies": ["comedy"],
    "Stand-Up Comedy": ["comedy"], "Stand-Up Comedy & Talk Shows": ["comedy"], "Documentaries": ["documentary"],
    "Docuseries": ["documentary"], "Science & Nature TV": ["documentary"],
    "Action & Adventure": ["action", "adventure"], "TV Action & Adventure": ["action", "adventure"],
    "Children & Family Movies": ["children", "family"], "Kids' TV": ["children"],
    "Romantic Movies": ["romance"], "Romantic TV Shows": ["romance"], "Thrillers": ["thriller"],
    "TV Thrillers": ["thriller"], "TV Mysteries": ["thriller"], "Crime TV Shows": ["crime"],
    "Music & Musicals": ["musical"], "Horror Movies": ["horror"], "TV Horror": ["horror"],
    "Sci-Fi & Fantasy": ["science fiction", "fantasy"], "TV Sci-Fi & Fantasy": ["science fiction", "fantasy"],
    "Anime Series": ["animation"], "Anime Features": ["animation"],
}
VEGA_GENRES = {
    "Action": ["action"], "Adventure": ["adventure"], "Comedy": ["comedy"], "Black Comedy": ["comedy"],
    "Romantic Comedy": ["comedy", "romance"], "Documentary": ["documentary"], "Drama": ["drama"],
    "Horror": ["horror"], "Musical": ["musical"], "Thriller/Suspense": ["thriller"], "Western": ["western"],
    "Concert/Performance": ["musical", "documentary"],
}
VEGA_KINDS = {"Science Fiction": ["science fiction"], "Fantasy": ["fantasy"], "Super Hero": ["fantasy"],
              "Kids Fiction": ["children"], "Historical Fiction": ["history"]}
MPAA = {"G", "PG", "PG-13", "NC-17", "R"}
COUNTRY_NAMES = {"United States": "usa", "United Kingdom": "uk"}

ASCII_FOR = {"\u2018": "'", "\u2019": "'", "\u201a": "'", "\u201b": "'", "\u201c": '"', "\u201d": '"',
             "\u201e": '"', "\u2013": "-", "\u2014": "-", "\u2026": "...", "\u0131": "i", "\u0142": "l",
             "\u0141": "L", "\u0111": "d", "\u0110": "D", "\u0153": "oe", "\u0152": "OE", "\u30fb": " ",
             "\u2032": "'", "\u02bb": "'", "\u02bc": "'"}
ZERO_WIDTH = {"\u200b", "\u200c", "\u200d", "\u200e", "\u200f", "\ufeff"}


def latin1(text):
    """The text spelled in ISO 8859-1, or None when it cannot be."""
    out = []
    for ch in unicodedata.normalize("NFC", text):
        if ch in ZERO_WIDTH:
            continue
        ch = ASCII_FOR.get(ch, ch)
        if len(ch) == 1 and ord(ch) > 0xFF:
            ch = "".join(c for c in unicodedata.normalize("NFKD", ch) if not unicodedata.combining(c))
        if any(ord(c) > 0xFF for c in ch):
            return None
        out.append(ch)
    text = "".join(out)
    if any(ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0 for c in text):
        text = "".join(" " if ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0 else c for c in text)
    text = " ".join(text.split())
    return text or None


def title_key(title):
    t = "".join(c for c in unicodedata.normalize("NFKD", title.lower()) if not unicodedata.combining(c))
    t = t.replace("&", " and ")
    t = re.sub(r"[^0-9a-z ]+", "", t)
    return " ".join(t.split())


VOICE_BEFORE = {"voices of", "(voices of)", "(voice of)", "narrated by", "voices"}
VOICE_AFTER = {"(voices)", "(voice)", "(as voices)"}
UNCREDITED_AFTER = {"(uncredited bit)", "(uncredited)"}
NOT_A_PERSON = {"and", "with", "cast:", "dir.:", "kids", "cartoon", "many cameos", "various", "none", "n/a"}
QUALIFIER = re.compile(r"\s*\((?:actor|actress|narrator|dancer|singer|cast|US|UK|English actor|"
                       r"American actor|British actor|musician|comedian|voice|voices)\)$", re.I)
NOT_ACTING = re.compile(r"\((?:writers?|novel|teleplay|screenwriters?|original script|final cut|director|"
                        r"producer|story|screenplay)\b", re.I)
PARTICLES = {"de", "da", "di", "du", "del", "della", "der", "den", "van", "von", "la", "le", "y", "bin", "al",
             "el", "dos", "das", "do", "des", "ten", "ter", "of", "the", "and", "e", "zu", "af", "st.", "mc", "d'",
             "l'", "ibn", "ben", "bint", "lo", "les", "vom", "du"}


def looks_like_name(name):
    if not name or len(name) > 60:
        return False
    words = name.split()
    if len(words) > 6 or not name[0].isupper() and not name[0].isdigit():
        return False
    low = name.lower()
    if "academy award" in low or "nominee" in low or re.search(r"\bbest (supporting )?(actor|actress)\b", low):
        return False
    if name.endswith(")") and "(" not in name or name.startswith("(") or name.endswith("(") or ":" in name:
        return False
    lower_words = [w for w in words if w[0].islower() and w.lower() not in PARTICLES]
    return not lower_words


def clean_person(raw):
    """A cleaned name or None."""
    name = latin1(raw.strip("[]{} "))
    if not name:
        return None
    name = QUALIFIER.sub("", name).strip()
    # "Jr" and "Jr." name one person.
    name = re.sub(r"\b(Jr|Sr)$", r"\1.", name)
    return name if looks_like_name(name) else None


def clean_cast(entries):
    """[(name, detail)] in billing order; detail "", "v" or "u"."""
    out = []
    voice_from = None
    for raw in entries:
        text = " ".join(raw.split())
        low = text.lower()
        if low in VOICE_BEFORE:
            voice_from = len(out)
            continue
        if low in VOICE_AFTER:
            out = [(n, "v") for n, _ in out]
            continue
        if low in UNCREDITED_AFTER:
            if out:
                out[-1] = (out[-1][0], "u")
            continue
        if low in NOT_A_PERSON or NOT_ACTING.search(text):
            continue
        if low.endswith(" (voice)") or low.endswith(" (voices)"):
            name, detail = clean_person(text[:text.rfind("(")]), "v"
        else:
            name, detail = clean_person(text), ""
        if name is None:
            # "Margaret Leslie and Howard E. Nicholas": two names in one entry.
            parts = text.split(" and ")
            if len(parts) == 2 and all(len(p.split()) >= 2 for p in parts):
                for p in parts:
                    n = clean_person(p)
                    if n:
                        out.append((n, detail))
            continue
        out.append((name, detail))
    if voice_from is not None:
        out = [(n, "v" if i >= voice_from else d) for i, (n, d) in enumerate(out)]
    seen, unique = set(), []
    for n, d in out:
        if n not in seen:
            seen.add(n)
            unique.append((n, d))
    return unique


SENTENCE_STARTS = {"It", "The", "A", "An", "In", "This", "He", "She", "They", "His", "Her", "Its"}


def clean_wiki_director(raw, title):
    """A director read from a sentence loses the first word of the next one
    ("Frank Oz. It"); the film's own title is no director."""
    words = raw.split()
    if len(words) >= 3 and words[-1] in SENTENCE_STARTS:
        words = words[:-1]
        last = words[-1]
        if last.endswith(".") and len(last) > 2 and last not in ("Jr.", "Sr."):
            words[-1] = last[:-1]
    name = " ".join(words)
    if name.startswith("The ") or title_key(name) == title_key(title):
        return None
    return name


def clean_people(entries):
    seen, out = set(), []
    for raw in entries:
        n = clean_person(raw)
        if n and n not in seen:
            seen.add(n)
            out.append(n)
    return out


def country_name(text):
    return COUNTRY_NAMES.get(text, latin1(text).lower() if latin1(text) else None)


class Title:
    def __init__(self, kind, title, year):
        self.kind = kind  # "M" film, "S" series
        self.title = title
        self.year = year
        self.end_year = 0
        self.seasons = 0
        self.series_id = 0
        self.mpaa = ""
        self.minutes = 0
        self.rating = 0
        self.votes = 0
        self.genres = []
        self.countries = []
        self.silent = False
        self.directors = []
        self.cast = []
        self.distributor = ""
        self.page = None
        self.has_wiki = False
        self.has_netflix = False

    def add_genres(self, names):
        for g in names:
            if g not in self.genres:
                self.genres.append(g)

    def add_countries(self, names):
        for c in names:
            if c and c not in self.countries:
                self.countries.append(c)

    def add_cast(self, cast):
        have = {n for n, _ in self.cast}
        self.cast += [(n, d) for n, d in cast if n not in have]

    def add_directors(self, names):
        for n in names:
            if n not in self.directors:
                self.directors.append(n)


class Index:
    """Titles by join key, for the same-year-then-one-off search."""

    def __init__(self):
        self.by_key = {}
        self.by_main = {}

    def add(self, t):
        self.by_key.setdefault(title_key(t.title), []).append(t)
        if ":" in t.title:
            self.by_main.setdefault(title_key(t.title.split(":")[0]), []).append(t)

    def find_by_main_title(self, title, year, taken):
        """The title of the same year that is this one with a subtitle, or
        this one without its subtitle ("Leon" and "Leon: The Professional")."""
        candidates = list(self.by_main.get(title_key(title), []))
        if ":" in title:
            candidates += self.by_key.get(title_key(title.split(":")[0]), [])
        found = [t for t in candidates if t.kind == "M" and t.year == year and id(t) not in taken]
        return found[0] if len(found) == 1 else None

    def find(self, title, year, kind="M", taken=None):
        candidates = [t for t in self.by_key.get(title_key(title), []) if t.kind == kind
                      and (taken is None or id(t) not in taken)]
        for delta in (0, 1):
            for t in candidates:
                if year and t.year and abs(t.year - year) == delta:
                    return t
        return None


def read_jsonl(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def read_vega(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        header = None
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#") or not line:
                continue
            fields = line.split("\t")
            if header is None:
                header = fields
                continue
            rows.append(dict(zip(header, fields)))
    return rows


def to_int(text):
    try:
        return int(text)
    except (TypeError, ValueError):
        return 0


def num(n):
    """A number of the output: empty for 0 (unknown), to keep the file small."""
    return str(n) if n else ""


def main(shared, out_dir):
    titles = []
    index = Index()
    joined = {"vega": 0, "netflix": 0}

    # Wikipedia's American films: the base, with casts in billing order.
    for w in read_jsonl(f"{shared}/wikipedia-movies.jsonl"):
        name = latin1(w["title"] or "")
        if not name or not w.get("year"):
            continue
        same = [t for t in index.by_key.get(title_key(name), []) if t.year == w["year"]]
        t = None
        for s in same:
            if s.page is None or w["wikipedia"] is None or s.page == w["wikipedia"]:
                t = s
        if t is None:
            t = Title("M", name, w["year"])
            t.page = w["wikipedia"]
            titles.append(t)
            index.add(t)
        t.has_wiki = True
        t.add_countries(["usa"])
        t.add_cast(clean_cast(w["cast"]))
        t.wiki_directors = getattr(t, "wiki_directors", []) + clean_people(
            d for d in (clean_wiki_director(d, name) for d in w["directors"]) if d)
        for g in w["genres"]:
            if g == "Silent":
                t.silent = True
            t.add_genres(WIKI_GENRES.get(g, []))

    # The vega list: ratings, votes, MPAA, running times, directors.
    matched = set()
    for v in read_vega(f"{out_dir}/movies.tsv"):
        name = latin1(v["title"])
        year = to_int(v["year"])
        if not name:
            continue
        t = index.find(name, year, taken=matched) or index.find_by_main_title(name, year, matched)
        joined["vega"] += t is not None
        if t is None:
            t = Title("M", name, year)
            titles.append(t)
            index.add(t)
        matched.add(id(t))
        if v["mpaa"] in MPAA:
            t.mpaa = v["mpaa"]
        t.minutes = t.minutes or to_int(v["minutes"])
        t.rating = to_int(v["rating"])
        t.votes = to_int(v["votes"])
        t.distributor = latin1(v["distributor"]) or ""
        t.add_genres(VEGA_GENRES.get(v["genre"], []) + VEGA_KINDS.get(v["creative"], []))
        t.add_directors(clean_people([v["director"]]) if v["director"] else [])

    # Netflix's films and series.
    matched = set()
    for n in read_jsonl(f"{shared}/netflix-titles.jsonl"):
        name = latin1(n["title"] or "")
        year = n.get("year") or 0
        if not name:
            continue
        kind = "S" if n["type"] == "TV Show" else "M"
        t = index.find(name, year, kind, taken=matched)
        joined["netflix"] += t is not None
        if t is None:
            t = Title(kind, name, year)
            titles.append(t)
            index.add(t)
        matched.add(id(t))
        t.has_netflix = True
        duration = n.get("duration") or ""
        if kind == "S":
            t.series_id = int(n["id"].lstrip("s"))
            t.seasons = to_int(duration.split()[0]) if duration.endswith(("Season", "Seasons")) else 0
            # The list's year of a series is the year of its latest season.
            t.end_year = year
            t.year = year if t.seasons == 1 else 0
        elif duration.endswith(" min"):
            t.minutes = t.minutes or to_int(duration.split()[0])
        if not t.mpaa and n.get("rating") in MPAA:
            t.mpaa = n["rating"]
        t.add_countries(country_name(c) for c in n["countries"])
        t.add_cast(clean_cast(n["cast"]))
        t.add_directors(clean_people(n["directors"]))
        for g in n["genres"]:
            t.add_genres(NETFLIX_GENRES.get(g, []))

    # Directors: the vega and Netflix lists name them exactly; Wikipedia's are
    # read from a sentence and serve only where no other list names one.
    for t in titles:
        if not t.directors:
            t.add_directors(getattr(t, "wiki_directors", []))

    persons = sorted({n for t in titles for n in t.directors} | {n for t in titles for n, _ in t.cast},
                     key=lambda s: (s.lower(), s))
    number = {n: i + 1 for i, n in enumerate(persons)}
    titles.sort(key=lambda t: (title_key(t.title), t.title, t.year, t.kind, t.series_id))

    with open(f"{out_dir}/persons.txt", "w", encoding="utf-8", newline="\n") as f:
        f.write("# Persons of the sample: one name a line, numbered from 1 (tools/derive_sample.py)\n")
        for n in persons:
            f.write(n + "\n")
    columns = ["kind", "title", "year", "end_year", "seasons", "series_id", "mpaa", "minutes", "rating", "votes",
               "silent", "genres", "countries", "directors", "cast", "distributor"]
    with open(f"{out_dir}/titles.tsv", "w", encoding="utf-8", newline="\n") as f:
        f.write("# Films and series of the sample (tools/derive_sample.py); persons by their number in persons.txt\n")
        f.write("\t".join(columns) + "\n")
        for t in titles:
            genres = sorted(t.genres, key=GENRES.index)
            row = [t.kind, t.title, num(t.year), num(t.end_year), num(t.seasons), num(t.series_id), t.mpaa,
                   num(t.minutes), num(t.rating), num(t.votes), "1" if t.silent else "", ";".join(genres),
                   ";".join(t.countries), ";".join(str(number[d]) for d in t.directors),
                   ";".join(f"{number[n]}{d}" for n, d in t.cast), t.distributor]
            f.write("\t".join(row) + "\n")
    films = sum(1 for t in titles if t.kind == "M")
    print(f"{films} films, {len(titles) - films} series, {len(persons)} persons, "
          f"{sum(len(t.cast) + len(t.directors) for t in titles)} credits; joined: {joined['vega']} films of "
          f"the vega list, {joined['netflix']} films of the Netflix list to films before them")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: derive_sample.py <folder of the jsonl lists> <data folder>")
    main(sys.argv[1], sys.argv[2])
