#!/usr/bin/env bash
# Drives the demo at a real terminal (tmux): editing with the arrow keys,
# history, Tab completion, Ctrl-C cancelling a stalled request, the line that
# says a request waits, Ctrl-Z and fg, bytes that are not UTF-8, Ctrl-L, a
# window made narrower, Ctrl-D.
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

# The terminal is UTF-8 (-u) even when the test runs without a locale. The
# demo is a job of an interactive shell, so that Ctrl-Z stops it and fg
# brings it back. The demo is the job's only process: a shell of its own
# would stop at once, before the demo has let go of the terminal. The exit
# status is written whenever the job stops or ends (by the first line and by
# each fg), and the last one written is the demo's own.
t -u new-session -d -s "$session" -x 150 -y 60 \
  "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile"
wait_for '^\$ $'
write_exit="echo \"EXIT=\$?\" > '$work/exit'"
type_text "sh -c 'echo \$\$ > \"\$1\"; exec \"\$2\"' sh '$work/pid' '$demo'; $write_exit"
key Enter
wait_for '^> $'
demo_pid=$(cat "$work/pid")

# The banner's lines fit 80 columns.
screen | sed -n '/^Demo: /,/^Connected!$/p' | while IFS= read -r line; do
  [ "$(printf '%s' "$line" | LC_ALL=C.UTF-8 wc -m)" -le 80 ] || fail "a banner line over 80 columns: $line"
done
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
from_lines_since() { [ "$(from_lines)" -gt "$1" ]; }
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
poll "status after output was held back" from_lines_since "$before"

# The last rows of the screen, joined with "/", blanks at their ends dropped.
last_rows() { screen | sed 's/ *$//' | grep -v '^$' | tail -n "$1" | tr '\n' '/'; }
waiting_line='waiting for the planner… (Ctrl-C cancels)'
waiting_shown() { [ "$(screen | grep -v '^$' | tail -n 1)" = "$waiting_line" ]; }

# A request that has not answered after a second says so on the line its
# answer goes to; Ctrl-C takes that line away, as if it had never been there.
type_text 'loc Stalled'
key Enter
poll "the waiting line" waiting_shown
key C-c
wait_for '^request cancelled$'
poll "a fresh prompt" fresh_prompt
[ "$(last_rows 5)" = 'T> loc Stalled/^C/request cancelled/Nørre Torv -> Harbour/T>/' ] ||
  fail "the screen after the waiting line was cancelled"
# A Tab's place search that waits says so below the line, and the line is as
# it was once Ctrl-C has ended the search.
type_text 'to Stalled'
key Tab
poll "the Tab's waiting line" waiting_shown
key C-c
poll "the search to end" waits_for_key
type_text '!'
wait_for '^T> to Stalled! *$'
[ "$(last_rows 2)" = 'Nørre Torv -> Harbour/T> to Stalled!/' ] ||
  fail "the screen after the Tab's waiting line"
key C-u

# Ctrl-Z on a half-typed line, then fg: the terminal's mode is set again and
# the search line, the prompt and the text are drawn again, the cursor where
# it was; then Tab completion and a command work.
stops() { screen | grep -c 'Stopped' || true; }
stopped_since() { [ "$(stops)" -gt "$1" ]; }
cursor_column() { t display-message -p -t "$session" '#{cursor_x}'; }
before=$(stops)
type_text 'to Tow'
key Left Left
key C-z
poll "the stop" stopped_since "$before"
wait_for '^\$ $'
type_text "fg; $write_exit"
key Enter
wait_for '^T> to Tow$'
[ "$(last_rows 2)" = 'Nørre Torv -> Harbour/T> to Tow/' ] || fail "the line drawn again after fg"
[ "$(cursor_column)" = 7 ] || fail "the cursor after fg is at column $(cursor_column), not 7"
key End
key Tab
wait_for '^T> to Tower +$'
key Tab
wait_for '^Tower Pier *$'
[ "$(last_rows 4)" = 'Tower Hill/Tower Green/Tower Pier/T> to Tower/' ] ||
  fail "the list of stops after fg"
key C-u
before=$(from_lines)
type_text 'status'
key Enter
poll "status after fg" from_lines_since "$before"

# Ctrl-Z while a request waits: the request goes on, and after fg its
# waiting line is back until the answer (here Ctrl-C's) comes.
before=$(stops)
type_text 'loc Stalled'
key Enter
poll "the waiting line" waiting_shown
key C-z
poll "the stop" stopped_since "$before"
wait_for '^\$ $'
type_text "fg; $write_exit"
key Enter
poll "the waiting line after fg" waiting_shown
key C-c
wait_for '^request cancelled$'
poll "a fresh prompt" fresh_prompt
[ "$(last_rows 4)" = '^C/request cancelled/Nørre Torv -> Harbour/T>/' ] ||
  fail "the screen after a request resumed and cancelled"

# A byte that is not UTF-8 (a four-byte lead, Latin-1's ö, a lone
# continuation byte) reads as U+FFFD and takes no key after it: the command
# runs on the Enter that follows. A character sent a byte at a time arrives whole.
for byte in f0 f6 80; do
  type_text "x$byte"
  key -H "$byte"
  key Enter
  wait_for "^unknown command 'x$byte�'\$"
done
type_text 'loc N'
key -H c3
key -H b8
wait_for '^T> loc Nø$'
key C-u

# Ctrl-L clears the screen and draws the search line again above the prompt,
# the line and the cursor as they were.
type_text 'to Tow'
key Left Left
key C-l
top_rows() { t capture-pane -t "$session" -p | sed 's/ *$//' | head -n "$1" | tr '\n' '/'; }
cleared() { [ "$(top_rows 3)" = 'Nørre Torv -> Harbour/T> to Tow//' ]; }
poll "the screen cleared, the search line above the prompt" cleared
[ "$(cursor_column)" = 7 ] || fail "the cursor after Ctrl-L is at column $(cursor_column), not 7"
type_text '!'
wait_for '^T> to T!ow$'
key End
key C-u

# A window made narrower: the wrapped line being typed is laid out for the
# new width, and editing at its start goes on right.
long=$(printf 'abcdefghij%.0s' $(seq 1 20))
type_text "loc $long"
wait_for "$long"
t resize-window -t "$session" -x 50
key C-a
type_text 'Z'
rows() { t capture-pane -t "$session" -p | sed 's/ *$//' | grep -v '^$' | tail -n "$1" | tr '\n' '/'; }
expected=$(printf '%s' "T> Zloc $long" | fold -w 50 | tr '\n' '/')/
laid_out() { [ "$(rows 5)" = "$expected" ]; }
poll "the line laid out at 50 columns" laid_out
key C-e
key C-u
t resize-window -t "$session" -x 150

# Ctrl-D on an empty line ends the program with status 0.
rm -f "$work/exit"
key C-d
poll "the program to end" test -s "$work/exit"
[ "$(cat "$work/exit")" = "EXIT=0" ] || fail "exit status: $(cat "$work/exit")"
echo "terminal session passed"
