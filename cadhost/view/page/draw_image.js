// Images: the raster laid on its placement from the tiles of its pyramid, clipped by its
// boundary, and the pixel under a point.
'use strict';

const tilesKept = 384; // tiles the page keeps, the least recently drawn given up first
const tiles = new Map(); // 'raster key/level/column/row' -> Image, in the order last drawn
let tileRedraw = 0;

// An image's box, and its raster's levels asked for once per file and index.
function prepareImage(im) {
  im.box = boxOfFlat(emptyBox(), imageCorners(im));
  const key = im.file + '#' + im.i;
  if (im.i >= 0 && !view.rasters.has(key)) {
    const raster = { key, base: 'raster/' + im.i + '/', query: '?file=' + encodeURIComponent(im.file),
                     info: null, failed: false, waiting: 0 };
    fetch(raster.base + 'info' + raster.query)
      .then(response => response.ok ? response.json() : Promise.reject(response.status))
      .then(info => { raster.info = info; draw(); }, () => { raster.failed = true; draw(); });
    view.rasters.set(key, raster);
  }
  im.raster = im.i >= 0 ? view.rasters.get(key) : null;
}

// One frame for all the tiles that arrive together.
function tileArrived() {
  if (!tileRedraw) tileRedraw = setTimeout(() => { tileRedraw = 0; draw(); }, 10);
}

function arrived(picture) { return picture && picture.complete && picture.naturalWidth > 0; }

// The tile's picture, asked for (once) if ask; it may not have arrived yet.
function tileOf(raster, level, column, row, ask) {
  const key = raster.key + '/' + level + '/' + column + '/' + row;
  let picture = tiles.get(key);
  if (picture) {
    tiles.delete(key);
    tiles.set(key, picture);
  } else {
    if (!ask) return null;
    picture = new Image();
    picture.onload = tileArrived;
    picture.onerror = () => { picture.failed = true; tileArrived(); };
    picture.src = raster.base + level + '/' + column + '/' + row + raster.query;
    tiles.set(key, picture);
    if (tiles.size > tilesKept) tiles.delete(tiles.keys().next().value);
  }
  return picture;
}

// The image's pixel units (column from the left, row from the top, as the image's own size
// counts them) of a screen point.
function imagePixelOf(im, sx, sy) {
  const [x, y] = toWorld(sx, sy);
  const det = im.u[0] * im.v[1] - im.u[1] * im.v[0];
  const dx = x - im.o[0], dy = y - im.o[1];
  return [(dx * im.v[1] - dy * im.v[0]) / det, im.ht - (im.u[0] * dy - im.u[1] * dx) / det];
}

// The level whose pixels are about a device pixel on the screen: finer would be lost, coarser blurred.
function levelFor(im, info) {
  const dpr = window.devicePixelRatio || 1;
  const along = Math.min(Math.hypot(im.u[0], im.u[1]) * im.w / info.w, Math.hypot(im.v[0], im.v[1]) * im.ht / info.h);
  const onScreen = along * view.scale * dpr; // device pixels per pixel of the file
  const level = Math.floor(Math.log2(1 / onScreen));
  return Math.max(0, Math.min(info.levels.length - 1, level));
}

