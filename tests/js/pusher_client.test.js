'use strict';
// The official JavaScript Pusher client (pusher-js from npm) against the real tamiro-devserver:
// channel authorisation through the REST endpoint, private and presence subscriptions,
// broadcasts after REST changes, client events, refused signatures.

const fs = require('node:fs');
const path = require('node:path');

// Without the npm packages there is nothing to drive: skip (CTest's SKIP_RETURN_CODE).
if (!fs.existsSync(path.join(__dirname, 'node_modules', 'pusher-js'))) {
  console.log('SKIP: tests/js/node_modules is missing; run `npm ci` in tests/js');
  process.exit(77);
}

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const Pusher = require('pusher-js');
const { startDevServer, nextEvent } = require('./support/devserver');

const SATO = 'hina.sato@example.jp'; // user 1, member of rooms 1-8
const SUZUKI = 'hiroto.suzuki@example.jp'; // user 2, member of room 2
const TAKAHASHI = 'yui.takahashi@example.jp'; // user 3, not in room 9

let server;
const clients = [];

function client(token, options = {}) {
  const pusher = new Pusher(server.appKey, {
    cluster: 'local',
    wsHost: server.host,
    wsPort: server.port,
    forceTLS: false,
    enabledTransports: ['ws'],
    disableStats: true,
    channelAuthorization: {
      endpoint: `${server.origin}/api/mobile/broadcasting/auth`,
      transport: 'ajax',
      headers: { Authorization: `Bearer ${token}`, Accept: 'application/json' },
    },
    ...options,
  });
  clients.push(pusher);
  return pusher;
}

async function subscribed(pusher, channelName) {
  const channel = pusher.subscribe(channelName);
  const ok = nextEvent(channel, 'pusher:subscription_succeeded');
  const error = nextEvent(channel, 'pusher:subscription_error');
  const failed = error.then(({ data }) => {
    throw new Error(`subscription to ${channelName} failed: ${JSON.stringify(data)}`);
  });
  try {
    const { data } = await Promise.race([ok, failed]);
    return { channel, data };
  } finally {
    ok.cancel();
    error.cancel();
    failed.catch(() => {});
  }
}

before(async () => {
  server = await startDevServer();
  assert.ok(server.appKey, 'TAMIRO_REALTIME_APP_KEY must be set');
});

after(async () => {
  // Close the sockets while the server still answers the closing handshake; otherwise the
  // clients' close timers keep Node alive for a while after the server has gone.
  await Promise.all(
    clients.map((pusher) => {
      if (pusher.connection.state === 'disconnected') return null;
      const closed = nextEvent(pusher.connection, 'disconnected', 5000).catch(() => {});
      pusher.disconnect();
      return closed;
    }),
  );
  if (server) server.stop();
});

test('connects and gets a socket id', async () => {
  const pusher = client(await server.token(SATO));
  await nextEvent(pusher.connection, 'connected');
  assert.match(pusher.connection.socket_id, /^\d+\.\d+$/);
});

test('an unknown application key is refused with 4001 and the socket closed', async () => {
  const pusher = new Pusher('0'.repeat(32), {
    cluster: 'local',
    wsHost: server.host,
    wsPort: server.port,
    forceTLS: false,
    enabledTransports: ['ws'],
    disableStats: true,
  });
  clients.push(pusher);
  const error = nextEvent(pusher.connection, 'error');
  const disconnected = nextEvent(pusher.connection, 'disconnected');
  const { data } = await error;
  // Refused during the handshake, pusher-js wraps the server's error in a WebSocketError.
  assert.equal((data.data ?? data.error.data).code, 4001);
  await disconnected;
  assert.equal(pusher.connection.state, 'disconnected');
  assert.equal(pusher.connection.socket_id, undefined);
});

test('private room channel: authorised through the REST endpoint and subscribed', async () => {
  const pusher = client(await server.token(SATO));
  const { channel } = await subscribed(pusher, 'private-room.2');
  assert.equal(channel.subscribed, true);
});

