// The cursor's readout and the answers to the prompt that waits: clicks, windows, pan, zoom, keys.
'use strict';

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
