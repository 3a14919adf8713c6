#!/usr/bin/env bash
# Fetches and unpacks one Debian source package (with Debian's patches applied) into a folder
# and prints the path of the unpacked tree. Reuses a tree unpacked earlier. Tries the newest
# version first and falls back to older ones that the archive lists, since a mirror can list a
# version whose files it does not have yet.
#   usage: debian-source.sh PACKAGE DEST_DIR
set -euo pipefail
package=$1
dest=$2
mkdir -p "$dest"
cd "$dest"

find_tree() {
    find . -mindepth 1 -maxdepth 1 -type d -name "${package}-*" | sort -V | tail -n 1
}

tree=$(find_tree)
if [ -z "$tree" ]; then
    versions=$(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -rV | uniq)
    if [ -z "$versions" ]; then
        echo "No source package '$package' is known to apt: add deb-src entries (scripts/install-windows-deps.sh does) and run apt-get update" >&2
        exit 1
    fi
    for v in $versions; do
        if apt-get source -qq "$package=$v" > "fetch-$package.log" 2>&1; then
            break
        fi
        echo "Could not fetch $package $v, trying an older version" >&2
        rm -rf "${package}"[-_]*
    done
    tree=$(find_tree)
    if [ -z "$tree" ]; then
        cat "fetch-$package.log" >&2
        exit 1
    fi
fi
echo "$dest/${tree#./}"
