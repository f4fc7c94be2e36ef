// A WebSocket peer for the app's link tests, on the widely used `ws` server: it echoes what it gets and
// answers a few commands. Prints {"port": N} once it listens.
//   node ws_peer.mjs plain | greet | tls KEY CERT | silent | garbage | hangup | flood
// greet says a first word the moment a connection opens, then echoes like plain.
// The last three play broken relays: garbage says nonsense and then hangs up, hangup sends a challenge
// and drops the connection when the sign-in comes, flood sends a frame larger than any relay may.
import { createServer as createHttps } from 'node:https';
import { createServer as createTcp } from 'node:net';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

// The test tools live outside the sources; NODE_PATH names their folder.
const require = createRequire(`${process.env.NODE_PATH}/`);
const { WebSocketServer } = require('ws');

const [mode, keyPath, certPath] = process.argv.slice(2);

function serve(wss) {
  wss.on('connection', (ws) => {
    if (mode === 'greet') ws.send('{"hello":"first"}');
    ws.on('message', (data, isBinary) => {
      if (isBinary) return ws.send(data, { binary: true });
      const text = data.toString();
      if (text === 'close4409') return ws.close(4409, 'replaced');
      if (text === 'big') return ws.send(Buffer.alloc(80000, 1), { binary: true });
      ws.send(text);
    });
  });
}

function announce(port) {
  process.stdout.write(JSON.stringify({ port }) + '\n');
}

function brokenRelay(wss) {
  wss.on('connection', (ws) => {
    if (mode === 'garbage') {
      ws.send('not json at all');
      ws.send(Buffer.from([0xff, 0x00, 0x01]), { binary: true });
      ws.send('{"hello": 5}');
      ws.send('[1,2,3]');
      setTimeout(() => ws.close(1011, 'bye'), 100);
    } else if (mode === 'hangup') {
      ws.send(JSON.stringify({ hello: '11'.repeat(32), v2: true }));
      ws.on('message', () => ws.terminate());
    } else if (mode === 'flood') {
      ws.send(Buffer.alloc(80000, 7), { binary: true });
    }
  });
}

if (mode === 'garbage' || mode === 'hangup' || mode === 'flood') {
  const wss = new WebSocketServer({ host: '127.0.0.1', port: 0, path: '/hub' });
  brokenRelay(wss);
  wss.on('listening', () => announce(wss.address().port));
} else if (mode === 'silent') {
  // Takes connections and never says a word.
  const held = [];
  const server = createTcp((socket) => held.push(socket));
  server.listen(0, '127.0.0.1', () => announce(server.address().port));
} else if (mode === 'tls') {
  const server = createHttps({ key: readFileSync(keyPath), cert: readFileSync(certPath) });
  serve(new WebSocketServer({ server, path: '/hub' }));
  server.listen(0, '127.0.0.1', () => announce(server.address().port));
} else {
  const wss = new WebSocketServer({ host: '127.0.0.1', port: 0, path: '/hub' });
  serve(wss);
  wss.on('listening', () => announce(wss.address().port));
}
// Ends with its parent: the test closes our standard input.
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
