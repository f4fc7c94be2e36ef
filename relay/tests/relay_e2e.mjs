// End-to-end checks of zelko_relay with a real WebSocket client: sign-in, refusals, routing, held packets,
// room history, malformed and oversized frames, and held packets surviving a killed process.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { End, newAccount, packet, roomFrame, sign, signIn, startRelay, stopped, within } from './relay_client.mjs';

const binary = process.argv[2];
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelko-relay-e2e-'));
const data = path.join(folder, 'data');
let relay = startRelay(binary, data);
let url = `ws://127.0.0.1:${await relay.port}/hub`;
const results = [];

async function check(name, body) {
  try {
    await body();
    results.push(`ok   ${name}`);
  } catch (error) {
    results.push(`FAIL ${name}: ${error.stack}`);
  }
}

const alice = newAccount();
const bob = newAccount();
const carol = newAccount();

await check('the relay folder is private', async () => {
  assert.equal(fs.statSync(data).mode & 0o777, 0o700);
});

await check('a plain HTTP request of the root gets the banner, a handshake elsewhere 404', async () => {
  const root = await fetch(`http://127.0.0.1:${await relay.port}/`);
  assert.equal(root.status, 200);
  assert.match(root.headers.get('content-type'), /^text\/plain/);
  assert.equal(await root.text(), 'Zelko Doviridaz relay\n');
  const other = await fetch(`http://127.0.0.1:${await relay.port}/some/where?x=1`);
  assert.equal(other.status, 200);
  assert.ok((await other.text()).startsWith('Zelko Doviridaz relay'));
  const handshake = await new Promise((resolve, reject) => {
    const socket = net.connect(Number(new URL(url).port), '127.0.0.1', () =>
      socket.write('GET /elsewhere HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
        'Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n'));
    let got = '';
    socket.on('data', (chunk) => (got += chunk));
    socket.on('end', () => resolve(got));
    socket.on('error', reject);
  });
  assert.match(handshake, /^HTTP\/1\.1 404 /);
});

await check('sign-in with a signature made by Node, and a refused bad signature', async () => {
  const a = await signIn(url, alice, { device: 'laptop' });
  assert.equal(a.answer.ok, true);
  assert.equal(a.answer.held, 0);
  assert.equal(typeof a.answer.now, 'number');
  a.close();
  const wrong = await signIn(url, bob, {}, sign(bob, Buffer.from('something else')));
  assert.deepEqual(wrong.answer, { ok: false, err: 'bad hello' });
  assert.equal((await wrong.closedWith()).code, 4400);
  const stolen = await signIn(url, bob, { key: alice.key.toString('base64') });
  assert.equal(stolen.answer.ok, false);
  assert.equal((await stolen.closedWith()).code, 4400);
});

await check('a direct packet reaches the other end and is acknowledged', async () => {
  const a = await signIn(url, alice);
  const b = await signIn(url, bob);
  const payload = crypto.randomBytes(300);
  a.send(packet(7, bob.id, payload));
  const got = await b.next(Buffer.isBuffer, 10000, 'the packet');
  assert.deepEqual(got, Buffer.concat([Buffer.from([1]), alice.id, payload]));
  assert.deepEqual(await a.next((m) => m.ack !== undefined), { ack: 7, here: true });
  // A frame without payload is below the shortest packet and dropped without an answer.
  a.send(packet(8, bob.id, Buffer.alloc(0)));
  a.send(packet(9, bob.id, Buffer.from('!')));
  assert.equal((await b.next(Buffer.isBuffer)).length, 18);
  assert.deepEqual(await a.next((m) => m.ack !== undefined), { ack: 9, here: true });
  a.close();
  b.close();
});

await check('held packets reach a later sign-in in order', async () => {
  const a = await signIn(url, alice);
  const sent = [];
  for (let i = 0; i < 5; i++) {
    const payload = Buffer.from(`held ${i}`);
    sent.push(payload);
    a.send(packet(100 + i, carol.id, payload));
    assert.deepEqual(await a.next((m) => m.ack !== undefined), { ack: 100 + i, here: false });
  }
  const c = await signIn(url, carol, { device: 'phone' });
  assert.equal(c.answer.held, 5);
  for (const payload of sent) {
    assert.deepEqual(await c.next(Buffer.isBuffer), Buffer.concat([Buffer.from([1]), alice.id, payload]));
  }
  a.close();
  c.close();
});

