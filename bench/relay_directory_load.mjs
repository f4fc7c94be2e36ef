// Directory lookups per second at a real zelko_relay --keep-accounts, over WebSocket: N signed-in clients,
// each sending its hour's worth of "whois" requests (120) at once; the figure is answers per second.
//   NODE_PATH=tools/node_modules node bench/relay_directory_load.mjs build/bin/zelko_relay [clients]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { newAccount, signIn, startRelay, stopped } from '../relay/tests/relay_client.mjs';

const binary = process.argv[2];
const clients = Number(process.argv[3] ?? 150);
const perClient = 120;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelko-directory-load-'));
const relay = startRelay(binary, path.join(folder, 'data'), ['--keep-accounts']);
const url = `ws://127.0.0.1:${await relay.port}/hub`;

// Some names to find.
const owners = [];
for (let i = 0; i < 50; ++i) {
  const end = await signIn(url, newAccount());
  end.json({ dir: 'claim', name: `user${i}` });
  await end.next((m) => m.dir === 'claim');
  owners.push(end);
}
const ends = [];
for (let i = 0; i < clients; ++i) ends.push(await signIn(url, newAccount()));

const started = process.hrtime.bigint();
let found = 0;
await Promise.all(ends.map(async (end, c) => {
  for (let i = 0; i < perClient; ++i) end.json({ dir: 'whois', name: `user${(c + i) % 60}` });
  for (let i = 0; i < perClient; ++i) {
    const answer = await end.next((m) => m.dir === 'whois' || m.dir === 'err', 60000, 'a lookup');
    if (answer.id) ++found;
  }
}));
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
const total = clients * perClient;
console.log(`${total} lookups by ${clients} clients in ${seconds.toFixed(3)} s: ${Math.round(total / seconds)} lookups/s (${found} found)`);
for (const end of [...owners, ...ends]) end.close();
relay.child.kill('SIGTERM');
await stopped(relay.child);
fs.rmSync(folder, { recursive: true, force: true });
