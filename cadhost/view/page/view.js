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
  rasters: new Map(), // file name and index -> Image
  answers: [],        // what the page answered, for a look in the console
};
window.tarvelinView = view;

function width() { return canvas.clientWidth; }
function height() { return canvas.clientHeight; }
function toScreen(x, y) { return [width() / 2 + (x - view.cx) * view.scale, height() / 2 - (y - view.cy) * view.scale]; }
function toWorld(sx, sy) { return [view.cx + (sx - width() / 2) / view.scale, view.cy - (sy - height() / 2) / view.scale]; }
view.toScreen = toScreen;
view.toWorld = toWorld;

// --- The scene: bounding boxes once per scene, for extents, level of detail and snaps. ---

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

function prepare(scene) {
  for (const item of scene.items) {
    const box = emptyBox();
    for (const p of item.p || []) boxOfFlat(box, p);
    for (const area of (item.f || []).concat(item.o || [])) for (const loop of area) boxOfFlat(box, loop);
    if (item.pt) boxOfFlat(box, item.pt);
    item.box = box;
  }
  for (const t of scene.texts) {
    // About six tenths of the height a character, lines five thirds of the height apart.
    const lines = t.s.split('\n');
    const w = t.fit > 0 ? t.fit : 0.6 * t.ht * Math.max(1, ...lines.map((line) => line.length)) * (t.wf || 1);
    const x0 = t.fit > 0 || t.a === 0 ? 0 : t.a === 1 ? -w / 2 : -w;
    const step = t.ht * 5 / 3, y0 = -(lines.length - 1) * step - t.ht, y1 = t.ht * 1.2;
    const c = Math.cos(t.r), sn = Math.sin(t.r), corners = [];
    for (const [x, y] of [[x0, y0], [x0 + w, y0], [x0 + w, y1], [x0, y1]])
      corners.push(t.p[0] + x * c - y * sn, t.p[1] + x * sn + y * c);
    t.box = boxOfFlat(emptyBox(), corners);
  }
  for (const im of scene.images) {
    im.box = boxOfFlat(emptyBox(), imageCorners(im));
    const key = im.file + '#' + im.i;
    if (im.i >= 0 && !view.rasters.has(key)) {
      const picture = new Image();
      picture.onload = () => draw();
      picture.src = 'raster/' + im.i + '?file=' + encodeURIComponent(im.file);
      view.rasters.set(key, picture);
    }
    im.picture = im.i >= 0 ? view.rasters.get(key) : null;
  }
  const all = emptyBox();
  for (const list of [scene.items, scene.texts, scene.images])
    for (const e of list) if (e.box[0] <= e.box[2]) boxOfFlat(all, e.box);
  scene.extents = all[0] <= all[2] ? all : null;
  return scene;
}

function fit(box) {
  if (!box) return;
  const w = Math.max(box[2] - box[0], 1e-9), h = Math.max(box[3] - box[1], 1e-9);
  view.cx = (box[0] + box[2]) / 2;
  view.cy = (box[1] + box[3]) / 2;
  view.scale = Math.min(width() / w, height() / h) * 0.95;
  draw();
}
view.zoomExtents = () => fit(view.scene && view.scene.extents);
view.zoomTo = (cx, cy, scale) => { view.cx = cx; view.cy = cy; view.scale = scale; draw(); };

