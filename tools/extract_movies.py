#!/usr/bin/env python3
"""Derives the sample movie list (data/movies.tsv) from the movies.json of the
npm package vega-datasets: a public list of 3,201 films with release dates,
genres, MPAA ratings, running times, directors and IMDb ratings and votes.

    cd /tmp && npm pack vega-datasets && tar xzf vega-datasets-*.tgz
    python3 tools/extract_movies.py /tmp/package/data/movies.json data/movies.tsv

The cleaning: titles stored as numbers become texts and a missing title drops
the row; accents that were garbled on the way (Latin-1 bytes read as Mac Roman,
"AstÈrix" for "Astérix") are mended, and what is left outside ISO 8859-1 is
spelled in ASCII; release years in the future of the list (a two-digit year
read in the wrong century, "2025" for the 1925 "Ben-Hur") move back 100 years;
the same title in the same year is kept once. The output is UTF-8, one film a
line, tab-separated, sorted by title and year so that it diffs well.
"""
import json
import sys

MONTHS = {m: i for i, m in enumerate(
    ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"])}
LAST_YEAR = 2011          # the list was made in 2011; later years are misread
ASCII_FOR = {"\u2026": "...", "\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"',
             "\u2013": "-", "\u2014": "-", "\u0152": "OE", "\u0153": "oe"}
COLUMNS = ["title", "year", "month", "day", "mpaa", "minutes", "genre", "director",
           "distributor", "rating", "votes", "source", "creative"]


def mend_text(text):
    if text is None:
        return ""
    text = str(text)
    if all(ord(c) < 128 for c in text):
        return " ".join(text.split())
    out = []
    for ch in text:
        if ord(ch) >= 128:
            try:
                ch = ch.encode("mac_roman").decode("cp1252")
            except (UnicodeEncodeError, UnicodeDecodeError):
                pass
        ch = ASCII_FOR.get(ch, ch)
        try:
            ch.encode("latin-1")
        except UnicodeEncodeError:
            ch = "?"
        out.append(ch)
    return " ".join("".join(out).split())


def field(value):
    if value is None:
        return ""
    if isinstance(value, float):
        return str(int(round(value * 10)))
    return mend_text(value).replace("\t", " ")


def main(source, target):
    with open(source, encoding="utf-8") as f:
        films = json.load(f)
    kept = {}
    for film in films:
        title = film.get("Title")
        if title is None:
            continue
        title = mend_text(title)
        if not title:
            continue
        year = month = day = 0
        date = film.get("Release Date")
        if date:
            parts = date.split()
            if len(parts) == 3 and parts[0] in MONTHS:
                month, day, year = MONTHS[parts[0]] + 1, int(parts[1]), int(parts[2])
                if year > LAST_YEAR:
                    year -= 100
        rating = film.get("IMDB Rating")
        row = {
            "title": title, "year": str(year), "month": str(month), "day": str(day),
            "mpaa": field(film.get("MPAA Rating")),
            "minutes": field(film.get("Running Time min")),
            "genre": field(film.get("Major Genre")),
            "director": field(film.get("Director")),
            "distributor": field(film.get("Distributor")),
            "rating": "" if rating is None else str(int(round(float(rating) * 10))),
            "votes": field(film.get("IMDB Votes")),
            "source": field(film.get("Source")),
            "creative": field(film.get("Creative Type")),
        }
        key = (title.lower(), year)
        filled = sum(1 for v in row.values() if v)
        if key not in kept or filled > kept[key][0]:
            kept[key] = (filled, row)
    rows = sorted((r for _, r in kept.values()), key=lambda r: (r["title"].lower(), int(r["year"])))
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write("# Derived from vega-datasets movies.json by tools/extract_movies.py\n")
        f.write("\t".join(COLUMNS) + "\n")
        for r in rows:
            f.write("\t".join(r[c] for c in COLUMNS) + "\n")
    print(f"{len(rows)} films written to {target}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: extract_movies.py movies.json movies.tsv")
    main(sys.argv[1], sys.argv[2])
