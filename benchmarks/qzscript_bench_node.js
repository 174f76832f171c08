// The baseline of qzscript_bench: the same script text in node, best of five
// rounds; prints "loop MS" and "fib MS" for the benchmark program to read.
const fs = require('fs');
const path = require('path');
const vm = require('vm');

vm.runInThisContext(fs.readFileSync(path.join(__dirname, 'qzscript_bench_script.js'), 'utf8'));

function best(work) {
  let shortest = Infinity;
  for (let k = 0; k < 5; k++) {
    const start = process.hrtime.bigint();
    work();
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    if (ms < shortest) shortest = ms;
  }
  return shortest;
}

const n = Number(process.argv[2] || 1000000);
const depth = Number(process.argv[3] || 20);
console.log('loop ' + best(() => loop(n)).toFixed(3));
console.log('fib ' + best(() => fib(depth)).toFixed(3));
