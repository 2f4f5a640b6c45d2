#!/bin/sh
# Runs the free monitor headless: a program directory whose monitor is the built free
# firmware, with tape loads emulated and the test programs (Echo, Colour, Save) assembled
# into bin/. A file given to --load-bin that is not there skips the test.
# Usage: run-firmware.sh TERVANE_RUN TERVANE_ASM MONITOR_ROM SOURCE_DIR HOME_DIR [runner options...]
set -eu
runner=$1 asm=$2 rom=$3 source_dir=$4 home=$5
shift 5

previous=
for argument in "$@"; do
    if [ "$previous" = --load-bin ] && [ ! -f "$argument" ]; then
        echo "$argument not found; skipping"
        exit 77
    fi
    previous=$argument
done

rm -rf "$home"
mkdir -p "$home/roms" "$home/bin"
cp -R "$source_dir/data/." "$home/"
cp "$rom" "$home/roms/monitor.rom"
sed -i 's|^Monitor=.*|Monitor=roms/monitor.rom|' "$home/tervane.ini"
for name in Echo Colour Save; do
    "$asm" -o "$home/bin/$(echo $name | tr a-z A-Z).BIN" "$source_dir/tests/firmware/$name.mac"
done
exec "$runner" --home "$home" --config 3 --emulate-tape-load on "$@"
