// Load generator: N signed-in ends route kind-1 packets in pairs through a relay on loopback and report
// packets per second, p50/p99 latency and the relay's memory per end.
//   node bench/relay_load.mjs <zelko_relay binary> [seconds]     (NODE_PATH=tools/node_modules)
// Runs each N against zelko_relay and against the plain Node relay in bench/relay_ws_baseline.mjs.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { newAccount, packet, signIn, startRelay, stopped, within } from '../relay/tests/relay_client.mjs';

const binary = process.argv[2];
const seconds = Number(process.argv[3] ?? 5);
const here = path.dirname(fileURLToPath(import.meta.url));
const window = 8;
const payloadSize = 256;

function rssOf(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(status.match(/VmRSS:\s+(\d+)/)[1]) * 1024;
}

function startBaseline() {
  const child = spawn(process.execPath, [path.join(here, 'relay_ws_baseline.mjs')], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = within(10000, 'the baseline relay', (resolve) => {
    let said = '';
    child.stdout.on('data', (c) => {
      said += c;
      const m = said.match(/listening on [^\s]*:(\d+)/);
      if (m) resolve(Number(m[1]));
    });
  });
  return { child, port };
}

async function run(kind, n) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelko-relay-bench-'));
  const relay = kind === 'zelko' ? startRelay(binary, path.join(folder, 'data')) : startBaseline();
  const url = `ws://127.0.0.1:${await relay.port}/hub`;
  const before = rssOf(relay.child.pid);
  const accounts = Array.from({ length: n }, () => newAccount());
  const ends = [];
  for (const account of accounts) ends.push(await signIn(url, account));
  const afterSignIn = rssOf(relay.child.pid);

  const latencies = [];
  let delivered = 0;
  let running = true;
  const started = process.hrtime.bigint();
  const pairs = [];
  for (let i = 0; i + 1 < n; i += 2) pairs.push([ends[i], ends[i + 1], accounts[i + 1]]);
  const loops = pairs.map(([from, to, toAccount]) => new Promise((resolve) => {
    let seq = 0;
    let inFlight = 0;
    const sendOne = () => {
      const payload = Buffer.alloc(payloadSize);
      payload.writeBigUInt64BE(process.hrtime.bigint(), 0);
      from.send(packet(seq++, toAccount.id, payload));
      inFlight++;
    };
    to.ws.on('message', (data, isBinary) => {
      if (!isBinary) return;
      latencies.push(Number(process.hrtime.bigint() - data.readBigUInt64BE(17)) / 1e6);
      delivered++;
      inFlight--;
      if (running) sendOne();
      else if (inFlight === 0) resolve();
    });
    for (let k = 0; k < window; k++) sendOne();
    setTimeout(() => { running = false; if (inFlight === 0) resolve(); }, seconds * 1000);
  }));
  const peak = setInterval(() => {}, 1000);
  await Promise.race([Promise.all(loops), new Promise((r) => setTimeout(r, seconds * 1000 + 10000))]);
  clearInterval(peak);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  const loaded = rssOf(relay.child.pid);
  latencies.sort((a, b) => a - b);
  const pick = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))] ?? NaN;
  for (const e of ends) e.close();
  relay.child.kill('SIGTERM');
  await stopped(relay.child).catch(() => relay.child.kill('SIGKILL'));
  fs.rmSync(folder, { recursive: true, force: true });
  return {
    kind, n,
    perSecond: Math.round(delivered / elapsed),
    p50: pick(0.5), p99: pick(0.99),
    rssPerEnd: Math.round((afterSignIn - before) / n),
    rssLoadedPerEnd: Math.round((loaded - before) / n),
    rssBase: before,
  };
}

const rows = [];
for (const n of [10, 100, 200]) {
  for (const kind of ['zelko', 'node-ws']) rows.push(await run(kind, n));
}
console.log(`kind-1 packets of ${payloadSize} B, ${window} in flight per pair, ${seconds} s per run`);
console.log('relay     N    pkts/s   p50 ms  p99 ms  RSS/end idle  RSS/end loaded  RSS before');
for (const r of rows) {
  console.log(`${r.kind.padEnd(8)} ${String(r.n).padStart(4)} ${String(r.perSecond).padStart(9)} ${r.p50.toFixed(2).padStart(8)} ` +
    `${r.p99.toFixed(2).padStart(7)} ${String(r.rssPerEnd).padStart(12)} ${String(r.rssLoadedPerEnd).padStart(15)} ${String(r.rssBase).padStart(11)}`);
}
for (const n of [10, 100, 200]) {
  const z = rows.find((r) => r.kind === 'zelko' && r.n === n);
  const b = rows.find((r) => r.kind === 'node-ws' && r.n === n);
  console.log(`N=${n}: zelko_relay / node ws throughput ratio ${(z.perSecond / b.perSecond).toFixed(2)}, p99 ratio ${(z.p99 / b.p99).toFixed(2)}`);
}
process.exit(0);
