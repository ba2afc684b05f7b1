#!/usr/bin/env python3
"""Checks that the aliases of the company master find the companies they are meant for.

Usage:
    python3 tools/check_aliases.py data/companies.json [--review]

The name matching of the program is repeated here over the file's records:
NFKC, white space removed, lower-cased; a leading and a trailing 株式会社
dropped, ホールディングス written as hd and グループ as g; an exact match
beats a prefix match beats a containment match, within a tier the longer
normalised label wins and on equal scores the earlier label wins.

Checks, all of which must pass:
  * every alias resolves to the record that carries it;
  * every company name resolves to the same record with and without the
    aliases, so no alias takes a name away from its company;
  * a word of a listed name (tokyo of ＴＯＫＹＯ ＢＡＳＥ) that resolves
    elsewhere once the aliases are added is either exactly an alias of the
    new company or pinned in EXPECTED after a look at it, so a long English
    name cannot take a common word by its length alone;
  * every entry of EXPECTED (what people type -> the code they mean).

With --review the script also lists the name prefixes (what a user types
before finishing a company name) whose result the aliases change, for a
person to look over.
"""

import json
import re
import sys
import unicodedata

# The characters the program treats as white space.
WHITESPACE = frozenset(
    [chr(c) for c in range(0x09, 0x0E)]
    + [chr(c) for c in range(0x1C, 0x20)]
    + ["\u0020", "\u0085", "\u00a0", "\u1680"]
    + [chr(c) for c in range(0x2000, 0x200B)]
    + ["\u2028", "\u2029", "\u202f", "\u205f", "\u3000"]
)

KABUSHIKI_GAISHA = "株式会社"

EXACT = 100000
PREFIX = 10000
CONTAINS = 1000

# What people type, and the code of the company they mean. Short names,
# English names, half-width and full-width input, and the ambiguous
# beginnings that must land on the company most people have in mind.
EXPECTED = {
    "トヨタ": "7203",
    "ﾄﾖﾀ": "7203",
    "toyota": "7203",
    "ＴＯＹＯＴＡ": "7203",
    "トヨタ紡織": "3116",
    "三菱UFJ": "8306",
    "三菱ＵＦＪ": "8306",
    "MUFG": "8306",
    "ソニー": "6758",
    "ｿﾆｰ": "6758",
    "SONY": "6758",
    "ソニーG": "6758",
    "ソフトバンク": "9434",
    "ソフトバンクG": "9984",
    "ソフトバンクグループ": "9984",
    "SoftBank": "9434",
    "softbank group": "9984",
    "任天堂": "7974",
    "nintendo": "7974",
    "日立": "6501",
    "hitachi": "6501",
    "日立建機": "6305",
    "ホンダ": "7267",
    "日産": "7201",
    "日産化学": "4021",
    "野村": "8604",
    "野村不動産": "3231",
    "伊藤忠": "8001",
    "大和ハウス": "1925",
    "中外": "4519",
    "ユニクロ": "9983",
    "みずほ": "8411",
    "三井住友": "8316",
    "三井住友トラスト": "8309",
    "NTT": "9432",
    "NTTデータ": "9613",
    "JT": "2914",
    "NEC": "6701",
    "ANA": "9202",
    "JAL": "9201",
    "キヤノン": "7751",
    "キャノン": "7751",
    "富士フイルム": "4901",
    "富士フィルム": "4901",
    "ユニチャーム": "8113",
    "日本郵政": "6178",
    "日本郵船": "9101",
    "楽天": "4755",
    "楽天銀行": "5838",
    "アサヒ": "2502",
    "キリン": "2503",
    "JR": "9020",
    "gas": "9531",
    # Words of listed names that an English name now answers, looked over
    # and accepted: TOKYO of ＴＯＫＹＯ ＢＡＳＥ, DAIWA of ＤＡＩＷＡ ＣＹＣＬＥ,
    # ELECTRIC of ＫＯＫＵＳＡＩ ＥＬＥＣＴＲＩＣ and GROUP of several names.
    "tokyo": "8035",
    "daiwa": "1925",
    "electric": "6503",
    "group": "8316",
}


def normalize(value):
    """NFKC, every white space character removed, then lower-cased."""
    text = unicodedata.normalize("NFKC", value or "")
    text = "".join(ch for ch in text if ch not in WHITESPACE)
    return text.lower()


def simplify(value):
    """normalize(), without one leading and one trailing 株式会社, with hd and g."""
    s = normalize(value)
    if s.startswith(KABUSHIKI_GAISHA):
        s = s[len(KABUSHIKI_GAISHA):]
    if s.endswith(KABUSHIKI_GAISHA):
        s = s[: -len(KABUSHIKI_GAISHA)]
    return s.replace("ホールディングス", "hd").replace("グループ", "g")


# The words of listed names: split at white space and punctuation.
WORD_BREAK = re.compile(r"[\s\W_]+")


def name_words(records):
    words = set()
    for record in records:
        text = unicodedata.normalize("NFKC", record.get("name") or "").lower()
        words.update(w for w in WORD_BREAK.split(text) if len(w) >= 3)
    return words


