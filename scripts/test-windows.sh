#!/usr/bin/env bash
# Cross-builds the Windows VST3 plug-in with mingw-w64 and tests it: the DLL's exports, imports
# and version resource with the mingw binutils, then the filter-bank kernels and a VST3 host of
# our own under Wine (headless, on Xvfb), including the editor; once they pass, packs the bundle
# into Ostrel-<VERSION>-windows-x64.zip (scripts/package-windows.sh).
#
#   scripts/test-windows.sh            (OSTREL_WINDOWS_BUILD_DIR, OSTREL_JOBS override defaults)
#
# The bundle ends up in build/windows/Ostrel_artefacts/Release/VST3/Ostrel.vst3, the zip in
# build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${OSTREL_WINDOWS_BUILD_DIR:-$root/build/windows}"
jobs="${OSTREL_JOBS:-2}"

scripts/install-windows-deps.sh

echo "== Windows cross build (mingw-w64) in $build"
start=$(date +%s)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DOSTREL_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs" --target Ostrel_VST3 ostrel_wine_host ostrel_wine_kernel_check
echo "Windows build took $(( $(date +%s) - start )) s"

bundle="$build/Ostrel_artefacts/Release/VST3/Ostrel.vst3"
dll="$bundle/Contents/x86_64-win/Ostrel.vst3"

passed=0
failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "PASS: $what"
        passed=$((passed + 1))
    else
        echo "FAIL: $what"
        failed=$((failed + 1))
    fi
}

echo "== The DLL as the mingw binutils see it"
objdump_out=$(x86_64-w64-mingw32-objdump -p "$dll")

exports=$(printf '%s\n' "$objdump_out" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' \
          | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort | tr '\n' ' ')
echo "exports: $exports"
check "the bundle holds the DLL at Contents/x86_64-win/Ostrel.vst3" test -f "$dll"
check "the DLL exports exactly ExitDll, GetPluginFactory and InitDll" test "$exports" = "ExitDll GetPluginFactory InitDll "
check "the export directory names the module Ostrel.vst3" \
    grep -qE '^Name[[:space:]]+[0-9a-f]+[[:space:]]+Ostrel\.vst3$' <<< "$objdump_out"

# Every imported DLL must ship with Windows itself: no mingw run-time, zlib or other DLL to carry along.
system_dlls=(advapi32.dll comctl32.dll comdlg32.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll
             ole32.dll oleaut32.dll opengl32.dll rpcrt4.dll shell32.dll shlwapi.dll user32.dll version.dll
             wininet.dll winmm.dll ws2_32.dll wsock32.dll)
imports=$(printf '%s\n' "$objdump_out" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
echo "imports: $(echo $imports)"
unexpected=""
for name in $imports; do
    [[ " ${system_dlls[*]} " == *" $name "* ]] || unexpected+=" $name"
done
check "the DLL imports only Windows system DLLs${unexpected:+ (not:$unexpected)}" test -z "$unexpected"

resources=$(x86_64-w64-mingw32-windres --input-format=coff -i "$dll" -O rc)
printf '%s\n' "$resources" | sed -n '/VERSIONINFO/,$p'
has() { grep -qF -- "$1" <<< "$resources"; }
# The version the resource must carry comes from VERSION, as the build's does.
version=$(head -n 1 VERSION | tr -d '[:space:]')
IFS=. read -r major minor patch <<< "$version"
fixed_version="${major:-0}, ${minor:-0}, ${patch:-0}, 0"
check "version resource language is US English" has "LANGUAGE 9, 1"
check "fixed file version $version.0" has "FILEVERSION $fixed_version"
check "fixed product version $version.0" has "PRODUCTVERSION $fixed_version"
check "string table 040904E4 (US English, code page 1252)" has 'BLOCK "040904E4"'
check "translation US English, code page 1252" has 'VALUE "Translation", 0x409, 1252'
for pair in CompanyName=Varnhold FileDescription=Ostrel FileVersion=$version ProductName=Ostrel ProductVersion=$version; do
    check "version string ${pair%%=*} is \"${pair#*=}\"" has "VALUE \"${pair%%=*}\", \"${pair#*=}\""
done
echo "binutils checks: $passed passed, $failed failed"

echo "== The plug-in under Wine (headless: Xvfb)"
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko set-up prompts
wine_status=0

# The widest kernel this processor has, as the Linux kernel reports its features.
flags=$(grep -m1 '^flags' /proc/cpuinfo)
case " $flags " in
    *" avx512f "*) expected_kernel="AVX-512" ;;
    *" avx2 "*) expected_kernel="AVX2" ;;
    *) expected_kernel="SSE2" ;;
esac

xvfb-run -a -s "-screen 0 1280x800x24 +extension GLX" bash -c '
    set -u
    status=0
    timeout 300 wine wineboot --init > /dev/null 2>&1
    wineserver -w
    echo "-- kernels and their run-time dispatch"
    timeout 300 wine "$1/ostrel_wine_kernel_check.exe" "$2" || status=1
    echo "-- VST3 host: factory, instances, processing, state, editor"
    timeout 600 wine "$1/ostrel_wine_host.exe" "$(wine winepath -w "$3" 2>/dev/null)" \
        --editor "$(wine winepath -w "$1/wine-editor" 2>/dev/null)" || status=1
    wineserver -k || true
    exit $status
' bash "$build" "$expected_kernel" "$dll" || wine_status=1

for image in "$build"/wine-editor-*.bmp; do
    [ -f "$image" ] && command -v convert > /dev/null && convert "$image" "${image%.bmp}.png" 2> /dev/null || true
done
echo "Editor images: $build/wine-editor-opengl.png (rendered frame), $build/wine-editor-screen.png (screen)"

if [ "$failed" -ne 0 ] || [ "$wine_status" -ne 0 ]; then
    echo "== Windows tests FAILED"
    exit 1
fi
echo "== Windows tests passed; the bundle is $bundle"

echo "== Windows zip"
scripts/package-windows.sh "$build"
