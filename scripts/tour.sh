#!/usr/bin/env bash
# A tour of the demo's look: the autopilot plays the whole game with the real renderer
# off-screen, once per language, and a picture is written of every screen and every map
# (its start, its middle, its end), of each stage result, of the ending, and, from a second
# careless run with one life in stock, of a respawn and the game over. One contact sheet per
# language puts them side by side.
#
#   scripts/tour.sh [--build DIR] [--out DIR] [--languages "0 1 2"]
#
# DIR defaults to build/ and tour/ in the repository. Languages: 0 Japanese, 1 English,
# 2 French. Each language plays in a folder of its own (its own config.ini, no save file),
# and the languages play side by side. The frames to picture come from a headless run of the
# same game first (`--autoplay --verbose` logs "autoplay: frame N: ..." for every screen, map
# and result; `--trace` gives the frames where a life is lost): the autopilot plays the same
# frames with any backend, so frame N is the same moment in both runs.
# The real renderer keeps to 60 frames a second at most, so a language takes ten minutes or
# more (a busy llvmpipe is slower).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
out=$root/tour
languages="0 1 2"
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --out) out=$2; shift 2 ;;
    --languages) languages=$2; shift 2 ;;
    -h | --help) sed -n 2,17p "$0"; exit 0 ;;
    *) echo "tour.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
game=$build/game/quellvarinostrade
for f in "$game" "$build/game/data.dat"; do
  [ -f "$f" ] || { echo "tour.sh: $f is missing; build the game first (cmake --build $build)" >&2; exit 1; }
done
command -v montage >/dev/null || { echo "tour.sh: ImageMagick's montage is needed" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
names=(Japanese English French)
label_font=
for f in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf; do
  [ -f "$f" ] && { label_font=$f; break; }
done

# The frames to picture, "frame label" per line, from the autopilot's log lines on stdin.
# Each event is pictured a while after it begins (fades done) and, for maps, results and the
# ending, also in its middle and shortly before the next event.
plan() {
  awk '
    BEGIN { n = 0 }
    /autoplay: frame [0-9]+:/ {
      sub(/.*autoplay: frame /, ""); f = $1 + 0; sub(/^[0-9]+: /, "")
      gsub(/ /, "-"); frame[n] = f; what[n] = $0; n++
    }
    function shot(f, label) { if (f > last) { print f, label; last = f } }
    END {
      last = -1
      for (i = 0; i < n; i++) {
        f = frame[i]; w = what[i]
        if (w ~ /^back-on-the-title/) break
        if (w == "screen-game") continue
        nxt = (i + 1 < n) ? frame[i + 1] : f + 120
        len = nxt - f
        if (len < 20) continue
        early = (len > 100) ? 60 : int(len / 2)
        if (w ~ /^map/) early = 45
        if (w ~ /result/) early = 240
        if (w ~ /ending/) early = 200
        shot(f + early, w "-a")
        if (w ~ /^map|ending/ && len > 400) shot(f + int(len / 2), w "-b")
        if (w ~ /^map|result|ending|weapon/ && len > 200) shot(nxt - 40, w "-c")
      }
    }'
}

# Frames where the trace shows one life fewer than the frame before: a respawn follows.
respawns() {
  awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "lives") c = i; next }
           c && prev != "" && $c < prev { print $1 + 60, "respawn-" NR } { prev = $c }'
}

tour_language() {
  local lang=$1 name=${names[$1]} dir=$out/${names[$1]}
  rm -rf "$dir"
  mkdir -p "$dir/play" "$dir/careless" "$dir/shots"
  for d in play careless; do
    cp "$game" "$build/game/data.dat" "$dir/$d/"
  done
  printf '[Game_Config]\nLanguage=%d\n' "$lang" >"$dir/play/config.ini"
  printf '[Game_Config]\nLanguage=%d\nStock=1\n' "$lang" >"$dir/careless/config.ini"

  local d mode
  for d in play careless; do
    mode=--autoplay
    [ $d = careless ] && mode=--autoplay-careless
    (cd "$dir/$d" && ./quellvarinostrade --headless $mode --verbose --trace trace.csv >headless.log 2>&1)
    rm -f "$dir/$d/data/savedata.dat"
    { plan <"$dir/$d/headless.log"; if [ $d = careless ]; then respawns <"$dir/$d/trace.csv"; fi; } |
      sort -n -k1,1 -u >"$dir/$d/frames.txt"
    if [ $d = careless ]; then
      grep -e respawn -e game-over "$dir/$d/frames.txt" >"$dir/$d/frames.keep" || true
      mv "$dir/$d/frames.keep" "$dir/$d/frames.txt"
    fi
    local args=() f label last=0
    while read -r f label; do
      args+=(--screenshot-at "$f" "$dir/shots/$d-$(printf %06d "$f")-$label.png")
      last=$f
    done <"$dir/$d/frames.txt"
    [ ${#args[@]} -gt 0 ] || continue
    (cd "$dir/$d" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
      ./quellvarinostrade $mode --frames $((last + 1)) "${args[@]}" >real.log 2>&1) ||
      echo "tour.sh: $name $d run failed, see $dir/$d/real.log" >&2
  done
  montage -label '%t' ${label_font:+-font "$label_font"} -pointsize 11 -tile 6x -geometry 320x192+3+3 -background '#202020' -fill white \
    "$dir"/shots/*.png "$out/sheet-$name.png"
  echo "tour.sh: $name: $(ls "$dir/shots" | wc -l) pictures in $dir/shots, sheet $out/sheet-$name.png"
}

pids=()
for lang in $languages; do
  tour_language "$lang" &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
