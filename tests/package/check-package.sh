#!/usr/bin/env bash
# Builds the Debian package from a build folder with CPack and checks it the way Debian does:
#   - lintian reports no error and no warning;
#   - the AppStream metainfo validates (appstreamcli validate);
#   - the control library is the program's plugin: one file in lib/<multiarch>/orvane/, no
#     development link, no maintainer scripts calling ldconfig;
#   - the changelog, the metainfo and the package name the same version;
#   - the installed programs find the control library in that folder.
#
#   tests/package/check-package.sh BUILD_DIR
#
# Works in BUILD_DIR/package-check; the package it made is left there for a look.
set -euo pipefail
build=$(realpath "${1:?usage: check-package.sh BUILD_DIR}")
work=$build/package-check

fail() {
  echo "check-package: $*" >&2
  exit 1
}
for tool in cpack lintian appstreamcli dpkg-deb dpkg-parsechangelog; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh installs it"
done

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb in $work"
deb=${debs[0]}
echo "package: $deb"

# lintian: any error or warning fails; informational tags are shown but pass.
lintian --no-cfg --display-info --fail-on error,warning "$deb" 2>&1 |
  grep -v '^running with root privileges' | tee "$work/lintian.txt" || true
if grep -qE '^[EW]: ' "$work/lintian.txt"; then
  fail "lintian reports errors or warnings (above)"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"

appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "the AppStream metainfo does not validate"

# The plugin: one file in its private folder, nothing in the public library folders.
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
plugin=$root/usr/lib/$arch/orvane/libtarvil.so
[[ -f $plugin && ! -L $plugin ]] || fail "no libtarvil.so in usr/lib/$arch/orvane/"
others=$(cd "$root" && find . -name 'libtarvil*' ! -path "./usr/lib/$arch/orvane/libtarvil.so")
[[ -z $others ]] || fail "control library files outside its folder: $others"
for script in postinst postrm preinst prerm triggers shlibs; do
  [[ ! -e $work/control/$script ]] || fail "the package has a $script file"
done

# One version everywhere.
version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(zcat "$root/usr/share/doc/orvane/changelog.gz" |
  dpkg-parsechangelog -l - -S Version)
[[ $changelog_version == "$version" ]] ||
  fail "the changelog's latest entry is $changelog_version, the package $version"
grep -q "<release version=\"$version\"" "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "the metainfo names no release $version"

# The installed programs, without anyone's registration records, find the plugin.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
registered=$("$root/usr/bin/tarvilreg" 2>&1) || fail "tarvilreg: $registered"
[[ $registered == *"$plugin"* ]] || fail "tarvilreg registered another library: $registered"
"$root/usr/bin/tarvilreg" -u -s || fail "tarvilreg -u failed"

# orvane opens the library as it starts; the dynamic loader names every file it opens. The
# program keeps running (its window, or a box saying what failed), so it is ended once the
# library is open, or once it gave up looking.
: >"$work/orvane.log"
QT_QPA_PLATFORM=offscreen LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld \
  "$root/usr/bin/orvane" >"$work/orvane.log" 2>&1 &
pid=$!
opened=
for _ in $(seq 600); do
  if grep -qs "calling init: $plugin" "$work"/ld.*; then
    opened=yes
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[[ -n $opened ]] || fail "orvane did not open $plugin (see $work/ld.* and $work/orvane.log)"
echo "check-package: all checks passed"
