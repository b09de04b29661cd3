#!/usr/bin/env bash
# Drives the demo at a real terminal (tmux): editing with the arrow keys,
# history, Tab completion, Ctrl-C cancelling a stalled request, Ctrl-D.
# Usage: terminal_test.sh path/to/vendra-demo
set -euo pipefail

demo=$1
work=$(mktemp -d)
session=vendra-terminal-$$
socket=$work/tmux.sock
t() { tmux -S "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

screen() { t capture-pane -t "$session" -p -J -S -200; }
fail() {
  echo "FAILED: $1"
  echo "--- screen ---"
  screen
  exit 1
}
# Polls the command given until it succeeds, for at most 15 seconds; fails
# the test with the description given when it never does.
poll() {
  local what=$1
  shift
  for _ in $(seq 1 150); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "waiting for $what"
}
screen_matches() { screen | grep -Eq -- "$1"; }
# Waits until the screen matches the extended regular expression.
wait_for() { poll "/$1/" screen_matches "$1"; }
# The cursor's row counted from the top of the scroll-back, unchanged by scrolling.
cursor_row() { t display-message -p -t "$session" '#{e|+:#{history_size},#{cursor_y}}'; }
cursor_below() { [ "$(cursor_row)" -gt "$1" ]; }
last_line() { screen | grep -v '^$' | tail -n 1; }
fresh_prompt() { [ "$(last_line)" = "T> " ]; }
type_text() { t send-keys -t "$session" -l -- "$1"; }
key() { t send-keys -t "$session" "$@"; }

# The terminal is UTF-8 (-u) even when the test runs without a locale.
t -u new-session -d -s "$session" -x 150 -y 60 \
  "sh -c 'echo \$\$ > \"\$1\"; exec \"\$2\"' sh '$work/pid' '$demo'; echo \"EXIT=\$?\" > '$work/exit'; sleep 30"
wait_for '^> $'
demo_pid=$(cat "$work/pid")
# Whether the shell waits for an answer (a futex) rather than for a key (poll).
waits_for_answer() { grep -q futex "/proc/$demo_pid/wchan"; }
waits_for_key() { ! waits_for_answer; }

# A correction with the arrow keys: "frm Nør" becomes "from Nør".
type_text 'frm Nør'
key Left Left Left Left Left
type_text 'o'
key Enter
wait_for '^Nørre Torv -> \?$'

type_text 'to Harbour'
key Enter
wait_for '^Nørre Torv -> Harbour$'
type_text 'next'
key Enter
wait_for '^T> $'
screen | grep -q '^\[1\] ' || fail "no leg table after next"

# Up recalls the previous line.
key Up
wait_for '^T> next$'
key C-u
# Ctrl-C drops the line being typed.
type_text 'from nowhere'
key C-c
wait_for '^T> $'
# The search line is shown again above the fresh prompt.
screen | grep -v '^$' | tail -n 2 | head -n 1 | grep -q '^Nørre Torv -> Harbour$' ||
  fail "no search line above the prompt after Ctrl-C"

# Tab completes the command word.
type_text 'det'
key Tab
wait_for '^T> details $'
type_text '1'
key Enter
wait_for '--\('

# Tab completes a place name from the planner's location search.
type_text 'from Nø'
key Tab
wait_for '^T> from Nørre Torv *$'
key C-u
# Several stops: their common beginning, then the list on a second Tab,
# then the prompt and the line again.
type_text 'to Tow'
key Tab
# (A line drawn again may keep blanks after its end.)
wait_for '^T> to Tower +$'
key Tab
wait_for '^Tower Pier *$'
screen | sed 's/ *$//' | grep -v '^$' | tail -n 4 | tr '\n' '/' |
  grep -q '^Tower Hill/Tower Green/Tower Pier/T> to Tower/$' ||
  fail "the list of stops and the line after it"
key C-u
# An ambiguous command word lists its candidates on the second Tab.
type_text 'ne'
key Tab
wait_for '^T> next *$'
key Tab
wait_for '^next  nexts *$'
key C-u
# Ctrl-C while a Tab's search waits returns to the line as it was.
type_text 'loc Stalled'
wait_for '^T> loc Stalled *$'
key Tab
poll "the completion's search" waits_for_answer
key C-c
poll "the search to end" waits_for_key
type_text '!'
wait_for '^T> loc Stalled! *$'
screen | grep -q 'request cancelled' && fail "a command ran for the cancelled search"
# Ctrl-C once the search is over drops the line as ever.
key C-c
poll "a fresh prompt" fresh_prompt

# Ctrl-C while a request waits cancels it, however soon after Enter it
# comes; the "^C" gets a line of its own and the search stays as it was.
type_text 'loc Stalled'
wait_for '^T> loc Stalled$'
row=$(cursor_row)
key Enter
# The cursor leaves the line once the shell has read it and runs the command.
poll "the line to be read" cursor_below "$row"
key C-c
wait_for '^request cancelled$'
screen | grep -q '^\^C$' || fail "no line feed after ^C"
type_text 'status'
key Enter
wait_for '^From: Nørre Torv$'
wait_for '^  To: Harbour$'
last_line | grep -q '^T> $' || fail "the prompt lost its loaded trip"

# Ctrl-C while the terminal holds the output back (Ctrl-S) must not silence
# the rest of the run: a write it interrupts goes on once output resumes.
from_lines() { screen | grep -c '^From: Nørre Torv$' || true; }
blocked_in_write() { grep -Eq 'tty_write|wait_woken' "/proc/$demo_pid/wchan" 2>/dev/null; }
before=$(from_lines)
type_text 'loc Stalled'
key Enter
poll "the request to wait" waits_for_answer
key C-s
key C-c
for _ in $(seq 1 20); do
  blocked_in_write && break
  sleep 0.1
done
if blocked_in_write; then
  key C-c
  key C-q
else
  # Linux's terminal restarts output held back by Ctrl-S when Ctrl-C comes.
  echo "skipped: Ctrl-C while output is held back (this kernel's terminal lets Ctrl-C restart the output)"
  key C-q
fi
wait_for '^request cancelled$'
poll "a fresh prompt" fresh_prompt
type_text 'status'
key Enter
poll "status after output was held back" test "$(from_lines)" -gt "$before"

# Ctrl-D on an empty line ends the program with status 0.
key C-d
poll "the program to end" test -s "$work/exit"
[ "$(cat "$work/exit")" = "EXIT=0" ] || fail "exit status: $(cat "$work/exit")"
echo "terminal session passed"
