#!/usr/bin/env bash
# The demo: builds the installer, makes a sample host installation under Wine (registry keys, folders
# with older files, two SQL Server stand-in instances, running host programs), builds a sample patch
# package and a sample template package, installs both and prints what changed, with a screenshot of
# each window that the installer showed.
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

# The top-level windows on the display, one line each: id, width x height, title.
windows() {
  xwininfo -root -children 2>/dev/null |
    sed -n 's/^ *\(0x[0-9a-f]*\) \(.*\)  \([0-9]*x[0-9]*\)+[-0-9]*+[-0-9]*  .*$/\1 \3 \2/p' |
    sed "s/ (has no name):.*$/ /; s/ \"\(.*\)\": (.*$/ \1/"
}

# Where window $1 is on screen, as width x height + x + y; nothing when it is not on screen.
placement() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} /Map State: IsViewable/ {on = 1}
    END {if (on) print w "x" h "+" x "+" y}'
}

# Grabs window $1 into $2 once it is painted: two grabs in a row alike and of more than a few colours
# (an unpainted window is black or one flat colour), the window in the same place before and after
# each. The grab is a crop of the screen: import -window waits for a mouse click when the window has
# gone. Without a picture, says why on standard output.
shoot() {
  local id=$1 file=$2 grab=$out/work/grab.png last=$out/work/grab-last.png place colours
  local deadline=$((SECONDS + 10))
  rm -f "$last"
  while ((SECONDS < deadline)) && place=$(placement "$id") && [ -n "$place" ]; do
    colours=0
    if timeout 10 import -silent -window root -crop "$place" +repage "$grab" 2>/dev/null &&
       [ "$(placement "$id")" = "$place" ]; then
      colours=$(identify -format %k "$grab")
    fi
    if ((colours > 8)); then
      if [ -e "$last" ] && compare -metric AE "$last" "$grab" null: 2>/dev/null; then
        mv "$grab" "$file"
        return 0
      fi
      mv "$grab" "$last"
    else
      rm -f "$last"
    fi
  done
  [ -n "$(placement "$id")" ] && echo "it was not painted within ten seconds" || echo "it closed before it was painted"
}

# Runs one package, answers its boxes (Yes to the question) and takes one screenshot of each window it
# shows. $3 names the package in the descriptions; the remaining arguments name its boxes in order, as
# file-name part=description ("question=the question"). Appends a line per window to $out/shots.txt:
# file, description and, when it was not taken, why (else empty).
install() {
  local package=$1 name=$2 what=$3
  shift 3
  local boxNames=("$@") shots=() boxShots=() progressSeen="" answering="" boxes=0 id size title
  local -A seen=()
  set +e
  wine "$package" >/dev/null 2>&1 &
  local pid=$!
  : > "$out/$name-boxes.txt"
  while kill -0 "$pid" 2>/dev/null; do
    while read -r id size title; do
      # a box is still on screen for a moment after its answer: each window is taken once
      [ -n "${seen[$id]:-}" ] && continue
      if [ "$size" = 354x70 ] && [ -z "$title" ] && [ -n "$(placement "$id")" ]; then
        seen[$id]=1
        progressSeen=1
        shots+=("$name-progress.png	$what's progress window	$(shoot "$id" "$out/shots/$name-progress.png")")
      elif { [ "$title" = "提示" ] || [ "$title" = "警告" ]; } && [ -n "$(placement "$id")" ]; then
        seen[$id]=1
        # one box at a time: the previous one is answered first
        [ -n "$answering" ] && wait "$answering"
        local spec=${boxNames[boxes]:-box$((boxes + 1))=a box}
        boxes=$((boxes + 1))
        boxShots+=("${#shots[@]}")
        shots+=("$name-${spec%%=*}.png	${spec#*=}	$(shoot "$id" "$out/shots/$name-${spec%%=*}.png")")
        wine "$bin/boxwatch.exe" "$(winpath "$out/$name-boxes.txt")" 1 30000 yes >/dev/null 2>&1 &
        answering=$!
      fi
    done < <(windows)
    sleep 0.1
  done
  wait "$pid"
  [ -n "$answering" ] && wait "$answering"
  set -e
  [ -n "$progressSeen" ] || shots+=("$name-progress.png	$what's progress window	it was never seen")
  # a box's caption and text come from its answer's record; boxes are answered in the order shot
  local k=0 caption text file description missing
  while IFS=$'\t' read -r _ _ _ caption text && ((k < ${#boxShots[@]})); do
    IFS=$'\t' read -r file description missing <<< "${shots[boxShots[k]]}"
    shots[boxShots[k]]="$file	$description ($caption: $text)	$missing"
    k=$((k + 1))
  done < <(tr -d '\r' < "$out/$name-boxes.txt")
  printf '%s\n' "${shots[@]}" >> "$out/shots.txt"
}

echo "== installing the patch package"
install "$out/P20261216.exe" patch "the patch" "question=the question" "closing-message=the patch's closing message"
echo "== installing the template package"
install "$out/浙江模板.exe" template "the template" "closing-message=the template's closing message"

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
echo "== screenshots (build/demo/shots/)"
while IFS=$'\t' read -r file what missing; do
  if [ -z "$missing" ]; then printf '%-30s %s\n' "$file" "$what"; else printf '%-30s not taken: %s, %s\n' "$file" "$what" "$missing"; fi
done < "$out/shots.txt"
