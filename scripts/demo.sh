#!/usr/bin/env bash
# The demo: builds the installer, makes a sample host installation under Wine (registry keys, folders
# with older files, two SQL Server stand-in instances, running host programs), builds a sample patch
# package and a sample template package, installs both and prints what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh
jobs=$(nproc)
cmake --preset hostrel >/dev/null && cmake --build --preset hostrel -j "$jobs" >/dev/null
cmake --preset win64 >/dev/null && cmake --build --preset win64 -j "$jobs" >/dev/null
bin=$root/build/win64/bin
out=$root/build/demo
rm -rf "$out" && mkdir -p "$out/shots" "$out/work"

source scripts/wine-env.sh
wine() { "$WINE_LOADER" "$@"; }
c=$WINEPREFIX/drive_c
winpath() { echo "Z:${1//\//\\}"; }

echo "== sample host installation"
host=$c/Morvane/Tax
mkdir -p "$host" "$c/SqlStandin/default" "$c/SqlStandin/QxSrvDB"
printf '3.1.2 版本说明\r\n' | iconv -f UTF-8 -t CP936 > "$host/说明.txt"
for key in 'HKLM\SOFTWARE\Morvane\MVTAX_Demo' 'HKLM\SOFTWARE\Morvane\MVTAX_Demo\Client'; do
  wine reg add "$key" /v Path /t REG_SZ /d 'C:\Morvane\Tax' /f >/dev/null
done
wine reg add 'HKLM\SOFTWARE\Morvane\MVTAX_Demo\Client' /v ISGreen /t REG_SZ /d 0 /f >/dev/null
for instance in default QxSrvDB; do
  sqlite3 "$c/SqlStandin/$instance/Acc_System.db" < demo/host/default.sql
  for id in 001 002; do
    sqlite3 "$c/SqlStandin/$instance/Acc_$id.db" < demo/host/account.sql
  done
  sqlite3 "$c/SqlStandin/$instance/Acc_001.db" "insert into ST_DQ values (' 33 ')"
  sqlite3 "$c/SqlStandin/$instance/Acc_002.db" "insert into ST_DQ values ('44')"
done
export SETUP_STANDIN_ROOT='C:\SqlStandin'
# host programs that run while the package starts: the installer asks, then ends them
cp "$bin/sleeper.exe" "$out/work/MVWin.exe"
cp "$bin/sleeper.exe" "$out/work/LMConsole.exe"
wine "$out/work/MVWin.exe" >/dev/null 2>&1 &
wine "$out/work/LMConsole.exe" >/dev/null 2>&1 &
sleep 2

echo "== sample packages"
cp -r demo/patch demo/template "$out/work/"
cp "$bin/pause_briefly.exe" "$out/work/patch/UpdateNotes.exe"
# the list names the fixture relative to demo/patch; the copy names it in full
sed -i "s|rar=../../tests/fixtures/|rar=$root/tests/fixtures/|" "$out/work/patch/patch.txt"
iconv -f UTF-8 -t CP936 demo/patch/说明.txt > "$out/work/patch/说明.txt"
iconv -f UTF-8 -t CP936 demo/template/TplIndex.ini > "$out/work/template/TplIndex.ini"
"$root/build/hostrel/bin/mkpatch" --image "$bin/Setup.exe" --list "$out/work/patch/patch.txt" --out "$out/P20261216.exe"
"$root/build/hostrel/bin/mkpatch" --image "$bin/Setup.exe" --list "$out/work/template/template.txt" --out "$out/浙江模板.exe"

# Runs one package; answers its boxes (Yes to the question) and takes screenshots of the progress
# window and of the closing message.
install() {
  local package=$1 name=$2
  set +e
  wine "$package" >/dev/null 2>&1 &
  local pid=$! shot=0 boxes=0
  : > "$out/$name-boxes.txt"
  while kill -0 "$pid" 2>/dev/null; do
    for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
      local geometry title
      geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | awk '/Geometry/{print $2}')
      title=$(xdotool getwindowname "$id" 2>/dev/null)
      if [ "$geometry" = "354x70" ] && [ "$shot" -eq 0 ]; then
        sleep 1
        import -window root "$out/shots/$name-progress.png" && shot=1
      fi
      if [ "$title" = "提示" ] || [ "$title" = "警告" ]; then
        boxes=$((boxes + 1))
        sleep 0.5
        import -window root "$out/shots/$name-box$boxes.png"
        wine "$bin/boxwatch.exe" "$(winpath "$out/$name-boxes.txt")" 1 5000 yes >/dev/null 2>&1
      fi
    done
    sleep 0.2
  done
  wait "$pid"
  set -e
}

echo "== installing the patch package"
install "$out/P20261216.exe" patch
echo "== installing the template package"
install "$out/浙江模板.exe" template

echo
echo "== message boxes (pid, icon, answer, caption, text)"
cat "$out/patch-boxes.txt" "$out/template-boxes.txt"
echo
echo "== files in the installation (C:\\Morvane\\Tax)"
(cd "$host" && find . -type f | sort | while read -r f; do printf '%8d  %s\n' "$(stat -c %s "$f")" "$f"; done)
echo "-- 说明.txt: $(iconv -f CP936 -t UTF-8 "$host/说明.txt")"
echo "-- TaxPt/TaxPtIdx.ini:"; iconv -f CP936 -t UTF-8 "$host/TaxPt/TaxPtIdx.ini" 2>/dev/null || true
echo
echo "== registry of the product key"
wine reg export 'HKLM\SOFTWARE\Morvane\MVTAX_Demo' "$(winpath "$out/product-key.reg")" /y >/dev/null 2>&1
iconv -f UTF-16 -t UTF-8 "$out/product-key.reg" | tr -d '\r' | grep -v '^Windows Registry'
echo
echo "== databases"
for instance in default QxSrvDB; do
  echo "-- $instance: Acc_System.ZB_TEMPLATE"; sqlite3 -header "$c/SqlStandin/$instance/Acc_System.db" 'select * from ZB_TEMPLATE order by DQID, CODE'
  echo "-- $instance: Acc_System.ST_UPDATETAB"; sqlite3 "$c/SqlStandin/$instance/Acc_System.db" 'select * from ST_UPDATETAB'
  for id in 001 002; do
    echo "-- $instance: Acc_$id.BT_ZTINFO"; sqlite3 -header "$c/SqlStandin/$instance/Acc_$id.db" 'select * from BT_ZTINFO'
    echo "-- $instance: Acc_$id.GL_NOTE"; sqlite3 "$c/SqlStandin/$instance/Acc_$id.db" 'select * from GL_NOTE' 2>&1 || true
  done
done
echo
echo "== patch list (C:\\Morvane\\Tax\\PtLst.txt)"
iconv -f CP936 -t UTF-8 "$host/PtLst.txt" 2>/dev/null || echo "(none)"
echo
echo "== log (C:\\windows\\MVTaxlog)"
for f in "$c"/windows/MVTaxlog/*log.txt; do [ -e "$f" ] && iconv -f CP936 -t UTF-8 "$f"; done
echo
echo "== host programs still running"
ps -eo args | grep -E '(MVWin|LMConsole)\.exe' | grep -v grep || echo "(none)"
echo
echo "== screenshots"
ls -1 "$out"/shots/*.png
