// The whole demo in the browser, started without a click (?autoplay):
//   whole  SITE_DIR MXMPLAY  it runs to order 37 and shows the end screen; the
//          scenes follow the schedule; the audio the node consumed, after the
//          ring's leading silence, is mxmplay's render byte for byte for 60 s.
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

const { server, base } = await serve(site, null);
const { browser, close } = await launch();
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
    await page.waitForFunction('window.talusEnded !== undefined', { timeout: 600000, polling: 500 });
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
