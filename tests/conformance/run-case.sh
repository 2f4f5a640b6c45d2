#!/bin/sh
# Runs one conformance case: tervane-run with a program directory whose roms/ folder is the
# BK firmware ($TERVANE_ROMS, else ../shared/roms beside the project).
# Usage: run-case.sh TERVANE_RUN SOURCE_DIR HOME_DIR [runner options...]
set -eu
runner=$1 source_dir=$2 home=$3
shift 3

roms=${TERVANE_ROMS:-$source_dir/../shared/roms}
if [ ! -f "$roms/monit10.rom" ]; then
    echo "BK firmware not found: set TERVANE_ROMS or provide ../shared/roms; skipping"
    exit 77
fi
mkdir -p "$home"
cp -R "$source_dir/data/." "$home/"
ln -sfn "$(cd "$roms" && pwd)" "$home/roms"
exec "$runner" --home "$home" "$@"
