#!/bin/sh
# The relay's own test tool: writes to standard output and standard error in
# turn, shows its arguments, its folder and its input, and ends with code 3.
echo "out 1"
echo "err 1" >&2
echo "out 2"
echo "err 2" >&2
# printf, not echo: the shell's echo would read backslashes as escapes.
for arg in "$@"; do printf 'arg: %s\n' "$arg"; done
echo "pwd: $(pwd)"
if [ -n "${RELAY_SELFTEST_READ:-}" ] || [ ! -t 0 ]; then
  input=$(cat)
  [ -n "$input" ] && echo "input: $input"
fi
exit 3
