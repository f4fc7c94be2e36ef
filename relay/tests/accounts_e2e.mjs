// End-to-end checks of a zelko_relay that keeps accounts, driven by a WebSocket client and a wallet signer
// (noble's secp256k1 and Keccak) that share no code with the relay: backups, devices, usernames, credit
// granted by an administrator and sent over signed HTTP, and all of it still there after a restart.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { newAccount, sign, signIn, startRelay, stopped } from './relay_client.mjs';

const modules = process.env.NODE_PATH;
const { secp256k1 } = await import(path.join(modules, '@noble/curves/secp256k1.js'));
const { keccak_256 } = await import(path.join(modules, '@noble/hashes/sha3.js'));

const binary = process.argv[2];
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelko-accounts-e2e-'));
const data = path.join(folder, 'data');
const admin = newAccount();
const adminsFile = path.join(folder, 'admins.txt');
fs.writeFileSync(adminsFile, `# administrators\n${admin.key.toString('base64')}\n`);
const keeping = ['--keep-accounts', '--admins', adminsFile];
let relay = startRelay(binary, data, keeping);
let port = await relay.port;
const results = [];

async function check(name, body) {
  try {
    await body();
    results.push(`ok   ${name}`);
  } catch (error) {
    results.push(`FAIL ${name}: ${error.stack}`);
  }
}

function newWallet() {
  const secret = secp256k1.utils.randomSecretKey ? secp256k1.utils.randomSecretKey() : secp256k1.utils.randomPrivateKey();
  const pub = secp256k1.getPublicKey(secret, false);
  return { secret, address: '0x' + Buffer.from(keccak_256(pub.subarray(1))).subarray(12).toString('hex') };
}

// r, s, then 27 + the recovery id, over the personal-message hash.
function walletSign(wallet, text) {
  const message = Buffer.from(text, 'utf8');
  const hash = keccak_256(Buffer.concat([Buffer.from(`\x19Ethereum Signed Message:\n${message.length}`), message]));
  const sig = Buffer.from(secp256k1.sign(hash, wallet.secret, { prehash: false, format: 'recovered' }));
  return Buffer.concat([sig.subarray(1), Buffer.from([27 + sig[0]])]).toString('hex');
}

function signedRequest(dir, op, wallet, by, extra = {}, at = Date.now()) {
  const body = JSON.stringify({ op, a: wallet.address, by, at, ...extra });
  return { dir, body, sig: walletSign(wallet, body) };
}

const passwordAuth = crypto.randomBytes(32);
const pwSealed = JSON.stringify({ v: 1, k: 'argon2id', m: 65536, t: 3, p: 1, s: crypto.randomBytes(16).toString('base64'), c: 'c2VhbGVk' });
const seedSealed = JSON.stringify({ v: 1, k: 'seed', c: 'c2VlZA==' });

function putFields(wallet, identity) {
  return {
    id: identity.hex,
    key: identity.key.toString('base64'),
    bind: sign(identity, Buffer.from(`zelko-account bind v1|${wallet.address}`, 'utf8')).toString('base64'),
    pw: pwSealed,
    pwv: crypto.createHash('sha256').update(passwordAuth).digest('hex'),
    seed: seedSealed,
  };
}

// A credit request signed as the app signs it.
async function credit(account, op, body, time = Date.now()) {
  const text = JSON.stringify(body);
  const pathName = `/tirls/${op}`;
  const signed = ['zelko-tirls v1', 'POST', pathName, String(time), crypto.createHash('sha256').update(text).digest('hex')].join('\n');
  const headers = {
    'content-type': 'application/json; charset=utf-8',
    'x-zelko-key': account.key.toString('base64'),
    'x-zelko-time': String(time),
    'x-zelko-sig': sign(account, Buffer.from(signed, 'utf8')).toString('base64'),
  };
  const answer = await fetch(`http://127.0.0.1:${port}${pathName}`, { method: 'POST', headers, body: text });
  return { status: answer.status, type: answer.headers.get('content-type'), body: await answer.json().catch(() => null), replay: () => fetch(`http://127.0.0.1:${port}${pathName}`, { method: 'POST', headers, body: text }) };
}

async function ask(end, request) {
  end.json(request);
  return end.next((m) => m.dir === request.dir || (m.dir === 'err' && m.about === request.dir) ||
    (request.dir === 'whois' && m.dir === 'whois') || (request.dir === 'release' && m.dir === 'released') ||
    (request.dir === 'admin-login' && m.dir === 'admin') || (request.dir === 'tirls?' && m.dir === 'tirls'), 10000, request.dir);
}

const ada = newAccount();
const bob = newAccount();
const wallet = newWallet();
const receiptId = crypto.randomBytes(16).toString('hex');
let oldPut;

await check('an account is put, its devices listed and its username claimed', async () => {
  const end = await signIn(`ws://127.0.0.1:${port}/hub`, ada, { device: 'desk' });
  oldPut = signedRequest('acct-put', 'put', wallet, ada.hex, putFields(wallet, ada));
  assert.deepEqual(await ask(end, oldPut), { dir: 'acct-put' });
  const devices = await ask(end, signedRequest('acct-devices', 'devices', wallet, ada.hex, { add: { d: 'desk-1', n: 'Desk', p: 'linux', h: ada.hex } }));
  assert.equal(devices.list.length, 1);
  assert.deepEqual(await ask(end, { dir: 'claim', name: '@Ada' }), { dir: 'claim', ok: true, name: 'ada' });
  assert.deepEqual(await ask(end, { dir: 'listed', on: true }), { dir: 'listed', on: true });
  end.close();
});

