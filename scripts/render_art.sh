#!/usr/bin/env bash
# Renders the SVG sources in art/ to the pictures the program embeds and
# writes them as C++ arrays. The results in art/generated/ are committed, so
# building the program never needs the renderer; run this after editing an SVG.
# Needs rsvg-convert (librsvg2-bin) and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
ART=art
OUT=$ART/generated
PACK="python3 scripts/art_pack.py"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }

# render SVG FORM OUTNAME: FORM is rgba, indexed, opaque or xpm (XPM pixel
# table named OUTNAME_xpm).
render() {
  local svg=$1 form=$2 name=$3
  rsvg-convert "$ART/$svg" -o "$TMP/$name.png"
  case $form in
    xpm) $PACK xpm "$TMP/$name.png" "${name}_xpm" "$OUT/$name.xpm"
         cp "$TMP/$name.png" "$TMP/$name.preview.png" ;;
    *)   $PACK "$form" "$TMP/$name.png" "$OUT/$name.png" ;;
  esac
}

# render_sized SVG SIZE OUTNAME: an RGBA picture of SIZE x SIZE.
render_sized() {
  rsvg-convert -w "$2" -h "$2" "$ART/$1" -o "$TMP/$3.png"
  $PACK rgba "$TMP/$3.png" "$OUT/$3.png"
}

# Background tiles: 99 x 98, 8 bits per pixel.
render tiles/bgd.svg opaque bgd
render tiles/bgd2.svg opaque bgd2
# No-picture images: 149 x 200, indexed colour.
render pictures/nomovie.svg opaque nomovie
render pictures/noperson.svg opaque noperson
render pictures/novideo.svg opaque novideo

# Icon pairs in index order: large, small, colour form.
ICONS=(
  "rating0-24 rating0-16 rgba"
  "rating1-24 rating1-16 rgba"
  "rating2-24 rating2-16 rgba"
  "rating3-24 rating3-16 rgba"
  "rating4-24 rating4-16 rgba"
  "rating5-24 rating5-16 rgba"
  "rating6-24 rating6-16 rgba"
  "wished-24 wished-16 rgba"
  "ordered-24 ordered-16 rgba"
  "loaned-24 loaned-16 rgba"
  "videofile-24 videofile-16 indexed"
  "episodes-51x22 episodes-40x17 indexed"
  "trailers-50x24 trailers-39x19 rgba"
  "imdb-46x22 imdb-39x19 indexed"
  "wall-22x24 wall-18x19 indexed"
)
icon_arrays=()
for i in "${!ICONS[@]}"; do
  read -r large small form <<<"${ICONS[$i]}"
  render "icons/$large.svg" "$form" "icon${i}_large"
  render "icons/$small.svg" "$form" "icon${i}_small"
  icon_arrays+=("icon${i}_large_png=$OUT/icon${i}_large.png" "icon${i}_small_png=$OUT/icon${i}_small.png")
done

# Media badges and button pictures: pixel tables.
for b in dvd vhs hddvd bluray umd; do render "badges/$b.svg" xpm "badge_$b"; done
for b in face face_pressed plus plus_disabled minus minus_disabled; do render "buttons/$b.svg" xpm "button_$b"; done

$PACK embed "$OUT/pictures.inc" \
  bgd_png=$OUT/bgd.png bgd2_png=$OUT/bgd2.png \
  nomovie_png=$OUT/nomovie.png noperson_png=$OUT/noperson.png novideo_png=$OUT/novideo.png \
  "${icon_arrays[@]}" \
  badge_dvd_xpm=$OUT/badge_dvd.xpm badge_vhs_xpm=$OUT/badge_vhs.xpm badge_hddvd_xpm=$OUT/badge_hddvd.xpm \
  badge_bluray_xpm=$OUT/badge_bluray.xpm badge_umd_xpm=$OUT/badge_umd.xpm
$PACK embed "$OUT/button_pictures.inc" \
  button_face_xpm=$OUT/button_face.xpm button_face_pressed_xpm=$OUT/button_face_pressed.xpm \
  button_plus_xpm=$OUT/button_plus.xpm button_plus_disabled_xpm=$OUT/button_plus_disabled.xpm \
  button_minus_xpm=$OUT/button_minus.xpm button_minus_disabled_xpm=$OUT/button_minus_disabled.xpm

# The program's icon at the sizes desktops ask for.
app_icons=()
for n in 16 32 48; do
  render_sized icons/app.svg "$n" "app_icon_$n"
  app_icons+=("app_icon_${n}_png=$OUT/app_icon_$n.png")
done
$PACK embed "$OUT/app_icon.inc" "${app_icons[@]}"
# Larger ones for the desktop's icon theme, installed beside the SVG itself
# (CMakeLists.txt), not embedded.
for n in 64 128 256; do render_sized icons/app.svg "$n" "app_icon_$n"; done

# A contact sheet at 3x on the page, search and white backdrops, for review.
if [ "${1:-}" = "--sheet" ]; then
  sheet=()
  for i in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do sheet+=("$OUT/icon${i}_large.png"); done
  sheet+=("$OUT/app_icon_48.png" "$OUT/app_icon_32.png" "$OUT/app_icon_16.png" -)
  for i in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do sheet+=("$OUT/icon${i}_small.png"); done
  sheet+=(- "$TMP"/badge_*.preview.png "$TMP"/button_*.preview.png)
  $PACK sheet "$OUT/contact_sheet_icons.png" 3 "${sheet[@]}"
  $PACK sheet "$OUT/contact_sheet_pictures.png" 1 "$OUT/nomovie.png" "$OUT/noperson.png" "$OUT/novideo.png" \
    "$OUT/bgd.png" "$OUT/bgd.png" "$OUT/bgd2.png" "$OUT/bgd2.png"
fi
echo "art rendered into $OUT"
