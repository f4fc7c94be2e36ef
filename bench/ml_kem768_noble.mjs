// ML-KEM-768 operations per second on one core with @noble/post-quantum, to set beside ml_kem768_bench.
// Run: node bench/ml_kem768_noble.mjs (after scripts/setup, which installs the package into tools/).
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const tools = join(dirname(fileURLToPath(import.meta.url)), '..', 'tools', 'node_modules');
const { ml_kem768 } = await import(pathToFileURL(join(tools, '@noble', 'post-quantum', 'ml-kem.js')).href);

const seed = new Uint8Array(64).fill(0x42);
const msg = Uint8Array.from({ length: 32 }, (_, i) => (i * 7 + 1) & 0xff);
const { publicKey, secretKey } = ml_kem768.keygen(seed);
const { cipherText } = ml_kem768.encapsulate(publicKey, msg);

function measure(name, op) {
  for (let i = 0; i < 50; i++) op();  // warm-up for the JIT
  let n = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 2_000_000_000n) {
    for (let i = 0; i < 20; i++) op();
    n += 20;
    elapsed = process.hrtime.bigint() - start;
  }
  const perSecond = n / (Number(elapsed) / 1e9);
  console.log(`${name.padEnd(12)} ${perSecond.toFixed(0).padStart(8)} ops/s`);
}

measure('keypair', () => ml_kem768.keygen(seed));
measure('encapsulate', () => ml_kem768.encapsulate(publicKey, msg));
measure('decapsulate', () => ml_kem768.decapsulate(cipherText, secretKey));
