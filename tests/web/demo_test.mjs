// The whole demo in the browser, started without a click (?autoplay):
//   whole  SITE_DIR MXMPLAY  it runs to order 37 and shows the end screen,
//          past a hold of the page's thread longer than the ring; the scenes
//          follow the schedule; the audio the node consumed, after the ring's
//          leading silence, is mxmplay's render byte for byte for 60 s.
//   escape SITE_DIR          as a visitor meets it, in a browser without Web
//          Audio: a click on the start screen starts it, the song runs with no
//          sound device, and Escape held for a second ends it early, with 0.
// Neither may log a console error at any point.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, openPage, fail } from './browser.mjs';

const [mode, site, mxmplay] = process.argv.slice(2);
const RATE = 44100;
const COMPARED_SECONDS = 60;
// The song lasts about 150 s; no order lasts 30 s.
const WHOLE_LIMIT_MS = 600000;
const STUCK_LIMIT_MS = 60000;
// Four times the ring's 371.5 ms.
const HOLD_MS = 1500;

// Scene for orders 0..36, one entry per order.
// prettier-ignore
const SCENE_BY_ORDER = [
  2, 2, 2,  7, 7,  8, 8,  4, 4, 4, 4,  9, 9, 9,  9, 9, 9, 9,  3,  1,  8, 8,
  6, 6, 6, 6,  10, 10, 10, 10,  5, 5, 5, 5,  11, 11, 11,
];

// The first `count` 16-bit values the audio node consumed, fetched in pieces.
async function consumedAudio(page, count) {
  const pieces = [];
  for (let at = 0; at < count; at += 1 << 20) {
    const base64 = await page.evaluate((from, to) => {
      const values = window.talusAudio.subarray(from, to);
      let text = '';
      const bytes = new Uint8Array(values.buffer, values.byteOffset, values.byteLength);
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    }, at, Math.min(count, at + (1 << 20)));
    pieces.push(Buffer.from(base64, 'base64'));
  }
  return Buffer.concat(pieces);
}

const firstSound = (bytes) => {
  for (let i = 0; i < bytes.length; i++) if (bytes[i] !== 0) return i & ~3;
  return -1;
};

// The page's state, for the progress checks and their reports.
const pageState = (page) => page.evaluate(() => ({
  frames: window.talusLog.length,
  last: window.talusLog[window.talusLog.length - 1] || null,
  ended: window.talusEnded,
  audio: Module.talusAudioContext ? Module.talusAudioContext.state : 'none',
  consumed: window.talusAudioSamples / 2,
  stalled: Module.talusStalledFrames || 0,
}));

