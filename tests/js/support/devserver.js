'use strict';
// Starts the real tamiro-devserver on an ephemeral port and builds pusher-js clients for it.

const { spawn } = require('node:child_process');

const START_TIMEOUT_MS = 60000;

async function startDevServer() {
  const exe = process.env.TAMIRO_DEVSERVER;
  if (!exe) throw new Error('TAMIRO_DEVSERVER (path of tamiro-devserver) is not set');
  const appKey = process.env.TAMIRO_REALTIME_APP_KEY;
  const args = ['--port', '0', '--db', ':memory:', '--seed', 'demo', '--test-mode'];
  if (appKey) args.push('--app-key', appKey);
  const child = spawn(exe, args, { stdio: ['ignore', 'pipe', 'inherit'] });

  const origin = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error('tamiro-devserver did not announce its port'));
    }, START_TIMEOUT_MS);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/tamiro-devserver listening on (http:\/\/[^\s]+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`tamiro-devserver exited with ${code} before listening`));
    });
  });
  child.removeAllListeners('exit');
  const url = new URL(origin);

  return {
    origin,
    host: url.hostname,
    port: Number(url.port),
    appKey: appKey || '',
    // An API token for a demo user, as the sign-in would issue it.
    async token(email) {
      const res = await fetch(`${origin}/__test/token`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ email }),
      });
      if (!res.ok) throw new Error(`token for ${email}: HTTP ${res.status}`);
      return (await res.json()).token;
    },
    async api(token, method, path, body) {
      const res = await fetch(`${origin}/api/mobile/${path}`, {
        method,
        headers: {
          Authorization: `Bearer ${token}`,
          Accept: 'application/json',
          'Content-Type': 'application/json',
        },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await res.text();
      if (!res.ok) throw new Error(`${method} ${path}: HTTP ${res.status} ${text}`);
      return text ? JSON.parse(text) : {};
    },
    stop() {
      child.kill();
    },
  };
}

// Resolves with the first `event` on `target` (a pusher-js channel, connection or client).
// The promise's cancel() stops waiting (so no timer keeps Node alive).
function nextEvent(target, event, timeoutMs = 20000) {
  let cancel;
  const promise = new Promise((resolve, reject) => {
    const handler = (data, metadata) => {
      cancel();
      resolve({ data, metadata });
    };
    const timer = setTimeout(() => {
      cancel();
      reject(new Error(`timed out waiting for ${event}`));
    }, timeoutMs);
    cancel = () => {
      clearTimeout(timer);
      target.unbind(event, handler);
    };
    target.bind(event, handler);
  });
  promise.cancel = cancel;
  return promise;
}

module.exports = { startDevServer, nextEvent };
