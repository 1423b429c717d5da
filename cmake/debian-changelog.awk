# CHANGELOG.md in the form of a Debian changelog, for the package's changelog.gz: one entry per
# "## VERSION (DATE)" heading, its "### Part" headings as lines of their own and its "- " items
# as "* " items, refilled to 78 columns. A release without a date ("unreleased") is dated
# `today` and marked UNRELEASED. Variables: package, maintainer, today (an RFC 2822 date).
function flush_item(    n, words, i, line, lead) {
  if (item == "") return
  n = split(item, words, " ")
  line = "  *"
  for (i = 1; i <= n; i++) {
    if (length(line) + 1 + length(words[i]) > 78 && line !~ /^ *\*?$/) {
      print line
      line = "   "
    }
    line = line " " words[i]
  }
  print line
  item = ""
}

function close_entry() {
  flush_item()
  if (!open) return
  print ""
  print " -- " maintainer "  " date
  print ""
  open = 0
}

# The day of the week of a date (Zeller), for the RFC 2822 form of a dated release.
function rfc2822(y, m, d,    k, j, h, days, months) {
  split("Sat Sun Mon Tue Wed Thu Fri", days, " ")
  split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", months, " ")
  if (m < 3) { mm = m + 12; yy = y - 1 } else { mm = m; yy = y }
  k = yy % 100
  j = int(yy / 100)
  h = (d + int(13 * (mm + 1) / 5) + k + int(k / 4) + int(j / 4) + 5 * j) % 7
  return sprintf("%s, %02d %s %04d 00:00:00 +0000", days[h + 1], d, months[m], y)
}

/^## / {
  close_entry()
  version = $2
  when = $0
  sub(/^[^(]*\(/, "", when)
  sub(/\).*$/, "", when)
  if (when ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) {
    split(when, ymd, "-")
    date = rfc2822(ymd[1] + 0, ymd[2] + 0, ymd[3] + 0)
    distribution = "unstable"
  } else {
    date = today
    distribution = "UNRELEASED"
  }
  print package " (" version ") " distribution "; urgency=medium"
  open = 1
  next
}

!open { next }

/^### / {
  flush_item()
  part = $0
  sub(/^### */, "", part)
  print ""
  print "  " part ":"
  next
}

/^- / {
  flush_item()
  item = substr($0, 3)
  next
}

/^[ \t]*$/ { flush_item(); next }

{
  line = $0
  sub(/^[ \t]+/, "", line)
  item = (item == "" ? line : item " " line)
}

END { close_entry() }
