// The scene: the part of the drawing that the page shows, asked for by its region and pixel
// size, and what changed in it merged in; boxes once per item, for culling, level of detail and
// snaps; the dots of what is smaller than a pixel; zoom to extents and to a handle.
'use strict';

// The colour "#rrggbb" as a pixel of an ImageData's 32-bit view (bytes r, g, b, a in order).
function pixelOf(colour) {
  const v = parseInt(colour.slice(1), 16);
  return (255 << 24 | (v & 255) << 16 | (v >> 8 & 255) << 8 | v >> 16) >>> 0;
}

// The dots as a picture of one pixel per cell of their grid, row 0 at the bottom.
function prepareDots(scene) {
  const dots = scene.dots;
  if (!dots) return;
  const [, , , columns, rows] = dots.grid;
  const picture = document.createElement('canvas');
  picture.width = columns;
  picture.height = rows;
  const paint = picture.getContext('2d');
  const pixels = paint.createImageData(columns, rows);
  const words = new Uint32Array(pixels.data.buffer);
  let any = false;
  for (const [colour, cells] of Object.entries(dots.c)) {
    const value = pixelOf(colour);
    for (let i = 0; i + 1 < cells.length; i += 2) words[(rows - 1 - cells[i + 1]) * columns + cells[i]] = value;
    any = any || cells.length > 0;
  }
  paint.putImageData(pixels, 0, 0);
  // Out of sight of what copies the scene's fields (a canvas outside the page is no element of it).
  Object.defineProperty(dots, 'picture', { value: picture, writable: true, enumerable: false });
  Object.defineProperty(dots, 'paint', { value: paint, writable: true, enumerable: false });
  dots.any = any;
}

function drawDots() {
  const dots = view.scene && view.scene.dots;
  if (!dots || !dots.picture || !dots.any) return;
  const [x0, y0, pixel, columns, rows] = dots.grid;
  const [left, top] = toScreen(x0, y0 + rows * pixel);
  context.save();
  context.imageSmoothingEnabled = false;
  context.drawImage(dots.picture, left, top, columns * pixel * view.scale, rows * pixel * view.scale);
  context.restore();
}

function prepareItem(item) {
  const box = emptyBox();
  for (const p of item.p || []) boxOfFlat(box, p);
  for (const area of (item.f || []).concat(item.o || [])) for (const loop of area) boxOfFlat(box, loop);
  if (item.pt) boxOfFlat(box, item.pt);
  item.box = box;
}

function prepare(scene) {
  for (const item of scene.items) prepareItem(item);
  for (const t of scene.texts) t.box = textBox(t);
  for (const im of scene.images) prepareImage(im);
  prepareDots(scene);
  if (scene.extents === undefined) { // the whole scene: its extents are those of what it holds
    const all = emptyBox();
    for (const list of [scene.items, scene.texts, scene.images])
      for (const e of list) if (e.box[0] <= e.box[2]) boxOfFlat(all, e.box);
    scene.extents = all[0] <= all[2] ? all : null;
  }
  return scene;
}

// The new items of the objects that changed take the place of their old ones, in the drawing's
// order as far as the old ones tell it; those of objects not held before go last.
function replaceByHandle(list, gone, fresh) {
  if (gone.size === 0 && fresh.length === 0) return list;
  const byHandle = new Map();
  for (const e of fresh) {
    if (!byHandle.has(e.h)) byHandle.set(e.h, []);
    byHandle.get(e.h).push(e);
  }
  const out = [];
  for (const e of list) {
    if (!gone.has(e.h)) { out.push(e); continue; }
    const instead = byHandle.get(e.h);
    if (instead) { out.push(...instead); byHandle.delete(e.h); }
  }
  for (const rest of byHandle.values()) out.push(...rest);
  return out;
}

function sameGrid(scene, delta) {
  const a = scene.dots && scene.dots.grid, b = delta.dots && delta.dots.grid;
  return !!a && !!b && a.length === b.length && a.every((v, i) => v === b[i]);
}