def is_digit(ch):
    """Numeric_Type Decimal or Digit."""
    return unicodedata.digit(ch, None) is not None


def is_letter(ch):
    return unicodedata.category(ch) in ("Lu", "Ll", "Lt", "Lm", "Lo")


def trim(text):
    start, end = 0, len(text)
    while start < end and text[start] in WHITESPACE:
        start += 1
    while end > start and text[end - 1] in WHITESPACE:
        end -= 1
    return text[start:end]


EXPECTED_NORMALIZED = frozenset(normalize(query) for query in EXPECTED)


class Matcher:
    """The master's records with their labels prepared for matching."""

    def __init__(self, records, with_aliases=True):
        self.records = records
        self.by_code = {}
        self.labels = []  # (normalised, simplified, row)
        for row, record in enumerate(records):
            self.by_code[str(record.get("code", "")).upper()] = row
            texts = [record.get("name")]
            if with_aliases:
                texts += record.get("aliases") or []
            for text in texts:
                if not text:
                    continue
                n = normalize(text)
                if n:
                    self.labels.append((n, simplify(text), row))

    def resolve(self, raw):
        """The row the program would choose for raw, or None when it finds none."""
        value = trim(unicodedata.normalize("NFKC", raw or ""))
        if not value:
            return None
        upper = value.upper()
        if (
            len(upper) == 4
            and upper[0] != "0"
            and all(is_digit(ch) for ch in upper[:3])
            and (is_digit(upper[3]) or is_letter(upper[3]))
        ):
            return self.by_code.get(upper)
        q = normalize(value)
        sq = simplify(value)
        best, best_row = -1, None
        for n, s, row in self.labels:
            if q == n or sq == s:
                score = EXACT + len(n)
            elif n.startswith(q) or (sq and s.startswith(sq)):
                score = PREFIX + len(n)
            elif q in n or (sq and sq in s):
                score = CONTAINS + len(n)
            else:
                continue
            if score > best:
                best, best_row = score, row
        return best_row

    def code_of(self, raw):
        row = self.resolve(raw)
        return None if row is None else str(self.records[row]["code"])


def check(records, review=False, out=sys.stdout):
    """Runs every check over the records; returns the list of failures."""
    full = Matcher(records)
    bare = Matcher(records, with_aliases=False)
    failures = []

    for record in records:
        for alias in record.get("aliases") or []:
            found = full.code_of(alias)
            if found != record["code"]:
                failures.append(
                    f"alias {alias!r} of {record['code']} {record['name']} finds {found}"
                )

    # Only a name that an alias matches in some tier can change its result.
    alias_forms = "\0".join(
        form
        for record in records
        for alias in record.get("aliases") or []
        for form in (normalize(alias), simplify(alias))
    )
    for record in records:
        q, sq = normalize(record["name"]), simplify(record["name"])
        if q not in alias_forms and not (sq and sq in alias_forms):
            continue
        before, after = bare.code_of(record["name"]), full.code_of(record["name"])
        if before != after:
            failures.append(
                f"name {record['name']!r} found {before} without aliases, {after} with them"
            )

    # A word of a listed name (TOKYO of ＴＯＫＹＯ ＢＡＳＥ, electric of
    # ＫＯＫＵＳＡＩ ＥＬＥＣＴＲＩＣ) that an alias now answers instead must be
    # answered by an alias that is exactly that word, or be pinned in EXPECTED.
    exact_forms = {}
    for row, record in enumerate(records):
        for alias in record.get("aliases") or []:
            for form in (normalize(alias), simplify(alias)):
                exact_forms.setdefault(form, set()).add(row)
    for word in sorted(name_words(records)):
        if word in EXPECTED_NORMALIZED:
            continue
        if word not in alias_forms and simplify(word) not in alias_forms:
            continue
        before, after = bare.resolve(word), full.resolve(word)
        if before == after:
            continue
        if after in exact_forms.get(word, ()) or after in exact_forms.get(simplify(word), ()):
            continue
        failures.append(
            f"word {word!r} found {records[before]['code'] if before is not None else None}"
            f" without aliases, {records[after]['code']} with them; pin it in EXPECTED"
        )

    for query, code in EXPECTED.items():
        found = full.code_of(query)
        if found != code:
            failures.append(f"{query!r} should find {code}, finds {found}")

    if review:
        name_of = {str(r["code"]): r["name"] for r in records}
        prefixes = set()
        for record in records:
            for form in (normalize(record["name"]), simplify(record["name"])):
                for end in range(2, len(form) + 1):
                    prefixes.add(form[:end])
        touched = sorted(q for q in prefixes if q in alias_forms)
        for query in touched:
            before, after = bare.code_of(query), full.code_of(query)
            if before != after:
                print(
                    f"{query}\t{before} {name_of.get(before)} -> {after} {name_of.get(after)}",
                    file=out,
                )
    return failures


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    with open(args[0], encoding="utf-8") as f:
        records = json.load(f)
    failures = check(records, review="--review" in argv)
    for failure in failures:
        print(failure, file=sys.stderr)
    alias_count = sum(len(r.get("aliases") or []) for r in records)
    print(f"{len(records)} records, {alias_count} aliases, {len(failures)} failures", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