// Waits for the end while the song moves on (frames that stop stop the sound
// fiber, so the song stops too). A song that stays at one order, or a page
// that stops answering, fails within STUCK_LIMIT_MS with what the page and the
// browser said, instead of at the end of the whole wait.
async function waitForEnd(page) {
  const deadline = Date.now() + WHOLE_LIMIT_MS;
  let seenOrder = -1, movedAt = Date.now();
  for (;;) {
    const state = await Promise.race([
      pageState(page),
      new Promise((resolve) => setTimeout(() => resolve(null), 30000)),
    ]);
    if (state !== null && state.ended !== undefined) return;
    const order = state && state.last ? state.last[1] : -1;
    if (state !== null && order !== seenOrder) {
      seenOrder = order;
      movedAt = Date.now();
    }
    const stuck = Date.now() - movedAt > STUCK_LIMIT_MS;
    if (stuck || Date.now() > deadline) {
      const why = state === null ? 'the page did not answer for 30 s'
        : stuck ? `the song stayed at order ${order} for ${STUCK_LIMIT_MS / 1000} s`
        : `it had not ended after ${WHOLE_LIMIT_MS / 1000} s`;
      throw new Error(`the whole demo did not end: ${why}\n` +
        `page: ${JSON.stringify(state)}\nconsole errors: ${errors.join(' | ') || 'none'}\n` +
        `chromium's last lines:\n${browserLog()}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 2000));
  }
}

const { server, base } = await serve(site, null);
const { browser, close, browserLog } = await launch();
const errors = [];
try {
  const page = await openPage(browser, errors);
  if (mode === 'escape') {
    await page.evaluateOnNewDocument(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
    await page.goto(`${base}/index.html`);
    await page.waitForFunction('typeof Module !== "undefined" && Module.calledRun', { timeout: 60000, polling: 100 });
    await page.click('#start');
    await page.waitForFunction('window.talusLog.length > 0', { timeout: 60000, polling: 20 });
    console.log(`escape: the first frame ${(await page.evaluate(() => window.talusFirstFrameMs)).toFixed(0)} ms after the click`);
    // Without a device the song still advances, as on a machine without sound.
    await page.waitForFunction('window.talusLog.length > 0 && window.talusLog[window.talusLog.length - 1][1] >= 1',
                               { timeout: 120000, polling: 100 });
    await page.keyboard.down('Escape');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await page.keyboard.up('Escape');
    await page.waitForFunction('window.talusEnded !== undefined', { timeout: 10000, polling: 100 });
    const frames = await page.evaluate(() => window.talusLog.length);
    console.log(`escape: ended with ${await page.evaluate(() => window.talusEnded)} after ${frames} frames`);
  } else {
    await page.goto(`${base}/index.html?autoplay&seconds=${COMPARED_SECONDS + 5}`);
    // The page's thread held for longer than the ring lasts, as a slow frame or
    // a hidden tab does: the audio node drains the ring meanwhile, and the song
    // must go on from where it waited once the thread is back.
    await page.waitForFunction('window.talusLog.length > 0 && window.talusLog[window.talusLog.length - 1][1] >= 2',
                               { timeout: 120000, polling: 100 });
    await page.evaluate((ms) => { const until = performance.now() + ms; while (performance.now() < until); }, HOLD_MS);
    await waitForEnd(page);
    const log = await page.evaluate(() => window.talusLog);
    let previous = 0, wrong = 0;
    for (const [frame, order, scene] of log) {
      if (order < previous) fail(`frame ${frame}: order ${order} after order ${previous}`);
      previous = order;
      if (order <= 36 && scene !== SCENE_BY_ORDER[order]) wrong++;
    }
    if (wrong > 0) fail(`${wrong} frames show a scene other than the schedule's for their order`);
    if (previous !== 36) fail(`the last frame shows order ${previous}, not 36`);
    console.log(`whole demo: ${log.length} frames, orders 0 to ${previous}, every scene as scheduled`);

    const wav = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'talus-web-')), 'song.wav');
    execFileSync(mxmplay, ['--wav', wav, '--frames', String((COMPARED_SECONDS + 5) * RATE)]);
    const song = fs.readFileSync(wav).subarray(44);
    fs.rmSync(path.dirname(wav), { recursive: true, force: true });
    const available = await page.evaluate(() => window.talusAudioSamples);
    const stalled = await page.evaluate(() => Module.talusStalledFrames || 0);
    console.log(`audio: ${available / 2} frames consumed, ${stalled} frames of silence where the ring had nothing written`);
    const played = await consumedAudio(page, Math.min(available, (COMPARED_SECONDS + 3) * RATE * 2));
    const lead = firstSound(played) - firstSound(song);
    const length = COMPARED_SECONDS * RATE * 4;
    if (lead < 65536) fail(`the consumed audio starts ${lead} bytes in, not after the silent ring`);
    else if (played.length - lead < length) fail(`only ${played.length - lead} bytes consumed after the silence`);
    else if (!played.subarray(lead, lead + length).equals(song.subarray(0, length))) {
      let at = 0;
      while (played[lead + at] === song[at]) at++;
      fail(`the consumed audio differs from mxmplay's render at byte ${at} (${(at / 4 / RATE).toFixed(3)} s)`);
    } else {
      console.log(`audio: after ${lead} bytes of silence, ${COMPARED_SECONDS} s equal mxmplay's render`);
    }
  }
  const ended = await page.evaluate(() => window.talusEnded);
  if (ended !== 0) fail(`the demo ended with ${ended}, not 0`);
  const endShown = await page.evaluate(() => !document.getElementById('end').classList.contains('hidden'));
  if (!endShown) fail('the end screen is not shown');
} finally {
  await close();
  server.close();
}
if (errors.length > 0) fail(`console errors: ${errors.join(' | ')}`);