function zoomToHandle(handle) {
  if (!view.scene) return false;
  const wanted = handle.trim().replace(/^#/, '').toUpperCase();
  const box = emptyBox();
  for (const list of [view.scene.items, view.scene.texts, view.scene.images])
    for (const e of list) if (e.h === wanted && e.box[0] <= e.box[2]) boxOfFlat(box, e.box);
  if (box[0] > box[2]) return false;
  const grow = Math.max(box[2] - box[0], box[3] - box[1]) * 0.1 || 1;
  fit([box[0] - grow, box[1] - grow, box[2] + grow, box[3] + grow]);
  return true;
}
view.zoomToHandle = zoomToHandle;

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

function drawImage(im) {
  const picture = im.picture;
  context.save();
  if (im.clip) {
    context.beginPath();
    tracePath(im.clip, true);
    context.clip();
  }
  if (picture && picture.complete && picture.naturalWidth > 0) {
    // Pixel (px, py) from the top-left lands on o + px u + (h - py) v.
    const s = view.scale, dpr = window.devicePixelRatio || 1;
    const top = [im.o[0] + im.ht * im.v[0], im.o[1] + im.ht * im.v[1]];
    const [e, f] = toScreen(top[0], top[1]);
    context.setTransform(dpr * im.u[0] * s, -dpr * im.u[1] * s, -dpr * im.v[0] * s, dpr * im.v[1] * s, dpr * e, dpr * f);
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, 0, 0, im.w, im.ht);
  } else {
    context.strokeStyle = im.c;
    context.beginPath();
    tracePath(im.clip || imageCorners(im), true);
    context.stroke();
  }
  context.restore();
}

function drawItem(item) {
  const w = item.box[2] - item.box[0], h = item.box[3] - item.box[1];
  context.strokeStyle = item.c;
  context.fillStyle = item.c;
  if (Math.max(w, h) * view.scale < 1) { // smaller than a pixel: a dot
    const [x, y] = toScreen(item.box[0], item.box[1]);
    context.fillRect(x, y, 1, 1);
    return;
  }
  context.lineWidth = item.w ? Math.max(1, item.w * view.scale) : 1;
  if (item.p) {
    context.beginPath();
    for (const p of item.p) if (p.length >= 4) tracePath(p, false);
    context.stroke();
  }
  for (const area of item.f || []) {
    context.beginPath();
    for (const loop of area) if (loop.length >= 6) tracePath(loop, true);
    context.fill('evenodd');
  }
  for (const area of item.o || []) {
    context.beginPath();
    for (const loop of area) if (loop.length >= 4) tracePath(loop, true);
    context.stroke();
  }
  if (item.pt) for (let i = 0; i + 1 < item.pt.length; i += 2) {
    const [x, y] = toScreen(item.pt[i], item.pt[i + 1]);
    context.fillRect(x - 1, y - 1, 3, 3);
  }
}

function drawText(t) {
  const size = t.ht * view.scale;
  if (size < 1.5) return;
  context.save();
  const [x, y] = toScreen(t.p[0], t.p[1]);
  context.translate(x, y);
  context.rotate(-t.r);
  context.fillStyle = t.c;
  context.font = size + 'px sans-serif';
  const lines = t.s.split('\n');
  const mtext = t.v >= 10;
  const vertical = mtext ? t.v - 10 : t.v;
  context.textAlign = ['left', 'center', 'right'][t.a] || 'left';
  if (t.fit > 0) { // between two points: aligned keeps its proportions, fitted its height
    context.textAlign = 'left';
    const along = t.fit * view.scale / (context.measureText(t.s).width || 1);
    context.scale(along, t.a === 3 ? along : 1);
  } else if (t.wf !== 1) {
    context.scale(t.wf, 1);
  }
  const step = size * 5 / 3;
  let first = 0;
  if (mtext) {
    context.textBaseline = 'top';
    first = vertical === 3 ? 0 : vertical === 2 ? -step * (lines.length - 1) / 2 - size / 2 : -step * (lines.length - 1) - size;
  } else {
    context.textBaseline = ['alphabetic', 'bottom', 'middle', 'top'][vertical] || 'alphabetic';
  }
  lines.forEach((line, i) => context.fillText(line, 0, first + i * step));
  context.restore();
}

function drawScaleBar() {
  const most = 150 / view.scale;
  let length = Math.pow(10, Math.floor(Math.log10(most)));
  if (length * 5 <= most) length *= 5; else if (length * 2 <= most) length *= 2;
  const pixels = length * view.scale, x = 12, y = height() - 14;
  context.strokeStyle = context.fillStyle = '#ddd';
  context.lineWidth = 2;
  context.beginPath();
  context.moveTo(x, y - 5); context.lineTo(x, y); context.lineTo(x + pixels, y); context.lineTo(x + pixels, y - 5);
  context.stroke();
  context.font = '12px sans-serif';
  context.textAlign = 'left';
  context.textBaseline = 'bottom';
  context.fillText(String(+length.toPrecision(6)) + ' units', x + 4, y - 4);
}

