#!/usr/bin/env bash
# The man page formats without a single groff warning (tables through tbl, as man does it).
set -euo pipefail
page="${1:?usage: man_page_test.sh docs/orvex.1}"
warnings="$(groff -t -man -ww -z "$page" 2>&1)"
if [ -n "$warnings" ]; then
  echo "groff warns about $page:" >&2
  echo "$warnings" >&2
  exit 1
fi
# Every section a reader looks for is there.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  grep -q "^\.SH \"\?$section\"\?\$" "$page" || { echo "$page has no $section section" >&2; exit 1; }
done