test('a room the user does not belong to is refused by the authorisation endpoint', async () => {
  const pusher = client(await server.token(SATO));
  const channel = pusher.subscribe('private-room.9');
  const { data } = await nextEvent(channel, 'pusher:subscription_error');
  assert.equal(data.status, 403);
  assert.equal(channel.subscribed, false);
});

test('a forged signature is refused by the realtime server', async () => {
  const pusher = client(await server.token(SATO), {
    channelAuthorization: {
      customHandler: (params, callback) =>
        callback(null, { auth: `${server.appKey}:${'0'.repeat(64)}` }),
    },
  });
  const channel = pusher.subscribe('private-room.2');
  let succeeded = false;
  channel.bind('pusher:subscription_succeeded', () => {
    succeeded = true;
  });
  const { data } = await nextEvent(pusher.connection, 'error');
  assert.equal(data.type, 'PusherError');
  assert.equal(data.data.code, 4009);
  assert.equal(succeeded, false);
  // The connection survives the refusal.
  assert.equal(pusher.connection.state, 'connected');
});

test('presence-online: members, member_added and member_removed', async () => {
  const sato = client(await server.token(SATO));
  const { channel: satoChannel, data: members } = await subscribed(sato, 'presence-online');
  assert.equal(members.me.id, '1');
  assert.ok(members.get('1'), 'sees itself');

  const joined = nextEvent(satoChannel, 'pusher:member_added');
  const suzuki = client(await server.token(SUZUKI));
  const { data: suzukiMembers } = await subscribed(suzuki, 'presence-online');
  const { data: added } = await joined;
  assert.equal(added.id, '2');
  assert.equal(typeof added.info, 'object');
  assert.ok(suzukiMembers.get('1'), 'the newcomer sees the member already there');
  assert.equal(suzukiMembers.count, 2);

  const left = nextEvent(satoChannel, 'pusher:member_removed');
  suzuki.disconnect();
  const { data: removed } = await left;
  assert.equal(removed.id, '2');
  assert.equal(satoChannel.members.count, 1);
});

test('a message posted over REST arrives as message.sent', async () => {
  const token = await server.token(SATO);
  const pusher = client(await server.token(SUZUKI));
  const { channel } = await subscribed(pusher, 'private-room.2');
  const arrived = nextEvent(channel, 'message.sent');
  const body = `realtime check ${Date.now()}`;
  const posted = await server.api(token, 'POST', 'acme/rooms/2/messages', { body });
  const { data } = await arrived;
  assert.equal(data.message.id, posted.message.id);
  assert.equal(data.message.body, body);
  assert.ok(Array.isArray(data.message.mentioned_user_ids));
});

test('a client event reaches the other subscriber and is not echoed', async () => {
  const sender = client(await server.token(SATO));
  const peer = client(await server.token(SUZUKI));
  const { channel: sent } = await subscribed(sender, 'private-room.2');
  const { channel: heard } = await subscribed(peer, 'private-room.2');

  const echoes = [];
  sent.bind('client-typing', (data) => echoes.push(data));
  const typing = nextEvent(heard, 'client-typing');
  assert.equal(sent.trigger('client-typing', { user_id: 1, user_name: '佐藤 陽菜' }), true);
  const { data } = await typing;
  assert.deepEqual(data, { user_id: 1, user_name: '佐藤 陽菜' });

  // The peer answers; by the time the answer arrives, an echo would have arrived before it.
  const answer = nextEvent(sent, 'client-ack');
  heard.trigger('client-ack', {});
  await answer;
  assert.deepEqual(echoes, []);
});

test('client events on presence-online carry the sender as user_id', async () => {
  const sender = client(await server.token(SATO));
  const peer = client(await server.token(TAKAHASHI));
  const { channel: sent } = await subscribed(sender, 'presence-online');
  const { channel: heard } = await subscribed(peer, 'presence-online');
  const status = nextEvent(heard, 'client-status');
  sent.trigger('client-status', { user_id: 1, device_id: 'a'.repeat(32), away: true });
  const { data, metadata } = await status;
  assert.equal(data.away, true);
  assert.equal(metadata.user_id, '1');
});
