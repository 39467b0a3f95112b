#!/usr/bin/env python3
"""Checks the links between the pages of an exported HTML folder.

Every href of the form "file.html#id" (or "#id" within the page) must name a
page of the folder and an id that page holds. Links with a scheme
("http:", "hfquilo:" ...) are left alone. Prints each broken link and exits
with 1 when there is one; else prints how many links were checked.

    check-html-links.py FOLDER
"""

import html.parser
import os
import re
import sys


class PageReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = set()
        self.hrefs = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name == "id" and value:
                self.ids.add(value)
            elif name == "href" and tag == "a" and value is not None:
                self.hrefs.append(value)

    handle_startendtag = handle_starttag


def read_page(path):
    reader = PageReader()
    with open(path, encoding="utf-8") as page:
        reader.feed(page.read())
    reader.close()
    return reader


def main(folder):
    pages = {name: read_page(os.path.join(folder, name))
             for name in sorted(os.listdir(folder)) if name.endswith(".html")}
    broken = []
    checked = 0
    for name, page in pages.items():
        for href in page.hrefs:
            if re.match(r"^[A-Za-z][A-Za-z0-9+.-]*:", href) or "#" not in href:
                continue
            checked += 1
            target, _, anchor = href.partition("#")
            target = target or name
            if target not in pages:
                broken.append(f"{name}: {href}: no page {target}")
            elif anchor not in pages[target].ids:
                broken.append(f"{name}: {href}: no id {anchor} in {target}")
    for line in broken:
        print(line)
    if broken:
        return 1
    print(f"{checked} links checked")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
