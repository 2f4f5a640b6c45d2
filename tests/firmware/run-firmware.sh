#!/bin/sh
# Runs Tervane headless as on a first start without the BK firmware, so that it boots its
# free monitor: a new program directory with an empty roms/, and the test programs (Echo,
# Colour, Save) assembled into bin/ beside the demonstration program. A file given to
# --load-bin that is not there skips the test.
# Usage: run-firmware.sh TERVANE_RUN TERVANE_ASM SOURCE_DIR HOME_DIR [runner options...]
set -eu
runner=$1 asm=$2 source_dir=$3 home=$4
shift 4

previous=
for argument in "$@"; do
    if [ "$previous" = --load-bin ] && [ ! -f "$argument" ]; then
        echo "$argument not found; skipping"
        exit 77
    fi
    previous=$argument
done

rm -rf "$home"
mkdir -p "$home/bin"
for name in Echo Colour Save; do
    "$asm" -o "$home/bin/$(echo $name | tr a-z A-Z).BIN" "$source_dir/tests/firmware/$name.mac"
done
TERVANE_HOME=$home exec "$runner" "$@"
