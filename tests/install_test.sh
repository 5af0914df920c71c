#!/usr/bin/env bash
# Installs the build into a temporary prefix, runs the installed tools on the
# example scene and benchmark, and checks the Debian package's dependencies.
#
# Usage: install_test.sh BUILD_DIRECTORY SOURCE_DIRECTORY
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > /dev/null
for file in bin/disparity-eval bin/disparity-eval-batch \
    share/man/man1/disparity-eval.1 share/man/man1/disparity-eval-batch.1; do
  [ -e "$work/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
for page in "$work"/prefix/share/man/man1/*.1; do
  for section in NAME SYNOPSIS DESCRIPTION OUTPUT "EXIT STATUS" FILES EXAMPLES; do
    grep -q "^\.SH $section\$" "$page" || { echo "$page lacks $section"; exit 1; }
  done
done

scene=$source/examples/scene
"$work/prefix/bin/disparity-eval" "$scene/reconstruction.pfm" \
  "$scene/ground_truth.pfm" "$scene/mask.png" > "$work/output.txt"
cmp "$work/output.txt" "$scene/expected_output.txt"
"$work/prefix/bin/disparity-eval-batch" \
  --manifest "$source/examples/benchmark/manifest.tsv" > "$work/tables.txt"
grep -q "^weighted mean" "$work/tables.txt"

# The package names what the tools link against at run time.
(cd "$build" && cpack -G DEB -B "$work/package" > /dev/null)
depends=$(dpkg-deb -f "$work"/package/*.deb Depends)
for library in libpng16 libboost-filesystem libstdc++; do
  case "$depends" in
    *"$library"*) ;;
    *) echo "the package does not depend on $library: $depends"; exit 1 ;;
  esac
done
echo "installed and packaged: $depends"
