// The scripts the interpreter benchmark times, written in the platform's
// script language; node runs the same text as the baseline.
function loop(n) {
  var s = 0;
  for (var i = 0; i < n; i += 1) {
    s += i % 7;
  }
  return s;
}

function fib(n) {
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}
