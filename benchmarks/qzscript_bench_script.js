// The scripts the interpreter benchmark times, written in the platform's
// script language; node runs the same text as the baseline. Edit0 (a
// component with a Value property) and dsRows (a dataset with the column
// AMT) come from the program that runs the script.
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

// A text of n joins; its length.
function joins(n) {
  var s = "";
  for (var i = 0; i < n; i += 1) {
    s = s + "," + i;
  }
  return s.length;
}

// n pseudo-random numbers sorted in place by insertion; a checksum of the
// sorted order.
function sortArray(n) {
  var a = new Array(n);
  var x = 12345;
  for (var i = 0; i < n; i += 1) {
    x = (x * 1103 + 12345) % 65536;
    a[i] = x;
  }
  for (var k = 1; k < n; k += 1) {
    var v = a[k];
    var j = k - 1;
    while (j >= 0 && a[j] > v) {
      a[j + 1] = a[j];
      j -= 1;
    }
    a[j + 1] = v;
  }
  var c = 0;
  for (var m = 0; m < n; m += 1) {
    c = (c * 31 + a[m]) % 1000003;
  }
  return c;
}

// n reads and n writes of a component's property.
function props(n) {
  Edit0.Value = 0;
  for (var i = 0; i < n; i += 1) {
    Edit0.Value = Edit0.Value + 1;
  }
  return Edit0.Value;
}

// The sum of a dataset's column over its rows.
function sumColumn(n) {
  var s = 0;
  var rows = dsRows.GetRowCount();
  for (var r = 0; r < rows; r += 1) {
    s += dsRows.GetColumn(r, "AMT");
  }
  return s;
}

// n rounds that each make a text and an array nothing keeps.
function garbage(n) {
  var kept = 0;
  for (var i = 0; i < n; i += 1) {
    var t = "row " + i;
    var a = [i, t];
    kept += a.length;
  }
  return kept;
}
