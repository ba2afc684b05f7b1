#!/usr/bin/env python3
"""Builds the company master from the exchange's list of listed issues.

Usage:
    python3 tools/make_company_master.py /path/to/jpx-listed.csv data/companies.json

Every row of the list becomes one record, in list order:
    code     the securities code as listed
    name     the issue name as listed (full-width letters and digits kept)
    aliases  the short and English names people type, from ALIASES below
    market   the market segment or product kind (市場・商品区分)
    sector   the 33-sector industry name (33業種区分); left out for funds,
             which the list marks with "-"

The file is written as UTF-8 with Japanese as itself, one record per line.
Before writing, every alias is checked with tools/check_aliases.py: it must
find its own company, and no alias may take a company's name away from it.
"""

import csv
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_aliases  # noqa: E402

# Short names and English names by securities code. A short name that also
# begins other companies' names (トヨタ, 日産, 野村, ...) finds the company it
# is listed under because it matches exactly, and an exact match outranks
# every longer name that merely starts with it.
ALIASES = {
    # TOPIX Core30 and TOPIX Large70
    "1925": ["大和ハウス", "Daiwa House"],
    "1928": ["Sekisui House"],
    "2413": ["M3"],
    "2502": ["アサヒ", "アサヒビール", "Asahi", "Asahi Group"],
    "2503": ["キリン", "キリンビール", "Kirin", "Kirin Holdings"],
    "2802": ["Ajinomoto"],
    "2914": ["JT", "Japan Tobacco"],
    "3382": ["セブン&アイ", "セブンアンドアイ", "セブンイレブン", "セブン-イレブン", "Seven & i"],
    "3407": ["Asahi Kasei"],
    "4063": ["信越化学", "信越", "Shin-Etsu Chemical", "Shin-Etsu", "Shinetsu"],
    "4188": ["三菱ケミカル", "Mitsubishi Chemical"],
    "4452": ["Kao"],
    "4502": ["武田薬品", "武田", "タケダ", "Takeda"],
    "4503": ["アステラス", "Astellas"],
    "4507": ["塩野義", "シオノギ", "Shionogi"],
    "4519": ["中外", "Chugai"],
    "4523": ["Eisai"],
    "4543": ["Terumo"],
    "4568": ["Daiichi Sankyo"],
    "4578": ["大塚製薬", "Otsuka"],
    "4661": ["OLC", "Oriental Land"],
    "4689": ["LINE", "ヤフー", "Yahoo", "LINE Yahoo", "LY Corporation", "Zホールディングス"],
    "4901": ["富士フイルム", "富士フィルム", "Fujifilm"],
    "4911": ["Shiseido"],
    "5020": ["ENEOS", "エネオス"],
    "5108": ["ブリジストン", "Bridgestone"],
    "5401": ["新日鉄", "Nippon Steel"],
    "5802": ["住友電工", "Sumitomo Electric"],
    "6098": ["リクルート", "Recruit"],
    "6146": ["DISCO"],
    "6178": ["Japan Post"],
    "6273": ["SMC Corporation"],
    "6301": ["コマツ", "Komatsu"],
    "6326": ["Kubota"],
    "6367": ["ダイキン", "Daikin"],
    "6501": ["日立", "Hitachi"],
    "6503": ["Mitsubishi Electric"],
    "6594": ["日本電産", "Nidec"],
    "6645": ["Omron"],
    "6701": ["NEC"],
    "6702": ["Fujitsu"],
    "6723": ["ルネサス", "Renesas"],
    "6752": ["パナソニック", "Panasonic"],
    "6758": ["ソニー", "Sony", "Sony Group"],
    "6857": ["Advantest"],
    "6861": ["Keyence"],
    "6869": ["Sysmex"],
    "6902": ["Denso"],
    "6920": ["Lasertec"],
    "6954": ["Fanuc"],
    "6971": ["Kyocera"],
    "6981": ["村田", "ムラタ", "Murata"],
    "7011": ["三菱重工", "MHI", "Mitsubishi Heavy Industries"],
    "7201": ["日産", "Nissan"],
    "7203": ["トヨタ", "Toyota"],
    "7267": ["ホンダ", "Honda"],
    "7269": ["Suzuki"],
    "7270": ["スバル"],
    "7309": ["Shimano"],
    "7733": ["Olympus"],
    "7741": ["ホーヤ"],
    "7751": ["キャノン", "Canon"],
    "7832": ["バンダイナムコ", "バンナム", "バンダイ", "Bandai Namco"],
    "7974": ["Nintendo"],
    "8001": ["伊藤忠", "Itochu"],
    "8002": ["Marubeni"],
    "8031": ["Mitsui & Co"],
    "8035": ["東エレ", "TEL", "Tokyo Electron"],
    "8053": ["住商", "Sumitomo Corporation"],
    "8058": ["Mitsubishi Corporation"],
    "8113": ["ユニチャーム", "Unicharm"],
    "8267": ["Aeon"],
    "8306": ["三菱UFJ", "三菱UFJ銀行", "三菱UFJフィナンシャルグループ", "MUFG", "Mitsubishi UFJ", "Mitsubishi UFJ Financial Group"],
    "8308": ["りそな", "Resona"],
    "8309": ["三井住友トラスト", "三井住友信託", "Sumitomo Mitsui Trust"],
    "8316": ["三井住友", "三井住友FG", "三井住友銀行", "SMFG", "SMBC", "Sumitomo Mitsui",
             "Sumitomo Mitsui Financial Group"],
    "8411": ["みずほ", "みずほFG", "みずほ銀行", "Mizuho", "Mizuho Financial Group"],
    "8591": ["ORIX"],
    "8604": ["野村", "野村證券", "野村証券", "Nomura"],
    "8630": ["SOMPO", "損保ジャパン"],
    "8697": ["JPX", "日本取引所", "Japan Exchange Group"],
    "8725": ["MS&AD", "三井住友海上"],
    "8750": ["第一生命", "Dai-ichi Life"],
    "8766": ["東京海上", "東京海上日動", "Tokio Marine"],
    "8801": ["Mitsui Fudosan"],
    "8802": ["Mitsubishi Estate"],
    "8830": ["Sumitomo Realty"],
    "9020": ["JR東日本", "JR East"],
    "9021": ["JR西日本", "JR West"],
    "9022": ["JR東海", "Central Japan Railway"],
    "9101": ["NYK"],
    "9202": ["ANA", "全日空"],
    "9432": ["NTT"],
    "9433": ["au"],
    "9434": ["SoftBank", "SoftBank Corp"],
    "9735": ["Secom"],
    "9843": ["ニトリ", "Nitori"],
    "9983": ["ユニクロ", "UNIQLO", "ファストリ", "Fast Retailing"],
    "9984": ["SBG", "SoftBank Group"],
    # Other companies that people look up by a short or English name
    "2267": ["ヤクルト", "Yakult"],
    "2269": ["明治", "Meiji"],
    "2587": ["サントリー", "Suntory"],
    "2651": ["Lawson"],
    "2702": ["マクドナルド", "McDonald's"],
    "2897": ["日清", "日清食品", "Nissin"],
    "3099": ["三越伊勢丹", "三越", "伊勢丹"],
    "3231": ["野村不動産"],
    "3563": ["スシロー"],
    "4324": ["電通", "Dentsu"],
    "4385": ["Mercari"],
    "4751": ["サイバー", "CyberAgent"],
    "4755": ["楽天", "Rakuten"],
    "6460": ["セガサミー", "セガ"],
    "6753": ["Sharp"],
    "7202": ["いすゞ", "Isuzu"],
    "7211": ["三菱自動車", "三菱自", "Mitsubishi Motors"],
    "7261": ["Mazda"],
    "7453": ["無印良品", "MUJI"],
    "7532": ["ドン・キホーテ", "ドンキホーテ", "ドンキ", "PPIH"],
    "7550": ["ゼンショー", "すき家"],
    "7951": ["Yamaha"],
    "9005": ["Tokyu"],
    "9064": ["ヤマト運輸", "Yamato"],
    "9142": ["JR九州", "Kyushu Railway"],
    "9201": ["JAL", "日航", "Japan Airlines"],
    "9501": ["東京電力", "東電", "TEPCO"],
    "9503": ["関電", "Kansai Electric"],
    "9531": ["東京ガス", "東ガス", "Tokyo Gas"],
    "9532": ["大阪ガス", "大ガス", "Osaka Gas"],
    "9613": ["NTT Data"],
    "9684": ["スクウェアエニックス", "スクエニ", "Square Enix"],
    "9697": ["Capcom"],
    "9766": ["コナミ", "Konami"],
}