await check('a joiner receives the room history', async () => {
  const room = crypto.randomBytes(16);
  const token = crypto.randomBytes(32).toString('hex');
  const a = await signIn(url, alice);
  a.json({ join: room.toString('hex'), token });
  const joined = await a.next((m) => m.room !== undefined);
  assert.equal(joined.ok, true);
  assert.deepEqual(joined.members, []);
  const kept = [Buffer.from('first'), Buffer.from('second')];
  for (const payload of kept) a.send(roomFrame(3, room, payload));
  a.send(roomFrame(2, room, Buffer.from('not kept')));
  const b = await signIn(url, bob);
  // Join only once the relay has taken alice's frames: a ping after them comes back after them.
  a.json({ ping: 1 });
  await a.next((m) => m.pong === 1);
  b.json({ join: room.toString('hex'), token });
  const answer = await b.next((m) => m.room !== undefined);
  assert.equal(answer.ok, true);
  assert.deepEqual(answer.members, [alice.hex]);
  for (const payload of kept) {
    assert.deepEqual(await b.next(Buffer.isBuffer), Buffer.concat([Buffer.from([2]), room, alice.id, payload]));
  }
  assert.deepEqual(await a.next((m) => m.came !== undefined), { room: room.toString('hex'), came: bob.hex });
  b.json({ join: room.toString('hex'), token: 'f'.repeat(64) });
  a.close();
  b.close();
});

// A raw connection that writes its own handshake and frames.
function rawEnd(port) {
  const socket = net.connect(port, '127.0.0.1');
  let buffer = Buffer.alloc(0);
  let ended = false;
  const waiters = [];
  socket.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    waiters.splice(0).forEach((w) => w());
  });
  socket.on('close', () => {
    ended = true;
    waiters.splice(0).forEach((w) => w());
  });
  socket.on('error', () => {});
  const until = (test, what) => within(10000, what, (resolve) => {
    const look = () => (test(buffer) ? resolve(buffer) : waiters.push(look));
    look();
  });
  socket.write('GET /hub HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
    `Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ${crypto.randomBytes(16).toString('base64')}\r\n\r\n`);
  return { socket, until, ended: () => ended };
}

function maskedFrame(first, payload, lengthBytes = null) {
  const mask = crypto.randomBytes(4);
  let head;
  if (lengthBytes) head = Buffer.concat([Buffer.from([first]), lengthBytes]);
  else if (payload.length < 126) head = Buffer.from([first, 0x80 | payload.length]);
  else if (payload.length < 65536) { head = Buffer.from([first, 0x80 | 126, 0, 0]); head.writeUInt16BE(payload.length, 2); }
  else { head = Buffer.alloc(10); head[0] = first; head[1] = 0x80 | 127; head.writeBigUInt64BE(BigInt(payload.length), 2); }
  const body = Buffer.from(payload);
  for (let i = 0; i < body.length; i++) body[i] ^= mask[i & 3];
  return Buffer.concat([head, mask, body]);
}

await check('malformed and over-long frames are refused without harming other ends', async () => {
  const port = await relay.port;
  const a = await signIn(url, alice);
  const b = await signIn(url, bob);
  const cases = [
    ['a frame of no kind', maskedFrame(0x83, Buffer.from('x'))],
    ['a piece of no message', maskedFrame(0x80, Buffer.from('x'))],
    ['a control frame in pieces', maskedFrame(0x09, Buffer.alloc(0))],
    ['a first message over 16,384 bytes', maskedFrame(0x81, Buffer.alloc(16385, 0x20))],
    ['a length far past any limit', Buffer.from([0x82, 0xff, 0x7f, 0xff, 0xff, 0xff])],
  ];
  for (const [what, bytes] of cases) {
    const raw = rawEnd(port);
    const head = await raw.until((b) => b.includes('\r\n\r\n') || raw.ended(), 'the handshake');
    assert.ok(head.toString().startsWith('HTTP/1.1 101'), what);
    raw.socket.write(bytes);
    await raw.until(() => raw.ended(), `the relay to cut ${what}`);
  }
  // A first message over 16,384 bytes from a real client is cut too.
  const big = new End(url);
  await big.next((m) => m.hello !== undefined);
  big.send(Buffer.alloc(20000));
  assert.equal((await big.closedWith()).code, 1006);
  // A signed-in end whose packet frame is over 65,568 bytes is closed "too big".
  const c = await signIn(url, carol);
  c.send(packet(1, alice.id, Buffer.alloc(65568 - 20)));
  assert.deepEqual(await c.closedWith(), { code: 1009, reason: 'too big' });
  a.send(packet(9, bob.id, Buffer.from('still fine')));
  assert.deepEqual((await b.next(Buffer.isBuffer)).subarray(17), Buffer.from('still fine'));
  a.close();
  b.close();
});

