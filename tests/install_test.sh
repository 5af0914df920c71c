#!/usr/bin/env bash
# Installs the build into a temporary prefix, runs the installed tools on the
# example scene and benchmark, and checks the Debian package's dependencies.
#
# Usage: install_test.sh BUILD_DIRECTORY SOURCE_DIRECTORY [PYTHON]
# PYTHON, the interpreter the Python module is built for, is given when the
# module is built; the module is then checked too.
set -euo pipefail
build=$1
source=$2
python=${3:-}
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

# The Python module, when built, is installed where Debian's python3 finds
# it under either prefix; it gives the example's output too.
has_module=false
if [ -n "$python" ]; then
  has_module=true
  module=$(find "$work/prefix/lib" -path '*/dist-packages/disparity_eval/_core*.so')
  [ -n "$module" ] || { echo "not installed: the Python module"; exit 1; }
  site=$(dirname "$(dirname "$module")")
  case "$site" in
    "$work"/prefix/lib/python3.*/dist-packages) ;;
    *) echo "the Python module is in $site"; exit 1 ;;
  esac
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

# The package names what the tools link against at run time.
(cd "$build" && cpack -G DEB -B "$work/package" > /dev/null)
depends=$(dpkg-deb -f "$work"/package/*.deb Depends)
if $has_module; then
  contents=$(dpkg-deb -c "$work"/package/*.deb)
  grep -q '\./usr/lib/python3\.[0-9]*/dist-packages/disparity_eval/_core.*\.so$' <<< "$contents" ||
    { echo "the package lacks the Python module"; exit 1; }
  case "$depends" in
    *python3-numpy*) ;;
    *) echo "the package does not depend on python3-numpy: $depends"; exit 1 ;;
  esac
fi
for library in libpng16 libboost-filesystem libstdc++; do
  case "$depends" in
    *"$library"*) ;;
    *) echo "the package does not depend on $library: $depends"; exit 1 ;;
  esac
done
echo "installed and packaged: $depends"
