# Sourced: a throw-away Wine prefix and a virtual display for one run.
# Sets LANG and LC_ALL (code page 936), WINEPREFIX, DISPLAY, WINEDEBUG and WINE_LOADER; registers a cleanup trap.
WINE_LOADER=/usr/lib/wine/wine64
# the users' ANSI code page, 936: Wine takes it from this locale (scripts/setup.sh generates it)
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="$(mktemp -d /tmp/setup-wine.XXXXXX)"
_xvfb_pid=""
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      _xvfb_pid=$!
      export DISPLAY=":$n"
      break
    fi
  done
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
wine_env_cleanup() {
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  [ -n "$_xvfb_pid" ] && kill "$_xvfb_pid" >/dev/null 2>&1 || true
  case "$WINEPREFIX" in /tmp/setup-wine.*) rm -rf "$WINEPREFIX" ;; esac
}
trap wine_env_cleanup EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
# Chinese text in dialogs and windows: link the UI fonts to WenQuanYi Micro Hei.
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" SimSun; do
  "$WINE_LOADER" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
done
"$WINE_LOADER" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
  /v "宋体" /t REG_SZ /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
wineserver -w
# keep one server alive for the whole run so each test starts fast
wineserver -p >/dev/null 2>&1 || true