CODE = "コード"
NAME = "銘柄名"
MARKET = "市場・商品区分"
SECTOR = "33業種区分"
SIZE = "規模区分"

# The largest companies, which should all have aliases.
LARGEST = ("TOPIX Core30", "TOPIX Large70")


def read_listing(path):
    """The rows of the exchange's list, in list order."""
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.DictReader(f))
    if not rows:
        raise SystemExit(f"{path}: no rows")
    missing = {CODE, NAME, MARKET, SECTOR} - set(rows[0])
    if missing:
        raise SystemExit(f"{path}: missing columns {', '.join(sorted(missing))}")
    return rows


def build_records(rows):
    """One record per listed issue, with the aliases of ALIASES attached."""
    records = []
    for row in rows:
        code = row[CODE].strip()
        name = row[NAME].strip()
        if not code or not name:
            raise SystemExit(f"row without code or name: {row}")
        record = {"code": code, "name": name, "aliases": list(ALIASES.get(code, []))}
        record["market"] = row[MARKET].strip()
        sector = row[SECTOR].strip()
        if sector and sector != "-":
            record["sector"] = sector
        records.append(record)

    codes = [r["code"] for r in records]
    if len(set(codes)) != len(codes):
        raise SystemExit("the list holds a code twice")
    unknown = sorted(set(ALIASES) - set(codes))
    if unknown:
        raise SystemExit(f"aliases for codes that are not listed: {', '.join(unknown)}")
    for row in rows:
        if row.get(SIZE, "").strip() in LARGEST and not ALIASES.get(row[CODE].strip()):
            print(f"note: {row[CODE]} {row[NAME]} ({row[SIZE]}) has no aliases", file=sys.stderr)
    for record in records:
        name_form = check_aliases.simplify(record["name"])
        seen = set()
        for alias in record["aliases"]:
            form = check_aliases.simplify(alias)
            if form == name_form or form in seen:
                raise SystemExit(f"alias {alias!r} of {record['code']} repeats a label")
            seen.add(form)
    return records


def dump(records):
    """The JSON text: an array with one compact record per line."""
    lines = [json.dumps(r, ensure_ascii=False, separators=(",", ":")) for r in records]
    return "[\n" + ",\n".join(lines) + "\n]\n"


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    records = build_records(read_listing(argv[1]))
    failures = check_aliases.check(records)
    if failures:
        for failure in failures:
            print(failure, file=sys.stderr)
        return 1
    with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(dump(records))
    alias_count = sum(len(r["aliases"]) for r in records)
    print(f"{argv[2]}: {len(records)} records, {alias_count} aliases", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
