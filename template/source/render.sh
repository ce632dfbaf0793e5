#!/usr/bin/env bash
# Renders the two template pictures from their SVG sources into template/.
# Needs: rsvg-convert, optipng and the fonts named in README.md.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(dirname "$here")"

for tool in rsvg-convert optipng fc-list; do
    command -v "$tool" >/dev/null || { echo "render.sh: $tool is missing (see README.md)" >&2; exit 1; }
done
fc-list | grep -q "EB Garamond" || { echo "render.sh: font EB Garamond is missing (see README.md)" >&2; exit 1; }

render() { # svg png width height
    rsvg-convert --width "$3" --height "$4" --output "$2" "$here/$1"
    optipng -quiet -o5 -strip all "$2"
}

# optipng stores the opaque background without an alpha channel.
render Veltra_menu_A4_template.svg "$out/Veltra_menu_A4_template.png" 1654 2339
render image_chooser.svg "$out/image_chooser.png" 120 110
echo "wrote $out/Veltra_menu_A4_template.png and $out/image_chooser.png"
