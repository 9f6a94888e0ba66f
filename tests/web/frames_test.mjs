// The page's test frames against talus-frame's: every scene at frames 1, 60
// and 333, from the demo's start state with the scheduled lighting. A frame
// passes with at least 98% of its channel values within 8 of talus-frame's
// and a mean difference of at most 2.
// Usage: node frames_test.mjs SITE_DIR TALUS_FRAME CACHE_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, openPage, fail } from './browser.mjs';

const [site, talusFrame, cache] = process.argv.slice(2);
const FRAME_COUNTS = [1, 60, 333];
fs.mkdirSync(cache, { recursive: true });

const { server, base } = await serve(site, cache);
const { browser, close } = await launch();
try {
  for (let scene = 1; scene <= 11; scene++) {
    for (const frames of FRAME_COUNTS) {
      const name = `scene${scene}_${frames}.png`;
      const reference = path.join(cache, name);
      if (!fs.existsSync(reference)) {
        // The cache is shared with the native WebGL-layer tests, which may be
        // reading it now: the frame appears under its name only when whole.
        const partial = `${reference}.${process.pid}.part`;
        execFileSync(talusFrame, ['--scene', String(scene), '--frames', String(frames), '--out', partial],
                     { env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1', GALLIUM_DRIVER: 'llvmpipe' } });
        fs.renameSync(partial, reference);
      }
      const errors = [];
      const page = await openPage(browser, errors);
      await page.goto(`${base}/index.html?scene=${scene}&frames=${frames}`);
      await page.waitForFunction('window.talusDone === true', { timeout: 240000, polling: 200 });
      const stats = await page.evaluate(async (refUrl) => {
        const pixels = (source, width, height) => {
          const canvas = document.createElement('canvas');
          canvas.width = width;
          canvas.height = height;
          const context = canvas.getContext('2d');
          context.drawImage(source, 0, 0);
          return context.getImageData(0, 0, width, height).data;
        };
        const image = new Image();
        image.src = refUrl;
        await image.decode();
        const ours = pixels(document.getElementById('canvas'), 640, 480);
        const theirs = pixels(image, 640, 480);
        let within = 0, sum = 0, values = 0;
        for (let i = 0; i < ours.length; i++) {
          if (i % 4 === 3) continue;  // alpha
          const d = Math.abs(ours[i] - theirs[i]);
          if (d <= 8) within++;
          sum += d;
          values++;
        }
        return { share: within / values, mean: sum / values, ms: window.talusFrameMs };
      }, `${base}/ref/${name}`);
      await page.close();
      const line = `scene ${scene} frames ${frames}: ${(100 * stats.share).toFixed(2)}% within 8, mean difference ${stats.mean.toFixed(3)}`;
      console.log(`${line}; ${stats.ms.toFixed(3)} ms of the page's thread per frame`);
      if (errors.length > 0) fail(`scene ${scene} frames ${frames}: console errors: ${errors.join(' | ')}`);
      if (stats.share < 0.98 || stats.mean > 2) fail(line);
    }
  }
} finally {
  await close();
  server.close();
}
