// A hub client written against the wire protocol with Node's own crypto and the ws package, so the relay is
// checked by a peer that shares none of its code.
import crypto from 'node:crypto';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';

// ws lives in the tools folder outside the sources, found through NODE_PATH.
const WebSocket = createRequire(import.meta.url)('ws');

export const signInLabel = Buffer.from('zelko-hub v1 ', 'ascii');

export function newAccount() {
  const { privateKey } = crypto.generateKeyPairSync('ec', { namedCurve: 'prime256v1' });
  const jwk = privateKey.export({ format: 'jwk' });
  const x = Buffer.from(jwk.x, 'base64url');
  const y = Buffer.from(jwk.y, 'base64url');
  const key = Buffer.concat([Buffer.from([2 + (y[y.length - 1] & 1)]), x]);
  const id = crypto.createHash('sha256').update(key).digest().subarray(0, 16);
  return { privateKey, key, id, hex: id.toString('hex') };
}

export function sign(account, bytes) {
  return crypto.sign('sha256', bytes, { key: account.privateKey, dsaEncoding: 'ieee-p1363' });
}

// Resolves with the value once test(value) holds for an event, or rejects after ms.
export function within(ms, what, start) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms);
    start((value) => {
      clearTimeout(timer);
      resolve(value);
    }, (error) => {
      clearTimeout(timer);
      reject(error);
    });
  });
}

// One WebSocket end with a queue of what arrived, so a test can wait for the next message or the close.
export class End {
  constructor(url, options = {}) {
    this.ws = new WebSocket(url, options);
    this.ws.binaryType = 'nodebuffer';
    this.inbox = [];
    this.waiters = [];
    this.closed = null;
    this.ws.on('message', (data, isBinary) => {
      this.inbox.push(isBinary ? data : JSON.parse(data.toString()));
      this.wake();
    });
    this.ws.on('close', (code, reason) => {
      this.closed = { code, reason: reason.toString() };
      this.wake();
    });
    this.ws.on('error', (error) => {
      this.error = error.message;
    });
  }
  wake() {
    const waiters = this.waiters;
    this.waiters = [];
    for (const w of waiters) w();
  }
  // The next message matching test, taken out of the inbox.
  next(test = () => true, ms = 10000, what = 'a message') {
    return within(ms, what, (resolve, reject) => {
      const look = () => {
        const at = this.inbox.findIndex(test);
        if (at >= 0) return resolve(this.inbox.splice(at, 1)[0]);
        if (this.closed) return reject(new Error(`closed ${this.closed.code} while waiting for ${what}`));
        this.waiters.push(look);
      };
      look();
    });
  }
  closedWith(ms = 10000) {
    return within(ms, 'the close', (resolve) => {
      const look = () => (this.closed ? resolve(this.closed) : this.waiters.push(look));
      look();
    });
  }
  json(value) { this.ws.send(JSON.stringify(value)); }
  send(bytes) { this.ws.send(bytes); }
  close() { this.ws.close(); }
}

// The hello's statement: the first form, or with a host the newer one (label, host length, host, challenge).
export function statementOf(challenge, host = null) {
  if (host === null) return Buffer.concat([signInLabel, challenge]);
  const name = Buffer.from(host.toLowerCase(), 'utf8').subarray(0, 255);
  return Buffer.concat([Buffer.from('zelko-hub v2 ', 'ascii'), Buffer.from([name.length]), name, challenge]);
}

export function passProof(pass, salt, challenge, id) {
  const label = 'zelko-hub pass v1';
  const key = crypto.pbkdf2Sync(Buffer.from(pass, 'utf8'), Buffer.from(`${label} ${salt}`, 'utf8'), 20000, 32, 'sha256');
  return crypto.createHmac('sha256', key).update(Buffer.concat([Buffer.from(`${label} `), challenge, id])).digest('hex');
}

// Signs in with the first statement, or the newer one when extra.host is given; proves a pass phrase when
// one is given and the challenge asks for it.
export async function signIn(url, account, extra = {}, signature = null, pass = null) {
  const end = new End(url);
  const challenge = await end.next((m) => m.hello !== undefined, 10000, 'the challenge');
  end.challenge = challenge;
  const raw = Buffer.from(challenge.hello, 'hex');
  const bytes = statementOf(raw, extra.host ? extra.host : null);
  if (extra.host) extra = { v: 2, ...extra };
  if (pass !== null && challenge.pass) extra = { pass: passProof(pass, challenge.salt, raw, account.id), ...extra };
  end.json({
    key: account.key.toString('base64'),
    sig: (signature ?? sign(account, bytes)).toString('base64'),
    id: account.hex,
    ...extra,
  });
  end.answer = await end.next((m) => m.ok !== undefined, 10000, 'the hello answer');
  return end;
}

export function packet(seq, to, payload) {
  const head = Buffer.alloc(21);
  head[0] = 1;
  head.writeUInt32BE(seq, 1);
  to.copy(head, 5);
  return Buffer.concat([head, payload]);
}

export function roomFrame(kind, room, payload) {
  return Buffer.concat([Buffer.from([kind]), room, payload]);
}

// Every relay started here is killed when this process ends, however it ends.
const started = new Set();
process.on('exit', () => {
  for (const child of started) if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
});

// Starts the relay and resolves with its port once it says where it listens.
export function startRelay(binary, folder, extra = []) {
  const child = spawn(binary, ['--listen', '127.0.0.1:0', '--data', folder, ...extra], { stdio: ['ignore', 'pipe', 'pipe'] });
  started.add(child);
  child.on('exit', () => started.delete(child));
  let said = '';
  const port = within(15000, 'the relay to listen', (resolve, reject) => {
    const look = (chunk) => {
      said += chunk.toString();
      const m = said.match(/listening on [^\s]*:(\d+)/);
      if (m) resolve(Number(m[1]));
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', (code) => reject(new Error(`relay exited with ${code}: ${said}`)));
  });
  return { child, port, output: () => said };
}

export function stopped(child, ms = 15000) {
  return within(ms, 'the relay to stop', (resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve({ code: child.exitCode, signal: child.signalCode });
    child.on('exit', (code, signal) => resolve({ code, signal }));
  });
}
