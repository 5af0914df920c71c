#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the manual pages and
# documents, runs the installed tools on the example scene and benchmark,
# and checks the Debian package's fields, files and dependencies.
#
# Usage: install_test.sh BUILD_DIRECTORY SOURCE_DIRECTORY [MAINTAINER [PYTHON]]
#   MAINTAINER is the configured DISPARITY_EVAL_MAINTAINER, maybe empty.
#   PYTHON, the interpreter the Python module is built for, is given when the
#   module is built; the module is then checked too.
set -euo pipefail
build=$1
source=$2
maintainer=${3:-}
python=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }
# A check that needs a program the machine lacks: under CI=true, where
# scripts/install-deps has installed everything, a failure; elsewhere it is
# left out with a word.
missing_prerequisite() {
  [ "${CI:-}" != true ] || fail "$* (CI=true: nothing may skip)"
  echo "skipped: $*"
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null
man1=share/man/man1
doc=share/doc/disparity-eval
for file in bin/disparity-eval bin/disparity-eval-batch \
    $man1/disparity-eval.1.gz $man1/disparity-eval-batch.1.gz \
    $doc/copyright $doc/README.md.gz $doc/CHANGELOG.md.gz; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
# The Debian changelog is the package's alone (see below).
[ ! -e "$prefix/$doc/changelog.gz" ] || fail "a plain install holds changelog.gz"
[ -z "$(find "$prefix/$man1" -name '*.1')" ] || fail "an uncompressed manual page"

# gzip -n leaves the header's time at zero, so the bytes follow the source.
for file in "$prefix"/$man1/*.gz "$prefix"/$doc/*.gz; do
  [ "$(od -An -tx1 -j4 -N4 "$file" | tr -d ' ')" = 00000000 ] \
    || fail "$file holds a time stamp"
done
cmp <(gzip -dc "$prefix/$doc/README.md.gz") "$source/README.md"
cmp <(gzip -dc "$prefix/$doc/CHANGELOG.md.gz") "$source/CHANGELOG.md"
grep -q "^License: MIT$" "$prefix/$doc/copyright" || fail "copyright names no MIT licence"

for tool in disparity-eval disparity-eval-batch; do
  page=$work/$tool.1
  gzip -dc "$prefix/$man1/$tool.1.gz" > "$page"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS OUTPUT "EXIT STATUS" \
      DIAGNOSTICS FILES EXAMPLES; do
    grep -q "^\.SH $section\$" "$page" || fail "$tool.1 lacks $section"
  done
  # Every option of the usage text is in the page (as \-\-name there).
  for option in $("$prefix/bin/$tool" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -q -- "${option//-/\\\\-}" "$page" || fail "$tool.1 does not list $option"
  done
  [ "$("$prefix/bin/$tool" --version)" = "$tool $(sed -n 's/^\.TH .*"disparity-eval \([^"]*\)".*/\1/p' "$page")" ] \
    || fail "$tool --version and its page's version differ"
  if command -v groff > /dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$tool.1: $warnings"
  else
    missing_prerequisite "no groff to check $tool.1 (Debian's groff-base)"
  fi
done

scene=$source/examples/scene
"$prefix/bin/disparity-eval" "$scene/reconstruction.pfm" \
  "$scene/ground_truth.pfm" "$scene/mask.png" > "$work/output.txt"
cmp "$work/output.txt" "$scene/expected_output.txt"
"$prefix/bin/disparity-eval-batch" \
  --manifest "$source/examples/benchmark/manifest.tsv" > "$work/tables.txt"
grep -q "^weighted mean" "$work/tables.txt"

# The Python module, when built, is installed where Debian's python3 finds
# it under either prefix; it gives the example's output too.
has_module=false
if [ -n "$python" ]; then
  has_module=true
  module=$(find "$prefix/lib" -path '*/dist-packages/disparity_eval/_core*.so')
  [ -n "$module" ] || { echo "not installed: the Python module"; exit 1; }
  site=$(dirname "$(dirname "$module")")
  case "$site" in
    "$prefix"/lib/python3.*/dist-packages) ;;
    *) echo "the Python module is in $site"; exit 1 ;;
  esac
  [ ! -e "$prefix/lib/python3/dist-packages" ] ||
    fail "a plain install holds the Debian package's module folder"
  for file in __init__.py __init__.pyi py.typed; do
    [ -e "$site/disparity_eval/$file" ] || { echo "not installed: $file"; exit 1; }
  done
  (cd "$work" && PYTHONPATH="$site" "$python" -c '
import sys
import disparity_eval as de
scene = sys.argv[1]
result = de.evaluate(de.read_pfm(scene + "/reconstruction.pfm"),
                     de.read_pfm(scene + "/ground_truth.pfm"),
                     de.read_mask(scene + "/mask.png"))
for heading, block in (("Non-occluded:", result.non_occluded), ("All:", result.all)):
    print(heading)
    for key in de.METRICS:
        print(f"{key}: {block[key]:g}")
    print()
' "$scene") > "$work/module_output.txt"
  cmp "$work/module_output.txt" "$scene/expected_output.txt"
fi

# A package needs a maintainer: without DISPARITY_EVAL_MAINTAINER cpack
# stops rather than make one up; this run then names a test maintainer.
package=$work/package
packaging=(cpack -G DEB -B "$package")
if [ -z "$maintainer" ]; then
  if (cd "$build" && "${packaging[@]}" > "$work/cpack.log" 2>&1); then
    fail "cpack made a package without a maintainer"
  fi
  [ -z "$(find "$package" -name '*.deb')" ] || fail "a package without a maintainer"
  maintainer="Test Maintainer <test@example.org>"
  packaging+=(-D "CPACK_DEBIAN_PACKAGE_MAINTAINER=$maintainer")
fi
(cd "$build" && "${packaging[@]}" > /dev/null)
deb=$(echo "$package"/*.deb)
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] \
  || fail "Maintainer is $(dpkg-deb -f "$deb" Maintainer), not $maintainer"
contents=$(dpkg-deb -c "$deb")
for file in usr/bin/disparity-eval usr/bin/disparity-eval-batch \
    usr/$man1/disparity-eval.1.gz usr/$man1/disparity-eval-batch.1.gz \
    usr/$doc/copyright usr/$doc/README.md.gz usr/$doc/CHANGELOG.md.gz \
    usr/$doc/changelog.gz; do
  grep -q " \./$file\$" <<< "$contents" || fail "the package lacks $file"
done
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
# A native package's changelog.gz is an entry in Debian's format of this
# version by the maintainer.
head -n 1 <(gzip -dc "$unpacked/usr/$doc/changelog.gz") |
  grep -qx "disparity-eval ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium" ||
  fail "changelog.gz is not a Debian changelog of this version"
gzip -dc "$unpacked/usr/$doc/changelog.gz" | grep -q "^ -- $maintainer  " ||
  fail "changelog.gz does not name the maintainer"
# The Description: one synopsis line, then lines under 80 characters.
description=$(dpkg-deb -f "$deb" Description)
[ "$(head -n 1 <<< "$description")" = "Exact evaluator of stereo disparity maps" ] ||
  fail "the Description's synopsis is $(head -n 1 <<< "$description")"
if awk 'NR > 1 && (length > 79 || !/^ [^ ;]/)' <<< "$description" | grep -q .; then
  fail "the Description has a long or odd line: $description"
fi
# Every binary is stripped, as Debian ships them.
for file in $(find "$unpacked" -type f); do
  information=$(file -b "$file")
  case "$information" in
    ELF*", stripped"*) ;;
    ELF*) fail "not stripped: ${file#"$unpacked"/}: $information" ;;
  esac
done
# The package names what the tools link against at run time.
depends=$(dpkg-deb -f "$deb" Depends)
if $has_module; then
  # Where Debian's Python policy wants it, and nowhere else.
  grep -q '\./usr/lib/python3/dist-packages/disparity_eval/_core.*\.so$' <<< "$contents" ||
    fail "the package lacks the Python module in usr/lib/python3/dist-packages"
  ! grep -q '\./usr/lib/python3\.[0-9]' <<< "$contents" ||
    fail "the package holds a folder of one Python version"
  for file in __init__.py __init__.pyi py.typed; do
    grep -q " \./usr/lib/python3/dist-packages/disparity_eval/$file\$" <<< "$contents" ||
      fail "the package lacks the module's $file"
  done
  case "$depends" in
    *python3-numpy*) ;;
    *) fail "the package does not depend on python3-numpy: $depends" ;;
  esac
fi
for library in libpng16 libboost-filesystem libstdc++; do
  case "$depends" in
    *"$library"*) ;;
    *) fail "the package does not depend on $library: $depends" ;;
  esac
done

# lintian, Debian's own check of a package, finds no error and no warning.
if command -v lintian > /dev/null; then
  output=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $output"
  # As root it says that this is not recommended, which is no finding.
  findings=$(grep -vx 'running with root privileges is not recommended!' <<< "$output" || true)
  echo "lintian: ${findings:-no findings}"
else
  missing_prerequisite "no lintian to check the package (Debian's lintian)"
fi
echo "installed and packaged: $depends"