// Draws the tiles of a level over the visible part, in the image's pixel units; where one has not
// arrived yet, the part of a coarser tile that covers it. Returns how many are still awaited.
function drawLevel(im, raster, level, area) {
  const info = raster.info, T = info.tile, [lw, lh] = info.levels[level];
  const fx = im.w / lw, fy = im.ht / lh; // image pixel units per level pixel
  const c0 = Math.max(0, Math.floor(area[0] / fx / T)), c1 = Math.min(Math.ceil(lw / T), Math.ceil(area[2] / fx / T));
  const r0 = Math.max(0, Math.floor(area[1] / fy / T)), r1 = Math.min(Math.ceil(lh / T), Math.ceil(area[3] / fy / T));
  let waiting = 0;
  for (let r = r0; r < r1; ++r)
    for (let c = c0; c < c1; ++c) {
      const x = c * T * fx, y = r * T * fy;
      const w = (Math.min(lw, (c + 1) * T) - c * T) * fx, h = (Math.min(lh, (r + 1) * T) - r * T) * fy;
      const picture = tileOf(raster, level, c, r, true);
      if (arrived(picture)) { context.drawImage(picture, x, y, w, h); continue; }
      if (!picture.failed) ++waiting;
      for (let up = level + 1; up < info.levels.length; ++up) {
        const [uw, uh] = info.levels[up], gx = im.w / uw, gy = im.ht / uh;
        const uc = Math.floor(x / gx / T), ur = Math.floor(y / gy / T);
        const coarse = tileOf(raster, up, uc, ur, false);
        if (!arrived(coarse)) continue;
        // The same area in the coarse tile's own pixels.
        const sx = x / gx - uc * T, sy = y / gy - ur * T;
        context.drawImage(coarse, sx, sy, w / gx, h / gy, x, y, w, h);
        break;
      }
    }
  return waiting;
}

function drawImage(im) {
  const raster = im.raster;
  context.save();
  if (im.clip) {
    context.beginPath();
    tracePath(im.clip, true);
    context.clip();
  }
  const det = im.u[0] * im.v[1] - im.u[1] * im.v[0];
  if (raster && raster.info && det) {
    // Pixel (px, py) from the top-left lands on o + px u + (h - py) v.
    const s = view.scale, dpr = window.devicePixelRatio || 1;
    const top = [im.o[0] + im.ht * im.v[0], im.o[1] + im.ht * im.v[1]];
    const [e, f] = toScreen(top[0], top[1]);
    // The visible part of the image, in its pixel units, from the canvas's corners.
    const corners = [imagePixelOf(im, 0, 0), imagePixelOf(im, width(), 0),
                     imagePixelOf(im, 0, height()), imagePixelOf(im, width(), height())];
    const area = [Math.max(0, Math.min(...corners.map(p => p[0]))), Math.max(0, Math.min(...corners.map(p => p[1]))),
                  Math.min(im.w, Math.max(...corners.map(p => p[0]))), Math.min(im.ht, Math.max(...corners.map(p => p[1])))];
    context.setTransform(dpr * im.u[0] * s, -dpr * im.u[1] * s, -dpr * im.v[0] * s, dpr * im.v[1] * s, dpr * e, dpr * f);
    context.imageSmoothingEnabled = false;
    raster.level = levelFor(im, raster.info);
    raster.waiting = area[0] < area[2] && area[1] < area[3] ? drawLevel(im, raster, raster.level, area) : 0;
  } else {
    context.strokeStyle = im.c;
    context.beginPath();
    tracePath(im.clip || imageCorners(im), true);
    context.stroke();
  }
  context.restore();
}

// Whether every raster drawn in the last frame has all its tiles at the level it wants.
function rastersShown() {
  if (!view.scene) return false;
  return view.scene.images.every(im => !im.raster || im.raster.failed || (im.raster.info && im.raster.waiting === 0));
}
view.rastersShown = rastersShown;

// The topmost image under the world point, with the pixel's column and row from the top-left.
function pixelAt(x, y) {
  if (!view.scene) return null;
  for (let k = view.scene.images.length - 1; k >= 0; --k) {
    const im = view.scene.images[k];
    const det = im.u[0] * im.v[1] - im.u[1] * im.v[0];
    if (!det) continue;
    const dx = x - im.o[0], dy = y - im.o[1];
    const a = (dx * im.v[1] - dy * im.v[0]) / det, b = (im.u[0] * dy - im.u[1] * dx) / det;
    if (a < 0 || b < 0 || a >= im.w || b >= im.ht) continue;
    const column = Math.floor(a), up = Math.floor(b);
    return { image: im, column, row: im.ht - 1 - up, up };
  }
  return null;
}
view.pixelAt = pixelAt;

function pixelCentre(p) {
  const im = p.image, a = p.column + 0.5, b = p.up + 0.5;
  return [im.o[0] + a * im.u[0] + b * im.v[0], im.o[1] + a * im.u[1] + b * im.v[1]];
}
view.pixelCentre = pixelCentre;