await check('an end that stops reading is written no more than its budget and gets the rest later', async () => {
  const reader = newAccount();
  const r = await signIn(url, reader, { device: 'stalled' });
  const watcher = await signIn(url, newAccount());
  watcher.json({ watch: [reader.hex] });
  r.ws._socket.pause();
  const senders = [];
  for (let i = 0; i < 10; i++) senders.push(await signIn(url, newAccount()));
  const payload = crypto.randomBytes(60000);
  const each = 100;
  for (const s of senders) for (let k = 1; k <= each; k++) s.send(packet(k, reader.id, payload));
  const answers = { here: 0, held: 0, full: 0 };
  for (const s of senders) {
    for (let k = 1; k <= each; k++) {
      const m = await s.next((a) => a.ack === k || a.nak === k, 20000, `the answer to ${k}`);
      if (m.nak !== undefined) {
        assert.equal(m.err, 'full');
        answers.full++;
      } else if (m.here) answers.here++;
      else answers.held++;
    }
  }
  const status = fs.readFileSync(`/proc/${relay.child.pid}/status`, 'utf8');
  console.log(`note: ${JSON.stringify(answers)} for 1,000 packets of 60 KB to a stalled end; relay peak ` +
    `${status.match(/VmHWM:\s*(\d+ kB)/)[1]}`);
  // 4 MiB wait in the relay at most, plus what the kernel buffers on both sides of the loopback.
  assert.ok(answers.here < 400, JSON.stringify(answers));
  assert.ok(answers.held > 0, JSON.stringify(answers));
  for (const s of senders) s.close();
  // Ten seconds over its share and the budget cuts it (a watcher sees it go); what was held waits for the
  // next sign-in.
  await watcher.next((m) => m.went === reader.hex, 20000, 'the stalled end to be cut');
  watcher.close();
  r.ws._socket.resume();
  await r.closedWith(15000);
  const back = await signIn(url, reader, { device: 'stalled' });
  assert.equal(back.answer.held, answers.held);
  for (let i = 0; i < answers.held; i++) assert.deepEqual((await back.next(Buffer.isBuffer)).subarray(17), payload);
  back.close();
});

await check('connections that never sign in cannot shut out sign-ins', async () => {
  const silent = (from) => new Promise((resolve) => {
    const end = new End(url, { localAddress: from });
    end.next((m) => m.hello !== undefined, 10000, 'the challenge').then(() => resolve({ end, open: true }),
      () => resolve({ end, open: false }));
  });
  const flood = [];
  // One address, thirty at once: ten wait for a hello, the rest are refused at the door.
  const one = await Promise.all(Array.from({ length: 30 }, () => silent('127.0.0.2')));
  flood.push(...one);
  assert.equal(one.filter((c) => c.open).length, 10);
  for (const c of one.filter((c) => !c.open)) assert.match(c.end.error ?? '', /503/);
  // Nineteen more addresses fill the hub's sockets.
  for (let a = 3; a <= 21; a++) flood.push(...await Promise.all(Array.from({ length: 10 }, () => silent(`127.0.0.${a}`))));
  assert.ok(flood.filter((c) => c.open && !c.end.closed).length >= 190);
  const people = [];
  for (let i = 0; i < 5; i++) {
    const p = await signIn(url, newAccount());
    assert.equal(p.answer.ok, true);
    people.push(p);
  }
  assert.ok(flood.filter((c) => c.end.closed?.code === 4503).length <= 5);
  for (const p of people) p.close();
  for (const c of flood) c.end.close();
  await Promise.all(flood.map((c) => c.end.closedWith(10000).catch(() => {})));
});

