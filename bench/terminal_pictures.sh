#!/bin/sh
# What ZEB's pictures cost in a terminal: ZEB runs in tmux (160x60, TERM=xterm-256color
# unless TERM_FOR_ZEB says otherwise, COLORTERM from COLORTERM_FOR_ZEB) on the demo pack.
# Over the same real-time span, in the same run, it measures the process's CPU (user +
# system from /proc, all threads) and the bytes it wrote to the terminal (tmux's
# pipe-pane): while the animated logo waits for a key, while the browser waits for a key
# (the idle baseline), and in the model view with no key and with 30 keys (Left, one
# every 250 ms, each drawn alone), whose difference is the CPU of a key. Not run by the tests.
# Usage: bench/terminal_pictures.sh [BUILD_DIR] [SECONDS]
# Goal: the logo below 10 % of a core; a model view key below 15 ms of CPU; nothing
# written while nothing changes.
set -eu
build=$(cd "${1:-build}" && pwd)
span=${2:-5}
work=$(mktemp -d /tmp/zeb-termpics-XXXXXX)
cp "$build/demo.pak" "$work/"
sock=zeb-termpics-$$
t="tmux -L $sock -f /dev/null"
trap '$t kill-server 2>/dev/null; rm -rf "$work" "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"' EXIT
hz=$(getconf CLK_TCK)

$t new-session -d -s b -x 160 -y 60 -c "$work" \
  "env TERM=${TERM_FOR_ZEB:-xterm-256color} ${COLORTERM_FOR_ZEB:+COLORTERM=$COLORTERM_FOR_ZEB} PS1='$ ' sh"
sleep 0.3
$t pipe-pane -t b -o "cat >> $work/written"
$t send-keys -t b "exec '$build/zeb' --display=terminal demo.pak" Enter
sleep 1.5
pid=$($t display -p -t b '#{pane_pid}')

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
written() { stat -c %s "$work/written"; }
# Prints "<CPU % of a core> <bytes a second> <CPU ms> <seconds>" over the span (or as long
# as $1 runs, a command or : run in the background).
measure() {
  c0=$(cpu_ticks); b0=$(written); s0=$(date +%s%N)
  "$@" &
  sleep "$span"
  wait
  c1=$(cpu_ticks); b1=$(written); s1=$(date +%s%N)
  echo "$c0 $c1 $b0 $b1 $s0 $s1" | awk -v hz="$hz" '{
    s = ($6 - $5) / 1e9; ms = ($2 - $1) * 1000 / hz
    printf "%.1f %.0f %.0f %.3f\n", ms / 10 / s, ($4 - $3) / s, ms, s }'
}
thirty_lefts() { i=0; while [ $i -lt 30 ]; do $t send-keys -t b Left; sleep 0.25; i=$((i + 1)); done; }
report() { echo "$2" | awk -v what="$1" '{ printf "%-34s %6.1f %% of a core %10.0f bytes/s\n", what, $1, $2 }'; }

logo=$(measure :)
$t send-keys -t b Space
sleep 1
browser=$(measure :)
# From 5. progs.dat down to 36. progs/globe.mdl, and its model view.
i=0; while [ $i -lt 31 ]; do $t send-keys -t b Down; i=$((i + 1)); done
sleep 0.5
$t send-keys -t b F5
sleep 1
$t send-keys -t b m
sleep 1.5
model_idle=$(measure :)
model_keys=$(measure thirty_lefts)
$t send-keys -t b Escape
sleep 0.5
$t send-keys -t b Escape

echo "ZEB in tmux 160x60, TERM=${TERM_FOR_ZEB:-xterm-256color} COLORTERM=${COLORTERM_FOR_ZEB:-}, ${span} s each"
report "animated logo, waiting for a key" "$logo"
report "browser, waiting for a key" "$browser"
report "model view, no key" "$model_idle"
report "model view, 30 keys" "$model_keys"
echo "$model_idle $model_keys" | awk '{ printf "model view: %.1f ms of CPU a key (above the view without keys)\n", ($7 - $3 * $8 / $4) / 30 }'