await check('bad signatures, replays and oversized backups are refused and keep nothing', async () => {
  const end = await signIn(`ws://127.0.0.1:${port}/hub`, bob);
  const stranger = newWallet();
  const forged = signedRequest('acct-put', 'put', wallet, bob.hex, putFields(wallet, bob));
  forged.sig = walletSign(stranger, forged.body);
  assert.equal((await ask(end, forged)).err, "That request isn't signed by this account.");
  assert.equal((await ask(end, oldPut)).err, "That request isn't signed by this account.");
  const big = signedRequest('acct-put', 'put', stranger, bob.hex, { ...putFields(stranger, bob), pw: 'x'.repeat(40000) });
  assert.equal((await ask(end, big)).err, "That request can't be read.");
  assert.equal((await ask(end, { dir: 'acct-seed', body: '{', sig: 'zz' })).err, "That request can't be read.");
  assert.equal((await ask(end, { dir: 'claim', name: 'ada' })).err, 'taken');
  end.close();
});

await check('an administrator grants credit, and it is sent with a signed request and a receipt', async () => {
  const boss = await signIn(`ws://127.0.0.1:${port}/hub`, admin);
  assert.deepEqual(await ask(boss, { dir: 'admin-login', user: 'x', pass: 'y' }), { dir: 'admin', ok: true });
  assert.deepEqual(await ask(boss, { dir: 'admin-give', to: 'ada', tirls: 10, why: 'welcome' }), { dir: 'admin-give', ok: true, n: 10 });
  boss.close();
  const short = await credit(bob, 'send', { to: ada.hex, tirls: 1, id: crypto.randomBytes(16).toString('hex') });
  assert.equal(short.body.error, 'short');
  const sent = await credit(ada, 'send', { to: bob.hex, tirls: 3, id: receiptId });
  assert.equal(sent.status, 200);
  assert.match(sent.type, /^application\/json/);
  assert.equal(sent.body.ok, true);
  assert.equal(sent.body.n, 7);
  assert.deepEqual({ ...sent.body.receipt, at: 0 }, { id: receiptId, from: ada.hex, to: bob.hex, tirls: 3, at: 0 });
  const replay = await sent.replay();
  assert.equal(replay.status, 401);
  assert.equal((await replay.json()).error, 'replay');
});

await check('after the relay is killed and started again, everything answered is still there', async () => {
  // Killed, not stopped: every answer above was given only after its change was on disk.
  relay.child.kill('SIGKILL');
  await stopped(relay.child);
  relay = startRelay(binary, data, keeping);
  port = await relay.port;
  const end = await signIn(`ws://127.0.0.1:${port}/hub`, bob);
  const found = await ask(end, { dir: 'acct-find', name: 'ADA' });
  assert.equal(found.kdf.m, 65536);
  const got = await ask(end, { dir: 'acct-get', name: 'ada', auth: passwordAuth.toString('hex') });
  assert.equal(got.blob, pwSealed);
  assert.equal(got.a, wallet.address);
  assert.equal((await ask(end, { dir: 'acct-get', name: 'ada', auth: '00'.repeat(32) })).err, "That password isn't right.");
  const who = await ask(end, { dir: 'whois', name: 'ada' });
  assert.deepEqual(who, { dir: 'whois', name: 'ada', id: ada.hex, key: ada.key.toString('base64') });
  const known = await ask(end, { dir: 'acct-hello', a: wallet.address, d: 'desk-1', h: ada.hex });
  assert.deepEqual(known, { dir: 'acct-hello', known: true, hm: true, n: 'Desk' });
  const receipt = await credit(bob, 'receipt', { id: receiptId });
  assert.equal(receipt.body.receipt.tirls, 3);
  end.close();

  const own = await signIn(`ws://127.0.0.1:${port}/hub`, ada);
  // The restart forgot no request it took: the first put, sent again as it was, is still a replay.
  assert.equal((await ask(own, oldPut)).err, 'That request is out of date. Try again.');
  own.json({ dir: 'hello' });
  const hello = await own.next((m) => m.dir === 'hello');
  assert.equal(hello.n, 7);
  assert.equal(hello.listed, true);
  const gifts = await own.next((m) => m.dir === 'tirls-gifts');
  assert.equal(gifts.list[0].tirls, 10);
  own.close();
});

await check('a relay that keeps no accounts says so', async () => {
  const plainData = path.join(folder, 'plain');
  const plain = startRelay(binary, plainData);
  const plainPort = await plain.port;
  try {
    const end = await signIn(`ws://127.0.0.1:${plainPort}/hub`, ada);
    assert.equal((await ask(end, { dir: 'acct-get', name: 'ada', auth: '00' })).err, 'This server keeps no accounts.');
    assert.equal((await ask(end, { dir: 'claim', name: 'ada' })).err, 'This server keeps no handles.');
    end.close();
    const answer = await fetch(`http://127.0.0.1:${plainPort}/tirls/send`, { method: 'POST', body: '{}' });
    assert.equal(answer.status, 404);
  } finally {
    plain.child.kill('SIGTERM');
    await stopped(plain.child);
  }
});

await check('the kept books are private', async () => {
  relay.child.kill('SIGTERM');
  assert.equal((await stopped(relay.child)).code, 0);
  for (const [file, mode] of [[path.join(data, 'accounts'), 0o700], [path.join(data, 'directory'), 0o700], [path.join(data, 'credit.json'), 0o600]])
    assert.equal(fs.statSync(file).mode & 0o777, mode, file);
  for (const name of fs.readdirSync(path.join(data, 'accounts')))
    assert.equal(fs.statSync(path.join(data, 'accounts', name)).mode & 0o777, 0o600, name);
});

if (relay.child.exitCode === null) relay.child.kill('SIGKILL');
fs.rmSync(folder, { recursive: true, force: true });
console.log(results.join('\n'));
process.exit(results.some((r) => r.startsWith('FAIL')) ? 1 : 0);
