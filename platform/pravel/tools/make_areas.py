#!/usr/bin/env python3
"""Writes the four area files of the program folder ("province.dat",
"city.dat", "area.dat", "College.dat", GBK text) from the project's area
list (areas.txt) and college list (colleges.txt).

Usage: make_areas.py DATA_FOLDER OUTPUT_FOLDER

The files' format is the one Pravel's area store reads: a header line
"VESKAREA/1<TAB>kind", then one entry a line; cities name their province by
its number (from 0), districts their city by its number (from 1), colleges
their province by its number.
"""
import os
import sys


def read_areas(path):
    """[(province, [(city, [district, ...]), ...]), ...] in file order."""
    provinces = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            tag, _, rest = line.partition(" ")
            rest = rest.strip()
            if tag == "P" and rest:
                provinces.append((rest, []))
            elif tag == "C" and rest and provinces:
                provinces[-1][1].append((rest, []))
            elif tag == "D" and rest and provinces and provinces[-1][1]:
                provinces[-1][1][-1][1].extend(rest.split())
            else:
                sys.exit("%s:%d: not a P, C or D line in its place" % (path, number))
    return provinces


def read_colleges(path, province_numbers):
    colleges = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            province, _, name = line.partition(" ")
            if province not in province_numbers or not name.strip():
                sys.exit("%s:%d: unknown province or no name" % (path, number))
            colleges.append((province_numbers[province], name.strip()))
    return colleges


def write(path, kind, lines):
    text = "VESKAREA/1\t%s\r\n" % kind + "".join(line + "\r\n" for line in lines)
    data = text.encode("gbk")
    # Rewrite only when the content changed, so the build stays quiet.
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    provinces = read_areas(os.path.join(data, "areas.txt"))
    province_numbers = {name: i for i, (name, _) in enumerate(provinces)}
    province_lines, city_lines, district_lines = [], [], []
    city_number = 0
    for p, (province, cities) in enumerate(provinces):
        province_lines.append(province)
        for city, districts in cities:
            city_number += 1
            city_lines.append("%d\t%s" % (p, city))
            district_lines.extend("%d\t%s" % (city_number, d) for d in districts)
    colleges = read_colleges(os.path.join(data, "colleges.txt"), province_numbers)
    write(os.path.join(out, "province.dat"), "province", province_lines)
    write(os.path.join(out, "city.dat"), "city", city_lines)
    write(os.path.join(out, "area.dat"), "area", district_lines)
    write(os.path.join(out, "College.dat"), "college", ["%d\t%s" % c for c in colleges])


if __name__ == "__main__":
    main()
