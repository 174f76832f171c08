#!/bin/sh
# The build's compiler launcher: "compile-launcher.sh CCACHE COMPILER ARGS...".
# A precompiled header is made from nothing old: its previous .gch is removed
# first. Left in place beside the header that the compile's -include names,
# ccache takes it for a header the compile uses, keys the result by the old
# .gch instead of the headers' new text, and so can hand back a .gch made
# from other sources (units on it then fail with "redefinition" errors).
ccache=$1
shift
header=0
out=
prev=
for arg in "$@"; do
  case $prev in
    -x) case $arg in c-header|c++-header) header=1 ;; esac ;;
    -o) out=$arg ;;
  esac
  prev=$arg
done
if [ "$header" = 1 ] && [ -n "$out" ]; then
  rm -f -- "$out"
fi
exec "$ccache" "$@"
