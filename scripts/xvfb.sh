# Sourced by the scripts that need an X display of their own.
#   xvfb_start [WxHxD]   starts a private Xvfb, exports DISPLAY, returns once the
#                        server answers; 1 when it could not be started
#   xvfb_stop            stops it (also safe when none was started)
# Xvfb picks a free display itself and writes its number to -displayfd only
# once it accepts connections; xdpyinfo (or xdotool) then confirms it answers.
XVFB_PID=""

xvfb_start() {
  local screen=${1:-800x600x24} fifo n="" answered=""
  command -v Xvfb >/dev/null 2>&1 || { echo "xvfb: Xvfb is missing (scripts/setup.sh installs it)" >&2; return 1; }
  fifo=$(mktemp -u /tmp/kelvaron-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 20 n <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$n" ]; then
    echo "xvfb: the server did not start" >&2
    xvfb_stop
    return 1
  fi
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    if command -v xdpyinfo >/dev/null 2>&1; then
      xdpyinfo >/dev/null 2>&1 && answered=1
    else
      xdotool getdisplaygeometry >/dev/null 2>&1 && answered=1
    fi
    [ -n "$answered" ] && return 0
    sleep 0.1
  done
  echo "xvfb: display $DISPLAY does not answer" >&2
  xvfb_stop
  return 1
}

xvfb_stop() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  XVFB_PID=""
}
