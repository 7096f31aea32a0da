#!/usr/bin/env bash
# Installs, once, every Debian package that the build, the tests and the demo need.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine64 wine xvfb x11-utils xdotool imagemagick fonts-wqy-microhei
  librapidxml-dev googletest
  unixodbc unixodbc-dev libsqliteodbc sqlite3
  unar libarchive-tools binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 file python3 locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The SQL Server stand-in of the test build: Wine's odbc32 hands ODBC calls to the host's unixODBC,
# which must know the SQLite driver as "SQLite3" (libsqliteodbc registers it when it installs).
if ! odbcinst -q -d -n SQLite3 >/dev/null 2>&1; then
  $([ "$(id -u)" -ne 0 ] && echo sudo) odbcinst -i -d -f /usr/share/sqliteodbc/unixodbc.ini >/dev/null
fi
# Wine takes the ANSI code page from the Unix locale: the users' page 936 needs a Chinese locale.
# It goes in a folder of its own, not in the locale archive: glibc remembers a failed open of the
# archive, so a shell started on a fresh machine before the archive existed (scripts/test.sh, which
# runs this script) could not switch to a locale added there and would print "setlocale: cannot
# change locale" where scripts/wine-env.sh sets LC_ALL. A locale folder is looked up anew each time.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  $([ "$(id -u)" -ne 0 ] && echo sudo) localedef --no-archive -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