function drawSnap() {
  const s = view.snap;
  if (!s) return;
  const [x, y] = toScreen(s.x, s.y);
  context.strokeStyle = '#ffff00';
  context.lineWidth = 2;
  context.beginPath();
  if (s.kind === 'end') context.rect(x - 5, y - 5, 10, 10);
  else if (s.kind === 'mid') { context.moveTo(x, y - 6); context.lineTo(x + 6, y + 5); context.lineTo(x - 6, y + 5); context.closePath(); }
  else if (s.kind === 'cen') context.arc(x, y, 6, 0, 2 * Math.PI);
  else if (s.kind === 'int') { context.moveTo(x - 5, y - 5); context.lineTo(x + 5, y + 5); context.moveTo(x + 5, y - 5); context.lineTo(x - 5, y + 5); }
  else { context.moveTo(x, y - 6); context.lineTo(x + 6, y); context.lineTo(x, y + 6); context.lineTo(x - 6, y); context.closePath(); }
  context.stroke();
}

function drawWindow() {
  if (!view.press || !view.mouse || view.prompt.wants !== 'objects') return;
  const [x0, y0] = view.press, [x1, y1] = view.mouse;
  if (Math.hypot(x1 - x0, y1 - y0) < clickSlack) return;
  const crossing = x1 < x0;
  context.save();
  context.strokeStyle = crossing ? '#5fff87' : '#5fafff';
  context.fillStyle = crossing ? 'rgba(95,255,135,0.12)' : 'rgba(95,175,255,0.12)';
  context.setLineDash(crossing ? [6, 4] : []);
  context.fillRect(x0, y0, x1 - x0, y1 - y0);
  context.strokeRect(x0, y0, x1 - x0, y1 - y0);
  context.restore();
}

function draw() {
  const dpr = window.devicePixelRatio || 1;
  const w = Math.round(width() * dpr), h = Math.round(height() * dpr);
  if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  context.setTransform(dpr, 0, 0, dpr, 0, 0);
  context.fillStyle = '#000';
  context.fillRect(0, 0, width(), height());
  const scene = view.scene;
  if (scene) {
    for (const im of scene.images) if (visible(im.box)) drawImage(im);
    context.lineCap = context.lineJoin = 'round';
    for (const item of scene.items) if (visible(item.box)) drawItem(item);
    for (const t of scene.texts) if (visible(t.box)) drawText(t);
    for (const t of scene.temp) {
      context.strokeStyle = t.c;
      context.lineWidth = t.hl ? 3 : 1;
      context.setLineDash(t.hl ? [8, 4] : []);
      context.beginPath();
      tracePath(t.p, false);
      context.stroke();
      context.setLineDash([]);
    }
  }
  drawScaleBar();
  drawWindow();
  drawSnap();
  view.drawnAt = performance.now();
}

// --- Where the cursor is: drawing coordinates, the image pixel under it, snaps. ---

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

function segmentsNear(x, y, reach) {
  const found = [];
  for (const item of view.scene.items) {
    const b = item.box;
    if (!item.p || b[0] > x + reach || b[2] < x - reach || b[1] > y + reach || b[3] < y - reach) continue;
    for (const p of item.p)
      for (let i = 0; i + 3 < p.length; i += 2) {
        const x0 = p[i], y0 = p[i + 1], x1 = p[i + 2], y1 = p[i + 3];
        if (Math.min(x0, x1) > x + reach || Math.max(x0, x1) < x - reach ||
            Math.min(y0, y1) > y + reach || Math.max(y0, y1) < y - reach) continue;
        found.push([x0, y0, x1, y1]);
        if (found.length > 2000) return found;
      }
  }
  return found;
}

