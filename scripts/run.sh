#!/usr/bin/env bash
# Installs, builds, lays out a program folder (the executable with its form
# and icon file beside it), writes the job name into its Quillmere.txt and
# starts the program. Usage: scripts/run.sh JOB_NAME
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
job=${1:?usage: scripts/run.sh JOB_NAME}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" linux

program="$root/build/program/Quillmere"
mkdir -p "$program"
cp "$root/build/linux/Quillmere/Quillmere" "$program/"
cp "$root/Quillmere/Quillmere.ui" "$root/Quillmere/FLogo.ui" "$program/"
printf '%s\r\n' "$job" > "$program/Quillmere.txt"

set +e
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$program/Quillmere"
else
  QT_QPA_PLATFORM=offscreen "$program/Quillmere"
fi
code=$?
set -e
echo "Quillmere exited with code $code"
exit $code
