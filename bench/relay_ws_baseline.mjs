// The same routing as the relay's kind-1 packets, in plain Node with the ws package, as a yardstick for the
// load generator: a challenge, a hello naming the account (no signature check), binary packets
// [1][seq u32][to 16][payload] forwarded as [1][from 16][payload] with {"ack": seq, "here": true}.
import crypto from 'node:crypto';
import { createRequire } from 'node:module';

const { WebSocketServer } = createRequire(import.meta.url)('ws');
const server = new WebSocketServer({ host: '127.0.0.1', port: 0, path: '/hub', perMessageDeflate: false });
const ends = new Map();

server.on('connection', (ws) => {
  let id = null;
  ws.send(JSON.stringify({ hello: crypto.randomBytes(32).toString('hex') }));
  ws.on('message', (data, isBinary) => {
    if (!id) {
      const hello = JSON.parse(data.toString());
      id = hello.id;
      ends.set(id, ws);
      ws.send(JSON.stringify({ ok: true, held: 0, now: Date.now(), since: 0 }));
      return;
    }
    if (!isBinary || data.length < 22 || data[0] !== 1) return;
    const seq = data.readUInt32BE(1);
    const to = data.subarray(5, 21).toString('hex');
    const target = ends.get(to);
    if (target) {
      target.send(Buffer.concat([Buffer.from([1]), Buffer.from(id, 'hex'), data.subarray(21)]));
      ws.send(JSON.stringify({ ack: seq, here: true }));
    } else {
      ws.send(JSON.stringify({ nak: seq, err: 'full' }));
    }
  });
  ws.on('close', () => { if (id && ends.get(id) === ws) ends.delete(id); });
});
server.on('listening', () => console.log(`listening on 127.0.0.1:${server.address().port}`));
process.on('SIGTERM', () => process.exit(0));