await check('held packets survive a killed relay', async () => {
  const dave = newAccount();
  const a = await signIn(url, alice);
  const first = [];
  for (let i = 0; i < 50; i++) {
    const payload = crypto.randomBytes(200 + i);
    first.push(payload);
    a.send(packet(1000 + i, dave.id, payload));
  }
  for (let i = 0; i < 50; i++) await a.next((m) => m.ack === 1000 + i && m.here === false);
  // The store batches its writes; wait for them to reach the disk before the kill.
  const held = path.join(data, 'held');
  const need = first.reduce((n, p) => n + p.length, 0);
  await within(10000, 'the held store to be written', (resolve) => {
    const look = () => {
      let size = 0;
      if (fs.existsSync(held)) for (const f of fs.readdirSync(held)) size += fs.statSync(path.join(held, f)).size;
      if (size > need) resolve(); else setTimeout(look, 20);
    };
    look();
  });
  // Keep writing while the relay is killed.
  const more = [];
  for (let i = 0; i < 200; i++) {
    const payload = crypto.randomBytes(300);
    more.push(payload);
    a.send(packet(2000 + i, dave.id, payload));
  }
  relay.child.kill('SIGKILL');
  await stopped(relay.child);
  relay = startRelay(binary, data);
  url = `ws://127.0.0.1:${await relay.port}/hub`;
  const d = await signIn(url, dave);
  assert.ok(d.answer.held >= first.length, `held ${d.answer.held}`);
  const wanted = [...first, ...more].map((p) => p.toString('hex'));
  let at = 0;
  for (let i = 0; i < d.answer.held; i++) {
    const got = (await d.next(Buffer.isBuffer)).subarray(17).toString('hex');
    const found = wanted.indexOf(got, at);
    assert.ok(found >= at, 'a held packet came back damaged or out of order');
    if (i < first.length) assert.equal(found, i, 'a stored packet was lost');
    at = found + 1;
  }
  d.close();
});

await check('a pass phrase and the newer sign-in', async () => {
  const passFile = path.join(folder, 'pass');
  fs.writeFileSync(passFile, 'open sesame\n', { mode: 0o600 });
  const limitsFile = path.join(folder, 'limits.json');
  fs.writeFileSync(limitsFile, JSON.stringify({ v: 1, disk: 2e9, up: 0, down: 0, month: 0, resetDay: 1 }));
  const guardedData = path.join(folder, 'guarded');
  const guarded = startRelay(binary, guardedData,
    ['--pass-file', passFile, '--name', 'relay.test', '--limits', limitsFile]);
  try {
    const at = `ws://127.0.0.1:${await guarded.port}/hub`;
    const without = await signIn(at, alice);
    assert.equal(without.challenge.pass, true);
    assert.match(without.challenge.salt, /^[0-9a-f]{32}$/);
    assert.equal(without.challenge.v2, true);
    assert.equal(without.answer.ok, false);
    assert.equal(without.answer.pass, 'needed');
    assert.deepEqual(await without.closedWith(), { code: 4401, reason: 'pass' });
    const wrong = await signIn(at, alice, {}, null, 'open sesame?');
    assert.equal(wrong.answer.pass, 'wrong');
    const right = await signIn(at, alice, { host: 'RELAY.test' }, null, 'open sesame');
    assert.equal(right.answer.ok, true);
    right.close();
    const elsewhere = await signIn(at, bob, { host: 'other.test' }, null, 'open sesame');
    assert.equal(elsewhere.answer.err, "This relay isn't reached as other.test.");
  } finally {
    guarded.child.kill('SIGTERM');
    await stopped(guarded.child);
  }
  // With limits the relay accounts its traffic and saves it, owner-only, when it stops.
  const usageFile = path.join(guardedData, 'usage.json');
  const usage = JSON.parse(fs.readFileSync(usageFile, 'utf8'));
  assert.match(usage.month, /^\d{4}-\d{2}$/);
  assert.ok(usage.up > 0 && usage.down > 0, JSON.stringify(usage));
  assert.equal(fs.statSync(usageFile).mode & 0o777, 0o600);
});

await check('the relay stops cleanly on SIGTERM', async () => {
  relay.child.kill('SIGTERM');
  const end = await stopped(relay.child);
  assert.equal(end.code, 0);
  const walk = (at) => fs.readdirSync(at, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? [[path.join(at, e.name), 0o700], ...walk(path.join(at, e.name))] : [[path.join(at, e.name), 0o600]]);
  for (const [file, mode] of walk(data)) assert.equal(fs.statSync(file).mode & 0o777, mode, file);
});
if (relay.child.exitCode === null) relay.child.kill('SIGKILL');
fs.rmSync(folder, { recursive: true, force: true });
console.log(results.join('\n'));
process.exit(results.some((r) => r.startsWith('FAIL')) ? 1 : 0);
