#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Fetches the corpus of real media the corpus test plays: test files of other projects, taken
# from their Debian source packages (bookworm) with apt-get source, through a private apt setup
# (sources list, lists and cache in the corpus folder: the machine's apt configuration is not
# touched). Writes DIR/MANIFEST: one line per file, "name<TAB>package version<TAB>path in the
# package". Idempotent: a complete corpus is kept. Exits non-zero when the archive cannot be read.
#   tests/corpus/fetch-corpus.sh DIR
set -euo pipefail
out=${1:?usage: fetch-corpus.sh DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# package  path in its source tree  (the corpus file is named after the package and the file)
files=(
  "mutagen tests/data/truncated-64bit.mp4"
  "mutagen tests/data/adif.aac"
  "mutagen tests/data/multiplexed.spx"
  "mutagen tests/data/sample.mid"
  "mutagen tests/data/example.opus"
  "mutagen tests/data/click.mpc"
  "mutagen tests/data/5644800-2ch-s01-silence.dff"
  "mutagen tests/data/silence-44-s.flac"
  "taglib tests/data/mpeg2.mp3"
  "taglib tests/data/garbage.mp3"
  "taglib tests/data/alaw.wav"
  "taglib tests/data/mac-390-hdr.ape"
  "taglib tests/data/mac-399.ape"
  "taglib tests/data/uint8we.wav"
  "pymediainfo tests/data/aac_he_v2.aac"
  "libextractor src/plugins/testdata/riff_flame.avi"
  "libextractor src/plugins/testdata/gstreamer_barsandtone.flv"
  "libextractor src/plugins/testdata/gstreamer_sample_sorenson.mov"
)
manifest=$out/MANIFEST
if [ -s "$manifest" ] && [ "$(wc -l <"$manifest")" -eq ${#files[@]} ]; then
  echo "corpus ready in $out"
  exit 0
fi

apt=$out/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$out/sources"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
  -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Dir::State::Status=/var/lib/dpkg/status
  -o APT::Sandbox::User=root -o Debug::NoLocking=1 -qq)
apt-get "${options[@]}" update

: >"$manifest.part"
for entry in "${files[@]}"; do
  read -r package path <<<"$entry"
  tree=$out/sources/$package
  if [ ! -d "$tree" ]; then
    (cd "$out/sources" && apt-get "${options[@]}" source --download-only "$package" >/dev/null)
    orig=$(ls "$out/sources/${package}"_*.orig.tar.* | grep -v '\.asc$' | head -1)
    mkdir -p "$tree"
    tar -C "$tree" --strip-components=1 -xf "$orig"
  fi
  version=$(sed -n 's/^Version: //p' "$out/sources/${package}"_*.dsc | head -1)
  name=$package-$(basename "$path")
  cp "$tree/$path" "$out/$name"
  printf '%s\t%s %s\t%s\n' "$name" "$package" "$version" "$path" >>"$manifest.part"
done
mv "$manifest.part" "$manifest"
echo "corpus ready in $out"