// What changed since the scene held, merged into it: items, texts and images by handle, the dots
// of the cells that may have changed painted anew, the temporary vectors and the extents.
function mergeDelta(scene, delta) {
  const gone = new Set(delta.gone);
  for (const item of delta.items) prepareItem(item);
  for (const t of delta.texts) t.box = textBox(t);
  for (const im of delta.images) prepareImage(im);
  scene.items = replaceByHandle(scene.items, gone, delta.items);
  scene.texts = replaceByHandle(scene.texts, gone, delta.texts);
  scene.images = replaceByHandle(scene.images, gone, delta.images);
  scene.temp = delta.temp;
  scene.extents = delta.extents;
  const dots = scene.dots;
  if (dots && dots.paint && delta.dots) {
    const rows = dots.grid[4];
    for (const [c0, r0, c1, r1] of delta.cleared) dots.paint.clearRect(c0, rows - 1 - r1, c1 - c0 + 1, r1 - r0 + 1);
    for (const [colour, cells] of Object.entries(delta.dots.c)) {
      dots.paint.fillStyle = colour;
      for (let i = 0; i + 1 < cells.length; i += 2) dots.paint.fillRect(cells[i], rows - 1 - cells[i + 1], 1, 1);
      dots.any = dots.any || cells.length > 0;
    }
  }
  return scene;
}

// The region to ask for: what the canvas shows and as much again round it, so that a pan finds
// it drawn already; a pixel's size in drawing units.
function wantedRegion() {
  const [x0, y0] = toWorld(0, height()), [x1, y1] = toWorld(width(), 0);
  const gx = (x1 - x0) / 2, gy = (y1 - y0) / 2;
  return { x0: x0 - gx, y0: y0 - gy, x1: x1 + gx, y1: y1 + gy, px: 1 / view.scale };
}

// True when the scene held no longer serves the view: it leaves the region shown, or its
// pixels are coarser than half again the view's.
function sceneIsStale() {
  const scene = view.scene;
  if (!scene || !scene.region) return false;
  const [x0, y0] = toWorld(0, height()), [x1, y1] = toWorld(width(), 0);
  const r = scene.region;
  return x0 < r[0] || y0 < r[1] || x1 > r[2] || y1 > r[3] || scene.asked.px * view.scale > 1.5;
}

// After each frame: a new part of the scene is asked for when the view has left this one.
function sceneFollowsView() {
  if (view.ready && sceneIsStale()) loadScene();
}

function fitView(box) {
  const w = Math.max(box[2] - box[0], 1e-9), h = Math.max(box[3] - box[1], 1e-9);
  view.cx = (box[0] + box[2]) / 2;
  view.cy = (box[1] + box[3]) / 2;
  view.scale = Math.min(width() / w, height() / h) * 0.95;
}

function fit(box) {
  if (!box) return;
  fitView(box);
  draw();
}
view.zoomExtents = () => fit(view.scene && view.scene.extents);
view.zoomTo = (cx, cy, scale) => { view.cx = cx; view.cy = cy; view.scale = scale; draw(); };

function fitAround(box) {
  const grow = Math.max(box[2] - box[0], box[3] - box[1]) * 0.1 || 1;
  fit([box[0] - grow, box[1] - grow, box[2] + grow, box[3] + grow]);
}

// The object is looked for in the scene held, and asked of cadhost when it lies elsewhere.
function zoomToHandle(handle) {
  if (!view.scene) return false;
  const wanted = handle.trim().replace(/^#/, '').toUpperCase();
  const box = emptyBox();
  for (const list of [view.scene.items, view.scene.texts, view.scene.images])
    for (const e of list) if (e.h === wanted && e.box[0] <= e.box[2]) boxOfFlat(box, e.box);
  if (box[0] <= box[2]) {
    fitAround(box);
    return true;
  }
  if (!/^[0-9A-F]{1,16}$/.test(wanted)) return false;
  fetch('box?h=' + wanted, { cache: 'no-store' })
    .then((response) => response.ok ? response.json() : null)
    .then((found) => { if (found && found.box) fitAround(found.box); })
    .catch(() => {});
  return true;
}
view.zoomToHandle = zoomToHandle;
