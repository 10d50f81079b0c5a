#!/bin/sh
# Renders the icon's PNG sizes from its drawings into png/ (run after changing an SVG, then
# look at the pictures and commit them):
#   cassette.svg     32 to 256 pixels (and the scalable icon itself)
#   cassette-24.svg  24 pixels, and 22 pixels cut from its middle
#   cassette-16.svg  16 pixels
# Needs the SVG loader of gdk-pixbuf (gdk-pixbuf-thumbnailer, librsvg2-common) and ImageMagick.
set -eu
cd "$(dirname "$0")"
mkdir -p png
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
render() { # drawing size output
    gdk-pixbuf-thumbnailer -s "$2" "$1" "$tmp/out.png"
    convert "$tmp/out.png" -strip "PNG32:$3"
}
render cassette-16.svg 16 png/cassette-16.png
render cassette-24.svg 24 png/cassette-24.png
convert png/cassette-24.png -crop 22x22+1+1 +repage -strip PNG32:png/cassette-22.png
for size in 32 48 64 128 256; do
    render cassette.svg "$size" "png/cassette-$size.png"
done
