// Load generator: N signed-in ends route kind-1 packets in pairs through a relay on loopback and report
// packets per second, p50/p99 latency, the relay's CPU use and its memory per end.
//   NODE_PATH=tools/node_modules node bench/relay_load.mjs <zelko_relay binary> [seconds] [workers]
// Each N runs against zelko_relay and against the plain Node relay in bench/relay_ws_baseline.mjs. The ends
// are spread over worker threads so the generator itself is less of a limit.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';
import { newAccount, packet, signIn, startRelay, stopped, within } from '../relay/tests/relay_client.mjs';

const window = 8;
const payloadSize = 256;

// One worker: its pairs of ends, a closed loop of `window` packets in flight per pair.
async function pairsWorker({ url, pairs, seconds }) {
  const sides = [];
  for (let i = 0; i < pairs; i++) {
    const a = newAccount();
    const b = newAccount();
    sides.push([await signIn(url, a), await signIn(url, b), b]);
  }
  parentPort.postMessage({ ready: true });
  await new Promise((resolve) => parentPort.once('message', resolve));
  const latencies = [];
  let delivered = 0;
  let running = true;
  const started = process.hrtime.bigint();
  await Promise.all(sides.map(([from, to, toAccount]) => new Promise((resolve) => {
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
    setTimeout(() => {
      running = false;
      if (inFlight === 0) resolve();
      setTimeout(resolve, 10000);
    }, seconds * 1000);
  })));
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  for (const [a, b] of sides) { a.close(); b.close(); }
  parentPort.postMessage({ latencies, delivered, elapsed });
}

function rssOf(pid) {
  return Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]) * 1024;
}
function cpuOf(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime + stime in seconds (100 ticks a second)
}

function startBaseline(here) {
  const child = spawn(process.execPath, [path.join(here, 'relay_ws_baseline.mjs')], { stdio: ['ignore', 'pipe', 'inherit'] });
  process.on('exit', () => { if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL'); });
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

async function run(binary, here, kind, n, seconds, workers) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelko-relay-bench-'));
  const relay = kind === 'zelko' ? startRelay(binary, path.join(folder, 'data')) : startBaseline(here);
  const url = `ws://127.0.0.1:${await relay.port}/hub`;
  const before = rssOf(relay.child.pid);
  const pairs = n / 2;
  const count = Math.min(workers, pairs);
  const team = [];
  for (let w = 0; w < count; w++) {
    const share = Math.floor(pairs / count) + (w < pairs % count ? 1 : 0);
    team.push(new Worker(fileURLToPath(import.meta.url), { workerData: { url, pairs: share, seconds } }));
  }
  await Promise.all(team.map((w) => new Promise((resolve) => w.once('message', resolve))));
  const idle = rssOf(relay.child.pid);
  const cpuBefore = cpuOf(relay.child.pid);
  const results = team.map((w) => new Promise((resolve) => w.once('message', resolve)));
  team.forEach((w) => w.postMessage('go'));
  const all = await Promise.all(results);
  const cpu = cpuOf(relay.child.pid) - cpuBefore;
  const loaded = rssOf(relay.child.pid);
  await Promise.all(team.map((w) => w.terminate()));
  relay.child.kill('SIGTERM');
  await stopped(relay.child).catch(() => relay.child.kill('SIGKILL'));
  fs.rmSync(folder, { recursive: true, force: true });
  const latencies = all.flatMap((r) => r.latencies).sort((a, b) => a - b);
  const elapsed = Math.max(...all.map((r) => r.elapsed));
  const pick = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))] ?? NaN;
  return {
    kind, n,
    perSecond: Math.round(all.reduce((s, r) => s + r.delivered, 0) / elapsed),
    p50: pick(0.5), p99: pick(0.99),
    cpu: Math.round((cpu / elapsed) * 100),
    rssPerEnd: Math.round((idle - before) / n),
    rssLoadedPerEnd: Math.round((loaded - before) / n),
  };
}

// Hands 2,000 held packets of 4 KiB (the most one account may have held) to a device that signs in.
async function handOver(binary) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelko-relay-bench-'));
  const relay = startRelay(binary, path.join(folder, 'data'));
  const url = `ws://127.0.0.1:${await relay.port}/hub`;
  const from = newAccount();
  const to = newAccount();
  const sender = await signIn(url, from);
  const count = 2000;
  for (let i = 0; i < count; i++) sender.send(packet(i, to.id, Buffer.alloc(4096 - 17)));
  await sender.next((m) => m.ack === count - 1, 60000, 'the last hold');
  const started = process.hrtime.bigint();
  const receiver = await signIn(url, to);
  for (let i = 0; i < receiver.answer.held; i++) await receiver.next(Buffer.isBuffer, 60000, 'a held packet');
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  const held = receiver.answer.held;
  sender.close();
  receiver.close();
  relay.child.kill('SIGTERM');
  await stopped(relay.child).catch(() => relay.child.kill('SIGKILL'));
  fs.rmSync(folder, { recursive: true, force: true });
  return { held, ms };
}

if (!isMainThread) {
  await pairsWorker(workerData);
} else {
  const binary = process.argv[2];
  const seconds = Number(process.argv[3] ?? 5);
  const workers = Number(process.argv[4] ?? 4);
  const here = path.dirname(fileURLToPath(import.meta.url));
  const rows = [];
  for (const n of [10, 100, 200]) for (const kind of ['zelko', 'node-ws']) rows.push(await run(binary, here, kind, n, seconds, workers));
  console.log(`kind-1 packets of ${payloadSize} B, ${window} in flight per pair, ${seconds} s per run, ${workers} generator threads`);
  console.log('relay      N    pkts/s   p50 ms   p99 ms  relay CPU%  RSS/end idle  RSS/end loaded');
  for (const r of rows) {
    console.log(`${r.kind.padEnd(8)} ${String(r.n).padStart(4)} ${String(r.perSecond).padStart(9)} ${r.p50.toFixed(2).padStart(8)} ` +
      `${r.p99.toFixed(2).padStart(8)} ${String(r.cpu).padStart(11)} ${String(r.rssPerEnd).padStart(13)} ${String(r.rssLoadedPerEnd).padStart(15)}`);
  }
  for (const n of [10, 100, 200]) {
    const z = rows.find((r) => r.kind === 'zelko' && r.n === n);
    const b = rows.find((r) => r.kind === 'node-ws' && r.n === n);
    console.log(`N=${n}: zelko_relay / node ws: throughput ${(z.perSecond / b.perSecond).toFixed(2)}x, p99 ${(z.p99 / b.p99).toFixed(2)}x`);
  }
  const given = await handOver(binary);
  console.log(`hand-over at sign-in: ${given.held} held packets of 4 KiB in ${given.ms.toFixed(1)} ms, sign-in included`);
  process.exit(0);
}