function findSnap(sx, sy) {
  if (!view.scene || !view.snapping) return null;
  const [x, y] = toWorld(sx, sy);
  const reach = aperture / view.scale;
  let best = null, bestDistance = reach;
  const consider = (kind, px, py) => {
    const d = Math.hypot(px - x, py - y);
    if (d <= bestDistance) { best = { kind, x: px, y: py }; bestDistance = d; }
  };
  for (const item of view.scene.items) {
    const b = item.box;
    if (b[0] > x + reach || b[2] < x - reach || b[1] > y + reach || b[3] < y - reach) continue;
    for (const kind of ['end', 'mid', 'cen'])
      if (item[kind]) for (let i = 0; i + 1 < item[kind].length; i += 2) consider(kind, item[kind][i], item[kind][i + 1]);
  }
  const segments = segmentsNear(x, y, reach);
  for (let i = 0; i < segments.length; ++i)
    for (let j = i + 1; j < segments.length; ++j) {
      const [ax, ay, bx, by] = segments[i], [cx, cy, dx, dy] = segments[j];
      const rx = bx - ax, ry = by - ay, qx = dx - cx, qy = dy - cy;
      const den = rx * qy - ry * qx;
      if (!den) continue;
      const t = ((cx - ax) * qy - (cy - ay) * qx) / den, u = ((cx - ax) * ry - (cy - ay) * rx) / den;
      if (t < 0 || t > 1 || u < 0 || u > 1) continue;
      consider('int', ax + t * rx, ay + t * ry);
    }
  if (best) return best;
  const pixel = pixelAt(x, y);
  if (pixel) {
    const [px, py] = pixelCentre(pixel);
    return { kind: 'pixel', x: px, y: py };
  }
  return null;
}

function format(v) { return Math.abs(v) >= 1e6 ? v.toFixed(3) : (+v.toPrecision(10)).toString(); }

function showCursor() {
  if (!view.mouse) return;
  const [x, y] = toWorld(view.mouse[0], view.mouse[1]);
  document.getElementById('coords').textContent = format(x) + ', ' + format(y);
  const pixel = pixelAt(x, y);
  document.getElementById('pixel').textContent = pixel ? 'pixel ' + pixel.column + ', ' + pixel.row : '';
}

function showPrompt() {
  const p = view.prompt;
  const text = { point: 'cadhost waits for a point: click', object: 'cadhost waits for an object: click it',
                 objects: 'cadhost waits for objects: click, or drag a window (left to right) or crossing (right to left)' };
  document.getElementById('prompt').textContent = !p.answered && text[p.wants] ? text[p.wants] + '; Esc cancels' : '';
  const note = document.getElementById('note');
  note.textContent = 'Model space only' + (view.scene && view.scene.paper ? ' (' + view.scene.paper + ' paper-space objects not shown)' : '');
}

// --- Answers to the prompt that waits. ---

function waiting() { return view.prompt.wants !== 'none' && !view.prompt.answered && view.sent !== view.prompt.serial; }

function answer(kind, values) {
  if (!waiting()) return;
  view.sent = view.prompt.serial;
  const query = new URLSearchParams(Object.assign({ kind, prompt: String(view.prompt.serial) }, values));
  view.answers.push(query.toString());
  fetch('answer?' + query.toString(), { method: 'POST', body: '' }).catch(() => {});
}

function pointValues(x, y, suffix) {
  const out = {};
  out['x' + suffix] = String(x);
  out['y' + suffix] = String(y);
  return out;
}

function clickAt(sx, sy) {
  if (!waiting()) return;
  let [x, y] = toWorld(sx, sy);
  if (view.prompt.wants === 'point') {
    const snap = findSnap(sx, sy);
    if (snap) { x = snap.x; y = snap.y; }
  }
  answer('point', pointValues(x, y, '1'));
}

canvas.addEventListener('mousedown', (event) => {
  if (event.button === 1 || (event.button === 0 && view.spaceHeld)) {
    view.panFrom = [event.offsetX, event.offsetY, view.cx, view.cy];
    event.preventDefault();
    return;
  }
  if (event.button === 0) view.press = [event.offsetX, event.offsetY];
});

