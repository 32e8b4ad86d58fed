'use strict';
// The official JavaScript Pusher client (pusher-js) as the yardstick of the realtime client
// benchmark: subscribes one private room channel and reports, on stdout, when it is ready and
// when it has received the expected number of events (wall-clock milliseconds since the epoch).
//
//   node pusher_js_listener.js <origin> <appKey> <token> <channel> <event>
//   stdin: one line per round with the number of events to expect; "unsub" and "sub" leave
//   and join the channel again (answered with "ready"); "quit"

const Pusher = require('pusher-js');
const readline = require('node:readline');

const [origin, appKey, token, channelName, eventName] = process.argv.slice(2);
const url = new URL(origin);
const now = () => performance.timeOrigin + performance.now();

const pusher = new Pusher(appKey, {
  cluster: 'local',
  wsHost: url.hostname,
  wsPort: Number(url.port),
  forceTLS: false,
  enabledTransports: ['ws'],
  disableStats: true,
  channelAuthorization: {
    endpoint: `${origin}/api/mobile/broadcasting/auth`,
    transport: 'ajax',
    headers: { Authorization: `Bearer ${token}`, Accept: 'application/json' },
  },
});

let expected = 0;
let received = 0;
let cpuAtArm = process.cpuUsage();
const onEvent = () => {
  received += 1;
  if (received === expected) {
    // Wall-clock time, then the CPU time (user + system, microseconds) used since armed.
    const cpu = process.cpuUsage(cpuAtArm);
    console.log(`done ${now().toFixed(3)} ${cpu.user + cpu.system}`);
  }
};
const subscribe = () => {
  const channel = pusher.subscribe(channelName);
  channel.unbind_all();
  channel.bind('pusher:subscription_succeeded', () => console.log('ready'));
  channel.bind('pusher:subscription_error', (e) => {
    console.log(`error ${JSON.stringify(e)}`);
    process.exit(1);
  });
  channel.bind(eventName, onEvent);
};
subscribe();

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  if (line.trim() === 'unsub') {
    pusher.unsubscribe(channelName);
    return;
  }
  if (line.trim() === 'sub') {
    subscribe();
    return;
  }
  if (line.trim() === 'quit') {
    pusher.disconnect();
    setTimeout(() => process.exit(0), 100);
    return;
  }
  expected = Number(line);
  received = 0;
  cpuAtArm = process.cpuUsage();
  console.log('armed');
});
