#!/usr/bin/env python3
"""Writes the emoji table (assets/emoji/emoji.tsv) from the Unicode emoji test file and the CLDR annotations.

Columns: emoji, picker group, emoji version, name, keywords, skin-tone variants, shortcodes. Groups are
numbered in the order of the test file's "# group:" lines (0 smileys ... 2 components ... 9 flags), which is
the picker's numbering. Keywords come from the CLDR English annotations; shortcodes are made from the CLDR
short name and the test file's name, since CLDR has no shortcodes of its own.
"""

import argparse
import re
import sys
import unicodedata
import xml.etree.ElementTree as ElementTree

TONES = [chr(c) for c in range(0x1F3FB, 0x1F400)]
LINE = re.compile(r"^([0-9A-F ]+?)\s*;\s*([a-z-]+)\s*#\s*\S+\s+E(\d+\.\d+)\s+(.*)$")


def bare(text):
    """The key variants share: no presentation selector, no skin tone."""
    return "".join(c for c in text if c != "\ufe0f" and c not in TONES)


def annotations(paths):
    keywords, short = {}, {}
    for path in paths:
        for node in ElementTree.parse(path).getroot().iter("annotation"):
            key = node.get("cp", "").replace("\ufe0f", "")
            if node.get("type") == "tts":
                short.setdefault(key, node.text or "")
            else:
                keywords.setdefault(key, [w.strip() for w in (node.text or "").split("|") if w.strip()])
    return keywords, short


def code(name):
    folded = unicodedata.normalize("NFKD", name.lower())
    folded = "".join(c for c in folded if not unicodedata.combining(c))
    return re.sub(r"[^a-z0-9+-]+", "_", folded).strip("_")


def clean(words):
    # Columns are split at single spaces and tabs part columns: neither may stand inside a word.
    return [w.replace("\t", " ").strip().replace(" ", "_") for w in words if w.strip()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--test-file", required=True)
    parser.add_argument("--annotations", nargs="+", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    keywords, short = annotations(args.annotations)
    entries, by_bare = [], {}
    group = -1
    with open(args.test_file, encoding="utf-8") as test_file:
        for line in test_file:
            if line.startswith("# group:"):
                group += 1
                continue
            match = LINE.match(line.strip())
            if not match or match.group(2) not in ("fully-qualified", "component"):
                continue
            emoji = "".join(chr(int(cp, 16)) for cp in match.group(1).split())
            base = bare(emoji)
            if any(t in emoji for t in TONES) and base in by_bare and emoji not in TONES:
                by_bare[base]["tones"].append(emoji)
                continue
            key = emoji.replace("\ufe0f", "")
            name = match.group(4)
            codes = []
            for candidate in (code(short.get(key, "")), code(name)):
                if candidate and candidate not in codes:
                    codes.append(candidate)
            entry = {"emoji": emoji, "group": max(group, 0), "version": match.group(3), "name": name,
                     "keywords": clean(keywords.get(key, [])), "tones": [], "shortcodes": codes}
            entries.append(entry)
            by_bare.setdefault(base, entry)

    if not entries:
        sys.exit("make_emoji_table: no emoji read from " + args.test_file)
    with open(args.out, "w", encoding="utf-8", newline="\n") as out:
        for e in entries:
            out.write("\t".join([e["emoji"], str(e["group"]), e["version"], e["name"], " ".join(e["keywords"]),
                                 " ".join(e["tones"]), " ".join(e["shortcodes"])]) + "\n")


if __name__ == "__main__":
    main()