canvas.addEventListener('mousemove', (event) => {
  view.mouse = [event.offsetX, event.offsetY];
  if (view.panFrom) {
    const [sx, sy, cx, cy] = view.panFrom;
    view.cx = cx - (event.offsetX - sx) / view.scale;
    view.cy = cy + (event.offsetY - sy) / view.scale;
  }
  view.snap = view.prompt.wants === 'point' && waiting() ? findSnap(event.offsetX, event.offsetY) : null;
  showCursor();
  draw();
});

window.addEventListener('mouseup', (event) => {
  if (view.panFrom && (event.button === 1 || event.button === 0)) {
    view.panFrom = null;
    return;
  }
  if (event.button !== 0 || !view.press) return;
  const [x0, y0] = view.press;
  view.press = null;
  const rect = canvas.getBoundingClientRect();
  const x1 = event.clientX - rect.left, y1 = event.clientY - rect.top;
  if (Math.hypot(x1 - x0, y1 - y0) < clickSlack || view.prompt.wants !== 'objects') {
    clickAt(x0, y0);
  } else {
    const [wx0, wy0] = toWorld(x0, y0), [wx1, wy1] = toWorld(x1, y1);
    answer(x1 > x0 ? 'window' : 'crossing', Object.assign(pointValues(wx0, wy0, '1'), pointValues(wx1, wy1, '2')));
  }
  draw();
});

canvas.addEventListener('wheel', (event) => {
  event.preventDefault();
  const [x, y] = toWorld(event.offsetX, event.offsetY);
  view.scale *= Math.pow(1.0015, -event.deltaY);
  // The point under the cursor stays there.
  view.cx = x - (event.offsetX - width() / 2) / view.scale;
  view.cy = y + (event.offsetY - height() / 2) / view.scale;
  showCursor();
  draw();
}, { passive: false });

canvas.addEventListener('auxclick', (event) => event.preventDefault());

function setSnapping(on) {
  view.snapping = on;
  const label = document.getElementById('snap');
  label.textContent = on ? 'Snap on' : 'Snap off';
  label.className = on ? '' : 'off';
  view.snap = null;
  draw();
}
view.setSnapping = setSnapping;

window.addEventListener('keydown', (event) => {
  if (event.target instanceof HTMLInputElement) {
    if (event.key === 'Enter') zoomToHandle(event.target.value);
    return;
  }
  if (event.key === 'Escape') answer('cancel', {});
  else if (event.key === 'F3' || event.key === 's' || event.key === 'S') { event.preventDefault(); setSnapping(!view.snapping); }
  else if (event.key === ' ') { view.spaceHeld = true; event.preventDefault(); }
  else if (event.key === 'Home') view.zoomExtents();
});
window.addEventListener('keyup', (event) => { if (event.key === ' ') view.spaceHeld = false; });
window.addEventListener('resize', draw);
document.getElementById('extents').addEventListener('click', () => view.zoomExtents());
document.getElementById('zoomHandle').addEventListener('click', () => zoomToHandle(document.getElementById('handle').value));
document.getElementById('snap').addEventListener('click', () => setSnapping(!view.snapping));

// --- Live: the event stream names the scene's revision and the prompt that waits. ---

let loading = null;
async function loadScene(revision) {
  if (loading) { loading.again = true; return; }
  loading = { again: false };
  try {
    const response = await fetch('scene', { cache: 'no-store' });
    const shown = Number(response.headers.get('X-Scene-Revision'));
    const first = view.scene === null;
    view.scene = prepare(await response.json());
    view.shownRevision = shown;
    if (first) view.zoomExtents();
    showPrompt();
    draw();
  } finally {
    const again = loading.again;
    loading = null;
    if (again || view.shownRevision < view.revision) loadScene(view.revision);
  }
}

const events = new EventSource('events');
events.onmessage = (message) => {
  const data = JSON.parse(message.data);
  view.prompt = { serial: data.prompt, wants: data.wants, answered: data.answered };
  if (data.revision !== view.revision) {
    view.revision = data.revision;
    loadScene(data.revision);
  }
  if (view.prompt.wants !== 'point') view.snap = null;
  showPrompt();
  draw();
};
view.ready = true;
draw();
