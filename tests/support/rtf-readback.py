#!/usr/bin/env python3
"""Reads RTF files back with LibreOffice and prints what it made of them, as JSON.

Usage: rtf-readback.py WORKDIR FILE.rtf [FILE.rtf ...]

All files go through one headless soffice call (each call costs about a second), with a
profile of its own under WORKDIR, since two soffice processes sharing a profile fail. The
flat XML (.fodt) it writes is parsed with the standard library; the output maps each input
file name to its paragraphs, and each paragraph to its runs:

  {"a.rtf": [[{"text": "...", "bold": true, "color": "#008080",
               "font": "Verdana", "size": "10pt"}, ...], ...]}

Runs are the text between changes of those four properties, resolved through the span's,
the paragraph's and the default style. Beside the files, the key "properties" maps each file
name to the document properties LibreOffice read (the <office:meta> elements, such as
"creation-date" and "title"). Exits non-zero with a message on stderr when
LibreOffice is missing or a file could not be converted.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "meta": "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
    "dc": "http://purl.org/dc/elements/1.1/",
}
PROPS = ("bold", "color", "font", "size")


def q(prefixed):
    prefix, local = prefixed.split(":")
    return "{%s}%s" % (NS[prefix], local)


def fail(message):
    print("rtf-readback: " + message, file=sys.stderr)
    sys.exit(1)


def convert(workdir, files):
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        fail("LibreOffice (soffice) is not installed; install libreoffice-writer-nogui")
    profile = os.path.join(os.path.abspath(workdir), "lo-profile")
    outdir = os.path.join(workdir, "fodt")
    os.makedirs(outdir, exist_ok=True)
    cmd = [soffice, "--headless", "--norestore",
           "-env:UserInstallation=file://" + profile,
           "--convert-to", "fodt", "--outdir", outdir] + files
    try:
        done = subprocess.run(cmd, capture_output=True, text=True, timeout=180)
    except subprocess.TimeoutExpired:
        fail("soffice did not finish within 180 s")
    # soffice exits 0 even when it cannot load a file: the output files are the only proof.
    results = {}
    for f in files:
        out = os.path.join(outdir, os.path.splitext(os.path.basename(f))[0] + ".fodt")
        if not os.path.isfile(out):
            fail("no output for %s (exit %d)\n%s%s"
                 % (f, done.returncode, done.stdout, done.stderr))
        results[os.path.basename(f)] = out
    return results


class Styles:
    def __init__(self, root):
        self.faces = {}
        for face in root.iter(q("style:font-face")):
            family = face.get(q("svg:font-family"), face.get(q("style:name")))
            self.faces[face.get(q("style:name"))] = family.strip("'\"")
        self.styles = {}
        self.defaults = {}
        for container in ("office:styles", "office:automatic-styles"):
            for node in root.iter(q(container)):
                for style in node.findall(q("style:style")):
                    key = (style.get(q("style:family")), style.get(q("style:name")))
                    self.styles[key] = (style.get(q("style:parent-style-name")),
                                        self.props(style))
                for style in node.findall(q("style:default-style")):
                    self.defaults[style.get(q("style:family"))] = self.props(style)

    def props(self, style):
        found = {}
        tp = style.find(q("style:text-properties"))
        if tp is None:
            return found
        weight = tp.get(q("fo:font-weight"))
        if weight is not None:
            found["bold"] = weight == "bold" or (weight.isdigit() and int(weight) >= 600)
        if tp.get(q("fo:color")) is not None:
            found["color"] = tp.get(q("fo:color")).lower()
        name = tp.get(q("style:font-name"))
        if name is not None:
            found["font"] = self.faces.get(name, name)
        elif tp.get(q("fo:font-family")) is not None:
            found["font"] = tp.get(q("fo:font-family")).strip("'\"")
        if tp.get(q("fo:font-size")) is not None:
            found["size"] = tp.get(q("fo:font-size"))
        return found

    def chain(self, family, name):
        """Properties of a style and its ancestors, nearest first."""
        seen = set()
        while name and (family, name) not in seen:
            seen.add((family, name))
            parent, props = self.styles.get((family, name), (None, {}))
            yield props
            name = parent

    def resolve(self, span_styles, para_style):
        result = {}
        layers = [p for s in reversed(span_styles) for p in self.chain("text", s)]
        layers += list(self.chain("paragraph", para_style))
        layers.append(self.defaults.get("paragraph", {}))
        for prop in PROPS:
            for layer in layers:
                if prop in layer:
                    result[prop] = layer[prop]
                    break
            else:
                result[prop] = None
        result["bold"] = bool(result["bold"])
        return result


def paragraph_runs(styles, para):
    runs = []

    def add(text, span_styles):
        if not text:
            return
        fmt = styles.resolve(span_styles, para.get(q("text:style-name")))
        if runs and all(runs[-1][p] == fmt[p] for p in PROPS):
            runs[-1]["text"] += text
        else:
            runs.append(dict(fmt, text=text))

    def walk(node, span_styles):
        add(node.text, span_styles)
        for child in node:
            if child.tag == q("text:span"):
                walk(child, span_styles + [child.get(q("text:style-name"))])
            elif child.tag == q("text:s"):
                add(" " * int(child.get(q("text:c"), "1")), span_styles)
            elif child.tag == q("text:tab"):
                add("\t", span_styles)
            elif child.tag == q("text:line-break"):
                add("\u2028", span_styles)
            elif child.tag == q("text:a"):
                walk(child, span_styles)
            add(child.tail, span_styles)

    walk(para, [])
    for run in runs:
        # LibreOffice's RTF import puts a U+2006 (six-per-em space) before each space of a
        # run of spaces; it is the reader's addition, never part of what we wrote.
        run["text"] = re.sub("\u2006(?= )", "", run["text"])
    return runs


def read_back(fodt):
    root = ET.parse(fodt).getroot()
    styles = Styles(root)
    body = root.find(q("office:body")).find(q("office:text"))
    return [paragraph_runs(styles, p) for p in body.iter()
            if p.tag in (q("text:p"), q("text:h"))]


def properties(fodt):
    """The document's properties by their local names: {"creation-date": "...", ...}."""
    meta = ET.parse(fodt).getroot().find(q("office:meta"))
    found = {}
    for element in (meta if meta is not None else []):
        if element.text is not None:
            found[element.tag.split("}")[-1]] = element.text
    return found


def main():
    if len(sys.argv) < 3:
        fail(__doc__.strip().splitlines()[2])
    workdir, files = sys.argv[1], sys.argv[2:]
    converted = convert(workdir, files)
    answer = {name: read_back(path) for name, path in converted.items()}
    answer["properties"] = {name: properties(path) for name, path in converted.items()}
    print(json.dumps(answer, ensure_ascii=True))


if __name__ == "__main__":
    main()
