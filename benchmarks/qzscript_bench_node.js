// The baseline of qzscript_bench: the same script text in node, the best of
// at least five rounds spread over 3 s (as the program times its own); prints "NAME MS" for each benchmark for the program to read. Run
// it with and without --jitless (node as an interpreter only, and with its
// compiler). Edit0 and dsRows stand for the component and the dataset the
// program gives the script.
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const n = Number(process.argv[2] || 1000000);
const depth = Number(process.argv[3] || 20);
const rows = Number(process.argv[4] || 100000);

globalThis.Edit0 = {
  v: 0,
  get Value() { return this.v; },
  set Value(x) { this.v = x; },
};
const table = [];
for (let r = 0; r < rows; r++) table.push({ AMT: r % 1000 });
globalThis.dsRows = {
  GetRowCount() { return table.length; },
  GetColumn(r, col) { return table[r][col]; },
};

vm.runInThisContext(fs.readFileSync(path.join(__dirname, 'qzscript_bench_script.js'), 'utf8'));

function best(work) {
  let shortest = Infinity;
  const first = process.hrtime.bigint();
  for (let k = 0; k < 5 || Number(process.hrtime.bigint() - first) < 3e9; k++) {
    const start = process.hrtime.bigint();
    work();
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    if (ms < shortest) shortest = ms;
  }
  return shortest;
}

console.log('loop ' + best(() => loop(n)).toFixed(3));
console.log('fib ' + best(() => fib(depth)).toFixed(3));
console.log('joins ' + best(() => joins(10000)).toFixed(3));
console.log('sort ' + best(() => sortArray(1000)).toFixed(3));
console.log('props ' + best(() => props(10000)).toFixed(3));
console.log('rows ' + best(() => sumColumn(rows)).toFixed(3));
