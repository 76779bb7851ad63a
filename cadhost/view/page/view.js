// The live view of the drawing: model space on a canvas, kept up to date by the server's event
// stream, with pan, zoom, object snaps and the answers to the prompt that waits at cadhost.
'use strict';

const canvas = document.getElementById('drawing');
const context = canvas.getContext('2d');
const aperture = 10; // screen pixels within which a snap catches
const clickSlack = 4; // a press and release closer than this is a click, not a window

const view = {
  scene: null, revision: -1, shownRevision: -1, drawnAt: 0,
  cx: 0, cy: 0, scale: 1, // the world point at the canvas centre, screen pixels per drawing unit
  snapping: true, snap: null, mouse: null, press: null, panFrom: null, spaceHeld: false,
  prompt: { serial: 0, wants: 'none', answered: true }, sent: 0,
  rasters: new Map(), // file name and index -> the raster's levels and state (draw_image.js)
  answers: [],        // what the page answered, for a look in the console
};
window.tarvelinView = view;

function width() { return canvas.clientWidth; }
function height() { return canvas.clientHeight; }
function toScreen(x, y) { return [width() / 2 + (x - view.cx) * view.scale, height() / 2 - (y - view.cy) * view.scale]; }
function toWorld(sx, sy) { return [view.cx + (sx - width() / 2) / view.scale, view.cy - (sy - height() / 2) / view.scale]; }
view.toScreen = toScreen;
view.toWorld = toWorld;

// --- Boxes in world coordinates. ---

function boxOfFlat(box, flat) {
  for (let i = 0; i + 1 < flat.length; i += 2) {
    box[0] = Math.min(box[0], flat[i]); box[1] = Math.min(box[1], flat[i + 1]);
    box[2] = Math.max(box[2], flat[i]); box[3] = Math.max(box[3], flat[i + 1]);
  }
  return box;
}
function emptyBox() { return [Infinity, Infinity, -Infinity, -Infinity]; }

function imageCorners(im) {
  const o = im.o, u = im.u, v = im.v, w = im.w, h = im.ht;
  return [o[0], o[1], o[0] + w * u[0], o[1] + w * u[1],
          o[0] + w * u[0] + h * v[0], o[1] + w * u[1] + h * v[1], o[0] + h * v[0], o[1] + h * v[1]];
}

// --- Drawing. ---

function visible(box) {
  const [x0, y0] = toWorld(0, height()), [x1, y1] = toWorld(width(), 0);
  return !(box[2] < x0 || box[0] > x1 || box[3] < y0 || box[1] > y1);
}

function tracePath(flat, close) {
  let [x, y] = toScreen(flat[0], flat[1]);
  context.moveTo(x, y);
  for (let i = 2; i + 1 < flat.length; i += 2) {
    [x, y] = toScreen(flat[i], flat[i + 1]);
    context.lineTo(x, y);
  }
  if (close) context.closePath();
}
