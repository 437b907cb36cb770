#!/bin/sh
# The pictures of docs/how-it-works.md: each stage of frame 100 of the run
# with tick count 12345 (the second reference run), as the program draws
# them, with their numbers in docs/stages/stages.json. The page's figures
# are taken from that file, and a test (Stages.DocsAgreeWithTheProgram)
# checks them against the program.
#
#   scripts/stage_pictures.sh [path/to/mode13]      (default build/release/mode13)
set -eu
cd "$(dirname "$0")/.."
program=${1:-build/release/mode13}
exec "$program" --headless --ticks 12345 --frames 100 --stages docs/stages
