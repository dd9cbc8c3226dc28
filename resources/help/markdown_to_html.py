#!/usr/bin/env python3
"""Turns the help's markdown into one HTML page (Debian's python3-markdown)."""
import html
import sys

import markdown

source, target = sys.argv[1], sys.argv[2]
with open(source, encoding="utf-8") as f:
    body = markdown.markdown(f.read(), extensions=["tables", "fenced_code", "toc", "sane_lists"])
page = f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="light dark">
<title>{html.escape("Tarvik Help")}</title>
<style>
body {{ max-width: 60em; margin: 1em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.45; }}
table {{ border-collapse: collapse; }}
th, td {{ border: 1px solid #8888; padding: 0.2em 0.5em; vertical-align: top; }}
pre, code {{ font-family: monospace; }}
pre {{ overflow-x: auto; padding: 0.5em; border: 1px solid #8888; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""
with open(target, "w", encoding="utf-8") as f:
    f.write(page)
