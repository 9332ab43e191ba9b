#!/usr/bin/env bash
# Makes sure a CUPS print queue that writes PDF files exists, for the tests
# that print on a real printer: starts the scheduler when it is not running
# and adds the queue ALVOR_PDF (cups-pdf) writing into /var/spool/cups-pdf/ALVOR_PDF.
# It becomes the default printer only when the system has none. Needs root
# (or sudo); safe to repeat. Without the packages it says so and does nothing.
set -euo pipefail
queue=ALVOR_PDF
out=/var/spool/cups-pdf/$queue
sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"

if ! command -v cupsd >/dev/null || [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
  echo "cups_queue: cups or printer-driver-cups-pdf missing (run .ci/setup); printer tests will be skipped" >&2
  exit 0
fi

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  $sudo_cmd cupsd
  for _ in $(seq 1 50); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    sleep 0.2
  done
fi

$sudo_cmd mkdir -p "$out"
$sudo_cmd chmod 0755 "$out"
conf=/etc/cups/cups-pdf-$queue.conf
if [ ! -f "$conf" ]; then
  printf 'Out %s\nAnonDirName %s\nLabel 1\n' "$out" "$out" | $sudo_cmd tee "$conf" >/dev/null
fi

# cups-pdf reads /etc/cups/cups-pdf-NAME.conf for the device cups-pdf:/NAME.
if ! lpstat -p "$queue" >/dev/null 2>&1; then
  ppd=$(ls /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -n1)
  $sudo_cmd lpadmin -p "$queue" -v "cups-pdf:/$queue" -E ${ppd:+-P "$ppd"} 2>/dev/null
else
  $sudo_cmd lpadmin -p "$queue" -v "cups-pdf:/$queue" -E
fi
# PDF reaches cups-pdf as PostScript; this renderer keeps the text readable.
$sudo_cmd lpadmin -p "$queue" -o pdftops-renderer-default=pdftocairo
$sudo_cmd cupsenable "$queue"
$sudo_cmd cupsaccept "$queue"
if ! lpstat -d 2>/dev/null | grep -q "system default destination:"; then
  $sudo_cmd lpadmin -d "$queue"
fi
