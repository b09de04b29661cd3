#!/usr/bin/env python3
"""Copies the XML 1.0 documents of the conformance suite that the reader's
test reads, with their canonical outputs, and writes their manifest.

    tools/xmlconf_select.py SUITE_DIR OUT_DIR

SUITE_DIR is the suite as published (its xmlconf.xml catalogue); OUT_DIR
(vendra/tests/xmlconf) receives the documents under their own paths and
`manifest.tsv`: one line per document, TYPE, ID, URI, OUTPUT (or -),
SECTIONS, tab-separated. Chosen: RECOMMENDATION XML1.0 with any edition
note, EDITION absent or naming 5, ENTITIES none.
"""
import os
import re
import shutil
import sys
import xml.etree.ElementTree as ET


def collections(suite):
    """The catalogue file of each collection, in the catalogue's order."""
    with open(os.path.join(suite, "xmlconf.xml"), encoding="utf-8") as f:
        text = f.read()
    files = dict(re.findall(r'<!ENTITY\s+(\S+)\s+SYSTEM\s+"([^"]+)"', text))
    for body in re.findall(r"<TESTCASES[^>]*>(.*?)</TESTCASES>", text, re.S):
        for name in re.findall(r"&([^;]+);", body):
            yield files[name]


def parse_fragment(path):
    """A collection's catalogue, which may be several TEST elements without a root."""
    with open(path, "rb") as f:
        text = f.read()
    text = re.sub(rb"^\s*<\?xml[^>]*\?>", b"", text)
    return ET.fromstring(b"<TESTCASES>" + text + b"</TESTCASES>")


def chosen(test):
    recommendation = test.get("RECOMMENDATION", "XML1.0")
    edition = test.get("EDITION")
    return (re.fullmatch(r"XML1\.0(-errata\de)?", recommendation) is not None
            and (edition is None or "5" in edition.split())
            and test.get("ENTITIES", "none") == "none")


def tests(element, base):
    """Each TEST under element, with the base its URI is relative to."""
    base = os.path.normpath(os.path.join(base, element.get("{http://www.w3.org/XML/1998/namespace}base", "")))
    for child in element:
        if child.tag == "TEST":
            yield base, child
        elif child.tag == "TESTCASES":
            yield from tests(child, base)


def main(suite, out):
    rows = []
    for catalogue in collections(suite):
        root = parse_fragment(os.path.join(suite, catalogue))
        # Elements of an external entity take its place as their base (XML Base
        # 4.2), which also serves eduni/misc, whose TESTCASES names another.
        for test_base, test in tests(root, os.path.dirname(catalogue)):
            if not chosen(test):
                continue
            uri = os.path.normpath(os.path.join(test_base, test.get("URI")))
            output = test.get("OUTPUT")
            output = os.path.normpath(os.path.join(test_base, output)) if output else "-"
            sections = " ".join(test.get("SECTIONS", "").split())
            rows.append((test.get("TYPE"), test.get("ID"), uri, output, sections))
    os.makedirs(out, exist_ok=True)
    for _, _, uri, output, _ in rows:
        for path in (uri, output):
            if path != "-":
                os.makedirs(os.path.join(out, os.path.dirname(path)), exist_ok=True)
                shutil.copyfile(os.path.join(suite, path), os.path.join(out, path))
    with open(os.path.join(out, "manifest.tsv"), "w", encoding="utf-8", newline="\n") as f:
        for row in rows:
            f.write("\t".join(row) + "\n")
    print(f"{len(rows)} documents")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
